/*
 * Turns a chooser's pick into text, which most picks type into the focus while ColumnTextPick
 * hands it back. Functions get brackets with the cursor moved back between them, and units may get
 * a leading mark depending on what precedes the cursor. UnitPick, CommandPick and ColumnTextPick
 * share the core's text buffer, so each overwrites what an earlier one left there.
 */
#include "core/menus/textpicks.h"

#include "core/calcstate.h"
#include "core/entry/entrylinks.h"
#include "core/entry/typetext.h"
#include "core/stringutil.h"
#include "language/cmds/commandtable.h"
#include "language/parser/parser.h"

namespace {

constexpr char16_t UNIT_MARK = u'_';
int32_t g_catalogPosition = 0;

// name, with "()" and the cursor between them for a function.
int32_t TypeName(const char16_t* name, bool function) {
  // Holds the longest name, two brackets and the terminator.
  char16_t text[IDENTIFIER_MAX_UNITS + 3];
  WideCopyN(text, name, IDENTIFIER_MAX_UNITS + 1);
  if (!function) return TypeTextIntoFocus(text, TEXT_INSERT_COMMAND_WORD, 0);
  WideAppend(text, u"()");
  return TypeTextIntoFocus(text, TEXT_INSERT_BRACKETS, -1);
}
constexpr const char16_t* UNIT_CONTINUERS = u"_(*/YZEPTGMkhDdcm\u00B5npfazy";

bool ContinuesUnit(char16_t c) {
  for (const char16_t* p = UNIT_CONTINUERS; *p; ++p)
    if (*p == c) return true;
  return false;
}

// The unit before the entry line's cursor, 0 when there is none.
char16_t UnitBeforeCursor() {
  const EntryLinks& links = GetEntryLinks();
  EntryLineText line;
  const char16_t* text = line.Get();
  int32_t cursor = links.cursor ? links.cursor() : -1;
  // A cursor at 3 reads unit 2; one beyond the text is refused, as is the -1 of a missing link.
  if (cursor <= 0 || size_t(cursor) > WideLength(text)) return 0;
  return text[cursor - 1];
}

}  // namespace

int32_t UnitPick(CalcState* core, const char16_t* unitText) {
  if (!unitText) return 0;
  const EntryLinks& links = GetEntryLinks();
  bool intoLine = links.hasFocus && links.hasFocus();
  char16_t* buffer = core->textBuffer;
  size_t at = 0;
  // After "5", picking "m" types "_m"; after "5_k" it types just "m", because k continues a unit.
  // An empty line gives 0, which continues nothing, so the mark is added.
  if (intoLine && !ContinuesUnit(UnitBeforeCursor()) && unitText[0] != UNIT_MARK) buffer[at++] = UNIT_MARK;
  WideCopyN(buffer + at, unitText, CORE_TEXT_BUFFER_UNITS - at);
  return TypeTextIntoFocus(buffer, TEXT_INSERT_NO_ANS, 0);
}

int32_t CommandPick(CalcState* core, const char16_t* name) {
  if (!name) return 0;
  char16_t* buffer = core->textBuffer;
  // Room is kept for "()" and the terminator.
  WideCopyN(buffer, name, CORE_TEXT_BUFFER_UNITS - 2);
  WideAppend(buffer, u"()");
  return TypeTextIntoFocus(buffer, TEXT_INSERT_BRACKETS, -1);
}

int32_t CatalogPick(CalcState*, int32_t position, uint32_t entryNumber) {
  // Numbers from the CAS base up are not looked up in the built-in table and type nothing.
  const CommandEntry* entry = entryNumber < CAS_COMMAND_NUMBER_BASE ? BuiltinEntry(entryNumber) : nullptr;
  if (!entry || EntryIsEnd(entry)) return 0;
  // Stored only once the entry is accepted, so a refused pick keeps the earlier position.
  g_catalogPosition = position;
  // A function that takes no arguments is typed without brackets.
  return TypeName(entry->name, entry->syntaxClass == SYNTAX_FUNCTION && entry->maxArgs > 0);
}

int32_t CatalogPickPosition() { return g_catalogPosition; }

int32_t VarsPick(CalcState*, const char16_t* name, int32_t exportedFunction) {
  return name ? TypeName(name, exportedFunction != 0) : 0;
}

// One leading unit above 127 is skipped on either side, so such a name sorts by what follows it.
// "List" against "Lis" gives 116, the code of t less the terminator.
int32_t CatalogNameOrder(const char16_t* a, const char16_t* b) {
  if (*a > 127) ++a;
  if (*b > 127) ++b;
  while (*a && *a == *b) ++a, ++b;
  return int32_t(*a) - int32_t(*b);
}

const char16_t* ColumnTextPick(CalcState* core, uint32_t chooserKind, const char16_t* text, uint32_t leadingWord) {
  // For other kinds the answer is the leading word itself carried as a pointer; text is not looked
  // at.
  if (chooserKind != 1 && chooserKind != 5) return reinterpret_cast<const char16_t*>(uintptr_t(leadingWord));
  if (!core) return nullptr;
  WideCopyN(core->textBuffer, text, CORE_TEXT_BUFFER_UNITS);
  return core->textBuffer;
}
