// Lending the shared entry line: a borrower gets the line with its own hooks and help topic, and
// each loan's end gives the line back as it was before that loan.

#include "core/calcstate.h"
#include "core/memory.h"
#include "core/stringutil.h"
#include "eqw/formula/formula.h"
#include "eqw/formula/savedformula.h"
#include "home/commandline.h"
#include "ui/fonts/drawtext.h"
#include "ui/forms/formservices.h"
#include "ui/services/uilinks.h"

namespace {

// The help word of a topic (1257, the general help, leaves the word empty), and back.
uintptr_t HelpWordOf(int32_t topic) { return topic == HELP_TOPIC_GENERAL ? 0 : uintptr_t(topic) * 2 + 1; }
// An odd word carries a topic: topic 5 becomes 11, and 11 >> 1 gives 5 back. An even word, 0
// included, reads as the general topic.
int32_t TopicOfHelpWord(uintptr_t help) { return (help & 1) ? int32_t(help >> 1) : HELP_TOPIC_GENERAL; }

// The siblings below the line, the borrower not counted; −1 without a parent.
int32_t PlaceWithout(const Cbitmap* line, const Cbitmap* borrower) {
  // EndLend takes a negative place as a sign to leave the sibling order alone.
  if (!line->parent) return -1;
  int32_t place = 0;
  // Leaving the borrower out keeps the number stable when the borrower itself moves or goes. With
  // children A, borrower, line the place is 1, and it is still 1 once only A and the line remain.
  for (const Cbitmap* c = line->parent->firstChild; c && c != line; c = c->nextSibling) place += c != borrower;
  return place;
}

}  // namespace

// Loans that never ended still own their formula copies, so these are deleted along with the
// line's current formula.
CCommandLine::~CCommandLine() {
  ReleaseEditBuffer();
  CFormula::DeleteFormula(formula);
  for (EntryLineLoan& loan : loans_) CFormula::DeleteFormula(loan.formula);
  MemFree(cachedText_);
}

// The caret and the capacity describe the buffer and are reset with it; otherwise CursorPosition
// would report an offset into text that is gone.
void CCommandLine::ReleaseEditBuffer() {
  MemFree(editBuffer);
  editBuffer = nullptr;
  editCapacity = 0;
  plainCaret = 0;
}

void CCommandLine::SetText(const char16_t* text) { ReplaceFormula(text, ENTRY_KIND_SETTINGS); }

// A formula takes precedence over the plain buffer. With neither, the result is a copy of the
// empty string rather than null.
char16_t* CCommandLine::CopyText() const {
  if (formula) return formula->GetText();
  return WideDup(editBuffer ? editBuffer : u"");
}

char16_t* CCommandLine::SavedContentText() const {
  if (formula) return SaveFormulaString(formula);
  return WideDup(editBuffer ? editBuffer : u"");
}

// The text is loaded before the current content is touched. If it does not load, the line is set
// to null text; if it does, the line takes ownership of the loaded formula.
void CCommandLine::SetContentFromSavedText(const char16_t* text) {
  CFormula* loaded = LoadFormula(text);
  if (!loaded) {
    SetText(nullptr);
    return;
  }
  ReleaseEditBuffer();
  CFormula::DeleteFormula(formula);
  formula = loaded;
  // The change hook runs with the new formula in place but before it is laid out, so a hook must
  // not rely on its measured size.
  if (formulaChanged) formulaChanged(this);
  Relayout();
}

int32_t CCommandLine::CursorPosition() const { return formula ? formula->CursorTextOffset() : plainCaret; }

// Font and available size must be set before the layout, and the root size is read only after it.
// The callback gets the margins added back: a root height of 20 is reported as 24 with a frame and
// as 21 without. A line without a formula is only marked for redraw.
void CCommandLine::Relayout() {
  flags |= WINDOW_REDRAW;
  if (!formula) return;
  const bool framed = (flags & ENTRY_LINE_FRAMED) != 0;
  formula->SetFontSize(EntryLineFontSize(flags));
  formula->SetSize(framed ? width - 4 : width, framed ? height - 4 : height - 1);
  formula->Relayout(this);
  if (!sizeCallback) return;
  sizeCallback(this, formula->RootWidth() + (framed ? 4 : 0), formula->RootHeight() + (framed ? 4 : 1));
}

