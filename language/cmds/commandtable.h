// The built-in command table and the keyword table, laid out as one array: an entry's position is
// its entry number (menus and the value stream use it) and its order is the readers' tie-break, so
// longer operators stand ahead of their prefixes.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "language/cmds/commandentry.h"

constexpr uint32_t COMMAND_COUNT = 321;  // named entries of the command table
constexpr uint32_t KEYWORD_COUNT = 12;   // named entries of the keyword table
constexpr uint32_t COMMAND_TABLE_END = COMMAND_COUNT;          // the command table's empty entry
constexpr uint32_t KEYWORD_TABLE_START = COMMAND_TABLE_END + 1;
constexpr uint32_t KEYWORD_TABLE_END = KEYWORD_TABLE_START + KEYWORD_COUNT;
constexpr uint32_t BUILTIN_ENTRY_COUNT = KEYWORD_TABLE_END + 1 + 4;  // and the four reached by reference

// Entry numbers that other code names directly.
constexpr uint32_t CMD_SQRT = 0;
constexpr uint32_t CMD_SQUARE = 4;
constexpr uint32_t CMD_NEG = 5;
constexpr uint32_t CMD_PLUS = 7;
constexpr uint32_t CMD_MINUS = 8;
constexpr uint32_t CMD_TIMES = 10;
constexpr uint32_t CMD_DIVIDE = 12;
constexpr uint32_t CMD_POWER = 14;
constexpr uint32_t CMD_ASSIGN = 16;
constexpr uint32_t CMD_EQUAL_EQUAL = 22;
constexpr uint32_t CMD_AND = 28;
constexpr uint32_t CMD_WHERE = 32;
constexpr uint32_t CMD_PAREN = 33;
constexpr uint32_t CMD_PARTIAL = 46;  // identifier lookup starts here
constexpr uint32_t OPERATOR_WORD_COUNT = 34;  // √ … (
constexpr uint32_t PRECEDENCE_OPERATOR_COUNT = 33;  // √ … |
constexpr uint32_t KEYWORD_ASSIGN = KEYWORD_TABLE_END + 1;  // := of binding strength 10
constexpr uint32_t KEYWORD_ARROW = KEYWORD_TABLE_END + 2;   // →
constexpr uint32_t KEYWORD_RANGE = KEYWORD_TABLE_END + 3;   // " .. "
constexpr uint32_t KEYWORD_RPN_NTHROOT = KEYWORD_TABLE_END + 4;

// Entry numbers of the CAS commands in menu lists start here.
constexpr uint32_t CAS_COMMAND_NUMBER_BASE = 0x4000;

// Every built-in entry: command table, its end, keyword table, its end, the four referenced ones.
std::span<const CommandEntry> BuiltinEntries();
const CommandEntry* BuiltinEntry(uint32_t number);
inline const CommandEntry* CommandTable() { return BuiltinEntry(0); }
inline const CommandEntry* KeywordTable() { return BuiltinEntry(KEYWORD_TABLE_START); }
inline const CommandEntry* IdentifierTable() { return BuiltinEntry(CMD_PARTIAL); }
// The entry number of a built-in entry; -1 for any other entry.
int32_t CommandEntryNumber(const CommandEntry* entry);

// The first entry from start up to the table's end whose name equals name: exact case for entries
// with CMD_EXACT_CASE, else with a-z folded to upper case on both sides. Null when none.
const CommandEntry* FindCommandEntry(const char16_t* name, const CommandEntry* start);
// FindCommandEntry of the one-character name c from the identifier start.
const CommandEntry* FindCommandByChar(char16_t c);
// Units of name when text begins with the whole of it (exact, or a-z folded), else 0.
uint32_t MatchCommandName(const char16_t* text, const char16_t* name, bool exact);

// Entry numbers sorted by name (a-z folded, then by unit). Category 0: every entry of both tables
// without CMD_NOT_LISTED; otherwise the entries with either category byte equal to category. The
// with includeCasCommands, the CAS command table's rows of the same category follow, numbered from
// CAS_COMMAND_NUMBER_BASE and sorted by name among themselves.
std::vector<uint32_t> BuildCatalogueList(uint8_t category, bool includeCasCommands);

// The constant value that a constant entry (MAXREAL, MINREAL, e, i, U+E003, π, PI) stands for;
// null for any other entry. The entry's parameter selects it.
const CalcValue* CommandConstantValue(const CommandEntry* entry);
