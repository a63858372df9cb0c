// The bridge boundary: the app's sources include no header of the CAS library, and every function
// of the bridge's geometry header answers its failure off the CAS thread or on values the library
// cannot take.
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <thread>

#include "geometry_fixture.h"
#include "numbers/errorobject.h"

namespace geotest {
namespace {

using namespace geometry;

// Adds nothing to GeoTest and only gives these tests a suite name of their own.
class GeoBoundary : public GeoTest {};

// A plain TEST without the geometry fixture, since it only reads source files from the disk and
// needs no CAS.
TEST(GeoSources, NoFileOfTheAppIncludesAHeaderOfTheCasLibrary) {
  namespace fs = std::filesystem;
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(DEVICEFW_SOURCE_DIR) / "apps" / "geometry")) {
    if (!entry.is_regular_file()) continue;
    ++files;
    std::ifstream in(entry.path());
    for (std::string line; std::getline(in, line);) {
      // Only lines that begin with #include count, so a comment or a string that mentions the
      // library does not fail the test.
      if (line.rfind("#include", 0) != 0) continue;
      EXPECT_EQ(line.find("giac"), std::string::npos) << entry.path() << ": " << line;
      EXPECT_EQ(line.find("casinternal.h"), std::string::npos) << entry.path() << ": " << line;
      EXPECT_EQ(line.find("cas/engine/"), std::string::npos) << entry.path() << ": " << line;
    }
  }
  // Guards against an empty pass: in a directory with few or no files the loop would find nothing
  // to complain about.
  EXPECT_GT(files, 10);
}

// Pairs a bridge function with a check of its own failure answer, because that answer differs: a
// null pointer, false, a negative index, a nonzero code, the kind Other or an error value.
struct Call {
  const char* name;
  std::function<bool()> fails;  // true when the call answered its failure
};

