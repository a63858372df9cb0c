/*
 * Shows a window laid out by a description: title, text, number and text fields, and popup
 * choosers. The constructor makes a ring of nodes that hold the values, parallel to the
 * description's fields, and borrows the entry line; the destructor gives back what was taken.
 * Editing happens in the entry line: EditCurrentField opens it, MessageEditKeyHook catches Enter
 * there, and CommitEdit checks the entry with the description's callback, stores it and moves on.
 * Close and a closing chooser delete the window, so callers must not use it afterwards.
 */
#include "ui/forms/messagewindow.h"

#include <algorithm>
#include <new>

#include "core/langtext.h"
#include "core/memory.h"
#include "core/stringutil.h"
#include "numbers/valueconversions.h"
#include "numbers/values.h"
#include "ui/choosers/chooser.h"
#include "ui/choosers/choosers.h"
#include "ui/display/desktop.h"
#include "ui/fonts/drawtext.h"
#include "ui/fonts/fontengine.h"
#include "ui/fonts/measuretext.h"
#include "ui/fonts/textstyle.h"
#include "ui/forms/dialog.h"
#include "ui/forms/formservices.h"
#include "ui/menubar/menubar.h"
#include "ui/menubar/softkeys.h"
#include "ui/messagebox/messagebox.h"
#include "ui/services/uilinks.h"
#include "ui/titlebar/titlestrip.h"
#include "ui/windows/keycodes.h"

