#include "eqw/build/eqwtextparser.h"

#include <algorithm>
#include <cstring>

#include "core/stringutil.h"
#include "language/parser/parser.h"

namespace {

const char16_t EMPTY_TEXT[] = u"";

const char16_t* const PROGRAM_WORDS[] = {
    u"IF",    u"TO",    u"DO",    u"END",   u"FOR",    u"THEN",   u"ELSE",   u"CASE",
    u"STEP",  u"KILL",  u"VIEW",  u"BEGIN", u"WHILE",  u"UNTIL",  u"IFERR",  u"BREAK",
    u"LOCAL", u"CHECK", u"REPEAT", u"RETURN", u"EXPORT", u"UNCHECK", u"CONTINUE",
};

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n'; }

bool SameWord(const char16_t* text, uint32_t length, const char16_t* word) {
  uint32_t i = 0;
  for (; i < length; ++i)
    if (word[i] != text[i]) return false;
  return word[i] == 0;
}

// The class of a name: the operator words and the program words, compared exactly.
int32_t NameClass(const char16_t* text, uint32_t length) {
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
  if (c == 0) return Token(TOKEN_END, t, 0);
  if (IsSpace(c)) {
    uint32_t n = 1;
    while (IsSpace(t[n])) ++n;
    return Token(TOKEN_SPACE, t, n);
  }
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
      return Token(TOKEN_STRING, t, t[n] ? n + 1 : n);
    }
    case u'\u2202':
    case u'\u2211':
    case u'\u222B': return Token(TOKEN_NAME, t, 1);
    default: break;
  }
  uint32_t n = ScanIdentifier(t);
  if (n == 0) return Token(TOKEN_OTHER, t, 1);
  return Token(NameClass(t, n), t, n);
}

void EqwTextParser::Init(const char16_t* text) {
  source = text ? text : EMPTY_TEXT;
  readPosition = source;
  current = Token(TOKEN_END, source, 0);
  linearPosition = 0;
  lastToken = current;
  bindingLevel = 99;
  lastOperandStart = -1;
  afterStrayCloser = false;
  nesting = 0;
}

void EqwTextParser::NextToken(bool keepSpaces) {
  for (;;) {
    current = ScanFormulaToken(readPosition);
    readPosition += current.length;
    if (current.kind != TOKEN_END) lastToken = current;
    if (!keepSpaces || current.kind != TOKEN_SPACE) return;
    linearPosition += static_cast<int32_t>(current.length);
  }
}

namespace {

// The grammar, loosest rule first; each parses its operands with the next rule. Every token that
// no rule turns into structure is consumed as text.
class Grammar {
 public:
  explicit Grammar(EqwTextParser* p) : p_(p) {}

  void StatementList() {
    for (;;) {
      Statement();
      if (Is(TOKEN_STATEMENT_SEPARATOR)) {
        Consume();
        Lower(0);
      } else if (Is(TOKEN_END)) {
        return;
      } else {
        Consume();  // nothing takes it: it stays text
      }
    }
  }

 private:
  bool Is(int32_t kind) const { return p_->current.kind == kind; }
  bool IsCloser() const { return Is(TOKEN_CLOSE_PAREN) || Is(TOKEN_CLOSE_SQUARE) || Is(TOKEN_CLOSE_BRACE); }
  bool EndsList() const { return Is(TOKEN_END) || Is(TOKEN_STATEMENT_SEPARATOR) || Is(TOKEN_PROGRAM_WORD); }
  void Consume() {
    p_->linearPosition += static_cast<int32_t>(p_->current.length);
    p_->NextToken(true);
  }
  void Lower(int32_t level) { p_->bindingLevel = std::min(p_->bindingLevel, level); }
  void Operand() {
    if (p_->bindingLevel >= 17) p_->bindingLevel = 16;
  }
  void Group() {
    if (p_->bindingLevel >= 3) p_->bindingLevel = 16;
  }

  // Past the nesting limit the rest of the group is taken as text up to its balancing closer.
  bool Deeper() {
    if (p_->nesting < EQW_PARSE_NESTING_LIMIT) {
      ++p_->nesting;
      return true;
    }
    int32_t open = 0;
    while (!Is(TOKEN_END)) {
      if (Is(TOKEN_OPEN_PAREN) || Is(TOKEN_OPEN_SQUARE) || Is(TOKEN_OPEN_BRACE)) {
        ++open;
      } else if (IsCloser()) {
        if (open == 0) break;
        --open;
      }
      Consume();
    }
    return false;
  }
  void Shallower() { --p_->nesting; }

  void Statement() {
    for (;;) {
      while (Is(TOKEN_PROGRAM_WORD)) {
        Consume();
        p_->bindingLevel = 1;
      }
      if (Is(TOKEN_END) || Is(TOKEN_STATEMENT_SEPARATOR)) return;
      const char16_t* before = p_->current.start;
      List();
      if (p_->current.start == before && !Is(TOKEN_PROGRAM_WORD)) return;
    }
  }

  void List() {
    Item();
    while (!EndsList()) {
      if (Is(TOKEN_SEPARATOR)) {
        Consume();
        Lower(2);
        p_->afterStrayCloser = false;
      } else if (IsCloser()) {
        if (p_->bindingLevel > 1) p_->bindingLevel = 16;
        p_->afterStrayCloser = true;
      } else {
        Lower(2);
      }
      const char16_t* before = p_->current.start;
      Item();
      if (p_->current.start == before) Consume();  // a token no rule takes stays text
    }
  }

  // A list of items between brackets, up to any closer.
  void Items() {
    Item();
    while (!EndsList() && !IsCloser()) {
      if (Is(TOKEN_SEPARATOR)) Consume();
      const char16_t* before = p_->current.start;
      Item();
      if (p_->current.start == before && !IsCloser() && !EndsList()) Consume();
    }
  }

