// The Spreadsheet's variables and commands through language lines: sizes and the cell under
// evaluation, SUM and AVERAGE, and the blocks of STAT1, REGRS, the tests, the intervals and AMORT
// against an independent oracle (tests/stats/oracles/sheet_commands.py).
#include <cmath>
#include <fstream>
#include <sstream>

#include "apps/framework/appvargroups.h"
#include "apps/stats/spreadsheet/cellrefs.h"
#include "numbers/conversions.h"
#include "numbers/errorobject.h"
#include "numbers/valueconversions.h"
#include "numbers/vars.h"
#include "tests/support/oracle.h"
#include "spreadsheet_fixture.h"

namespace sheettest {
namespace {

using namespace spreadsheet;

struct CommandCase {
  const char16_t* line;
  const char* result;
};

class SheetCommands : public SheetTest {
 protected:
  void RunCases(const std::vector<CommandCase>& cases) {
    for (const CommandCase& c : cases) EXPECT_EQ(Run(c.line), c.result) << Narrow(c.line);
  }
  // A formula stored in a cell and read there (that is when its block is written).
  std::string Formula(const std::u16string& cell, const std::u16string& formula) {
    EXPECT_EQ(Run(cell + u":=QUOTE(" + formula + u")").rfind("error", 0), std::string::npos) << Narrow(formula);
    return Run(cell);
  }
  void Column(const char16_t* column, const std::vector<const char16_t*>& values) {
    for (size_t i = 0; i < values.size(); ++i)
      ASSERT_EQ(Run(std::u16string(column) + ToText(static_cast<int32_t>(i) + 1) + u":=" + values[i]).rfind("error", 0),
                std::string::npos);
  }
  // The number in a cell (NaN for anything else).
  double Number(int32_t row, int32_t column) {
    CalcValue* v = EvaluateCell(app_, row, column);
    BcdReal x;
    const bool ok = v && (ValueTypeOf(v) == VALUE_REAL || ValueTypeOf(v) == VALUE_INTEGER) && ObjectToBcd(v, &x);
    ValueDestroyIfUnused(v);
    return ok ? BcdToDouble(&x) : NAN;
  }
  // The text shown for a cell's value, as the language prints it.
  std::string Shown(int32_t row, int32_t column) {
    return Run(u"Cell(" + ToText(row) + u"," + ToText(column) + u")");
  }
  // A cell's string content in UTF-8 with its quotes ("?" when it holds no string).
  std::string Label(int32_t row, int32_t column) {
    const CellRecord* r = FindRecord(Cells(), TableKind::Cells, row, column, false);
    const CalcValue* v = r ? r->Content() : nullptr;
    if (!v || ValueTypeOf(v) != VALUE_STRING) return "?";
    std::string out = "\"";
    const StringValue* text = AsString(v);
    for (uint32_t i = 0; i < text->length; ++i) {
      const uint32_t c = text->text[i];
      if (c < 0x80) {
        out.push_back(static_cast<char>(c));
      } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | c >> 6));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
      } else {
        out.push_back(static_cast<char>(0xE0 | c >> 12));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
      }
    }
    return out + "\"";
  }
  bool Written(int32_t row, int32_t column) {
    return FindRecord(Cells(), TableKind::Cells, row, column, false) != nullptr;
  }
  // Whether a line's value is the empty value.
  bool IsEmpty(const std::u16string& line) {
    EXPECT_TRUE(GetRecord(Cells(), 100, 26, true)->SetContent(Parse(line)));
    CalcValue* v = EvaluateCell(app_, 100, 26);
    const bool empty = IsEmptyCellValue(v);
    ValueDestroyIfUnused(v);
    return empty;
  }
  int32_t Attribute(int32_t row, int32_t column, int32_t n) {
    const CellRecord* r = FindRecord(Cells(), TableKind::Cells, row, column, false);
    if (!r) return -2;
    CalcValue* v = GetAttribute(r, n);
    int32_t out = -3;
    ObjectToInt(v, &out, false);
    ValueDestroyIfUnused(v);
    return out;
  }
  static std::u16string ToText(int32_t n) {
    std::u16string s;
    for (char c : std::to_string(n)) s.push_back(static_cast<char16_t>(c));
    return s;
  }
  // One oracle line per case, as numbers.
  static std::vector<std::vector<double>> Oracle(const std::string& cases) {
    const std::string file = testsupport::TempCaseFile("t6-commands");
    std::ofstream(file) << cases;
    const testsupport::OracleResult r = testsupport::RunOracle("tests/stats/oracles/sheet_commands.py", file);
    std::remove(file.c_str());
    EXPECT_EQ(r.exitCode, 0) << r.output;
    std::vector<std::vector<double>> out;
    std::istringstream in(r.output);
    for (std::string line; std::getline(in, line);) {
      std::istringstream words(line);
      out.emplace_back();
      for (double d; words >> d;) out.back().push_back(d);
    }
    return out;
  }
  // Cells down from (row, column) against expected values to 12 significant digits.
  void ExpectDown(int32_t row, int32_t column, const std::vector<double>& expected, const std::vector<int>& pick,
                  double tolerance = 6e-12) {
    for (size_t i = 0; i < pick.size(); ++i) {
      const double want = expected[static_cast<size_t>(pick[i])];
      EXPECT_NEAR(Number(row + static_cast<int32_t>(i), column), want, tolerance * std::max(1.0, std::fabs(want)))
          << "row " << row + static_cast<int32_t>(i) << " column " << column;
    }
  }
};

