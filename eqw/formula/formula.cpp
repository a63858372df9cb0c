/*
 * Keeps one node tree, its caret and its selection in step while content is replaced, formatted,
 * laid out and drawn. Content comes in as linear text, parsed into a tree or entered at the caret,
 * or as document text inserted into a formatted run. Relayout measures the tree and derives the
 * caret and selection boxes from it; Place then turns those boxes into the root's scroll position.
 * The selection and the cursor name nodes of the tree, so code that deletes the tree clears the
 * selection first and gives the cursor a new node afterwards. Text offsets are found by writing
 * the tree out with a mark on the wanted position.
 */
#include "eqw/formula/formula.h"

#include <algorithm>

#include "core/calcstate.h"
#include "core/memory.h"
#include "core/persistentblock.h"
#include "core/stringutil.h"
#include "eqw/formula/buildnodetree.h"
#include "eqw/formula/eqwtextbuffer.h"
#include "eqw/formula/formatstate.h"
#include "eqw/formula/insertcontent.h"
#include "eqw/nodes/eqw5nodedocument.h"
#include "eqw/nodes/eqw5nodeformattedtext.h"
#include "eqw/nodes/eqw5nodeline.h"
#include "eqw/nodes/eqw5nodetext.h"
#include "ui/windows/window.h"

namespace {

// Without a calculator state the default block's flags answer, so the text-form mode can still be
// resolved.
uint32_t SettingsWord() { return gCalcState ? gCalcState->FlagWord() : DefaultPersistentBlock().flags; }

// Deeper than this a place takes no new templates.
constexpr int32_t ENTRY_NESTING_LIMIT = 18;

// The linear offset a mark on position gets in node's text form; -1 when it falls nowhere.
int32_t MarkedOffset(CEqw5Node* node, CEqw5Node* markNode, uint32_t markOffset) {
  if (!node) return -1;
  TextMark mark{};
  // Set as given, not normalised: the mark names exactly this node and offset.
  mark.cursor.node = markNode;
  mark.cursor.offset = markOffset;
  mark.cursor.hold = 0;
  // Stays -1 unless AppendText comes across the marked node and offset.
  mark.offset = -1;
  // The text written here is thrown away; what counts is the offset noted in the mark on the way.
  EqwTextBuffer scratch;
  scratch.Init();
  node->AppendText(&scratch, &mark);
  scratch.Free();
  return mark.offset;
}

// Detach hands the string to the caller, who frees it with MemFree; that is why no Free follows
// here, unlike in MarkedOffset.
char16_t* TextOf(CEqw5Node* node) {
  EqwTextBuffer out;
  out.Init();
  if (node) node->AppendText(&out, nullptr);
  return out.Detach();
}

}  // namespace

LayoutContext EntryLineContext() { return LayoutContext{1, 1, 1, 0, 3, 0, -1}; }

LayoutContext DisplayContext() { return LayoutContext{0, 0, 0, 0, 4, 0, -1}; }

// The position is the root's offset in the area, so an oversized formula scrolls through negative
// values. With available 100, size 250, position 0, no selection and a caret 1 wide at 200, the
// caret step gives min(0, 100 - 201) = -101, which puts the caret's right edge exactly at 100.
int32_t PlaceAxis(int32_t position, int32_t available, int32_t size, int32_t caretPosition, int32_t caretSize,
                  int32_t selectionPosition, int32_t selectionSize, int32_t alignment, bool hold) {
  if (available <= 0) return 0;
  // A formula that fits ignores its old position, the caret, the selection and hold: the alignment
  // alone places it.
  if (size <= available) {
    if (alignment == 3) return (available - size) / 2;
    if (alignment == 2) return available - size - caretSize;
    return 0;
  }
  // Keeps the area fully covered by the formula: with available 100 and size 250 the position
  // stays within -150 to 0.
  position = std::min(position, 0);
  position = std::max(position, available - size);
  // A held position is still clamped to the range above, but not moved to show the caret or the
  // selection.
  if (hold) return position;
  // The end first, then the start, so that the start wins when both cannot be seen.
  if (selectionSize != 0) {
    position = std::min(position, available - (selectionPosition + selectionSize));
    position = std::max(position, -selectionPosition);
  }
  // The caret is fitted after the selection, so it wins when both cannot be seen.
  if (caretSize != 0) {
    position = std::min(position, available - (caretPosition + caretSize));
    position = std::max(position, -caretPosition);
  }
  return position;
}

