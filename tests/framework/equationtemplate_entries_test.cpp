// The checkable-equation template through whole language lines and its own operations: CHECK,
// UNCHECK and ISCHECK, the definition variables, the check rules, the text cache and the colours.
#include <vector>

#include "appvars_fixture.h"
#include "apps/framework/equationtemplate.h"
#include "language/parser/parser.h"
#include "numbers/values.h"

namespace appvarstest {
namespace {

// A parsed definition, held by the caller until Drop.
CalcValue* Parsed(const char16_t* text) {
  CalcValue* v = ParseText(text, nullptr, nullptr, nullptr, nullptr, PARSE_ALGEBRAIC);
  ValueAddRef(v);
  return v;
}

TEST_F(AppVarsTest, CheckCommandsNameEntriesAndRefuseBadArguments) {
  CAppInstance* app = MakeCurrent(u"Function");
  RunCases({
      {u"CHECK(11)", u"error 18"},
      {u"CHECK(-1)", u"error 18"},
      {u"CHECK(2.5)", u"error 18"},
      {u"UNCHECK(11)", u"error 18"},
      {u"ISCHECK(\"a\")", u"error 18"},
      {u"CHECK(3)", u"error 63"},  // F3 is empty
      {u"F0:=\"X+1\"", u"X+1"},
      {u"ISCHECK(0)", u"0"},       // storing through the variable leaves the bit
      {u"CHECK(0)", u"1"},
      {u"ISCHECK(0)", u"1"},
      {u"UNCHECK(0)", u"1"},
      {u"ISCHECK(0)", u"0"},
      {u"UNCHECK(4)", u"1"},       // an empty entry may be unchecked
  });
  EXPECT_EQ(IsEntryChecked(app, 9), 0);
  RunLanguageLine(u"CHECK(0)");
  // Entry 9 is F0: bit 9 of the check word, nothing else.
  EXPECT_EQ(StateWord(CAppInstance::State(app), EQ_CHECK_WORD_INDEX) & 0x3FF, 1u << 9);
  CAppInstance::Unload(app);
}

TEST_F(AppVarsTest, ParametricEntriesCheckOnlyWithBothHalves) {
  CAppInstance* app = MakeCurrent(u"Parametric");
  RunCases({
      {u"X1:=\"COS(T)\"", u"COS(T)"},
      {u"CHECK(1)", u"error 63"},
      {u"Y1:=\"SIN(T)\"", u"SIN(T)"},
      {u"CHECK(1)", u"1"},
  });
  EXPECT_EQ(IsEntryChecked(app, 0), 1);
  // Emptying one half unchecks the pair.
  ClearEntry(app, 0, 1);
  EXPECT_EQ(IsEntryChecked(app, 0), 0);
  EXPECT_EQ(CheckEntry(app, 0), 0);
  CAppInstance::Unload(app);
}

TEST_F(AppVarsTest, StoringLeavesTheCheckBitWhileSetEntryChecks) {
  CAppInstance* app = MakeCurrent(u"Function");
  RunCases({{u"F2:=\"X^2\"", u"X^2"}, {u"ISCHECK(2)", u"0"}});
  CalcValue* v = Parsed(u"3*X");
  EXPECT_EQ(SetEntry(app, 1, 0, v), 1);
  EXPECT_EQ(IsEntryChecked(app, 1), 1);
  EXPECT_EQ(Narrow(RunLanguageLine(u"F2")), "3*X");
  // A value that is no definition is refused and the slot kept.
  CalcValue* s = Parsed(u"\"text\"");
  EXPECT_EQ(SetEntry(app, 1, 0, s), 0);
  EXPECT_EQ(Narrow(RunLanguageLine(u"F2")), "3*X");
  // An empty string empties the slot and unchecks the entry.
  RunCases({{u"F2:=\"\"", u"\"\""}, {u"ISCHECK(2)", u"0"}, {u"F2", u"error 63"}});
  EXPECT_EQ(EntryValue(app, 1, 0), nullptr);
  RunCases({
      {u"F3:=\"2+\"", u"error 22"},        // the parse error
      {u"F3:=\"\"\"s\"\"\"", u"error 24"},  // parsed, but a string is no definition
      {u"F3:={1,2}", u"error 47"},
      {u"F3", u"error 63"},
  });
  ValueRelease(v);
  ValueRelease(s);
  CAppInstance::Unload(app);
}

TEST_F(AppVarsTest, DefinitionsAreCalledWithTheirArgument) {
  CAppInstance* function = MakeCurrent(u"Function");
  RunCases({
      {u"F1(COLOR)", u"#FF:24h"},  // palette entry 0, blue
      {u"F2(COLOR)", u"#FF0000:24h"},
      {u"F1:=\"X²\"", u"X²"},
      {u"F1(2)", u"4"},
      {u"F1(F1(2))", u"16"},
      {u"X:=5", u"5"},
      {u"F1(X+1)", u"36"},
      {u"F1", u"X²"},
      {u"F1(COLOR):=#123456h", u"#123456h"},
      {u"F1(COLOR)", u"#123456:24h"},
      {u"F1(2):=3", u"error 24"},
      {u"F2(COLOR):=#FFh", u"#FFh"},
      {u"F2(COLOR)", u"#FF:24h"},
      {u"F2(COLOR):={1,0.5,0}", u"{1,.5,0}"},
      {u"F2(COLOR)", u"#FF8000:24h"},
      {u"F2(COLOR):=#1000000h", u"error 18"},
      {u"F2(COLOR):=\"red\"", u"error 24"},
      {u"F3:=CAS(\"x->x^2+1\")", u"X^2+1"},
      {u"F3(2)", u"5"},
      {u"F1:=\"F1(X)+1\"", u"F1(X)+1"},
      {u"F1(2)", u"error 24"},  // calls itself: no endless descent
  });
  CAppInstance::Unload(function);
  CAppInstance* solve = MakeCurrent(u"Solve");
  RunCases({{u"E1:=\"X=2\"", u"X=2"}, {u"E1(3)", u"error 47"}, {u"E1(COLOR)", u"#FF:24h"}});
  // Checking an equation starts the Numeric view's variable selection afresh.
  void* state = CAppInstance::StateForWrite(solve);
  SetStateWordAt(state, EQ_SOLVE_BUFFER_LENGTH, 2);
  ASSERT_TRUE(SetStatePointer(state, EQ_SOLVE_BUFFER_POINTER, MemAlloc(2)));
  RunCases({{u"CHECK(1)", u"1"}});
  EXPECT_EQ(StateWordAt(state, EQ_SOLVE_BUFFER_LENGTH), 0u);
  EXPECT_EQ(StatePointer(state, EQ_SOLVE_BUFFER_POINTER), nullptr);
  CAppInstance::Unload(solve);
}

TEST_F(AppVarsTest, FreshAppsCarryThePaletteInEntryOrder) {
  // The palette's 24-bit colours, as the apps list them.
  const uint32_t expected[10] = {0x0000FF, 0xFF0000, 0x008400, 0xFFA500, 0x840084,
                                 0xFF00FF, 0x00FF00, 0x000084, 0x840000, 0xFFD600};
  CAppInstance* function = MakeCurrent(u"Function");
  for (int32_t i = 0; i < 10; ++i) EXPECT_EQ(ColourWordToRgb(EntryColour(function, i)), expected[i]) << i;
  CAppInstance* stats = MakeCurrent(u"Zevuruzuro 1Riv");
  for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(ColourWordToRgb(EntryColour(stats, i)), expected[i]) << i;
  EXPECT_EQ(IsEntryChecked(stats, 0), 1);
  EXPECT_EQ(StateWord(CAppInstance::State(stats), 40), 0u);  // no sixth colour: slots follow
  SetPaletteColour(function, 2, 19);
  EXPECT_EQ(ColourWordToRgb(EntryColour(function, 2)), expected[9]);
  SetDefaultColour(function, 2);
  EXPECT_EQ(ColourWordToRgb(EntryColour(function, 2)), expected[2]);
  EXPECT_EQ(std::u16string(ColourText(function, 9, nullptr)), u"#FFD600:24h");
}

TEST_F(AppVarsTest, NearestPaletteIndexLeavesOutGold) {
  CAppInstance* app = MakeCurrent(u"Function");
  for (int32_t k = 0; k < 9; ++k) {
    SetPaletteColour(app, 0, k);
    EXPECT_EQ(NearestPaletteIndex(app, 0), k);
  }
  // Gold (255, 214, 0) is nearest to orange (255, 165, 0) among the other nine.
  SetPaletteColour(app, 0, 9);
  EXPECT_EQ(NearestPaletteIndex(app, 0), 3);
  // Black is as near to dark green, navy and dark red: the tie goes to the highest index.
  SetEntryColour(app, 0, RgbToColourWord(0x000000));
  EXPECT_EQ(NearestPaletteIndex(app, 0), 8);
  SetEntryColour(app, 0, RgbToColourWord(0x0000C2));
  EXPECT_EQ(NearestPaletteIndex(app, 0), 0);
  SetEntryColour(app, 0, RgbToColourWord(0x0000C1));
  EXPECT_EQ(NearestPaletteIndex(app, 0), 7);
}

TEST_F(AppVarsTest, DisplayTextsAreCachedUntilTheFormatChanges) {
  CAppInstance* app = MakeCurrent(u"Function");
  RunLanguageLine(u"F1:=\"X+2\"");
  const char16_t* shown = EntryText(app, 0, 0, 0);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(std::u16string(shown), u"X+2");
  // The cache is what is shown while nothing changes: mark it.
  const_cast<char16_t*>(shown)[0] = u'Q';
  EXPECT_EQ(EntryText(app, 0, 0, 0)[0], u'Q');
  // Another form is printed afresh.
  EXPECT_EQ(std::u16string(EntryText(app, 0, 0, 1)), u"X+2");
  const_cast<char16_t*>(EntryText(app, 0, 0, 1))[0] = u'Q';
  uint32_t key = DisplayFormatKey(app);
  RunLanguageLine(u"AFormat:=2");
  ASSERT_NE(DisplayFormatKey(app), key);
  const char16_t* again = EntryText(app, 0, 0, 1);
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again[0], u'Q');
  EXPECT_EQ(StateWord(CAppInstance::State(app), EQ_CHECK_WORD_INDEX) >> 24, DisplayFormatKey(app));
  CAppInstance::Unload(app);
}

TEST_F(AppVarsTest, EntryNamesAndFieldSlots) {
  CAppInstance* parametric = MakeCurrent(u"Parametric");
  EXPECT_EQ(std::u16string(EntryName(parametric, 9, 1, nullptr)), u"Y0");
  EXPECT_EQ(std::u16string(EntryName(parametric, 2, 0, nullptr)), u"X3");
  struct FieldCase {
    uint32_t app;
    int32_t field;
    int32_t slot;
  };
  const FieldCase cases[] = {{0, 3, 0}, {5, 0, 0}, {5, 1, 1}, {3, 2, 1}, {7, 0, 0}, {7, 1, 0},
                             {7, 2, 1}, {7, 5, 1}, {7, 6, 2}, {7, 7, 2}, {2, 1, 0}};
  for (const FieldCase& c : cases) EXPECT_EQ(FieldSlot(c.app, c.field), c.slot) << c.app << " " << c.field;
  const DefinitionDescriptor* d = EquationDescriptor(5);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->flags, 1u);
  EXPECT_EQ(d->shownVariable, u'T');
  EXPECT_EQ(std::u16string(d->entryName(0, 1, nullptr)), u"Y1");
  EXPECT_EQ(EquationDescriptor(1)->shownVariable, u'=');
  EXPECT_EQ(EquationDescriptor(2), nullptr);
}

}  // namespace
}  // namespace appvarstest