constexpr const char* kMeanSign = "\xEE\x80\x80";  // the mean sign, as the printer's UTF-8 test text shows it

// ---- Variables ----

// The app's rows: argument counts, the unevaluated target of AMORT, and the selector of the tests
// and intervals.
TEST_F(SheetCommands, TheAppsVariableAndCommandRows) {
  struct Row {
    const char16_t* name;
    int minArgs, maxArgs;
    uint16_t mask;
    int32_t parameter;
  } rows[] = {
      {u"ColWidth", 0, 1, 0xFFFF, 0},  {u"RowHeight", 0, 1, 0xFFFF, 0}, {u"Row", 0, 0, 0xFFFF, 0},
      {u"Col", 0, 0, 0xFFFF, 1},       {u"Cell", 2, 3, 0xFFFF, 0},      {u"SUM", 0, 16, 0xFFFF, 0},
      {u"AVERAGE", 0, 16, 0xFFFF, 1},  {u"AMORT", 5, 11, 0xFFFE, 0},    {u"STAT1", 1, 4, 0xFFFF, 0},
      {u"REGRS", 1, 3, 0xFFFF, 0},     {u"PredY", 2, 7, 0xFFFF, 0},     {u"PredX", 2, 7, 0xFFFF, 1},
      {u"HypZ1mean", 1, 7, 0xFFFF, 0}, {u"HypZ2mean", 1, 9, 0xFFFF, 1}, {u"HypZ1prop", 1, 6, 0xFFFF, 2},
      {u"HypZ2prop", 1, 7, 0xFFFF, 3}, {u"HypT1mean", 1, 7, 0xFFFF, 4}, {u"HypT2mean", 1, 10, 0xFFFF, 5},
      {u"ConfZ1mean", 1, 5, 0xFFFF, 0}, {u"ConfZ2mean", 1, 8, 0xFFFF, 1}, {u"ConfZ1prop", 1, 4, 0xFFFF, 2},
      {u"ConfZ2prop", 1, 6, 0xFFFF, 3}, {u"ConfT1mean", 1, 5, 0xFFFF, 4}, {u"ConfT2mean", 1, 9, 0xFFFF, 5},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(Narrow(r.name));
    const CommandEntry* e = FindAppVariable(app_, r.name, 0);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->minArgs, r.minArgs);
    EXPECT_EQ(e->maxArgs, r.maxArgs);
    EXPECT_EQ(e->evaluateMask, r.mask);
    EXPECT_EQ(e->parameter, r.parameter);
  }
  const AppRecord* record = app_->header.record;
  ASSERT_EQ(record->varGroupCount, 2u);
  EXPECT_EQ(record->varGroups[0].entryCount, 5u);
  EXPECT_EQ(record->varGroups[1].entries[0].run, APP_MODES_GROUP.entries[0].run);  // AAngle …
  ASSERT_EQ(record->commandGroupCount, 1u);
  EXPECT_EQ(record->commandGroup->entryCount, 19u);
  // Their names cannot name cells.
  EXPECT_FALSE(IsValidCellName(Cells(), u"SUM", 3));
}

