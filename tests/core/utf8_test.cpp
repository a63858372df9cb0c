/*
 * Checks the UTF-16/UTF-8 conversions against hand-written edge tables, tight capacities, an
 * external oracle script and a round trip. The table tests and the oracle test go through Encode
 * and Decode, which call each conversion twice, first to count and then to write, so a
 * disagreement between the two passes fails whichever test is running. The capacity tests call the
 * raw range functions directly, and the round trip uses the terminated buffer forms. UnitsField
 * and BytesField turn texts into the space-separated fields that the oracle reads.
 */
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/memory.h"
#include "core/stringutil.h"
#include "tests/support/oracle.h"
#include "test_util.h"

namespace {

class Utf8 : public coretest::CoreTest {};

// Units as comma-separated hex, so {0x41, 0xD83D} gives "41,d83d". An empty text becomes "-",
// which keeps the field count of an oracle line constant.
std::string UnitsField(const std::vector<char16_t>& units) {
  if (units.empty()) return "-";
  std::string out;
  char b[8];
  for (size_t i = 0; i < units.size(); ++i) {
    std::snprintf(b, sizeof b, "%s%x", i ? "," : "", unsigned(units[i]));
    out += b;
  }
  return out;
}

std::string BytesField(const std::string& bytes) {
  return bytes.empty() ? "-" : coretest::Hex(bytes.data(), bytes.size());
}

// A null output with capacity 0 asks only for the byte count. The second call gets exactly that
// many bytes, with no room for a terminator.
std::string Encode(const std::vector<char16_t>& units, int lenient = 1) {
  size_t n = Utf8Encode(units.data(), units.data() + units.size(), nullptr, 0, lenient);
  std::string out(n, '\0');
  EXPECT_EQ(Utf8Encode(units.data(), units.data() + units.size(), out.data(), n, lenient), n) << "count = write";
  return out;
}

// Here the room is given as an end pointer, not as a size; null for both pointers asks for the
// count.
std::vector<char16_t> Decode(const std::string& bytes, int lenient = 1) {
  size_t n = Utf8Decode(bytes.data(), bytes.data() + bytes.size(), nullptr, nullptr, lenient);
  std::vector<char16_t> out(n);
  EXPECT_EQ(Utf8Decode(bytes.data(), bytes.data() + bytes.size(), out.data(), out.data() + n, lenient), n);
  return out;
}

// Takes numbers so that a zero byte stays in the string; a string built from a literal would end
// there.
std::string B(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s.push_back(char(b));
  return s;
}

// With lenient 1 a lone surrogate is written as three bytes, 0xDC00 as ED B0 80; with 0 the text
// ends before it.
TEST_F(Utf8, EncodeEdges) {
  struct Case {
    std::vector<char16_t> units;
    int lenient;
    std::string bytes;
  };
  const Case cases[] = {
      {{0xD83D, 0xDE00}, 1, B({0xF0, 0x9F, 0x98, 0x80})},
      {{0xDC00}, 1, B({0xED, 0xB0, 0x80})},
      {{0xDC00}, 0, ""},
      {{0x41, 0xDC00, 0x42}, 0, "A"},                          // strict: ends at the lone low surrogate
      {{0x41, 0xD800, 0x42}, 0, "A"},                          // strict: ends at the unpaired high one
      {{0x41, 0xD800, 0x42}, 1, B({0x41, 0xED, 0xA0, 0x80, 0x42})},
      {{0x41, 0xD800}, 1, "A"},                                // a high surrogate at the end ends the text
      {{0x41, 0xD800, 0, 0xDC00}, 1, "A"},                     // ... and so does one before a zero unit
      {{0x41, 0, 0x42}, 1, "A"},
      {{0x7F, 0x80, 0x7FF, 0x800, 0xFFFF}, 1, B({0x7F, 0xC2, 0x80, 0xDF, 0xBF, 0xE0, 0xA0, 0x80, 0xEF, 0xBF, 0xBF})},
      {{0xDBFF, 0xDFFF}, 1, B({0xF4, 0x8F, 0xBF, 0xBF})},
  };
  for (const auto& c : cases)
    EXPECT_EQ(coretest::Hex(Encode(c.units, c.lenient).data(), Encode(c.units, c.lenient).size()),
              coretest::Hex(c.bytes.data(), c.bytes.size()))
        << UnitsField(c.units) << " lenient " << c.lenient;
}

// At capacity 3, "ab" leaves one byte and U+00E9 needs two, so the count is 2 and no half sequence
// is written. Capacity 4 fits exactly.
TEST_F(Utf8, EncodeStopsBeforeASequencePastTheCapacity) {
  const char16_t text[] = u"ab\u00e9";  // 1 + 1 + 2 bytes
  char out[8] = {};
  EXPECT_EQ(Utf8Encode(text, text + 3, out, 3, 1), 2u);
  EXPECT_EQ(std::string(out, 2), "ab");
  EXPECT_EQ(Utf8Encode(text, text + 3, out, 4, 1), 4u);
}

// The leading 0x41 shows that text before the bad sequence is kept. All rows run with lenient 1,
// yet ED A0 80 is refused: the lone surrogates that lenient encoding writes do not decode again.
TEST_F(Utf8, DecodeStopsAtTheEarliestIllFormedSequence) {
  struct Case {
    std::string bytes;
    std::u16string units;
  };
  // Several rows sit on either side of a limit: E0 9F BF would be 0x7FF and is overlong, while E0
  // A0 80 is 0x800, the first value that needs three bytes.
  const Case cases[] = {
      {B({0x41, 0xC0, 0x80}), u"A"},              // overlong two-byte zero
      {B({0x41, 0xC1, 0xBF}), u"A"},
      {B({0x41, 0xE0, 0x9F, 0xBF}), u"A"},        // overlong three-byte
      {B({0x41, 0xE0, 0xA0, 0x80}), u"A\u0800"},
      {B({0x41, 0xED, 0xA0, 0x80}), u"A"},        // encoded surrogate
      {B({0x41, 0xED, 0x9F, 0xBF}), u"A\uD7FF"},
      {B({0x41, 0xF0, 0x8F, 0xBF, 0xBF}), u"A"},  // overlong four-byte
      {B({0x41, 0xF4, 0x90, 0x80, 0x80}), u"A"},  // above U+10FFFF
      {B({0x41, 0xF4, 0x8F, 0xBF, 0xBF}), u"A\U0010FFFF"},
      {B({0x41, 0xF5, 0x80, 0x80, 0x80}), u"A"},
      {B({0x41, 0xFF}), u"A"},
      {B({0x41, 0x80}), u"A"},                    // stray continuation byte
      {B({0x41, 0xC3}), u"A"},                    // cut short by the end
      {B({0x41, 0xE2, 0x82}), u"A"},
      {B({0x41, 0xC3, 0x41}), u"A"},              // bad continuation
      {B({0x41, 0xE2, 0x82, 0xAC, 0x42}), u"A\u20acB"},
      {B({0x41, 0x00, 0x42}), u"A"},
  };
  for (const auto& c : cases) {
    std::vector<char16_t> got = Decode(c.bytes);
    EXPECT_EQ(std::u16string(got.begin(), got.end()), c.units) << coretest::Hex(c.bytes.data(), c.bytes.size());
  }
}

TEST_F(Utf8, DecodeDoesNotStartAPairWithOneUnitOfRoom) {
  const std::string bytes = B({0x41, 0xF0, 0x9F, 0x98, 0x80});
  char16_t out[4] = {};
  EXPECT_EQ(Utf8Decode(bytes.data(), bytes.data() + bytes.size(), out, out + 2, 1), 1u);
  EXPECT_EQ(Utf8Decode(bytes.data(), bytes.data() + bytes.size(), out, out + 3, 1), 3u);
  EXPECT_EQ(out[1], 0xD83D);
  EXPECT_EQ(out[2], 0xDE00);
  // An empty range at a real buffer means no room, unlike the null pointers that ask for a count.
  EXPECT_EQ(Utf8Decode(bytes.data(), bytes.data() + bytes.size(), out, out + 0, 1), 0u);
}

TEST_F(Utf8, BufferFormsTerminateAndCount) {
  char buf[32];
  EXPECT_EQ(WideToUtf8(u"h\u00e9!", buf, WIDE_NO_LIMIT), 4u);
  EXPECT_STREQ(buf, "h\xc3\xa9!");
  // The limit counts bytes without the terminator: 1 gives "h" plus a zero that overwrites the
  // earlier text.
  EXPECT_EQ(WideToUtf8(u"h\u00e9!", buf, 1), 1u);
  EXPECT_STREQ(buf, "h");
  // The fill makes the next check meaningful: a null source must still write the terminator.
  std::memset(buf, 'x', sizeof buf);
  EXPECT_EQ(WideToUtf8(nullptr, buf, WIDE_NO_LIMIT), 0u);
  EXPECT_EQ(buf[0], 0);

  char16_t wide[32];
  // The last argument counts source bytes, not units: 4 bytes give 3 units, and 2 bytes cut U+00E9
  // in half.
  EXPECT_EQ(Utf8ToWide("h\xc3\xa9!", wide, 4), 3u);
  EXPECT_EQ(std::u16string(wide), u"h\u00e9!");
  EXPECT_EQ(Utf8ToWide("h\xc3\xa9!", wide, 2), 1u);  // the cut sequence is dropped
  EXPECT_EQ(std::u16string(wide), u"h");
  EXPECT_EQ(Utf8ToWideOrNull("\xf0\x9f\x98\x80x", 100), 3u);
  EXPECT_EQ(Utf8ToWideOrNull(nullptr, 100), 0u);

  // Both allocating forms hand the caller a block to release with MemFree, and return null for
  // null.
  char16_t* dup = Utf8DupWide("\xe2\x82\xac 5");
  ASSERT_NE(dup, nullptr);
  EXPECT_EQ(std::u16string(dup), u"\u20ac 5");
  MemFree(dup);
  EXPECT_EQ(Utf8DupWide(nullptr), nullptr);
  char16_t* exact = Utf8ToNewWide("\xf0\x9f\x98\x80z");
  ASSERT_NE(exact, nullptr);
  EXPECT_EQ(std::u16string(exact), u"\U0001F600z");
  MemFree(exact);
  EXPECT_EQ(Utf8ToNewWide(nullptr), nullptr);
}

// Random unit sequences rich in surrogates and random byte sequences rich in the bytes at the
// edges of the well-formed table, checked against the oracle.
TEST_F(Utf8, RandomTextsAgreeWithTheOracle) {
  const uint32_t seed = 20261215;
  std::mt19937 rng(seed);
  const std::string file = testsupport::TempCaseFile("utf8");
  std::ofstream out(file);
  const char16_t unitPool[] = {0x41, 0x7F, 0x80, 0x7FF, 0x800, 0xD7FF, 0xD800, 0xDBFF, 0xDC00,
                               0xDFFF, 0xE000, 0xFFFD, 0xFFFF, 0x00E9, 0x4E2D, 0};
  for (int i = 0; i < 3000; ++i) {
    std::vector<char16_t> units(rng() % 8);
    // Two units in three come from the pool, where a quarter are surrogates; a purely random unit
    // is one only once in 32.
    for (auto& u : units) u = rng() % 3 ? unitPool[rng() % std::size(unitPool)] : char16_t(rng());
    out << "enc " << UnitsField(units) << ' ' << BytesField(Encode(units)) << '\n';
  }
  const uint8_t bytePool[] = {0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC1, 0xC2, 0xDF,
                              0xE0, 0xE1, 0xED, 0xEF, 0xF0, 0xF3, 0xF4, 0xF5, 0xFF, 0x00};
  for (int i = 0; i < 3000; ++i) {
    std::string bytes(rng() % 10, '\0');
    for (auto& b : bytes) b = char(rng() % 4 ? bytePool[rng() % std::size(bytePool)] : uint8_t(rng()));
    out << "dec " << BytesField(bytes) << ' ' << UnitsField(Decode(bytes)) << '\n';
  }
  // Closing flushes the buffered lines, which the oracle must find in the file.
  out.close();
  auto r = testsupport::RunOracle("tests/core/oracles/utf_convert.py", file);
  EXPECT_EQ(r.exitCode, 0) << "seed " << seed << "\n" << r.output;
  std::remove(file.c_str());
}

// Valid text of random code points survives UTF-16 -> UTF-8 -> UTF-16 unchanged.
TEST_F(Utf8, RandomValidTextRoundTrips) {
  const uint32_t seed = 77;
  std::mt19937 rng(seed);
  for (int i = 0; i < 2000; ++i) {
    std::u16string text;
    for (int n = rng() % 20; n > 0; --n) {
      uint32_t cp;
      do {
        uint32_t range = rng() % 4;
        // Picking a range first makes short sequences common; a uniform draw would hit ASCII about
        // once in 8700.
        cp = range == 0 ? rng() % 0x80 : range == 1 ? rng() % 0x800 : range == 2 ? rng() % 0x10000 : 0x10000 + rng() % 0x100000;
      } while (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF));
      if (cp >= 0x10000) {
        // For 0x1F600 the offset is 0xF600: its upper bits 0x3D give 0xD83D, its low ten bits
        // 0x200 give 0xDE00.
        text.push_back(char16_t(0xD800 + ((cp - 0x10000) >> 10)));
        text.push_back(char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF)));
      } else {
        text.push_back(char16_t(cp));
      }
    }
    // WIDE_NO_LIMIT leaves the buffer size as the only bound. A unit needs at most three bytes, a
    // pair four for its two units, and one byte more holds the terminator.
    std::vector<char> utf8(3 * text.size() + 1);
    size_t bytes = WideToUtf8(text.c_str(), utf8.data(), WIDE_NO_LIMIT);
    // No byte yields more than one unit, so the byte count plus a terminator is enough.
    std::vector<char16_t> back(bytes + 1);
    size_t units = Utf8ToWide(utf8.data(), back.data(), bytes);
    ASSERT_EQ(std::u16string(back.data(), units), text) << "seed " << seed << " case " << i;
  }
}

}  // namespace
