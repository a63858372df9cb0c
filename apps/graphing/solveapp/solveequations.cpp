/*
 * Reads the Solve app's equations through the check word in its state block and the compiled value
 * of each slot. CheckBits turns the word into a ten-bit set, and the count, list, single-entry and
 * name functions all start from it. EquationSide goes by slot number instead and ignores the check
 * marks. Nothing here changes the app's state.
 */
#include "apps/graphing/solveapp/solveequations.h"

#include <bit>

#include "apps/framework/equationtemplate.h"
#include "core/calcstate.h"
#include "core/memory.h"
#include "core/programs/appinstance.h"
#include "language/compiledform.h"
#include "language/errors.h"
#include "numbers/containers.h"
#include "numbers/errorobject.h"
#include "numbers/valueconversions.h"
#include "numbers/values.h"
#include "numbers/valuetree.h"

namespace solveapp {

namespace {

// The mask is 0x3FF for ten entries, so higher bits in the word never count. A null app or missing
// state reads as nothing checked.
uint32_t CheckBits(CAppInstance* app) {
  const void* state = app ? CAppInstance::State(app) : nullptr;
  return state ? StateWordAt(state, EQ_CHECK_WORD) & ((1u << SOLVE_ENTRIES) - 1) : 0;
}

// A real of its own that holds the undefined number (the number converter makes an error of it).
CalcValue* HeldUndefined() {
  CalcValue* v = BcdToObject(&kBcdZero, 0, 1);
  // A failed allocation or error value goes back as it is, without the added reference.
  if (!v || ValueIsError(v)) return v;
  RealValueSetNumber(v, &kBcdUndefined);
  ValueAddRef(v);
  return v;
}

}  // namespace

CAppInstance* CurrentSolveApp() {
  CAppInstance* app = gCalcState ? gCalcState->currentApp : nullptr;
  return app && app->header.appIndex == SOLVE_APP_INDEX ? app : nullptr;
}

int32_t CheckedEquationCount(CAppInstance* app) { return std::popcount(CheckBits(app)); }

CalcValue* CheckedEquationList(CAppInstance* app) {
  if (!app) return nullptr;
  const uint32_t bits = CheckBits(app);
  // Slots without a value are left out, so the items stay packed and n may be smaller than the
  // number of checked bits.
  CalcValue* items[SOLVE_ENTRIES];
  int32_t n = 0;
  for (int32_t i = 0; i < SOLVE_ENTRIES; ++i)
    if (bits & (1u << i))
      if (CalcValue* v = EntryValue(app, i, 0)) items[n++] = v;
  return NewListFromItems(items, n);
}

// Walks from the start on each call. With "A", "BC" stored in 5 units, n = 1 skips the zero at 1
// and returns the text at 2; n = 2 moves on to 5, which is not below used, and gives the empty
// text.
const char16_t* NthString(const char16_t* strings, uint32_t used, uint32_t n) {
  if (!strings) return u"";
  uint32_t at = 0;
  for (uint32_t k = 0; k < n && at < used; ++k) {
    while (at < used && strings[at]) ++at;
    ++at;
  }
  return at < used ? strings + at : u"";
}

CalcValue* EquationSide(CAppInstance* app, int32_t i, int32_t side) {
  CalcValue* definition = app && i >= 0 && i < SOLVE_ENTRIES ? EntryValue(app, i, 0) : nullptr;
  CalcValue *left = nullptr, *right = nullptr;
  if (!definition || (side != 0 && side != 1) || !GetEquationSides(definition, &left, &right)) return HeldUndefined();
  CalcValue* chosen = side == 0 ? left : right;
  // The side gets a reference of its own, just as HeldUndefined adds one to the undefined real, so
  // callers can treat both results alike.
  ValueAddRef(chosen);
  return chosen;
}

int32_t SingleCheckedEntry(CAppInstance* app) {
  const uint32_t bits = CheckBits(app);
  // Bits 0x008 give entry 3, while 0x00A has two bits set and gives -1, as does an empty set.
  return std::popcount(bits) == 1 ? std::countr_zero(bits) : -1;
}

std::vector<std::u16string> CheckedEquationNames(CAppInstance* app) {
  std::vector<std::u16string> names;
  if (!app) return names;
  char16_t* buffer = nullptr;
  uint32_t used = 0, capacity = 0, count = 0;
  const uint32_t bits = CheckBits(app);
  // The same buffer and counters pass through every call, so the names of all checked equations
  // gather in one run of strings.
  for (int32_t i = 0; i < SOLVE_ENTRIES; ++i)
    if (bits & (1u << i))
      if (CalcValue* v = EntryValue(app, i, 0)) CollectNames(v, &buffer, &used, &capacity, &count, 0, nullptr, 0);
  for (uint32_t k = 0; k < count; ++k) names.emplace_back(NthString(buffer, used, k));
  // The names were copied into the vector above, so the buffer can go now.
  MemFree(buffer);
  return names;
}

}  // namespace solveapp
