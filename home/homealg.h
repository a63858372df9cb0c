// The algebraic home mode: entries typed on the entry line are parsed, numbered, stored in the
// algebraic history (list 0) with their results, and the result becomes Ans.
#pragma once

#include "home/homelist.h"

struct CalcValue;
struct SoftKey;

namespace HomeScreen {

// The digits word and format word of display form 1 (improper fraction) and 2 (mixed number).
constexpr uint32_t FORM_DIGITS_BITS = 0x1010;
constexpr uint32_t FORM_FORMAT_FRACTION = 0x901;
constexpr uint32_t FORM_FORMAT_MIXED = 0x900;
constexpr uint8_t DISPLAY_FLAG_20 = 0x20;
constexpr uint8_t DISPLAY_FLAG_40 = 0x40;

class CHomeAlg : public CHomeList {
 public:
  using CHomeList::CHomeList;

  char16_t* EntryText(int32_t index) override;
  uint32_t* EntryIdRef(int32_t index) override;
  int32_t DeleteEntry(int32_t index) override;
  int32_t EntryCount() override;
  int32_t ModeKey(int32_t key, int32_t index) override;
  CFormula* MakeFormula(int32_t index) override;
  int32_t Execute(const char16_t* text, int32_t* errorPosition, int32_t repeat, int32_t shifted) override;
  const SoftKeySet* MenuNoSelection() override;
  const SoftKeySet* MenuSelection() override;
  int32_t BeginEdit(void* event) override;
};

// The soft keys the algebraic and CAS modes share: "Sto ▶", "Copy" and "Show".
extern const SoftKey STORE_KEY;
extern const SoftKey COPY_KEY;
extern const SoftKey SHOW_KEY;

// What the algebraic mode and the RPN stack share, on list 0 or list 1 of the core's histories:
// the entry's text and formula in its display form, and the display keys K_Abc (the next display
// form), KS_Abc and KS_Mul (the display flags) on entry index of list (1 when handled).
char16_t* ValueListEntryText(int32_t list, int32_t index);
CFormula* ValueListFormula(int32_t list, int32_t index, Cwindow* window);
int32_t ValueListDisplayKey(int32_t list, int32_t key, int32_t index, Cwindow* window);

// The printer's three number words of display form 0 (the settings), 1 or 2.
struct DisplayFormWords {
  int32_t word1, word2, flags;
};
DisplayFormWords WordsOfDisplayForm(uint32_t form);
// The text of value in display form 0, 1 or 2 (MemFree).
char16_t* PrintInDisplayForm(const CalcValue* value, uint32_t form);
// The next display form of K_Abc.
uint32_t NextDisplayForm(const CalcValue* value, uint32_t form);
// Toggles the flag on every real, complex and matrix (0x40: complex and matrix) inside value: clears
// it on all when any carries it, else sets it on all.
void ToggleDisplayFlag(CalcValue* value, uint8_t flag);

}  // namespace HomeScreen
