// The built-in tables against fixtures written from the table's order and rows.
#include <cstdlib>
#include <map>
#include <set>
#include <string>

#include "language/cmds/commandtable.h"
#include "language/cmds/handlers_operators.h"
#include "language/cmds/handlers_scientific.h"
#include "language/cmds/handlers_graphics.h"
#include "language_test_util.h"

using langtest::FixtureLines;
using langtest::FromUtf8;
using langtest::U16;

namespace {

// Compares the built-in command tables with two text fixtures, one giving the order of names and
// one the fields of chosen rows, and then checks rules that link entries. The tables lie in one
// array: commands, an end row, keywords, an end row, then a few referenced entries, so an entry's
// number is its position in that array. A row inserted or moved shifts the later numbers, and the
// order and position tests catch this. The remaining tests cover handlers, aliases, constants and
// the lookup from entry to number.
struct OrderFixture {
  std::vector<std::u16string> commands;
  std::vector<std::u16string> keywords;
  std::vector<std::u16string> referenced;
};

// Each "--" line moves on to the next section, and names after the second one go to the referenced
// list. The separator itself is not stored.
OrderFixture LoadOrder() {
  OrderFixture f;
  int section = 0;
  for (const std::string& line : FixtureLines("command_order.txt")) {
    if (line == "--") {
      ++section;
      continue;
    }
    (section == 0 ? f.commands : section == 1 ? f.keywords : f.referenced).push_back(FromUtf8(line));
  }
  return f;
}

std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> out;
  size_t start = 0;
  // The loop runs one step past the last character so that the final piece is pushed too. Empty
  // pieces are kept: "a||b" gives "a", "" and "b", and an empty string gives one empty piece.
  for (size_t i = 0; i <= s.size(); ++i) {
    if (i == s.size() || s[i] == sep) {
      out.push_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  return out;
}

// Base 0 lets the fixture mix notations: "0x10" reads as 16 and "16" as 16, but a leading zero
// means octal, so "010" is 8. Text that is not a number gives 0.
long Number(const std::string& s) { return std::strtol(s.c_str(), nullptr, 0); }

}  // namespace

TEST(CommandTable, OrderMatchesFixture) {
  OrderFixture f = LoadOrder();
  ASSERT_EQ(f.commands.size(), 321u);
  ASSERT_EQ(f.keywords.size(), 12u);
  ASSERT_EQ(f.referenced.size(), 4u);
  EXPECT_EQ(COMMAND_COUNT, f.commands.size());
  EXPECT_EQ(KEYWORD_COUNT, f.keywords.size());

  auto all = BuiltinEntries();
  // With the counts above this is 321 + 1 + 12 + 1 + 4 = 339, the two ones being the end rows.
  ASSERT_EQ(all.size(), f.commands.size() + 1 + f.keywords.size() + 1 + f.referenced.size());
  uint32_t i = 0;
  // The index is advanced inside the comparison, before the message is built, so the message
  // subtracts one to name the entry that failed.
  for (const auto& name : f.commands) EXPECT_EQ(U16(all[i++].name), name) << "entry " << i - 1;
  EXPECT_TRUE(EntryIsEnd(&all[i])) << "command table end";
  EXPECT_EQ(U16(all[i].name), u"");
  EXPECT_EQ(all[i].kindFlags & CMD_NOT_LISTED, CMD_NOT_LISTED);
  ++i;
  // The keyword table is not a separate array: it starts right after the command table's end row,
  // here at position 322.
  EXPECT_EQ(KeywordTable(), &all[i]);
  for (const auto& name : f.keywords) EXPECT_EQ(U16(all[i++].name), name) << "entry " << i - 1;
  EXPECT_TRUE(EntryIsEnd(&all[i])) << "keyword table end";
  EXPECT_EQ(all[i].kindFlags & CMD_NOT_LISTED, CMD_NOT_LISTED);
  ++i;
  for (const auto& name : f.referenced) EXPECT_EQ(U16(all[i++].name), name) << "entry " << i - 1;
}

TEST(CommandTable, NamedPositions) {
  OrderFixture f = LoadOrder();
  // These constants are plain positions, so each is checked against both the table and the order
  // fixture. The two counts mark boundaries: the last operator word is "(" and the entry after it
  // is IF.
  struct Case {
    uint32_t index;
    const char16_t* name;
  } cases[] = {
      {CMD_SQRT, u"√"},          {CMD_SQUARE, u"²"}, {CMD_NEG, u"NEG"},       {CMD_PLUS, u"+"},
      {CMD_MINUS, u"-"},         {CMD_TIMES, u"*"},  {CMD_DIVIDE, u"/"},      {CMD_POWER, u"^"},
      {CMD_ASSIGN, u":="},       {CMD_EQUAL_EQUAL, u"=="}, {CMD_AND, u"AND"}, {CMD_WHERE, u"|"},
      {CMD_PAREN, u"("},         {CMD_PARTIAL, u"∂"},
      {OPERATOR_WORD_COUNT - 1, u"("}, {PRECEDENCE_OPERATOR_COUNT - 1, u"|"},
      {OPERATOR_WORD_COUNT, u"IF"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(U16(BuiltinEntry(c.index)->name), c.name) << c.index;
    EXPECT_EQ(f.commands[c.index], c.name) << c.index;
  }
  EXPECT_EQ(CMD_PARTIAL, 46u);  // the 47th entry
  // The identifier table is a pointer into the same array, starting at ∂, so a search from there
  // passes over the 46 entries before it.
  EXPECT_EQ(IdentifierTable(), BuiltinEntry(46));
  EXPECT_EQ(U16(BuiltinEntry(KEYWORD_ASSIGN)->name), u":=");
  EXPECT_EQ(BuiltinEntry(KEYWORD_ASSIGN)->parameter, 10);
  EXPECT_EQ(U16(BuiltinEntry(KEYWORD_ARROW)->name), u"→");
  EXPECT_EQ(U16(BuiltinEntry(KEYWORD_RANGE)->name), u" .. ");
  EXPECT_EQ(U16(BuiltinEntry(KEYWORD_RPN_NTHROOT)->name), u"NTHROOT");
  // The count is one past the last valid number, and a lookup there gives null instead of reading
  // beyond the array.
  EXPECT_EQ(BuiltinEntry(BUILTIN_ENTRY_COUNT), nullptr);
}

TEST(CommandTable, RowsMatchFixture) {
  auto lines = FixtureLines("command_rows.txt");
  // Without this a missing or cut-off fixture would leave the loop with little or nothing to
  // check, and the test would still pass.
  ASSERT_GT(lines.size(), 100u);
  // A row has eight fields split by "|": name, argument range, evaluate mask, parameter, kind
  // flags, syntax class, command number and categories.
  for (const std::string& line : lines) {
    auto f = Split(line, '|');
    ASSERT_EQ(f.size(), 8u) << line;
    // The field separator cannot stand for itself in a row, so the command named "|" is written as
    // PIPE.
    std::u16string name = f[0] == "PIPE" ? u"|" : FromUtf8(f[0]);
    const CommandEntry* e = nullptr;
    // The scan goes on after a match on purpose: a second entry with the same name fails the test,
    // since the row could then describe either of them.
    for (uint32_t i = 0; i < COMMAND_COUNT; ++i)
      if (U16(BuiltinEntry(i)->name) == name) {
        ASSERT_EQ(e, nullptr) << "name twice in the command table: " << f[0];
        e = BuiltinEntry(i);
      }
    ASSERT_NE(e, nullptr) << f[0];
    // The range is written as "1-3", giving a minimum of 1 and a maximum of 3. Both ends are read,
    // so a fixed count also needs the dash, as in "2-2".
    auto args = Split(f[1], '-');
    SCOPED_TRACE(line);
    EXPECT_EQ(e->minArgs, Number(args[0]));
    EXPECT_EQ(e->maxArgs, Number(args[1]));
    EXPECT_EQ(e->evaluateMask, Number(f[2]));
    // A star leaves the parameter unchecked for that row.
    if (f[3] != "*") {
      EXPECT_EQ(e->parameter, Number(f[3]));
    }
    EXPECT_EQ(e->kindFlags, static_cast<uint32_t>(Number(f[4])));
    EXPECT_EQ(e->syntaxClass, Number(f[5]));
    EXPECT_EQ(e->commandNumber, Number(f[6]));
    auto cats = Split(f[7], ',');
    EXPECT_EQ(e->category, Number(cats[0]));
    // One category alone means that the second byte must be 0; "60,63" would ask for both.
    EXPECT_EQ(e->secondCategory, cats.size() > 1 ? Number(cats[1]) : 0);
  }
}

// Fields that are the same throughout the built-in tables.
TEST(CommandTable, FieldsFixedForBuiltins) {
  for (const CommandEntry& e : BuiltinEntries()) {
    // End rows are part of this walk and have an empty name, so they must meet the same limits as
    // real entries.
    SCOPED_TRACE(std::string(e.name[0] ? "entry" : "end entry"));
    EXPECT_EQ(e.secondCommandNumber, 0);
    EXPECT_EQ(e.owner, nullptr);
    EXPECT_EQ(e.kindFlags & CMD_RUNTIME, 0u);
    EXPECT_LT(e.commandNumber, 672);
    EXPECT_LE(e.minArgs, e.maxArgs);
    EXPECT_LE(e.maxArgs, 16);
  }
}

TEST(CommandTable, HandlersPresent) {
  // Every command-table entry can run; keyword words carry no handlers.
  for (uint32_t i = 0; i < COMMAND_COUNT; ++i) EXPECT_NE(BuiltinEntry(i)->run, nullptr) << i;
  // The range takes in the keyword words only. The referenced entries behind them do have
  // handlers, as the checks below show.
  for (uint32_t i = KEYWORD_TABLE_START; i < KEYWORD_TABLE_END; ++i) {
    EXPECT_EQ(BuiltinEntry(i)->run, nullptr) << i;
    EXPECT_EQ(BuiltinEntry(i)->syntaxClass, SYNTAX_NONE) << i;
  }
  // The referenced ":=" is a second entry for the same operation and must run the same code as the
  // command table's. The RPN form of NTHROOT has a handler of its own instead.
  EXPECT_EQ(BuiltinEntry(KEYWORD_ASSIGN)->run, BuiltinEntry(CMD_ASSIGN)->run);
  EXPECT_NE(BuiltinEntry(KEYWORD_RPN_NTHROOT)->run, nullptr);
  EXPECT_NE(BuiltinEntry(KEYWORD_RPN_NTHROOT)->run, BuiltinEntry(6)->run);
  EXPECT_EQ(BuiltinEntry(KEYWORD_RPN_NTHROOT)->evaluateMask, 0x3);
}

TEST(CommandTable, StoreHandlersOnlyOnVariables) {
  // The finished set has 13 named entries, 26 letters and 30 numbered variables, the digits 0 to 9
  // for each of Z, M and L: 69 in all. A new storable variable has to be added here.
  std::set<std::u16string> storable = {u"HAngle", u"HDigits", u"HFormat", u"HComplex", u"Entry", u"Base",
                                       u"Bits",   u"Signed",  u"Language", u"Time",    u"Date",  u"θ", u"Ans"};
  for (char16_t c = u'A'; c <= u'Z'; ++c) storable.insert(std::u16string(1, c));
  for (char16_t d = u'0'; d <= u'9'; ++d)
    for (char16_t family : {u'Z', u'M', u'L'}) storable.insert(std::u16string{family, d});
  size_t found = 0;
  for (const CommandEntry& e : BuiltinEntries()) {
    // All entries lie in one array, so comparing addresses tells whether a row comes before the
    // keyword table. A storable name behind that point is expected to have no store handler.
    bool expect = storable.count(U16(e.name)) && &e < KeywordTable();
    EXPECT_EQ(e.store != nullptr, expect) << langtest::ToUtf8(e.name);
    found += e.store != nullptr;
  }
  // The loop checks only rows that exist, so a storable name absent from the table would go
  // unnoticed there. The total catches it.
  EXPECT_EQ(found, storable.size());
}

TEST(CommandTable, AliasesShareNumbers) {
  // Sharing a command number does not mean sharing code: "<>" and "≠" have the same number and
  // handler, while "*" and ".*" have the same number but different handlers.
  struct Pair {
    const char16_t* a;
    const char16_t* b;
    bool sameRun;
  } pairs[] = {
      {u"-", u"−", true},        {u"*", u".*", false},       {u"<>", u"≠", true},  {u"<=", u"≤", true},
      {u">=", u"≥", true},       {u"==", u"=", true},        {u"QUOTE", u"`", true}, {u"i", u"\uE003", true},
      {u"π", u"PI", true},       {u"RANDOM", u"RANDINT", false}, {u"MOUSE", u"ISKEYDOWN", false},
      {u"TIME", u"Time", false}, {u"Time", u"Date", false},  {u"/", u"./", false}, {u"^", u".^", false},
  };
  for (const Pair& p : pairs) {
    const CommandEntry* a = FindCommandEntry(p.a, CommandTable());
    const CommandEntry* b = FindCommandEntry(p.b, CommandTable());
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->commandNumber, b->commandNumber) << langtest::ToUtf8(p.a);
    // Two entries that both had number 0 would pass the equality check, so 0 is ruled out.
    EXPECT_NE(a->commandNumber, 0);
    EXPECT_EQ(a->run == b->run, p.sameRun) << langtest::ToUtf8(p.a);
  }
  // The graphics pairs share one handler told apart by the parameter.
  const CommandEntry* pixon = FindCommandEntry(u"PIXON", IdentifierTable());
  // Both lookups start at the identifier table, which is enough for names that are not operators.
  const CommandEntry* pixonP = FindCommandEntry(u"PIXON_P", IdentifierTable());
  EXPECT_EQ(pixon->run, pixonP->run);
  EXPECT_EQ(pixon->parameter, 0);
  EXPECT_EQ(pixonP->parameter, 1);
  EXPECT_EQ(pixon->category, 59);
  EXPECT_EQ(pixonP->category, 58);
  EXPECT_EQ(pixon->evaluateMask, 0xFFFF);
}

TEST(CommandTable, GroupRules) {
  // The three forms of a distribution, the function groups' categories and derivative rules.
  struct Case {
    const char16_t* name;
    uint8_t category;
    uint8_t minArgs, maxArgs;
    uint32_t flags;
    bool derivative;
  } cases[] = {
      {u"NORMALD", 5, 1, 3, 0x1, false},     {u"NORMALD_CDF", 6, 1, 3, 0x1, false},
      {u"BINOMIAL_ICDF", 7, 3, 3, 0x1, false}, {u"FISHER", 5, 3, 3, 0x1, false},
      {u"CHISQUARE_CDF", 6, 2, 2, 0x1, false}, {u"STUDENT_ICDF", 7, 2, 2, 0x1, false},
      {u"SIN", 74, 1, 1, 0x1, true},  {u"ACOS", 74, 1, 1, 0x1, true}, {u"CSC", 19, 1, 1, 0x1, true},
      {u"ACOT", 19, 1, 1, 0x1, true}, {u"TANH", 9, 1, 1, 0x1, true},  {u"ALOG", 3, 1, 1, 0x1, true},
      {u"EXPM1", 3, 1, 1, 0x1, false}, {u"LNP1", 3, 1, 1, 0x1, false}, {u"LOG", 74, 1, 2, 0x1, true},
      {u"LN", 74, 1, 1, 0x1, true},    {u"EXP", 74, 1, 1, 0x1, true},
      {u"MKSA", 55, 1, 1, 0x1, false}, {u"CONVERT", 55, 2, 2, 0x1, false},
      {u"BITAND", 62, 1, 16, 0, false}, {u"SETBASE", 62, 1, 2, 0, false},
      {u"SORT", 10, 1, 1, 0, false},   {u"LEFT", 56, 2, 2, 0, false}, {u"SWAPROW", 60, 3, 3, 0x1, false},
      {u"GETKEY", 63, 0, 0, 0, false}, {u"ARC_P", 58, 0, 16, 0, false},
  };
  for (const Case& c : cases) {
    const CommandEntry* e = FindCommandEntry(c.name, IdentifierTable());
    ASSERT_NE(e, nullptr);
    // The trace gives the entry's number, which can be looked up in the order fixture, counting
    // from 0.
    SCOPED_TRACE(testing::Message() << CommandEntryNumber(e));
    EXPECT_EQ(e->category, c.category);
    EXPECT_EQ(e->minArgs, c.minArgs);
    EXPECT_EQ(e->maxArgs, c.maxArgs);
    EXPECT_EQ(e->kindFlags, c.flags);
    EXPECT_EQ(e->derivative != nullptr, c.derivative);
    EXPECT_EQ(e->syntaxClass, SYNTAX_FUNCTION);
  }
  // The plain and the ICDF form carry the same menu label, so a label alone does not identify the
  // entry.
  EXPECT_EQ(FindCommandEntry(u"NORMALD", IdentifierTable())->menuLabel,
            FindCommandEntry(u"NORMALD_ICDF", IdentifierTable())->menuLabel);
}

TEST(CommandTable, ConstantsByParameter) {
  const CommandEntry* pi = FindCommandEntry(u"π", IdentifierTable());
  const CommandEntry* pi2 = FindCommandEntry(u"PI", IdentifierTable());
  ASSERT_NE(CommandConstantValue(pi), nullptr);
  // This compares pointers, not numbers: both spellings must lead to the same stored constant.
  EXPECT_EQ(CommandConstantValue(pi), CommandConstantValue(pi2));
  EXPECT_EQ(CommandConstantValue(FindCommandEntry(u"i", IdentifierTable())),
            CommandConstantValue(FindCommandEntry(u"\uE003", IdentifierTable())));
  EXPECT_EQ(ValueTypeOf(CommandConstantValue(FindCommandEntry(u"i", IdentifierTable()))), VALUE_COMPLEX);
  const auto* p = reinterpret_cast<const BcdReal*>(CommandConstantValue(pi));
  EXPECT_EQ(p->exponent, 0);
  // The hex digits are the decimal digits themselves: a leading 0, the twelve digits 314159265359,
  // then three zeros. The point falls after the first of the twelve, so exponent 0 gives
  // 3.14159265359.
  EXPECT_EQ(p->mantissa, 0x0314159265359000ull);  // 3.14159265359
  const auto* e = reinterpret_cast<const BcdReal*>(CommandConstantValue(FindCommandEntry(u"e", IdentifierTable())));
  EXPECT_EQ(e->mantissa, 0x0271828182846000ull);  // 2.71828182846
  const auto* maxReal =
      reinterpret_cast<const BcdReal*>(CommandConstantValue(FindCommandEntry(u"MAXREAL", IdentifierTable())));
  EXPECT_EQ(maxReal->exponent, 499);
  // Twelve nines with exponent 499 make 9.99999999999E499. MINREAL below has the single digit 1
  // with exponent -499, or 1E-499.
  EXPECT_EQ(maxReal->mantissa, 0x0999999999999000ull);
  const auto* minReal =
      reinterpret_cast<const BcdReal*>(CommandConstantValue(FindCommandEntry(u"MINREAL", IdentifierTable())));
  EXPECT_EQ(minReal->exponent, -499);
  EXPECT_EQ(minReal->mantissa, 0x0100000000000000ull);
  // The constants are not heap values.
  for (const CalcValue* v : {CommandConstantValue(pi), CommandConstantValue(FindCommandEntry(u"i", IdentifierTable()))})
    EXPECT_FALSE(ValueIsHeap(v));
  // An entry that is no constant gives null, and so does a null entry, so callers can use the
  // result to tell constants from other commands.
  EXPECT_EQ(CommandConstantValue(FindCommandEntry(u"SIN", IdentifierTable())), nullptr);
  EXPECT_EQ(CommandConstantValue(nullptr), nullptr);
}

TEST(CommandTable, EntryNumbers) {
  EXPECT_EQ(CommandEntryNumber(BuiltinEntry(0)), 0);
  EXPECT_EQ(CommandEntryNumber(BuiltinEntry(KEYWORD_RPN_NTHROOT)), static_cast<int32_t>(KEYWORD_RPN_NTHROOT));
  // An entry outside the built-in array has no position in it, so the answer is -1, which cannot
  // be mistaken for entry 0.
  CommandEntry local{};
  EXPECT_EQ(CommandEntryNumber(&local), -1);
  EXPECT_EQ(CommandEntryNumber(nullptr), -1);
}

// Handlers whose bodies are not written yet answer "Undefined native call"; each later group takes
// its line out when it writes its bodies.
TEST(CommandTable, UnwrittenHandlersAnswer48) {
  RunHandler handlers[] = {RunPixOn};  // bodies not written yet: each leaves this list when it is
  CalcValue* slots[2] = {nullptr, nullptr};
  for (RunHandler h : handlers) {
    // The handler gets no arguments and empty slots, so the error has to come before it uses any
    // of them.
    CalcValue* v = h(BuiltinEntry(0), slots, 0);
    EXPECT_TRUE(langtest::IsErrorCode(v, 48));
    // The error must not be a heap value, and the test accordingly does not release it.
    EXPECT_FALSE(ValueIsHeap(v));
  }
}