CFormula::CFormula(const LayoutContext& layout, const char16_t* text) : context(layout) {
  // The cursors need a defined empty state before SetText, which in document mode reads the
  // cursor's node through GetFormatState.
  cursor.Init(nullptr, 0);
  pressCursor.Init(nullptr, 0);
  pressPosition.Init(nullptr, 0);
  SetText(text);
}

CFormula::CFormula(const LayoutContext& layout) : context(layout) {
  cursor.Init(nullptr, 0);
  pressCursor.Init(nullptr, 0);
  pressPosition.Init(nullptr, 0);
}

CFormula::CFormula(const FormatState& state, const char16_t* text) : context(state.context) {
  cursor.Init(nullptr, 0);
  pressCursor.Init(nullptr, 0);
  pressPosition.Init(nullptr, 0);
  SetDocumentText(state, text);
}

// Copies the context and the tree; the selection, the available size and the touch state start
// from their defaults.
CFormula::CFormula(const CFormula& other) {
  FormatState state;
  other.GetFormatState(&state);
  context = state.context;
  cursor.Init(nullptr, 0);
  pressCursor.Init(nullptr, 0);
  pressPosition.Init(nullptr, 0);
  root = other.root ? DeepCopy(other.root) : nullptr;
  // The caret of other names a node of other's tree, so it cannot be taken over.
  CaretToEnd();
}

CFormula::CFormula(const LayoutContext& layout, const CalcValue* casValue, void* casContext) : context(layout) {
  cursor.Init(nullptr, 0);
  pressCursor.Init(nullptr, 0);
  pressPosition.Init(nullptr, 0);
  // Gives the caret a text node in a row before the value's content is put in.
  InstallEmptyRow();
  SetFromCasValue(this, casValue, casContext);
}

// The caller owns the new formula.
CFormula* CFormula::NewColouredFormula(const LayoutContext& layout, const CalcValue* value, int32_t word1,
                                       int32_t word2, int32_t flags, const void* extra) {
  auto* formula = new CFormula(layout);
  formula->InstallEmptyRow();
  SetFromObject(formula, value, word1, word2, ValuePlacement{flags == -1 ? ModeSettingFlags() : flags, extra, false});
  return formula;
}

CFormula::~CFormula() { Destroy(); }

// Leaves an empty formula with null root, selection and cursor node, so running it again, as the
// destructor does after an explicit call, changes nothing.
void CFormula::Destroy() {
  ClearSelection();
  delete root;
  root = nullptr;
  cursor.Init(nullptr, 0);
}

void CFormula::DeleteFormula(CFormula* formula) { delete formula; }

// A null window is accepted: Relayout then returns at once and the formula has no layout yet.
CFormula* CFormula::NewDisplayFormula(const char16_t* text, Cwindow* window) {
  auto* formula = new CFormula(DisplayContext(), text);
  formula->Relayout(window);
  return formula;
}

CEqw5Node* CFormula::LastText() const { return CEqw5Node::FindLastText(root); }

void CFormula::InstallEmptyRow() {
  auto* text = new CEqw5NodeText();
  ReplaceRoot(new CEqw5NodeLine(text));
  cursor.Init(text, 0);
}

// The old tree is deleted before node is installed, so node must not be a part of it.
void CFormula::ReplaceRoot(CEqw5Node* node) {
  ClearSelection();
  delete root;
  root = node;
  // Has to follow the assignment of root: the search runs over the new tree, and until then the
  // cursor may name a deleted node.
  CaretToEnd();
}

bool CFormula::RootIsDocument() const { return root && root->KindCode() == EQW_KIND_DOCUMENT; }