// Drops selection, scroll and the remembered coordinate but keeps the content. In the plain line
// −1 at both ends means no selection, since 0 is a valid offset.
void CCommandLine::ResetEditState() {
  if (formula) {
    formula->ClearSelection();
    formula->selectionX = formula->selectionY = 0;
    formula->selectionWidth = formula->selectionHeight = 0;
    formula->rememberedCoordinate = 0;
  }
  selectionStart = selectionEnd = -1;
  scrollOffset = 0;
}

// Records the present owner's state on the loan stack, then installs the borrower's hooks and
// starts it with null text. The record must be complete before the first member is overwritten,
// because EndLend has no other source for the old values.
void CCommandLine::Lend(Cwindow* borrower, int32_t helpTopic, WindowEventHook newKeyHook,
                        WindowTitleHook newTitleHook, EntryLineSizeHook newSizeCallback) {
  EntryLineLoan loan;
  loan.visible = uint8_t(IsVisible());
  loan.keyHook = keyHook;
  loan.titleHook = titleHook;
  loan.sizeCallback = sizeCallback;
  loan.helpTopic = TopicOfHelpWord(help);
  loan.cancelHook = cancelHook;
  loan.cursorPosition = CursorPosition();
  loan.layoutWord = layoutWords[0];
  // The loan needs a copy of its own, since SetText below replaces the line's formula while the
  // loan lasts.
  loan.formula = formula ? new CFormula(*formula) : nullptr;
  loan.previousFocus = previousFocus;
  loan.childIndex = PlaceWithout(this, borrower);
  loan.borrower = borrower;
  loan.layoutWords[0] = layoutWords[1];
  loan.layoutWords[1] = layoutWords[2];
  loan.flags = flags;
  // Loans nest: a second borrower's record goes on top of the first, and EndLend takes them back
  // newest first.
  loans_.push_back(loan);

  keyHook = newKeyHook;
  titleHook = newTitleHook;
  help = HelpWordOf(helpTopic);
  sizeCallback = newSizeCallback;
  // The former owner's cancel hook must not fire for the borrower; it waits in the loan record.
  cancelHook = nullptr;
  previousFocus = borrower;
  SetText(nullptr);
}

// Empties the line, then pops the newest loan and puts its values back. Without an open loan the
// call does no more than empty the line.
void CCommandLine::EndLend() {
  ReleaseEditBuffer();
  // This runs before the hooks are restored, so Relayout still reports the emptied size to the
  // borrower's size callback and not to the former owner's.
  if (formula) {
    formula->Reset();
    if (formulaChanged) formulaChanged(this);
    Relayout();
  }
  if (loans_.empty()) return;
  // The record is copied out because pop_back destroys the element in the vector.
  EntryLineLoan loan = loans_.back();
  loans_.pop_back();

  keyHook = loan.keyHook;
  titleHook = loan.titleHook;
  sizeCallback = loan.sizeCallback;
  help = HelpWordOf(loan.helpTopic);
  cancelHook = loan.cancelHook;
  previousFocus = loan.previousFocus;
  layoutWords[0] = loan.layoutWord;
  layoutWords[1] = loan.layoutWords[0];
  layoutWords[2] = loan.layoutWords[1];
  // The hidden bit follows the saved visibility, every other bit the saved word.
  flags = (loan.flags & ~WINDOW_HIDDEN) | (loan.visible ? 0 : WINDOW_HIDDEN) | WINDOW_REDRAW;
  // Ownership of the saved formula passes from the loan to the line, so the borrower's formula is
  // deleted first. The saved one is null if the line had no formula when it was lent.
  CFormula::DeleteFormula(formula);
  formula = loan.formula;
  // The formula is laid out directly rather than through the line's own Relayout, so the size
  // callback just restored is not called.
  if (formula) formula->Relayout(this);
  // The line is taken out and reinserted only if its place among the other siblings has changed.
  if (parent && loan.childIndex >= 0 && PlaceWithout(this, loan.borrower) != loan.childIndex) {
    Cbitmap* p = parent;
    RemoveChild(p, this, 1);
    uint32_t below = 0;
    int32_t others = 0;
    // Passes childIndex siblings other than the borrower, while below counts the borrower too.
    // With childIndex 1 and children borrower, A, B left after the removal, below ends at 2, and
    // InsertChild gets 3 − 2 = 1, the number of siblings that stay above the line.
    for (const Cbitmap* c = p->firstChild; c && others < loan.childIndex; c = c->nextSibling, ++below)
      others += c != loan.borrower;
    InsertChild(p, this, p->childCount - below);
  }
}

