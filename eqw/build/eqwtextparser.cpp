#include "eqw/build/eqwtextparser.h"

#include <algorithm>
#include <vector>

#include "eqw/build/calltemplates.h"
#include "eqw/build/eqw5nodeparser.h"
#include "eqw/build/parsedtree.h"
#include "eqw/nodes/eqw5nodebracket.h"
#include "eqw/nodes/eqw5nodecalculus.h"
#include "eqw/nodes/eqw5nodeenclosing.h"
#include "eqw/nodes/eqw5nodefraction.h"
#include "eqw/nodes/eqw5nodeline.h"
#include "eqw/nodes/eqw5nodematrix.h"
#include "eqw/nodes/eqw5nodetemplate.h"
#include "eqw/nodes/eqw5nodetext.h"
#include "language/units/unitexpr.h"

namespace {

const char16_t EMPTY_TEXT[] = u"";

bool StartsNumber(const char16_t* at) { return ScanFormulaToken(at).kind == TOKEN_NUMBER; }

uint32_t UnitExpressionLength(const char16_t* at) {
  int8_t factors[UNIT_FACTOR_BYTES_MAX];
  int32_t bytes = 0;
  return ScanUnitExpression(at, factors, &bytes, UNIT_FACTOR_BYTES_MAX);
}

// What the secondary cursor names while analysing, where there is no tree to point into.
CEqw5NodeText g_analysisScratch;

}  // namespace

void EqwTextParser::Init(const char16_t* text, uint8_t buildNodes, uint8_t styleByte) {
  source = text ? text : EMPTY_TEXT;
  build = buildNodes;
  style = styleByte;
  readPosition = source;
  current = EqwToken{TOKEN_END, source, 0};
  root = nullptr;
  linearPosition = 0;
  lastToken = current;
  bindingLevel = 99;
  lastOperandStart = -1;
  insertion.Init(nullptr, 0);
  secondary.Init(nullptr, 0);
  nesting = 0;
}

void EqwTextParser::Free() {
  delete root;
  root = nullptr;
}

CEqw5NodeLine* EqwTextParser::TakeRoot() {
  CEqw5NodeLine* r = root;
  root = nullptr;
  return r;
}

void EqwTextParser::NextToken(bool keepSpaces) {
  for (;;) {
    current = ScanFormulaToken(readPosition);
    readPosition += current.length;
    if (current.kind != TOKEN_END) lastToken = current;
    if (!keepSpaces || current.kind != TOKEN_SPACE) return;
    if (build) InsertCharsAt(&insertion, current.start, current.length);
    linearPosition += static_cast<int32_t>(current.length);
  }
}

namespace {

// The grammar, loosest rule first; each parses its operands with the next rule. Every token that
// no rule turns into structure is consumed as text at the insertion cursor.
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
  bool Building() const { return p_->build != 0; }
  bool Is(int32_t kind) const { return p_->current.kind == kind; }
  bool IsCloser() const { return Is(TOKEN_CLOSE_PAREN) || Is(TOKEN_CLOSE_SQUARE) || Is(TOKEN_CLOSE_BRACE); }
  bool EndsList() const { return Is(TOKEN_END) || Is(TOKEN_STATEMENT_SEPARATOR) || Is(TOKEN_PROGRAM_WORD); }
  bool HasSecondary() const { return !p_->secondary.IsNull(); }

  // The token becomes text.
  void Consume() {
    if (Building()) InsertCharsAt(&p_->insertion, p_->current.start, p_->current.length);
    p_->linearPosition += static_cast<int32_t>(p_->current.length);
    p_->NextToken(true);
  }
  // The token is replaced by structure; the spaces after it go to the insertion cursor.
  void Skip() { p_->NextToken(true); }
  void Place(CEqw5Node* node) {
    InsertNodeAt(&p_->insertion, node);
    p_->linearPosition += 1;
  }
  EqwCursor Mark() const { return p_->insertion; }

