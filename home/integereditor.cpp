/*
 * Lets the user change one integer, held in a slot, through a pop-up window. Open copies the
 * slot's value into working; keys, soft keys, typed digits and drags alter that copy, and the slot
 * itself changes only in Accept, which then runs the callback. g_current points to the open editor
 * and is how the soft keys reach it. Outside edit mode arrows and drags shift the bits or step the
 * size; in edit mode a typed digit changes one row's text, which is parsed back into the value.
 * Paint records where the rows lie, and OnPointer places touches by those positions.
 */
#include "home/integereditor.h"

#include <algorithm>
#include <cstdlib>

#include "core/calcstate.h"
#include "core/langtext.h"
#include "core/memory.h"
#include "home/hometexts.h"
#include "language/printer/printer.h"
#include "numbers/containers.h"
#include "numbers/errorobject.h"
#include "numbers/values.h"
#include "ui/display/desktop.h"
#include "ui/fonts/drawtext.h"
#include "ui/fonts/fontengine.h"
#include "ui/fonts/textstyle.h"
#include "ui/gfx/bitmap.h"
#include "ui/menubar/menubar.h"
#include "ui/menubar/softkeys.h"
#include "ui/messagebox/messagebox.h"
#include "ui/windows/keycodes.h"
#include "eqw/nodes/nodemetrics.h"