namespace {

constexpr uint8_t KEY_ENTER_CODE = 30, KEY_CANCEL_CODE = 46, KEY_DELETE_CODE = 19, KEY_RESET_ALL_CODE = 55;
constexpr int32_t TEXT_MARGIN = 4;
constexpr uint32_t C_FOREGROUND = 305, C_BACKGROUND = 307, C_FRAME = 312;
constexpr uint32_t TEXT_EDIT_KEY = 13;
constexpr uint8_t VALUE_ERROR_TYPE = 5;
constexpr uint32_t TEXT_NOT_A_NUMBER = 671;

Cwindow* EntryLine() { return GetUiLinks().entryLine ? GetUiLinks().entryLine() : nullptr; }

// Packs font size, width and line limit into one word. The width is clamped from 0 to
// TEXT_WIDTH_TO_EDGE so that a negative or oversized one cannot spill into the bits of the other
// parts.
uint32_t Attributes(int32_t size, int32_t width) {
  const int32_t w = width < 0 ? 0 : (width > int32_t(TEXT_WIDTH_TO_EDGE) ? int32_t(TEXT_WIDTH_TO_EDGE) : width);
  return uint32_t(size) << TEXT_SIZE_SHIFT | uint32_t(w) | uint32_t(TEXT_NO_LIMIT) << TEXT_LIMIT_SHIFT;
}

// Text colour in the low half, background in the high half: 0x1234 on 0xABCD gives 0xABCD1234.
uint32_t Colours(uint16_t text, uint16_t background) { return uint32_t(text) | uint32_t(background) << 16; }

// A literal label wins over a text id; with neither, the answer is null and the field has no
// label.
const char16_t* LabelOf(const MessageField& f) {
  return f.label ? f.label : f.labelTextId ? GetLangString(f.labelTextId) : nullptr;
}

const char16_t* HelpOf(const MessageField& f) {
  return f.helpText ? f.helpText : f.helpTextId ? GetLangString(f.helpTextId) : nullptr;
}

// A width fixed by the description wins, which lets several fields line up; otherwise the label is
// measured in the font Paint draws it with.
int32_t LabelWidth(const MessageField& f) {
  if (f.labelWidth > 0) return f.labelWidth;
  const char16_t* label = LabelOf(f);
  int32_t w = 0;
  if (label) MeasureText(nullptr, label, &w, nullptr, FORM_SMALL_FONT, f.width, 1 << 20, 0, 0, 0);
  return w;
}

// Null when the focus is on something else, such as the entry line during an edit.
CMessageWindow* FocusedMessageWindow() {
  return gDesktop ? dynamic_cast<CMessageWindow*>(gDesktop->GetFocus(0)) : nullptr;
}

// The window a soft key serves: the focused one, else the one whose field the line edits.
CMessageWindow* KeyWindow() {
  if (CMessageWindow* w = FocusedMessageWindow()) return w;
  const FormServices& s = GetFormServices();
  return s.fieldEditOwner ? dynamic_cast<CMessageWindow*>(s.fieldEditOwner()) : nullptr;
}

void ShowRefusal(const char16_t* text) {
  if (text) ShowTextMessageBox(text);
}

const char16_t* EditKeyLabel(const SoftKey*) {
  CMessageWindow* w = KeyWindow();
  return w && w->Editable(w->current) ? GetLangString(TEXT_EDIT_KEY) : nullptr;
}
void EditKeyAction(const SoftKey*, int32_t) {
  if (CMessageWindow* w = FocusedMessageWindow(); w && w->Editable(w->current)) w->EditCurrentField(nullptr);
}
void CancelKeyAction(const SoftKey*, int32_t) {
  if (CMessageWindow* w = FocusedMessageWindow()) w->Close(0);
}
void OkKeyAction(const SoftKey*, int32_t) {
  if (CMessageWindow* w = FocusedMessageWindow()) w->Close(1);
}

const SoftKey MESSAGE_KEY_EDIT{EditKeyLabel, 0, {}, EditKeyAction, nullptr};
const SoftKey MESSAGE_KEY_CANCEL{nullptr, TEXT_CANCEL_KEY, {}, CancelKeyAction, nullptr};
const SoftKey MESSAGE_KEY_OK{nullptr, TEXT_OK_KEY, {}, OkKeyAction, nullptr};
const SoftKeySet MESSAGE_EDIT_KEYS{{&MESSAGE_KEY_EDIT, nullptr, nullptr, nullptr, &MESSAGE_KEY_CANCEL, &MESSAGE_KEY_OK},
                                   0,
                                   nullptr};

// The chooser of a chooser field: the field's owner hears every event first; a new item is the
// window's change event; when the chooser goes, so does its window.
int32_t FieldChooserOwner(CChoose2* chooser, int32_t code, intptr_t argument) {
  auto* window = static_cast<CMessageWindow*>(ChooserData(chooser));
  MessageFieldNode* node = nullptr;
  uint32_t index = 0;
  if (window)
    for (uint32_t i = 0; i < window->description->fieldCount; ++i)
      if (window->Field(i)->chooser == chooser) node = window->Field(i), index = i;
  if (!node) return 1;
  // The owner may close the chooser, and with it the window: nothing of either is read after it.
  // A pick the owner leaves to the window closes the chooser here, so that no picked text goes to
  // a window that is gone.
  const ChooserOwnerCallback owner = node->field->chooserOwner;
  if (code == CHOOSE_PICK) {
    if (chooser->Selection() < 0) return 0;
    // The item is stored before the change event, so the callback already sees the new choice. On
    // a pick the owner is asked only after that event.
    node->item = chooser->Selection();
    window->Event(MESSAGE_EVENT_CHANGED, intptr_t(index));
    if (!owner || owner(chooser, code, argument)) CloseChoosers(chooser);
    return 0;
  }
  const int32_t answer = owner ? owner(chooser, code, argument) : 1;
  if (code == CHOOSE_CLOSING) {
    // Cleared before the delete, so that the destructor does not reach into a chooser that is
    // already closing.
    node->chooser = nullptr;
    delete window;  // not the chooser's parent: it stands beside the window on the desktop
  }
  return answer;
}

}  // namespace