// The lambdas copy the two pointers, not the objects behind them, so the caller must keep both
// alive while it uses the table. The list is a real one, so that false from CasGeoIsList can only
// be the refusal. CasGeoIsLibraryName is the odd one out, as its failure answer is true. A
// function without a row here is not covered by the thread test.
std::vector<Call> Calls(void* value, void* list) {
  return {
      {"CasGeoInteger", [] { return CasGeoInteger(1) == nullptr; }},
      {"CasGeoUndef", [] { return CasGeoUndef() == nullptr; }},
      {"CasGeoIdentifier", [] { return CasGeoIdentifier("GA") == nullptr; }},
      {"CasGeoIntegerOf", [=] { return !CasGeoIntegerOf(value, nullptr); }},
      {"CasGeoIsList", [=] { return !CasGeoIsList(list); }},
      {"CasGeoIsSequence", [=] { return !CasGeoIsSequence(list); }},
      {"CasGeoList", [] { return CasGeoList(0, nullptr, false) == nullptr; }},
      {"CasGeoZeros", [] { return CasGeoZeros(2) == nullptr; }},
      {"CasGeoListAppend", [=] { return !CasGeoListAppend(list, value); }},
      {"CasGeoListErase", [=] { return !CasGeoListErase(list, 0); }},
      {"CasGeoEqual", [=] { return !CasGeoEqual(value, value); }},
      {"CasGeoKindOf", [=] { return CasGeoKindOf(value) == CasGeoKind::Other; }},
      {"CasGeoMakeSto", [=] { return CasGeoMakeSto(value, value) == nullptr; }},
      {"CasGeoMakeTrace", [=] { return CasGeoMakeTrace(value) == nullptr; }},
      {"CasGeoMakeElement", [=] { return CasGeoMakeElement(value, value, nullptr) == nullptr; }},
      {"CasGeoPart", [=] { return CasGeoPart(value, 0) == nullptr; }},
      {"CasGeoArguments", [=] { return CasGeoArguments(value) == nullptr; }},
      {"CasGeoCallArguments", [=] { return CasGeoCallArguments(value) == nullptr; }},
      {"CasGeoWithoutDisplay", [=] { return CasGeoWithoutDisplay(value, nullptr) == nullptr; }},
      {"CasGeoIsLibraryName", [=] { return CasGeoIsLibraryName("GA"); }},
      {"CasGeoNameOf", [=] { char b[8]; return CasGeoNameOf(value, b, sizeof b) < 0; }},
      {"CasGeoIdentifiersOf", [=] { return CasGeoIdentifiersOf(value) == nullptr; }},
      {"CasGeoTracedNames", [=] { return CasGeoTracedNames(value) == nullptr; }},
      {"CasGeoFindAssignment", [=] { return CasGeoFindAssignment(list, "GA") < 0; }},
      {"CasGeoSubstitute", [=] { return CasGeoSubstitute(value, value, value) == nullptr; }},
      {"CasGeoEvaluate", [=] { void* out = nullptr; return CasGeoEvaluate(value, 1, false, &out) != 0 && !out; }},
      {"CasGeoSetHistories", [=] { return !CasGeoSetHistories(list, list); }},
      {"CasGeoSetPlotXRange", [] { return !CasGeoSetPlotXRange(-1, 1); }},
      {"CasGeoRemoveShortNames", [] { return CasGeoRemoveShortNames() == 0; }},
      {"CasTextOutput", [] { return !CasTextOutput(); }},
      {"CasGeoMakePoint", [] { return CasGeoMakePoint(1, 2, 1e-6, false) == nullptr; }},
      {"CasGeoPlotAttributes", [=] { return CasGeoPlotAttributes(list) == nullptr; }},
      {"CasGeoText", [=] { return CasGeoText(value) == nullptr; }},
      {"CasGeoToObject", [=] { CalcValue* v = CasGeoToObject(value); return v && ValueIsError(v); }},
      {"CasGeoFromObject", [] { return CasGeoFromObject(nullptr) == nullptr; }},
      {"CasGeoWrap", [=] { CalcValue* v = CasGeoWrap(value); return v && ValueIsError(v); }},
      {"CasGeoUnwrap", [] { return CasGeoUnwrap(nullptr) == nullptr; }},
      {"CasGeoParse", [] { return CasGeoParse(u"1") == nullptr; }},
      {"CasGeoApply", [=] { const void* a[1] = {value}; return CasGeoApply("segment", 1, a) == nullptr; }},
      {"CasGeoWithAttribute", [=] { return CasGeoWithAttribute(value, 7) == nullptr; }},
      {"CasGeoWithDisplay", [=] { return CasGeoWithDisplay(value, value) == nullptr; }},
      {"CasGeoDisplayWord", [] { return CasGeoDisplayWord(1, 5) == nullptr; }},
      {"CasGeoIsString", [=] { return !CasGeoIsString(value); }},
      {"CasGeoIsUndef", [=] { return !CasGeoIsUndef(value); }},
      {"CasGeoDifference", [=] { return CasGeoDifference(value, value) == nullptr; }},
      {"CasGeoFunctionName", [=] { return CasGeoFunctionName(value).empty(); }},
      {"CasGeoShapeOf", [=] { return CasGeoShapeOf(value).shape == CasGeoShape::Other; }},
      {"CasGeoPointCoordinates", [=] { double x, y; return !CasGeoPointCoordinates(value, &x, &y); }},
      {"CasGeoPlotOptions", [=] { return !CasGeoPlotOptions(value, [](const CasGeoPlotOption&, void*) {}, nullptr); }},
  };
}