void CFormula::Reset() {
  ClearSelection();
  FormatState state;
  // Read before the tree is replaced: with the caret shown, the new document starts with the
  // paragraph and text formats at the old caret.
  GetFormatState(&state);
  if (state.context.documentMode != 0) {
    SetDocumentText(state, u"");
    return;
  }
  InstallEmptyRow();
}

void CFormula::SetText(const char16_t* text) {
  // Document text is typed in with its formats, never parsed or entered as linear text.
  if (context.documentMode != 0) {
    FormatState state;
    GetFormatState(&state);
    SetDocumentText(state, text);
    return;
  }
  // Linear text is not parsed: Reset supplies an empty row and the text is entered there at the
  // caret.
  if (IsLinearText()) {
    Reset();
    InsertText(this, text, -1, 0);
    return;
  }
  CEqw5Node* tree = BuildNodeTreeFromText(text, context.editing != 0);
  // Text that gives no tree still leaves a row the caret can stand in, rather than a null root.
  if (!tree) {
    InstallEmptyRow();
    return;
  }
  ReplaceRoot(tree);
}

void CFormula::SetDocumentText(const FormatState& state, const char16_t* text) {
  // SetText comes back here only with a state copied from a context in document mode, so the two
  // cannot call each other endlessly.
  if (state.context.documentMode == 0) {
    SetText(text);
    return;
  }
  // The root's kind and the document mode always agree.
  context.documentMode = state.context.documentMode;
  ClearSelection();
  // Formats to be carried over must already be in state, because the nodes that held them go here.
  delete root;
  CEqw5NodeFormattedText* run = nullptr;
  root = NewDocument(state.wrapWidth, state.paragraph, state.text, &run);
  cursor.Init(run, 0);
  // The edit context points at the formula's own cursor; it gets no selection, as that was cleared
  // above.
  EqwEditContext edit;
  edit.Init(&cursor, nullptr);
  run->InsertText(text, &edit);
}

char16_t* CFormula::GetText() const { return TextOf(root); }

int32_t CFormula::CursorTextOffset() const { return MarkedOffset(root, cursor.node, cursor.offset); }

// Measured as the offset just after the last text's characters, so whatever the tree writes beyond
// that point is not counted.
int32_t CFormula::FormulaTextLength() const {
  CEqw5Node* last = LastText();
  return last ? MarkedOffset(root, last, TextCount(last)) : -1;
}

bool CFormula::IsEmpty() const {
  if (!root) return true;
  // Emptiness is judged by the text written: a tree whose nodes write nothing counts as empty,
  // though it has a root.
  EqwTextBuffer scratch;
  scratch.Init();
  root->AppendText(&scratch, nullptr);
  bool empty = scratch.length == 0;
  scratch.Free();
  return empty;
}

// Changes no measurements by itself; the size is read at the next Relayout. SetAlignment can place
// at once because it needs nothing but sizes already known.
void CFormula::SetFontSize(int32_t size) { context.fontSize = size; }

void CFormula::SetAlignment(int32_t value) {
  if (context.alignment == value) return;
  context.alignment = value;
  Place();
}

void CFormula::SetSize(int32_t width, int32_t height) {
  // An unchanged size returns early and so leaves the present scroll as it is.
  if (availableWidth == width && availableHeight == height) return;
  availableWidth = width;
  availableHeight = height;
  Place();
}

// Stored without a range check; the next Place clamps it, or replaces it by the alignment when the
// formula fits.
void CFormula::SetScrollX(int32_t x) {
  if (root) root->x = x;
}

void CFormula::SetScrollY(int32_t y) {
  if (root) root->y = y;
}

void CFormula::SetScrollYPinned(int32_t y, bool pin) {
  SetScrollY(y);
  // Any nonzero touchState makes Place hold the scroll. A state already set by a touch is not
  // overwritten.
  if (pin && touchState == 0) touchState = 5;
}

int32_t CFormula::RootWidth() const { return root ? root->width : 0; }

