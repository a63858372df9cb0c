// The input form: a window over a constant chain of page descriptions whose values live in one
// state per page. Items are edited in the shared entry line; a pop-up form borrows the line and
// the soft-key bar for its whole life and is accepted or cancelled through its close callback.
#pragma once

#include <cstdint>

#include "ui/choosers/chooserflags.h"
#include "ui/forms/formrecords.h"
#include "ui/titlebar/titlestrip.h"
#include "ui/windows/window.h"

struct RecordStream;
struct SoftKeySet;

constexpr int32_t FORM_WIDTH = 320;
constexpr int32_t FORM_HEIGHT = 219;  // the screen above the soft-key bar
constexpr int32_t FORM_LABEL_X_SLOTS = 96;
constexpr int32_t FORM_LABEL_X_CHECK_BOX = 32;  // label x table: edit fields, check boxes, choices
constexpr int32_t FORM_LABEL_X_CHOICE = 64;
constexpr int32_t FORM_SMALL_FONT = 3;
constexpr int32_t FORM_FONT = 4;
constexpr int32_t FORM_CHOICE_ARROW_WIDTH = 15;
constexpr uint32_t FORM_CHOICE_ENTRY_FLAGS = 0x14000;
constexpr int32_t FORM_COPY_UNITS = 99;

// Text ids of the form's own texts.
constexpr uint32_t TEXT_FORM_EDIT = 13;
constexpr uint32_t TEXT_FORM_CHOOSE = 14;
constexpr uint32_t TEXT_FORM_CHECK = 15;
constexpr uint32_t TEXT_FORM_PAGE = 10;
constexpr uint32_t TEXT_VALUE_OUT_OF_RANGE = 65;
constexpr uint32_t TEXT_NAME_SYNTAX_ERROR = 669;
constexpr uint32_t TEXT_INVALID_INPUT = 671;

struct FormPageState {
  uint32_t visibleLabels = 0;
  uint32_t visibleChoices = 0;
  uint32_t visibleCheckBoxes = 0;
  uint32_t visibleEditFields = 0;
  uint32_t checked = 0;
  char16_t* editTexts[FORM_ITEMS_PER_KIND] = {};  // owned; null = empty
  BcdReal editReals[FORM_ITEMS_PER_KIND] = {};
  uint32_t choiceValues[FORM_ITEMS_PER_KIND] = {};
  uint16_t labelX[FORM_LABEL_X_SLOTS] = {};
  uint16_t labelScroll[FORM_ITEMS_PER_KIND][2] = {};  // largest and current offset in pixels
  uint32_t currentKind = 0, currentIndex = 0;
  FormPageState* previous = nullptr;
  FormPageState* next = nullptr;
};

// An item's rectangle.
struct FormRect {
  int32_t x = 0, y = 0, width = 0, height = 0;
};

enum FormMove : int32_t { FORM_MOVE_UP = 0, FORM_MOVE_DOWN, FORM_MOVE_LEFT, FORM_MOVE_RIGHT };

class Cdialog : public Cwindow {
 public:
  // A description with a count above 32 opens nothing: Valid() answers false.
  Cdialog(const WindowGeometry& geometry, const FormPage* page, uintptr_t userData);
  ~Cdialog() override;

  int32_t GetTitle(char16_t* buffer, int32_t capacity) override;
  int32_t GetHelpTopic() override;
  void Paint() override;
  int32_t OnPointer(WindowEvent* event, int32_t grabbed) override;
  int32_t OnKey(WindowEvent* event) override;
  // The form's own keys, after its page's key event refused.
  int32_t OwnKeys(WindowEvent* event);
  int32_t OnText(WindowEvent* event) override;
  int32_t Cancel(Cwindow* origin) override;
  void RefreshTitleArea() override;
  int32_t BeginEdit(void* record) override;

  static bool DescriptionFits(const FormPage* first);
  bool Valid() const { return valid_; }
  bool IsPopup() const { return page && (page->flags & FORM_PAGE_POPUP); }
  int32_t PageNumber() const;  // 1 for the first page
  int32_t PageCount() const;
  // The event callback of the current page; 0 without one.
  int32_t Event(int32_t event, intptr_t a, intptr_t b);

  // ---- Values ----
  void ResetAllPages(int32_t reason);
  void ResetPage(int32_t reason);
  int32_t SetTextField(uint32_t index, const char16_t* text);
  const char16_t* GetTextField(uint32_t index) const;
  int32_t SetRealField(uint32_t index, const BcdReal& real);
  int32_t StoreText(const char16_t* text);
  int32_t StoreReal(const BcdReal& real);
  void SetChoice(uint32_t value);
  void SetCheckBox(int32_t mode);
  int32_t IsChecked(uint32_t index) const;
  void ForceCheck(uint32_t index, int32_t checkState);
  Cdialog* SelectItem(uint32_t kind, uint32_t index);
  void ResetCurrentItem();
  void NextEditField();
  int32_t HasItems() const;
  // Whether the current item is edited in the entry line; flag gets the entry line's flag.
  int32_t CurrentItemEditable(int32_t* flag) const;
  void UpdateTextFlag();

