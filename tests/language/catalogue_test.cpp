// Catalogue and category lists of the built-in entries.
#include <algorithm>
#include <set>

#include "core/stringutil.h"
#include "language/cas/cascommandtable.h"
#include "language/cmds/commandtable.h"
#include "language_test_util.h"

using langtest::ToUtf8;
using langtest::U16;

namespace {

// Checks which built-in commands appear in the catalogue and in its category lists, and in what
// order. A list holds entry numbers, not names, so the helpers look each number up to collect
// names or to check neighbours. Names go into a multiset because a repeated name has to show as a
// count of two. The last test asks for CAS commands as well, whose numbers start at a separate
// base and index another table.
std::multiset<std::u16string> NamesOf(const std::vector<uint32_t>& list) {
  std::multiset<std::u16string> names;
  for (uint32_t n : list) names.insert(U16(BuiltinEntry(n)->name));
  return names;
}

// CompareTextNoCase has to give zero or more for the earlier name against the later one, so equal
// names pass. Lists of no or one entry pass without a comparison.
void ExpectSorted(const std::vector<uint32_t>& list) {
  for (size_t i = 1; i < list.size(); ++i) {
    const char16_t* a = BuiltinEntry(list[i - 1])->name;
    const char16_t* b = BuiltinEntry(list[i])->name;
    EXPECT_GE(CompareTextNoCase(a, b), 0) << ToUtf8(a) << " before " << ToUtf8(b);
  }
}

}  // namespace

TEST(BuildCatalogueList, AllCommandsSortedWithoutHiddenEntries) {
  std::vector<uint32_t> list = BuildCatalogueList(0, false);
  ExpectSorted(list);
  std::multiset<std::u16string> names = NamesOf(list);
  // Left out: EVALLIST, TICKS, TIME, i, 11 setting variables, 27 letters, 40 numbered home
  // variables, COLOR, both empty entries and the second END.
  const size_t hidden = 1 + 1 + 1 + 1 + 11 + 27 + 40 + 1;
  // The sum of hidden entries is 83. With the 321 commands and 12 keywords that the command table
  // test expects, the list has 321 - 83 + 11 = 249 entries.
  EXPECT_EQ(list.size(), COMMAND_COUNT - hidden + (KEYWORD_COUNT - 1));
  for (const char16_t* absent : {u"EVALLIST", u"TICKS", u"TIME", u"i", u"HAngle", u"Language", u"Time", u"Date",
                                 u"Signed", u"A", u"θ", u"Z0", u"M9", u"L5", u"G0", u"COLOR", u"", u"→", u" .. "})
    EXPECT_EQ(names.count(absent), 0u) << ToUtf8(absent);
  for (const char16_t* present : {u"THEN", u"ELSE", u"TO", u"STEP", u"DO", u"REPEAT", u"CHECK", u"UNCHECK", u"VIEW",
                                  u"BEGIN", u"END", u"Ans", u"e", u"\uE003", u"SIN", u"√", u"∂"})
    EXPECT_EQ(names.count(present), 1u) << ToUtf8(present);
  EXPECT_EQ(names.count(u":="), 1u);      // the command table's; the referenced one is not in a table walk
  EXPECT_EQ(names.count(u"NTHROOT"), 1u);
  // Names alone would not show one entry listed twice under the same number, so the numbers are
  // checked as well.
  std::set<uint32_t> unique(list.begin(), list.end());
  EXPECT_EQ(unique.size(), list.size());
}

TEST(BuildCatalogueList, CategoryTakesEitherByte) {
  // An entry belongs to a category through either of its two bytes: EDITMAT is found under 60 and
  // 63, while "<" is found under 21 but not under 74.
  struct Case {
    uint8_t category;
    const char16_t* member;
    bool expected;
  } cases[] = {
      {60, u"EDITMAT", true}, {63, u"EDITMAT", true}, {56, u"REPLACE", true}, {60, u"REPLACE", true},
      {60, u"ADDROW", true},  {56, u"MID", true},     {56, u"DIM", true},     {21, u"<>", true},
      {74, u"<>", true},      {21, u"<", true},       {74, u"<", false},      {68, u"HAngle", true},
      {71, u"Bits", true},    {69, u"θ", true},       {65, u"Z3", true},      {10, u"REPLACE", false},
      {58, u"LINE_P", true},  {59, u"LINE_P", false}, {59, u"LINE", true},    {64, u"TIME", true},
  };
  for (const Case& c : cases) {
    std::vector<uint32_t> list = BuildCatalogueList(c.category, false);
    ExpectSorted(list);
    std::multiset<std::u16string> names = NamesOf(list);
    EXPECT_EQ(names.count(c.member) == 1, c.expected) << int(c.category) << " " << ToUtf8(c.member);
    // The member check shows only that one name is there or missing. This loop also rejects
    // entries that belong to neither byte's category.
    for (uint32_t n : list) {
      const CommandEntry* e = BuiltinEntry(n);
      EXPECT_TRUE(e->category == c.category || e->secondCategory == c.category);
    }
  }
  EXPECT_EQ(BuildCatalogueList(69, false).size(), 27u);  // A to Z and θ
  EXPECT_TRUE(BuildCatalogueList(200, false).empty());
}

TEST(BuildCatalogueList, CasRequestAppendsTheCasRowsOfTheCategorySortedByName) {
  const std::vector<uint32_t> builtin = BuildCatalogueList(0, false), all = BuildCatalogueList(0, true);
  ASSERT_EQ(all.size(), builtin.size() + CasCommandRows().size());
  // The built-in part must come first and unchanged. The size check above also ensures that this
  // comparison cannot run past the end of the longer list.
  EXPECT_TRUE(std::equal(builtin.begin(), builtin.end(), all.begin()));
  for (size_t i = builtin.size(); i < all.size(); ++i) {
    ASSERT_GE(all[i], CAS_COMMAND_NUMBER_BASE);
    // The first CAS row is skipped because its predecessor is a built-in entry, whose number less
    // the base would not be a row index.
    if (i > builtin.size())
      EXPECT_GE(CompareTextNoCase(CasCommandRows()[all[i - 1] - CAS_COMMAND_NUMBER_BASE].name,
                                  CasCommandRows()[all[i] - CAS_COMMAND_NUMBER_BASE].name), 0);
  }
  // A category keeps only its rows: the Geometry app's curve group holds nine commands.
  const std::vector<uint32_t> curves = BuildCatalogueList(uint8_t(CAS_GROUP_CURVE), true);
  std::vector<std::u16string> names;
  // Built-in entries may share the category number, so only numbers from the CAS base upwards are
  // turned into row names.
  for (uint32_t n : curves)
    if (n >= CAS_COMMAND_NUMBER_BASE) names.push_back(CasCommandRows()[n - CAS_COMMAND_NUMBER_BASE].name);
  EXPECT_EQ(names, (std::vector<std::u16string>{u"circle", u"circumcircle", u"conic", u"ellipse", u"excircle",
                                                 u"hyperbola", u"incircle", u"locus", u"parabola"}));
  EXPECT_EQ(CasCommandTable().back().name[0], 0);  // the empty end row
}
