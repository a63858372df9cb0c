// Name lookup in the built-in tables: case rules, exact-case entries, the identifier start.
#include "language/cmds/commandtable.h"
#include "language_test_util.h"

using langtest::ToUtf8;
using langtest::U16;

namespace {

// Checks how typed names are matched against the built-in command tables. FindCommandEntry walks a
// table from a given entry onward, so the starting point decides which names can be found; the
// lookup cases therefore carry a start, which StartOf turns into an entry pointer.
// FindCommandByChar does the lookup for one character, and MatchCommandName compares the head of a
// longer text with one name. The last test joins that match with a walk in table order, the way an
// operator is picked from a line.
enum class From { Table, Identifier, Keywords };

const CommandEntry* StartOf(From from) {
  switch (from) {
    case From::Table: return CommandTable();
    case From::Identifier: return IdentifierTable();
    case From::Keywords: return KeywordTable();
  }
  // Reached only by a value outside the enumerators; the null start then finds nothing.
  return nullptr;
}

struct LookupCase {
  const char16_t* typed;
  From from;
  const char16_t* found;  // the name of the entry found; null: none
  uint32_t kindFlags;     // of the entry found, to tell entries of one name apart
};

// In these rows the names whose flags contain 0x40 need their exact case, while the others can be
// typed in either case. That lets E and e, or TIME and Time, stand as separate entries, and makes
// x find nothing although X exists. A prefix is no match either: SI does not find SIN, nor does
// SINH2.
const LookupCase kLookups[] = {
    {u"SIN", From::Identifier, u"SIN", 0x1},
    {u"sin", From::Identifier, u"SIN", 0x1},
    {u"Sin", From::Identifier, u"SIN", 0x1},
    {u"sIN", From::Identifier, u"SIN", 0x1},
    {u"makelist", From::Identifier, u"MAKELIST", 0},
    {u"Ans", From::Identifier, u"Ans", 0x40},
    {u"ans", From::Identifier, nullptr, 0},
    {u"ANS", From::Identifier, nullptr, 0},
    {u"E", From::Identifier, u"E", 0x50},    // the variable
    {u"e", From::Identifier, u"e", 0x40},    // the constant
    {u"X", From::Identifier, u"X", 0x50},
    {u"x", From::Identifier, nullptr, 0},    // home variables have exact case
    {u"I", From::Identifier, u"I", 0x50},
    {u"i", From::Identifier, u"i", 0x50},
    {u"pi", From::Identifier, u"PI", 0},
    {u"π", From::Identifier, u"π", 0},
    {u"θ", From::Identifier, u"θ", 0x50},
    {u"Θ", From::Identifier, nullptr, 0},    // only a-z are folded
    {u"HAngle", From::Identifier, u"HAngle", 0x50},
    {u"hangle", From::Identifier, nullptr, 0},
    {u"HANGLE", From::Identifier, nullptr, 0},
    {u"TIME", From::Identifier, u"TIME", 0x50},
    {u"Time", From::Identifier, u"Time", 0x50},
    {u"time", From::Identifier, nullptr, 0},
    {u"Z0", From::Identifier, u"Z0", 0x50},
    {u"z0", From::Identifier, nullptr, 0},
    {u"color", From::Identifier, nullptr, 0},
    {u"rgb", From::Identifier, u"RGB", 0},
    {u"pixon_p", From::Identifier, u"PIXON_P", 0},
    {u"∂", From::Identifier, u"∂", 0},
    {u"∑list", From::Identifier, u"∑LIST", 0},
    {u"b→r", From::Identifier, u"B→R", 0},
    {u"\uE003", From::Identifier, u"\uE003", 0},
    {u"", From::Identifier, nullptr, 0},
    {u"SINH2", From::Identifier, nullptr, 0},
    {u"SI", From::Identifier, nullptr, 0},
    // The operators and statements ahead of ∂ are not identifiers.
    {u"NOT", From::Identifier, nullptr, 0},
    {u"MOD", From::Identifier, nullptr, 0},
    {u"IF", From::Identifier, nullptr, 0},
    {u"CASE", From::Identifier, nullptr, 0},
    {u"NEG", From::Identifier, nullptr, 0},
    {u"NTHROOT", From::Identifier, nullptr, 0},
    {u"NOT", From::Table, u"NOT", 0x1},
    {u"case", From::Table, u"CASE", 0},
    {u"not", From::Table, u"NOT", 0x1},
    // Keyword words are matched in their own table, which ends before :=, → and the range form.
    {u"then", From::Keywords, u"THEN", 0},
    {u"END", From::Keywords, u"END", 0},
    {u"view", From::Keywords, u"VIEW", 0},
    {u"→", From::Keywords, nullptr, 0},
    {u":=", From::Keywords, nullptr, 0},
    {u"THEN", From::Identifier, nullptr, 0},
};

}  // namespace

TEST(FindCommandEntry, Cases) {
  for (const LookupCase& c : kLookups) {
    SCOPED_TRACE(ToUtf8(c.typed));
    const CommandEntry* e = FindCommandEntry(c.typed, StartOf(c.from));
    if (!c.found) {
      EXPECT_EQ(e, nullptr) << "found " << (e ? ToUtf8(e->name) : "");
      continue;
    }
    // ASSERT, not EXPECT: the lines below dereference the entry.
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(U16(e->name), c.found);
    EXPECT_EQ(e->kindFlags, c.kindFlags);
  }
}

