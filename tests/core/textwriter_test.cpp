/*
 * Checks the bounded UTF-16 writer and the 8-bit formatted output. Writer tests run over a buffer
 * with '#' guards and compare text, cursor and remaining room, which have to agree after an
 * append. Formatted results are collected with their arguments as JSON lines and handed to an
 * external script that judges them. Directives the formatter does not support, null text and tiny
 * buffers are checked directly, because their expected results differ from printf or concern
 * memory bounds.
 */
#include "core/textwriter.h"

#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "tests/support/oracle.h"
#include "test_util.h"

using coretest::U16;

namespace {

class TextWriter : public coretest::CoreTest {};

// A writer with the given room over a buffer with guard units after it.
struct Guarded {
  // The writer keeps pointers into this array, so a copied Guarded would still write to the
  // original's buffer. A room must stay below 47 to leave at least one guard unit.
  char16_t buffer[48];
  Utf16TextWriter w;
  explicit Guarded(int32_t room) {
    for (auto& u : buffer) u = u'#';
    // Init takes the size with the terminator, hence room + 1. It also writes a terminator to the
    // first unit, so the fill has to come before it.
    w.Init(buffer, room + 1);
  }
  std::u16string Text() const { return std::u16string(buffer); }
  // Nothing written past the room and its terminator.
  bool GuardsIntact(int32_t room) const {
    // With room 3, units 0 to 2 may hold text and unit 3 the terminator, so the guards begin at
    // unit 4.
    for (int32_t i = room + 1; i < 48; ++i)
      if (buffer[i] != u'#') return false;
    return true;
  }
};

struct WriteCase {
  const char* what;
  int32_t room;
  int op;  // 0 AppendString, 1 WriteN, 2 AppendN, 3 Write
  const char16_t* text;
  // Read only by WriteN and AppendN; the rows for the other two operations pass 0.
  int32_t n;
  const char16_t* expected;
};

// WriteN's limit is the smaller of n and the room. If the text is longer than that, the last
// allowed unit becomes the ellipsis: "abcdef" with n = 4 gives three letters and the mark. A text
// of exactly n units is kept whole. The other operations cut without a mark.
TEST_F(TextWriter, AppendsStopAtTheRoom) {
  const WriteCase cases[] = {
      {"WriteN cuts with an ellipsis", 3, 1, u"abcdef", 6, u"ab\u2026"},
      {"AppendString cuts plainly", 3, 0, u"abcdef", 0, u"abc"},
      {"Write is AppendString", 3, 3, u"abcdef", 0, u"abc"},
      {"WriteN that fits", 6, 1, u"abcdef", 6, u"abcdef"},
      {"WriteN by n", 10, 1, u"abcdef", 4, u"abc\u2026"},
      {"WriteN n equals the length", 10, 1, u"abc", 3, u"abc"},
      {"WriteN of one unit", 1, 1, u"ab", 5, u"\u2026"},
      {"WriteN n = 0", 5, 1, u"abc", 0, u""},
      {"WriteN null", 5, 1, nullptr, 3, u""},
      {"WriteN into a full writer", 0, 1, u"abc", 3, u""},
      {"AppendN by n", 10, 2, u"abcdef", 2, u"ab"},
      {"AppendN by room", 2, 2, u"abcdef", 5, u"ab"},
      {"AppendN stops at the terminator", 10, 2, u"ab", 5, u"ab"},
      {"AppendString null", 5, 0, nullptr, 0, u""},
  };
  for (const auto& c : cases) {
    Guarded g(c.room);
    switch (c.op) {
      case 0: g.w.AppendString(c.text); break;
      case 1: g.w.WriteN(c.text, c.n); break;
      case 2: g.w.AppendN(c.text, c.n); break;
      default: g.w.Write(c.text); break;
    }
    EXPECT_EQ(g.Text(), c.expected) << c.what;
    // The room used and the text length must match, or later appends would stop too early or run
    // past the end.
    EXPECT_EQ(g.w.remaining, c.room - int32_t(g.Text().size())) << c.what;
    EXPECT_EQ(g.w.cursor, g.buffer + g.Text().size()) << c.what;
    EXPECT_EQ(*g.w.cursor, 0) << c.what;
    EXPECT_TRUE(g.GuardsIntact(c.room)) << c.what;
  }
}

TEST_F(TextWriter, AppendCharOnAFullWriterChangesNothing) {
  Guarded g(2);
  // The third append is dropped, and remaining stays at 0 instead of going negative.
  g.w.AppendChar(u'x').AppendChar(u'y').AppendChar(u'z');
  EXPECT_EQ(g.Text(), u"xy");
  EXPECT_EQ(g.w.remaining, 0);
  EXPECT_EQ(g.buffer[2], 0);
  EXPECT_TRUE(g.GuardsIntact(2));
}

TEST_F(TextWriter, NumbersPairsAndTokens) {
  Guarded g(40);
  g.w.WriteInt(-305).AppendChar(u' ').WritePair({3, -4}).AppendChar(u' ').WriteUnsigned(4294967295u);
  g.w.AppendChar(u' ').WriteInt(-2147483647 - 1);
  EXPECT_EQ(g.Text(), u"-305 3,-4 4294967295 -2147483648");

  Guarded t(20);
  TextTokenCursor tokens{u"Xmin;;Xmax", u';'};
  // Each call in the chain advances the same cursor. The empty token between the two separators
  // writes nothing, which leaves the two bars side by side.
  t.w.WriteToken(&tokens).AppendChar(u'|').WriteToken(&tokens).AppendChar(u'|').WriteToken(&tokens);
  EXPECT_EQ(t.Text(), u"Xmin||Xmax");

  Guarded small(3);
  // The full number needs 11 units, but only the first 3 are kept. The cut result still looks like
  // a valid number, so callers must provide enough room.
  small.w.WriteInt(-2147483647 - 1);
  EXPECT_EQ(small.Text(), u"-21");
  EXPECT_TRUE(small.GuardsIntact(3));
}

TEST_F(TextWriter, InitialisersSetTheirRoom) {
  struct Case {
    // A pointer to member lets one loop run every initialiser. None of them takes a size, so the
    // caller's buffer must hold room + 1 units, for example 70 for Init69.
    Utf16TextWriter& (Utf16TextWriter::*init)(char16_t*);
    int32_t room;
  };
  const Case cases[] = {{&Utf16TextWriter::InitEmpty, 2}, {&Utf16TextWriter::Init19, 19},
                        {&Utf16TextWriter::Init20, 20},   {&Utf16TextWriter::Init39, 39},
                        {&Utf16TextWriter::Init69, 69}};
  for (const auto& c : cases) {
    char16_t buffer[80];
    for (auto& u : buffer) u = u'#';
    Utf16TextWriter w;
    EXPECT_EQ(&(w.*c.init)(buffer), &w);
    EXPECT_EQ(w.remaining, c.room);
    EXPECT_EQ(w.begin, buffer);
    EXPECT_EQ(w.cursor, buffer);
    EXPECT_EQ(buffer[0], 0);
    // 100 appends exceed the largest room, 69, so each writer is driven to its limit.
    for (int i = 0; i < 100; ++i) w.AppendChar(u'a');
    EXPECT_EQ(std::u16string(buffer).size(), size_t(c.room));
    EXPECT_EQ(buffer[c.room + 1], u'#');
  }
}

// ---- Formatted output ----

std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* fmt, ...) {
  char buffer[256];
  va_list args;
  va_start(args, fmt);
  int n = FormatText8MaxV(buffer, sizeof buffer, fmt, args);
  va_end(args);
  // The returned count is the length actually stored, without the terminator.
  EXPECT_EQ(size_t(n), std::strlen(buffer));
  return buffer;
}