namespace BaseMenu {
namespace {

using HomeScreen::HomeText;
using HomeScreen::HomeTextId;

constexpr int32_t ROW_FONT = 3;
constexpr int32_t SMALL_FONT = 1;
constexpr int32_t BINARY_DIGITS = 32;
constexpr size_t HEX_ROW_UNITS = 24, DECIMAL_ROW_UNITS = 25;
constexpr uint32_t TEXT_OK = 6;
constexpr uint32_t COLOUR_TEXT = 305, COLOUR_SECOND = 306, COLOUR_ACCENT = 309;

// Keys.
constexpr uint8_t K_ESC = 4, K_BKSP = 19, K_NEG = 27, K_MINUS = 45, K_ON = 46, K_PLUS = 50;
constexpr uint8_t KS_LEFT = KEY_LEFT + KEY_SHIFTED, KS_RIGHT = KEY_RIGHT + KEY_SHIFTED;

// One digit character, its key code and the last row that accepts it. Rows are numbered downwards
// from 0, so 3 admits a digit everywhere, 1 in the hexadecimal and decimal rows, and 0 in the
// hexadecimal row alone.
struct DigitKeyEntry {
  char16_t character;
  uint8_t key;
  int32_t highestRow;
};
constexpr DigitKeyEntry DIGIT_KEYS[] = {
    {u'0', 47, 3}, {u'1', 42, 3}, {u'2', 43, 1}, {u'3', 44, 1}, {u'4', 37, 1}, {u'5', 38, 1}, {u'6', 39, 1},
    {u'7', 32, 1}, {u'8', 33, 1}, {u'9', 34, 1}, {u'A', 14, 0}, {u'B', 15, 0}, {u'C', 16, 0}, {u'D', 17, 0},
    {u'E', 18, 0}, {u'F', 20, 0},
};

// Set by Open and cleared by the destructor; while it is set, Open refuses a second editor.
CBase* g_current = nullptr;

std::u16string Grouped(const std::u16string& digits, size_t every) {
  std::u16string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // Groups are counted from the right, so the leftmost may be short: for "12345" and every 4,
    // the space comes at i = 1, where 4 digits remain, giving "1 2345".
    if (i && (digits.size() - i) % every == 0) out += u' ';
    out += digits[i];
  }
  return out;
}

// The digits of a row parsed as an unsigned number in base radix, wrapping at 64 bits.
uint64_t ParseDigits(const std::u16string& digits, uint32_t radix) {
  uint64_t v = 0;
  for (char16_t c : digits) {
    // Whatever is not 0-9 is taken as an upper-case letter, so 'F' gives 15. A space or a
    // lower-case letter would give a wrong digit, hence rows are parsed in their ungrouped form.
    uint32_t d = c >= u'0' && c <= u'9' ? uint32_t(c - u'0') : uint32_t(c - u'A' + 10);
    v = v * radix + d;
  }
  return v;
}

uint16_t Colour(uint32_t id) { return DesktopThemeColour(id); }

// Leaves the low bits clear for the field width and the flags that callers OR in.
uint32_t Attributes(int32_t size) { return uint32_t(size) << TEXT_SIZE_SHIFT | uint32_t(TEXT_NO_LIMIT) << TEXT_LIMIT_SHIFT; }

// Text in a field from x to the frame.
int32_t Draw(Cwindow* w, const char16_t* text, int32_t x, int32_t y, int32_t size = ROW_FONT) {
  // The last 3 pixels belong to the frame and shadow. Without the lower limit of 0, an x beyond
  // them would become a huge unsigned width and spill into the attribute bits.
  const uint32_t field = uint32_t(std::max(0, w->width - 3 - x));
  return DrawText(w, text, x, y, Attributes(size) | field, uint32_t(Colour(COLOUR_TEXT)) | uint32_t(COLOUR_NONE) << 16);
}

// A function rather than a fixed text, because the label follows editMode; ToggleEdit therefore
// has the menu bar redrawn.
const char16_t* EditLabel(const SoftKey*) {
  return HomeText(g_current && g_current->editMode ? HomeTextId::EditOn : HomeTextId::Edit);
}
template <HomeTextId id>
const char16_t* Label(const SoftKey*) {
  return HomeText(id);
}
// Adapts a member function without arguments to the soft key's callback. Accept deletes the
// editor, so nothing may touch it after the call.
template <void (CBase::*action)()>
void Run(const SoftKey*, int32_t) {
  if (g_current) (g_current->*action)();
}
// CycleBase takes a step and so does not fit Run.
void BaseAction(const SoftKey*, int32_t) {
  if (g_current) g_current->CycleBase(1);
}

const SoftKey RESET_KEY{Label<HomeTextId::Reset>, 0, {}, Run<&CBase::Reset>, nullptr};
const SoftKey BASE_KEY{Label<HomeTextId::Base>, 0, {}, BaseAction, nullptr};
const SoftKey SIGNED_KEY{Label<HomeTextId::Signed>, 0, {}, Run<&CBase::ToggleSigned>, nullptr};
const SoftKey NOT_KEY{Label<HomeTextId::Not>, 0, {}, Run<&CBase::Complement>, nullptr};
const SoftKey EDIT_KEY{EditLabel, 0, {}, Run<&CBase::ToggleEdit>, nullptr};
const SoftKey OK_KEY{nullptr, TEXT_OK, {}, Run<&CBase::Accept>, nullptr};
const SoftKeySet EDITOR_KEYS{{&RESET_KEY, &BASE_KEY, &SIGNED_KEY, &NOT_KEY, &EDIT_KEY, &OK_KEY}, 0, nullptr};

int32_t CharacterWidth() { return std::max(1, TextWidth(u"0", ROW_FONT)); }

}  // namespace

// ---- Arithmetic ----

int32_t StepIntegerSize(int32_t size, int32_t delta) {
  const bool isSigned = size < 0;
  int32_t magnitude = size == 0 ? INTEGER_WIDTH_MAX : std::abs(size);
  // The sign is set aside while the magnitude moves, so a step never crosses zero: -1 stepped by
  // -4 stays -1, and 0 stepped by -1 counts from 64 and gives 63.
  magnitude = std::clamp(magnitude + delta, 1, isSigned ? INTEGER_SIGNED_WIDTH_MAX : INTEGER_WIDTH_MAX);
  return isSigned ? -magnitude : magnitude;
}

uint64_t MaskToSize(uint64_t bits, int32_t size) {
  const int32_t magnitude = size == 0 ? 64 : std::min(std::abs(size), 64);
  // Only the magnitude matters, so size -8 turns 0x1FF into 0xFF. Width 64 is handled apart
  // because shifting a 64-bit number by 64 is undefined.
  return magnitude >= 64 ? bits : bits & ((uint64_t(1) << magnitude) - 1);
}

