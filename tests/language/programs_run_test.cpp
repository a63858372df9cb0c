// The test programs of tests/language/programs/ run from the home screen, each line with the
// result its table gives; compiling, the name table, recompiling and syntax errors.
#include "programs_support.h"

#include <sys/resource.h>

#include <cstdlib>
#include <cstring>
#include "runner/langrunner.h"

#include "core/programs/appinstance.h"
#include "core/startup/startupservices.h"
#include "core/stringutil.h"
#include "language/errors.h"
#include "language/parser/parser.h"
#include "numbers/vars.h"
#include "tests/support/oracle.h"

namespace langtest {
namespace {

struct Expectation {
  std::string program;
  std::u16string line;
  std::u16string result;
};

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(' ');
  size_t e = s.find_last_not_of(' ');
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

std::vector<Expectation> Expectations() {
  std::ifstream in(std::string(DEVICEFW_SOURCE_DIR) + "/tests/language/programs/expected.txt");
  std::vector<Expectation> out;
  std::string row;
  while (std::getline(in, row)) {
    if (row.empty() || row[0] == '#') continue;
    size_t a = row.find('|'), b = row.find('|', a + 1);
    out.push_back({Trim(row.substr(0, a)), FromUtf8(Trim(row.substr(a + 1, b - a - 1))), FromUtf8(Trim(row.substr(b + 1)))});
  }
  return out;
}

class ProgramsRun : public ProgramTest {};

TEST_F(ProgramsRun, FolderOfProgramsGivesTheExpectedResults) {
  std::vector<Expectation> cases = Expectations();
  ASSERT_GE(cases.size(), 20u);
  for (const char* name : {"loops", "errors", "functions"}) {
    int32_t compiled = 0;
    std::u16string n = FromUtf8(name);
    AddProgram(n.c_str(), ProgramFile(std::string(name) + ".prgm"), 1, &compiled);
    ASSERT_EQ(compiled, 1) << name;
  }
  for (const Expectation& c : cases)
    EXPECT_EQ(ToUtf8(RunLanguageLine(c.line)), ToUtf8(c.result)) << c.program << ": " << ToUtf8(c.line);
}

// A runaway recursion stops at the frame stack's bound with "Insufficient memory", having used
// far less than the 1 GiB of address space the process is limited to (an unbounded stack would
// run into the limit instead), and the next line runs.
TEST_F(ProgramsRun, RunawayRecursionEndsInsideAMemoryLimit) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's shadow memory does not fit an address-space limit";
#else
  AddProgram(u"functions", ProgramFile("functions.prgm"));
  auto limited = [] {
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = 1ull << 30;
    setrlimit(RLIMIT_AS, &limit);
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    bool stopped = ToUtf8(RunLanguageLine(u"INFR(1)")) == "error 38";
    getrusage(RUSAGE_SELF, &after);
    bool bounded = after.ru_maxrss - before.ru_maxrss < 256 * 1024;  // KiB
    bool running = ToUtf8(RunLanguageLine(u"DEPTH(10)")) == "10";
    std::_Exit(stopped && bounded && running ? 0 : 1);
  };
  EXPECT_EXIT(limited(), ::testing::ExitedWithCode(0), "");
#endif
}

TEST_F(ProgramsRun, ProgramVariablesAreStoredAndPrivateNamesStayInside) {
  ProgramRecord* p = AddProgram(u"functions", ProgramFile("functions.prgm"));
  EXPECT_EQ(ToUtf8(RunLanguageLine(u"SETG(12)")), "12");
  EXPECT_EQ(ToUtf8(RunLanguageLine(u"g")), "12");
  EXPECT_TRUE(p->flags & PROGRAM_FLAG_CHANGED);
  EXPECT_EQ(p->cachedSize, -1);
  // A private function and a private variable are not visible from the home screen.
  for (const char16_t* text : {u"TWICE", u"hidden"}) {
    CalcValue* name = NewNameValue(text, -1);
    ValueAddRef(name);
    EXPECT_EQ(ResolveNameLimits(name), -1) << ToUtf8(text);
    ValueRelease(name);
  }
  EXPECT_EQ(ToUtf8(RunLanguageLine(u"functions.hidden")), "3");  // qualified: the program's own names
  EXPECT_EQ(ToUtf8(RunLanguageLine(u"functions.TWICE(2)")), "4");
}

TEST_F(ProgramsRun, ExamModeLockingProgramsLeavesTheirNamesUnbound) {
  AddProgram(u"functions", ProgramFile("functions.prgm"));
  CalcValue* tree = ParseText(u"USETWICE(4)", nullptr, nullptr, nullptr, nullptr, PARSE_ALGEBRAIC);
  ASSERT_FALSE(ValueIsError(tree));
  ValueAddRef(tree);
  DisableFeature(EXAM_FEATURE_PROGRAMS);
  CEvalContext context;
  CEvalContext::Init(&context);
  CalcValue* result = Evaluate(tree, &context);
  CEvalContext::Destroy(&context);
  EXPECT_TRUE(IsErrorCode(result, 51));
  ValueDestroyIfUnused(result);
  ValueRelease(tree);
}

// The name table: header counts and the texts in their five groups.
TEST_F(ProgramsRun, NameTableListsTheInterfaceInItsOrder) {
  ProgramRecord* p = AddProgram(u"T",
                                u"a := 1;\n"
                                u"EXPORT b := 2, c;\n"
                                u"EXPORT F(x) BEGIN RETURN x; END;\n"
                                u"VIEW \"Run it\" G() BEGIN RETURN 1; END;\n"
                                u"KEY K_Plus() BEGIN RETURN 2; END;\n");
  EXPECT_EQ(NameTableVariableCount(p), 3u);
  EXPECT_EQ(NameTableExportedFunctionCount(p), 1u);
  EXPECT_EQ(NameTableViewCount(p), 1u);
  EXPECT_EQ(NameTableKeyCount(p), 1u);
  const char16_t* texts[] = {u"1b", u"", u"1c", u"", u"0a", u"", u"1F", u"", u"0Run it", u"G", u"1K_Plus", u""};
  for (int32_t i = 0; i < 12; ++i) EXPECT_EQ(U16(ProgramGetLine(p, i, 0)), texts[i]) << i;
  EXPECT_EQ(ProgramGetLine(p, 11, 1), nullptr);
  EXPECT_EQ(ProgramGetLine(p, 0, -1), nullptr);
  EXPECT_EQ(U16(NameTableName(p, 2)), u"a");
  // Header bytes as written to the file: u32 variables, u16 functions, reserved, views, keys.
  const uint8_t header[12] = {3, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0};
  EXPECT_EQ(std::memcmp(p->nameTable, header, 12), 0);
  // 12 texts of 35 units in all, terminators included.
  uint32_t units = 3 + 1 + 3 + 1 + 3 + 1 + 3 + 1 + 8 + 2 + 8 + 1;
  EXPECT_EQ(p->nameTableSize, 12 + 2 * units);
  // The variables start at their declared values.
  EXPECT_EQ(ToUtf8(RunLanguageLine(u"b")), "2");
  EXPECT_EQ(ToUtf8(RunLanguageLine(u"c")), "0");
}

// A name table written by tests/language/oracles/name_table.py from the table's layout: view entry
// b names the function it runs in its second text, exported (ONE) or not (TWO, THREE).
TEST_F(ProgramsRun, ViewEntriesAnswerTheFunctionTheirSecondTextNames) {
  ProgramRecord* p = AddProgram(u"V",
                                u"EXPORT A1 := 5;\n"
                                u"EXPORT ONE() BEGIN RETURN 1; END;\n"
                                u"TWO() BEGIN RETURN 2; END;\n"
                                u"THREE() BEGIN RETURN 3; END;\n");
  const std::string cases = testsupport::TempCaseFile("name-table");
  std::ofstream(cases) << "0|1|A1|\n1|1|ONE|\n2|0|First|TWO\n2|0|Second view|THREE\n2|0|Third|ONE\n3|1|K_Plus|\n";
  const testsupport::OracleResult built = testsupport::RunOracle("tests/language/oracles/name_table.py", cases);
  std::remove(cases.c_str());
  ASSERT_EQ(built.exitCode, 0) << built.output;
  std::vector<uint8_t> table;
  for (size_t i = 0; i + 1 < built.output.size() && built.output[i] != '\n'; i += 2)
    table.push_back(uint8_t(std::stoi(built.output.substr(i, 2), nullptr, 16)));
  ASSERT_GE(table.size(), size_t(NAME_TABLE_HEADER_BYTES));
  auto* block = static_cast<uint8_t*>(MemRealloc(p->nameTable, table.size()));
  ASSERT_NE(block, nullptr);
  std::memcpy(block, table.data(), table.size());
  p->nameTable = block;
  p->nameTableSize = p->nameTableCapacity = uint32_t(table.size());

  ASSERT_EQ(NameTableViewCount(p), 3u);
  const char16_t* runs[] = {u"TWO", u"THREE", u"ONE"};
  const char16_t* names[] = {u"First", u"Second view", u"Third"};
  for (uint32_t b = 0; b < 3; ++b) {
    EXPECT_EQ(U16(ProgramViewName(p, b)), names[b]);
    const CalcValue* f = ProgramViewExport(p, b);
    ASSERT_NE(f, nullptr) << b;
    ASSERT_EQ(ValueTypeOf(f), VALUE_FUNCTION);
    EXPECT_EQ(U16(reinterpret_cast<const FunctionValue*>(f)->names), runs[b]);
  }
  EXPECT_EQ(ProgramViewExport(p, 3), nullptr);
  EXPECT_EQ(ProgramViewExport(p, 1000), nullptr);
}

TEST_F(ProgramsRun, RecompilingKeepsValuesWhileTheInterfaceStaysTheSame) {
  const char16_t* text = u"EXPORT cnt := 0;\nEXPORT BUMP()\nBEGIN\n  cnt := cnt + 1;\nEND;\n";
  ProgramRecord* p = AddProgram(u"P", text);
  for (int i = 0; i < 3; ++i) RunLanguageLine(u"BUMP()");
  ASSERT_EQ(ToUtf8(RunLanguageLine(u"cnt")), "3");
  // Same interface, another body: the value stays and the declarations do not run again.
  ASSERT_EQ(CompileProgram(p, HeapText(u"EXPORT cnt := 0;\nEXPORT BUMP()\nBEGIN\n  cnt := cnt + 2;\nEND;\n"), 0, 1, 1), 1);
  EXPECT_EQ(ToUtf8(RunLanguageLine(u"cnt")), "3");
  RunLanguageLine(u"BUMP()");
  EXPECT_EQ(ToUtf8(RunLanguageLine(u"cnt")), "5");
  // One more variable: every value starts again from its declaration.
  ASSERT_EQ(CompileProgram(p, HeapText(u"EXPORT cnt := 0, more := 7;\nEXPORT BUMP()\nBEGIN\n  cnt := cnt + 2;\nEND;\n"),
                           0, 1, 1), 1);
  EXPECT_EQ(ToUtf8(RunLanguageLine(u"cnt")), "0");
  EXPECT_EQ(ToUtf8(RunLanguageLine(u"more")), "7");
  // Without the interface check the table is rebuilt and the values reset as well.
  RunLanguageLine(u"BUMP()");
  ASSERT_EQ(CompileProgram(p, HeapText(u"EXPORT cnt := 0, more := 7;\nEXPORT BUMP()\nBEGIN\n  cnt := cnt + 2;\nEND;\n"),
                           0, 1, 0), 1);
  EXPECT_EQ(ToUtf8(RunLanguageLine(u"cnt")), "0");
}

std::vector<std::u16string>* gShown = nullptr;

TEST_F(ProgramsRun, SyntaxErrorShowsItsLineAtTheNextTurn) {
  std::vector<std::u16string> shown;
  gShown = &shown;
  MutableStartupServices()->showTextMessageBox = [](const char16_t* text) { gShown->push_back(text); };
  int32_t compiled = 1;
  ProgramRecord* p = AddProgram(u"S", u"EXPORT a := 1;\nEXPORT F()\nBEGIN RETURN ) ; END;\n", 0, &compiled);
  EXPECT_EQ(compiled, 0);
  EXPECT_EQ(p->nameTableSize, NAME_TABLE_HEADER_BYTES);
  EXPECT_EQ(NameTableVariableCount(p), 0u);
  ASSERT_EQ(core_->perTurnHook, &ShowProgramSyntaxError);
  EXPECT_EQ(core_->hookArgument, 3u);
  core_->perTurnHook(core_->hookArgument);
  EXPECT_EQ(core_->perTurnHook, nullptr);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(ToUtf8(shown[0]), "Syntax error in program line 3");
  // Quiet compiling arms nothing.
  ASSERT_EQ(CompileProgram(p, HeapText(u"EXPORT ;"), 0, 1, 0), 0);
  EXPECT_EQ(core_->perTurnHook, nullptr);
  // A line far down a long program is shown as well, and the hook still runs only once.
  std::u16string longText(2500, u'\n');
  longText += u"EXPORT ;";
  ASSERT_EQ(CompileProgram(p, HeapText(longText), 0, 0, 0), 0);
  EXPECT_EQ(core_->hookArgument, 2501u);
  core_->perTurnHook(core_->hookArgument);
  EXPECT_EQ(core_->perTurnHook, nullptr);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(ToUtf8(shown[1]), "Syntax error in program line 2501");
  MutableStartupServices()->showTextMessageBox = nullptr;
  gShown = nullptr;
}

// Limits of program text. The block limit of the compiled form (999 statements or definitions)
// holds with its own error, not as a syntax error; below it, and for nesting and long operator
// chains, a program of any reasonable size compiles and runs.
TEST_F(ProgramsRun, LargeProgramsCompileAndRunUpToTheBlockLimit) {
  auto repeat = [](const std::u16string& piece, int n) {
    std::u16string out;
    for (int i = 0; i < n; ++i) out += piece;
    return out;
  };
  auto number = [](int n) { return FromUtf8(std::to_string(n)); };
  auto sum = [](int terms) {
    std::u16string s = u"1";
    for (int i = 1; i < terms; ++i) s += u"+1";
    return s;
  };
  std::u16string clauses;
  for (int i = 1; i <= 200; ++i) clauses += u"IF b==" + number(i) + u" THEN a:=" + number(i) + u"; END;\n";
  clauses += u"DEFAULT a:=-1;\n";
  std::u16string functions;
  for (int i = 0; i < 998; ++i) functions += u"G" + number(i) + u"()\nBEGIN\nRETURN " + number(i) + u";\nEND;\n";
  struct Case {
    const char* what;
    std::u16string before;  // definitions ahead of the function
    std::u16string body;    // of the function, which then returns a
    const char* result;     // of the function, or the message compiling shows
  } table[] = {
      {"998 statements", u"", repeat(u"a:=a+1;\n", 997), "997"},
      {"999 statements", u"", repeat(u"a:=a+1;\n", 998), "998"},
      {"1000 statements", u"", repeat(u"a:=a+1;\n", 999), "Error: Insufficient memory"},
      {"5000 lines in blocks", u"", repeat(u"IF 1 THEN\n" + repeat(u"a:=a+1;\n", 998) + u"END;\n", 5), "4990"},
      {"200 CASE clauses, the last true", u"", u"LOCAL b:=200;\nCASE\n" + clauses + u"END;\n", "200"},
      {"200 CASE clauses and the default", u"", u"LOCAL b:=201;\nCASE\n" + clauses + u"END;\n", "\u22121"},
      {"IF nested 500 deep", u"", repeat(u"IF 1 THEN ", 500) + u"a:=7;" + repeat(u" END;", 500) + u"\n", "7"},
      {"500 bracket levels", u"", u"a:=" + repeat(u"(", 500) + u"7" + repeat(u")", 500) + u";\n", "7"},
      {"a sum of 10,000 terms", u"", u"a:=" + sum(10000) + u";\n", "10000"},
      // With the variable and the function: 999 items, then 1000.
      {"999 definitions", functions.substr(0, functions.rfind(u"G997")), u"a:=G996();\n", "996"},
      {"1000 definitions", functions, u"a:=G997();\n", "Error: Insufficient memory"},
  };
  std::vector<std::u16string> shown;
  gShown = &shown;
  MutableStartupServices()->showTextMessageBox = [](const char16_t* text) { gShown->push_back(text); };
  int index = 0;
  for (const Case& c : table) {
    SCOPED_TRACE(c.what);
    shown.clear();
    // Each case is its own program with its own function, so that names do not meet.
    std::u16string name = u"F" + number(++index);
    int32_t compiled = 0;
    AddProgram((u"P" + number(index)).c_str(),
               u"EXPORT a;\n" + c.before + u"EXPORT " + name + u"()\nBEGIN\n" + c.body + u"RETURN a;\nEND;\n", 0,
               &compiled);
    if (!compiled) {
      ASSERT_NE(core_->perTurnHook, nullptr);
      core_->perTurnHook(core_->hookArgument);
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(ToUtf8(shown[0]), c.result);
      continue;
    }
    EXPECT_EQ(ToUtf8(RunLanguageLine(name + u"()")), c.result);
  }
  MutableStartupServices()->showTextMessageBox = nullptr;
  gShown = nullptr;
}

TEST_F(ProgramsRun, AnAppsProgramGoesByItsAppsName) {
  struct Case {
    const char16_t* appName;  // none: a user program
    const char16_t* want;
  } cases[] = {{nullptr, u"MINE"}, {u"&Function", u"Function"}, {u"Bridges", u"Bridges"}};
  for (const Case& c : cases) {
    ProgramRecord program{};
    WideCopyN(program.name, u"MINE", PROGRAM_NAME_UNITS);
    CAppInstance app{};
    if (c.appName) {
      WideCopyN(app.name, c.appName, APP_INSTANCE_NAME_UNITS);
      program.owner = &app;
    }
    EXPECT_EQ(ToUtf8(ProgramGetName(&program)), ToUtf8(c.want));
  }
}

TEST_F(ProgramsRun, UnstorableAssignmentIsFound) {
  ProgramRecord* p = AddProgram(u"U", u"EXPORT F()\nBEGIN\n  LOCAL a;\n  a := 1;\n  3 ▶ 4;\nEND;\n");
  const CalcValue* bad = FindUnstorableAssignment(p->body);
  ASSERT_NE(bad, nullptr);
  EXPECT_EQ(ValueTypeOf(AsCall(bad)->args[1]), VALUE_REAL);  // the target 4 of "3 ▶ 4"
  ProgramRecord* q = AddProgram(u"V", u"EXPORT F()\nBEGIN\n  LOCAL a;\n  a := 1;\nEND;\n");
  EXPECT_EQ(FindUnstorableAssignment(q->body), nullptr);
}

}  // namespace
}  // namespace langtest
