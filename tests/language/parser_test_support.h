// Helpers of the parser and printer tests: a structural dump of compiled trees, parsing and
// printing shortcuts, and stand-ins for the services other subsystems install (polar conversion
// through doubles, a three-unit table).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/memory.h"
#include "core/stringutil.h"
#include "language/cmds/commandtable.h"
#include "language/compiledform.h"
#include "language/parser/parser.h"
#include "language/parser/parserservices.h"
#include "language/printer/printer.h"
#include "language/printer/printservices.h"
#include "language_test_util.h"
#include "numbers/containers.h"
#include "numbers/conversions.h"
#include "numbers/numbertext.h"
#include "numbers/valueconversions.h"

namespace langtest {

// Gives the parser and printer tests their common tools: building values, printing and parsing
// them, and turning trees into comparable text. Dump shows a tree as it stands, while Canon first
// folds numbers and brackets so that a tree and its reparsed print can be equal. Parsed owns a
// parse result together with the text it came from. ServicesScope installs the polar and unit
// helpers, which must be in place before a test parses or prints values that need them. Narrow
// turns UTF-16 into UTF-8 for readable failure messages.
inline std::string Narrow(const std::u16string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    uint32_t c = s[i];
    // A high surrogate joins the unit after it: D83D DE00 gives 10000 + (3D << 10) + 200 = 1F600
    // in hex. The ++i consumes the second unit. A high surrogate at the very end has no partner
    // and goes out as three bytes.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size()) c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      // For é, E9 in hex, the top bits give C0 | 3 = C3 and the low six give 80 | 29 = A9.
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += char(0xE0 | (c >> 12));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xF0 | (c >> 18));
      out += char(0x80 | ((c >> 12) & 0x3F));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Copies the printer's buffer into a string and frees it, so callers have nothing to release. A
// null result becomes "<null>" and shows up as a plain mismatch.
inline std::u16string Printed(const CalcValue* v) {
  char16_t* text = ObjectToText(v, -1, -1, -1);
  std::u16string s = text ? text : u"<null>";
  MemFree(text);
  return s;
}

// The tree as nested calls: entry[args], "(" nodes kept, flags !rpn and !down, leaves printed.
inline std::u16string Dump(const CalcValue* v) {
  if (!v) return u"<null>";
  std::u16string out;
  switch (ValueTypeOf(v)) {
    case VALUE_CALL: {
      const CallNodeValue* call = AsCall(v);
      // A call without a command entry is bound by name; the @ keeps it apart from a built-in
      // command with the same name.
      out = call->entry ? std::u16string(call->entry->name) : u"@" + Printed(call->name);
      if (v->typeByte & CALL_FLAG_RPN) out += u"!rpn";
      if (v->typeByte & CALL_FLAG_DOWNTO) out += u"!down";
      if (v->count) {
        out += u"[";
        for (uint32_t i = 0; i < v->count; ++i) out += (i ? u" " : u"") + Dump(call->args[i]);
        out += u"]";
      }
      return out;
    }
    case VALUE_LIST:
    // Blocks and lists are both read through ListValue, so the prefix is what tells them apart in
    // the dump.
    case VALUE_BLOCK: {
      const ListValue* l = AsList(v);
      out = ValueTypeOf(v) == VALUE_BLOCK ? u"block{" : u"{";
      for (uint32_t i = 0; i < l->itemCount; ++i) out += (i ? u" " : u"") + Dump(l->items[i]);
      return out + u"}";
    }
    case VALUE_NAME:
      // The leading quote mark separates a name value from a call that prints the same.
      return u"'" + Printed(v);
    case VALUE_FUNCTION: {
      out = u"fn";
      if (v->typeByte & FUNCTION_FLAG_EXPORTED) out += u"!export";
      if (v->typeByte & FUNCTION_FLAG_KEY) out += u"!key";
      out += u":";
      // The names are read by index until the first null, so no count is needed.
      for (uint32_t k = 0; FunctionDefinitionName(v, k); ++k) out += (k ? u"," : u"") + std::u16string(FunctionDefinitionName(v, k));
      return out + u"=" + Dump(AsFunction(v)->body);
    }
    case VALUE_UNITS:
      // The length of the unit text comes from v->count, not from a terminator.
      return u"units[" + Dump(AsUnits(v)->value) + u" " + std::u16string(AsUnits(v)->text, v->count) + u"]";
    default:
      return Printed(v);
  }
}

// Keeps a private copy of the text because at points into it, and destroys the value at the end of
// the scope. Copying is deleted: two objects would destroy the same value, and at would point into
// the other object's text.
struct Parsed {
  CalcValue* value = nullptr;
  const char16_t* at = nullptr;
  Parsed(const std::u16string& text, int32_t mode = PARSE_ALGEBRAIC, const void* app = nullptr,
         IdentifierCallback cb = nullptr, void* data = nullptr)
      : text_(text) {
    // Parses text_ and not the argument, so that Offset can subtract text_.c_str() from at. text_
    // is initialized before this body runs, although it is declared last.
    value = ParseText(text_.c_str(), &at, app, cb, data, mode);
  }
  ~Parsed() { ValueDestroyIfUnused(value); }
  Parsed(const Parsed&) = delete;
  Parsed& operator=(const Parsed&) = delete;
  // Gives -1 when the parse left no position.
  int32_t Offset() const { return at ? static_cast<int32_t>(at - text_.c_str()) : -1; }
  std::u16string text_;
};

// Any non-null context makes text program text.
inline const void* ProgramContext() {
  static const int context = 0;
  return &context;
}

// Polar conversion through doubles, rounded to 12 digits.
inline bool TestPolarToRectangular(const BcdReal* modulus, const BcdReal* angle, int32_t mode, BcdComplex* out) {
  double r = BcdToDouble(modulus);
  double a = BcdToDouble(angle);
  // Degrees and gradians are scaled to radians for cos and sin; another mode is taken as radians
  // already.
  if (mode == ANGLE_DEGREES) a = a * M_PI / 180;
  if (mode == ANGLE_GRADIANS) a = a * M_PI / 200;
  DoubleToBcd(r * std::cos(a), &out->re);
  DoubleToBcd(r * std::sin(a), &out->im);
  BcdRound12(0, &out->re, 0);
  BcdRound12(0, &out->im, 0);
  return true;
}
inline bool TestRectangularToPolar(const BcdComplex* z, int32_t mode, BcdReal* modulus, BcdReal* angle) {
  double x = BcdToDouble(&z->re), y = BcdToDouble(&z->im);
  // atan2 covers all four quadrants, from -π to π. For 0+2i in degrees the modulus is 2 and the
  // angle 90, which the printer table shows as 2∡90.
  double a = std::atan2(y, x);
  if (mode == ANGLE_DEGREES) a = a * 180 / M_PI;
  if (mode == ANGLE_GRADIANS) a = a * 200 / M_PI;
  DoubleToBcd(std::hypot(x, y), modulus);
  DoubleToBcd(a, angle);
  BcdRound12(0, modulus, 0);
  BcdRound12(0, angle, 0);
  // Drop the noise of the double route below 1E-10.
  if (std::fabs(a) < 1e-10) *angle = kBcdZero;
  return true;
}

// Units m (1), s (2) and kg (3), each with an optional ^digit, joined by '*'.
inline uint32_t TestScanUnits(const char16_t* text, int8_t* factors, int32_t* byteCount, int32_t capacity) {
  static const char16_t* const kUnits[] = {u"m", u"s", u"kg"};
  uint32_t n = 0;
  *byteCount = 0;
  // Each round reads one unit and stores three bytes: 0, the unit's number and its exponent.
  // "kg*m^2" gives 0,3,1 and 0,1,2, a byte count of 6 and a return value of 6 characters read.
  for (;;) {
    int found = -1;
    uint32_t length = 0;
    for (int u = 2; u >= 0; --u) {
      uint32_t l = static_cast<uint32_t>(WideLength(kUnits[u]));
      // Compares no more characters than the text still has, so a short rest does not read past
      // the terminator.
      if (std::u16string(text + n, WideLengthSafe(text + n) < l ? WideLengthSafe(text + n) : l) == kUnits[u]) {
        found = u;
        length = l;
        break;
      }
    }
    // Returns 0 when no unit is found or three more bytes do not fit, even after earlier units
    // were stored. *byteCount may then be above 0, so callers must go by the return value.
    if (found < 0 || *byteCount + 3 > capacity) return 0;
    n += length;
    int8_t exponent = 1;
    // Takes a single digit from 1 to 9. With anything else after it the ^ stays unread and the
    // exponent is 1.
    if (text[n] == u'^' && text[n + 1] >= u'1' && text[n + 1] <= u'9') {
      exponent = static_cast<int8_t>(text[n + 1] - u'0');
      n += 2;
    }
    factors[(*byteCount)++] = 0;
    factors[(*byteCount)++] = static_cast<int8_t>(found + 1);
    factors[(*byteCount)++] = exponent;
    // A * belongs to the units when a unit's first letter follows. In "m*A" the scan stops after m
    // with 1 and leaves "*A" to the parser as a product.
    if (text[n] != u'*' || !(text[n + 1] == u'm' || text[n + 1] == u's' || text[n + 1] == u'k')) return n;
    ++n;
  }
}

// Installs the stand-ins for the test's lifetime.
class ServicesScope {
 public:
  ServicesScope() {
    ParserServices p{};
    p.polarToRectangular = TestPolarToRectangular;
    p.scanUnits = TestScanUnits;
    SetParserServices(&p);
    PrintServices q{};
    q.rectangularToPolar = TestRectangularToPolar;
    SetPrintServices(&q);
  }
  // Runs on an early return from an ASSERT too. It passes null whatever was installed meanwhile,
  // so a test that swaps services under this scope needs no cleanup of its own.
  ~ServicesScope() {
    SetParserServices(nullptr);
    SetPrintServices(nullptr);
  }
};

// Decimal comma: bit 0 of the number-format word.
inline void UseDecimalComma(bool on) { SetCurrentNumberFormatWord(on ? 1 : 0); }

}  // namespace langtest