TEST(FindCommandEntry, FirstEndIsTheKeywordEnd) {
  // The first END of the keyword table is the listed one; the second carries 0x10.
  const CommandEntry* end = FindCommandEntry(u"END", KeywordTable());
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(end->kindFlags & CMD_NOT_LISTED, 0u);
  // Starting one past the first hit continues the walk; starting at the hit itself would return
  // the same entry again.
  const CommandEntry* second = FindCommandEntry(u"END", end + 1);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->kindFlags & CMD_NOT_LISTED, CMD_NOT_LISTED);
}

TEST(FindCommandEntry, NullNameEndsAWalk) {
  // CD lies behind a row with a null name. A walk from row 0 stops at that null and misses CD,
  // while a walk started at row 2 finds it.
  const CommandEntry table[] = {
      {u"AB", nullptr, nullptr, 0, 0, 0, 0, 0, nullptr, 0, 0, 0, 0, 0, 0, nullptr, nullptr, 0, 0, 0},
      {nullptr, nullptr, nullptr, 0, 0, 0, 0, 0, nullptr, 0, 0, 0, 0, 0, 0, nullptr, nullptr, 0, 0, 0},
      {u"CD", nullptr, nullptr, 0, 0, 0, 0, 0, nullptr, 0, 0, 0, 0, 0, 0, nullptr, nullptr, 0, 0, 0},
      {u"", nullptr, nullptr, 0, 0, 0, 0, 0, nullptr, 0, 0, 0, 0, 0, 0, nullptr, nullptr, 0, 0, 0},
  };
  EXPECT_EQ(FindCommandEntry(u"ab", table), &table[0]);
  EXPECT_EQ(FindCommandEntry(u"CD", table), nullptr);
  EXPECT_EQ(FindCommandEntry(u"CD", &table[2]), &table[2]);
  // A null name or a null start is accepted and finds nothing.
  EXPECT_EQ(FindCommandEntry(nullptr, table), nullptr);
  EXPECT_EQ(FindCommandEntry(u"AB", nullptr), nullptr);
}

TEST(FindCommandByChar, SingleLetters) {
  struct Case {
    char16_t c;
    const char16_t* found;
  } cases[] = {{u'A', u"A"}, {u'Z', u"Z"}, {u'θ', u"θ"}, {u'e', u"e"}, {u'i', u"i"}, {u'a', nullptr},
               {u'π', u"π"}, {u'∞', u"∞"}, {u'+', nullptr}, {u'(', nullptr}};
  // The case rules hold here too: a does not find A, while e and i have entries of their own.
  // Operators such as + and ( are not found by character.
  for (const Case& c : cases) {
    const CommandEntry* e = FindCommandByChar(c.c);
    if (!c.found) {
      EXPECT_EQ(e, nullptr) << int(c.c);
    } else {
      ASSERT_NE(e, nullptr) << int(c.c);
      EXPECT_EQ(U16(e->name), c.found);
    }
  }
}

TEST(MatchCommandName, Cases) {
  // The result is the number of UTF-16 units matched, and the name matches whole or not at all:
  // <=5 against <= gives 2, <5 gives 0. An empty name also gives 0, so it cannot be told from a
  // miss.
  struct Case {
    const char16_t* text;
    const char16_t* name;
    bool exact;
    uint32_t units;
  } cases[] = {
      {u"<=5", u"<=", false, 2}, {u"<5", u"<=", false, 0},     {u"sin(x)", u"SIN", false, 3},
      {u"sin(x)", u"SIN", true, 0}, {u"SIN(x)", u"SIN", true, 3}, {u"SI", u"SIN", false, 0},
      {u"", u"SIN", false, 0},    {u"abc", u"", false, 0},      {u"ΘX", u"θ", false, 0},
      {u"√(4)", u"√", true, 1},   {u"Ans+1", u"Ans", true, 3},  {u"ans+1", u"Ans", true, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MatchCommandName(c.text, c.name, c.exact), c.units) << ToUtf8(c.text) << " / " << ToUtf8(c.name);
  EXPECT_EQ(MatchCommandName(nullptr, u"A", false), 0u);
}

// The readers take the leading match in table order, so the longer operators win.
TEST(MatchCommandName, LeadingOperatorMatch) {
  struct Case {
    const char16_t* text;
    const char16_t* op;
  } cases[] = {{u"<=3", u"<="}, {u"<>3", u"<>"}, {u"<3", u"<"}, {u"==3", u"=="}, {u"=3", u"="},
               {u">=3", u">="}, {u">3", u">"},   {u".*B", u".*"}, {u"./B", u"./"}, {u".^2", u".^"}};
  for (const Case& c : cases) {
    const CommandEntry* match = nullptr;
    // The walk ends at the first hit. The text <=3 would match < as well, so if < were moved ahead
    // of <= in the table, the line would be read as < followed by =3.
    for (uint32_t i = 0; i < OPERATOR_WORD_COUNT && !match; ++i) {
      const CommandEntry* e = BuiltinEntry(i);
      // The case rule comes from the entry itself, so each word is compared as its own flags
      // demand.
      if (MatchCommandName(c.text, e->name, (e->kindFlags & CMD_EXACT_CASE) != 0)) match = e;
    }
    ASSERT_NE(match, nullptr) << ToUtf8(c.text);
    EXPECT_EQ(U16(match->name), c.op) << ToUtf8(c.text);
  }
}
