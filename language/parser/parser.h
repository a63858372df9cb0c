// The parser: UTF-16 text to the compiled form, for algebraic entry, RPN entry lines and program
// text. One call reads the text once, left to right; nothing survives the call but its result.
#pragma once

#include <cstddef>
#include <cstdint>

#include "language/compiledform.h"
#include "numbers/values.h"

enum ParseMode : int32_t {
  PARSE_ALGEBRAIC = 0,  // program text too, when an app context is given
  PARSE_RPN = 1,
};

// (name, length, user data) → the argument limits of a name the caller knows (minimum in bits
// 0-7, maximum in bits 8-15), or -1.
using IdentifierCallback = int32_t (*)(const char16_t* name, uint32_t length, void* userData);

// Deepest nesting of the parser's own calls (about three per bracket level, two per nested
// statement) that text may have; deeper text gives error 38 rather than exhausting the stack.
constexpr uint32_t PARSE_MAX_NESTING = 4096;
// Deepest tree a parse builds (long operator chains nest without brackets: a sum of n terms is
// n levels deep); deeper gives error 38.
constexpr uint32_t PARSE_MAX_TREE_DEPTH = COMPILED_MAX_TREE_DEPTH;
constexpr uint32_t IDENTIFIER_MAX_UNITS = 65;  // one unit more is a syntax error

// Passed as the error position: no position is wanted, and the parse is tolerant. The text of a
// primary that does not parse (up to the bracket that closes it) becomes a raw-text string
// (STRING_FLAG_RAW_TEXT) and the parse goes on after it.
extern const char16_t** const PARSE_TOLERANT;
constexpr uint8_t STRING_FLAG_RAW_TEXT = 0x20;

// Parses text: a literal, a call tree, a statement block or (program text) a block of definitions
// and declarations. On success *errorPosition is null; on failure the error object of the code
// and *errorPosition the cursor where it was found. errorPosition may be null.
CalcValue* ParseText(const char16_t* text, const char16_t** errorPosition, const void* appContext,
                     IdentifierCallback callback, void* userData, int32_t mode);

// A text with the compiled value it gave, parsed on first use.
struct ParsedTextCacheRecord {
  const char16_t* text;
  CalcValue* compiled;  // held: a real, an integer or a call node; null when none
};
// The held value, parsing the text with all options off when none is held; null when the text
// does not give a real, an integer or a call node.
CalcValue* ParsedTextCache(ParsedTextCacheRecord* cache);

// The identifier at text: its length in units (0 when none starts there). The buffer form copies
// at most 31 units and a zero unit into buffer (32 units) and still returns the full length; it
// copies nothing for π or the imaginary unit alone, and stops copying at the decimal mark.
uint32_t ScanIdentifier(const char16_t* text);
uint32_t ScanIdentifier(const char16_t* text, char16_t* buffer);

// The outcome of the program editor's Check command.
enum class ProgramCheck {
  NoErrors,      // "No errors in the program"
  SyntaxError,   // "Error: Syntax Error"; the cursor goes to errorOffset
  InvalidInput,  // "Error: Invalid input"; statement holds the unstorable assignment
};
struct ProgramCheckResult {
  ProgramCheck outcome;
  uint32_t errorOffset;   // units from the start of the text, within the text
  char16_t* statement;    // printed statement (free with MemFree), or null
};
// Checks program text; casProgram sends it to the CAS library's parser instead.
ProgramCheckResult CheckProgramText(const char16_t* text, bool casProgram);