namespace langtest {

// ---- Tree builders: each returns a new value (count 0) that the caller owns ----

inline const CommandEntry* EntryNamed(const char16_t* name) {
  // Entries without a name are skipped and the first match wins.
  for (const CommandEntry& e : BuiltinEntries())
    if (e.name && std::u16string(e.name) == name) return &e;
  // Op hands this null on to MakeCallNode unchecked, so names given to the builders must be
  // spelled exactly as in the table.
  return nullptr;
}

// Reads with '.' as the mark whatever the current number format is, so test data is written the
// same way in comma mode. The value is rounded to 12 digits.
inline CalcValue* Real(const char* text) {
  BcdReal x;
  ParseBcdText(text, &x, nullptr, 1, '.', 0);
  BcdRound12(0, &x, 0);
  return BcdToObject(&x, 0, 1);
}

// re and im are rectangular parts even when form asks for polar output: Complex("0", "2", 2) is
// 0+2i and prints as 2∡90 in degrees. Unlike in Real, the parts are not rounded here.
inline CalcValue* Complex(const char* re, const char* im, uint32_t form = 0) {
  BcdComplex z;
  ParseBcdText(re, &z.re, nullptr, 1, '.', 0);
  ParseBcdText(im, &z.im, nullptr, 1, '.', 0);
  return NewComplex(&z, form);
}

inline CalcValue* Var(char16_t letter) { return MakeCallNode(FindCommandByChar(letter), nullptr, 0); }

inline CalcValue* Op(const CommandEntry* e, std::initializer_list<CalcValue*> args) {
  // MakeCallNode gets a pointer to changeable elements, which an initializer list does not offer,
  // hence the copy.
  std::vector<CalcValue*> a(args);
  return MakeCallNode(e, a.data(), static_cast<int32_t>(a.size()));
}
inline CalcValue* Op(const char16_t* name, std::initializer_list<CalcValue*> args) {
  return Op(EntryNamed(name), args);
}

inline CalcValue* Str(const std::u16string& s) { return NewStringFromTextN(s.c_str(), static_cast<int32_t>(s.size()), false); }

inline CalcValue* Name(const char16_t* s) { return NewNameValue(s, -1); }

inline CalcValue* Units(CalcValue* value, const char16_t* text) {
  int8_t factors[96];
  int32_t bytes = 0;
  // n is the length of the part that was read, so text after the last unit does not get into the
  // value. The 96 bytes hold 32 units.
  uint32_t n = TestScanUnits(text, factors, &bytes, 96);
  return NewUnitValue(text, static_cast<int32_t>(n), factors, bytes, value);
}

}  // namespace langtest