  // ---- Geometry and painting ----
  FormRect ItemRect(uint32_t index, uint32_t kind) const;
  int32_t EditLineTop();
  // Draws a label (kind code 0) or an item's label; → the start x of an item's label.
  int32_t DrawItemText(const FormText& text, int32_t kindCode, uint32_t index, int32_t x, int32_t y, int32_t width,
                       int32_t visibleLines, uint8_t style);
  // The multi-line label under (px, py), −1 for none.
  int32_t LabelAt(int32_t px, int32_t py) const;

  // ---- Moving and paging ----
  void MoveFocus(FormMove move);
  void SelectExtreme(int32_t bottom);
  void GoToPage(const FormPage* target, FormPageState* state);

  // ---- State stream ----
  int32_t SerializeState(RecordStream* stream);
  void RestorePosition(const uint8_t* record);

  const FormPage* page = nullptr;
  FormPageState* state = nullptr;
  FormPageState firstState;
  uint8_t resetting = 0;
  uint32_t pendingRejection = 0;  // text id; 0 none
  uint32_t highlightedEdits = 0;
  int32_t drawnChoice = -1;
  const FormPage* firstPage = nullptr;

 private:
  FormPageState* extraStates_ = nullptr;
  bool valid_ = true;
};

// Brings the form to page index (0 the first, clamped to its pages) by sending it the page keys,
// "r" forward and "h" back, one page at a time.
void FormStepToPage(Cdialog* form, int32_t index);
// A form of the standard geometry on the desktop; null when the description does not fit.
Cdialog* CreateForm(const FormPage* page, uintptr_t userData);
// The form's first key handler (its page's key event with a, b), then its own keys when the first
// refuses; → handled.
int32_t FieldKeyChain(Cdialog* form, WindowEvent* event, intptr_t b, intptr_t c);
// The focused window when it is a form, else null.
Cdialog* GetFocusedDialog();
// IsCurrentItemEditable of the focused form.
int32_t IsCurrentItemEditable(int32_t* flag);
int32_t CheckBoxSize();
// The error icon through the window system's link (tests count it).
void DrawTitleStripById(Cwindow* window, int32_t x, int32_t y, int32_t width, uint32_t textId,
                        TitleIconCallback icons, int32_t full);

// The actions of keys and soft keys, on the focused form.
void FormPageUp();
void FormPageDown();
void FormOk();
void FormCancel();
void ActivateCurrentItem();
void EditCurrentItem();
// Commits the entry line into the current item of the form it edits for; a page with its own
// commit (commitEdit) leaves it to that.
void FormCommitEdit();
// How a commit of typed text differs between the forms that share it; the defaults are the form's
// own. restoreTextOnError: an error value from a numeric field's evaluation puts the typed text
// back into the entry line (its caret at the end). nextFieldOnFlag4: after a store the next field
// is selected only under the page's flag 4, and a pop-up page is not accepted then.
struct FormCommitRules {
  bool restoreTextOnError = false;
  bool nextFieldOnFlag4 = false;
};
// The entry line's text committed by the rules into the current item of the form it edits for.
void CommitEntryLine(const FormCommitRules& rules);
// The entry line's key hook while it edits a form field.
int32_t FormEditKeyHook(Cwindow* window, WindowEvent* event, int32_t phase);
// The form's six standard soft keys.
const SoftKeySet* FormSoftKeys();
uint32_t FormMoveAction(Cwindow* focus, uintptr_t move, uint32_t keyCode);
uint32_t FormChoiceStepAction(Cwindow* focus, uintptr_t step, uint32_t keyCode);
// The move score of candidate k from the current item r (0 or less never wins).
int64_t FormMoveScore(FormMove move, const FormRect& r, const FormRect& k);

// The window a view's query asks about: the focused window, or the window that a focused chooser,
// character chooser, message box or the entry line serves.
Cwindow* FormQueryWindow();
// The form position record of views that show a form.
constexpr int32_t FORM_POSITION_HEAD = 36;
// The record (MemAlloc, the caller frees) and its size; 0 when no memory could be had.
int32_t FormPositionQuery(Cwindow* window, const uint32_t* request, int32_t* size, uint8_t** record);
// A numeric field's real as text in the current format (MemAlloc), null for no value.
char16_t* FormRealText(const BcdReal& real);
