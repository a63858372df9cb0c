// The CAS history: ids of inputs and results under the CAS entry counter, the 128-entry limit, the
// stored size against the library's own archives, and the numbers rebuilt after "cas.settings".
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/homehistory.h"
#include "core/memory.h"
#include "language/cas/casbridge.h"
#include "language/stream/valuestream.h"
#include "tests/language/cas_bridge_fixture.h"
#include "language_test_util.h"
#include "numbers/values.h"

namespace langtest {
namespace {

namespace fs = std::filesystem;

class CasHistoryTest : public CasBridge {
 protected:
  void SetUp() override {
    CasBridge::SetUp();
    own_ = std::make_unique<OwnFlash>();
    file_ = own_->data / "cas.settings";
    ForgetCasSettings();
  }
  void TearDown() override {
    own_.reset();
    CasBridge::TearDown();
  }
  // The CAS's value of the text (type 14 only where no calculator form is exact); the caller
  // releases it.
  static CalcValue* Cas(const char16_t* text) { return CasEvaluateText(text, true); }
  static std::u16string EntryText(int32_t i) {
    CalcValue* v = CasHistoryEntry(i);
    if (!v) return u"<none>";
    char16_t* t = CasExpressionText(v, gCalcState->casContext);
    std::u16string s = t ? t : u"<null>";
    MemFree(t);
    ValueDestroyIfUnused(v);
    return s;
  }
  // Adds input and result (kinds 2) or the result alone (kinds 1) from CAS texts.
  static void Add(const char16_t* input, const char16_t* result) {
    CalcValue* r = Cas(result);
    CalcValue* in = input ? Cas(input) : nullptr;
    CasHistoryAdd(r, in, input ? 2 : 1);
    ValueDestroyIfUnused(r);
    if (in) ValueDestroyIfUnused(in);
  }
  static std::vector<HistoryId> Ids() {
    std::vector<HistoryId> ids;
    for (int32_t i = 0; i < CasHistoryCount(); ++i) ids.push_back(CasHistoryIdAt(i));
    return ids;
  }
  std::unique_ptr<OwnFlash> own_;
  fs::path file_;
};

TEST_F(CasHistoryTest, InputAndResultShareTheNextNumberALoneResultKeepsIt) {
  EXPECT_EQ(CasHistoryCount(), -1);
  Add(u"x+1", u"y+1");
  Add(nullptr, u"y^2");
  Add(u"a+2", u"a^2");
  // Newest first: the second pair under number 1, the lone result under 0 beside its pair.
  const std::vector<HistoryId> want = {PackHistoryId(1, 0, 1), PackHistoryId(0, 0, 1), PackHistoryId(1, 0, 0),
                                       PackHistoryId(1, 0, 0), PackHistoryId(0, 0, 0)};
  EXPECT_EQ(Ids(), want);
  EXPECT_EQ(EntryText(0), u"a^2");
  EXPECT_EQ(EntryText(2), u"y^2");
  EXPECT_EQ(EntryText(4), u"x+1");
  EXPECT_EQ(CasHistoryIdAt(5), 0u);
  EXPECT_EQ(CasHistoryEntry(-1), nullptr);
  // Kinds other than 1 and 2 store nothing.
  CalcValue* r = Cas(u"z");
  CasHistoryAdd(r, r, 3);
  CasHistoryAdd(r, r, 0);
  ValueDestroyIfUnused(r);
  EXPECT_EQ(CasHistoryCount(), 5);
}

TEST_F(CasHistoryTest, AFullHistoryDropsItsOldest) {
  for (int n = 0; n < 129; ++n) {
    CalcValue* v = Cas((u"x+" + std::u16string(1, char16_t(u'0' + n % 10))).c_str());
    CasHistoryPush(v, PackHistoryId(1, 0, uint32_t(n)));
    ValueDestroyIfUnused(v);
  }
  EXPECT_EQ(CasHistoryCount(), 128);
  EXPECT_EQ(HistoryNumber(CasHistoryIdAt(0)), 128u);
  EXPECT_EQ(HistoryNumber(CasHistoryIdAt(127)), 1u);  // number 0 went
  EXPECT_EQ(EntryText(0), u"x+8");
}

TEST_F(CasHistoryTest, StoredSizeIsTheFileUntilReadThenTheLibrarysArchives) {
  Add(u"x+1", u"y+1");
  Add(nullptr, u"2^100+1");
  CalcValue* big = Cas(u"-2^80");
  ASSERT_EQ(ValueTypeOf(big), VALUE_CAS);
  CasHistoryPush(big, PackHistoryId(1, 0, 9));
  ValueDestroyIfUnused(big);
  EXPECT_EQ(EntryText(0), u"\u22121208925819614629174706176");
  // The library's own archive of each entry.
  const CasArchiveServices& cas = CurrentCasArchiveServices();
  uint32_t archives = 0;
  for (int32_t i = 0; i < CasHistoryCount(); ++i) {
    CalcValue* v = CasHistoryEntry(i);
    uint32_t size = 0;
    uint8_t* bytes = nullptr;
    ASSERT_EQ(cas.saveGenToBuffer(reinterpret_cast<const CasValue*>(v), &size, &bytes), 2);
    MemFree(bytes);
    archives += size;
    ValueDestroyIfUnused(v);
  }
  EXPECT_GT(archives, 0u);
  EXPECT_EQ(CasHistoryStorageSize(), archives);
  EXPECT_EQ(CasHistorySize(), archives);
  SaveCasSettings(gCalcState);
  ForgetCasSettings();
  ASSERT_TRUE(fs::exists(file_));
  EXPECT_EQ(CasHistoryStorageSize(), uint32_t(fs::file_size(file_)));
  LoadCasSettingsOnce(gCalcState);
  EXPECT_EQ(CasHistoryStorageSize(), archives);
}

TEST_F(CasHistoryTest, NumbersAreRebuiltFromTheKindBitsAfterReading) {
  // Oldest first: a lone result, a pair, a lone result, a pair.
  Add(nullptr, u"y");
  Add(u"x+1", u"y+1");
  Add(nullptr, u"z");
  Add(u"b+3", u"b^2");
  SaveCasSettings(gCalcState);
  ForgetCasSettings();
  LoadCasSettingsOnce(gCalcState);
  ASSERT_EQ(CasHistoryCount(), 6);
  // Inputs 1, 2 from the oldest; a result takes the nearest older input's number, 0 with none.
  const std::vector<HistoryId> want = {PackHistoryId(1, 0, 2), PackHistoryId(0, 0, 2), PackHistoryId(1, 0, 1),
                                       PackHistoryId(1, 0, 1), PackHistoryId(0, 0, 1), PackHistoryId(1, 0, 0)};
  EXPECT_EQ(Ids(), want);
  EXPECT_EQ(EntryText(1), u"b+3");
  EXPECT_EQ(EntryText(5), u"y");
  // The counter goes on from the largest number read.
  Add(u"c+4", u"c^2");
  EXPECT_EQ(CasHistoryIdAt(1), PackHistoryId(0, 0, 3));
}

TEST_F(CasHistoryTest, AddingBeforeReadingKeepsTheStoredHistory) {
  Add(u"x+1", u"y+1");
  SaveCasSettings(gCalcState);
  ForgetCasSettings();
  Add(nullptr, u"q");
  ASSERT_EQ(CasHistoryCount(), 3);
  EXPECT_EQ(EntryText(0), u"q");
  EXPECT_EQ(EntryText(2), u"x+1");
  EXPECT_EQ(CasHistoryIdAt(0), PackHistoryId(1, 0, 1));
}

}  // namespace
// Every kind of entry the CAS view can make survives a save and a read: the input as the view
// keeps it (parsed, not evaluated) and its result, under the same text and numbers.
TEST_F(CasHistoryTest, EveryKindOfEntrySurvivesASaveAndARead) {
  const char16_t* const inputs[] = {
      u"simplify(SIN(x))", u"SIN(x)+COS(y)", u"x^2+1",        u"{1,2,x}",       u"[[1,x],[2,3]]",
      u"f(x):=x^2",        u"x->x^2+1",      u"\"text\"",     u"expand((x+1)^60)", u"2^200",
      u"int(LN(x),x)",     u"solve(x^2=4,x)", u"3/7+i",       u"ABS(x)+SQ(y)",  u"-2^80", u"2^31", u"2^32-1", u"2^32", u"2^33", u"10^10-1", u"-(2^32-1)", u"2^63", u"2^64-1", u"{2^31,-2^31-1}",
      u"`a b`+1",
  };
  for (const char16_t* text : inputs) {
    SCOPED_TRACE(ToUtf8(text));
    ForgetCasSettings();
    fs::remove(file_);
    fs::remove(own_->data / "cas.settings.bad");
    CalcValue* input = nullptr;
    CasSyntaxError error{};
    ASSERT_EQ(CasParseToValue(text, &input, &error), 0);
    CalcValue* result = Cas(text);
    ASSERT_NE(result, nullptr);
    CasHistoryAdd(result, input, 2);
    ValueDestroyIfUnused(input);
    ValueDestroyIfUnused(result);
    ASSERT_EQ(CasHistoryCount(), 2);
    const std::u16string before0 = EntryText(0), before1 = EntryText(1);
    SaveCasSettings(gCalcState);
    ForgetCasSettings();
    LoadCasSettingsOnce(gCalcState);
    EXPECT_FALSE(fs::exists(own_->data / "cas.settings.bad"));
    EXPECT_EQ(CasHistoryCount(), 2);
    if (CasHistoryCount() != 2) continue;
    EXPECT_EQ(EntryText(0), before0);
    EXPECT_EQ(EntryText(1), before1);
  }
}

// A damaged entry costs only itself: the others are taken, and the file as it was is kept aside.
TEST_F(CasHistoryTest, ADamagedEntryDropsOnlyThatEntry) {
  Add(u"x+1", u"y+1");
  Add(nullptr, u"qqq");
  Add(u"b+3", u"b^2");
  SaveCasSettings(gCalcState);
  ForgetCasSettings();
  std::string bytes = OwnFlash::read(file_);
  const size_t name = bytes.find("qqq");
  ASSERT_NE(name, std::string::npos);
  ASSERT_GE(name, 12u);
  bytes[name - 12] = char(31);  // no kind of value
  std::ofstream(file_, std::ios::binary) << bytes;
  LoadCasSettingsOnce(gCalcState);
  ASSERT_EQ(CasHistoryCount(), 4);
  EXPECT_EQ(EntryText(0), u"b^2");
  EXPECT_EQ(EntryText(1), u"b+3");
  EXPECT_EQ(EntryText(2), u"y+1");
  EXPECT_EQ(EntryText(3), u"x+1");
  EXPECT_EQ(OwnFlash::read(own_->data / "cas.settings.bad"), bytes);
  EXPECT_FALSE(fs::exists(file_));
}

}  // namespace langtest