int32_t CFormula::RootHeight() const { return root ? root->height : 0; }

// caretX is measured from the root, so the scroll has to be added to get the place in the
// formula's area.
int32_t CFormula::CursorScreenX() const { return caretX + (root ? root->x : 0); }

int32_t CFormula::CursorScreenY() const { return caretY + (root ? root->y : 0); }

// Modes up to 2 stand for themselves. Higher ones are resolved against the settings on each call,
// so the answer can change without a call to SetTextFormMode.
int32_t CFormula::TextFormMode() const {
  int32_t mode = context.textFormMode;
  if (mode <= 2) return mode;
  uint32_t word = SettingsWord();
  if (mode == 3) {
    uint32_t field = (word & FLAGS_ENTRY_MASK) >> FLAGS_ENTRY_SHIFT;
    return field == 0 ? 0 : field == 2 ? 2 : 1;
  }
  return (word & FLAGS_TEXTBOOK_DISPLAY) ? 0 : 1;
}

void CFormula::SetTextFormMode(int32_t mode) {
  // Resolved modes are compared, not stored ones: going from 1 to 4 while the textbook flag is off
  // gives 1 both times, and the tree is left alone.
  int32_t before = TextFormMode();
  context.textFormMode = mode;
  // The text-form mode does not apply to document text: a rebuild would lose every format.
  if (TextFormMode() == before || IsEmpty() || context.documentMode != 0) return;
  // The text must be a separate copy, since SetText deletes the tree it was written from. The
  // rebuild also loses the selection.
  char16_t* text = GetText();
  SetText(text);
  MemFree(text);
}

int32_t CFormula::EntryKind() const {
  // The answer wherever the caret is not in a plain text node of a row.
  int32_t outside = IsLinearText() ? 4 : 0;
  CEqw5Node* node = cursor.node;
  if (!node) return outside;
  int32_t kind = node->KindCode();
  if (kind == EQW_KIND_MATRIX_EDITING) return 3;
  if (kind == EQW_KIND_FORMATTED_TEXT) return 5;
  if (kind != EQW_KIND_TEXT) return outside;
  CEqw5Node* row = node->parent;
  if (!row || row->KindCode() != EQW_KIND_LINE) return outside;
  // Tested before the linear and depth cases, so a string keeps kind 2 in either of them.
  if (row->parent && row->parent->KindCode() == EQW_KIND_STRING) return 2;
  // Only the root row counts as the linear top level; rows inside templates go on to the depth
  // test.
  if (row == root && IsLinearText()) return 4;
  // The count takes in both the caret's text node and the root: a text in the root row has 2
  // levels. 18 levels still give 0, and 19 give 1.
  int32_t levels = 0;
  for (CEqw5Node* n = node; n; n = n->parent) ++levels;
  return levels > ENTRY_NESTING_LIMIT ? 1 : 0;
}

bool CFormula::IsPlainTextEntry() const {
  int32_t k = EntryKind();
  return k == 1 || k == 2 || k == 4 || k == 5;
}

void CFormula::EnsureCaretInTree() {
  // Catches a cursor left in another tree. The walk to the root reads the cursor's node, so that
  // node must still exist; code that deletes nodes has to move the cursor itself.
  if (!cursor.node || !root || CEqw5Node::RootOf(cursor.node) != root) CaretToEnd();
}

void CFormula::CaretToEnd() {
  // Offset -1 asks for the end of the text. Without a text node there is no end to find, and the
  // offset becomes 0.
  cursor.Init(LastText(), -1);
  if (!cursor.node) cursor.offset = 0;
}

