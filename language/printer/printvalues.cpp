/*
 * Writes numbers, strings and complex values as text into a sink, and decides where an operand
 * needs parentheses so that the text reads back as the same expression. LayoutOf picks the form of
 * a complex number; WriteComplexText writes that form and ShapeOf judges its binding from it, so a
 * change to one has to be carried into the other. PrintOperandFor chooses the parentheses and
 * PrintEnclosed writes them around PrintObject. The writers return false once the sink refuses,
 * and what was written before that stays in the sink.
 */
#include "language/printer/printvalues.h"

#include "core/stringutil.h"
#include "language/cmds/commandtable.h"
#include "language/compiledform.h"
#include "language/printer/printer.h"
#include "language/printer/printservices.h"
#include "numbers/containers.h"
#include "numbers/numbertext.h"

namespace {

constexpr char16_t IMAGINARY_UNIT = 0xE003;
constexpr char16_t ANGLE_MARK = 0x2221;
constexpr char16_t MINUS_SIGN = 0x2212;
constexpr uint32_t REAL_ROOM = 40;
constexpr uint32_t NUMBER_ROOM = 100;

// The kind is tested as well, so a value of another kind is not taken for zero whatever its
// mantissa holds.
bool IsZero(const BcdReal* x) { return x->kind == BCD_KIND_POSITIVE && x->mantissa == 0; }
bool IsNegative(const BcdReal* x) { return x->kind == BCD_KIND_NEGATIVE || x->kind == BCD_KIND_MINUS_INFINITY; }
bool IsUnit(const BcdReal* x, int8_t kind) {
  return x->kind == kind && x->exponent == 0 && x->mantissa == BCD_ONE_MANTISSA;
}

// The number flags BcdToText gets: the printer's own 0x1000 and 0x4000 are not its meaning there.
uint32_t NumberTextFlags(const CTextSink* sink) {
  return (sink->numberFlags | sink->oneShotFlags) & ~(PRINT_POLAR_DEGREES | PRINT_CAS_BARE);
}

bool WriteRealWithFlags(const BcdReal* x, CTextSink* sink, uint32_t flags) {
  // The room is asked for up front, so a fixed sink with fewer than 40 free units refuses even a
  // short number.
  if (!SinkReserve(sink, REAL_ROOM)) return false;
  char16_t text[BCD_TEXT_UNITS];
  // Clears bits 8 to 15: the low byte of the decimal mark and the exponent mark in the high half
  // go on to BcdToText.
  uint32_t separators = static_cast<uint32_t>(sink->numberFormat1) & 0xFFFF00FFu;
  if (!BcdToText(x, text, separators, sink->numberFormat2, flags)) return false;
  return AppendText(sink, text);
}

bool UsesPolarForm(uint8_t typeByte) {
  // Without the callback a polar number falls back to the rectangular layouts, which lets
  // WritePolar call it without a test.
  return (typeByte & COMPLEX_FLAG_POLAR) && CurrentPrintServices().rectangularToPolar;
}

enum class ComplexLayout { Zero, Polar, Pair, RealOnly, Unit, MinusUnit, Product, Sum };

// The order of the tests matters. Zero comes first, so a polar zero is still a plain 0, and the
// polar mark wins over the pair setting. Without pairs, 3+0i is RealOnly, 1+2i is Sum, 0+1i is
// Unit, 0-1i is MinusUnit and 0+2i is Product.
ComplexLayout LayoutOf(const BcdComplex* z, uint8_t typeByte) {
  if (IsZero(&z->re) && IsZero(&z->im)) return ComplexLayout::Zero;
  if (UsesPolarForm(typeByte)) return ComplexLayout::Polar;
  if (CurrentPrintSettings().complexPairs) return IsZero(&z->im) ? ComplexLayout::RealOnly : ComplexLayout::Pair;
  if (IsZero(&z->im)) return ComplexLayout::RealOnly;
  if (!IsZero(&z->re)) return ComplexLayout::Sum;
  if (IsUnit(&z->im, BCD_KIND_POSITIVE)) return ComplexLayout::Unit;
  if (IsUnit(&z->im, BCD_KIND_NEGATIVE)) return ComplexLayout::MinusUnit;
  return ComplexLayout::Product;
}

bool WritePolar(const BcdComplex* z, uint8_t typeByte, CTextSink* sink, uint32_t flags) {
  int32_t mode = (sink->numberFlags & PRINT_POLAR_DEGREES) ? ANGLE_DEGREES : CurrentPrintSettings().angleMode;
  // A degree-minute-second angle is computed in degrees whatever the mode; NUMBER_DMS below then
  // changes just the way it is written.
  if (typeByte & COMPLEX_FLAG_DMS_ANGLE) mode = ANGLE_DEGREES;
  BcdReal modulus, angle;
  if (!CurrentPrintServices().rectangularToPolar(z, mode, &modulus, &angle)) return false;
  // A zero angle leaves the modulus alone, without parentheses even when pairs are on.
  if (IsZero(&angle)) return WriteRealWithFlags(&modulus, sink, flags);
  bool pairs = CurrentPrintSettings().complexPairs;
  if (pairs && !AppendChar(sink, u'(')) return false;
  if (!WriteRealWithFlags(&modulus, sink, flags) || !AppendChar(sink, ANGLE_MARK)) return false;
  uint32_t angleFlags = flags | ((typeByte & COMPLEX_FLAG_DMS_ANGLE) ? NUMBER_DMS : 0);
  if (!WriteRealWithFlags(&angle, sink, angleFlags)) return false;
  return !pairs || AppendChar(sink, u')');
}

bool IsParenthesisCall(const CalcValue* v) {
  return ValueTypeOf(v) == VALUE_CALL && AsCall(v)->entry == BuiltinEntry(CMD_PAREN);
}

bool IsPrefixCall(const CalcValue* v) {
  if (ValueTypeOf(v) != VALUE_CALL) return false;
  const CommandEntry* e = AsCall(v)->entry;
  return e == BuiltinEntry(CMD_NEG) || e == BuiltinEntry(CMD_SQRT) || e == BuiltinEntry(1);  // NEG, √, NOT
}

}  // namespace