// Escapes quotes and backslashes only. A control character in a format or result would make the
// JSON line invalid, so the cases must not contain any.
std::string Json(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

struct FormatCase {
  const char* fmt;
  std::string out;
  std::string args;  // as JSON
};

// The arguments are given twice, as JSON for the script and as C values for the formatter. Both
// lists must keep the same values and order, or the script will judge a different call.
#define FMT_CASE(fmt, argsJson, ...) FormatCase{fmt, Format(fmt, __VA_ARGS__), argsJson}

// The case 9007199254740993 is 2^53 + 1, which a double cannot represent, so passing 64-bit
// integers through floating point would show.
TEST_F(TextWriter, FormattedOutputAgreesWithTheOracle) {
  // No exact ties and at most 15 significant digits.
  const FormatCase cases[] = {
      FMT_CASE("%d", "[0]", 0),
      FMT_CASE("%d", "[-42]", -42),
      FMT_CASE("%d", "[2147483647]", 2147483647),
      FMT_CASE("%d", "[-2147483648]", -2147483647 - 1),
      FMT_CASE("%i|%5d|%-5d|", "[7, 42, 42]", 7, 42, 42),
      FMT_CASE("%05d %+d % d %+05d", "[-42, 42, 42, 7]", -42, 42, 42, 7),
      FMT_CASE("%u", "[4000000000]", 4000000000u),
      FMT_CASE("%x %X %#x %#X %o", "[255, 48879, 255, 48879, 8]", 255, 48879, 255, 48879, 8),
      FMT_CASE("%08x", "[48879]", 48879),
      FMT_CASE("%lld", "[9007199254740993]", 9007199254740993LL),
      FMT_CASE("%lld", "[-9223372036854775807]", -9223372036854775807LL),
      FMT_CASE("%c%c", "[65, 122]", 'A', 'z'),
      FMT_CASE("%s|%.2s|%10s|%-10s|", "[\"hello\", \"hello\", \"abc\", \"abc\"]", "hello", "hello", "abc", "abc"),
      FMT_CASE("%f", "[3.14159]", 3.14159),
      FMT_CASE("%.3f", "[2.71828]", 2.71828),
      FMT_CASE("%.0f", "[2.7]", 2.7),
      FMT_CASE("%10.4f|", "[-1.23456]", -1.23456),
      FMT_CASE("%08.3f", "[-3.14159]", -3.14159),
      FMT_CASE("% .3f", "[2.5]", 2.5),
      FMT_CASE("%f", "[123456.789]", 123456.789),
      FMT_CASE("%.12f", "[0.3333333333333333]", 1.0 / 3),
      FMT_CASE("%e", "[12345.678]", 12345.678),
      FMT_CASE("%.3e", "[0.000123456]", 0.000123456),
      FMT_CASE("%E", "[6.02214076e23]", 6.02214076e23),
      FMT_CASE("%+.2e", "[12345.6789]", 12345.6789),
      FMT_CASE("%.4e", "[-9.87654321e-100]", -9.87654321e-100),
      FMT_CASE("%g %g %g", "[0.0001, 1e-05, 123456789.0]", 0.0001, 1e-5, 123456789.0),
      FMT_CASE("%g %g %G", "[100000.0, 1000000.0, 1.5e-10]", 100000.0, 1e6, 1.5e-10),
      FMT_CASE("%#g", "[1.5]", 1.5),
      FMT_CASE("%.3g,%.3g", "[0.3333333333333333, 2.0]", 1.0 / 3, 2.0),
      FMT_CASE("%.10g", "[0.14285714285714285]", 1.0 / 7),
      FMT_CASE("%.15g", "[0.1]", 0.1),
      FMT_CASE("%.15g", "[3.14159265358979]", 3.14159265358979),
      FMT_CASE("%g", "[-2.5e+300]", -2.5e300),
      FMT_CASE("%*d|%-*d|", "[8, 42, 6, 7]", 8, 42, 6, 7),
      FMT_CASE("%.*f|%*.*f|", "[2, 3.14159, 9, 3, 2.71828]", 2, 3.14159, 9, 3, 2.71828),
      FMT_CASE("100%% %d", "[5]", 5),
  };
  const std::string file = testsupport::TempCaseFile("format8");
  std::ofstream out(file);
  for (const auto& c : cases) out << "{\"fmt\": " << Json(c.fmt) << ", \"args\": " << c.args << ", \"out\": " << Json(c.out) << "}\n";
  // Closing flushes the stream; without it the script could read an incomplete file.
  out.close();
  auto r = testsupport::RunOracle("tests/core/oracles/format8.py", file);
  EXPECT_EQ(r.exitCode, 0) << r.output;
  std::remove(file.c_str());
}

TEST_F(TextWriter, FormattedPointerAndNullText) {
  int object = 0;
  void* p = &object;
  std::string text = Format("%p", p);
  ASSERT_FALSE(text.empty());
  char* end = nullptr;
  // Base 16 accepts the digits with or without a 0x prefix, so the test does not fix that detail,
  // only that the whole text converts back to the same address.
  uintptr_t back = std::strtoull(text.c_str(), &end, 16);
  EXPECT_EQ(*end, 0) << text;
  EXPECT_EQ(back, reinterpret_cast<uintptr_t>(p)) << text;
  const char* volatile none = nullptr;  // hidden from the compiler's own format check
  // Null text prints as nothing rather than a placeholder, and a field width still pads it.
  EXPECT_EQ(Format("[%s]", none), "[]");
  EXPECT_EQ(Format("[%5s]", none), "[     ]");
}

// Conversions wider than the engine's stack buffer use its allocator; directives it would not
// run as printf does are written as text, with the rest of the format, never executed.
TEST_F(TextWriter, WideConversionsWorkAndUnknownDirectivesAreText) {
  char buffer[256];
  auto run = [&](const char* fmt, auto... args) {
    // Refilling removes the previous call's terminator, so a missing one makes the length check
    // fail instead of passing on old data.
    std::memset(buffer, '#', sizeof buffer);
    int n = FormatText8Max(buffer, sizeof buffer, fmt, args...);
    EXPECT_EQ(size_t(n), std::strlen(buffer));
    return std::string(buffer);
  };
  // 0.5 is exact in binary, so the 59 digits after the 5 must be zeros.
  EXPECT_EQ(run("%.60f", 0.5), "0." + std::string("5") + std::string(59, '0'));
  EXPECT_EQ(run("%.80d", 42), std::string(78, '0') + "42");
  EXPECT_EQ(run("[%-90s]", "x"), "[x" + std::string(89, ' ') + "]");
  // An unsupported directive ends formatting for the rest of the string: in "%hhd|%d" the later %d
  // also stays text. Going on would be unsafe, since the skipped directive's argument has not been
  // consumed and the next one would read the wrong value.
  struct Case {
    const char* format;
    const char* out;
  } cases[] = {
      {"%zu", "%zu"},            {"a%hdb%s", "a%hdb%s"}, {"%hhd|%d", "%hhd|%d"}, {"%q", "%q"},
      {"%Q and %s", "%Q and %s"}, {"%w", "%w"},           {"%n", "%n"},          {"%!.3f", "%!.3f"},
      {"%T", "%T"},              {"%", "%"},             {"100%", "100%"},      {"%5%", "%5%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    // The arguments the C meaning would take: a size_t, then a pointer the engine's %z would free.
    EXPECT_EQ(run(c.format, size_t(5), "text"), c.out);
  }
  // The l and ll sizes are supported, unlike h, hh and z above.
  EXPECT_EQ(run("%ld %lld %lu %%", 7L, 8LL, 9UL), "7 8 9 %");
}

TEST_F(TextWriter, FormattedOutputStaysInTheBuffer) {
  char buffer[16];
  std::memset(buffer, '#', sizeof buffer);
  EXPECT_EQ(FormatText8Max(buffer, 0, "%s", "hello"), 0);
  EXPECT_EQ(buffer[0], '#');  // size 0 writes nothing
  EXPECT_EQ(FormatText8Max(buffer, 1, "%s", "hello"), 0);
  EXPECT_EQ(buffer[0], 0);
  EXPECT_EQ(buffer[1], '#');
  std::memset(buffer, '#', sizeof buffer);
  // "hello world" has 11 characters, but the result is 4, the number stored. snprintf would return
  // 11, so this result cannot be used to work out the size needed.
  EXPECT_EQ(FormatText8Max(buffer, 5, "%s world", "hello"), 4);
  EXPECT_STREQ(buffer, "hell");
  EXPECT_EQ(buffer[5], '#');
  EXPECT_EQ(FormatText8Max(buffer, sizeof buffer, "%d-%d", 12, 34), 5);
  EXPECT_STREQ(buffer, "12-34");
}

}  // namespace
