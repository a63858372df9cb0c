// The one-variable app's state records: a round trip byte for byte, the analysis records empty
// after loading, columns of impossible sizes loaded empty, and the first definitions given once.
#include <cstring>
#include <vector>

#include "stat1var_fixture.h"

namespace stat1vartest {
namespace {

std::vector<Record> WriteAll(AppHeader* header) { return WriteAllRecords(header); }
AppHeader ReadAll(const std::vector<Record>& records) { return ReadAllRecords(Statistics1Var::APP_INDEX, records); }
void Release(AppHeader* header) { ReleaseRecords(Statistics1Var::APP_INDEX, header); }

TEST_F(Stat1VarTest, RecordsRoundTripByteForByte) {
  Line(u"D1:={1,2,3,4}");
  Line(u"D2:={1,2,1,2}");
  Line(u"D0:={-5,2.5}");
  Line(u"H1:={\"D1\",\"D2\"}");
  Line(u"H2:=\"D0\"");
  Line(u"H3:=\"D1*2\"");
  Line(u"CHECK(1)");
  Line(u"CHECK(2)");
  Line(u"CHECK(3)");
  Line(u"H2Type:=2");
  ASSERT_EQ(Line(u"MeanX"), "2.66666666667");  // records prepared: the loaded ones must be empty
  const std::vector<Record> first = WriteAll(&app_->header);
  ASSERT_EQ(first.size(), 21u);
  EXPECT_EQ(first[0].size(), 552u);
  EXPECT_EQ(first[11].size(), 32u);  // D1
  EXPECT_EQ(first[20].size(), 16u);  // D0
  AppHeader loaded = ReadAll(first);
  for (int32_t a = 0; a < statistics::ANALYSIS_COUNT; ++a) {
    const auto ref = statistics::ReadStatColumnRef(loaded.state, *statistics::StatLayoutOf(2), a);
    EXPECT_EQ(ref.count, 0u) << a;
    EXPECT_EQ(ref.flags, 0u) << a;
    EXPECT_EQ(ref.first, nullptr) << a;
    EXPECT_EQ(ref.second, nullptr) << a;
  }
  EXPECT_EQ(statistics::ReadStatColumnRef(loaded.state, *statistics::StatLayoutOf(2), 1).other, 1);  // the plot type stays
  // Written again, every record is the same; the stream of an expression read back from its
  // stream is its own fixed point.
  const std::vector<Record> second = WriteAll(&loaded);
  ASSERT_EQ(second.size(), first.size());
  for (size_t n = 0; n < first.size(); ++n)
    if (n != 5) EXPECT_EQ(second[n], first[n]) << n;
  AppHeader again = ReadAll(second);
  EXPECT_EQ(WriteAll(&again), second);
  Release(&again);
  Release(&loaded);
}

TEST_F(Stat1VarTest, ColumnsOfImpossibleSizesLoadEmpty) {
  ASSERT_NE(State(), nullptr);
  std::vector<Record> records = WriteAll(&app_->header);
  ASSERT_EQ(records.size(), 21u);
  auto setCount = [&](uint32_t count) { std::memcpy(records[0].data() + 472, &count, 4); };
  struct Case {
    uint32_t count;
    uint32_t values;
    uint32_t loaded;
  } cases[] = {
      {5000, 5000, 0},  // more than a column holds
      {5000, 3, 3},     // the count says more than the record holds
      {3, 40, 0},       // the record is longer than the count's buffer: refused
      {3, 3, 3},
  };
  for (const Case& c : cases) {
    setCount(c.count);
    records[11] = Record(8 * c.values, 0);
    AppHeader loaded = ReadAll(records);
    EXPECT_EQ(StateWordAt(loaded.state, 472), c.loaded) << c.count << " " << c.values;
    EXPECT_EQ(StatePointer(loaded.state, 476) != nullptr, c.loaded != 0) << c.count << " " << c.values;
    Release(&loaded);
  }
}

TEST_F(Stat1VarTest, AFreshStateGetsItsFirstDefinitionOnce) {
  EXPECT_EQ(Line(u"H1"), "{D1,\"\"}");
  EXPECT_EQ(Line(u"H1:=\"\""), "\"\"");
  EXPECT_EQ(Line(u"H1"), "{\"\",\"\"}");
  two_ = MakeCurrent(u"Zirudurozi 2Rev");
  statistics::EnsureFirstDefinitions(two_);
  EXPECT_NE(EntryValue(two_, 0, 0), nullptr);
  EXPECT_NE(EntryValue(two_, 0, 1), nullptr);
  EXPECT_EQ(EntryValue(two_, 0, 2), nullptr);
  MakeCurrent(u"Zevuruzuro 1Riv");
  EXPECT_EQ(Line(u"H1"), "{\"\",\"\"}");
}

}  // namespace
}  // namespace stat1vartest