  void Item() {
    Relation();
    while (Is(TOKEN_ASSIGN)) {
      Consume();
      Relation();
      Lower(3);
    }
  }

  void Relation() {
    Where();
    while (Is(TOKEN_RELATION)) {
      Consume();
      Where();
      Lower(8);
    }
  }

  void Where() {
    Or();
    while (Is(TOKEN_WHERE)) {
      Consume();
      Or();
      Lower(4);
    }
  }

  void Or() {
    And();
    while (Is(TOKEN_OR)) {
      Consume();
      And();
      Lower(5);
    }
  }

  void And() {
    Not();
    while (Is(TOKEN_AND)) {
      Consume();
      Not();
      Lower(6);
    }
  }

  void Not() {
    bool negated = false;
    while (Is(TOKEN_NOT) && !p_->afterStrayCloser) {
      Consume();
      negated = true;
    }
    Term();
    while (Is(TOKEN_PLUS_MINUS)) {
      Consume();
      Term();
      Lower(9);
    }
    if (negated) Lower(7);
  }

  void Term() {
    Factor();
    while (Is(TOKEN_TIMES) || Is(TOKEN_DIVIDE)) {
      Consume();
      Factor();
      Lower(10);
    }
  }

  void Signs() {
    while (Is(TOKEN_PLUS_MINUS) || Is(TOKEN_NEGATE)) Consume();
  }

  void Factor() {
    bool signed_ = false;
    while ((Is(TOKEN_PLUS_MINUS) || Is(TOKEN_NEGATE)) && !p_->afterStrayCloser) {
      Consume();
      signed_ = true;
    }
    PowerExpression();
    if (signed_) Lower(11);
    while (Is(TOKEN_PRIME)) {
      Consume();
      Lower(12);
    }
  }

  void PowerExpression() {
    int32_t start = static_cast<int32_t>(p_->current.start - p_->source);
    const char16_t* before = p_->current.start;
    RootExpression();
    if (Is(TOKEN_END) && p_->current.start != before) p_->lastOperandStart = start;
    for (;;) {
      if (Is(TOKEN_POWER) || Is(TOKEN_DOT_POWER)) {
        bool dot = Is(TOKEN_DOT_POWER);
        Consume();
        Signs();
        if (Deeper()) {
          PowerExpression();
          Shallower();
        }
        if (!dot) Lower(13);
      } else if (Is(TOKEN_NTHROOT)) {
        Consume();
        Signs();
        if (Deeper()) {
          RootExpression();
          Shallower();
        }
        Lower(13);
      } else {
        return;
      }
    }
  }

  void RootExpression() {
    if (!Is(TOKEN_ROOT)) {
      Postfix();
      return;
    }
    Consume();
    while (Is(TOKEN_NEGATE)) Consume();
    if (Deeper()) {
      RootExpression();
      Shallower();
    }
    Lower(14);
  }

  void Postfix() {
    Primary();
    for (;;) {
      if (Is(TOKEN_POSTFIX) || Is(TOKEN_POWER_POSTFIX)) {
        Consume();
        Lower(15);
      } else if (Is(TOKEN_UNIT)) {
        Consume();
        if (Deeper()) {
          Primary();
          Shallower();
        }
      } else {
        return;
      }
    }
  }

  // "(" items ")", "{" items "}" or a literal "[" items "]" whose rows are nested as items.
  void Bracketed(int32_t closer) {
    Consume();
    if (Deeper()) {
      if (!IsCloser() && !EndsList()) Items();
      Shallower();
    }
    if (Is(closer)) Consume();
  }

  void Primary() {
    switch (p_->current.kind) {
      case TOKEN_OPEN_PAREN:
        Bracketed(TOKEN_CLOSE_PAREN);
        Group();
        return;
      case TOKEN_OPEN_BRACE:
        Bracketed(TOKEN_CLOSE_BRACE);
        Group();
        return;
      case TOKEN_OPEN_SQUARE:
        Bracketed(TOKEN_CLOSE_SQUARE);
        Group();
        return;
      case TOKEN_CLOSE_PAREN:
      case TOKEN_CLOSE_BRACE:
        if (p_->afterStrayCloser) Consume();
        return;
      case TOKEN_CLOSE_SQUARE:
        if (!p_->afterStrayCloser) return;
        Consume();
        if (Is(TOKEN_CLOSE_SQUARE)) Consume();
        return;
      case TOKEN_NUMBER:
      case TOKEN_STRING:
        Consume();
        Operand();
        return;
      case TOKEN_OTHER:
        Consume();
        return;
      case TOKEN_NAME:
        Consume();
        Operand();
        if (Is(TOKEN_OPEN_PAREN)) {
          Bracketed(TOKEN_CLOSE_PAREN);
          Lower(16);
        }
        return;
      default:
        return;
    }
  }

  EqwTextParser* p_;
};

}  // namespace

void EqwTextParser::Run() {
  NextToken(true);
  if (current.kind == TOKEN_END) {
    bindingLevel = 17;
    lastToken = current;
    return;
  }
  bindingLevel = 99;
  Grammar(this).StatementList();
}

namespace {
EqwTextParser Analysed(const char16_t* text) {
  EqwTextParser parser;
  parser.Init(text);
  parser.Run();
  parser.Free();
  return parser;
}
}  // namespace

int32_t TextBindingLevel(const char16_t* text) { return Analysed(text).bindingLevel; }

int32_t LastTokenClass(const char16_t* text) { return Analysed(text).lastToken.kind; }

int32_t LastOperandStart(const char16_t* text) { return Analysed(text).lastOperandStart; }