void CFormula::Relayout(Cwindow* window) {
  if (!window || !root) return;
  CEqw5Node::LayoutTree(root, window, &context);
  // A display-only document splits over-long runs, which may cut the characters under the caret.
  cursor.Normalise();
  const CEqw5NodeText* caretText = AsText(cursor.node);
  if (context.caretShown && caretText) {
    CEqw5Node::PositionInRoot(caretText, &caretX, &caretY);
    caretX += caretText->CharX(cursor.offset);
    caretWidth = 1;
    caretHeight = caretText->height;
  } else {
    // A zero size tells PlaceAxis to leave the caret out when it chooses the scroll.
    caretX = caretWidth = caretHeight = 0;
    caretY = cursor.node ? cursor.node->baseline : 0;
  }
  // Room for a caret after the last character.
  root->width += 2;
  // An empty selection counts as none, and its zero size likewise keeps it out of the placement.
  if (HasNoSelection()) {
    selectionX = selectionY = selectionWidth = selectionHeight = 0;
  } else {
    selection->Extent(&selectionX, &selectionY, &selectionWidth, &selectionHeight);
  }
  // Comes last because it uses the root's size and the caret and selection boxes worked out above.
  Place();
}

void CFormula::Draw(Cwindow* window, int32_t px, int32_t py, int32_t left, int32_t top, int32_t right,
                    int32_t bottom, uint32_t colour) {
  DrawEx(window, px, py, left, top, right, bottom, colour, GetThemeColor());
}

void CFormula::DrawEx(Cwindow* window, int32_t px, int32_t py, int32_t left, int32_t top, int32_t right,
                      int32_t bottom, uint32_t colour, uint32_t background) {
  if (!window || !root) return;
  auto horizontal = [window](int32_t v) { return v < 0 ? 0 : v >= window->width ? window->width - 1 : v; };
  auto vertical = [window](int32_t v) { return v < 0 ? 0 : v >= window->height ? window->height : v; };
  left = horizontal(left);
  right = horizontal(right);
  top = vertical(top);
  bottom = vertical(bottom);
  // A window whose geometry stack is full (or whose stack cannot be had) keeps its geometry: the
  // formula is then not drawn, and the owner's viewport is not popped in place of ours.
  int32_t depth = window->SavedGeometryCount();
  // The clip is in window coordinates, so the window's own origin is added for the viewport.
  window->PushViewport(right - left, bottom - top, left + window->x, top + window->y);
  if (window->SavedGeometryCount() == depth) return;
  // Inside the viewport the clip's corner is the origin: px 10 with left 4 is passed on as 6. The
  // clamped left and top are used, matching the viewport just pushed.
  PaintAt(window, px - left, py - top, colour, background);
  window->PopViewport();
}

void CFormula::PaintAt(Cwindow* window, int32_t px, int32_t py, uint32_t colour, uint32_t background) {
  if (!window || !root) return;
  // The tree is painted one pixel to the right of px, while the selection below takes px itself
  // and is drawn over the tree.
  CEqw5Node::PaintTree(root, window, px + 1, py, colour, background, &context);
  if (selection) selection->Paint(window, px, py);
}

void CFormula::Place() {
  if (!root) return;
  // Holds for a touch in progress and for the pin set by SetScrollYPinned alike.
  bool hold = touchState != 0;
  // The alignment packs one two-bit value per axis, horizontal in the low bits: 14 is binary 1110,
  // which gives 2 across (far edge) and 3 down (centred).
  root->x = PlaceAxis(root->x, availableWidth, root->width, caretX, caretWidth, selectionX, selectionWidth,
                      context.alignment & 3, hold);
  root->y = PlaceAxis(root->y, availableHeight, root->height, caretY, caretHeight, selectionY, selectionHeight,
                      (context.alignment >> 2) & 3, hold);
}

// ---- Selection ----

void CFormula::StartSelection() {
  // An existing selection is kept with its ends, so callers may ask for one without checking
  // first.
  if (selection) return;
  EnsureCaretInTree();
  selection = new EqwSelection(cursor, cursor);
}

void CFormula::StartOrResetSelection() {
  if (selection)
    selection->SetEnds(cursor, cursor);
  else
    StartSelection();
}

// A selection made here has both ends at the present caret. To span a caret movement,
// StartSelection must therefore run before the caret moves.
void CFormula::SetSelectionEndAtCaret() {
  StartSelection();
  selection->SetEnd(cursor);
}

