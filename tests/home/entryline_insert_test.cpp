// Text events into the entry line: the automatic "Ans", RPN command words and execution, the cursor
// adjustment, and plain-text insertion with its buffer growth.
#include "tests/home/entryline_fixture.h"

#include "eqw/formula/formula.h"
#include "language/printer/printer.h"
#include "numbers/valuetree.h"
#include "numbers/values.h"

namespace hometest {
namespace {

struct InsertCase {
  const char16_t* before;  // typed first with flag 4
  bool rpn;
  uint32_t flags;
  const char16_t* text;
  int16_t adjust;
  const char16_t* content;
  int32_t cursor;
};

const InsertCase FORMULA_CASES[] = {
    {u"", false, 0, u"+", 0, u"Ans+", 4},
    {u"2", false, 0, u"+", 0, u"2+", 2},
    {u"", true, 0, u"+", 0, u"+", 1},
    {u"", false, 0, u"^2", 0, u"Ans^2", 5},
    {u"", false, 0, u"^3", 0, u"^3", 2},
    {u"", false, 0, u"²", 0, u"Ans²", 4},
    {u"", false, 0, u"\uE004", 0, u"Ans\uE004", 4},
    {u"", false, 0, u"▶", 0, u"Ans▶", 4},
    {u"", false, 0, u"-", 0, u"Ans-", 4},
    {u"", false, 4, u"+", 0, u"+", 1},
    {u"", false, 0, u"++", 0, u"++", 2},
    {u"", false, 0x10, u"()", -1, u"()", 1},
    // A command word in RPN entry after a character gets a separating space.
    {u"2", true, 0x20, u"SIN", 0, u"2 SIN", 5},
    {u"2 ", true, 0x20, u"SIN", 0, u"2 SIN", 5},
    {u"", true, 0x20, u"SIN", 0, u"SIN", 3},
    {u"2", false, 0x20, u"SIN", 0, u"2SIN", 4},
};

TEST_F(EntryLineTest, FormulaInsertionTable) {
  for (const InsertCase& c : FORMULA_CASES) {
    SCOPED_TRACE(std::string(c.content, c.content + std::char_traits<char16_t>::length(c.content)).c_str());
    SetRpnSetting(false);
    line_->SetText(nullptr);
    if (*c.before) {
      ASSERT_EQ(Type(c.before, INSERT_NO_ANS), 1);
    }
    SetRpnSetting(c.rpn);
    EXPECT_EQ(Type(c.text, c.flags, c.adjust), 1);
    EXPECT_EQ(Text(), c.content);
    EXPECT_EQ(line_->CursorPosition(), c.cursor);
    EXPECT_TRUE(line_->Flags() & ENTRY_LINE_EDITING);
  }
}

TEST_F(EntryLineTest, TypingTwoPlusThreeFillsTheFormula) {
  line_->SetText(nullptr);
  for (const char16_t* typed : {u"2", u"+", u"3"}) EXPECT_EQ(Type(typed), 1);
  EXPECT_EQ(Text(), u"2+3");
  EXPECT_EQ(line_->CursorPosition(), 3);
  ASSERT_NE(line_->formula, nullptr);
  EXPECT_FALSE(line_->formula->IsEmpty());
  // The formula's own deletion runs under the line's backspace.
  EXPECT_EQ(Key(19), 1);  // K_Bksp
  ReleaseKeys();
  EXPECT_EQ(Text(), u"2+");
}

TEST_F(EntryLineTest, RpnCommandWordFromTheCoreBufferIsCutAt33Units) {
  // Choosers deliver their text in the core's buffer: the line reads it while writing it.
  SetRpnSetting(true);
  line_->SetText(nullptr);
  Type(u"7", INSERT_NO_ANS);
  const std::u16string long32(32, u'Q');
  WideCopyN(core_->textBuffer, long32.c_str(), CORE_TEXT_BUFFER_UNITS);
  EXPECT_EQ(Type(core_->textBuffer, INSERT_COMMAND_WORD), 1);
  EXPECT_EQ(Text(), u"7 " + long32);
  EXPECT_EQ(std::u16string(core_->textBuffer), u" " + long32);
}

int32_t g_enters = 0;
int32_t CountEnter(Cwindow*, WindowEvent* e, int32_t phase) {
  if (phase == 1 && e->type == EVENT_KEY && EventKeyCode(*e) == 30) ++g_enters;
  return 0;
}

TEST_F(EntryLineTest, ExecuteFlagSendsEnterInRpnEntryUnlessTheKindForbidsIt) {
  Cwindow owner(gDesktop, 0, 0, 320, 100);
  SetRpnSetting(true);
  g_enters = 0;
  // The RPN kind under textbook display is a two-dimensional formula (entry kind 0): no Enter.
  core_->persistent.flags |= FLAGS_TEXTBOOK_DISPLAY;
  line_->BeginFieldEdit(&owner, nullptr, CountEnter, nullptr, 0, 0, nullptr, 0, 1);
  ASSERT_NE(line_->Formula(), nullptr);
  Type(u"DUP", INSERT_EXECUTE);
  EXPECT_EQ(line_->Formula()->EntryKind(), 0);
  EXPECT_EQ(g_enters, 0);
  // Linear at the top level (kind 4): the line sends itself Enter at once.
  line_->Clear();
  core_->persistent.flags &= ~FLAGS_TEXTBOOK_DISPLAY;
  Type(u"DUP", INSERT_EXECUTE);
  EXPECT_EQ(line_->Formula()->EntryKind(), 4);
  EXPECT_EQ(g_enters, 1);
  // Outside RPN entry the flag does nothing.
  line_->Clear();
  SetRpnSetting(false);
  Type(u"DUP", INSERT_EXECUTE);
  EXPECT_EQ(g_enters, 1);
  line_->EndFieldEdit(&owner);
}

const InsertCase PLAIN_CASES[] = {
    {u"", false, 0, u"+", 0, u"Ans+", 4},
    {u"", true, 0, u"+", 0, u"+", 1},  // an RPN field never gets "Ans"
    {u"", false, 4, u"+", 0, u"+", 1},
    {u"2", false, 0, u"+", 0, u"2+", 2},
    {u"", false, 0, u"^2", 0, u"Ans^2", 5},
    {u"", false, 0, u"a\tb\nc", 0, u"a b c", 5},
    {u"", false, 0, u"()", -1, u"()", 1},
    {u"ab", false, 0, u"xy", -10, u"abxy", 0},  // the adjustment stays inside the text
    {u"ab", false, 0, u"xy", 10, u"abxy", 4},
};

TEST_F(EntryLineTest, PlainInsertionTable) {
  for (const InsertCase& c : PLAIN_CASES) {
    SCOPED_TRACE(std::string(c.content, c.content + std::char_traits<char16_t>::length(c.content)).c_str());
    SetRpnSetting(false);
    line_->UsePlainText(c.before);
    line_->SetPlainCursor(line_->PlainLength());
    SetRpnSetting(c.rpn);
    EXPECT_EQ(Type(c.text, c.flags, c.adjust), 1);
    EXPECT_EQ(Text(), c.content);
    EXPECT_EQ(line_->PlainCursor(), c.cursor);
  }
}

TEST_F(EntryLineTest, PlainBufferGrowsByRoomRules) {
  // A line without content: the first insertion of n characters makes room for n + 32.
  CCommandLine fresh(nullptr);
  auto type = [&](const char16_t* text) {
    WindowEvent e = MakeTextEvent(text, INSERT_NO_ANS, 0);
    return fresh.OnText(&e);
  };
  type(u"abc");
  EXPECT_EQ(fresh.PlainCapacity(), 35);
  // Filled to the last unit it stays; one more grows it to length + n + 16.
  type(std::u16string(31, u'x').c_str());
  EXPECT_EQ(fresh.PlainCapacity(), 35);
  type(u"yz");
  EXPECT_EQ(fresh.PlainCapacity(), 34 + 2 + 16);
  EXPECT_EQ(fresh.PlainLength(), 36);
  // Units at or below U+000D from the cursor on become spaces.
  fresh.SetPlainCursor(0);
  type(u"\r");
  EXPECT_EQ(std::u16string(fresh.PlainText()).substr(0, 4), u" abc");
  // The line that gives up its text restarts with an empty 32-unit buffer.
  line_->UsePlainText(nullptr);
  EXPECT_EQ(line_->PlainCapacity(), 32);
}

}  // namespace
}  // namespace hometest

