// The print hooks of the built-in entries.
#include "language/cmds/print_hooks.h"

#include "language/cmds/commandtable.h"
#include "language/compiledform.h"
#include "language/printer/printer.h"
#include "language/printer/printvalues.h"
#include "numbers/containers.h"

namespace {

constexpr uint32_t CMD_NOT = 1;
constexpr uint32_t CMD_EXPORT = 44;
// On the scale of NodePrecedence, where a smaller number binds tighter: an operator of strength 2
// binds tighter than a minus sign.
constexpr int32_t NEGATION_STRENGTH = 3;

bool IsParenthesis(const CalcValue* v) {
  return v && ValueTypeOf(v) == VALUE_CALL && AsCall(v)->entry == BuiltinEntry(CMD_PAREN);
}

// Tests for 0 when n is 0 and for 1 with any other n. Only the positive kind matches, so a step of
// -1 is not taken for 1.
bool IsRealValue(const CalcValue* v, int32_t n) {
  if (!v || ValueTypeOf(v) != VALUE_REAL) return false;
  const BcdReal* x = AsReal(v);
  if (n == 0) return x->kind == BCD_KIND_POSITIVE && x->mantissa == 0;
  return x->kind == BCD_KIND_POSITIVE && x->exponent == 0 && x->mantissa == BCD_ONE_MANTISSA;
}

// Both operands of a binary operator, each in parentheses where the parser would otherwise group
// it differently: tighter-binding operands stand bare, and so do operands that already are "(".
bool PrintBinary(const CallNodeValue* call, CTextSink* sink, const char16_t* between) {
  if (call->head.count != 2) return false;
  const CommandEntry* e = call->entry;
  int32_t p = NodePrecedence(&call->head);
  // The sign of the parameter carries the grouping direction, its size the strength;
  // NodePrecedence returns the size alone.
  bool rightAssociative = e->parameter < 0;
  const CalcValue* a = call->args[0];
  const CalcValue* b = call->args[1];
  OperandShape left = ShapeOf(a, sink);
  OperandShape right = ShapeOf(b, sink);
  // A strength of -1 needs no parentheses on this ground. With p = 5, a left operand of strength 4
  // stands bare and one of 6 is enclosed; one of 5 is enclosed only for a right-associative
  // operator, which would otherwise regroup it to the right.
  bool encloseLeft = left.strength != -1 && (left.strength > p || (left.strength == p && rightAssociative));
  // A minus sign left open at the end of the left operand would take in what follows when that
  // binds tighter than NEG.
  if (left.trailingNegation && p < NEGATION_STRENGTH) encloseLeft = true;
  // A unit expression at the end of the left operand would take the operator in.
  if (left.trailingUnits) encloseLeft = true;
  // On the right, equal strength is enclosed for either grouping direction: a-(b-c) must not come
  // out as a-b-c. The oneArgument shape is exempt whatever its strength.
  bool encloseRight = right.strength != -1 && !right.oneArgument && right.strength >= p;
  // These two lines come last because they override the tests above: a "(" node prints its own
  // parentheses, and enclosing it would give ((a)).
  if (IsParenthesis(a)) encloseLeft = false;
  if (IsParenthesis(b)) encloseRight = false;
  bool operandFlag = p < 4;
  return PrintEnclosed(a, sink, encloseLeft, operandFlag) && AppendText(sink, between) &&
         PrintEnclosed(b, sink, encloseRight, operandFlag);
}

bool Part(const CallNodeValue* call, uint32_t i, CTextSink* sink) {
  // A missing argument counts as failure, so a hook given a short call stops here instead of
  // reading past the arguments.
  return i < call->head.count && PrintObject(call->args[i], sink);
}

bool MultiLine(CTextSink* sink) {
  // More than a query: it also sets the multi-line flag, which PrintBlock reads later. The
  // statement hooks therefore call it before any part prints, and the flag stays set after them.
  if (sink->formFlags & SINK_ONE_LINE) return false;
  sink->formFlags |= SINK_MULTI_LINE;
  return true;
}

// A statement sequence in multi-line form: a block prints one statement a line; anything else is
// taken as a block of one statement.
bool Sequence(const CalcValue* part, CTextSink* sink) {
  if (part && ValueTypeOf(part) == VALUE_BLOCK) return PrintObject(part, sink);
  return NewLine(sink) && PrintObject(part, sink) && AppendChar(sink, u';');
}

void Indent(CTextSink* sink, int delta) { sink->indentation = static_cast<uint16_t>(sink->indentation + delta); }

bool Word(const CallNodeValue* call, const char16_t* word, CTextSink* sink) {
  if (call->head.count == 0) return AppendText(sink, word);
  return AppendText(sink, word) && AppendChar(sink, u' ') && Part(call, 0, sink);
}

}  // namespace