void CFormula::SetSelectionAnchorAtCaret() {
  StartSelection();
  selection->SetAnchor(cursor);
}

void CFormula::SelectAll() {
  if (IsEmpty()) {
    ClearSelection();
    return;
  }
  // Only makes sure the object exists; its ends are replaced below, and the caret is not moved to
  // them.
  StartSelection();
  EqwCursor first, last;
  first.Init(CEqw5Node::FindFirstText(root), 0);
  last.Init(LastText(), -1);
  selection->SetEnds(first, last);
}

void CFormula::ClearSelection() {
  delete selection;
  selection = nullptr;
}

void CFormula::DropEmptySelection() {
  if (selection && selection->IsEmpty()) ClearSelection();
}

bool CFormula::HasNoSelection() const { return !selection || selection->IsEmpty(); }

void CFormula::DeleteSelection(EqwSelection* which) {
  EqwSelection* target = which ? which : selection;
  if (!target || target->IsEmpty()) return;
  EqwEditContext edit;
  // The formula's own selection goes into the edit context even when which is another one, because
  // the deletion can remove nodes its ends name.
  edit.Init(&cursor, selection);
  // Each Lock needs its Release, so a return added between the two would have to release as well.
  target->Lock();
  target->range->Delete(&edit);
  target->Release();
  // A selection passed in by the caller is not freed here, but its deletion may have emptied the
  // formula's own, which is then dropped.
  if (target == selection)
    ClearSelection();
  else
    DropEmptySelection();
}

// The caller owns the copy and deletes it, as SelectedText does; null when there is no selection.
CEqw5Node* CFormula::CopySelectionTree(EqwSelection* which) const {
  const EqwSelection* target = which ? which : selection;
  return target ? target->CopyTree() : nullptr;
}

char16_t* CFormula::SelectedText() const {
  CEqw5Node* copy = CopySelectionTree();
  if (!copy) return nullptr;
  char16_t* text = TextOf(copy);
  delete copy;
  return text;
}

void CFormula::SelectedOrWholeText(char16_t* out, uint32_t n) const {
  char16_t* text = HasNoSelection() ? nullptr : SelectedText();
  // Also reached when a selection exists but yields no string.
  if (!text) text = GetText();
  WideCopyN(out, text, n);
  MemFree(text);
}

// ---- Formats ----

void CFormula::GetFormatState(FormatState* out) const {
  FormatState state = DefaultDocumentFormatState();
  state.context = context;
  state.mask = FORMAT_CONTEXT_FIELDS;
  if (context.documentMode != 0) {
    if (RootIsDocument()) state.wrapWidth = static_cast<CEqw5NodeDocument*>(root)->wrapWidth;
    // Adds just the wrap width's bit, 0xFF against 0x7F. If the root is not a document, the width
    // reported is the default 0.
    state.mask = FORMAT_STATE_FIELDS;
    // The format bits are set only for a shown caret; otherwise the formats in the record are
    // defaults and not marked valid.
    if (context.caretShown && cursor.node) {
      if (CEqw5NodeParagraph* paragraph = ParagraphOf(cursor.node->parent)) {
        state.paragraph = paragraph->format;
        state.mask |= FORMAT_PARAGRAPH_BITS;
      }
      if (CEqw5NodeFormattedText* run = AsRun(cursor.node)) {
        state.text = run->format;
        state.mask |= FORMAT_TEXT_BITS;
      }
    }
    if (context.selectionAllowed && !HasNoSelection()) {
      FormatState uniform;
      selection->range->GetFormat(&uniform);
      // The values stay those read at the caret; the selection decides only which format bits
      // remain. If GetFormat reports 0x105 and the mask was 0x3FF, the result is 0x100 | 0xFF =
      // 0x1FF.
      state.mask = (uniform.mask & ~uint32_t(FORMAT_STATE_FIELDS)) | (state.mask & FORMAT_STATE_FIELDS);
    }
  }
  *out = state;
}