  void Lower(int32_t level) { p_->bindingLevel = std::min(p_->bindingLevel, level); }
  void Operand() {
    if (p_->bindingLevel >= 17) p_->bindingLevel = 16;
  }
  void Group() {
    if (p_->bindingLevel >= 3) p_->bindingLevel = 16;
  }

  // A slot or group one level deeper; at the nesting limit the rest of the group is taken as text
  // up to its balancing closer, and the caller parses nothing more inside.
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

  // Runs parse with the insertion cursor in the slot's text (when building) and restores the
  // cursor afterwards. A stray closer's item start belongs to its own row, so it is set aside.
  template <class Parse>
  void InSlot(CEqw5Node* slot, Parse parse) {
    EqwCursor insertion = p_->insertion;
    EqwCursor secondary = p_->secondary;
    if (slot) p_->insertion.Init(slot->LastChild(), -1);
    p_->secondary.Init(nullptr, 0);
    parse();
    p_->insertion = insertion;
    p_->secondary = secondary;
  }
  // A group in the same row: only the item start is set aside.
  template <class Parse>
  void InGroup(Parse parse) {
    EqwCursor secondary = p_->secondary;
    p_->secondary.Init(nullptr, 0);
    parse();
    p_->secondary = secondary;
  }

  // Where a range taken by "/" or NTHROOT starts: the secondary cursor when set.
  EqwCursor RangeStart(const EqwCursor& own) const { return HasSecondary() ? p_->secondary : own; }
  CEqw5Node* Take(const EqwCursor& from) { return TakeRange(from, p_->insertion, {&p_->insertion, &itemStart_}); }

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
    itemStart_ = Mark();
    Item();
    while (!EndsList()) {
      if (Is(TOKEN_SEPARATOR)) {
        Consume();
        Lower(2);
        p_->secondary.Init(nullptr, 0);
      } else if (IsCloser()) {
        if (p_->bindingLevel > 1) p_->bindingLevel = 16;
        if (Building()) {
          p_->secondary = itemStart_;
        } else {
          p_->secondary.Init(&g_analysisScratch, 0);
        }
      } else {
        Lower(2);
      }
      itemStart_ = Mark();
      const char16_t* before = p_->current.start;
      Item();
      if (p_->current.start == before) Consume();  // a token no rule takes stays text
    }
  }

  // Items up to a separator, a closer or the end of the list: one argument, cell or list element.
  void Element() {
    while (!EndsList() && !IsCloser() && !Is(TOKEN_SEPARATOR)) {
      const char16_t* before = p_->current.start;
      Item();
      if (p_->current.start == before) Consume();
    }
  }

  // Elements separated by list separators (as text), up to a closer or the end of the list.
  void Elements() {
    for (;;) {
      Element();
      if (!Is(TOKEN_SEPARATOR)) return;
      Consume();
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
      CEqw5Node* slot = nullptr;
      if (Building()) {
        slot = NewEmptySlot();
        Place(new CEqw5NodeWhere(slot));
      } else {
        Consume();
      }
      // The substitutions take their relations: the language reads a|x=2 as a where x=2.
      InSlot(slot, [&] {
        if (slot) Skip();
        Or();
        while (Is(TOKEN_RELATION)) {
          Consume();
          Or();
          Lower(8);
        }
      });
      StripSlotParentheses(slot);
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
    while (Is(TOKEN_NOT) && !HasSecondary()) {
      Consume();
      negated = true;
    }
    Term();
    // "−" between operands subtracts, as the language reads it and prints results such as 3−2*i.
    while (Is(TOKEN_PLUS_MINUS) || Is(TOKEN_NEGATE)) {
      Consume();
      Term();
      Lower(9);
    }
    if (negated) Lower(7);
  }

  // An operand right after another multiplies it (2π, 2X, (a)(b)); it belongs to the same term, so
  // that a "/" after it takes both, as the language evaluates 2π/3: (2π)/3.
  bool AtImplicitFactor() const {
    switch (p_->current.kind) {
      case TOKEN_NUMBER: case TOKEN_NAME: case TOKEN_STRING: case TOKEN_ROOT:
      case TOKEN_OPEN_PAREN: case TOKEN_OPEN_SQUARE: case TOKEN_OPEN_BRACE:
        return !HasSecondary();
      default:
        return false;
    }
  }

  void Term() {
    EqwCursor start = Mark();
    Factor();
    for (;;) {
      if (AtImplicitFactor()) {
        Factor();
        Lower(10);
        continue;
      }
      if (!Is(TOKEN_TIMES) && !Is(TOKEN_DIVIDE)) return;
      if (Is(TOKEN_TIMES) || !Building()) {
        Consume();
        Factor();
      } else {
        // Everything of the term so far is the numerator.
        CEqw5Node* numerator = Take(RangeStart(start));
        CEqw5Node* denominator = NewEmptySlot();
        Place(new CEqw5NodeFraction(numerator, denominator));
        StripSlotParentheses(numerator);
        InSlot(denominator, [&] {
          Skip();
          Factor();
        });
        StripSlotParentheses(denominator);
      }
      Lower(10);
    }
  }

  void Signs() {
    while (Is(TOKEN_PLUS_MINUS) || Is(TOKEN_NEGATE)) Consume();
  }

  void Factor() {
    bool signedFactor = false;
    while ((Is(TOKEN_PLUS_MINUS) || Is(TOKEN_NEGATE)) && !HasSecondary()) {
      Consume();
      signedFactor = true;
    }
    PowerExpression();
    if (signedFactor) Lower(11);
    while (Is(TOKEN_PRIME)) {
      Consume();
      Lower(12);
    }
  }

  void PowerExpression() {
    int32_t startIndex = static_cast<int32_t>(p_->current.start - p_->source);
    EqwCursor start = Mark();
    const char16_t* before = p_->current.start;
    RootExpression();
    if (Is(TOKEN_END) && p_->current.start != before) p_->lastOperandStart = startIndex;
    for (;;) {
      if (Is(TOKEN_POWER)) {
        CEqw5Node* slot = nullptr;
        if (Building()) {
          slot = NewEmptySlot();
          Place(new CEqw5NodePower(slot));
        } else {
          Consume();
        }
        InSlot(slot, [&] {
          if (slot) Skip();
          Signs();
          if (Deeper()) {
            PowerExpression();
            Shallower();
          }
        });
        StripSlotParentheses(slot);
        Lower(13);
      } else if (Is(TOKEN_DOT_POWER)) {
        Consume();
        Signs();
        if (Deeper()) {
          PowerExpression();
          Shallower();
        }
      } else if (Is(TOKEN_NTHROOT)) {
        CEqw5Node* index = nullptr;
        CEqw5Node* radicand = nullptr;
        if (Building()) {
          index = Take(RangeStart(start));
          TrimRowSpaces(index, false);
          radicand = NewEmptySlot();
          Place(new CEqw5NodeRoot(index, radicand));
        } else {
          Consume();
        }
        InSlot(radicand, [&] {
          if (radicand) Skip();
          Signs();
          if (Deeper()) {
            RootExpression();
            Shallower();
          }
        });
        if (Building()) {
          TrimRowSpaces(radicand, true);
          StripSlotParentheses(index);
          StripSlotParentheses(radicand);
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
    CEqw5Node* radicand = nullptr;
    if (Building()) {
      radicand = NewEmptySlot();
      Place(new CEqw5NodeRoot(radicand));
    } else {
      Consume();
    }
    InSlot(radicand, [&] {
      if (radicand) Skip();
      // A "-" that begins a number is the number's sign, as in √-4.
      while (Is(TOKEN_NEGATE) || (Is(TOKEN_PLUS_MINUS) && *p_->current.start == u'-' && StartsNumber(p_->readPosition)))
        Consume();
      if (Deeper()) {
        RootExpression();
        Shallower();
      }
    });
    StripSlotParentheses(radicand);
    Lower(14);
  }

  void Postfix() {
    Primary();
    for (;;) {
      if (Is(TOKEN_POSTFIX)) {
        Consume();
        Lower(15);
      } else if (Is(TOKEN_POWER_POSTFIX)) {
        if (Building()) {
          Place(new CEqw5NodePowerText(p_->current.start, p_->current.length));
          Skip();
        } else {
          Consume();
        }
        Lower(15);
      } else if (Is(TOKEN_UNIT)) {
        CEqw5Node* slot = nullptr;
        if (Building()) {
          slot = NewEmptySlot();
          Place(new CEqw5NodeUnit(slot));
        } else {
          Consume();
        }
        InSlot(slot, [&] {
          // The unit expression the language reads after "_" (m^2, m/s) is the unit's; a
          // bracketed one is parsed as a group.
          uint32_t units = *p_->readPosition == u'(' ? 0 : UnitExpressionLength(p_->readPosition);
          if (slot) Skip();
          if (units > 0) {
            TakeUnitExpression(units);
          } else if (Deeper()) {
            Primary();
            Shallower();
          }
        });
        StripSlotParentheses(slot);
      } else {
        return;
      }
    }
  }

  // The next units of the source, from the current token on, as text; the lexer goes on after them.
  void TakeUnitExpression(uint32_t units) {
    const char16_t* from = p_->current.start;
    if (Building()) InsertCharsAt(&p_->insertion, from, units);
    p_->linearPosition += static_cast<int32_t>(units);
    p_->readPosition = from + units;
    p_->NextToken(true);
  }

  // "(" elements ")" or "{" elements "}", the brackets as nodes.
  void BracketGroup(int32_t openType) {
    int32_t closer = openType == BRACKET_OPEN_PAREN ? TOKEN_CLOSE_PAREN : TOKEN_CLOSE_BRACE;
    if (Building()) {
      Place(new CEqw5NodeBracket(openType));
      Skip();
    } else {
      Consume();
    }
    CEqw5Node* open = Building() ? p_->insertion.node->previous : nullptr;
    InGroup([&] {
      if (Deeper()) {
        Elements();
        Shallower();
      }
    });
    if (Is(closer)) {
      CloseBracket(openType + 1);
      if (openType == BRACKET_OPEN_PAREN && open) DropAroundFraction(open);
    }
    Group();
  }

  void CloseBracket(int32_t type) {
    if (Building()) {
      Place(new CEqw5NodeBracket(type));
      Skip();
    } else {
      Consume();
    }
  }

  // "(" around exactly an empty text, a fraction and an empty text goes: the bar groups already.
  static void DropAroundFraction(CEqw5Node* open) {
    CEqw5Node* before = open->next;
    CEqw5Node* fraction = before ? before->next : nullptr;
    CEqw5Node* after = fraction ? fraction->next : nullptr;
    CEqw5Node* close = after ? after->next : nullptr;
    if (!close || TextCount(before) != 0 || TextCount(after) != 0 || before->KindCode() != EQW_KIND_TEXT ||
        after->KindCode() != EQW_KIND_TEXT || fraction->KindCode() != EQW_KIND_FRACTION || !AsBracket(close) ||
        AsBracket(close)->type != BRACKET_CLOSE_PAREN)
      return;
    delete open;
    delete before;
    delete after;
    delete close;
  }

  // One row of a matrix literal: its cells, each a row of its own parsed as an element.
  struct LiteralRow {
    std::vector<CEqw5Node*> cells;
  };

  CEqw5Node* NewCell(CEqw5Node* holder) {
    if (!holder) return nullptr;
    CEqw5Node* cell = NewEmptySlot();
    CEqw5Node::AddChild(cell, holder, -1);
    p_->insertion.Init(cell->firstChild, 0);
    return cell;
  }

  // Cells separated by list separators, the first one begun already.
  void Cells(CEqw5Node* holder) {
    for (;;) {
      Element();
      if (!Is(TOKEN_SEPARATOR)) return;
      NewCell(holder);
      Skip();
    }
  }

  // "[" cells "]", or "[[" rows "]]" with rows "[" cells "]" separated by list separators.
  void MatrixLiteral() {
    if (p_->nesting >= EQW_PARSE_NESTING_LIMIT) {
      Consume();
      Deeper();
      if (Is(TOKEN_CLOSE_SQUARE)) Consume();
      Group();
      return;
    }
    ++p_->nesting;
    EqwCursor insertion = p_->insertion;
    EqwCursor secondary = p_->secondary;
    p_->secondary.Init(nullptr, 0);
    // Each matrix row is a holder of cell rows inside the literal's holder.
    CEqw5Parser::CEqw5NodeParser* holder = Building() ? new CEqw5Parser::CEqw5NodeParser() : nullptr;
    auto newRow = [&]() -> CEqw5Node* {
      if (!holder) return nullptr;
      auto* row = new CEqw5Parser::CEqw5NodeParser();
      CEqw5Node::AddChild(row, holder, -1);
      NewCell(row);
      return row;
    };
    CEqw5Node* row = newRow();
    Skip();
    bool nested = Is(TOKEN_OPEN_SQUARE);
    int32_t closers = 0;  // the "]" that end the literal, consumed after it is placed
    if (!nested) {
      Cells(row);
      if (Is(TOKEN_CLOSE_SQUARE)) closers = 1;
    } else {
      bool bracketed = true;
      for (;;) {
        if (bracketed) Skip();
        Cells(row);
        if (!Is(TOKEN_CLOSE_SQUARE)) break;
        if (!bracketed) {
          closers = 1;
          break;
        }
        Skip();
        if (Is(TOKEN_CLOSE_SQUARE)) {
          closers = 1;
          break;
        }
        if (Is(TOKEN_SEPARATOR)) {
          row = newRow();
          Skip();
        } else if (Is(TOKEN_OPEN_SQUARE)) {
          row = newRow();
        } else {
          break;
        }
        bracketed = Is(TOKEN_OPEN_SQUARE);
      }
    }
    p_->insertion = insertion;
    p_->secondary = secondary;
    if (holder) {
      Place(MatrixOf(holder, nested));
      delete holder;
    }
    for (; closers > 0; --closers) Skip();
    Shallower();
    Group();
  }

  CEqw5Node* MatrixOf(CEqw5Node* holder, bool nested) {
    int32_t columns = 1;
    for (CEqw5Node* r = holder->firstChild; r; r = r->next) columns = std::max(columns, r->ChildCount());
    int32_t rows = nested ? holder->ChildCount() : 0;
    CEqw5NodeMatrix* m = NewMatrix(p_->style != 0, columns, rows);
    int32_t r = 0;
    for (CEqw5Node* source = holder->firstChild; source; source = source->next, ++r) {
      int32_t c = 0;
      while (CEqw5Node* cell = source->firstChild) {
        CEqw5Node* target = m->CellAt(r, c++);
        CEqw5Node::Unlink(cell);
        CEqw5Node::InsertBefore(cell, target);
        delete target;
      }
    }
    return m;
  }

  // A closer right after an unexpected one at list level.
  void StrayCloser() {
    if (!Is(TOKEN_CLOSE_SQUARE)) {
      CloseBracket(Is(TOKEN_CLOSE_PAREN) ? BRACKET_CLOSE_PAREN : BRACKET_CLOSE_BRACE);
      return;
    }
    bool doubled = *p_->readPosition == u']';
    if (Building()) {
      CEqw5Node* cell = Take(p_->secondary);
      CEqw5NodeMatrix* m = NewMatrix(p_->style != 0, 1, doubled ? 1 : 0);
      CEqw5Node* target = m->CellAt(0, 0);
      CEqw5Node::InsertBefore(cell, target);
      delete target;
      Place(m);
      Skip();
      if (doubled) Skip();
    } else {
      Consume();
      if (doubled) Consume();
    }
  }

  void String() {
    if (!Building()) {
      Consume();
      return;
    }
    const EqwToken& t = p_->current;
    uint32_t n = t.length - 1;
    if (n > 0 && t.start[t.length - 1] == u'"') --n;
    Place(new CEqw5NodeString(new CEqw5NodeLine(new CEqw5NodeText(t.start + 1, n))));
    Skip();
  }

  void Primary() {
    switch (p_->current.kind) {
      case TOKEN_OPEN_PAREN:
        BracketGroup(BRACKET_OPEN_PAREN);
        return;
      case TOKEN_OPEN_BRACE:
        BracketGroup(BRACKET_OPEN_BRACE);
        return;
      case TOKEN_OPEN_SQUARE:
        MatrixLiteral();
        return;
      case TOKEN_CLOSE_PAREN:
      case TOKEN_CLOSE_BRACE:
      case TOKEN_CLOSE_SQUARE:
        if (HasSecondary()) StrayCloser();
        return;
      case TOKEN_NUMBER:
        Consume();
        Operand();
        return;
      case TOKEN_STRING:
        String();
        Operand();
        return;
      case TOKEN_OTHER:
        Consume();
        return;
      case TOKEN_NAME: {
        EqwToken name = p_->current;
        EqwCursor nameStart = Mark();
        Consume();
        Operand();
        if (Is(TOKEN_OPEN_PAREN)) {
          Call(name, nameStart);
          Lower(16);
        }
        return;
      }
      default:
        return;
    }
  }

  // name "(" arguments ")": the brackets as nodes, and the listed names rebuilt as templates.
  void Call(const EqwToken& name, const EqwCursor& nameStart) {
    if (Building()) {
      Place(new CEqw5NodeBracket(BRACKET_OPEN_PAREN));
      Skip();
    } else {
      Consume();
    }
    std::vector<EqwCursor> marks;  // start and end of every argument
    bool parsed = false;
    InGroup([&] {
      if (!Deeper()) return;
      parsed = true;
      if (!IsCloser() && !EndsList()) {
        for (;;) {
          marks.push_back(Mark());
          Element();
          marks.push_back(Mark());
          if (!Is(TOKEN_SEPARATOR)) break;
          Consume();
        }
      }
      Shallower();
    });
    if (Is(TOKEN_CLOSE_PAREN)) CloseBracket(BRACKET_CLOSE_PAREN);
    if (!Building() || !parsed) return;
    int32_t count = static_cast<int32_t>(marks.size() / 2);
    CallTemplate kind = CallTemplateOf(name.start, name.length, count);
    if (kind == CALL_NONE) return;
    std::vector<CEqw5Node*> rows(count);
    for (int32_t i = count - 1; i >= 0; --i)
      rows[i] = TakeRange(marks[2 * i], marks[2 * i + 1], {&p_->insertion, &itemStart_});
    delete Take(nameStart);
    PlaceCallTemplate(kind, &rows, &p_->insertion);
  }

  EqwTextParser* p_;
  // The start of the current item of the statement's list (rule 3); a range that a later rule takes
  // out of the row keeps it valid.
  EqwCursor itemStart_{};
};

}  // namespace

void EqwTextParser::Run() {
  if (build) {
    root = new CEqw5NodeLine(new CEqw5NodeText());
    insertion.Init(root->firstChild, 0);
  }
  NextToken(true);
  if (current.kind == TOKEN_END) {
    bindingLevel = 17;
    lastToken = current;
  } else {
    bindingLevel = 99;
    Grammar(this).StatementList();
  }
  if (build) ApplyDepthLimit(root);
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