TEST_F(SheetCommands, SizesAndTheCellUnderEvaluation) {
  RunCases({
      {u"ColWidth", "-1"},
      {u"ColWidth:=301", "error 24"},
      {u"RowHeight:=121", "error 24"},
      {u"ColWidth(3):=50", "50"},
      {u"ColWidth(3)", "50"},
      {u"ColWidth(4)", "-1"},
      {u"ColWidth(0)", "error 24"},
      {u"RowHeight(10001):=5", "error 24"},
      {u"ColWidth(703):=5", "error 24"},
      {u"ColWidth:=-1", "error 24"},
      {u"ColWidth(3):=-1", "-1"},
      {u"ColWidth(3)", "-1"},
      {u"ColWidth:=80", "80"},
      {u"ColWidth", "80"},
      {u"RowHeight(2):=120", "120"},
      {u"RowHeight(2)", "120"},
      {u"RowHeight(5):=-1", "-1"},  // no record: nothing created
      {u"RowHeight(5)", "-1"},
      {u"Row", "0"},
      {u"Col", "0"},
      {u"B7:=QUOTE(Row)", "Row"},
      {u"B7", "7"},
      {u"C7:=QUOTE(Col+Row*100)", "Col+Row*100"},
      {u"C7", "703"},
      {u"Cell(2,3):=4", "4"},
      {u"C2", "4"},
      {u"Cell(2,3)", "4"},
  });
  EXPECT_EQ(FindRecord(Cells(), TableKind::Rows, 5, 0, false), nullptr);
  ASSERT_NE(FindRecord(Cells(), TableKind::Columns, 0, 3, false), nullptr);
  EXPECT_EQ(FindRecord(Cells(), TableKind::Columns, 0, 3, false)->Size(), -1);
}

// ---- SUM and AVERAGE ----

TEST_F(SheetCommands, SumAndAverageVisitEveryItemAndSkipEmptyOnes) {
  Column(u"A", {u"1"});
  Run(u"A3:=3");
  Run(u"A4:=5");  // A2 stays empty
  Column(u"B", {u"10", u"20"});
  RunCases({
      {u"SUM(A1:A4)", "9"},
      {u"AVERAGE(A1:A4)", "3"},
      {u"AVERAGE(5)", "5"},
      {u"SUM(5)", "5"},
      {u"SUM({1,2},{3,4})", "{4,6}"},
      {u"AVERAGE({1,2},{3,5})", "{2,3.5}"},
      {u"SUM(A1:B2)", "31"},  // 1 + empty + 10 + 20
      {u"AVERAGE(A1:B2)", "10.3333333333"},
      {u"SUM(1_m,2_m)", "3_m"},
      {u"SUM(A1,A3,7)", "11"},
      {u"SUM({1,2},{3,4,5})", "error 45"},
  });
  for (const char16_t* empty : {u"SUM()", u"AVERAGE()", u"SUM(C1:C5)", u"AVERAGE(C1:C3)"})
    EXPECT_TRUE(IsEmpty(empty)) << Narrow(empty);
}

// ---- STAT1 ----

TEST_F(SheetCommands, Stat1WritesItsLabelledBlockAgainstTheOracle) {
  Column(u"A", {u"1", u"2", u"3", u"4", u"5"});
  Column(u"B", {u"2", u"1", u"3", u"1", u"2"});
  Column(u"E", {u"2.5", u"-1", u"7.25", u"3", u"0.5", u"11", u"4"});
  const auto expected = Oracle("stat1 1 2 3 4 5\nstat1 1 2 3 4 5 | 2 1 3 1 2\nstat1 2.5 -1 7.25 3 0.5 11 4\n");
  ASSERT_EQ(expected.size(), 3u);
  const std::vector<int> all = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
  EXPECT_EQ(Formula(u"C1", u"STAT1(A1:A5)"), "\"STAT1\"");
  EXPECT_EQ(Shown(1, 4), "\"A\"");
  const char* labels[15] = {kMeanSign, "ΣX", "ΣX²", "sX", "sX²", "σX", "σX²", "serrX",
                            nullptr,   "n",  "Min", "Q1", "Med", "Q3", "Max"};
  for (int i = 0; i < 15; ++i) {
    const std::string want = labels[i] ? labels[i] : std::string("Σ(Xi-") + kMeanSign + ")²";
    EXPECT_EQ(Label(2 + i, 3), "\"" + want + "\"") << i;
    EXPECT_EQ(Attribute(2 + i, 3, 10), 1) << "labels are shown as bare text";
  }
  EXPECT_EQ(Attribute(1, 4, 10), 1);
  ExpectDown(2, 4, expected[0], all);
  EXPECT_EQ(Shown(5, 4), "1.58113883008");
  EXPECT_EQ(Shown(9, 4), ".707106781187");

  // Two columns: values and frequencies, the header joined.
  EXPECT_EQ(Formula(u"G1", u"STAT1(A1:B5)"), "\"STAT1\"");
  EXPECT_EQ(Shown(1, 8), "\"A/B\"");
  ExpectDown(2, 8, expected[1], all);
  // A named column gives its name.
  GetRecord(Cells(), 0, 5, true)->SetName(u"temps", 5);
  EXPECT_EQ(Formula(u"J1", u"STAT1(E1:E7)"), "\"STAT1\"");
  EXPECT_EQ(Shown(1, 11), "\"temps\"");
  ExpectDown(2, 11, expected[2], all);
}