std::u16string HexRowText(uint64_t bits, bool grouped) {
  std::u16string digits;
  // The body runs once even for zero, so the row reads "0" and is never empty.
  do {
    digits.insert(digits.begin(), u"0123456789ABCDEF"[bits & 15]);
    bits >>= 4;
  } while (bits);
  return grouped ? Grouped(digits, 4) : digits;
}

std::u16string DecimalRowText(uint64_t bits, bool grouped) {
  std::u16string digits;
  // The bits are read as unsigned, whatever the sign of the size; 1234567 becomes "1 234567" when
  // grouped.
  do {
    digits.insert(digits.begin(), char16_t(u'0' + bits % 10));
    bits /= 10;
  } while (bits);
  return grouped ? Grouped(digits, 6) : digits;
}

std::u16string BinaryRowText(uint64_t bits, bool high, bool grouped) {
  const uint32_t half = uint32_t(high ? bits >> 32 : bits);
  std::u16string digits;
  // Leading zeros are kept, so a half has 32 digits at any value and digit p from the left is bit
  // 31 - p of that half.
  for (int32_t i = BINARY_DIGITS - 1; i >= 0; --i) digits += (half >> i & 1u) ? u'1' : u'0';
  return grouped ? Grouped(digits, 8) : digits;
}

int32_t DigitHighestRow(char16_t c) {
  if (c >= u'a' && c <= u'f') c = char16_t(c - u'a' + u'A');
  for (const DigitKeyEntry& e : DIGIT_KEYS)
    if (e.character == c) return e.highestRow;
  return -1;
}

uint8_t DigitKeyOf(char16_t c) {
  if (c >= u'a' && c <= u'f') c = char16_t(c - u'a' + u'A');
  // No entry has key 0, which leaves 0 free to mean that the character has no key.
  for (const DigitKeyEntry& e : DIGIT_KEYS)
    if (e.character == c) return e.key;
  return 0;
}

CBase* CurrentIntegerEditor() { return g_current; }

// ---- The window ----

CBase::CBase(int32_t px, int32_t py, int32_t w, int32_t h) : Cwindow(gDesktop, px, py, w, h) {}

CBase* CBase::Open(CalcValue** slot, IntegerEditorCallback callback, void* userData) {
  if (!gDesktop || !slot || !*slot || ValueTypeOf(*slot) != VALUE_INTEGER || g_current) return nullptr;
  const int32_t character = CharacterWidth();
  // A binary half takes 32 digits and 3 spaces, 35 characters; the 36th and the 24 pixels make
  // room for the frames and margins.
  const int32_t w = 36 * character + 24;
  const int32_t h = 9 * GetLineHeight(ROW_FONT) + 3 * GetLineHeight(SMALL_FONT) + 24;
  // Read before SetFocus below moves the focus to the editor; it serves both the choice of
  // background and the return of the focus.
  Cwindow* focus = gDesktop->GetFocus(0);
  auto* editor = new CBase((gDesktop->Width() - w) / 2, (gDesktop->Height() - h) / 2, w, h);
  editor->characterWidth = character;
  editor->slot = slot;
  const IntegerValue* v = AsInteger(*slot);
  // Edits go to a separate value of the same bits, size and base, so closing without OK leaves the
  // slot as it was and Reset can read the original again.
  editor->working = NewInteger(uint32_t(v->bits), uint32_t(v->bits >> 32), IntegerWidth(*slot), IntegerBaseOf(*slot));
  ValueAddRef(editor->working);
  editor->callback = callback;
  editor->userData = userData;
  // The accent colour, unless the window below is of that colour already.
  const uint16_t accent = Colour(COLOUR_ACCENT);
  editor->backgroundColour = focus && focus->backgroundColour == accent ? Colour(COLOUR_SECOND) : accent;
  editor->previousFocus = focus;
  // Set before the key set is installed, since its labels and actions work through this pointer.
  g_current = editor;
  editor->Raise();
  gDesktop->SetFocus(editor);
  if (Cmenu* bar = MenuBar()) bar->SetKeySet(&EDITOR_KEYS, 1);
  return editor;
}