namespace hometest {
namespace {

// What the line computes, as printed.
std::u16string Computed(CalcState* core) {
  CalcValue* v = CalcState::EvaluateEditLine(core, 0);
  char16_t* printed = v ? ObjectToText(v, -1, -1, -1) : nullptr;
  std::u16string out = printed ? printed : u"(no value)";
  MemFree(printed);
  ValueDestroyIfUnused(v);
  return out;
}

struct PasteCase {
  const char16_t* before;  // typed first, in one text event
  const char16_t* pasted;  // one text event, as a paste or a menu pick delivers it
  const char16_t* value;
};

// An inserted text keeps its meaning in its place: a sign that begins it after an operand is an
// operator there, outside the fraction the rest builds.
TEST_F(EntryLineTest, PastedTextsKeepTheirMeaningAfterWhatIsTyped) {
  CalcValue* three = ParseAndEvaluate(u"3\u25B6X");
  ValueDestroyIfUnused(three);
  const PasteCase cases[] = {
      {u"2", u"-1/2", u"1.5"},           {u"2", u"\u22121/2", u"1.5"},        {u"2", u"+1/2", u"2.5"},
      {u"1/2", u"+1/3", u".833333333333"}, {u"X", u"^2\u22121", u"8"},         {u"X", u"^2-1", u"8"},
      {u"2", u"*-1/2", u"\u22121"},        {u"", u"-1/2", u"\u2212.5"},        {u"(", u"-1/2)", u"\u2212.5"},
      {u"3", u"\u22122*X/3", u"1"},        {u"X", u"-1/2+X", u"5.5"},          {u"2", u"\u03C0/2", u"3.14159265359"},
      {u"1", u"/2\u03C0", u"1.5707963268"}, {u"10", u"--1/2", u"10.5"},     {u"2*", u"-1/2", u"\u22121"},
      {u"1/2", u"3", u"1.5"},              {u"2\u03C0", u"/3", u"2.09439510239"}, {u"1/2", u"*3", u"1.5"},
      {u"(1+2)", u"/3", u"1"},           {u"1/2", u"/3", u".166666666667"},
      {u"\u221A4", u"*3/2", u"3"},           {u"1/2", u" \u2212 1/4", u".25"},   {u"2", u"_m", u"2_m"},
  };
  for (const PasteCase& c : cases) {
    std::u16string before = c.before;
    SCOPED_TRACE(std::string(before.begin(), before.end()) + " then a text");
    line_->SetText(nullptr);
    if (!before.empty()) ASSERT_EQ(Type(c.before, INSERT_NO_ANS), 1);
    ASSERT_EQ(Type(c.pasted, INSERT_NO_ANS), 1);
    std::u16string text = Text();
    EXPECT_EQ(Computed(core_), c.value) << std::string(text.begin(), text.end());
  }
}

}  // namespace
}  // namespace hometest
