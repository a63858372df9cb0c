// The equation writer's text parser. In build mode it turns linear text into a root row of texts,
// brackets and structures; in analysis mode it builds nothing and measures how loosely the text
// binds, which token ends it and where its last operand starts, which the node classes read to
// decide where their text forms need parentheses.
#pragma once

#include <cstdint>

#include "eqw/build/eqwtextlexer.h"
#include "eqw/formula/eqwcursor.h"

class CEqw5NodeLine;

// Groups, roots, powers and slots nested deeper than this are taken as plain text, so that a deep
// text cannot exhaust the stack.
inline constexpr int32_t EQW_PARSE_NESTING_LIMIT = 64;

// One parse, made on the stack.
struct EqwTextParser {
  const char16_t* source;
  uint8_t build;              // 1 builds nodes, 0 only analyses
  uint8_t style;              // new matrices have handles when it is not 0
  const char16_t* readPosition;
  EqwToken current;
  CEqw5NodeLine* root;        // the result while building; null when analysing
  int32_t linearPosition;     // source units turned into node content (a structure counts 1)
  EqwToken lastToken;         // the last token read that is not the end
  int32_t bindingLevel;       // the loosest level met; lower binds more loosely
  int32_t lastOperandStart;   // where the operand that ends the text starts, or -1
  EqwCursor insertion;        // where consumed text and new nodes go
  EqwCursor secondary;        // the start of the list item before an unexpected closer, or null
  int32_t nesting;

  void Init(const char16_t* text, uint8_t build = 0, uint8_t style = 0);
  // Destroys a root that was not handed out.
  void Free();
  // Reads the next token; with keepSpaces a run of white space is consumed as text and the token
  // after it read.
  void NextToken(bool keepSpaces);
  void Run();
  // The root row, now the caller's.
  CEqw5NodeLine* TakeRoot();
};

// How loosely the text binds: 17 without tokens, 16 for one operand, else the loosest operator's
// level (99 when no rule set one).
int32_t TextBindingLevel(const char16_t* text);
// The class of the text's last token; 0 for a text without tokens.
int32_t LastTokenClass(const char16_t* text);
// Units from the start of the text to its last operand, or -1 when the text does not end in one.
int32_t LastOperandStart(const char16_t* text);