// Leaves the window hidden; CreateMessageWindow shows it later. Without a description it has no
// fields, and the methods that read the description check for that.
CMessageWindow::CMessageWindow(const BitmapTemplate& placement, const MessageWindowDescription* d, uintptr_t data)
    : Cwindow(placement, WINDOW_HIDDEN) {
  backgroundColour = DesktopThemeColour(MESSAGE_BACKGROUND_COLOUR);
  description = d;
  ownerData = data;
  if (d && (d->flags & MESSAGE_WINDOW_MODAL)) {
    // Kept so that the destructor can hand the focus back to the window that had it.
    previousFocus = gDesktop ? gDesktop->GetFocus(0) : nullptr;
    const FormServices& services = GetFormServices();
    if (services.lendEntryLine) {
      services.lendEntryLine(this, d->helpTopic, nullptr, nullptr);
      // Remembers the loan, so that the destructor ends it only when one was made.
      entryLineTied = 1;
    }
  }
  MessageFieldNode* last = nullptr;
  for (uint32_t i = 0; d && i < d->fieldCount; ++i) {
    auto* node = static_cast<MessageFieldNode*>(MemAlloc(sizeof(MessageFieldNode)));
    if (!node) break;
    // MemAlloc gives raw memory, so the node is constructed in place to get its default values.
    new (node) MessageFieldNode{};
    node->field = &d->fields[i];
    if (last)
      last->next = node;
    else
      fields = node;
    last = node;
  }
  // The last node points back to the first. Walks over the ring must therefore count or stop at
  // the start, as there is no null at the end.
  if (last) last->next = fields;
  if (Cwindow* line = EntryLine()) {
    // Hidden without losing the focus: the window shown next records the focus to give back.
    entryLineWasShown = line->IsVisible() ? 1 : 0;
    line->SetFlags(WINDOW_HIDDEN, 1);
  }
  // Takes over the desktop's setting; a window with editable fields clears the flag again in
  // CreateMessageWindow.
  if (gDesktop) SetFlags(WINDOW_NO_TEXT, gDesktop->HasFlag(WINDOW_NO_TEXT));
}

// Undoes the set-up: a running edit ends first, while the fields still exist, then the soft keys,
// choosers and nodes go, and last come the entry line and the focus.
CMessageWindow::~CMessageWindow() {
  const FormServices& services = GetFormServices();
  if (services.fieldEditOwner && services.endFieldEdit && services.fieldEditOwner() == this)
    services.endFieldEdit(this);
  if (keysPushed)
    if (Cmenu* bar = MenuBar()) bar->PopKeySet(1);
  for (uint32_t i = 0; description && i < description->fieldCount; ++i)
    if (MessageFieldNode* node = Field(i); node && node->chooser) {
      CChoose2* chooser = node->chooser;
      node->chooser = nullptr;
      chooser->ownedBuffer = nullptr;  // the chooser outlives the window: it must not find it
    }
  if (fields) {
    MessageFieldNode* node = fields;
    // The test comes after the body because the ring ends where it starts; a single node points at
    // itself and is still released once.
    do {
      MessageFieldNode* next = node->next;
      MemFree(node->text);
      if (node->held) ValueRelease(node->held);
      MemFree(node);
      node = next;
    } while (node && node != fields);
  }
  // From here on Field answers null, also for the destroyed callback below.
  fields = nullptr;
  if (entryLineTied && services.endEntryLineLoan) services.endEntryLineLoan();
  // A line that was already hidden when the window was made stays hidden.
  if (Cwindow* line = EntryLine(); line && entryLineWasShown) line->Unhide();
  if (gDesktop) {
    // The focus goes back only if this window still has it, so a window that took it meanwhile
    // keeps it.
    if (gDesktop->GetFocus(0) == this) gDesktop->SetFocus(previousFocus);
    MarkWindowTreeForRedraw(gDesktop);
  }
  if (description && description->destroyed) description->destroyed(this);
}