namespace langtest {
namespace {

// Saves an entry made from the parsed input (the CAS view keeps its input unevaluated) alone.
void AddParsed(const char16_t* text) {
  CalcValue* input = nullptr;
  CasSyntaxError error{};
  ASSERT_EQ(CasParseToValue(text, &input, &error), 0);
  CasHistoryAdd(input, nullptr, 1);
  ValueDestroyIfUnused(input);
}

// A call by a name that names no function is damage: that entry is refused whole, not read as a
// call of an unknown name (which grew on every save), and the entries around it stay.
TEST_F(CasHistoryTest, ACallByADamagedNameDropsThatEntryWhole) {
  Add(nullptr, u"y+1");
  AddParsed(u"ABS(q)+1");
  Add(nullptr, u"b^2");
  SaveCasSettings(gCalcState);
  ForgetCasSettings();
  std::string bytes = OwnFlash::read(file_);
  const size_t name = bytes.find(" ABS");
  ASSERT_NE(name, std::string::npos);
  bytes[name + 3] = 'Q';  // " ABQ": no function's name, the record's size unchanged
  std::ofstream(file_, std::ios::binary) << bytes;
  LoadCasSettingsOnce(gCalcState);
  ASSERT_EQ(CasHistoryCount(), 2);
  EXPECT_EQ(EntryText(0), u"b^2");
  EXPECT_EQ(EntryText(1), u"y+1");
  EXPECT_EQ(OwnFlash::read(own_->data / "cas.settings.bad"), bytes);
}

}  // namespace
}  // namespace langtest
