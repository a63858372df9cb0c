// The data-collection app's state: the default block byte by byte, and the two parts of the app
// file written and read back, with the name parts that must not be trusted.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "apps/framework/apprecord.h"
#include "apps/stats/dederizuzovo/streamerstate.h"
#include "core/memory.h"
#include "numbers/dcboperationsc.h"

namespace {

AppHeader* Header() { return const_cast<AppHeader*>(BUILT_IN_APP_HEADERS[14]); }

int32_t Whole(const uint8_t* block, uint32_t offset) {
  const BcdReal x = StateReal(block, offset);
  return BcdToIntSaturating(&x);
}

// A name part as the app file would hand it over: a heap copy the hook owns.
int32_t ReadName(const std::vector<uint8_t>& bytes) {
  void* copy = MemAlloc(uint32_t(bytes.size() ? bytes.size() : 1));
  if (!bytes.empty()) std::memcpy(copy, bytes.data(), bytes.size());
  return StreamerReadRecord(1, copy, uint32_t(bytes.size()), Header());
}

std::vector<uint8_t> Units(const std::u16string& s, bool terminator = true) {
  std::vector<uint8_t> b(reinterpret_cast<const uint8_t*>(s.data()), reinterpret_cast<const uint8_t*>(s.data() + s.size()));
  if (terminator) b.insert(b.end(), {0, 0});
  return b;
}

TEST(StreamerState, TheDefaultBlock) {
  const uint8_t* b = StreamerDefaultBlock();
  for (uint32_t i = 0; i < 5; ++i) {
    EXPECT_EQ(i, b[5 * i]) << "column of item " << i;
    EXPECT_EQ(i < 4 ? 0xFF : 0, b[5 * i + 1]);
    EXPECT_EQ(i < 4 ? 0xFF : 0, b[5 * i + 2]);
    EXPECT_EQ(0, b[5 * i + 4]) << "included";
  }
  EXPECT_EQ(0, Whole(b, STATE_WINDOW_START));
  EXPECT_EQ(10, Whole(b, STATE_WINDOW_END));
  EXPECT_EQ(10, Whole(b, STATE_RESERVED));
  EXPECT_EQ(5, Whole(b, STATE_LENGTH));
  EXPECT_EQ(100, Whole(b, STATE_SAMPLES));
  EXPECT_EQ(0x81, b[STATE_FLAGS]);
  EXPECT_EQ(0x02, b[STATE_HISTORY]);
}

TEST(StreamerState, TheTwoPartsRoundTripAndABadNamePartGivesTheDefault) {
  SetStreamerTargetName(u"Zevuruzuro 1Riv");
  uint32_t length = 0;
  void* data = nullptr;
  ASSERT_EQ(APP_RECORD_WRITE_AND_FREE, StreamerWriteRecord(&length, &data, 1, Header()));
  const std::vector<uint8_t> part(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + length);
  MemFree(data);
  EXPECT_EQ((15u + 1) * 2, length);
  EXPECT_EQ(APP_RECORD_END, StreamerWriteRecord(&length, &data, 2, Header()));

  // A stored block comes with the default name until its name part follows.
  void* block = MemAlloc(STREAMER_STATE_BYTES);
  std::memcpy(block, StreamerDefaultBlock(), STREAMER_STATE_BYTES);
  ASSERT_EQ(1, StreamerReadRecord(0, block, STREAMER_STATE_BYTES, Header()));
  MemFree(block);  // the framework would have bound it
  EXPECT_EQ(u"Zirudurozi 2Rev", StreamerTargetName());
  ReadName(part);
  EXPECT_EQ(u"Zevuruzuro 1Riv", StreamerTargetName());

  const std::vector<uint8_t> odd = [&] {
    auto b = part;
    b.pop_back();
    return b;
  }();
  const std::vector<std::vector<uint8_t>> bad = {
      odd, Units(u"Zevuruzuro 1Riv", false), Units(std::u16string(41, u'x')), Units(u""),
      Units(std::u16string(u"Ze\0v", 4)), {}};
  for (size_t i = 0; i < bad.size(); ++i) {
    SetStreamerTargetName(u"Zevuruzuro 1Riv");
    EXPECT_EQ(0, ReadName(bad[i]));
    EXPECT_EQ(u"Zirudurozi 2Rev", StreamerTargetName()) << "case " << i;
  }
  // A block of another size is refused.
  block = MemAlloc(64);
  EXPECT_EQ(0, StreamerReadRecord(0, block, 64, Header()));
}

}  // namespace

#include "apps/stats/dederizuzovo/experimentform.h"

namespace {

TEST(StreamerExperiment, TheFormRefusesALengthOfZeroAndSampleCountsOutside10To999) {
  struct Case {
    uint32_t field;
    int32_t numerator, denominator;  // the value as a fraction
    bool valid;
  };
  const Case cases[] = {{0, 0, 1, false},   {0, -5, 1, false},  {0, 1, 1000, true}, {0, 5, 1, true},
                        {1, 9, 1, false},   {1, 10, 1, true},   {1, 999, 1, true},  {1, 1000, 1, false},
                        {1, 201, 2, false}, {1, 100, 1, true},  {1, -10, 1, false}};
  for (const Case& c : cases) {
    const BcdReal n = IntToBcdValue(c.numerator), d = IntToBcdValue(c.denominator);
    BcdReal v;
    BcdDivRound(&n, &d, &v);
    EXPECT_EQ(c.valid, ExperimentValueValid(c.field, v)) << c.field << ": " << c.numerator << "/" << c.denominator;
  }
}

}  // namespace