// Undoes what Open did: drops the editor's reference to working, takes its key set off the menu
// bar and returns the focus. Every way of closing ends here, so no caller needs to repeat these
// steps.
CBase::~CBase() {
  if (working) ValueRelease(working);
  if (g_current == this) g_current = nullptr;
  if (Cmenu* bar = MenuBar()) bar->PopKeySet(1);
  if (gDesktop && previousFocus) gDesktop->SetFocus(previousFocus);
}

uint64_t CBase::Bits() const { return AsInteger(working)->bits; }
int32_t CBase::Size() const { return IntegerWidth(working); }
uint8_t CBase::Base() const { return IntegerBaseOf(working); }

// Splits the bits into low and high words for the value and asks for a repaint; shifts, negation,
// row edits and size changes all store through here.
void CBase::StoreBits(uint64_t bits) {
  IntegerSetValue(working, uint32_t(bits), uint32_t(bits >> 32));
  flags |= WINDOW_REDRAW;
}

void CBase::SetSize(int32_t size) {
  // The signed size is kept in an unsigned byte as two's complement, so -8 is stored as 0xF8. The
  // bits are stored again afterwards, so that they are set under the new size.
  working->count = uint8_t(int8_t(std::clamp(size, -INTEGER_SIGNED_WIDTH_MAX, INTEGER_WIDTH_MAX)));
  StoreBits(Bits());
}

void CBase::Reset() {
  const IntegerValue* v = AsInteger(*slot);
  CalcValue* fresh = NewInteger(uint32_t(v->bits), uint32_t(v->bits >> 32), IntegerWidth(*slot), IntegerBaseOf(*slot));
  // The new value is made and checked before the old one is released; on an error the edited value
  // stays. Size and base return to the slot's as well as the bits.
  if (ValueIsError(fresh)) return;
  ValueAddRef(fresh);
  ValueRelease(working);
  working = fresh;
  flags |= WINDOW_REDRAW;
}

void CBase::CycleBase(int32_t step) {
  // The base wraps round its 5 values, so a step of 4 goes one back: from 3, (3 + 4) % 5 = 2. A
  // negative step could leave a negative remainder, so steps must be positive.
  IntegerSetBase(working, uint8_t((Base() + step) % INTEGER_BASE_COUNT));
  flags |= WINDOW_REDRAW;
}

void CBase::ToggleSigned() {
  int32_t size = Size();
  // Signed sizes end at 63, so 64 (or 0, which means 64) turns into -63; toggling again gives 63,
  // not 64. Other sizes only change sign, such as 16 and -16.
  if (size == INTEGER_WIDTH_MAX || size == 0) size = INTEGER_SIGNED_WIDTH_MAX;
  SetSize(-size);
}

// All 64 bits are inverted, and the rows mask the result: 0x0F at size 8 shows as F0.
void CBase::Complement() { StoreBits(~Bits()); }

void CBase::ToggleEdit() {
  // Editing starts at the first hexadecimal digit each time, whatever row was edited before.
  editMode = editMode ? 0 : 1;
  editRow = INTEGER_ROW_HEX;
  editCursor = 0;
  flags |= WINDOW_REDRAW;
  if (Cmenu* bar = MenuBar()) bar->flags |= WINDOW_REDRAW;  // "Edit" and "Edit•"
}

void CBase::Accept() {
  // The slot needs a reference of its own, because the destructor drops the one the editor holds.
  ValueAddRef(working);
  ValueRelease(*slot);
  *slot = working;
  // Copied out because the members are gone after delete. The callback runs last, when the focus
  // is back, the key set is removed and g_current is null, so it may open another editor.
  IntegerEditorCallback done = callback;
  Cwindow* previous = previousFocus;
  void* data = userData;
  delete this;
  if (done) done(previous, data);
}