MessageFieldNode* CMessageWindow::Field(uint32_t index) const {
  if (!description || index >= description->fieldCount || !fields) return nullptr;
  MessageFieldNode* node = fields;
  for (uint32_t i = 0; i < index && node; ++i) node = node->next;
  return node;
}

int32_t CMessageWindow::Event(int32_t event, intptr_t value) {
  return description && description->callback ? description->callback(this, event, value) : 0;
}

// The description's close callback can keep the window open by answering 0. Otherwise the window
// is deleted here, and the caller must return without touching it.
void CMessageWindow::Close(int32_t accepted) {
  if (description && description->close && description->close(this, accepted) == 0) return;
  delete this;
}

// Cuts the title to fit and always ends it with a zero: capacity 4 and a title ABCDE give ABC. The
// buffer is left alone when capacity is not positive.
int32_t CMessageWindow::GetTitle(char16_t* buffer, int32_t capacity) {
  if (!buffer || capacity <= 0) return 1;
  const char16_t* t = !description                ? nullptr
                      : description->title        ? description->title
                      : description->titleTextId ? GetLangString(description->titleTextId)
                                                  : nullptr;
  int32_t i = 0;
  for (; t && t[i] && i < capacity - 1; ++i) buffer[i] = t[i];
  buffer[i] = 0;
  return 1;
}

int32_t CMessageWindow::GetHelpTopic() { return description ? description->helpTopic : HELP_TOPIC_GENERAL; }

// Draws from back to front: title, body text, fields, the selection frame, and then whatever the
// callback adds on the painted event.
void CMessageWindow::Paint() {
  Clear(backgroundColour);
  int32_t top = 0;
  if (description && description->title) {
    DrawViewTitleBar(this, 0, 0, width, description->title, nullptr, 1);
    // The body text moves down below the title strip; without a title it starts at the top margin.
    top = TITLE_STRIP_HEIGHT + 2;
  } else if (description && description->titleTextId) {
    DrawTitleBarById(this, description->titleTextId, nullptr, 1);
    top = TITLE_STRIP_HEIGHT + 2;
  }
  const uint16_t ink = GetThemeTextColour();
  if (description && description->text)
    DrawText(this, description->text, TEXT_MARGIN, top + TEXT_MARGIN, Attributes(FORM_SMALL_FONT, width - 2 * TEXT_MARGIN),
             Colours(ink, COLOUR_NONE));
  const int32_t lh3 = GetLineHeight(FORM_SMALL_FONT), lh4 = GetLineHeight(FORM_FONT);
  const int32_t valueSize = GetDefaultFontSize();
  for (uint32_t i = 0; description && i < description->fieldCount; ++i) {
    const MessageFieldNode* node = Field(i);
    if (!node) break;
    const MessageField& f = *node->field;
    // These fields appear as popups of their own on the desktop, so there is nothing to draw here.
    if (f.kind == MESSAGE_FIELD_CHOOSER) continue;
    int32_t bx = 0, by = 0, bw = 0, bh = 0;
    FieldBox(i, &bx, &by, &bw, &bh);
    // Centres the smaller label on the value's line: line heights 16 and 20 move it down by 2. It
    // may be as wide as the gap up to the value box, and longer text ends in an ellipsis.
    if (const char16_t* label = LabelOf(f))
      DrawText(this, label, f.x, f.y + (lh4 - lh3) / 2, Attributes(FORM_SMALL_FONT, bx - f.x) | TEXT_ELLIPSIS,
               Colours(ink, COLOUR_NONE));
    // Number fields are boxed only when something in the window can be edited; otherwise they are
    // drawn as plain small text.
    if (f.kind == MESSAGE_FIELD_TEXT || HasEditFields())
      DrawRect(bx - 2, by - 1, bw + 4, bh + 2, DesktopThemeColour(C_FRAME), DesktopThemeColour(C_BACKGROUND));
    // FieldText returns a copy, which has to be released after drawing.
    char16_t* text = FieldText(i);
    DrawText(this, text, bx, by + (lh4 - GetLineHeight(valueSize)) / 2,
             Attributes(HasEditFields() ? valueSize : FORM_SMALL_FONT, bw) | TEXT_ELLIPSIS,
             Colours(HasEditFields() ? DesktopThemeColour(C_FOREGROUND) : ink, COLOUR_NONE));
    MemFree(text);
  }
  if (Editable(current)) {
    int32_t bx = 0, by = 0, bw = 0, bh = 0;
    FieldBox(current, &bx, &by, &bw, &bh);
    const uint16_t frame = DesktopThemeColour(C_FOREGROUND);
    // Two nested outlines mark the current field; the outer one covers the edge of the box drawn
    // above.
    DrawRect(bx - 1, by - 1, bw + 2, bh + 2, frame, COLOUR_NONE);
    DrawRect(bx - 2, by - 2, bw + 4, bh + 4, frame, COLOUR_NONE);
    if (const char16_t* help = HelpOf(*Field(current)->field))
      DrawText(this, help, 0, height - lh3, Attributes(FORM_SMALL_FONT, width) | TEXT_ELLIPSIS,
               Colours(DesktopThemeColour(C_FOREGROUND), COLOUR_NONE));
  }
  Event(MESSAGE_EVENT_PAINTED, 0);
}