TEST_F(SheetCommands, Stat1OptionsModesAndErrors) {
  Column(u"A", {u"1", u"2", u"3", u"4", u"5"});
  Column(u"B", {u"1", u"1", u"1", u"1", u"1"});
  Column(u"C", {u"5", u"4", u"3", u"2"});
  EXPECT_EQ(Formula(u"E1", u"STAT1(A1:A5,\"n \uE000\")"), "5");
  EXPECT_EQ(Shown(2, 5), "3");
  EXPECT_EQ(Shown(3, 5), "0");  // nothing more written: the empty cell
  // Three columns: three sets; with mode 2 an odd count.
  EXPECT_EQ(Formula(u"G1", u"STAT1(A1:C5,\"H n\")"), "\"A\"");
  EXPECT_EQ(Shown(1, 8), "\"B\"");
  EXPECT_EQ(Shown(2, 7), "5");
  EXPECT_EQ(Shown(2, 9), "4");
  struct Case {
    const char16_t* formula;
    const char* shown;
  } errors[] = {
      {u"STAT1(A1:C5,2)", "error 24"},   {u"STAT1(A1:A5,5)", "error 24"},       {u"STAT1(A1:A5,0)", "error 24"},
      {u"STAT1(A1:A5,1,0)", "error 24"}, {u"STAT1(A1:A5,\"n n\")", "error 24"}, {u"STAT1(A1:A5,\"n q\")", "error 24"},
      {u"STAT1(5)", "error 24"},         {u"STAT1({1,\"a\"})", "error 24"},     {u"STAT1(A1:A5,1,3,\"n\")", "5"},
  };
  for (const Case& c : errors) EXPECT_EQ(Formula(u"K1", c.formula), c.shown) << Narrow(c.formula);
  // Weights and products go to the engine's own modes: B is all ones here.
  EXPECT_EQ(Formula(u"K1", u"STAT1(A1:B5,3,\"n med\")"), "5");
  EXPECT_EQ(Shown(2, 11), "3");
  EXPECT_EQ(Formula(u"K1", u"STAT1(A1:B5,4,\"\u03A3\")"), "15");
  // A pair of unequal length: that set's error in its column, under its header.
  EXPECT_EQ(Formula(u"N1", u"STAT1(B1:C5,2)"), "\"STAT1\"");
  EXPECT_EQ(Shown(1, 15), "\"B/C\"");
  EXPECT_EQ(Shown(2, 15), "error 24");
  // Outside a cell formula there is no block to write.
  EXPECT_EQ(Run(u"STAT1(A1:A5)"), "error 24");
}

// ---- REGRS, PredY, PredX ----