// ---- Rows under edit ----

std::u16string CBase::EditRowDigits() const {
  // Digits come from the masked value, so bits above the size never show up in the text being
  // edited.
  const uint64_t bits = MaskToSize(Bits(), Size());
  switch (editRow) {
    case INTEGER_ROW_HEX: return HexRowText(bits, false);
    case INTEGER_ROW_DECIMAL: return DecimalRowText(bits, false);
    default: return BinaryRowText(bits, editRow == INTEGER_ROW_BINARY_HIGH, false);
  }
}

// Spaces are not counted, in line with editCursor, which counts digits; the result is also the
// cursor's highest position, just past the last digit.
int32_t CBase::RowDigitCount(int32_t row) const {
  const uint64_t bits = MaskToSize(Bits(), Size());
  if (row == INTEGER_ROW_HEX) return int32_t(HexRowText(bits, false).size());
  if (row == INTEGER_ROW_DECIMAL) return int32_t(DecimalRowText(bits, false).size());
  return BINARY_DIGITS;
}

void CBase::StoreRow(int32_t row, const std::u16string& digits) {
  if (row == INTEGER_ROW_HEX) return StoreBits(ParseDigits(digits, 16));
  if (row == INTEGER_ROW_DECIMAL) return StoreBits(ParseDigits(digits, 10));
  // A hexadecimal or decimal row replaces the whole value, a binary row only its half: with bits
  // 0x100000005, a high row ending in "10" gives 0x200000005.
  const uint64_t bits = MaskToSize(Bits(), Size());
  const uint64_t half = ParseDigits(digits, 2) & 0xFFFFFFFFu;
  StoreBits(row == INTEGER_ROW_BINARY_HIGH ? (bits & 0xFFFFFFFFu) | half << 32 : (bits & ~uint64_t(0xFFFFFFFFu)) | half);
}

// Returns 0 only for a key that is no digit, so that the window's default handling can have it. A
// digit that the row does not accept returns 1 and is swallowed.
int32_t CBase::DigitKey(uint8_t key) {
  for (const DigitKeyEntry& e : DIGIT_KEYS) {
    if (e.key != key) continue;
    if (editRow > e.highestRow) return 1;
    std::u16string digits = EditRowDigits();
    // The units count the spaces too, one for each full group: 24 - 24 / 5 leaves 20 hexadecimal
    // digits and 25 - 25 / 7 leaves 22 decimal ones.
    const size_t most = editRow == INTEGER_ROW_HEX       ? HEX_ROW_UNITS - HEX_ROW_UNITS / 5
                        : editRow == INTEGER_ROW_DECIMAL ? DECIMAL_ROW_UNITS - DECIMAL_ROW_UNITS / 7
                                                         : size_t(BINARY_DIGITS);
    const size_t at = size_t(std::clamp(editCursor, 0, int32_t(digits.size())));
    // A digit replaces the one under the cursor and is appended only at the row's end.
    if (at < digits.size())
      digits[at] = e.character;
    else if (digits.size() < most)
      digits += e.character;
    else
      return 1;  // the row's buffer is full
    // The text is parsed modulo 2^64: a 17th hexadecimal digit pushes the first one out, so
    // FFFFFFFFFFFFFFFF followed by 1 becomes FFFFFFFFFFFFFFF1.
    StoreRow(editRow, digits);
    ++editCursor;
    // Leading zeros vanish when the row is made again, so it may be shorter than the cursor
    // expects: 0 typed after "0" still shows "0" while the cursor has gone to 2. The next key or
    // paint pulls it back to 1.
    clampCursor = 1;
    // The two halves act as one run of 64 digits: after the last digit of the high half, typing
    // goes on at the first of the low one.
    if (editRow == INTEGER_ROW_BINARY_HIGH && editCursor >= BINARY_DIGITS) {
      editRow = INTEGER_ROW_BINARY_LOW;
      editCursor = 0;
    }
    return 1;
  }
  return 0;
}

