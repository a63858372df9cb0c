// The CAS home mode: the entry is parsed and evaluated by the CAS library, simplified as the
// "Simplify" setting says or approximated with Shift+Enter, and stored with its input in the CAS
// history; entries show as formulas, and print output goes to the Terminal.
#pragma once

#include "home/homelist.h"

struct CalcValue;
enum class CasStep : uint8_t;

namespace HomeScreen {

constexpr uint8_t KS_ENTER = 81;
// Bits 9-10 of the flag word: the "Simplify" setting.
constexpr uint32_t FLAGS_CAS_SIMPLIFY_SHIFT = 9;
constexpr uint32_t FLAGS_CAS_SIMPLIFY_MASK = 3u << FLAGS_CAS_SIMPLIFY_SHIFT;
constexpr uint32_t SIMPLIFY_MINIMUM = 1;
constexpr uint32_t SIMPLIFY_MAXIMUM = 2;

class CHomeCAS : public CHomeList {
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

  // The "simplify" soft key: on the entry line it types "simplify()" with the caret inside; on the
  // list the selected entry (0 when none) is simplified as a new pair.
  void SimplifyKey();
  // Entry index's expression with the step applied becomes a new pair: the call of the step as
  // input, the outcome as result; 0 with the message box shown when the step fails.
  int32_t AddStepPair(int32_t index, CasStep step);
};

// The text of soft key 2: "simplify" while the home view shows the CAS, else empty.
const char16_t* SimplifyLabel();

}  // namespace HomeScreen
