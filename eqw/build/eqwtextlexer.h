// The lexer of formula texts: the token classes of the equation writer's text parser, read with
// the decimal mark of the number format.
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

// The token at text (terminated), as the lexer reads it with the current decimal mark.
EqwToken ScanFormulaToken(const char16_t* text);