TEST_F(SheetCommands, FitsAgainstTheOracle) {
  Column(u"A", {u"1", u"2", u"3", u"4", u"5", u"6"});
  Column(u"B", {u"2.1", u"3.9", u"6.2", u"7.8", u"10.1", u"12.5"});
  std::string cases;
  for (int model = 1; model <= 6; ++model)
    cases += "linear " + std::to_string(model) + " 1 2 3 4 5 6 | 2.1 3.9 6.2 7.8 10.1 12.5\n";
  const auto expected = Oracle(cases);
  ASSERT_EQ(expected.size(), 6u);
  const std::string slope = Formula(u"D1", u"REGRS(A1:B6,1,\"sl int\")");
  EXPECT_EQ(slope, Run(u"D1"));
  EXPECT_NEAR(Number(1, 4), expected[0][0], 1e-11);
  EXPECT_NEAR(Number(2, 4), expected[0][1], 1e-11);
  for (int model = 1; model <= 6; ++model) {
    SCOPED_TRACE(model);
    EXPECT_EQ(Formula(u"F1", u"REGRS(A1:B6," + ToText(model) + u")"), "\"REGRS\"");
    EXPECT_EQ(Shown(1, 7), "\"A/B\"");
    EXPECT_EQ(Shown(2, 6), "\"Slope\"");
    EXPECT_EQ(Shown(7, 6), "\"PopCov\"");
    // The fits round their sums to 12 digits on the way: the last digit may differ.
    ExpectDown(2, 7, expected[static_cast<size_t>(model - 1)], {0, 1, 2, 3, 4, 5}, 3e-11);
  }
  // Logistic, the polynomials and the sine fit with their labels; an exact quadratic.
  Column(u"C", {u"3", u"6", u"11", u"18", u"27", u"38"});  // x² + 2
  struct Labels {
    int model;
    std::vector<const char*> labels;
  } fits[] = {{7, {"L", "a", "b"}},
              {8, {"a", "b", "c", "CoefDet"}},
              {9, {"a", "b", "c", "d", "CoefDet"}},
              {10, {"a", "b", "c", "d", "e", "CoefDet"}},
              {11, {"a", "b", "c", "d"}}};
  for (const Labels& f : fits) {
    SCOPED_TRACE(f.model);
    EXPECT_EQ(Formula(u"H1", u"REGRS({A1:A6,C1:C6}," + ToText(f.model) + u")"), "\"REGRS\"");
    for (size_t i = 0; i < f.labels.size(); ++i)
      EXPECT_EQ(Label(2 + static_cast<int32_t>(i), 8), "\"" + std::string(f.labels[i]) + "\"");
  }
  EXPECT_EQ(Formula(u"H1", u"REGRS({A1:A6,C1:C6},8,\"a b c cd\")"), "1");
  EXPECT_EQ(Shown(2, 8), "0");
  EXPECT_EQ(Shown(3, 8), "2");
  EXPECT_EQ(Shown(4, 8), "1");
  for (const char16_t* bad : {u"REGRS(A1:A6)", u"REGRS(A1:B6,12)", u"REGRS(A1:B6,0)", u"REGRS(A1:B6,1,\"sl m\")"})
    EXPECT_EQ(Formula(u"J1", bad), "error 24") << Narrow(bad);
}

TEST_F(SheetCommands, PredictionsEvaluateAndSolveTheModels) {
  RunCases({
      {u"PredY(1,2,3,4)", "10"},
      {u"PredY(1,2,{3,4})", "10"},
      {u"PredY(1,2,3,4,5)", "error 24"},
      {u"PredY(1,2,{3,4,5})", "error 24"},
      {u"PredX(1,10,3,4)", "2"},
      {u"PredY(8,3,1,0,2)", "11"},    // x² + 2
      {u"PredY(8,3,1,0)", "error 24"},
      {u"PredY(9,2,1,0,0,1)", "9"},   // x³ + 1
      {u"PredY(10,2,1,0,0,0,0)", "16"},
      {u"PredX(8,11,1,0,2)", "3"},
      {u"PredY(11,0,2,1,0,3)", "3"},  // 2·sin(x) + 3 at 0
      {u"PredY(11,0,2,1,0)", "error 24"},
      {u"PredY(10,2,1,0,0,0)", "error 24"},
      {u"PredY(12,1,1,1)", "error 24"},
      {u"PredY(1,\"a\",1,1)", "error 24"},
      {u"PredY(7,0,10,1,1)", "5"},    // 10/(1 + e^0)
      {u"PredX(7,5,10,1,1)", "0"},
  });
  // x² never reaches −1: the root search is stopped after its 2,000 steps.
  EXPECT_EQ(Run(u"PredX(8,-1,1,0,0)"), "error 30");
}

// ---- Tests and intervals ----

