#include "core/menus/programvaritems.h"

#include "core/langtext.h"
#include "language/program/program.h"

const char16_t* ProgramExportedVariableName(const ProgramRecord* program, int32_t n) {
  if (!program || n < 0) return nullptr;
  const uint32_t variables = NameTableVariableCount(program);
  for (uint32_t i = 0; i < variables; ++i) {
    const char16_t* entry = ProgramGetLine(program, int32_t(2 * i), 0);
    if (!entry) break;  // a count from the file beyond its entries
    if (*entry == u'1' && n-- == 0) return NameTableName(program, i);
  }
  return nullptr;
}

// The name table lists each exported variable once, whichever declaration exports it, so every
// one of them gets a row even when one declaration exports several.
int32_t ProgramVarItemCount(const ProgramRecord* program) {
  if (!program) return 0;
  int32_t n = 0;
  while (ProgramExportedVariableName(program, n)) ++n;
  return PROGRAM_VAR_FIXED_ROWS + n;
}

uint32_t ProgramVarFixedTextId(int32_t index) {
  return index >= 0 && index < PROGRAM_VAR_FIXED_ROWS ? PROGRAM_VAR_FIXED_TEXT_IDS[index] : 0;
}

const char16_t* ProgramVarItemName(const ProgramRecord* program, int32_t index) {
  return index < PROGRAM_VAR_FIXED_ROWS ? nullptr : ProgramExportedVariableName(program, index - PROGRAM_VAR_FIXED_ROWS);
}

const char16_t* ProgramVarItemText(const ProgramRecord* program, int32_t index) {
  if (!program || index < 0) return nullptr;
  if (const uint32_t id = ProgramVarFixedTextId(index)) return GetLangString(id);
  return ProgramVarItemName(program, index);
}
