// The equation apps' files read by an independent reader written from the template's table
// (tests/home/oracles/app_file_header.py): what a test stored comes out of the file, comes back
// after an unload, and a second save writes the same bytes. A save that cannot supply a record, or
// that the flash refuses, keeps the previous file and stays pending.
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "appvars_fixture.h"
#include "apps/framework/equationtemplate.h"
#include "numbers/packed.h"
#include "tests/support/oracle.h"

namespace appvarstest {
namespace {

std::vector<uint8_t> FileOf(const std::filesystem::path& flash, const std::string& app) {
  std::ifstream in(flash / "C" / "DATA" / ("&" + app + ".kvapp"), std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The reader's lines for the apps' files, each line "<app> <field> ...".
std::vector<std::string> ReadByOracle(const std::filesystem::path& flash, const std::vector<std::string>& apps) {
  const std::string cases = testsupport::TempCaseFile("a1-appfiles");
  {
    std::ofstream out(cases);
    for (const std::string& app : apps) out << app << "|" << (flash / "C" / "DATA" / ("&" + app + ".kvapp")).string() << "\n";
  }
  const testsupport::OracleResult r = testsupport::RunOracle("tests/home/oracles/app_file_header.py", cases, "read");
  std::remove(cases.c_str());
  EXPECT_EQ(r.exitCode, 0) << r.output;
  std::vector<std::string> lines;
  std::istringstream in(r.output);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// A column {count, pointer} of the statistics apps filled with small integers.
void PutColumn(void* state, uint32_t at, const std::vector<int32_t>& values) {
  auto* buffer = static_cast<uint64_t*>(MemAlloc(16 * 8));
  std::memset(buffer, 0, 16 * 8);
  for (size_t i = 0; i < values.size(); ++i) {
    BcdReal x = IntToBcdValue(values[i]);
    buffer[i] = BcdToPacked(&x);
  }
  MemFree(StatePointer(state, at + 4));
  ASSERT_TRUE(SetStatePointer(state, at + 4, buffer));
  SetStateWordAt(state, at, uint32_t(values.size()));
}

TEST_F(AppVarsTest, TheIndependentReaderFindsWhatWasStoredAndASecondSaveWritesTheSameBytes) {
  CAppInstance* function = MakeCurrent(u"Function");
  for (const char16_t* line : {u"F1:=\"X^2\"", u"F5:=\"SIN(X)\"", u"F3(COLOR):=#00FF00h", u"NumIndep:={1,2.5,7}",
                               u"Xmin:=-3", u"CHECK(1)"})
    RunLanguageLine(line);
  CAppInstance* parametric = MakeCurrent(u"Parametric");
  RunLanguageLine(u"X1:=\"COS(T)\"");
  RunLanguageLine(u"Y1:=\"SIN(T)\"");
  CAppInstance* solve = MakeCurrent(u"Solve");
  RunLanguageLine(u"E1:=\"X^2=4\"");
  {
    void* state = CAppInstance::StateForChange(solve);
    auto* buffer = static_cast<uint8_t*>(MemAlloc(5));
    std::memcpy(buffer, "abcde", 5);
    ASSERT_TRUE(SetStatePointer(state, EQ_SOLVE_BUFFER_POINTER, buffer));
    SetStateWordAt(state, EQ_SOLVE_BUFFER_LENGTH, 5);
  }
  CAppInstance* one = FindAppInstance(core_.get(), u"Zevuruzuro 1Riv");
  CAppInstance* two = FindAppInstance(core_.get(), u"Zirudurozi 2Rev");
  PutColumn(CAppInstance::StateForChange(one), 472, {1, 2, 3});
  PutColumn(CAppInstance::StateForChange(one), 472 + 8 * 9, {40});
  PutColumn(CAppInstance::StateForChange(two), 280, {5, 6});
  PutColumn(CAppInstance::StateForChange(two), 288, {7, 8});
  const std::vector<CAppInstance*> apps = {function, parametric, solve, one, two};
  for (CAppInstance* app : apps) CAppInstance::Flush(app);

  const std::vector<std::string> names = {"Function", "Parametric", "Solve", "Zevuruzuro 1Riv", "Zirudurozi 2Rev"};
  const std::vector<std::string> lines = ReadByOracle(flash_, names);
  for (const char* expected : {"Function header 0 28", "Function xmin -3", "Function colour 2 00ff00",
                               "Function slots x---x-----", "Function check 1", "Function list 1 2.5 7", "Parametric header 5 23",
                               "Parametric slots xx------------------", "Solve header 1 32", "Solve slots x---------",
                               "Solve solve 5 6162636465", "Zevuruzuro 1Riv column 0 1 2 3",
                               "Zevuruzuro 1Riv column 9 40", "Zirudurozi 2Rev column 0 5 6",
                               "Zirudurozi 2Rev column 1 7 8"})
    EXPECT_TRUE(Has(lines, expected)) << expected << "\n" << testing::PrintToString(lines);

  std::vector<std::vector<uint8_t>> files;
  for (const std::string& name : names) files.push_back(FileOf(flash_, name));
  for (CAppInstance* app : apps) CAppInstance::Unload(app);
  MakeCurrent(u"Function");
  for (auto [line, result] : std::vector<std::pair<const char16_t*, const char16_t*>>{
           {u"F1(3)", u"9"}, {u"F5", u"SIN(X)"}, {u"F3(COLOR)", u"#FF00:24h"}, {u"NumIndep", u"{1,2.5,7}"}, {u"Xmin", u"-3"}})
    EXPECT_EQ(Narrow(RunLanguageLine(line)), Narrow(result)) << Narrow(line);
  MakeCurrent(u"Parametric");
  EXPECT_EQ(Narrow(RunLanguageLine(u"Y1")), "SIN(T)");
  EXPECT_EQ(StateWordAt(CAppInstance::State(one), 472), 3u);
  EXPECT_EQ(StateWordAt(CAppInstance::State(two), 288), 2u);
  EXPECT_EQ(StateWordAt(CAppInstance::State(solve), EQ_SOLVE_BUFFER_LENGTH), 5u);
  // Saved again, the files hold the same: the reader sees the same fields. The records of the
  // values read back carry their own reference counts and heap flags, which the value stream writes
  // as they are; from then on every save writes the same bytes.
  std::vector<std::vector<uint8_t>> second;
  for (size_t i = 0; i < apps.size(); ++i) {
    CAppInstance::StateForChange(apps[i]);
    CAppInstance::Flush(apps[i]);
    second.push_back(FileOf(flash_, names[i]));
    EXPECT_EQ(second[i].size(), files[i].size()) << names[i];
  }
  EXPECT_EQ(ReadByOracle(flash_, names), lines);
  for (size_t i = 0; i < apps.size(); ++i) {
    CAppInstance::Unload(apps[i]);
    CAppInstance::StateForChange(apps[i]);
    CAppInstance::Flush(apps[i]);
    EXPECT_EQ(FileOf(flash_, names[i]), second[i]) << names[i];
  }
  for (CAppInstance* app : apps) CAppInstance::Unload(app);
}

TEST_F(AppVarsTest, ColumnRecordsAreCutToWhatTheyHoldAndLongerOnesLoadEmpty) {
  const EquationAppLayout* layout = EquationLayout(2);
  ASSERT_NE(layout, nullptr);
  struct Case {
    uint32_t count;    // the count record 0 gives
    uint32_t values;   // the values the record holds
    int32_t answer;
    uint32_t kept;
  };
  const Case cases[] = {
      {3, 3, 1, 3},        {5, 3, 1, 3},         // a count above what the record holds is cut
      {2, 17, 0, 0},                             // longer than the 16 values a count of 2 allots
      {999, 999, 1, 999},                        // the longest column
      {1000, 1000, 1, 0}, {4000, 4000, 1, 0},    // a record of more than a column holds loads empty
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.count) + " " + std::to_string(c.values));
    AppHeader header = *BuiltInAppHeader(2);
    uint32_t length = 0;
    void* head = nullptr;
    ASSERT_EQ(EquationWriteRecord(&length, &head, 0, &header), APP_RECORD_WRITE_AND_FREE);
    SetStateWordAt(head, layout->extra, c.count);
    header.state = head;
    ASSERT_EQ(EquationReadRecord(0, head, length, &header), 1);
    void* column = MemAlloc(size_t{c.values} * 8);
    std::memset(column, 0, size_t{c.values} * 8);
    EXPECT_EQ(EquationReadRecord(int32_t(1 + EquationSlotCount(layout)), column, c.values * 8, &header), c.answer);
    EXPECT_EQ(StateWordAt(header.state, layout->extra), c.kept);
    EquationReleaseBlock(layout, header.state);
    MemFree(header.state);
  }
}

TEST_F(AppVarsTest, ASaveThatCannotSupplyARecordOrIsRefusedKeepsThePreviousFile) {
  CAppInstance* function = MakeCurrent(u"Function");
  for (const char16_t* line : {u"F1:=\"X^2\"", u"F5:=\"SIN(X)\"", u"NumIndep:={1,2.5,7}"}) RunLanguageLine(line);
  CAppInstance::Flush(function);
  const std::vector<uint8_t> before = FileOf(flash_, "Function");
  RunLanguageLine(u"F7:=\"X+7\"");
  RunLanguageLine(u"F7(1)");  // parsed now, so that the save only serialises
  // Each allocation of the save fails in turn (a definition's serialising among them) until one
  // save goes through: every save before it leaves the old file and the state pending.
  int64_t n = 0;
  for (; n < 200; ++n) {
    ASSERT_NE(function->flags & APP_FLAG_STATE_CHANGED, 0u) << n;
    mirel::host::FailHeapAfter(n);
    CAppInstance::Flush(function);
    mirel::host::FailHeapAfter(-1);
    if (FileOf(flash_, "Function") != before) break;
  }
  ASSERT_LT(n, 200);
  EXPECT_GT(n, 0);
  EXPECT_EQ(function->flags & APP_FLAG_STATE_CHANGED, 0u);
  const std::vector<std::string> lines = ReadByOracle(flash_, {"Function"});
  EXPECT_TRUE(Has(lines, "Function slots x---x-x---"));
  EXPECT_TRUE(Has(lines, "Function list 1 2.5 7"));
  // A flash that refuses the write.
  const std::vector<uint8_t> written = FileOf(flash_, "Function");
  RunLanguageLine(u"F2:=\"X+2\"");
  mirel::host::FailStoreWritesAfter(100);
  CAppInstance::Flush(function);
  mirel::host::FailStoreWritesAfter(-1);
  EXPECT_EQ(FileOf(flash_, "Function"), written);
  EXPECT_NE(function->flags & APP_FLAG_STATE_CHANGED, 0u);
  CAppInstance::Flush(function);
  EXPECT_TRUE(Has(ReadByOracle(flash_, {"Function"}), "Function slots xx--x-x---"));
}

}  // namespace
}  // namespace appvarstest