TEST_F(SheetCommands, TestsAndIntervalsAgainstTheOracle) {
  const auto expected = Oracle(
      "hypz1 0.461368 50 0.5 0.2887 0.05 1\n"
      "hypt1 12.5 2.25 20 11.8 0.05 3\n"
      "hypt2 5.1 4.6 1.2 0.9 14 17 0.05 1 2\n"
      "hypt2 5.1 4.6 1.2 0.9 14 17 0.05 0 2\n"
      "confz1 10.2 36 1.5 0.95\n"
      "conft2 5.1 4.6 1.2 0.9 14 17 0 0.9\n");
  ASSERT_EQ(expected.size(), 6u);
  EXPECT_EQ(Formula(u"A1", u"HypZ1mean(0.461368,50,0.5,0.2887,0.05,1)"), "\"HypZ1mean\"");
  EXPECT_EQ(Shown(3, 2), "-.946205374811");
  EXPECT_EQ(Shown(5, 2), ".172021922639");
  ExpectDown(3, 2, expected[0], {0});
  ExpectDown(5, 2, expected[0], {1});
  // The labels as the table has them, token by token.
  const char* zLabels[8] = {"Reject/Fail Reject", "Test Z", nullptr, "P", "Crit. Z", nullptr, nullptr, "Std Dev"};
  for (int i = 0; i < 8; ++i)
    if (zLabels[i]) EXPECT_EQ(Label(2 + i, 1), "\"" + std::string(zLabels[i]) + "\"");
  EXPECT_EQ(Label(4, 1), "\"Test " + std::string(kMeanSign) + "\"");
  EXPECT_EQ(Label(7, 1), "\"Critical " + std::string(kMeanSign) + "1\"");

  const std::string t = Formula(u"D1", u"HypT1mean(12.5,2.25,20,11.8,0.05,3,\"tT prob df\")");
  EXPECT_EQ(t, Run(u"D1"));
  ExpectDown(1, 4, expected[1], {0, 1, 2});
  // Two parameter columns: two result columns, pooled and not.
  const char16_t* sets[9][2] = {{u"5.1", u"5.1"}, {u"4.6", u"4.6"}, {u"1.2", u"1.2"}, {u"0.9", u"0.9"}, {u"14", u"14"},
                                {u"17", u"17"},   {u"0.05", u"0.05"}, {u"1", u"0"},     {u"2", u"2"}};
  for (int r = 0; r < 9; ++r)
    for (int c = 0; c < 2; ++c)
      ASSERT_EQ(Run(u"Cell(" + ToText(20 + r) + u"," + ToText(1 + c) + u"):=" + sets[r][c]).rfind("error", 0),
                std::string::npos);
  EXPECT_EQ(Formula(u"F1", u"HypT2mean(A20:B28,\"H tT prob df\")"), "\"A\"");
  EXPECT_EQ(Shown(1, 7), "\"B\"");
  ExpectDown(2, 6, expected[2], {0, 1, 2});
  ExpectDown(2, 7, expected[3], {0, 1, 2});
  // Alternatives 0 and 4 and a wrong count: the set's own error.
  for (const char16_t* bad :
       {u"HypZ1mean(0.4,50,0.5,0.3,0.05,0,\"prob\")", u"HypZ1mean(0.4,50,0.5,0.3,0.05,4,\"prob\")",
        u"HypZ1mean(0.4,50,0.5,0.3,0.05,\"prob\")", u"HypZ1mean(A20:B28,\"prob\")"})
    EXPECT_EQ(Formula(u"H1", bad), "error 24") << Narrow(bad);
  EXPECT_EQ(Formula(u"H1", u"HypZ1mean(A20:B28,\"H prob\")"), "\"A\"");
  EXPECT_EQ(Shown(2, 8), "error 24");
  EXPECT_EQ(Shown(2, 9), "error 24");

  // Intervals: z* as returned, then the bounds by role.
  const std::string z = Formula(u"J1", u"ConfZ1mean(10.2,36,1.5,0.95,\"Z zXl zXh std\")");
  EXPECT_EQ(z, Run(u"J1"));
  ExpectDown(1, 10, expected[4], {0, 1, 2, 3});
  EXPECT_LT(Number(2, 10), Number(3, 10));
  EXPECT_EQ(Formula(u"K1", u"ConfZ1mean(10.2,36,1.5,0.95)"), "\"ConfZ1mean\"");
  EXPECT_EQ(Shown(3, 11), "\"Xlow\"");
  EXPECT_EQ(Shown(4, 11), "\"Xhigh\"");
  // ConfT2mean: the pooled flag seventh, the level last.
  const std::string df = Formula(u"P1", u"ConfT2mean(5.1,4.6,1.2,0.9,14,17,0,0.9,\"DF T tXl tXh tXm\")");
  EXPECT_EQ(df, Run(u"P1"));
  ExpectDown(1, 16, expected[5], {0, 1, 2, 3, 4});
  EXPECT_EQ(Formula(u"R1", u"ConfT2mean(5.1,4.6,1.2,0.9,14,17,0,0.9,1)"), "\"ConfT2mean\"");
  EXPECT_EQ(Shown(2, 19), "error 24");  // nine numbers
}