TEST_F(GeoBoundary, OffTheCasThreadEveryFunctionAnswersItsFailure) {
  // Both values are made on the test's own thread, where the CAS may be used, and the CasRefs hold
  // them until all calls are done. quote keeps the assignment from being carried out.
  CasRef value(Cas(u"quote(sto(point(1,2),GA))"));
  CasRef list(Cas(u"[1,2,3]"));
  const std::string before = Text(list.get());
  for (const Call& c : Calls(value.get(), list.get())) {
    bool failed = false;
    // Each call gets a new thread, which is joined before the result is read. The join orders the
    // write to failed before the read, so a plain bool is enough.
    std::thread other([&] { failed = c.fails(); });
    other.join();
    EXPECT_TRUE(failed) << c.name;
  }
  // The append and the erase were both called with this list. Their failure answers alone would
  // not show that it was left untouched, so its text is compared, back on the test's thread.
  EXPECT_EQ(Text(list.get()), before) << "nothing changed";
}

// The counterpart of the thread test: here the thread is right and the arguments are wrong, such
// as a number where a name or a list is needed, a coordinate that is not finite, or a null value.
TEST_F(GeoBoundary, ValuesTheLibraryCannotTakeAnswerFailures) {
  CasRef string(Cas(u"\"text\""));
  CasRef number(Cas(u"7"));
  // quote keeps 1/0 as an expression, so that the division is only tried when the figure evaluates
  // the definition at the end of the test.
  CasRef program(Cas(u"quote(1/0)"));
  EXPECT_EQ(CasGeoMakeSto(number.get(), number.get()), nullptr) << "a number is no name";
  EXPECT_EQ(CasGeoPart(number.get(), 0), nullptr);
  EXPECT_FALSE(CasGeoListAppend(number.get(), number.get()));
  EXPECT_FALSE(CasGeoListErase(number.get(), 0));
  EXPECT_EQ(CasGeoFindAssignment(number.get(), "GA"), -1);
  EXPECT_EQ(CasGeoSubstitute(number.get(), number.get(), number.get()), nullptr);
  EXPECT_EQ(CasGeoMakePoint(std::numeric_limits<double>::infinity(), 0, 0, true), nullptr);
  EXPECT_FALSE(CasGeoSetPlotXRange(std::numeric_limits<double>::quiet_NaN(), 1));
  // A null value must give a nonzero code and leave out at null, so that a caller has nothing to
  // release.
  void* out = nullptr;
  EXPECT_NE(CasGeoEvaluate(nullptr, 1, false, &out), 0);
  EXPECT_EQ(out, nullptr);
  // The four letters of GABC do not fit two bytes. The answer is -1 and not a shortened name,
  // which could be mistaken for another object's.
  char buffer[2];
  CasRef longName(CasGeoIdentifier("GABC"));
  EXPECT_EQ(CasGeoNameOf(longName.get(), buffer, sizeof buffer), -1) << "a name longer than the buffer";
  // The text comes without the quotation marks of the input, and the caller owns it, hence the
  // MemFree after the comparison.
  char16_t* text = CasGeoText(string.get());
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::u16string(text), u"text") << "a string's own text";
  MemFree(text);
  EXPECT_EQ(CasGeoParse(u")("), nullptr) << "no parse";
  // Two ways to fail: first an unknown command with a good argument, then a known command with a
  // null argument.
  const void* argument[1] = {number.get()};
  EXPECT_EQ(CasGeoApply("no_such_command", 1, argument), nullptr);
  const void* none[1] = {nullptr};
  EXPECT_EQ(CasGeoApply("segment", 1, none), nullptr);
  EXPECT_EQ(CasGeoShapeOf(string.get()).shape, CasGeoShape::Other);
  double x, y;
  EXPECT_FALSE(CasGeoPointCoordinates(string.get(), &x, &y));
  // An evaluation the library refuses gives the integer 0 in the figure, not a crash.
  CasRef name(CasGeoIdentifier("GA"));
  // Builds the assignment of 1/0 to GA. Making it succeeds, as nothing is evaluated before the
  // definition is appended.
  CasRef bad(CasGeoMakeSto(program.get(), name.get()));
  GeoAppendDefinition(s_, bad.get(), true);
  // The failed evaluation still leaves one entry in the values, so the definition is not left
  // without a value.
  EXPECT_EQ(GeoCount(s_->values), 1);
}

}  // namespace
}  // namespace geotest