// The order matters: the document mode is settled first, since it can replace the whole tree, and
// the steps after it work on the tree then present.
void CFormula::ApplyFormatState(const FormatState& state, uint32_t mask) {
  if (mask & FORMAT_CARET_SHOWN) context.caretShown = state.context.caretShown;
  if (mask & FORMAT_EDITING) context.editing = state.context.editing;
  if (mask & FORMAT_SELECTION_ALLOWED) {
    context.selectionAllowed = state.context.selectionAllowed;
    if (!context.selectionAllowed) ClearSelection();
  }
  // Changing the mode discards the content, text included, because the root's kind has to change
  // with it; a caller that wants the text must take it beforehand. Without a root only the mode is
  // recorded.
  if ((mask & FORMAT_DOCUMENT_MODE) && state.context.documentMode != context.documentMode) {
    context.documentMode = state.context.documentMode;
    if (root) {
      if (context.documentMode != 0) {
        FormatState fresh = DefaultDocumentFormatState();
        // The context already holds the new mode here, which is what makes SetDocumentText build a
        // document.
        fresh.context = context;
        SetDocumentText(fresh, u"");
      } else {
        ClearSelection();
        InstallEmptyRow();
      }
    }
  }
  if (mask & FORMAT_TEXT_FORM_MODE) SetTextFormMode(state.context.textFormMode);
  if (mask & FORMAT_ALIGNMENT) SetAlignment(state.context.alignment);
  if (mask & FORMAT_FONT_SIZE) SetFontSize(state.context.fontSize);
  // Only stored here; the lines are not wrapped anew before the next Relayout.
  if ((mask & FORMAT_WRAP_WIDTH) && RootIsDocument()) static_cast<CEqw5NodeDocument*>(root)->wrapWidth = state.wrapWidth;
  // The two formats come last so that they reach a document created above, at its new caret.
  if (mask & FORMAT_PARAGRAPH_BITS) ApplyParagraphFormat(state.paragraph, mask);
  if (mask & FORMAT_TEXT_BITS) ApplyTextFormat(state.text, mask);
}

void CFormula::ApplyParagraphFormat(const ParagraphFormat& format, uint32_t mask) {
  if (!HasNoSelection()) {
    selection->range->ApplyParagraphFormat(&format, mask);
    return;
  }
  if (CEqw5NodeParagraph* paragraph = ParagraphOf(cursor.node)) paragraph->ApplyParagraphFormat(format, mask);
}

void CFormula::ApplyTextFormat(const TextFormat& format, uint32_t mask) {
  EqwEditContext edit;
  if (!HasNoSelection()) {
    edit.Init(&cursor, selection);
    EqwSelection* target = selection;
    target->Lock();
    target->range->ApplyTextFormat(&format, mask, &edit);
    target->Release();
    return;
  }
  CEqw5NodeFormattedText* run = AsRun(cursor.node);
  // A caret outside a formatted run has nothing to format, and the call does nothing.
  if (!run) return;
  EqwCursor first, last;
  SelectWord(run, &first, &last);
  EqwSelection word(first, last);
  // The word's ends are tracked too: the merges delete runs they may name.
  edit.Init(&cursor, &word);
  // With no word at the caret the whole run takes the format.
  if (word.IsEmpty()) {
    run->ApplyFormat(format, mask);
    // The merge may delete run, so it must not be used after this call.
    run->MergeAdjacentText(&edit);
    return;
  }
  word.range->ApplyTextFormat(&format, mask, &edit);
}

void CFormula::ApplyFormatStateOwnMask(const FormatState& state) { ApplyFormatState(state, state.mask); }

// The whole state is read, but the mask limits the change to the three flags. Turning them off
// also drops the selection, through ApplyFormatState.
void CFormula::SetAllFlags(bool on) {
  FormatState state;
  GetFormatState(&state);
  uint8_t v = on ? 1 : 0;
  state.context.caretShown = state.context.selectionAllowed = state.context.editing = v;
  ApplyFormatState(state, FORMAT_CARET_SHOWN | FORMAT_SELECTION_ALLOWED | FORMAT_EDITING);
}