// Every test's and interval's labels as the table has them (the two-proportion test's and the T
// tests' shifted rows included), with the number of parameters each set takes.
TEST_F(SheetCommands, TestAndIntervalLabelsTokenByToken) {
  const std::string m = kMeanSign, p = "\xEE\x80\x81";
  struct Case {
    const char16_t* call;
    std::vector<std::string> labels;
  } cases[] = {
      {u"HypZ1mean(0.46,50,0.5,0.29,0.05,1)",
       {"Reject/Fail Reject", "Test Z", "Test " + m, "P", "Crit. Z", "Critical " + m + "1", "Critical " + m + "2",
        "Std Dev"}},
      {u"HypZ2mean(5,4,30,40,1,1.5,0.05,3)",
       {"Reject/Fail Reject", "Test Z", "Test " + m, "P", "Crit. Z", "Critical " + m + "1", "Critical " + m + "2",
        "Std Dev"}},
      {u"HypZ1prop(21,50,0.5,0.05,2)",
       {"Reject/Fail Reject", "Test Z", "Test " + p, "P", "Crit. Z", "CP1", "CP2", "Std Dev"}},
      {u"HypZ2prop(21,30,50,60,0.05,3)",
       {"Reject/Fail Reject", "Test Z", "Test " + m, "Crit. Δ" + p, "Crit. Z", "CP1", "CP2", "Std Dev"}},
      {u"HypT1mean(12.5,2.25,20,11.8,0.05,3)",
       {"Reject/Fail Reject", "Test T", "Test " + m, "P", "DF", "Critical " + m + "1", "Critical " + m + "2", ""}},
      {u"HypT2mean(5.1,4.6,1.2,0.9,14,17,0.05,1,2)",
       {"Reject/Fail Reject", "Test T", "Test " + m, "P", "DF", "Xc1", "Xc2", "Std Dev", ""}},
      {u"ConfZ1mean(10.2,36,1.5,0.95)", {"Z", "Xlow", "Xhigh", "Std Dev"}},
      {u"ConfZ2mean(5,4,30,40,1,1.5,0.9)", {"Z", "Xlow", "Xhigh", "Xmiddle", "Std Dev"}},
      {u"ConfZ1prop(21,50,0.9)", {"Z", "Xlow", "Xhigh", "Xmiddle", "Std Dev"}},
      {u"ConfZ2prop(21,30,50,60,0.9)", {"Z", "Xlow", "Xhigh", "Xmiddle", "Std Dev"}},
      {u"ConfT1mean(12.5,2.25,20,0.9)", {"DF", "T", "Xlow", "Xhigh", "Std Dev"}},
      {u"ConfT2mean(5.1,4.6,1.2,0.9,14,17,1,0.9)", {"DF", "T", "Xlow", "Xhigh", "Xmiddle", "Std Dev"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.call));
    ClearSheet(Cells());
    const std::u16string call = c.call;
    EXPECT_EQ(Formula(u"A1", call), "\"" + Narrow(call.substr(0, call.find(u'('))) + "\"");
    EXPECT_EQ(Shown(1, 2), "\"1\"");
    for (size_t i = 0; i < c.labels.size(); ++i) {
      EXPECT_EQ(Label(2 + static_cast<int32_t>(i), 1), "\"" + c.labels[i] + "\"") << i;
      EXPECT_FALSE(std::isnan(Number(2 + static_cast<int32_t>(i), 2))) << i;
    }
    EXPECT_FALSE(Written(2 + static_cast<int32_t>(c.labels.size()), 1));
  }
}

// ---- AMORT ----