// The callback sees a key first and swallows it with a nonzero answer. The field keys apply only
// while the window has editable fields.
int32_t CMessageWindow::OnKey(WindowEvent* event) {
  if (Event(MESSAGE_EVENT_KEY, reinterpret_cast<intptr_t>(event))) return 1;
  const uint8_t key = EventKeyCode(*event);
  if (HasEditFields()) {
    switch (key) {
      case KEY_UP: return MoveField(FORM_MOVE_UP), 1;
      case KEY_DOWN: return MoveField(FORM_MOVE_DOWN), 1;
      case KEY_LEFT: return MoveField(FORM_MOVE_LEFT), 1;
      case KEY_RIGHT: return MoveField(FORM_MOVE_RIGHT), 1;
      case KEY_ENTER_CODE:
        if (Editable(current)) return EditCurrentField(nullptr), 1;
        break;
      case KEY_DELETE_CODE:
        if (!ResetField(current)) FlashUiError();
        return 1;
      case KEY_RESET_ALL_CODE:
        // Fields without a reset value or with a refused one are passed over in silence. The
        // reset-all event follows the events of the single fields.
        for (uint32_t i = 0; i < description->fieldCount; ++i) ResetField(i);
        Event(MESSAGE_EVENT_RESET_ALL, 0);
        return 1;
      case KEY_CANCEL_CODE:
      case KEY_ESCAPE:
        Close(0);
        return 1;
      default:
        break;
    }
  }
  // Reached by windows without editable fields, and by Enter when the current field cannot be
  // edited. Enter closes as accepted, Escape as cancelled.
  if (key == KEY_ESCAPE || key == KEY_ENTER_CODE) {
    Close(key == KEY_ENTER_CODE ? 1 : 0);
    return 1;
  }
  return Cwindow::OnKey(event);
}

// Typing on a selected field opens the edit with that text event, so no separate key is needed to
// start.
int32_t CMessageWindow::OnText(WindowEvent* event) {
  if (!Editable(current)) return Cwindow::OnText(event);
  EditCurrentField(event);
  return 1;
}

// The record is taken as a text event; null opens the edit on the field's present text.
int32_t CMessageWindow::BeginEdit(void* record) {
  if (!Editable(current)) return 0;
  EditCurrentField(static_cast<WindowEvent*>(record));
  return 1;
}

bool CMessageWindow::HasEditFields() const {
  for (uint32_t i = 0; description && i < description->fieldCount; ++i)
    if (Editable(i)) return true;
  return false;
}