int PrintInfixOperator(const CallNodeValue* call, CTextSink* sink) {
  return PrintBinary(call, sink, call->entry->name);
}

int PrintWordOperator(const CallNodeValue* call, CTextSink* sink) {
  char16_t between[16];
  const char16_t* name = call->entry->name;
  uint32_t n = 0;
  between[n++] = u' ';
  // Room for 13 units of the name: they fill places 1 to 13, the closing space goes to 14 and the
  // zero to 15, the last of the 16. A longer name is cut.
  for (; *name && n < 14; ++name) between[n++] = *name;
  between[n++] = u' ';
  between[n] = 0;
  return PrintBinary(call, sink, between);
}

int PrintPrefixFunction(const CallNodeValue* call, CTextSink* sink) {
  if (call->head.count != 1) return 0;
  bool isNot = call->entry == BuiltinEntry(CMD_NOT);
  if (isNot) {
    char16_t last = SinkLastUnit(sink);
    // At the start of the text, after a separator or after an opening bracket NOT needs no space
    // before it; elsewhere the space keeps it from running into the preceding text.
    bool bare = SinkLength(sink) == 0 || last == SinkArgumentSeparator(sink) || last == u'(' || last == u'{' ||
                last == u'[';
    if (!bare && !AppendText(sink, u" ")) return 0;
  }
  if (!AppendText(sink, call->entry->name)) return 0;
  if (isNot && !AppendChar(sink, u' ')) return 0;
  return PrintOperandFor(call->args[0], sink, OperandContext::Prefix);
}

int PrintNegation(const CallNodeValue* call, CTextSink* sink) {
  if (call->head.count != 1) return 0;
  return AppendChar(sink, u'-') && PrintOperandFor(call->args[0], sink, OperandContext::Negation);
}

int PrintPostfixOperator(const CallNodeValue* call, CTextSink* sink) {
  if (call->head.count != 1) return 0;
  return PrintOperandFor(call->args[0], sink, OperandContext::Postfix) && AppendText(sink, call->entry->name);
}

int PrintParenthesis(const CallNodeValue* call, CTextSink* sink) {
  // Parentheses are nodes of the tree, so they print even where precedence would not need them;
  // PrintBinary counts on that.
  return AppendChar(sink, u'(') && Part(call, 0, sink) && AppendChar(sink, u')');
}

int PrintQuote(const CallNodeValue* call, CTextSink* sink) {
  // For a quote entry the parameter holds the quote character, not a binding strength.
  char16_t quote = static_cast<char16_t>(call->entry->parameter);
  return AppendChar(sink, quote) && Part(call, 0, sink) && AppendChar(sink, quote);
}

int PrintArgumentOnly(const CallNodeValue* call, CTextSink* sink) { return Part(call, 0, sink); }

int PrintRange(const CallNodeValue* call, CTextSink* sink) {
  return Part(call, 0, sink) && AppendText(sink, u" .. ") && Part(call, 1, sink);
}

int PrintArrowFunction(const CallNodeValue* call, CTextSink* sink) {
  if (call->head.count != 2) return 0;
  const CalcValue* items = call->args[0];
  if (!AppendChar(sink, u'(')) return 0;
  // The list's items are written here one by one because PrintObject would put braces around them;
  // a lone parameter that is not a list takes the other branch.
  if (items && ValueTypeOf(items) == VALUE_LIST) {
    const ListValue* list = AsList(items);
    for (uint32_t i = 0; i < list->itemCount; ++i) {
      if (i && !AppendChar(sink, u',')) return 0;
      if (!PrintObject(list->items[i], sink)) return 0;
    }
  } else if (!PrintObject(items, sink)) {
    return 0;
  }
  return AppendChar(sink, u')') && AppendChar(sink, u'→') && Part(call, 1, sink);
}