int32_t CBase::EditKey(WindowEvent* event) {
  const uint8_t key = EventKeyCode(*event);
  if (clampCursor) {  // as the next paint would
    editCursor = std::min(editCursor, RowDigitCount(editRow));
    clampCursor = 0;
  }
  switch (key) {
    case KEY_UP:
    case KEY_DOWN:
      editRow = std::clamp(editRow + (key == KEY_DOWN ? 1 : -1), 0, 3);
      // The cursor keeps its digit count from the left, cut to the new row: from position 20 in a
      // binary row up to decimal 255 it lands at 3, the end.
      editCursor = std::min(editCursor, RowDigitCount(editRow));
      flags |= WINDOW_REDRAW;
      return 1;
    case KEY_LEFT:
      if (editCursor > 0) --editCursor;
      flags |= WINDOW_REDRAW;
      return 1;
    case KEY_RIGHT:
      if (editCursor < RowDigitCount(editRow)) ++editCursor;
      flags |= WINDOW_REDRAW;
      return 1;
    case K_BKSP: {
      std::u16string digits = EditRowDigits();
      // With nothing to the left of the cursor the key is still used up, so it does not reach the
      // window's default handling.
      if (editCursor <= 0 || editCursor > int32_t(digits.size())) return 1;
      digits.erase(size_t(editCursor - 1), 1);
      --editCursor;
      StoreRow(editRow, digits.empty() ? u"0" : digits);
      return 1;
    }
    default: return DigitKey(key);
  }
}

int32_t CBase::OnKey(WindowEvent* event) {
  const uint8_t key = EventKeyCode(*event);
  // Closes without storing: the slot keeps its value and the callback is not run. The return must
  // follow at once, as the object no longer exists.
  if (key == K_ON || key == K_ESC) {
    delete this;
    return 1;
  }
  if (editMode) return EditKey(event) ? 1 : Cwindow::OnKey(event);
  switch (key) {
    // The shifts are unsigned, so zeros enter from the left for signed sizes too. The shifted
    // arrows move by 4 bits, one hexadecimal digit.
    case KEY_RIGHT: StoreBits(Bits() >> 1); return 1;
    case KEY_LEFT: StoreBits(Bits() << 1); return 1;
    case KS_RIGHT: StoreBits(Bits() >> 4); return 1;
    case KS_LEFT: StoreBits(Bits() << 4); return 1;
    case KEY_UP: SetSize(StepIntegerSize(Size(), 1)); return 1;
    case KEY_DOWN: SetSize(StepIntegerSize(Size(), -1)); return 1;
    case KEY_SHIFT_UP: SetSize(StepIntegerSize(Size(), 4)); return 1;
    case KEY_SHIFT_DOWN: SetSize(StepIntegerSize(Size(), -4)); return 1;
    // Two's complement negation: 5 at size 8 becomes FB.
    case K_NEG: StoreBits(~Bits() + 1); return 1;
    case K_PLUS: CycleBase(1); return 1;
    case K_MINUS: CycleBase(4); return 1;
    default: return Cwindow::OnKey(event);
  }
}

int32_t CBase::OnText(WindowEvent* event) {
  const char16_t* text = EventText(*event);
  // Each character is replayed as a key press, and characters without a digit key are skipped.
  // OnKey can delete the editor, so the loop goes on only while g_current is still this one.
  for (; text && *text && g_current == this; ++text) {
    const uint8_t key = DigitKeyOf(*text);
    if (!key) continue;
    WindowEvent e;
    e.type = EVENT_KEY;
    e.words[0] = key;
    OnKey(&e);
  }
  return 1;
}