namespace {

CCommandLine* SharedLine() { return gCalcState ? gCalcState->entryLine : nullptr; }

// No size callback is handed over, so a borrower that comes this way gets no size reports.
void LendShared(Cwindow* borrower, int32_t topic, WindowEventHook keyHook, WindowTitleHook titleHook) {
  if (CCommandLine* line = SharedLine()) line->Lend(borrower, topic, keyHook, titleHook, nullptr);
}
void EndSharedLoan() {
  if (CCommandLine* line = SharedLine()) line->EndLend();
}
// Null means that there is no line; an empty line gives an empty string.
char16_t* SharedText() { return SharedLine() ? SharedLine()->CopyText() : nullptr; }
void SetSharedText(const char16_t* text) {
  if (CCommandLine* line = SharedLine()) line->SetEditFormulaText(text);
}
int32_t BeginSharedFieldEdit(Cwindow* owner, const SoftKeySet* keys, WindowEventHook hook, WindowEvent* event,
                             int32_t linear, int32_t y, int32_t open, int32_t entryForm) {
  CCommandLine* line = SharedLine();
  return line ? line->BeginFieldEdit(owner, keys, hook, event, linear, y, nullptr, open, entryForm) : 0;
}
// The split callback of the newest split edit; the line's size hook passes its owner on.
void (*g_split)(Cwindow* owner, Cwindow* line, int32_t requested) = nullptr;
// Relayout reports width and height; only the height is passed on, as the requested size.
void SplitSizeHook(CCommandLine* line, int32_t, int32_t requested) {
  if (g_split && line) g_split(line->Owner(), line, requested);
}
int32_t BeginSharedSplitEdit(Cwindow* owner, const SoftKeySet* keys, WindowEventHook hook, WindowEvent* event,
                             void (*split)(Cwindow* owner, Cwindow* line, int32_t requested)) {
  CCommandLine* line = SharedLine();
  if (!line) return 0;
  // Set before the edit begins, so that a size report made while it starts already reaches the new
  // callback. There is one slot for all edits, and a later split edit replaces it.
  g_split = split;
  return line->BeginFieldEdit(owner, keys, hook, event, 0, 0, split ? SplitSizeHook : nullptr, 0, 0);
}
void EndSharedFieldEdit(Cwindow* owner) {
  if (CCommandLine* line = SharedLine()) line->EndFieldEdit(owner);
}
Cwindow* SharedFieldEditOwner() {
  CCommandLine* line = SharedLine();
  return line && line->FieldEditDepth() > 0 ? line->Owner() : nullptr;
}
void SetSharedCursor(int32_t position) {
  if (CCommandLine* line = SharedLine()) line->SetEditLineCursor(position);
}
int32_t SharedCursor() { return SharedLine() ? SharedLine()->CursorPosition() : 0; }
int32_t SharedTextEmpty() {
  CCommandLine* line = SharedLine();
  return !line || line->IsEditTextEmpty();
}
void ExchangeSharedFieldEdit(RecordStream* stream, Cwindow* form) {
  CCommandLine* line = SharedLine();
  if (!line || !stream) return;
  // The view state counts as being edited only if a field edit is open and this very form owns it.
  const bool editing = line->FieldEditDepth() > 0 && line->Owner() == form;
  line->TransferViewState(stream, form, editing ? 1 : 0);
}
void ResetSharedEditState() {
  if (CCommandLine* line = SharedLine()) line->ResetEditState();
}

}  // namespace

// Each table is fetched, changed in part and installed again, so entries set elsewhere are kept.
void InstallEntryLineLending() {
  FormServices services = GetFormServices();
  services.lendEntryLine = LendShared;
  services.endEntryLineLoan = EndSharedLoan;
  services.entryText = SharedText;
  services.setEntryText = SetSharedText;
  services.entryCursor = SharedCursor;
  services.setEntryCursor = SetSharedCursor;
  services.beginFieldEdit = BeginSharedFieldEdit;
  services.beginFieldEditSplit = BeginSharedSplitEdit;
  services.endFieldEdit = EndSharedFieldEdit;
  services.fieldEditOwner = SharedFieldEditOwner;
  services.entryTextEmpty = SharedTextEmpty;
  services.exchangeFieldEdit = ExchangeSharedFieldEdit;
  InstallFormServices(services);
  UiLinks ui = GetUiLinks();
  ui.resetEntryEditState = ResetSharedEditState;
  InstallUiLinks(ui);
}
