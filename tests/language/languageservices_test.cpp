// The firmware's installer of the language services, seen through the language runner, which
// runs each line with them.
#include "core/persistentblock.h"
#include "language/languageservices.h"
#include "language/parser/parser.h"
#include "language/parser/parserservices.h"
#include "language/printer/printservices.h"
#include "programs_support.h"
#include "runner/langrunner.h"

namespace langtest {
namespace {

class LanguageServices : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    // Nothing of the test's own: what resolves and converts below is the firmware's.
    SetParserServices(nullptr);
    print_ = CurrentPrintServices();
  }
  void TearDown() override {
    SetPrintServices(&print_);
    ProgramTest::TearDown();
  }
  PrintServices print_{};
};

TEST_F(LanguageServices, PolarLiteralInDegrees) {
  core_->persistent.homeAngle = ANGLE_DEGREES;
  struct Case {
    const char16_t* line;
    const char16_t* result;
  } cases[] = {
      {u"RE((2,∡90))", u"0"},
      {u"IM((2,∡90))", u"2"},
      {u"IM((2,∡30))", u"1"},
      {u"RE(4∡180)", u"\u22124"},
      {u"(2,∡90)", u"2∡90"},
  };
  for (const Case& c : cases) EXPECT_EQ(ToUtf8(RunLanguageLine(c.line)), ToUtf8(c.result)) << ToUtf8(c.line);
  // Without the services the parser cannot convert the literal.
  CalcValue* bare = ParseText(u"(2,∡90)", nullptr, nullptr, nullptr, nullptr, PARSE_ALGEBRAIC);
  EXPECT_TRUE(IsErrorCode(bare, ERROR_INVALID_INPUT));
  ValueDestroyIfUnused(bare);
}

TEST_F(LanguageServices, ProgramNameResolvesAndTheTestsServicesComeBack) {
  AddProgram(u"twice", u"EXPORT TWICE(X)\nBEGIN\n RETURN 2*X;\nEND;");
  EXPECT_EQ(ToUtf8(RunLanguageLine(u"TWICE(21)")), "42");
  EXPECT_EQ(ToUtf8(RunLanguageLine(u"TWICE(1)+TWICE(2)")), "6");
  EXPECT_EQ(CurrentParserServices().resolveName, nullptr);
  EXPECT_EQ(CurrentParserServices().polarToRectangular, nullptr);
}

// A name of the command table cannot be declared by program text; one of the program's own can.
TEST_F(LanguageServices, ReservedNamesAreRefusedAsProgramVariables) {
  InstallLanguageServices();
  int32_t compiled = -1;
  AddProgram(u"bad", u"EXPORT SIN;", 1, &compiled);
  EXPECT_EQ(compiled, 0);
  AddProgram(u"good", u"EXPORT size2;", 1, &compiled);
  EXPECT_EQ(compiled, 1);
}

}  // namespace
}  // namespace langtest