// Text fields can be edited in any window, number fields only in a modal one, and chooser fields
// never.
bool CMessageWindow::Editable(uint32_t index) const {
  const MessageFieldNode* node = Field(index);
  return node && (node->field->kind == MESSAGE_FIELD_TEXT ||
                  (node->field->kind == MESSAGE_FIELD_NUMBER && (description->flags & MESSAGE_WINDOW_MODAL)));
}

// The caller owns the returned text and releases it with MemFree. Null means there is no such
// field or no text in it.
char16_t* CMessageWindow::FieldText(uint32_t index) const {
  const MessageFieldNode* node = Field(index);
  if (!node) return nullptr;
  if (node->field->kind == MESSAGE_FIELD_NUMBER) return FormRealText(node->value);
  return node->text ? WideDup(node->text) : nullptr;
}

// The old text is freed before the new one is copied, so text must not point at the field's own
// stored string.
void CMessageWindow::SetFieldText(uint32_t index, const char16_t* text) {
  MessageFieldNode* node = Field(index);
  if (!node) return;
  MemFree(node->text);
  node->text = text ? WideDup(text) : nullptr;
  flags |= WINDOW_REDRAW;
}

// The value box takes what the label leaves over. At x 10 and width 200, a measured label of 50
// gives a box at 64, 146 wide; a fixed label width of 50 leaves out the gap of 4 and gives 60 and
// 150. The outputs stay untouched when the field does not exist, so callers set them first.
void CMessageWindow::FieldBox(uint32_t index, int32_t* bx, int32_t* by, int32_t* bw, int32_t* bh) const {
  const MessageFieldNode* node = Field(index);
  if (!node) return;
  const MessageField& f = *node->field;
  const int32_t label = LabelWidth(f);
  *bx = f.x + label + (f.labelWidth > 0 || label == 0 ? 0 : 4);
  *by = f.y;
  *bw = std::max(0, f.x + f.width - *bx);
  *bh = GetLineHeight(FORM_FONT);
}

void CMessageWindow::SelectField(uint32_t index) {
  if (!Editable(index)) return;
  current = index;
  flags |= WINDOW_REDRAW;
}

// Goes to the editable field with the lowest positive score for the direction; on a tie the
// earlier field wins. If none scores, the current field stays selected.
void CMessageWindow::MoveField(int32_t direction) {
  if (!Editable(current)) return;
  // Rows are scored by their top lines: a box may be taller than the rows' pitch.
  FormRect r;
  FieldBox(current, &r.x, &r.y, &r.width, &r.height);
  r.height = 1;
  int64_t best = 0;
  uint32_t bestIndex = current;
  for (uint32_t i = 0; i < description->fieldCount; ++i) {
    if (i == current || !Editable(i)) continue;
    FormRect k;
    FieldBox(i, &k.x, &k.y, &k.width, &k.height);
    k.height = 1;
    const int64_t score = FormMoveScore(FormMove(direction), r, k);
    if (score > 0 && (best == 0 || score < best)) best = score, bestIndex = i;
  }
  SelectField(bestIndex);
}

// Opens the entry line for the current field. A given event is passed on as it is; a null one is
// replaced by a text event with the field's present value.
void CMessageWindow::EditCurrentField(WindowEvent* event) {
  const FormServices& s = GetFormServices();
  if (!Editable(current) || !s.beginFieldEdit) return;
  char16_t* own = nullptr;
  WindowEvent request;
  if (!event) {
    own = FieldText(current);
    request = MakeTextEvent(own ? own : u"");
    event = &request;
  }
  // The window keeps its fields above the line and gets its height back when the edit ends.
  int32_t lowest = 0;
  for (uint32_t i = 0; i < description->fieldCount; ++i) {
    int32_t bx = 0, by = 0, bw = 0, bh = 0;
    FieldBox(i, &bx, &by, &bw, &bh);
    // The extra 2 is the room the selection frame takes below the box: a box at y 100, 20 high,
    // needs 122.
    lowest = std::max(lowest, by + bh + 2);
  }
  s.beginFieldEdit(this, nullptr, MessageEditKeyHook, event, 0, lowest, 0, 1);
  // Freed only now because the event made above may refer to this text until the call has
  // returned.
  MemFree(own);
}