bool WriteRealText(const BcdReal* x, CTextSink* sink) { return WriteRealWithFlags(x, sink, NumberTextFlags(sink)); }

bool WriteIntegerText(const CalcValue* v, CTextSink* sink) {
  if (!SinkReserve(sink, NUMBER_ROOM)) return false;
  PrintSettings settings = CurrentPrintSettings();
  int32_t width = IntegerWidth(v);
  uint32_t bitsWide = static_cast<uint32_t>(width < 0 ? -width : width);
  if (bitsWide == 0 || bitsWide > 64) bitsWide = 64;
  uint64_t bits = AsInteger(v)->bits;
  // A shift by 64 is undefined in C++, so the full width gets its mask separately.
  uint64_t mask = bitsWide == 64 ? ~uint64_t{0} : (uint64_t{1} << bitsWide) - 1;
  bool negative = width < 0 && ((bits >> (bitsWide - 1)) & 1);
  // For width -8 and bits 0xFE, bit 7 is set, so the value is negative and its magnitude is (0 -
  // 0xFE) & 0xFF = 2. In hex it prints as # minus 2, then :-8 if the setting has another width,
  // then h.
  uint64_t magnitude = negative ? (0 - bits) & mask : bits & mask;
  uint8_t base = IntegerBaseOf(v);
  // An integer without a usable base of its own follows the Base setting.
  if (base == 0 || base > BASE_CODE_HEX) base = settings.baseCode;
  static constexpr uint32_t kRadix[] = {16, 2, 8, 10, 16};
  static constexpr char16_t kLetter[] = {u'h', u'b', u'o', u'd', u'h'};
  uint32_t radix = kRadix[base];
  char16_t digits[66];
  int n = 0;
  // Digits come out lowest first and are written back in reverse; the loop runs once even for
  // zero, so 0 still gets a digit. Binary needs at most 64 of the 66 places.
  do {
    digits[n++] = u"0123456789ABCDEF"[magnitude % radix];
    magnitude /= radix;
  } while (magnitude);
  if (!AppendChar(sink, u'#')) return false;
  if (negative && !AppendChar(sink, MINUS_SIGN)) return false;
  while (n) if (!AppendChar(sink, digits[--n])) return false;
  // The width is written when it differs from the setting, because a reader would otherwise assume
  // the setting's width.
  if (width != settings.bits) {
    char16_t number[16];
    if (!AppendChar(sink, u':') || !AppendText(sink, SignedToWide(width, number, 10))) return false;
  }
  return AppendChar(sink, kLetter[base]);
}

