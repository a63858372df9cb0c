/*
 * Cuts formula text into tokens for the recursive parser, one per call and with no state kept
 * between calls. The parser advances its read position by the length of each token returned, so
 * lengths must cover the source exactly. White space and numbers are settled first, then operators
 * by their leading unit, and what remains goes to ScanIdentifier, whose result is checked against
 * the reserved words. The decimal mark is asked for on each call and decides how commas and
 * semicolons are read.
 */
#include "eqw/build/eqwtextlexer.h"

#include "core/stringutil.h"
#include "language/parser/parser.h"

namespace {

const char16_t* const PROGRAM_WORDS[] = {
    u"IF",    u"TO",    u"DO",    u"END",   u"FOR",    u"THEN",   u"ELSE",   u"CASE",
    u"STEP",  u"KILL",  u"VIEW",  u"BEGIN", u"WHILE",  u"UNTIL",  u"IFERR",  u"BREAK",
    u"LOCAL", u"CHECK", u"REPEAT", u"RETURN", u"EXPORT", u"UNCHECK", u"CONTINUE",
};

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n'; }

// The loop stops at the word's terminator at the latest, and the last test rejects a mere prefix:
// IF does not match IFERR.
bool SameWord(const char16_t* text, uint32_t length, const char16_t* word) {
  uint32_t i = 0;
  for (; i < length; ++i)
    if (word[i] != text[i]) return false;
  return word[i] == 0;
}

// The class of a name: the operator words and the program words, compared exactly.
int32_t NameClass(const char16_t* text, uint32_t length) {
  // The bounds are those of the tables, from OR to CONTINUE; a longer reserved word needs the
  // upper one raised.
  if (length < 2 || length > 8) return TOKEN_NAME;
  for (uint32_t i = 0; i < length; ++i)
    if (text[i] < u'A' || text[i] > u'Z') return TOKEN_NAME;
  struct Word {
    const char16_t* text;
    int32_t kind;
  };
  static const Word OPERATORS[] = {{u"OR", TOKEN_OR},   {u"XOR", TOKEN_OR},         {u"AND", TOKEN_AND},
                                   {u"NOT", TOKEN_NOT}, {u"MOD", TOKEN_TIMES}, {u"NTHROOT", TOKEN_NTHROOT}};
  for (const Word& w : OPERATORS)
    if (SameWord(text, length, w.text)) return w.kind;
  for (const char16_t* w : PROGRAM_WORDS)
    if (SameWord(text, length, w)) return TOKEN_PROGRAM_WORD;
  return TOKEN_NAME;
}

// Digits, the decimal mark and digits, then an exponent when digits follow its marker.
uint32_t NumberLength(const char16_t* text, char16_t mark) {
  uint32_t n = 0;
  while (IsDigit(text[n])) ++n;
  // A number may begin with its mark; "." always starts one.
  if (text[n] == mark || (n == 0 && text[0] == u'.')) {
    ++n;
    while (IsDigit(text[n])) ++n;
  }
  // From here e looks ahead while n keeps the end of the plain number. For 2E+ no digit follows
  // the sign, so the length is 1 and the marker is left to the next token.
  uint32_t e = n;
  if (text[e] == u'E' || text[e] == u'\u1D07') {
    ++e;
  } else if (text[e] == u'\u2081' && text[e + 1] == u'\u2080' && text[e + 2] == u'^') {
    e += 3;
  } else {
    return n;
  }
  if (text[e] == u'+' || text[e] == u'-' || text[e] == u'\u2212') ++e;
  if (!IsDigit(text[e])) return n;
  while (IsDigit(text[e])) ++e;
  return e;
}

EqwToken Token(int32_t kind, const char16_t* start, uint32_t length) { return EqwToken{kind, start, length}; }

}  // namespace