// Answers 0 and leaves the old value and the edit in place when the entry fails, and 1 once it is
// stored.
int32_t CMessageWindow::CommitEdit(const char16_t* typed) {
  MessageFieldNode* node = Field(current);
  if (!node || !Editable(current)) return 0;
  const FormServices& s = GetFormServices();
  MessageFieldEdit edit;
  edit.index = current;
  BcdReal real{};
  if (node->field->kind == MESSAGE_FIELD_NUMBER) {
    // The entry's own evaluation shows its errors.
    CalcValue* v = s.evaluateEditLine ? s.evaluateEditLine(1) : nullptr;
    if (!v) return 0;
    const bool number = ValueTypeOf(v) != VALUE_ERROR_TYPE && ObjectToBcd(v, &real);
    const bool error = ValueTypeOf(v) == VALUE_ERROR_TYPE;
    // Released before the checks below, so that no early return leaks the value.
    ValueRelease(v);
    if (error) return 0;
    if (!number) {
      // Puts the typed text back in the line before the message, so the user can correct it.
      if (s.setEntryText) s.setEntryText(typed);
      ShowMessageBox(TEXT_NOT_A_NUMBER, nullptr, nullptr, 0);
      return 0;
    }
    edit.real = &real;
  } else {
    edit.text = typed;
  }
  // The callback sees the new value before it is stored and rejects it by setting refusal.
  Event(MESSAGE_EVENT_VALIDATE, reinterpret_cast<intptr_t>(&edit));
  if (edit.refusal) {
    ShowRefusal(edit.refusal);
    return 0;
  }
  if (node->field->kind == MESSAGE_FIELD_NUMBER)
    node->value = real;
  else
    SetFieldText(current, typed);
  // The edit ends before the change event, so the callback runs with the entry line no longer tied
  // to this field.
  if (s.endFieldEdit) s.endFieldEdit(this);
  flags |= WINDOW_REDRAW;
  // The callback must not delete the window on this event, as its members are read again below.
  Event(MESSAGE_EVENT_CHANGED, intptr_t(current));
  if (description->flags & MESSAGE_WINDOW_SINGLE_FIELD) {
    Close(1);
    return 1;
  }
  // Looks for the next editable field and wraps round: with 4 fields and current 3 it tries 0, 1
  // and 2. With no other candidate the current field stays.
  for (uint32_t step = 1; step < description->fieldCount; ++step) {
    const uint32_t next = (current + step) % description->fieldCount;
    if (Editable(next)) {
      SelectField(next);
      break;
    }
  }
  return 1;
}

// A reset value goes through the same validation as a typed one. A refusal shows no message here;
// the 0 lets OnKey flash the error icon for a single reset.
int32_t CMessageWindow::ResetField(uint32_t index) {
  MessageFieldNode* node = Field(index);
  if (!node || !Editable(index) || !node->field->hasReset) return 0;
  MessageFieldEdit edit;
  edit.index = index;
  const bool number = node->field->kind == MESSAGE_FIELD_NUMBER;
  if (number)
    edit.real = &node->field->defaultValue;
  else
    edit.text = node->field->resetText;
  Event(MESSAGE_EVENT_VALIDATE, reinterpret_cast<intptr_t>(&edit));
  if (edit.refusal) return 0;
  if (number)
    node->value = node->field->defaultValue;
  else
    SetFieldText(index, node->field->resetText);
  flags |= WINDOW_REDRAW;
  Event(MESSAGE_EVENT_RESET_FIELD, intptr_t(index));
  return 1;
}