bool WriteStringText(const CalcValue* v, CTextSink* sink) {
  const StringValue* s = AsString(v);
  if (!AppendChar(sink, u'"')) return false;
  for (uint32_t i = 0; i < s->length; ++i) {
    // A quote inside the string is doubled, so a"b is written as "a""b". The loop goes by length,
    // so a zero unit does not end the text.
    if (s->text[i] == u'"' && !AppendChar(sink, u'"')) return false;
    if (!AppendChar(sink, s->text[i])) return false;
  }
  return AppendChar(sink, u'"');
}

bool WriteComplexText(const BcdComplex* z, uint8_t typeByte, CTextSink* sink) {
  if (!SinkReserve(sink, NUMBER_ROOM)) return false;
  // The parts stand next to other signs, so a fraction among them gets its own parentheses.
  uint32_t flags = NumberTextFlags(sink) | PRINT_OPERAND;
  switch (LayoutOf(z, typeByte)) {
    case ComplexLayout::Zero:
      return AppendChar(sink, u'0');
    case ComplexLayout::Polar:
      return WritePolar(z, typeByte, sink, flags);
    case ComplexLayout::Pair:
      // The pair is always written with a comma.
      return AppendChar(sink, u'(') && WriteRealWithFlags(&z->re, sink, flags) && AppendChar(sink, u',') &&
             WriteRealWithFlags(&z->im, sink, flags) && AppendChar(sink, u')');
    case ComplexLayout::RealOnly:
      return WriteRealWithFlags(&z->re, sink, flags);
    default:
      break;
  }
  // Unit, MinusUnit, Product and Sum come here. A Sum may have an imaginary part of exactly one,
  // which is why the unit test is made again: 3+1i ends in the bare imaginary unit, without "1*".
  bool realShown = !IsZero(&z->re);
  if (realShown && !WriteRealWithFlags(&z->re, sink, flags)) return false;
  if (IsUnit(&z->im, BCD_KIND_POSITIVE) || IsUnit(&z->im, BCD_KIND_NEGATIVE)) {
    if (z->im.kind == BCD_KIND_NEGATIVE) {
      if (!AppendChar(sink, u'-')) return false;
    } else if (realShown && !AppendChar(sink, u'+')) {
      return false;
    }
    return AppendChar(sink, IMAGINARY_UNIT);
  }
  // A negative part brings its own minus sign, so a plus is added for the others alone.
  if (realShown && !IsNegative(&z->im) && !AppendChar(sink, u'+')) return false;
  return WriteRealWithFlags(&z->im, sink, flags) && AppendChar(sink, u'*') && AppendChar(sink, IMAGINARY_UNIT);
}

// A larger strength number binds more loosely. The flags describe the right end of the text, so
// the function follows the last operand down until something closes it.
OperandShape ShapeOf(const CalcValue* v, const CTextSink* sink) {
  OperandShape none{-1, false, false, false};
  OperandShape negation{3, true, true, false};
  if (!v) return none;
  switch (ValueTypeOf(v)) {
    case VALUE_REAL:
      return IsNegative(AsReal(v)) ? negation : none;
    case VALUE_COMPLEX: {
      const BcdComplex* z = AsComplex(v);
      switch (LayoutOf(z, v->typeByte)) {
        case ComplexLayout::RealOnly:
          return IsNegative(&z->re) ? negation : none;
        case ComplexLayout::MinusUnit:
          return negation;
        case ComplexLayout::Product:
          return {3, false, false, false};
        case ComplexLayout::Sum:
          return {4, false, false, false};
        default:
          return none;
      }
    }
    case VALUE_UNITS: {
      // The number before "_" is enclosed unless it is a plain non-negative real.
      OperandShape units = none;
      units.trailingUnits = true;
      return units;
    }
    case VALUE_CALL: {
      const CallNodeValue* call = AsCall(v);
      if (call->entry == BuiltinEntry(CMD_NEG) || IsPrefixCall(v)) {
        // "-" and the prefixes print their operand bare unless it is an infix call or complex.
        const CalcValue* a = v->count ? call->args[0] : nullptr;
        // This mirrors PrintOperandFor: a complex or infix operand is put in parentheses there,
        // and what ends in a parenthesis leaves nothing open.
        bool bare = a && ValueTypeOf(a) != VALUE_COMPLEX && !IsInfixCall(a);
        OperandShape inner = bare ? ShapeOf(a, sink) : none;
        if (call->entry == BuiltinEntry(CMD_NEG)) {
          negation.trailingUnits = inner.trailingUnits;
          return negation;
        }
        // √ and NOT enclose a negative operand, so no minus sign stays open after them.
        return {NodePrecedence(v), true, false, inner.trailingUnits};
      }
      int32_t strength = NodePrecedence(v);
      if (strength < 0) return none;
      if (!IsInfixCall(v) || call->head.count != 2) return {strength, call->head.count == 1, false, false};
      // An infix call ends with its right operand; what is open there stays open.
      const CalcValue* right = call->args[1];
      OperandShape r = ShapeOf(right, sink);
      // The right operand is enclosed when it binds no tighter than this operator. With strength 4
      // on both sides, as in a-(b-c), 4 >= 4 encloses it and nothing stays open; an operand of
      // strength 3 stays bare and passes its open end on.
      bool rightEnclosed = !IsParenthesisCall(right) && r.strength != -1 && !r.oneArgument && r.strength >= strength;
      if (rightEnclosed) return {strength, false, false, false};
      return {strength, false, r.trailingNegation, r.trailingUnits};
    }
    default:
      return none;
  }
}

