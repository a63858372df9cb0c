// The integer editor: a centred pop-up over one integer value (its slot), showing it as it was and
// as edited, in hexadecimal, decimal and 64 binary digits; keys, typed digits, drags and the soft
// menu shift it, change its size, signedness and base, negate or complement it; "OK" stores it.
#pragma once

#include <cstdint>
#include <string>

#include "ui/windows/window.h"

struct CalcValue;

namespace BaseMenu {

using IntegerEditorCallback = void (*)(Cwindow* previousFocus, void* userData);

constexpr int32_t INTEGER_ROW_HEX = 0, INTEGER_ROW_DECIMAL = 1, INTEGER_ROW_BINARY_HIGH = 2, INTEGER_ROW_BINARY_LOW = 3;
constexpr int32_t INTEGER_EDITOR_HELP_TOPIC = 1180;
constexpr int32_t INTEGER_BASE_COUNT = 5;

// ---- The value's arithmetic, shared by the keys, the drags and the rows ----
// The size after a step of the magnitude by delta: it stays on its side of zero, from 1 to 64 bits
// unsigned and 1 to 63 signed (a size of 0 is read as 64).
int32_t StepIntegerSize(int32_t size, int32_t delta);
uint64_t MaskToSize(uint64_t bits, int32_t size);
// The rows as painted: hexadecimal with a space after every 4 digits from the right, decimal after
// every 6, each binary half as 4 groups of 8; digits only (no spaces) with grouped = false.
std::u16string HexRowText(uint64_t bits, bool grouped = true);
std::u16string DecimalRowText(uint64_t bits, bool grouped = true);
std::u16string BinaryRowText(uint64_t bits, bool high, bool grouped = true);
// The highest row a character may be typed in (0-9, A-F, a-f), −1 for any other.
int32_t DigitHighestRow(char16_t c);
// The digit key that types c, 0 when none.
uint8_t DigitKeyOf(char16_t c);

class CBase : public Cwindow {
 public:
  // Over the desktop, centred, focused, with its soft menu; the slot must hold an integer.
  static CBase* Open(CalcValue** slot, IntegerEditorCallback callback, void* userData);
  ~CBase() override;

  void Paint() override;
  int32_t OnPointer(WindowEvent* event, int32_t grabbed) override;
  int32_t OnKey(WindowEvent* event) override;
  int32_t OnText(WindowEvent* event) override;
  int32_t GetHelpTopic() override { return INTEGER_EDITOR_HELP_TOPIC; }

  // The menu actions.
  void Reset();
  void CycleBase(int32_t step);
  void ToggleSigned();
  void Complement();
  void ToggleEdit();
  void Accept();

  const CalcValue* Working() const { return working; }
  uint64_t Bits() const;
  int32_t Size() const;
  uint8_t Base() const;
  // The row text under edit, digits only.
  std::u16string EditRowDigits() const;

  CalcValue** slot = nullptr;
  CalcValue* working = nullptr;  // owned
  uint64_t gestureBits = 0;
  int8_t gestureSize = 0;
  uint8_t editMode = 0;
  int32_t characterWidth = 0;
  int32_t editRow = INTEGER_ROW_HEX;
  int32_t editCursor = 0;
  uint8_t clampCursor = 0;
  int32_t rowX = 0, binaryX = 0;
  int32_t decimalY = 0, binaryHighY = 0, binaryLowY = 0, binaryEndY = 0;
  IntegerEditorCallback callback = nullptr;
  void* userData = nullptr;
  int32_t dragX = 0, dragY = 0;  // the drag so far

 private:
  CBase(int32_t x, int32_t y, int32_t width, int32_t height);
  void StoreBits(uint64_t bits);
  void SetSize(int32_t size);
  int32_t DigitKey(uint8_t key);
  int32_t EditKey(WindowEvent* event);
  int32_t RowDigitCount(int32_t row) const;
  void StoreRow(int32_t row, const std::u16string& digits);
};

// The open editor (one at a time), null when none.
CBase* CurrentIntegerEditor();

}  // namespace BaseMenu