int32_t CBase::OnPointer(WindowEvent* event, int32_t grabbed) {
  if (event->type == EVENT_POINTER_DOWN) {
    // A drag is worked out from the state at touch-down rather than from its last step, so bits
    // shifted out come back when the finger returns.
    gestureBits = Bits();
    gestureSize = int8_t(Size());
    dragX = dragY = 0;
  }
  if (!editMode && event->type == EVENT_DRAG) {
    dragX += EventX(*event);
    dragY += EventY(*event);
    // The longer direction decides, and a tie counts as vertical. Sideways, every 10 pixels shift
    // one bit: dragX = 35 shifts right by 3, and dragX = -35 left by 3.
    if (std::abs(dragY) < std::abs(dragX)) {
      const int32_t shift = std::abs(dragX) / 10;
      // Shifting a 64-bit number by 64 or more is undefined, so such a long drag gives 0 directly.
      const uint64_t bits = shift >= 64 ? 0 : dragX > 0 ? gestureBits >> shift : gestureBits << shift;
      StoreBits(bits);
    } else {
      // One bit of size for every 8 pixels: from 16, dragY = 20 gives 18.
      SetSize(StepIntegerSize(gestureSize, dragY / 8));
    }
    return 1;
  }
  if (editMode && (event->type == EVENT_POINTER_DOWN || event->type == EVENT_POINTER_MOVE)) {
    int32_t px = EventX(*event), py = EventY(*event);
    ScreenToWindow(&px, &py);
    // The limits are those stored by the last Paint. Touches above the decimal row, even on the
    // title, choose the hexadecimal row, and touches below the block choose the low half.
    editRow = py < decimalY      ? INTEGER_ROW_HEX
              : py < binaryHighY ? INTEGER_ROW_DECIMAL
              : py >= binaryLowY ? INTEGER_ROW_BINARY_LOW
                                 : INTEGER_ROW_BINARY_HIGH;
    const uint64_t bits = MaskToSize(Bits(), Size());
    const std::u16string row = editRow == INTEGER_ROW_HEX       ? HexRowText(bits)
                               : editRow == INTEGER_ROW_DECIMAL ? DecimalRowText(bits)
                                                                : BinaryRowText(bits, editRow == INTEGER_ROW_BINARY_HIGH);
    // Walks the painted row until a character ends beyond the touch, counting digits but not
    // spaces. With 10-pixel characters from x = 12 and a touch at 45, "1 2345" stops at the 3, so
    // the cursor is 2. A touch past the end puts the cursor after the last digit.
    int32_t x = editRow >= INTEGER_ROW_BINARY_HIGH ? binaryX : rowX, digits = 0;
    for (char16_t c : row) {
      const char16_t glyph[2] = {c, 0};
      x += TextWidth(glyph, ROW_FONT);
      if (x > px) break;
      if (c != u' ') ++digits;
    }
    editCursor = digits;
    flags |= WINDOW_REDRAW;
    return 1;
  }
  return Cwindow::OnPointer(event, grabbed);
}

// ---- Painting ----