int PrintReturn(const CallNodeValue* call, CTextSink* sink) { return Word(call, u"RETURN", sink); }
int PrintBreak(const CallNodeValue* call, CTextSink* sink) { return Word(call, u"BREAK", sink); }
int PrintContinue(const CallNodeValue* call, CTextSink* sink) { return Word(call, u"CONTINUE", sink); }

int PrintDeclaration(const CallNodeValue* call, CTextSink* sink) {
  // A program's private variables are EXPORT nodes without the exported mark: no keyword, so
  // that the listing compiles back to private variables.
  bool keyword = call->entry != BuiltinEntry(CMD_EXPORT) || (call->head.typeByte & CALL_FLAG_RPN);
  if (keyword && (!AppendText(sink, call->entry->name) || !AppendChar(sink, u' '))) return 0;
  // The pairs are separated by the argument separator, so that the decimal comma reads back too.
  const char16_t between[3] = {SinkArgumentSeparator(sink), u' ', 0};
  // Arguments come in pairs of name and initial value, hence the step of 2; the test on i + 1
  // keeps an unpaired last argument out.
  for (uint32_t i = 0; i + 1 < call->head.count; i += 2) {
    if (i && !AppendText(sink, between)) return 0;
    if (!PrintObject(call->args[i], sink)) return 0;
    // An initial value of 0 is left out: the pairs A, 0 and B, 5 print as "A, B:= 5".
    if (!IsRealValue(call->args[i + 1], 0) && (!AppendText(sink, u":= ") || !Part(call, i + 1, sink))) return 0;
  }
  return 1;
}

int PrintIfStatement(const CallNodeValue* call, CTextSink* sink) {
  bool hasElse = call->head.count > 2;
  if (!MultiLine(sink)) {
    return AppendText(sink, u" ") && AppendText(sink, call->entry->name) && AppendText(sink, u" ") &&
           Part(call, 0, sink) && AppendText(sink, u" THEN ") && Part(call, 1, sink) &&
           (!hasElse || (AppendText(sink, u" ELSE ") && Part(call, 2, sink))) && AppendText(sink, u" END ");
  }
  if (!NewLine(sink) || !AppendText(sink, call->entry->name) || !AppendText(sink, u" ")) return 0;
  Indent(sink, 2);
  bool ok = Part(call, 0, sink) && AppendText(sink, u" THEN") && Sequence(call->args[1], sink);
  if (ok && hasElse) ok = NewLine(sink) && AppendText(sink, u"ELSE") && Sequence(call->args[2], sink);
  // Undone whether or not the parts printed, so a failure does not shift later lines.
  Indent(sink, -2);
  return ok && NewLine(sink) && AppendText(sink, u"END");
}

int PrintCaseStatement(const CallNodeValue* call, CTextSink* sink) {
  if (call->head.count != 1 || !call->args[0] || ValueTypeOf(call->args[0]) != VALUE_BLOCK) return 0;
  const ListValue* clauses = AsList(call->args[0]);
  // The block alternates condition and statements, with an optional default at the end: 5 items
  // are 2 pairs and a default at index 4, 4 items are 2 pairs and none.
  uint32_t pairs = clauses->itemCount / 2;
  const CalcValue* fallback = (clauses->itemCount & 1) ? clauses->items[clauses->itemCount - 1] : nullptr;
  if (!MultiLine(sink)) {
    if (!AppendText(sink, u" ") || !AppendText(sink, u"CASE") || !AppendText(sink, u" ")) return 0;
    for (uint32_t i = 0; i < pairs; ++i) {
      if (!AppendText(sink, u" IF ") || !PrintObject(clauses->items[2 * i], sink) || !AppendText(sink, u" THEN ") ||
          !PrintObject(clauses->items[2 * i + 1], sink) || !AppendText(sink, u" END; "))
        return 0;
    }
    if (fallback && !PrintObject(fallback, sink)) return 0;
    return AppendText(sink, u" END ");
  }
  if (!NewLine(sink) || !AppendText(sink, u"CASE")) return 0;
  Indent(sink, 2);
  bool ok = true;
  for (uint32_t i = 0; ok && i < pairs; ++i) {
    ok = NewLine(sink) && AppendText(sink, u"IF ") && PrintObject(clauses->items[2 * i], sink) &&
         AppendText(sink, u" THEN ");
    // Leaves before the inner indentation is raised, so the single reduction after the loop is
    // enough to restore the outer level.
    if (!ok) break;
    Indent(sink, 2);
    ok = Sequence(clauses->items[2 * i + 1], sink);
    Indent(sink, -2);
    ok = ok && NewLine(sink) && AppendText(sink, u"END; ");
  }
  if (ok && fallback) ok = Sequence(fallback, sink);
  Indent(sink, -2);
  return ok && NewLine(sink) && AppendText(sink, u"END");
}