EqwToken ScanFormulaToken(const char16_t* t) {
  char16_t c = t[0];
  char16_t mark = DecimalMarkChar();
  // The zero length keeps the reader in place, so reading again gives the end again.
  if (c == 0) return Token(TOKEN_END, t, 0);
  if (IsSpace(c)) {
    uint32_t n = 1;
    while (IsSpace(t[n])) ++n;
    return Token(TOKEN_SPACE, t, n);
  }
  // A dot before *, / or ^ opens a two-unit operator instead of a number.
  if (IsDigit(c) || (c == u'.' && t[1] != u'*' && t[1] != u'/' && t[1] != u'^') || (c == u',' && mark == u','))
    return Token(TOKEN_NUMBER, t, NumberLength(t, mark));
  switch (c) {
    case u':': return t[1] == u'=' ? Token(TOKEN_ASSIGN, t, 2) : Token(TOKEN_OTHER, t, 1);
    case u'\u25B6':
      return t[1] == u'*' || t[1] == u'_' ? Token(TOKEN_POSTFIX, t, 2) : Token(TOKEN_ASSIGN, t, 1);
    case u'<': return Token(TOKEN_RELATION, t, t[1] == u'=' || t[1] == u'>' ? 2 : 1);
    case u'>':
    case u'=': return Token(TOKEN_RELATION, t, t[1] == u'=' ? 2 : 1);
    case u'\u2260':
    case u'\u2264':
    case u'\u2265': return Token(TOKEN_RELATION, t, 1);
    case u'|': return Token(TOKEN_WHERE, t, 1);
    case u'+':
    case u'-': return Token(TOKEN_PLUS_MINUS, t, 1);
    case u'\u2212': return Token(TOKEN_NEGATE, t, 1);
    case u'*': return Token(TOKEN_TIMES, t, 1);
    // Only the dotted operators get here, so the second unit exists. "./" counts as a
    // multiplication, which keeps the parser from building a fraction for it.
    case u'.': return Token(t[1] == u'^' ? TOKEN_DOT_POWER : TOKEN_TIMES, t, 2);
    case u'/': return Token(TOKEN_DIVIDE, t, 1);
    case u'\'': return Token(TOKEN_PRIME, t, 1);
    case u'^': return Token(TOKEN_POWER, t, 1);
    case u'\u221A': return Token(TOKEN_ROOT, t, 1);
    case u'!':
    case u'`': return Token(TOKEN_POSTFIX, t, 1);
    case u'\u00B2':
    case u'\uE004': return Token(TOKEN_POWER_POSTFIX, t, 1);
    case u'_': return Token(TOKEN_UNIT, t, 1);
    case u',': return Token(TOKEN_SEPARATOR, t, 1);
    // With a decimal comma the semicolon separates list elements, since the comma has already gone
    // to the number branch.
    case u';': return Token(mark == u',' ? TOKEN_SEPARATOR : TOKEN_STATEMENT_SEPARATOR, t, 1);
    case u'(': return Token(TOKEN_OPEN_PAREN, t, 1);
    case u')': return Token(TOKEN_CLOSE_PAREN, t, 1);
    case u'[': return Token(TOKEN_OPEN_SQUARE, t, 1);
    case u']': return Token(TOKEN_CLOSE_SQUARE, t, 1);
    case u'{': return Token(TOKEN_OPEN_BRACE, t, 1);
    case u'}': return Token(TOKEN_CLOSE_BRACE, t, 1);
    case u'"': {
      uint32_t n = 1;
      while (t[n] && t[n] != u'"') ++n;
      // An unclosed string runs up to the terminator without including it: "ab" with both quotes
      // gives 4, without the closing one 3.
      return Token(TOKEN_STRING, t, t[n] ? n + 1 : n);
    }
    case u'\u2202':
    case u'\u2211':
    case u'\u222B': return Token(TOKEN_NAME, t, 1);
    default: break;
  }
  uint32_t n = ScanIdentifier(t);
  // One unit is taken even when nothing matches, or the parser would never move on.
  if (n == 0) return Token(TOKEN_OTHER, t, 1);
  return Token(NameClass(t, n), t, n);
}