void CBase::Paint() {
  const int32_t line = GetLineHeight(ROW_FONT), small = GetLineHeight(SMALL_FONT);
  FillRect(this, 0, 0, width, height, backgroundColour);
  // 1. Frame, shadow and title.
  DrawRect(0, 0, width - 3, height - 3, Colour(COLOUR_TEXT), backgroundColour);
  FillRect(this, width - 3, 2, 2, height - 3, Colour(312));
  FillRect(this, 2, height - 3, width - 3, 2, Colour(312));
  DrawText(this, HomeText(HomeTextId::EditIntegerTitle), 0, 3,
           Attributes(ROW_FONT) | uint32_t(width - 3) | TEXT_CENTRE | TEXT_BOLD,
           uint32_t(Colour(COLOUR_TEXT)) | uint32_t(COLOUR_NONE) << 16);
  // 2. What it was and what it is.
  const char16_t* was = HomeText(HomeTextId::Was);
  const char16_t* out = HomeText(HomeTextId::Out);
  // Both labels share the wider one's field and are aligned right, so the two values start at the
  // same x.
  const int32_t labels = std::max(TextWidth(was, ROW_FONT), TextWidth(out, ROW_FONT)) + 2;
  int32_t y = 22;
  for (int32_t i = 0; i < 2; ++i, y += line) {
    DrawText(this, i ? out : was, 4, y, Attributes(ROW_FONT) | uint32_t(labels) | TEXT_RIGHT,
             uint32_t(Colour(COLOUR_TEXT)) | uint32_t(COLOUR_NONE) << 16);
    // The printed text belongs to the caller and is freed after drawing.
    char16_t* printed = ObjectToText(i ? working : *slot, -1, -1, -1);
    Draw(this, printed ? printed : u"", 4 + labels + 4, y);
    MemFree(printed);
  }
  // 3. The hexadecimal and decimal rows.
  const uint64_t bits = MaskToSize(Bits(), Size());
  rowX = 2 + TextWidth(u"16 ", ROW_FONT);
  const std::u16string rows[4] = {HexRowText(bits), DecimalRowText(bits), BinaryRowText(bits, true),
                                  BinaryRowText(bits, false)};
  y += line / 2;
  const int32_t rowY[2] = {y, y + line};
  // This and the row positions set below are kept in members because OnPointer finds the touched
  // row and digit by them.
  decimalY = rowY[1];
  Draw(this, u"16", 2, rowY[0]);
  Draw(this, u"10", 2, rowY[1]);
  // 4. The binary block.
  binaryX = 12;  // the block's frame starts 6 pixels left of its rows
  binaryHighY = rowY[1] + line + line / 2;
  binaryLowY = binaryHighY + line + small;
  binaryEndY = binaryLowY + line + small;
  DrawRect(binaryX - 6, binaryHighY - 2, 36 * characterWidth + 2, 2 * (line + small) + 4, Colour(COLOUR_TEXT),
           backgroundColour);
  static const char16_t* const MARKS[2][3] = {{u"63", u"47", u"32"}, {u"31", u"15", u" 0"}};
  for (int32_t half = 0; half < 2; ++half) {
    const int32_t top = half ? binaryLowY : binaryHighY;
    // Character offsets of the marked bits, spaces included: bit 47 is digit 16 with 2 spaces
    // before it, so 18; bit 32 is digit 31 with 3 spaces before it, so 34.
    const int32_t offsets[3] = {0, 18, 34};
    for (int32_t k = 0; k < 3; ++k)
      Draw(this, MARKS[half][k], binaryX - 2 + offsets[k] * characterWidth, top + line, SMALL_FONT);
  }
  const int32_t xs[4] = {rowX, rowX, binaryX, binaryX};
  const int32_t ys[4] = {rowY[0], rowY[1], binaryHighY, binaryLowY};
  for (int32_t r = 0; r < 4; ++r) {
    if (!editMode || r != editRow) {
      Draw(this, rows[r].c_str(), xs[r], ys[r]);
      continue;
    }
    // 5. The digit under the cursor inverted, a cursor block at the end.
    int32_t digits = 0;
    for (char16_t c : rows[r]) digits += c != u' ';
    // Done before the cursor is drawn, and by EditKey when a key arrives before the paint.
    if (clampCursor) {
      editCursor = std::min(editCursor, digits);
      clampCursor = 0;
    }
    int32_t x = xs[r], seen = 0;
    bool marked = false;
    for (char16_t c : rows[r]) {
      const char16_t glyph[2] = {c, 0};
      const int32_t w = TextWidth(glyph, ROW_FONT);
      Draw(this, glyph, x, ys[r]);
      // seen advances only on digits, so a space is never inverted and the cursor matches the
      // ungrouped text that DigitKey edits.
      if (c != u' ' && seen++ == editCursor) {
        InvertRect(x, ys[r], w, line);
        marked = true;
      }
      x += w;
    }
    if (!marked) FillRect(this, x, ys[r], 5, line, Colour(COLOUR_TEXT));
  }
  // 6. The help line.
  Draw(this, HomeText(HomeTextId::IntegerHelp), 6, height - 6 - line, ROW_FONT);
}

}  // namespace BaseMenu
