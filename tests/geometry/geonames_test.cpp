// Figure names in the calculator's language and in CAS expressions, and the identifier scanner the
// name hook measures with.
#include "apps/geometry/geonames.h"
#include "geometry_fixture.h"
#include "language/parser/parser.h"

#include <functional>
#include <vector>

#include "core/memory.h"
#include "language/interpreter/interpreter.h"
#include "language/languageservices.h"
#include "language/compiledform.h"
#include "language/printer/printer.h"
#include "language/stream/valuestream.h"
#include "numbers/errorobject.h"

namespace geotest {
namespace {

using namespace geometry;

class GeoLanguage : public GeoTest {};

TEST_F(GeoLanguage, TheScannerMeasuresIdentifiersByTheNameRules) {
  const struct {
    const char16_t* text;
    uint32_t length;
    const char16_t* copied;
  } cases[] = {
      {u"\uE003x", 1, u""},       {u"\u03C0r", 1, u""},        {u"%abc", 4, u"%abc"},
      {u"GA12+1", 4, u"GA12"},    {u"1GA", 0, u""},            {u"[a", 0, u""},
      {u"{a", 0, u""},            {u"G{", 1, u"G"},            {u"G|", 1, u"G"},
      {u"G}", 1, u"G"},           {u"G\u25B6", 1, u"G"},       {u"G\uE004", 1, u"G"},
      {u"G\u2212", 1, u"G"},      {u"G\u00B2", 1, u"G"},       {u"G\u221A", 1, u"G"},
      {u"G\u2264", 1, u"G"},      {u"G\u2260", 1, u"G"},       {u"G\u2265", 1, u"G"},
      {u"G_a", 3, u"G_a"},        {u"Geometry.GA", 11, u"Geometry"},
      {u"ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGH", 34, u"ABCDEFGHIJKLMNOPQRSTUVWXYZABCDE"},
  };
  for (const auto& c : cases) {
    char16_t buffer[32];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    EXPECT_EQ(ScanIdentifier(c.text, buffer), c.length) << Narrow(c.text);
    EXPECT_EQ(std::u16string(buffer), c.copied) << Narrow(c.text);
    EXPECT_EQ(ScanIdentifier(c.text), c.length);
  }
}

// One line parsed once and run twice: the figure read while it exists, error 24 once deleted.
std::string RunParsedTwice(const char16_t* line, const std::function<void()>& between, std::string* first) {
  InstallLanguageServices();
  CalcValue* tree = ParseText(line, nullptr, nullptr, nullptr, nullptr, PARSE_ALGEBRAIC);
  if (!tree || ValueIsError(tree)) {
    if (tree) ValueDestroyIfUnused(tree);
    return "parse error";
  }
  auto run = [&] {
    CEvalContext context;
    CEvalContext::Init(&context);
    CalcValue* result = Evaluate(tree, &context);
    CEvalContext::Destroy(&context);
    std::string text;
    if (ValueIsError(result)) {
      text = "error " + std::to_string(ErrorCodeOf(result));
    } else {
      char16_t* printed = ObjectToText(result, -1, -1, -1);
      text = printed ? appvarstest::Narrow(printed) : "<no text>";
      MemFree(printed);
    }
    if (result != tree) ValueDestroyIfUnused(result);
    return text;
  };
  *first = run();
  between();
  std::string second = run();
  ValueDestroyIfUnused(tree);
  return second;
}

TEST_F(GeoLanguage, AProgramLineReadsAFigureUntilItIsDeleted) {
  Add(u"point(1,1)", "GA");
  Add(u"point(4,6)", "GB");
  const std::string point = Narrow(Run(u"4+6*\uE003"));
  EXPECT_EQ(Narrow(Run(u"GB")), point);
  EXPECT_EQ(Narrow(Run(u"GB+1")), Narrow(Run(u"5+6*\uE003")));
  // An entry the name hook made while GB existed gives error 24 once GB is deleted.
  CommandEntry* entry = nullptr;
  ASSERT_EQ(GeoIdentifier(u"GB", &entry, app_), 2);
  std::string before;
  const std::string after = RunParsedTwice(
      u"GB",
      [&] {
        int32_t index = 1;
        ASSERT_EQ(GeoDeleteFigure(s_, &index), 1);
      },
      &before);
  EXPECT_EQ(before, point);
  // A tree saved while GB existed reads back as a plain late-bound name: the app's claim is this
  // session's, not the file's.
  {
    InstallLanguageServices();
    Add(u"point(4,6)", "GB");
    CalcValue* tree = ParseText(u"GB", nullptr, nullptr, nullptr, nullptr, PARSE_ALGEBRAIC);
    ASSERT_TRUE(tree && !ValueIsError(tree));
    std::vector<uint8_t> bytes(ValueStorageSize(tree));
    ASSERT_EQ(WriteValueToStream(tree, bytes.data()), bytes.data() + bytes.size());
    uint32_t left = uint32_t(bytes.size());
    const uint8_t* at = bytes.data();
    CalcValue* back = ReadValueFromStream(&left, &at);
    ASSERT_TRUE(back && !ValueIsError(back));
    ASSERT_EQ(ValueTypeOf(back), VALUE_CALL);
    EXPECT_EQ(AsName(AsCall(back)->name)->reserved & NAME_FLAG_APP_TOKEN, 0);
    EXPECT_NE(AsName(AsCall(tree)->name)->reserved & NAME_FLAG_APP_TOKEN, 0);
    ValueDestroyIfUnused(back);
    ValueDestroyIfUnused(tree);
    int32_t index = 1;
    ASSERT_EQ(GeoDeleteFigure(s_, &index), 1);
  }
  CalcValue* stale = GeoFigureValue(entry, nullptr, 0);
  ASSERT_TRUE(ValueIsError(stale));
  EXPECT_EQ(ErrorCodeOf(stale), ERROR_INVALID_INPUT);
  ValueDestroyIfUnused(stale);
  Free64(entry);
  // The line binds its name each time it runs: the app no longer answers for GB, and the CAS
  // variable that evaluating sto(e, GB) left went with the figure, so the name binds to nothing.
  EXPECT_EQ(GeoIdentifier(u"GB", nullptr, app_), 0);
  // The tree parsed while GB existed is invalid input at its name, as the line typed again is.
  EXPECT_EQ(after, "error 24");
  EXPECT_EQ(Narrow(Run(u"GB")), "error 24");
  // The figure still there keeps its CAS variable.
  EXPECT_EQ(CasVariableRemove(u"GA"), 1);
  // Programs read figures but cannot assign them.
  EXPECT_NE(Narrow(Run(u"GA:=5")), "5");
}

TEST_F(GeoLanguage, AnIdentifierOfThirtyTwoUnitsIsNeverAFigureName) {
  const std::string name31(31, 'G'), name32(32, 'G');
  for (const std::string& name : {name31, name32}) {
    CasRef id(CasGeoIdentifier(name.c_str()));
    CasRef one(CasGeoInteger(1));
    CasRef d(CasGeoMakeSto(one.get(), id.get()));
    GeoAppendDefinition(s_, d.get(), true);
  }
  const std::u16string wide31(31, u'G'), wide32(32, u'G');
  EXPECT_EQ(GeoIdentifier(wide31.c_str(), nullptr, app_), 31);
  EXPECT_EQ(GeoIdentifier(wide32.c_str(), nullptr, app_), 0);
  CommandEntry* entry = nullptr;
  ASSERT_EQ(GeoIdentifier(wide31.c_str(), &entry, app_), 31);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->run, GeoFigureValue);
  EXPECT_EQ(entry->store, nullptr);
  EXPECT_EQ(entry->kindFlags & 0x0F, CMD_RUNTIME);
  EXPECT_EQ(entry->owner, app_);
  EXPECT_EQ(std::u16string(entry->name), wide31);
  Free64(entry);
}

TEST_F(GeoLanguage, ACasExpressionReadsTheFigureThroughTheAppFirst) {
  Add(u"point(4,6)", "GB");
  // The CAS's own variable gone: only the app can answer for GB.
  CasPurgeVariables();
  CasRef real(Cas(u"re(affix(GB))"));
  EXPECT_EQ(Text(real.get()), "4");
  CasRef distance(Cas(u"distance(GB,point(1,2))"));
  EXPECT_EQ(Text(distance.get()), "5");
}

}  // namespace
}  // namespace geotest
