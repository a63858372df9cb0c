// The Finance app's commands and variables through whole language lines: the solvers against the
// closed forms (tests/stats/oracles/finance_app.py), 200 random problems solved for each unknown
// in turn, the refusals, the setters, DoFinance and the state record.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "core/memory.h"
#include "finance_fixture.h"
#include "tests/support/oracle.h"

namespace financetest {
namespace {

using namespace financeapp;

std::vector<std::string> Oracle(const std::string& cases, const std::string& mode) {
  const std::string file = testsupport::TempCaseFile("t7-" + mode.substr(0, mode.find(' ')));
  std::ofstream(file) << cases;
  const testsupport::OracleResult r = testsupport::RunOracle("tests/stats/oracles/finance_app.py", file, mode);
  std::remove(file.c_str());
  EXPECT_EQ(r.exitCode, 0) << r.output;
  std::vector<std::string> lines;
  std::istringstream in(r.output);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// The calculator's printed number (its minus sign narrowed) as a double.
double Number(const std::string& shown) { return std::stod(shown); }

TEST_F(FinanceTest, TheCommandsAgreeWithTheClosedForms) {
  FollowHomeFormat();
  struct Case {
    const char16_t* line;
    const char* oracle;  // UNKNOWN N I%YR PV PMT FV P/YR C/YR TIMING
  } cases[] = {
      {u"CalcPMT(360,6,100000,0)", "PMT 360 6 100000 0 0 12 12 1"},
      {u"CalcPMT(360,6,100000,0,12,12,0)", "PMT 360 6 100000 0 0 12 12 0"},
      {u"CalcFV(12,5,-100,0,4)", "FV 12 5 -100 0 0 4 4 1"},  // five arguments: C/YR = P/YR
      {u"CalcPV(60,7.5,-350,1000,12,4)", "PV 60 7.5 0 -350 1000 12 4 1"},
      {u"CalcNbPmt(6,100000,-599.550525153,0)", "N 0 6 100000 -599.550525153 0 12 12 1"},
      {u"CalcIPYR(360,100000,-599.550525153,0)", "IYR 360 0 100000 -599.550525153 0 12 12 1"},
      {u"CalcFV(120,5,0,-100)", "FV 120 5 0 -100 0 12 12 1"},
      {u"CalcPMT(36,0,9000,0)", "PMT 36 0 9000 0 0 12 12 1"},
  };
  std::string lines;
  for (const Case& c : cases) lines += std::string(c.oracle) + "\n";
  const std::vector<std::string> want = Oracle(lines, "solve");
  ASSERT_EQ(want.size(), std::size(cases));
  for (size_t k = 0; k < want.size(); ++k) EXPECT_EQ(Line(cases[k].line), want[k]) << Narrow(cases[k].line);
  // The three quoted ones, as the oracle gives them.
  EXPECT_EQ(want[0], "-599.550525153");
  EXPECT_EQ(want[1], "-596.567686719");
  EXPECT_EQ(want[2], "116.075451772");
}

TEST_F(FinanceTest, RandomProblemsSolvedForEachUnknownGiveTheirGeneratingValues) {
  FollowHomeFormat();
  const std::vector<std::string> problems = Oracle("", "random 20261217 200");
  ASSERT_EQ(problems.size(), 200u);
  static const char16_t* COMMANDS[5] = {u"CalcNbPmt", u"CalcIPYR", u"CalcPV", u"CalcPMT", u"CalcFV"};
  for (const std::string& problem : problems) {
    std::istringstream in(problem);
    std::string v[8];
    for (std::string& s : v) in >> s;
    for (int unknown = 0; unknown < 5; ++unknown) {
      std::string args;
      for (int q = 0; q < 5; ++q)
        if (q != unknown) args += (args.empty() ? "" : ",") + v[q];
      args += "," + v[5] + "," + v[6] + "," + v[7];
      const std::u16string line = std::u16string(COMMANDS[unknown]) + u"(" + Wide(args) + u")";
      const std::string shown = Line(line);
      ASSERT_NE(shown.find_first_of("0123456789"), std::string::npos) << Narrow(line) << " -> " << shown;
      const double got = Number(shown), expected = std::stod(v[unknown]);
      // N and the rate relative to themselves (the rate is Newton's, stopped at the solver's
      // tolerance); the amounts relative to the problem's largest flow, since a balance of 0
      // comes back as a few digits of the others' rounding.
      double scale = std::fabs(expected), tolerance = 1e-10;
      if (unknown == UNKNOWN_IYR) tolerance = 1e-8;
      if (unknown >= UNKNOWN_PV)
        scale = std::max({std::fabs(std::stod(v[2])), std::fabs(std::stod(v[3])) * std::stod(v[0]),
                          std::fabs(std::stod(v[4]))});
      EXPECT_LE(std::fabs(got - expected), tolerance * scale) << Narrow(line) << " -> " << shown;
    }
  }
}

TEST_F(FinanceTest, TheCommandsRefuseBadArgumentsAndNeverTouchTheApp) {
  FollowHomeFormat();
  Set(SLOT_N, "360");
  Set(SLOT_IYR, "6");
  Set(SLOT_PV, "100000");
  uint8_t before[FINANCE_STATE_BYTES];
  std::memcpy(before, State(), sizeof before);
  const appvarstest::LineCase cases[] = {
      {u"CalcPMT(360,6,100000,0,0)", u"error 23"},      // P/YR 0
      {u"CalcPMT(360,6,100000,0,12,0)", u"error 23"},   // C/YR 0
      {u"CalcPMT(360,-100,100000,0)", u"error 25"},
      {u"CalcPMT(\"x\",6,100000,0)", u"error 24"},
      {u"CalcFV(12,5,[1],0)", u"error 24"},
      {u"CalcPMT(360,6,100000,0,12,12,1)", u"-599.550525153"},
      {u"CalcPV(360,6,-599.550525153,0)", u"100000"},
  };
  for (const auto& c : cases) EXPECT_EQ(Line(c.line), Narrow(c.result)) << Narrow(c.line);
  EXPECT_EQ(std::memcmp(before, State(), sizeof before), 0);
  EXPECT_NE(Line(u"CalcPMT(1,2,3)").find("rror"), std::string::npos);  // too few arguments
}

TEST_F(FinanceTest, TheVariablesStoreWhatTheirSettersAccept) {
  FollowHomeFormat();
  appvarstest::RunCases({
      {u"BEG:=5", u"1"},       {u"BEG", u"1"},          {u"BEG:=0", u"0"},        {u"BEG", u"0"},
      {u"BEG:=\"x\"", u"error 24"}, {u"BEG", u"0"},     {u"PPYR:=0", u"error 18"}, {u"GSize:=2.5", u"error 18"},
      {u"PPYR:=\"x\"", u"error 47"}, {u"PPYR", u"12"},  {u"PPYR:=4", u"4"},       {u"CPYR:=-1", u"error 18"},
      {u"NbPmt:=3+0*i", u"3"}, {u"NbPmt", u"3"},        {u"IPYR:=\"x\"", u"error 47"}, {u"PV:=-2.5", u"-2.5"},
      {u"PMTV:=7", u"7"},      {u"FV:=8", u"8"},        {u"GSize:=24", u"24"},    {u"GSize", u"24"},
  });
  EXPECT_EQ(Slot(SLOT_N), "3");
  EXPECT_EQ(Slot(SLOT_PPYR), "4");
  EXPECT_EQ(Slot(SLOT_CPYR), "12");  // the variable, unlike the form, leaves C/YR alone
  EXPECT_EQ(Slot(SLOT_TIMING), "0");
  EXPECT_EQ(Slot(SLOT_GROUP), "24");
}

TEST_F(FinanceTest, DoFinanceStoresTheSolvedQuantity) {
  FollowHomeFormat();
  Set(SLOT_N, "360");
  Set(SLOT_IYR, "6");
  Set(SLOT_PV, "100000");
  Set(SLOT_PMT, "-599.550525153");
  Set(SLOT_FV, "0");
  const struct {
    const char16_t* line;
    uint32_t slot;
    const char* shown;
  } cases[] = {
      {u"DoFinance(PV)", SLOT_PV, "100000"},
      {u"DoFinance(N)", SLOT_N, "360"},
      {u"DoFinance(I)", SLOT_IYR, "6"},
      {u"DoFinance(PMTV)", SLOT_PMT, "-599.550525153"},
      {u"DoFinance(FV)", SLOT_FV, "0"},
      {u"DoFinance(Finance.PV)", SLOT_PV, "100000"},
  };
  for (const auto& c : cases) {
    // Spoil the unknown first: the command must put the solved value back.
    Set(c.slot, "1");
    const std::string shown = Line(c.line);
    // Within the rounding of a loan of 100000 (FV comes back as a few millionths of a cent).
    EXPECT_LE(std::fabs(Number(shown) - std::stod(c.shown)), 1e-9 * 100000) << Narrow(c.line) << " " << shown;
    EXPECT_EQ(Number(Slot(c.slot)), Number(shown)) << Narrow(c.line);
  }
  EXPECT_EQ(Line(u"DoFinance(X)"), "error 24");
  EXPECT_EQ(Line(u"DoFinance(3)"), "error 24");
  // A failing solve stores nothing.
  Set(SLOT_PPYR, "0");
  Set(SLOT_PV, "5");
  EXPECT_EQ(Line(u"DoFinance(PV)"), "error 23");
  EXPECT_EQ(Slot(SLOT_PV), "5");
}

TEST_F(FinanceTest, RecordZeroRoundTripsAndAnotherSizeIsRefused) {
  Set(SLOT_N, "13");
  Set(SLOT_PMT, "-12.5");
  const AppRecord* record = app_->header.record;
  uint32_t length = 0;
  void* data = nullptr;
  ASSERT_EQ(record->writeRecordHook(&length, &data, 0, &app_->header), APP_RECORD_WRITE);
  ASSERT_EQ(length, FINANCE_STATE_BYTES);
  std::vector<uint8_t> written(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + length);
  EXPECT_EQ(record->writeRecordHook(&length, &data, 1, &app_->header), APP_RECORD_END);

  AppHeader header = app_->header;
  auto* copy = static_cast<uint8_t*>(MemAlloc(FINANCE_STATE_BYTES));
  std::memcpy(copy, written.data(), FINANCE_STATE_BYTES);
  header.state = copy;
  EXPECT_EQ(record->readRecordHook(0, copy, FINANCE_STATE_BYTES, &header), 1);
  ASSERT_EQ(record->writeRecordHook(&length, &data, 0, &header), APP_RECORD_WRITE);
  EXPECT_EQ(std::vector<uint8_t>(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + length), written);
  MemFree(copy);
  // One byte short, or another record number: refused (the hook frees the data).
  EXPECT_EQ(record->readRecordHook(0, MemAlloc(FINANCE_STATE_BYTES - 1), FINANCE_STATE_BYTES - 1, &header), 0);
  EXPECT_EQ(record->readRecordHook(1, MemAlloc(FINANCE_STATE_BYTES), FINANCE_STATE_BYTES, &header), 0);
}

TEST_F(FinanceTest, TheDefaultBlockHoldsTheDocumentedValues) {
  const uint8_t* block = FinanceDefaultBlock();
  const struct {
    uint32_t slot;
    const char* value;
  } slots[] = {{SLOT_N, "0"},         {SLOT_IYR, "0"},      {SLOT_PV, "0"},       {SLOT_PMT, "0"},
               {SLOT_FV, "0"},        {SLOT_RESERVED_8, "0"}, {SLOT_RESERVED, "0"}, {SLOT_PPYR, "12"},    {SLOT_CPYR, "12"},    {SLOT_TIMING, "1"},
               {SLOT_PRINCIPAL, "0"}, {SLOT_INTEREST, "0"}, {SLOT_PLACES, "2"},   {SLOT_GROUP, "12"},
               {SLOT_VIEW, "1"},      {SLOT_VIEW + 1, "1"}, {SLOT_VIEW + 2, "0"}, {SLOT_VIEW + 3, "1"}};
  for (const auto& s : slots) EXPECT_EQ(Text(SlotValue(block, s.slot)), s.value) << s.slot;
  // The instance starts from it.
  EXPECT_EQ(std::memcmp(State(), block, FINANCE_STATE_BYTES), 0);
}

}  // namespace
}  // namespace financetest
