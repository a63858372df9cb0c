// The RPN home mode: the home screen is a stack of up to 128 levels (list 1 of the histories, level
// 1 the newest entry) shown with level numbers; typed values are pushed, commands take their
// arguments from the stack, and keys and soft keys swap, duplicate, roll, pick and drop levels.
#pragma once

#include "home/homelist.h"
#include "home/rpnstack.h"

namespace HomeScreen {

constexpr uint8_t K_NEG = 27;
constexpr uint8_t K_COMMA = 29;
constexpr uint8_t KS_PLUS = 101;

class CHomeRPN : public CHomeList {
 public:
  using CHomeList::CHomeList;

  int32_t ShowsLevels() override { return 1; }
  char16_t* EntryText(int32_t index) override;
  uint32_t* EntryIdRef(int32_t index) override;
  int32_t DeleteEntry(int32_t index) override;
  int32_t EntryCount() override;
  int32_t ModeKey(int32_t key, int32_t index) override;
  // An operator or function key: its command is sent to the entry line, which runs at once.
  int32_t CommandKey(int32_t key);
  CFormula* MakeFormula(int32_t index) override;
  int32_t Execute(const char16_t* text, int32_t* errorPosition, int32_t repeat, int32_t shifted) override;
  const SoftKeySet* MenuNoSelection() override;
  const SoftKeySet* MenuSelection() override;
  int32_t BeginEdit(void* event) override;

  // Evaluates value and pushes the result as a new level 1.
  void Push(CalcValue* value);
  // A deep copy of value pushed unevaluated.
  void PushCopy(const CalcValue* value);
  // Runs a call node on the stack; 0 (with the message box shown) when it was refused or failed.
  int32_t Apply(CalcValue* node);

  // The soft-key and chooser actions on the selected level; 0 (refused) when nothing is selected.
  int32_t RollUp();
  int32_t RollDown();
  int32_t Pick();
  int32_t DropN();
  int32_t DupN();
  int32_t Echo();
  int32_t ToList();
  // The "Stack" chooser above soft key 1.
  int32_t OpenStackChooser();

 private:
  // The result stored as level 1 (a result someone else holds is copied).
  void StoreResult(CalcValue* result);
  // Entry from moved to index to with its line record; the records between lose their layout.
  void MoveLevel(int32_t from, int32_t to);
  int32_t Refuse();
};

// The home screen's stack as an RpnStack: drops go through the list so its records follow.
class HomeRpnStack : public RpnStack {
 public:
  explicit HomeRpnStack(CHomeRPN* list) : list_(list) {}
  int32_t Depth() override;
  CalcValue* Level(int32_t index) override;
  void DropLevel1() override;

 private:
  CHomeRPN* list_;
};

}  // namespace HomeScreen