int PrintForLoop(const CallNodeValue* call, CTextSink* sink) {
  // The five arguments are the variable, start, end, step and body; the direction is in a flag,
  // not in the sign of the step.
  if (call->head.count != 5) return 0;
  const char16_t* to = (call->head.typeByte & CALL_FLAG_DOWNTO) ? u" DOWNTO " : u" TO ";
  // A step of 1 is left out, giving "FOR I FROM 1 TO 9 DO"; a step of 2 adds "STEP 2" before DO.
  bool step = !IsRealValue(call->args[3], 1);
  if (!MultiLine(sink)) {
    return AppendText(sink, u" FOR ") && Part(call, 0, sink) && AppendText(sink, u" FROM ") && Part(call, 1, sink) &&
           AppendText(sink, to) && Part(call, 2, sink) &&
           (!step || (AppendText(sink, u" STEP ") && Part(call, 3, sink))) && AppendText(sink, u" DO ") &&
           Part(call, 4, sink) && AppendText(sink, u" END ");
  }
  bool ok = NewLine(sink) && AppendText(sink, u"FOR ") && Part(call, 0, sink) && AppendText(sink, u" FROM ") &&
            Part(call, 1, sink) && AppendText(sink, to) && Part(call, 2, sink) &&
            (!step || (AppendText(sink, u" STEP ") && Part(call, 3, sink))) && AppendText(sink, u" DO");
  if (!ok) return 0;
  Indent(sink, 2);
  ok = Sequence(call->args[4], sink);
  Indent(sink, -2);
  return ok && NewLine(sink) && AppendText(sink, u"END");
}

int PrintWhileLoop(const CallNodeValue* call, CTextSink* sink) {
  if (call->head.count != 2) return 0;
  if (!MultiLine(sink)) {
    return AppendText(sink, u" WHILE ") && Part(call, 0, sink) && AppendText(sink, u" DO ") && Part(call, 1, sink) &&
           AppendText(sink, u" END ");
  }
  if (!NewLine(sink) || !AppendText(sink, u"WHILE ")) return 0;
  // Raised only after the line holding WHILE has begun, so that line keeps the outer indentation
  // and the body gets the inner one.
  Indent(sink, 2);
  bool ok = Part(call, 0, sink) && AppendText(sink, u" DO") && Sequence(call->args[1], sink);
  Indent(sink, -2);
  return ok && NewLine(sink) && AppendText(sink, u"END");
}

int PrintRepeatLoop(const CallNodeValue* call, CTextSink* sink) {
  // The body is argument 0 and the condition argument 1, the reverse of PrintWhileLoop.
  if (call->head.count != 2) return 0;
  if (!MultiLine(sink)) {
    return AppendText(sink, u" REPEAT ") && Part(call, 0, sink) && AppendText(sink, u" UNTIL ") &&
           Part(call, 1, sink) && AppendText(sink, u" END ");
  }
  if (!NewLine(sink) || !AppendText(sink, u"REPEAT ")) return 0;
  Indent(sink, 2);
  bool ok = Sequence(call->args[0], sink);
  // Lowered before UNTIL, which lines up with REPEAT and END while the body stays inside.
  Indent(sink, -2);
  return ok && NewLine(sink) && AppendText(sink, u"UNTIL ") && Part(call, 1, sink) && NewLine(sink) &&
         AppendText(sink, u"END");
}