TEST_F(SheetCommands, AmortWritesAScheduleRoundedPaymentByPayment) {
  ASSERT_EQ(Run(u"AFormat:=2"), "2.0000");
  ASSERT_EQ(Run(u"ADigits:=2"), "2.00");
  const auto expected = Oracle("amort 24 6 10000 -443.206102528 12 12 2\namort 24 6 10000 -443.206102528 12 5 2\n");
  ASSERT_EQ(expected.size(), 2u);
  EXPECT_EQ(Formula(u"H1", u"AMORT(A1:F1,24,6,10000,-443.206102528)"), "\"Amortization\"");
  const char* headers[6] = {"Amortization", "Start", "End", "Balance", "Principal", "Interest"};
  for (int c = 2; c <= 6; ++c) {
    EXPECT_EQ(Shown(1, c), "\"" + std::string(headers[c - 1]) + "\"");
    EXPECT_EQ(Attribute(1, c, 10), 0) << "shown with their quotes";
  }
  for (int r = 0; r < 2; ++r) {
    EXPECT_EQ(Shown(2 + r, 1), "\"Period\"");
    EXPECT_EQ(Attribute(2 + r, 1, 10), 0);
    for (int c = 0; c < 5; ++c)
      EXPECT_NEAR(Number(2 + r, 2 + c), expected[0][static_cast<size_t>(5 * r + c)], 1e-9) << r << " " << c;
  }
  EXPECT_FALSE(Written(4, 2));  // two groups of 12
  // Group size 5 and only three columns; the one-row target runs down.
  EXPECT_EQ(Formula(u"H2", u"AMORT(Q1:S1,24,6,10000,-443.206102528,12,12,5,0,2,\"HSB\")"), "\"Start\"");
  EXPECT_EQ(Shown(1, 18), "\"Balance\"");
  EXPECT_FALSE(Written(1, 19));
  for (int r = 0; r < 5; ++r) {
    EXPECT_EQ(Number(2 + r, 17), expected[1][static_cast<size_t>(5 * r)]);
    EXPECT_NEAR(Number(2 + r, 18), expected[1][static_cast<size_t>(5 * r + 2)], 1e-9);
  }
  EXPECT_FALSE(Written(7, 17));
  // A two-row target stops after its last row.
  EXPECT_EQ(Formula(u"H3", u"AMORT(U1:W2,24,6,10000,-443.206102528,12,12,5,0,2,\"SE\")"), "1.00");
  EXPECT_EQ(Number(1, 22), 5);
  EXPECT_EQ(Number(2, 21), 6);
  EXPECT_EQ(Number(2, 22), 10);
  EXPECT_FALSE(Written(3, 21));
  // A one-row target: at most 1,000 rows below it.
  ClearSheet(Cells());
  EXPECT_EQ(Formula(u"A1", u"AMORT(B1:B1,1200,6,10000,-100,12,12,1,0,2,\"S\")"), "1.00");
  EXPECT_TRUE(Written(1001, 2));
  EXPECT_NEAR(Number(1001, 2), 1001, 1e-9);
  EXPECT_FALSE(Written(1002, 2));
  RunCases({
      {u"AMORT(5,24,6,10000,-443.21)", "error 47"},
      {u"AMORT(A:A,24,6,10000,-443.21)", "error 24"},
      {u"AMORT(A1:F1,24,6,10000,-443.21,\"HX\")", "error 24"},
      {u"AMORT(A1:F1,24,6,10000,\"a\")", "error 24"},
      {u"AMORT(A1:F1,24,6,10000,-443.21,12,12,0)", "error 24"},
  });
}

// ---- Blocks ----

TEST_F(SheetCommands, BlocksStopAtTheSheetsEdgesAndKeepCellsUnderEvaluation) {
  Column(u"A", {u"1", u"2", u"3", u"4", u"5"});
  // At ZZ9995 only the labels' column fits, rows 9995 … 10,000.
  EXPECT_EQ(Formula(u"ZZ9995", u"STAT1(A1:A5)"), "\"STAT1\"");
  EXPECT_EQ(Label(9996, 702), "\"" + std::string(kMeanSign) + "\"");
  EXPECT_EQ(Label(10000, 702), "\"sX²\"");
  int32_t written = 0;
  for (int32_t r = 9990; r <= 10000; ++r) written += FindRecord(Cells(), TableKind::Cells, r, 702, false) != nullptr;
  EXPECT_EQ(written, 6);  // the formula and five labels
  // B2 reads B1, whose block would replace B2 while B2 is being read.
  ASSERT_EQ(Run(u"B1:=QUOTE(STAT1(A1:A5,\"n s\"))"), "STAT1(A1:A5,\"n s\")");
  ASSERT_EQ(Run(u"B2:=QUOTE(B1+1)"), "B1+1");
  EXPECT_EQ(Run(u"B2"), "error 63");
  EXPECT_EQ(Run(u"Cell(2,2,1)"), "B1+1");  // nothing written
  EXPECT_EQ(EvaluatingCount(Cells()), 0);
  // Read on its own, B1 writes its block.
  EXPECT_EQ(Run(u"B1"), "5");
  EXPECT_EQ(Shown(2, 2), "1.58113883008");
}

// A column of 3,000 cells, each the SUM of the next: the additions run on the interpreter's frames
// (CTest also runs the SheetDeep suites with a 256 KiB processor stack).
class SheetDeepSums : public SheetCommands {};

TEST_F(SheetDeepSums, ThreeThousandNestedSumsReadCorrectly) {
  CSpreadsheetCells* cells = Cells();
  for (int32_t r = 1; r < 3000; ++r) {
    CalcValue* formula = Parse(u"SUM(A" + ToText(r + 1) + u",1)");
    ASSERT_TRUE(GetRecord(cells, r, 1, true)->SetContent(formula));
  }
  ASSERT_TRUE(GetRecord(cells, 3000, 1, true)->SetContent(Parse(u"1")));
  EXPECT_EQ(Run(u"A1"), "3000");
  EXPECT_EQ(EvaluatingCount(cells), 0);
}

}  // namespace
}  // namespace sheettest
