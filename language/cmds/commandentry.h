// The record of one built-in operator, statement, function, constant or variable. The built-in
// tables hold constant entries; app variables, app functions and user functions use the same
// record, built at run time (kind flag 0x08), so code that takes an entry must accept those too.
#pragma once

#include <cstdint>

#include "numbers/values.h"

struct CTextSink;  // the printer's output

// (entry, argument slots, count) → a new value, an error object or a continuation. Slot count
// holds the evaluation context; a negative count is ~count and means an error arrived from a part.
using RunHandler = CalcValue* (*)(const CommandEntry* entry, CalcValue** args, int32_t count);
// (entry, value to store, argument slots, count) → the stored value or an error object.
using StoreHandler = CalcValue* (*)(const CommandEntry* entry, CalcValue* value, CalcValue** args, int32_t count);
// (call node, text sink) → nonzero on success; null means the default form.
using PrintHook = int (*)(const CallNodeValue* call, CTextSink* sink);
// (call node, variable, keep unevaluated) → the derivative or an error object.
using DerivativeRule = CalcValue* (*)(const CallNodeValue* call, const CalcValue* variable, int keep);

struct CommandEntry {
  const char16_t* name;  // an empty text ends a table
  RunHandler run;
  StoreHandler store;
  uint8_t minArgs;
  uint8_t maxArgs;
  uint16_t evaluateMask;  // bit i: argument i is evaluated before the call
  int32_t parameter;      // binding strength, variable index, selector, quote character or constant
  uint32_t kindFlags;
  PrintHook printHook;
  uint32_t helpTopic;
  uint8_t category;
  uint8_t secondCategory;
  uint16_t syntaxClass;
  uint16_t commandNumber;        // exam-mode feature bit, shared by aliases; 0 for none
  uint16_t secondCommandNumber;  // checked against exam mode like the command number
  const void* owner;             // the app of a run-time app entry; null in the built-in tables
  DerivativeRule derivative;
  uint16_t menuLabel;     // language text shown in menus; 0 for none
  uint16_t menuPosition;  // order within the menu category, in steps of 10; 0 for none
  uint32_t extra;         // the spreadsheet's packed last cell
};

// Kind flags.
constexpr uint32_t CMD_LISTWISE = 0x01;       // mapped over list arguments of one length
constexpr uint32_t CMD_CONTROL = 0x02;        // also called on RETURN and on errors from its parts
constexpr uint32_t CMD_RUNTIME = 0x08;        // built for one call and freed when it ends
constexpr uint32_t CMD_NOT_LISTED = 0x10;     // left out of the command catalogue
constexpr uint32_t CMD_SINGLE_NOT_MAPPED = 0x20;  // one list argument is passed as it is
constexpr uint32_t CMD_EXACT_CASE = 0x40;     // the name is matched with exact case

// Syntax classes, read by the equation writer.
enum SyntaxClass : uint16_t {
  SYNTAX_NONE = 0,  // keyword words
  SYNTAX_INFIX = 1,
  SYNTAX_DIVISION = 2,
  SYNTAX_PREFIX_MINUS = 3,
  SYNTAX_POWER_POSTFIX = 4,
  SYNTAX_POSTFIX = 5,
  SYNTAX_FUNCTION = 6,
  SYNTAX_ROOT = 8,
  SYNTAX_PARENTHESIS = 9,
  SYNTAX_INTEGRAL = 11,
  SYNTAX_SUM = 12,
  SYNTAX_PARTIAL = 13,
  SYNTAX_ABSOLUTE = 14,
  SYNTAX_PROGRAM_KEYWORD = 15,
  SYNTAX_WHERE = 16,
  SYNTAX_PIECEWISE = 18,
  SYNTAX_WORD_OPERATOR = 19,
  SYNTAX_QUOTE = 20,
  SYNTAX_BACKQUOTE = 21,
};

constexpr bool EntryIsEnd(const CommandEntry* e) { return !e->name || e->name[0] == 0; }

// Run-time entries (name lookup, app name hooks) live in the value layer's entry blocks.
static_assert(sizeof(CommandEntry) <= RUNTIME_ENTRY_BYTES, "a run-time command entry must fit its block");