// Complex numbers and infix calls are enclosed in each context, the rest by what follows or
// precedes. A negative number before a postfix mark needs it, since -2! would read as the negation
// of 2!. A null operand goes on to PrintObject without parentheses.
bool PrintOperandFor(const CalcValue* v, CTextSink* sink, OperandContext context) {
  bool enclose = false;
  if (v) {
    uint8_t type = ValueTypeOf(v);
    if (type == VALUE_COMPLEX || IsInfixCall(v)) enclose = true;
    bool negativeNumber = type == VALUE_REAL && IsNegative(AsReal(v));
    if (context == OperandContext::Postfix && (IsPrefixCall(v) || negativeNumber || type == VALUE_UNITS))
      enclose = true;
    if (context == OperandContext::Prefix &&
        (negativeNumber || (type == VALUE_CALL && AsCall(v)->entry == BuiltinEntry(CMD_NEG))))
      enclose = true;
    if (context == OperandContext::Units && (negativeNumber || type == VALUE_CALL)) enclose = true;
  }
  return PrintEnclosed(v, sink, enclose, true);
}

bool PrintOperand(const CalcValue* value, CTextSink* sink) {
  return PrintOperandFor(value, sink, OperandContext::Negation);
}

bool PrintEnclosed(const CalcValue* value, CTextSink* sink, bool enclose, bool operandFlag) {
  // A parenthesis call prints its own pair, so a second one is left out.
  if (enclose && value && IsParenthesisCall(value)) enclose = false;
  if (enclose && !AppendChar(sink, u'(')) return false;
  // The flag holds for the next value alone, so it is set right before that value is printed.
  if (operandFlag) sink->oneShotFlags |= PRINT_OPERAND;
  if (!PrintObject(value, sink)) return false;
  return !enclose || AppendChar(sink, u')');
}

int32_t NodePrecedence(const CalcValue* v) {
  if (!v || ValueTypeOf(v) != VALUE_CALL) return -1;
  const CommandEntry* e = AsCall(v)->entry;
  int32_t number = CommandEntryNumber(e);
  if (number < 0) return -1;
  // Operators have the numbers below PRECEDENCE_OPERATOR_COUNT; assignment lies outside that range
  // and is let in by itself.
  if (number >= static_cast<int32_t>(PRECEDENCE_OPERATOR_COUNT) && static_cast<uint32_t>(number) != KEYWORD_ASSIGN)
    return -1;
  // The sign of the parameter is not part of the strength: -4 and 4 both give 4.
  return e->parameter < 0 ? -e->parameter : e->parameter;
}

bool IsInfixCall(const CalcValue* v) {
  if (!v || ValueTypeOf(v) != VALUE_CALL) return false;
  int32_t number = CommandEntryNumber(AsCall(v)->entry);
  // Operators 0 to 5 have a strength in NodePrecedence but do not count as infix.
  return (number >= 6 && number < static_cast<int32_t>(PRECEDENCE_OPERATOR_COUNT)) ||
         static_cast<uint32_t>(number) == KEYWORD_ASSIGN;
}