namespace appvarstest {
namespace {

TEST_F(AppVarsTest, NumSetupCopyProposesTheRangeOfTheVariable) {
  struct Case {
    const char16_t* app;
    const char16_t* setup;
    const char16_t* start;
    const char16_t* step;
  };
  const Case cases[] = {
      {u"Function", u"Xmin:=-1", u"-1", u".0531446540881"},  // (15.9 + 1) / 318, to 12 digits
      {u"Parametric", u"Tmin:=2", u"2", u".05"},
      {u"Polar", u"θmin:=0.5", u".5", u".1308996939"},
      {u"Sequence", u"Nmin:=3", u"3", u"1"},
  };
  for (const Case& c : cases) {
    CAppInstance* app = MakeCurrent(c.app);
    RunLanguageLine(c.setup);
    std::u16string text = NumSetupCopyText(app);
    EXPECT_NE(text.find(u'\n'), std::u16string::npos) << Narrow(c.app);
    ASSERT_TRUE(CopyNumSetupValues(app));
    EXPECT_EQ(Narrow(RunLanguageLine(u"NumStart")), Narrow(c.start)) << Narrow(c.app);
    EXPECT_EQ(Narrow(RunLanguageLine(u"NumStep")), Narrow(c.step)) << Narrow(c.app);
  }
  BcdReal start{}, step{};
  EXPECT_FALSE(NumSetupCopyValues(MakeCurrent(u"Solve"), &start, &step));
}

}  // namespace
}  // namespace appvarstest

