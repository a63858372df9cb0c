/*
 * Turns a key code into a name through the key table and offers that name to one program after
 * another until one exports it.
 */
#include "core/keyboard/userkeys.h"

#include "core/calcstate.h"
#include "core/keyboard/keytable.h"
#include "core/programs/appinstance.h"
#include "core/programs/programstore.h"
#include "numbers/valuetree.h"

namespace {

constexpr int32_t USER_NAME_UNITS = 16;

bool IsLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

// The flag, not the result, says that the name was exported, so a null result from the call still
// ends the search in RunUserKey.
CalcValue* RunIfExported(ProgramRecord* program, const char16_t* name, bool* found) {
  if (!program || !ProgramFindExport(program, name)) return nullptr;
  *found = true;
  return CallProgramFunctionByName(name, program, nullptr, 0, false);
}

}  // namespace

const char16_t* UserKeyName(int32_t code, char16_t* buffer, int32_t units) {
  const KeyLegend* entry = KeyTableEntry(code);
  if (!entry || units < 2) return nullptr;
  if (entry->userName) return entry->userName;
  const char16_t* label = KeyLabelText(entry, code);
  int32_t n = 0;
  // Stops at the first non-letter and keeps one unit for the terminator: the label "ab(" gives
  // "ab", and RunUserKey's 16 units hold at most 15 letters.
  for (; label && IsLetter(label[n]) && n + 1 < units; ++n) buffer[n] = label[n];
  buffer[n] = 0;
  return n ? buffer : nullptr;
}

CalcValue* RunUserKey(int32_t code) {
  CalcState* core = gCalcState;
  char16_t buffer[USER_NAME_UNITS];
  const char16_t* name = UserKeyName(code, buffer, USER_NAME_UNITS);
  if (!core || !name) return nullptr;
  bool found = false;
  CalcValue* result = core->currentApp ? RunIfExported(&core->currentApp->program, name, &found) : nullptr;
  for (int32_t i = 0; !found && i < core->programCount; ++i) result = RunIfExported(core->programs[i], name, &found);
  return result;
}
