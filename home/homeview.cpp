#include "home/homeview.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "apps/framework/apprecord.h"
#include "core/calcstate.h"
#include "core/entry/clipboard.h"
#include "core/exammode.h"
#include "core/memory.h"
#include "core/stringutil.h"
#include "eqw/formula/formula.h"
#include "eqw/views/eqw5.h"
#include "home/commandline.h"
#include "home/entrylineaccess.h"
#include "home/homealg.h"
#include "home/homecas.h"
#include "home/historyaccess.h"
#include "home/integereditor.h"
#include "home/homerpn.h"
#include "language/cas/casbridge.h"
#include "home/systemviews.h"
#include "home/titledchooser.h"
#include "ui/choosers/chooser.h"
#include "ui/display/desktop.h"
#include "ui/fonts/drawtext.h"
#include "ui/fonts/fontengine.h"
#include "ui/gfx/icons.h"
#include "ui/menubar/menubar.h"
#include "ui/messagebox/messagebox.h"
#include "ui/services/viewswitch.h"
#include "ui/services/uilinks.h"

namespace HomeScreen {
namespace {

CHomeList* g_list = nullptr;
HomeServices g_services;

}  // namespace

namespace {

// The help words (2 × topic + 1) of the lists' text sources: the home view's topic 3, the CAS's 7.
constexpr uintptr_t HOME_TEXT_SOURCE_WORD = 7;
constexpr uintptr_t CAS_TEXT_SOURCE_WORD = 15;

// The list's text: the entry line's, or while that is empty the newest entry's, which its line
// record keeps.
int32_t HomeTextSource(Cwindow* window, char16_t* buffer, int32_t capacity) {
  if (!buffer || capacity <= 0) return 0;
  buffer[0] = 0;
  CCommandLine* line = gCalcState ? gCalcState->entryLine : nullptr;
  if (line && !EntryLineIsEmpty()) return line->GetTitle(buffer, capacity);
  auto* list = dynamic_cast<CHomeList*>(window);
  if (!list || list->EntryCount() == 0) return 1;
  HomeLine& newest = list->lines[0];
  if (!newest.text) newest.text = list->EntryText(0);
  if (newest.text) WideCopyN(buffer, newest.text, size_t(capacity));
  return 1;
}

// Activating the entry line (escape on an empty line) gives the focus back to the list, which
// keeps the line lent. A borrower lent the line meanwhile ends its own edit as without the hook.
int32_t HomeActivation(Cwindow*) {
  CHomeList* list = g_list;
  CCommandLine* line = gCalcState ? gCalcState->entryLine : nullptr;
  if (line && (!list || line->Owner() != list)) {
    line->EndFieldEdit(line->Owner());
    return 1;
  }
  if (!list || !gDesktop) return 0;
  gDesktop->SetFocus(list);
  list->RefreshSoftKeys();
  return 1;
}

// The start shared by both views: the list's text source, the line lent to it with the
// activation hook, which runs at once while the line is empty.
void StartList(uintptr_t textSourceWord) {
  g_list->titleHook = HomeTextSource;
  g_list->help = textSourceWord;
  const bool typed = !EntryLineIsEmpty();
  g_list->BeginEdit(nullptr);
  if (typed) return;
  HomeActivation(nullptr);
}

// The height left for the list above the entry line, which sits on the soft-key bar at the height
// of its font.
int32_t ListHeightAboveEntryLine() {
  CCommandLine* line = gCalcState ? gCalcState->entryLine : nullptr;
  if (!line) return gDesktop->Height();
  int32_t top = 0, tall = 0;
  EntryLineGeometry(line->Flags(), gDesktop->Height(), &top, &tall);
  line->SetGeometry(gDesktop->Width(), tall, 0, top);
  return top;
}

}  // namespace

int32_t StartCasView() {
  if (!gDesktop || !gCalcState) return 0;
  delete g_list;
  g_list = nullptr;
  gCalcState->persistent.casFlag = 1;
  gCalcState->casListFlag = 1;
  if (gCalcState->entryLine) gCalcState->entryLine->SetFlags(ENTRY_LINE_RPN, 0);  // a CAS list is never RPN
  LoadCasSettingsOnce(gCalcState);
  g_list = new CHomeCAS(gDesktop, 0, 0, gDesktop->Width(), ListHeightAboveEntryLine());
  StartList(CAS_TEXT_SOURCE_WORD);
  return 1;
}

int32_t HomeViewOpen(const AppViewEntry*) {
  if (!gDesktop) return 0;
  if (gCalcState && gCalcState->persistent.casFlag) return StartCasView();
  delete g_list;
  g_list = nullptr;
  const int32_t height = ListHeightAboveEntryLine();
  // The mode is fixed for the list's life: RPN exactly when RPN entry was in force as it started.
  const bool rpn = gCalcState && CalcState::IsRpnEntryActive(gCalcState);
  if (CCommandLine* line = gCalcState ? gCalcState->entryLine : nullptr) line->SetFlags(ENTRY_LINE_RPN, rpn ? 1 : 0);
  if (rpn) {
    g_list = new CHomeRPN(gDesktop, 0, 0, gDesktop->Width(), height);
    g_list->flags |= HOME_LIST_RPN;
  } else {
    g_list = new CHomeAlg(gDesktop, 0, 0, gDesktop->Width(), height);
  }
  StartList(HOME_TEXT_SOURCE_WORD);
  return 1;
}

void HomeViewLeave(const AppViewEntry*) {
  if (auto* chooser = FocusedAs<CChoose2>()) CloseChoosers(chooser);
  if (auto* box = FocusedAs<CMessageBox>()) delete box;
  if (g_list && g_list->executing) {
    // STARTAPP or STARTVIEW typed on this list: it is deleted when the line has ended.
    g_list->leftWhileExecuting = 1;
    g_list->ReleaseEntryLine();
    g_list->Hide();
    g_list = nullptr;
    return;
  }
  delete g_list;
  g_list = nullptr;
}

namespace {

void Put32(uint8_t* at, int32_t v) {
  const auto u = uint32_t(v);
  for (int i = 0; i < 4; ++i) at[i] = uint8_t(u >> (8 * i));
}

int32_t Get32(const uint8_t* at) {
  uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= uint32_t(at[i]) << (8 * i);
  return int32_t(u);
}

}  // namespace

void HomeViewSave(const AppViewEntry*, uint32_t* outLength, const void** outBuffer) {
  *outLength = 0;
  *outBuffer = nullptr;
  if (auto* chooser = FocusedAs<CChoose2>()) CloseChoosers(chooser);
  CCommandLine* line = gCalcState ? gCalcState->entryLine : nullptr;
  char16_t* text = line && (line->Flags() & ENTRY_LINE_EDITING) ? line->CopyText() : nullptr;
  const size_t units = text ? WideLength(text) + 1 : 0;
  const size_t size = HOME_VIEW_STATE_HEAD + units * sizeof(char16_t);
  auto* b = static_cast<uint8_t*>(MemAlloc(size));
  if (!b) {
    MemFree(text);
    return;
  }
  Put32(b, -1);
  Put32(b + 4, 0);
  Put32(b + 8, line ? EditLineCursorPos(line) : 0);
  Put32(b + 12, line ? line->FirstVisible() : 0);
  Put32(b + 16, int32_t(units * sizeof(char16_t)));
  for (size_t i = 0; i < units; ++i) {
    b[HOME_VIEW_STATE_HEAD + 2 * i] = uint8_t(text[i]);
    b[HOME_VIEW_STATE_HEAD + 2 * i + 1] = uint8_t(text[i] >> 8);
  }
  MemFree(text);
  *outLength = uint32_t(size);
  *outBuffer = b;
}

void HomeViewRestore(const AppViewEntry*, const void* buffer, uint32_t length) {
  CCommandLine* line = gCalcState ? gCalcState->entryLine : nullptr;
  if (!line) return;
  const auto* b = static_cast<const uint8_t*>(buffer);
  const int32_t bytes = b && length >= uint32_t(HOME_VIEW_STATE_HEAD) ? Get32(b + 16) : 0;
  // A block shorter than it says, or with an odd length, counts as empty.
  if (bytes < int32_t(sizeof(char16_t)) || (bytes & 1) || uint32_t(bytes) > length - HOME_VIEW_STATE_HEAD) {
    line->Clear();
    return;
  }
  const size_t units = size_t(bytes) / sizeof(char16_t);
  std::vector<char16_t> text(units + 1, 0);
  for (size_t i = 0; i < units; ++i)
    text[i] = char16_t(b[HOME_VIEW_STATE_HEAD + 2 * i] | (b[HOME_VIEW_STATE_HEAD + 2 * i + 1] << 8));
  line->SetText(text.data());
  line->SetEditLineCursor(Get32(b + 8));
  line->SetFirstVisible(std::max(0, Get32(b + 12)));
  line->SetFlags(ENTRY_LINE_EDITING, 1);
  FocusEntryLine();
}

void HomeListGone(CHomeList* list) {
  if (g_list != list) return;
  g_list = nullptr;
  if (gCalcState) gCalcState->casListFlag = 0;
}

CHomeList* CurrentHomeList() { return g_list; }

// The status area's "ALG" mark: the entry line's formula kind while the home screen (not the CAS)
// is current in algebraic entry, else −1.
int32_t AlgebraicFormulaKind() {
  constexpr uint32_t ENTRY_ALGEBRAIC = 1;
  if (!gCalcState || !HomeViewIsCurrent() || gCalcState->persistent.casFlag) return -1;
  if ((gCalcState->FlagWord() & FLAGS_ENTRY_MASK) >> FLAGS_ENTRY_SHIFT != ENTRY_ALGEBRAIC) return -1;
  CCommandLine* line = gCalcState->entryLine;
  if (!line) return -1;
  CFormula* formula = line->Formula();
  return formula ? formula->TextFormMode() : 0;
}

int32_t HomeViewIsCurrent() {
  return gCalcState && gCalcState->viewAction == HomeViewRecord() ? 1 : 0;
}

namespace {

// The view that the CAS-view flag asks for, when it is not the one open.
bool ShownViewDiffers() {
  const bool casList = dynamic_cast<CHomeCAS*>(g_list) != nullptr;
  return !g_list || casList != (gCalcState->persistent.casFlag != 0);
}

// Run after the key that asked for it, once the list that took the key no longer handles it.
void RestartHomeView(DeferredEntry*) {
  if (gCalcState && HomeViewIsCurrent() && ShownViewDiffers()) HomeViewOpen(nullptr);
}

}  // namespace

void RefreshHomeView() {
  if (!gCalcState || !HomeViewIsCurrent() || !ShownViewDiffers()) return;
  DeferredEntry restart;
  restart.callback = RestartHomeView;
  if (!CalcState::AppendDeferred(gCalcState, restart)) FlashErrorIcon();
}

int32_t HomeViewKey(CHomeList*, uint8_t key) {
  if (!gCalcState) return 0;
  const bool casShown = gCalcState->persistent.casFlag != 0;
  if (key == K_CAS) {
    if (!casShown) ShowCasHome(gCalcState);  // refused with the error flash under the exam's feature 7
    return 1;
  }
  if (key == K_HOME && casShown) {
    ShowHome(gCalcState);
    return 1;
  }
  return 0;
}

int32_t LendEntryLineToHome(CHomeList* list, WindowEvent* first) {
  CCommandLine* line = gCalcState ? gCalcState->entryLine : nullptr;
  if (!line || !list) return 0;
  g_list = list;  // the list the line's keys serve
  const int32_t answer = line->BeginFieldEdit(list, list->MenuNoSelection(), HomeKeyHook, first, 0,
                                              GetLineHeight(GetDefaultFontSize()), HomeResizeHook, 1, 1);
  line->cancelHook = HomeActivation;
  return answer;
}

void HomeResizeHook(CCommandLine* line, int32_t, int32_t height) {
  Cwindow* list = line ? line->Owner() : nullptr;
  if (!list) return;
  // Both are the desktop's children: the span from the list's top to the line's bottom is shared.
  const int32_t span = line->y - list->y + line->height;
  const int32_t h = std::max(0, HomeResizeHeight(height, span));
  const int32_t width = gDesktop ? gDesktop->Width() : line->width;
  list->SetGeometry(width, span - h, list->x, list->y);
  line->SetGeometry(width, h, 0, list->y + span - h);
}

namespace {

// Up keys move a multi-line formula's caret first; else they select in the list.
int32_t UpKey(CHomeList* list, CCommandLine* line, WindowEvent* event, bool oldest) {
  if (line && line->Formula() && line->Formula()->HandleKey(event, line)) {
    line->Relayout();
    return 1;
  }
  const int32_t count = list->EntryCount();
  if (count == 0 || !list->Select(oldest ? count - 1 : 0, 1)) return 0;
  if (gDesktop) gDesktop->SetFocus(list);
  return 1;
}

// The key goes to the owner list, which takes the focus.
int32_t PassToList(CHomeList* list, WindowEvent* event) {
  if (gDesktop) gDesktop->SetFocus(list);
  return list->OnKey(event);
}

int32_t TypeDegreeMark(CCommandLine* line) {
  if (!line || EntryLineIsEmpty()) return 0;
  char16_t* text = EntryLineTextCopy();
  if (!text) return 0;
  const char16_t* mark = DegreeMarkAt(text, EntryLineCursor(), DecimalMarkChar());
  MemFree(text);
  EntryLineInsert(mark);
  return 1;
}

}  // namespace

int32_t HomeKeyHook(Cwindow*, WindowEvent* event, int32_t phase) {
  CHomeList* list = g_list;
  if (phase != 1 || !list || event->type != EVENT_KEY) return 0;
  CCommandLine* line = gCalcState ? gCalcState->entryLine : nullptr;
  switch (EventKeyCode(*event)) {
    case KEY_UP: return UpKey(list, line, event, false);
    case KS_UP: return UpKey(list, line, event, true);
    case KS_ESC: return EntryLineIsEmpty() ? PassToList(list, event) : 0;
    case K_BKSP:
    case KS_BKSP:
      if (!EntryLineIsEmpty() || (line && (line->Flags() & ENTRY_LINE_EDITING))) return 0;
      return PassToList(list, event);
    case KS_ABC: return TypeDegreeMark(line);
    case K_ABC: {
      // Offered to the owner first: the CAS list adds an approximation pair, the others change the
      // display form of the selected entry (entry 0 when none); with no entry the line has it.
      const int32_t target = list->selection >= 0 ? list->selection : 0;
      if (!dynamic_cast<CHomeCAS*>(list)) list->InvalidateLine(target);
      return list->ModeKey(K_ABC, target);
    }
    case K_CAS:
    case K_HOME: return HomeViewKey(list, EventKeyCode(*event));
    case K_ENTER: return list->EnterEntryLine();
    case KS_ENTER:
      // Shift+Enter executes only in the CAS view, after the list has declined it.
      if (!dynamic_cast<CHomeCAS*>(list)) return 0;
      if (list->ModeKey(KS_ENTER, 0)) return 1;
      return list->EnterEntryLine(1);
    default: {
      auto* stack = dynamic_cast<CHomeRPN*>(list);
      return stack ? stack->CommandKey(EventKeyCode(*event)) : 0;
    }
  }
}

const char16_t* DegreeMarkAt(const char16_t* text, int32_t cursor, char16_t decimalMark) {
  int32_t i = std::max(0, cursor);
  while (i > 0 && ((text[i - 1] >= u'0' && text[i - 1] <= u'9') || text[i - 1] == decimalMark)) --i;
  const char16_t before = i > 0 ? text[i - 1] : 0;
  if (before == u'\u00B0') return u"\u2032";
  if (before == u'\u2032') return u"\u2033";
  return u"\u00B0";
}

namespace {

// Algebraic, CAS, RPN, any other owner.
char16_t* g_modeTexts[4] = {};

int32_t ModeOf(const CHomeList* list) {
  if (dynamic_cast<const CHomeCAS*>(list)) return 1;
  if (dynamic_cast<const CHomeRPN*>(list)) return 2;
  if (dynamic_cast<const CHomeAlg*>(list)) return 0;
  return 3;
}

}  // namespace

const char16_t* ModeLastText(const CHomeList* list) { return g_modeTexts[ModeOf(list)]; }

void KeepModeLastText(const CHomeList* list, const char16_t* text) {
  char16_t*& slot = g_modeTexts[ModeOf(list)];
  char16_t* copy = text ? WideDup(text) : nullptr;
  if (text && !copy) return;  // the old text stays when no memory is left
  MemFree(slot);
  slot = copy;
}

void ForgetModeLastTexts() {
  for (char16_t*& text : g_modeTexts) {
    MemFree(text);
    text = nullptr;
  }
}

int32_t HomeResizeHeight(int32_t requested, int32_t span) { return std::min(requested, 2 * span / 3); }

const char16_t* NumberedRowText(CChoose2*, int32_t row, int32_t) {
  if (!gCalcState || row < 0) return nullptr;
  return UnsignedToWide(uint32_t(row) + 1, gCalcState->textBuffer, 10);
}

TChooseItem* NumberedRow(CChoose2*, int32_t row) {
  static TChooseItem numbered = TextRow(NumberedRowText);
  return row >= 0 ? &numbered : nullptr;
}

CFormula* NewHomeFormula(const CalcValue* value, uint32_t form, Cwindow* window) {
  DisplayFormWords w = WordsOfDisplayForm(form);
  CFormula* f = CFormula::NewColouredFormula(DisplayContext(), value, w.word1, w.word2, w.flags, nullptr);
  if (f) f->Relayout(window);
  return f;
}

HomeServices& MutableHomeServices() { return g_services; }

void HomeClipboardSetText(const char16_t* text) {
  if (g_services.clipboardSetText)
    g_services.clipboardSetText(text);
  else if (gCalcState)
    ClipboardSetText(gCalcState, text, 0, 0);
}

namespace {

// The read-only writer stays until it is activated again: the view keys would leave it behind.
int32_t RefuseViewKeys(Cwindow*, WindowEvent* event, int32_t phase) {
  if (phase != 1 || event->type != EVENT_KEY || !IsDialogNavKey(event)) return 0;
  FlashUiError();
  return 1;
}

}  // namespace

void HomeShowEntry(CHomeList* list, int32_t index) {
  if (index < 0) {
    FlashUiError();  // nothing selected
    return;
  }
  if (g_services.showEntry) {
    g_services.showEntry(list, index);
    return;
  }
  // The entry read-only over the screen above the soft keys; escape or "OK" closes it.
  CFormula* formula = list ? list->FormulaFor(index) : nullptr;
  if (!formula || !gDesktop) return;
  const int32_t height = gDesktop->Height() - (MenuBar() ? MENU_BAR_HEIGHT : 0);
  if (CEqw5* viewer = CEqw5::CreateWithFormula(nullptr, gDesktop, 0, 0, gDesktop->Width(), height, 1, formula, 0)) {
    viewer->cancelHook = CloseEditorOnCancel;
    viewer->keyHook = RefuseViewKeys;
  }
}

namespace {

// The history line that the open integer editor changes.
struct EditedEntry {
  CHomeList* list;
  int32_t index;
} g_edited{};

void IntegerEdited(Cwindow*, void* data) {
  const auto* entry = static_cast<const EditedEntry*>(data);
  if (entry->list && entry->list == g_list) entry->list->InvalidateLine(entry->index);
}

}  // namespace

void HomeOpenIntegerEditor(CHomeList* list, int32_t index, CalcValue* value) {
  if (g_services.openIntegerEditor) {
    g_services.openIntegerEditor(list, index, value);
    return;
  }
  CalcValue** slot = HistoryValueSlot(gCalcState, 0, index);
  if (!slot || *slot != value) return;
  g_edited = EditedEntry{list, index};
  if (!BaseMenu::CBase::Open(slot, IntegerEdited, &g_edited)) FlashErrorIcon();
}

}  // namespace HomeScreen
