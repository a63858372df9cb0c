/*
 * Checks the text and byte-order helpers by feeding them small tables of inputs and comparing
 * results exactly. The copy, append and number tests first fill the target with '#', so a write
 * outside the agreed range shows up as a lost mark. Null input is covered beside ordinary text for
 * many helpers. The decimal mark and list separator tests depend on one process-wide format word,
 * which the fixture clears after each test.
 */
#include "core/stringutil.h"

#include <cstring>

#include "core/currentsettings.h"
#include "core/memory.h"
#include "test_util.h"

using coretest::U16;

namespace {

class StringUtil : public coretest::CoreTest {
 protected:
  void TearDown() override {
    SetCurrentNumberFormatWord(0);
    coretest::CoreTest::TearDown();
  }
};

// n is the size of the target in units, terminator included, and left is what remains after the
// copy: n - 1 - copied. For "abc" with n = 8 that is 8 - 1 - 3 = 4. With n = 0 it is 0 and does
// not wrap.
struct CopyCase {
  const char16_t* src;
  size_t n;
  const char16_t* expected;
  size_t left;
};

TEST_F(StringUtil, WideCopyNCopiesAtMostNMinusOneAndTerminates) {
  const CopyCase cases[] = {
      {u"abcdefghij", 5, u"abcd", 0},
      {u"abcdefghij", 1, u"", 0},
      {u"abcdefghij", 0, u"", 0},
      {nullptr, 8, u"", 7},
      {u"abc", 8, u"abc", 4},
      {u"abc", 4, u"abc", 0},
      {u"abcdefghij", WIDE_NO_LIMIT, u"abcdefghij", WIDE_NO_LIMIT - 1 - 10},
  };
  for (const auto& c : cases) {
    char16_t dst[16];
    for (auto& u : dst) u = u'#';
    // A value that no row expects, so a call that fails to store the remainder cannot pass.
    size_t left = 12345;
    EXPECT_EQ(WideCopyN(dst, c.src, c.n, &left), dst);
    EXPECT_EQ(std::u16string(dst), c.expected) << "n=" << c.n;
    EXPECT_EQ(left, c.left) << "n=" << c.n;
    // The n = 0 row expects an empty text here, so the terminator is written even then and dst
    // must hold at least one unit.
    EXPECT_EQ(dst[WideLength(dst) + 1], u'#') << "nothing past the terminator, n=" << c.n;
  }
}

// capacity is the size of the whole target with its terminator, not the number of units to add.
// "abc" with capacity 5 leaves 5 - 1 - 3 = 1 unit, hence "abcx".
struct AppendNCase {
  const char16_t* dst;
  const char16_t* src;
  size_t capacity;
  const char16_t* expected;
};

TEST_F(StringUtil, WideAppendNKeepsTheWholeWithinCapacity) {
  const AppendNCase cases[] = {
      {u"abc", u"xyz", 4, u"abc"},      // capacity = length + 1: no room
      {u"abc", u"xyz", 3, u"abc"},      // already over
      {u"abc", u"xyz", 5, u"abcx"},
      {u"abc", u"xyz", 7, u"abcxyz"},
      {u"abc", u"xyz", 20, u"abcxyz"},
      {u"abc", nullptr, 20, u"abc"},
      {u"", u"xyz", 1, u""},
      {u"", u"xyz", 2, u"x"},
  };
  for (const auto& c : cases) {
    char16_t dst[24];
    for (auto& u : dst) u = u'#';
    WideCopyN(dst, c.dst, WIDE_NO_LIMIT);
    EXPECT_EQ(WideAppendN(dst, c.src, c.capacity), dst);
    EXPECT_EQ(std::u16string(dst), c.expected) << "capacity " << c.capacity;
    // A text that is already over capacity is left uncut, so the bound is the larger of the two
    // sizes: for "abc" with capacity 3 it is max(3, 4) = 4.
    EXPECT_LE(WideLength(dst) + 1, std::max<size_t>(c.capacity, WideLength(c.dst) + 1));
  }
}

TEST_F(StringUtil, LengthsEndAppendAndDup) {
  EXPECT_EQ(WideLength(u""), 0u);
  EXPECT_EQ(WideLength(u"h\u00e9llo"), 5u);
  EXPECT_EQ(WideLengthSafe(nullptr), 0u);
  EXPECT_EQ(WideLengthSafe(u"ab"), 2u);
  const char16_t* t = u"abc";
  EXPECT_EQ(WideEnd(t), t + 3);
  char16_t buf[16] = u"ab";
  EXPECT_EQ(WideAppend(buf, u"cd"), buf);
  EXPECT_EQ(U16(buf), u"abcd");
  WideAppend(buf, nullptr);
  EXPECT_EQ(U16(buf), u"abcd");
  char16_t* copy = WideDup(u"copy me");
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(U16(copy), u"copy me");
  // The copy belongs to the caller and is released with MemFree.
  MemFree(copy);
  EXPECT_EQ(WideDup(nullptr), nullptr);
}

TEST_F(StringUtil, WideDupFailsCleanlyWhenTheHeapIsFull) {
  mirel::host::FailHeapAfter(0);
  EXPECT_EQ(WideDup(u"x"), nullptr);
}

TEST_F(StringUtil, WideSkipStringsFindsTextNPlusOne) {
  // 8-byte head, then "one", "two", "three".
  alignas(2) unsigned char block[8 + 2 * (4 + 4 + 6)] = {1, 2, 3, 4, 5, 6, 7, 8};
  // The literal holds 4 + 4 + 6 = 14 units with its final terminator, 28 bytes, which exactly
  // fills the block after the head.
  const char16_t texts[] = u"one\0two\0three";
  std::memcpy(block + 8, texts, sizeof texts);
  EXPECT_EQ(U16(WideSkipStrings(block, 0)), u"two");
  EXPECT_EQ(U16(WideSkipStrings(block, 1)), u"three");
}

TEST_F(StringUtil, ReadTextTokenStepsOverSeparators) {
  // A call returns the length of the token and moves past one separator at most. After "ab" the
  // cursor is on the second ';', so the next token is empty. Length 0 therefore does not mean the
  // end; only a cursor on the terminator does.
  TextTokenCursor cursor{u"ab;;cde", u';'};
  const char16_t* start = nullptr;
  EXPECT_EQ(ReadTextToken(&cursor, &start), 2u);
  EXPECT_EQ(std::u16string(start, 2), u"ab");
  EXPECT_EQ(ReadTextToken(&cursor, &start), 0u);  // empty token between two separators
  EXPECT_EQ(ReadTextToken(&cursor, &start), 3u);
  EXPECT_EQ(std::u16string(start, 3), u"cde");
  EXPECT_EQ(*cursor.text, 0);  // stays on the terminator
  EXPECT_EQ(ReadTextToken(&cursor, &start), 0u);
  EXPECT_EQ(*cursor.text, 0);
}

struct IntCase {
  int32_t value;
  int radix;
  const char16_t* expected;
};

// The lowest int32_t has a magnitude that does not fit the type, so negation in int32_t would
// overflow. In radix 2 it needs a sign, 32 digits and a terminator, 34 units, which
// INT_TEXT_BUFFER has to hold.
TEST_F(StringUtil, IntToWideInEveryRadix) {
  const IntCase cases[] = {
      {-255, 16, u"-FF"},
      {0, 10, u"0"},
      {2147483647, 10, u"2147483647"},
      {-2147483647 - 1, 10, u"-2147483648"},
      {-2147483647 - 1, 2, u"-10000000000000000000000000000000"},
      {35, 36, u"Z"},
      {36, 36, u"10"},
      {5, 2, u"101"},
      {42, 0, u"42"},  // an unusable radix is taken as 10
  };
  for (const auto& c : cases) {
    char16_t buf[INT_TEXT_BUFFER];
    EXPECT_EQ(U16(IntToWide(c.value, buf, c.radix)), c.expected) << c.value << " radix " << c.radix;
    char text[INT_TEXT_BUFFER];
    char* start = IntToText(c.value, text, c.radix);
    // The text seldom begins at the buffer's first byte, so callers must use the returned pointer.
    EXPECT_EQ(text + INT_TEXT_BUFFER - 1 - std::strlen(start), start) << "written backwards from the end";
  }
  // With a buffer size the text ends in its last byte; digits that do not fit write nothing
  // before the buffer.
  struct SizedCase {
    int32_t value;
    // size includes the terminator. "-FF" needs 4 bytes; with 3 the result is an empty text, not a
    // shortened number that could be misread.
    size_t size;
    int radix;
    const char* expected;
  } sized[] = {
      {-255, 8, 16, "-FF"}, {0, 8, 10, "0"}, {-2147483647 - 1, 12, 10, "-2147483648"},
      {-255, 4, 16, "-FF"}, {-255, 3, 16, ""}, {123456, 2, 10, ""}, {7, 1, 10, ""},
  };
  for (const SizedCase& c : sized) {
    char text[16];
    std::memset(text, '#', sizeof text);
    char* inside = text + 2;  // two guard bytes before and after
    char* start = IntToText(c.value, inside, c.size, c.radix);
    EXPECT_STREQ(start, c.expected) << c.value << " size " << c.size;
    EXPECT_EQ(start + std::strlen(start), inside + c.size - 1) << "ends in the last byte";
    EXPECT_EQ(std::string(text, 2), "##") << c.value << " size " << c.size;
    EXPECT_EQ(std::string(inside + c.size, 2), "##");
  }
  char16_t buf[40];
  EXPECT_EQ(U16(UnsignedToWide(4294967295u, buf, 10)), u"4294967295");
  EXPECT_EQ(U16(SignedToWide(-305, buf, 10)), u"-305");
}

// expected is the folded unit of b minus that of a at the first difference, the reverse of
// strcmp's sign. "ab" against "abc" compares the terminator with 'C' and gives 67, so a positive
// result means a sorts first.
struct CompareCase {
  const char16_t* a;
  const char16_t* b;
  int expected;
};

TEST_F(StringUtil, CompareTextNoCaseFoldsOnlyLatinLetters) {
  const CompareCase cases[] = {
      {u"Function", u"FUNCTION", 0},
      {u"abc", u"abd", 'D' - 'C'},
      {u"abd", u"ABC", 'C' - 'D'},
      {u"ab", u"abc", 'C'},
      {u"abc", u"ab", -'C'},
      {u"a", u"[", '[' - 'A'},           // "a" folds to "A" before the compare
      {u"\u00e9", u"\u00c9", 0xC9 - 0xE9},  // no other character is folded
      {u"", u"", 0},
      {nullptr, u"", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CompareTextNoCase(c.a, c.b), c.expected) << std::string(c.a ? "" : "null a");
}

TEST_F(StringUtil, DecimalMarkAndListSeparatorFollowTheNumberFormatWord) {
  SetCurrentNumberFormatWord(0);
  EXPECT_EQ(DecimalMarkChar(), u'.');
  EXPECT_EQ(ListSeparatorChar(), u',');
  SetCurrentNumberFormatWord(1);
  EXPECT_EQ(DecimalMarkChar(), u',');
  EXPECT_EQ(ListSeparatorChar(), u';');
  EXPECT_EQ(U16(DecimalMarkText(2)), u",");  // kind 2 tests bit 0
  EXPECT_EQ(U16(ListSeparatorText(2)), u";");
  EXPECT_EQ(U16(DecimalMarkText(3)), u".");  // kind 3 tests bit 1, clear
  EXPECT_EQ(U16(DecimalMarkText(1)), u".");  // kind 1 tests no bit
  // Only bit 1 is set now, so kinds 2 and 3 swap their answers, which shows that the two bits are
  // read independently.
  SetCurrentNumberFormatWord(2);
  EXPECT_EQ(U16(DecimalMarkText(3)), u",");
  EXPECT_EQ(U16(DecimalMarkText(2)), u".");
}

TEST_F(StringUtil, ByteOrderHelpers) {
  const uint8_t be[] = {0x12, 0x34, 0x56, 0x78};
  EXPECT_EQ(ReadU32Be(be), 0x12345678u);
  uint8_t le[4];
  WriteU32Le(0x12345678u, le);
  EXPECT_EQ(coretest::Hex(le, 4), "78563412");
  // The bytes at offsets 4 and 5 are taken high byte first: 0x01 and 0x02 give 258. The trailing
  // 0xAA does not enter the result.
  const uint8_t message[] = {0x01, 0xF3, 0x00, 0x00, 0x01, 0x02, 0xAA};
  EXPECT_EQ(PcLinkPayloadLength(message), 0x102u);
  EXPECT_EQ(CStringLength30(nullptr), 0u);
  EXPECT_EQ(CStringLength30("hello"), 5u);
}

}  // namespace
