// The formula editing context: owns one node tree, the caret, an optional selection and the layout
// context every node reads; lays the tree out for its window, keeps the caret in view by moving
// the root, and converts between the tree and the calculator's linear text.
#pragma once

#include <cstdint>

#include "eqw/formula/eqwcursor.h"

class CEqw5Node;
class Cwindow;
struct CalcValue;
struct FormatState;
struct WindowEvent;
struct ParagraphFormat;
struct TextFormat;

// The two contexts the firmware uses: the entry line, and display-only formulas of the views.
LayoutContext EntryLineContext();
LayoutContext DisplayContext();

class CFormula {
 public:
  CFormula(const LayoutContext& context, const char16_t* text);
  // No root: the loader completes it.
  explicit CFormula(const LayoutContext& context);
  // The state's context, then SetDocumentText.
  CFormula(const FormatState& state, const char16_t* text);
  // A deep copy of other's tree with the caret at the end of its last text.
  explicit CFormula(const CFormula& other);
  // The content of a CAS expression (a type-14 value) in casContext (null: none).
  CFormula(const LayoutContext& context, const CalcValue* casValue, void* casContext);
  CFormula& operator=(const CFormula&) = delete;
  ~CFormula();

  void Destroy();
  static void DeleteFormula(CFormula* formula);  // null is accepted
  // A formula of value: flags -1 takes the mode setting with 0x100; extra is the layout word.
  static CFormula* NewColouredFormula(const LayoutContext& context, const CalcValue* value, int32_t word1,
                                      int32_t word2, int32_t flags, const void* extra);
  // A display-only formula of text, laid out for window at once.
  static CFormula* NewDisplayFormula(const char16_t* text, Cwindow* window);

  // ---- Content ----
  void Reset();
  void SetText(const char16_t* text);
  void SetDocumentText(const FormatState& state, const char16_t* text);
  // A new string the caller frees (MemFree); never null while the heap gives a unit.
  char16_t* GetText() const;
  int32_t CursorTextOffset() const;
  // The caret at that offset of the linear text; kept where it is when the root does not reach it.
  void SetCaretFromTextOffset(int32_t offset);
  int32_t FormulaTextLength() const;
  bool IsEmpty() const;
  // Replaces the tree; the formula takes node and puts the caret at the end of its last text.
  void ReplaceRoot(CEqw5Node* node);

  void SetFontSize(int32_t size);
  void SetAlignment(int32_t value);
  void SetSize(int32_t width, int32_t height);
  void SetScrollX(int32_t x);
  void SetScrollY(int32_t y);
  // With pin set (and no touch in progress) the next placement leaves the scroll alone.
  void SetScrollYPinned(int32_t y, bool pin);
  int32_t RootWidth() const;
  int32_t RootHeight() const;
  int32_t CaretHeight() const { return caretHeight; }
  int32_t CursorScreenX() const;
  int32_t CursorScreenY() const;

  // 0 two-dimensional, 1 nested too deeply, 2 in a string, 3 a matrix handle, 4 linear top level,
  // 5 document text.
  int32_t EntryKind() const;
  int32_t TextFormMode() const;
  void SetTextFormMode(int32_t mode);
  bool IsLinearText() const { return TextFormMode() != 0; }
  bool IsPlainTextEntry() const;
  void EnsureCaretInTree();
  void CaretToEnd();

  // ---- Layout ----
  void Relayout(Cwindow* window);
  void Place();

  // ---- Drawing (the caret is the owner window's) ----
  // The tree and the selection's highlight at (x, y) of the window, inside the clip (left, top,
  // right, bottom in window coordinates), through a viewport pushed for the clip; the root's x and
  // y scroll the tree.
  void Draw(Cwindow* window, int32_t x, int32_t y, int32_t left, int32_t top, int32_t right, int32_t bottom,
            uint32_t colour);
  void DrawEx(Cwindow* window, int32_t x, int32_t y, int32_t left, int32_t top, int32_t right, int32_t bottom,
              uint32_t colour, uint32_t background);
  // The same at (x, y) without a viewport: for owners that clip themselves.
  void PaintAt(Cwindow* window, int32_t x, int32_t y, uint32_t colour, uint32_t background);
  // PaintAt over the theme background (colour 307), for rows and views that draw formulas themselves.
  void PaintAtThemed(Cwindow* window, int32_t x, int32_t y, uint32_t colour);

  // ---- Selection ----
  void StartSelection();
  void StartOrResetSelection();
  void SetSelectionEndAtCaret();
  void SetSelectionAnchorAtCaret();
  void SelectAll();
  void ClearSelection();
  void DropEmptySelection();
  bool HasNoSelection() const;
  void DeleteSelection(EqwSelection* which = nullptr);
  CEqw5Node* CopySelectionTree(EqwSelection* which = nullptr) const;
  char16_t* SelectedText() const;  // null without a selection
  // At most n units into out, the terminator counted.
  void SelectedOrWholeText(char16_t* out, uint32_t n) const;

  // ---- Formats ----
  void GetFormatState(FormatState* out) const;
  void ApplyFormatState(const FormatState& state, uint32_t mask);
  void ApplyFormatStateOwnMask(const FormatState& state);
  // On the selection, else on the paragraph at the caret.
  void ApplyParagraphFormat(const ParagraphFormat& format, uint32_t mask);
  // On the selection, else on the word at the caret (the run itself in an empty word).
  void ApplyTextFormat(const TextFormat& format, uint32_t mask);
  void SetAllFlags(bool on);

  // ---- Events: each answers 1 when it handled the event, after a relayout for window ----
  int32_t HandleKey(const WindowEvent* event, Cwindow* window);
  int32_t HandlePointer(const WindowEvent* event, Cwindow* window);
  int32_t InsertTyped(const WindowEvent* event, Cwindow* window);
  // Run when the caret has left node: an empty run of a document without a space after gives its
  // positions to a neighbouring run of its paragraph and goes; true when it went.
  static bool DropEmptyRun(CEqw5Node* node, EqwEditContext* edit);
  // The caret position nearest to (x, y) of the formula's area (root's scroll included).
  static EqwCursor NearestPosition(CEqw5Node* root, int32_t x, int32_t y);
  // Documents only: a paragraph line cut by the top edge is shown whole (up) or hidden whole (down).
  void SnapScrollUp();
  void SnapScrollDown();

  CEqw5Node* root = nullptr;
  LayoutContext context;
  EqwCursor cursor;
  EqwSelection* selection = nullptr;
  int32_t availableWidth = 0;
  int32_t availableHeight = 0;
  int32_t caretX = 0;
  int32_t caretY = 0;
  int32_t caretWidth = 0;
  int32_t caretHeight = 0;
  int32_t selectionX = 0;
  int32_t selectionY = 0;
  int32_t selectionWidth = 0;
  int32_t selectionHeight = 0;
  int32_t moveAxis = 0;
  int32_t rememberedCoordinate = 0;
  int32_t touchState = 0;
  int32_t pressX = 0;
  int32_t pressY = 0;
  EqwCursor pressCursor;
  EqwCursor pressPosition;

 private:
  void InstallEmptyRow();
  bool RootIsDocument() const;
  CEqw5Node* LastText() const;
};

// One axis of the placement: the scroll position of a formula of size in available pixels.
int32_t PlaceAxis(int32_t position, int32_t available, int32_t size, int32_t caretPosition, int32_t caretSize,
                  int32_t selectionPosition, int32_t selectionSize, int32_t alignment, bool hold);