// Runs while the entry line has the focus and finds the window through the edit's owner. An answer
// of 1 takes the key; 0 leaves it to the line.
int32_t MessageEditKeyHook(Cwindow*, WindowEvent* event, int32_t phase) {
  if (phase != 1 || event->type != EVENT_KEY) return 0;
  const uint8_t code = EventKeyCode(*event);
  const FormServices& s = GetFormServices();
  Cwindow* owner = s.fieldEditOwner ? s.fieldEditOwner() : nullptr;
  auto* window = dynamic_cast<CMessageWindow*>(owner);
  if (!window) return 0;
  if (code == KEY_ENTER_CODE) {
    char16_t* typed = s.entryText ? s.entryText() : nullptr;
    // The commit can close a single-field window, so window is not used after this call.
    window->CommitEdit(typed ? typed : u"");
    MemFree(typed);
    return 1;
  }
  // Cancel drops the edit at once. Escape does so only on an empty line; otherwise the key is left
  // to the line.
  if (code == KEY_CANCEL_CODE || (code == KEY_ESCAPE && s.entryTextEmpty && s.entryTextEmpty())) {
    if (s.endFieldEdit) s.endFieldEdit(window);
    return 1;
  }
  return 0;
}

// The window goes along as the chooser's data, which is how FieldChooserOwner finds its way back.
// A field whose chooser is still open does not get a second one.
CChoose2* CMessageWindow::OpenFieldChooser(uint32_t index) {
  MessageFieldNode* node = Field(index);
  if (!node || node->field->kind != MESSAGE_FIELD_CHOOSER || node->chooser || !gDesktop) return nullptr;
  node->chooser = CChoose2Centered::CreatePopup(gDesktop, node->field->chooser, FieldChooserOwner, node->item, this, 0);
  return node->chooser;
}

// The record holds the address of a desktop pointer, so that pointer has to be static to outlive
// the call; it is refreshed each time.
BitmapTemplate MessageWindowRecord() {
  static Cbitmap* desktop = nullptr;
  desktop = gDesktop;
  return BitmapTemplate{&desktop, 0, 0, FORM_WIDTH, FORM_HEIGHT};
}

CMessageWindow* ConstructMessageWindow(const BitmapTemplate& placement, const MessageWindowDescription* description,
                                       uintptr_t ownerData) {
  auto* window = new (std::nothrow) CMessageWindow(placement, description, ownerData);
  // Sent after construction, so the callback gets a window whose fields are ready to be filled,
  // still before it is shown.
  if (window) window->Event(MESSAGE_EVENT_LOAD, 0);
  return window;
}

CMessageWindow* CreateMessageWindow(const MessageWindowDescription* description, uintptr_t ownerData) {
  if (!gDesktop || !description) return nullptr;
  CMessageWindow* window = ConstructMessageWindow(MessageWindowRecord(), description, ownerData);
  if (!window) return nullptr;
  window->Show();
  if (window->HasEditFields()) {
    // It takes typed text, starts on its first editable field and shows Edit, Cancel and OK.
    window->SetFlags(WINDOW_NO_TEXT, 0);
    // The description's choice is used if it can be edited, otherwise the first editable field.
    window->current = description->initialField;
    if (!window->Editable(window->current))
      for (uint32_t i = 0; i < description->fieldCount; ++i)
        if (window->Editable(i)) {
          window->current = i;
          break;
        }
    if (Cmenu* bar = MenuBar()) {
      bar->SetKeySet(&MESSAGE_EDIT_KEYS, 1);
      // Tells the destructor to take this key set off the menu bar again.
      window->keysPushed = 1;
    }
    gDesktop->SetFocus(window);
  }
  MarkWindowTreeForRedraw(window);
  for (uint32_t i = 0; i < description->fieldCount; ++i)
    if (description->fields[i].kind == MESSAGE_FIELD_CHOOSER) {
      // Only the first chooser field is opened here; others wait for a call of OpenFieldChooser.
      window->OpenFieldChooser(i);
      break;
    }
  return window;
}