namespace langtest {

// ---- Equality up to what printing and parsing may change ----
// "(" nodes vanish; NEG of a number is the negative number; a complex leaf equals its a+b·i tree;
// an integer of the default base equals one with the base letter of the Base setting.

struct CanonNumber {
  // The flag beside z is needed because a complex leaf such as -2+0i has a zero imaginary part and
  // is still complex. Canon leaves the flag out of its text, so that leaf equals the real -2 it
  // prints as.
  BcdComplex z;
  bool imaginary;  // has an imaginary part in its form
};

inline bool IsImaginaryUnit(const CalcValue* v) {
  if (ValueTypeOf(v) != VALUE_CALL || v->count != 0 || !AsCall(v)->entry) return false;
  std::u16string n = AsCall(v)->entry->name;
  return n == u"i" || n == u"\uE003";
}

// Folds a tree that spells a number into that number, working from the leaves up. On false, out is
// left untouched, and Canon writes the tree as a call instead.
inline bool NumberOf(const CalcValue* v, CanonNumber* out) {
  if (!v) return false;
  switch (ValueTypeOf(v)) {
    case VALUE_REAL:
      out->z.re = *AsReal(v);
      out->z.im = kBcdZero;
      out->imaginary = false;
      return true;
    case VALUE_COMPLEX:
      out->z = *AsComplex(v);
      out->imaginary = true;
      return true;
    case VALUE_CALL:
      break;
    default:
      return false;
  }
  const CallNodeValue* call = AsCall(v);
  if (IsImaginaryUnit(v)) {
    out->z.re = kBcdZero;
    out->z.im = kBcdOne;
    out->imaginary = true;
    return true;
  }
  if (!call->entry) return false;
  std::u16string name = call->entry->name;
  CanonNumber a, b;
  // Brackets pass the number through and NEG flips both parts, so NEG(3) and the literal -3 end up
  // equal.
  if (v->count == 1 && (name == u"(" || name == u"NEG") && NumberOf(call->args[0], &a)) {
    if (name == u"NEG") {
      BcdNegate(&a.z.re);
      BcdNegate(&a.z.im);
    }
    *out = a;
    return true;
  }
  if (v->count != 2 || !NumberOf(call->args[0], &a) || !NumberOf(call->args[1], &b)) return false;
  // A real times a pure imaginary number: 3*i becomes 0+3i.
  if (name == u"*" && !a.imaginary && b.imaginary && BcdIsZero(&b.z.re)) {
    out->z.re = kBcdZero;
    BcdMul(&a.z.re, &b.z.im, &out->z.im);
    out->imaginary = true;
    return true;
  }
  bool minus = name == u"-" || name == u"\u2212";
  // Joins a real left side and a pure imaginary right side: in 2-3*i the right side is already
  // 0+3i, and the minus makes it 2-3i. A sum of two reals is not folded, otherwise 1+2 would equal
  // 3 and a wrongly parsed tree could pass.
  if ((name == u"+" || minus) && !a.imaginary && b.imaginary && BcdIsZero(&b.z.re)) {
    out->z.re = a.z.re;
    out->z.im = b.z.im;
    if (minus) BcdNegate(&out->z.im);
    out->imaginary = true;
    return true;
  }
  return false;
}

// Works on a copy rounded to 12 digits, so that differences past them do not count. Mark and
// exponent letter are passed in, which makes the key the same in point and comma mode.
inline std::u16string RealKey(const BcdReal* x) {
  char16_t text[BCD_TEXT_UNITS];
  BcdReal y = *x;
  BcdRound12(0, &y, 0);
  if (!BcdToText(&y, text, '.' | (uint32_t{'E'} << 16), 0x000F3F0F, 2)) return u"?";
  return text;
}

inline std::u16string Canon(const CalcValue* v) {
  if (!v) return u"<null>";
  CanonNumber n;
  // Must come before the switch: a NEG or a+b·i tree is a call and would otherwise be written as
  // one, unlike the leaf it has to match.
  if (NumberOf(v, &n)) return u"n(" + RealKey(&n.z.re) + u"," + RealKey(&n.z.im) + u")";
  switch (ValueTypeOf(v)) {
    case VALUE_INTEGER: {
      uint8_t base = IntegerBaseOf(v);
      // Base 0 stands for the current setting. The integer 10 of width 32 prints as #Ah there and
      // is read back with base 4; both sides give "#a:32:4".
      if (base == 0) base = CurrentPrintSettings().baseCode;
      char buffer[64];
      std::snprintf(buffer, sizeof buffer, "#%llx:%d:%d", static_cast<unsigned long long>(AsInteger(v)->bits),
                    IntegerWidth(v), base);
      std::u16string out;
      for (const char* p = buffer; *p; ++p) out += char16_t(*p);
      return out;
    }
    case VALUE_CALL: {
      const CallNodeValue* call = AsCall(v);
      if (call->entry && std::u16string(call->entry->name) == u"(" && v->count == 1) return Canon(call->args[0]);
      std::u16string out = call->entry ? std::u16string(call->entry->name) : u"@" + Printed(call->name);
      // The top two bits of the type byte are added as a digit from 1 to 3, so calls that differ
      // in these flags do not compare equal.
      if (v->typeByte & 0xC0) out += u"!" + std::u16string(1, char16_t(u'0' + (v->typeByte >> 6)));
      out += u"[";
      for (uint32_t i = 0; i < v->count; ++i) out += (i ? u" " : u"") + Canon(call->args[i]);
      return out + u"]";
    }
    case VALUE_LIST:
    case VALUE_BLOCK: {
      const ListValue* l = AsList(v);
      std::u16string out = ValueTypeOf(v) == VALUE_BLOCK ? u"block{" : u"{";
      for (uint32_t i = 0; i < l->itemCount; ++i) out += (i ? u" " : u"") + Canon(l->items[i]);
      return out + u"}";
    }
    case VALUE_UNITS:
      return u"units[" + Canon(AsUnits(v)->value) + u" " + std::u16string(AsUnits(v)->text, v->count) + u"]";
    case VALUE_FUNCTION: {
      // The top three bits of the type byte become a digit from 0 to 7, so a difference in the
      // function's flags shows.
      std::u16string out = u"fn" + std::u16string(1, char16_t(u'0' + (v->typeByte >> 5))) + u":";
      for (uint32_t k = 0; FunctionDefinitionName(v, k); ++k) out += std::u16string(FunctionDefinitionName(v, k)) + u",";
      return out + u"=" + Canon(AsFunction(v)->body);
    }
    default:
      return Dump(v);
  }
}

}  // namespace langtest