namespace appvarstest {
namespace {

// The Sequence app's analysis stands in here: entry 0's definition is complete, the others not.
void AnalyseFirstComplete(CAppInstance* instance) {
  uint8_t* bytes = static_cast<uint8_t*>(CAppInstance::State(instance));
  for (int32_t k = 0; k < 10; ++k) bytes[EQ_SEQUENCE_STATE_BYTES + k] = k == 0 ? 0x03 : 0x08;
}
int gLayoutRefreshes = 0;
void CountRefresh(CAppInstance*) { ++gLayoutRefreshes; }

TEST_F(AppVarsTest, SequenceChecksWhatItsAnalysisFindsComplete) {
  CAppInstance* app = MakeCurrent(u"Sequence");
  CalcValue* v = ParseText(u"N+1", nullptr, nullptr, nullptr, nullptr, PARSE_ALGEBRAIC);
  ValueAddRef(v);
  // Without the app's analysis nothing counts as complete.
  EXPECT_EQ(SetEntryField(app, 1, 7, v), 1);
  EXPECT_EQ(IsEntryChecked(app, 1), 0);
  EXPECT_EQ(EntryValue(app, 1, 2), v);
  const SequenceAnalysisServices services{AnalyseFirstComplete, CountRefresh};
  SetSequenceAnalysisServices(&services);
  gLayoutRefreshes = 0;
  EXPECT_EQ(SetEntry(app, 0, 2, v), 1);
  EXPECT_EQ(IsEntryChecked(app, 0), 1);
  EXPECT_EQ(SetEntry(app, 1, 0, v), 1);
  EXPECT_EQ(IsEntryChecked(app, 1), 0);
  ClearEntry(app, 0, 0);  // the analysis still finds entry 0 complete
  EXPECT_EQ(IsEntryChecked(app, 0), 1);
  EXPECT_EQ(gLayoutRefreshes, 3);
  SetSequenceAnalysisServices(nullptr);
  EXPECT_EQ(Narrow(RunLanguageLine(u"CHECK(2)")), "error 63");
  EXPECT_EQ(Narrow(RunLanguageLine(u"CHECK(1)")), "1");
  ValueRelease(v);
  CAppInstance::Unload(app);
}

TEST_F(AppVarsTest, StatisticsAppsAnswerForTheirFiveAnalysesOnly) {
  CAppInstance* app = MakeCurrent(u"Zevuruzuro 1Riv");
  uint32_t colours = StateWord(CAppInstance::State(app), 40);
  RunCases({
      {u"ISCHECK(1)", u"1"},  // H1 is checked in a fresh app
      {u"CHECK(7)", u"error 63"},
      {u"UNCHECK(7)", u"1"},
      {u"ISCHECK(7)", u"0"},
      {u"CHECK(11)", u"error 18"},
      {u"UNCHECK(1)", u"1"},
      {u"ISCHECK(1)", u"0"},
      {u"CHECK(1)", u"error 63"},  // H1 holds no data definition yet
  });
  EXPECT_EQ(StateWord(CAppInstance::State(app), 40), colours);
  CalcValue* d = ParseText(u"X", nullptr, nullptr, nullptr, nullptr, PARSE_ALGEBRAIC);
  ValueAddRef(d);
  EXPECT_EQ(SetEntry(app, 0, 0, d), 1);
  EXPECT_EQ(Narrow(RunLanguageLine(u"ISCHECK(1)")), "1");
  ToggleEntry(app, 0);
  EXPECT_EQ(IsEntryChecked(app, 0), 0);
  ToggleEntry(app, 0);
  EXPECT_EQ(IsEntryChecked(app, 0), 1);
  ValueRelease(d);
  CAppInstance::Unload(app);
}

}  // namespace
}  // namespace appvarstest
