// Integer base and bit commands: the edge cases one a row through the language, and a seeded
// sweep of random 64-bit values over every width checked against Python integers.
#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <random>

#include "interpreter_support.h"
#include "runner/langrunner.h"
#include "core/memory.h"
#include "language/cmds/handlers_bit.h"
#include "language/printer/printer.h"
#include "tests/support/oracle.h"

namespace langtest {
namespace {

// Both strings are compared after conversion to UTF-8, so `expected` must match the printed text
// exactly: negative numbers use the printer's U+2212 minus, while a signed width after the colon
// keeps the ASCII hyphen. A failing line is expected as "error" and its number.
struct BitCase {
  const char16_t* line;
  const char16_t* expected;
};

// A negative width means signed. Widths run from -63 to 64 without 0, hence error 24 for 0, 65 and
// -64. SETBITS of 255 to -4 keeps the low bits 1111, which read as −1. BITSL of 129 at width 8
// gives 0x102, cut to 2. A negative count reverses the shift, so BITSR of 128 by -1 becomes 256
// and is cut to 0.
const BitCase kBitCases[] = {
    {u"GETBITS(R→B(5,-8))", u"−8"},
    {u"GETBASE(5)", u"error 24"},
    {u"GETBITS(5)", u"error 24"},
    {u"SETBITS(R→B(255,8),4)", u"#F:4h"},
    {u"SETBITS(R→B(255,8),-4)", u"#−1:-4h"},
    {u"SETBITS(R→B(255,8),0)", u"error 24"},
    {u"SETBITS(R→B(255,8),65)", u"error 24"},
    {u"SETBITS(R→B(255,8),-64)", u"error 24"},
    {u"R→B(300,8)", u"#2C:8h"},
    {u"R→B(-1,8)", u"#FF:8h"},
    {u"R→B(-1,-8)", u"#−1:-8h"},
    {u"R→B(1,8,5)", u"error 24"},
    {u"R→B(\"a\")", u"error 24"},
    {u"B→R(R→B(-1,64))", u"1.84467440737ᴇ19"},
    {u"B→R(R→B(-1,-8))", u"−1"},
    {u"B→R(R→B(255,8))", u"255"},
    // Ties at the twelfth digit go away from zero, from the exact value.
    {u"B→R(#1000000000005:64d)", u"1000000000010"},
    {u"B→R(#−1000000000005:-63d)", u"−1000000000010"},
    {u"B→R(#1000000000015:64d)", u"1000000000020"},
    {u"B→R(#1234567890124950:64d)", u"1234567890120000"},
    {u"BITAND(12,10)", u"8"},
    {u"BITAND(R→B(12,8),R→B(10,8))", u"#8:8h"},
    {u"BITOR(12,10,1)", u"15"},
    {u"BITXOR(12,10)", u"6"},
    {u"BITAND(12,\"a\")", u"error 47"},
    {u"BITNOT(0)", u"549755813887"},
    {u"BITNOT(R→B(0,8))", u"#FF:8h"},
    {u"BITSL(R→B(129,8),1)", u"#2:8h"},
    {u"BITSR(R→B(-128,-8),1)", u"#−40:-8h"},
    {u"BITSR(R→B(128,8),-1)", u"#0:8h"},
    {u"BITSL(3)", u"6"},
    {u"BITSL(1,64)", u"0"},
    {u"BITSR(R→B(-5,-63),70)", u"#−1:-63h"},
    {u"BITSR(R→B(-5,-63),-64)", u"#0:-63h"},
    {u"GETBASE(SETBASE(255,4))", u"#4h"},
    {u"SETBASE(255,5)", u"error 24"},
};

class BitCommands : public InterpreterTest {};

TEST_F(BitCommands, Cases) {
  for (const BitCase& c : kBitCases)
    EXPECT_EQ(ToUtf8(RunLanguageLine(c.line)), ToUtf8(c.expected)) << ToUtf8(c.line);
}

// Calls the handler directly because the result holds a zero code unit: 'A' xor 'A' is 0, and 'B'
// has no partner and stays. Checking the stored length proves that the zero does not end the
// string.
TEST_F(BitCommands, XorOfStringsKeepsTheLongerLength) {
  CalcValue* a = NewStringFromTextN(u"AB", 2, false);
  CalcValue* b = NewStringFromTextN(u"A", 1, false);
  CalcValue* args[2] = {a, b};
  CalcValue* r = RunBitXor(nullptr, args, 2);
  ASSERT_EQ(ValueTypeOf(r), VALUE_STRING);
  ASSERT_EQ(AsString(r)->length, 2u);
  EXPECT_EQ(AsString(r)->text[0], 0);
  EXPECT_EQ(AsString(r)->text[1], u'B');
  ValueDestroyIfUnused(r);
  ValueDestroyIfUnused(a);
  ValueDestroyIfUnused(b);
}

CalcValue* Int(uint64_t v, int32_t w) {
  return NewInteger(static_cast<uint32_t>(v), static_cast<uint32_t>(v >> 32), w, 4);
}

// Gives the raw bit pattern whatever the sign of the width. Callers assert VALUE_INTEGER first,
// since the cast needs an integer object.
uint64_t Word(const CalcValue* v) { return AsInteger(v)->bits; }

// Each value pair yields 32 lines: one SETBITS, four bitwise, 26 shifts and one B2R. With 127
// widths and 8 rounds that makes 32512 lines, judged in a single oracle run at the end.
TEST_F(BitCommands, OracleRandomWordsEveryWidth) {
  const uint32_t seed = 20261215;
  std::mt19937_64 rng(seed);
  std::string path = testsupport::TempCaseFile("bits");
  std::ofstream out(path);
  // The counts straddle the 64-bit word size in both directions, where a plain C++ shift would be
  // undefined.
  const int64_t shifts[] = {0, 1, 7, 31, 63, 64, 65, 100, -1, -7, -63, -64, -100};
  char line[160];
  for (int32_t w = -63; w <= 64; ++w) {
    // Width 0 is not a valid integer width; SETBITS answers it with error 24.
    if (w == 0) continue;
    for (int k = 0; k < 8; ++k) {
      uint64_t v = rng(), m = rng();
      // x stays the operand of the bitwise, shift and B2R calls below, so it is released only at
      // the end of the round.
      CalcValue* x = Int(v, w);
      // SETBITS from an unsigned 64-bit integer to w.
      {
        CalcValue* full = Int(v, 64);
        CalcValue* width = IntToObject(w, 1);
        CalcValue* args[2] = {full, width};
        CalcValue* r = RunSetBits(nullptr, args, 2);
        ASSERT_EQ(ValueTypeOf(r), VALUE_INTEGER);
        std::snprintf(line, sizeof line, "SETBITS %" PRIx64 " 64 %d %" PRIx64 " %d\n", v, w, Word(r), IntegerWidth(r));
        out << line;
        ValueDestroyIfUnused(r);
        ValueDestroyIfUnused(width);
        ValueDestroyIfUnused(full);
      }
      // AND, OR, XOR with a second integer of the same width; NOT.
      for (int op = 0; op < 4; ++op) {
        CalcValue* y = Int(m, w);
        CalcValue* args[2] = {x, y};
        CalcValue* r = op == 0 ? RunBitAnd(nullptr, args, 2)
                       : op == 1 ? RunBitOr(nullptr, args, 2)
                       : op == 2 ? RunBitXor(nullptr, args, 2)
                                 : RunBitNot(nullptr, args, 1);
        ASSERT_EQ(ValueTypeOf(r), VALUE_INTEGER);
        static const char* names[] = {"BITAND", "BITOR", "BITXOR", "BITNOT"};
        // The fourth field is decimal here as in the SETBITS and shift lines, while operand and
        // result words are hex. NOT ignores m but still writes it, keeping one layout.
        std::snprintf(line, sizeof line, "%s %" PRIx64 " %d %" PRIu64 " %" PRIx64 " %d\n", names[op], v, w, m, Word(r),
                      IntegerWidth(r));
        out << line;
        ValueDestroyIfUnused(r);
        ValueDestroyIfUnused(y);
      }
      for (int64_t n : shifts) {
        for (int left = 0; left < 2; ++left) {
          CalcValue* count = IntToObject(static_cast<int32_t>(n), 1);
          CalcValue* args[2] = {x, count};
          CalcValue* r = left ? RunBitSl(nullptr, args, 2) : RunBitSr(nullptr, args, 2);
          ASSERT_EQ(ValueTypeOf(r), VALUE_INTEGER);
          std::snprintf(line, sizeof line, "%s %" PRIx64 " %d %" PRId64 " %" PRIx64 " %d\n", left ? "BITSL" : "BITSR", v,
                        w, n, Word(r), IntegerWidth(r));
          out << line;
          ValueDestroyIfUnused(r);
          ValueDestroyIfUnused(count);
        }
      }
      {
        CalcValue* args[1] = {x};
        CalcValue* r = RunBToR(nullptr, args, 1);
        ASSERT_EQ(ValueTypeOf(r), VALUE_REAL);
        char16_t* text = ObjectToText(r, -1, -1, -1);
        // The "-" fills the place of the second operand, which B2R lacks.
        std::snprintf(line, sizeof line, "B2R %" PRIx64 " %d - ", v, w);
        out << line << ToUtf8(text) << "\n";
        MemFree(text);
        ValueDestroyIfUnused(r);
      }
      ValueDestroyIfUnused(x);
    }
  }
  // Closing flushes the buffered lines; the oracle would otherwise read a truncated file.
  out.close();
  testsupport::OracleResult res = testsupport::RunOracle("tests/language/oracles/bit_commands.py", path);
  // An expectation rather than an assertion, so the case file is still removed after a mismatch.
  // The seed is printed to identify the sequence.
  EXPECT_EQ(res.exitCode, 0) << "seed " << seed << "\n" << res.output.substr(0, 4000);
  std::remove(path.c_str());
}

}  // namespace
}  // namespace langtest
