// The equation writer's text parser in its analysis mode: the lexer of formula texts and the
// measures the node classes read to decide where their text forms need parentheses.
#pragma once

#include <cstdint>

// Lexical classes of the formula lexer.
enum EqwTokenClass : int32_t {
  TOKEN_END = 0,
  TOKEN_SPACE = 1,
  TOKEN_ASSIGN = 2,
  TOKEN_RELATION = 3,
  TOKEN_WHERE = 4,
  TOKEN_OR = 5,
  TOKEN_AND = 6,
  TOKEN_NOT = 7,
  TOKEN_PLUS_MINUS = 8,
  TOKEN_NEGATE = 9,
  TOKEN_TIMES = 10,
  TOKEN_DIVIDE = 11,
  TOKEN_PRIME = 12,
  TOKEN_POWER = 13,
  TOKEN_NTHROOT = 14,
  TOKEN_DOT_POWER = 15,
  TOKEN_ROOT = 16,
  TOKEN_POSTFIX = 17,
  TOKEN_POWER_POSTFIX = 18,
  TOKEN_UNIT = 19,
  TOKEN_SEPARATOR = 20,
  TOKEN_OPEN_PAREN = 21,
  TOKEN_CLOSE_PAREN = 22,
  TOKEN_OPEN_SQUARE = 23,
  TOKEN_CLOSE_SQUARE = 24,
  TOKEN_OPEN_BRACE = 25,
  TOKEN_CLOSE_BRACE = 26,
  TOKEN_NUMBER = 27,
  TOKEN_NAME = 28,
  TOKEN_PROGRAM_WORD = 29,
  TOKEN_STATEMENT_SEPARATOR = 30,
  TOKEN_STRING = 31,
  TOKEN_OTHER = 32,
};

struct EqwToken {
  int32_t kind;
  const char16_t* start;
  uint32_t length;
};

// Groups, roots, powers and slots nested deeper than this are taken as plain text, so that a deep
// text cannot exhaust the stack.
inline constexpr int32_t EQW_PARSE_NESTING_LIMIT = 64;

// One analysis parse, made on the stack. Nothing is built: the parse measures the text.
struct EqwTextParser {
  const char16_t* source;
  const char16_t* readPosition;
  EqwToken current;
  int32_t linearPosition;   // units consumed so far
  EqwToken lastToken;       // the last token read that is not the end
  int32_t bindingLevel;     // the loosest level met; lower binds more loosely
  int32_t lastOperandStart; // where the operand that ends the text starts, or -1
  bool afterStrayCloser;    // a list item that began at an unexpected closing bracket
  int32_t nesting;

  void Init(const char16_t* text);
  void Free() {}
  // Reads the next token; with keepSpaces a run of white space is consumed and the token after it
  // read.
  void NextToken(bool keepSpaces);
  void Run();
};

// The token at text (terminated), as the lexer reads it with the current decimal mark.
EqwToken ScanFormulaToken(const char16_t* text);
// How loosely the text binds: 17 without tokens, 16 for one operand, else the loosest operator's
// level (99 when no rule set one).
int32_t TextBindingLevel(const char16_t* text);
// The class of the text's last token; 0 for a text without tokens.
int32_t LastTokenClass(const char16_t* text);
// Units from the start of the text to its last operand, or -1 when the text does not end in one.
int32_t LastOperandStart(const char16_t* text);
