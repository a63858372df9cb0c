// The app file's three records: record 0 against bytes built from the block's offset table, the
// figure and calculations written and read back, the older plain-list form, and records that are
// not sound.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <map>

#include "core/memory.h"
#include "geometry_fixture.h"
#include "language/stream/valuestream.h"
#include "numbers/errorobject.h"
#include "tests/support/oracle.h"

namespace geotest {
namespace {

using namespace geometry;

// The tests turn the Geometry state block into file records with GeoAppBlock, feed records to
// GeoAppMessage under a fresh header, and compare the block that results with the live one, s_.
// Written and Read are the two directions. Archive and BlockImage make single records by hand, so
// a test can mix old, short or damaged ones. Record 0 comes first because it creates the block
// that records 1 and 2 fill. A block read into a local header belongs to the test, which gives it
// back with Drop. The unload and seed tests go through CAppInstance and the app file instead.
std::string Hex(const uint8_t* bytes, size_t n) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < n; ++i) out += {digits[bytes[i] >> 4], digits[bytes[i] & 15]};
  return out;
}

// A heap copy of bytes, as the file reader hands a record to the app.
void* Record(const void* bytes, uint32_t length) {
  // An empty record still gets a block of its own, one byte long, and the copy is skipped. The
  // tests do not free the copy: it passes to GeoAppMessage with the call.
  void* copy = MemAlloc(length ? length : 1);
  if (length) std::memcpy(copy, bytes, length);
  return copy;
}

class GeoSaving : public GeoTest {
 protected:
  // The records the writer gives for the block, 0 to the end.
  std::vector<std::vector<uint8_t>> Written(AppHeader* header) {
    std::vector<std::vector<uint8_t>> records;
    // The writer is asked for record 0, 1, 2 and so on until it answers APP_RECORD_END, so the
    // number of records is its own decision.
    for (int32_t n = 0;; ++n) {
      uint32_t length = 0;
      void* data = nullptr;
      const int32_t r = GeoAppBlock(&length, &data, n, header);
      if (r == APP_RECORD_END) break;
      EXPECT_TRUE(r == APP_RECORD_WRITE || r == APP_RECORD_WRITE_AND_FREE) << n;
      // EXPECT_TRUE does not leave the loop. Without this break an unknown result would go on to
      // copy from data that may never have been set, and might never reach the end.
      if (r != APP_RECORD_WRITE && r != APP_RECORD_WRITE_AND_FREE) break;
      const auto* bytes = static_cast<const uint8_t*>(data);
      records.emplace_back(bytes, bytes + length);
      // Only this result hands the buffer over. With APP_RECORD_WRITE the bytes still belong to
      // the writer, so they are copied above and left alone.
      if (r == APP_RECORD_WRITE_AND_FREE) MemFree(data);
    }
    return records;
  }
  // A fresh header of the app whose block is read from the records; the results of the reader.
  std::vector<int32_t> Read(AppHeader* header, const std::vector<std::vector<uint8_t>>& records) {
    *header = app_->header;
    // The copied header still points at the live block. Cleared, it makes the reader start a new
    // one, and Drop cannot release the app's own state.
    header->state = nullptr;
    std::vector<int32_t> results;
    for (size_t n = 0; n < records.size(); ++n)
      results.push_back(GeoAppMessage(int32_t(n), Record(records[n].data(), uint32_t(records[n].size())),
                                      uint32_t(records[n].size()), header));
    return results;
  }
  void Drop(AppHeader* header) {
    // The values the block holds are released before the memory of the block itself. A header
    // whose record 0 was refused has no state, and nothing happens.
    if (auto* s = static_cast<GeometryState*>(header->state)) {
      GeoReleaseState(s);
      MemFree(s);
    }
    header->state = nullptr;
  }
  // The stream image of a CAS value as a record 1 or 2 would hold it.
  static std::vector<uint8_t> Archive(const void* cas) {
    // The wrapper serves only the serializer and goes right after it. The caller keeps its own
    // reference to cas: the tests go on using s_->definitions after archiving it.
    CalcValue* v = CasGeoWrap(cas);
    uint8_t* buffer = nullptr;
    uint32_t size = 0;
    EXPECT_EQ(ValueSerialize(v, &size, &buffer), 2);
    ValueDestroyIfUnused(v);
    std::vector<uint8_t> out(buffer, buffer + size);
    MemFree(buffer);
    return out;
  }
  std::vector<uint8_t> BlockImage() {
    uint8_t image[GEOMETRY_STATE_BYTES];
    EncodeStateImage(*s_, image);
    return std::vector<uint8_t>(image, image + sizeof image);
  }
};

TEST_F(GeoSaving, RecordZeroIsTheOffsetTablesImage) {
  // The default block, and one with every field changed.
  s_->displayFlags = 0x141;
  const double window[9] = {-3.5, 7.25, -2, 4, 0.5, 1, 0.5, 3, -1};
  // The previous window is twice the current one, so the two arrays cannot be swapped unnoticed.
  // The values are exact in binary, so the bytes do not depend on rounding.
  for (int i = 0; i < 9; ++i) s_->window[i] = window[i], s_->previousWindow[i] = window[i] * 2;
  s_->constructionMark = -1, s_->pickRadius = 6, s_->axes = 0, s_->labelMode = 3, s_->plotOption = 0.75;
  s_->anchorPixel[0] = 10, s_->anchorPixel[1] = 20, s_->cursorPixel[0] = 30, s_->cursorPixel[1] = 40;
  s_->pendingArgCount = 2, s_->paintCount = 77, s_->xAxisColour = 0x1234, s_->yAxisColour = 0xFFFF;
  s_->directPoints = 0, s_->busy = 1, s_->plotFlags = 3, s_->shortcuts = 1, s_->currentFigure = 5;
  s_->undoPos = 2, s_->evaluated = 1, s_->catalogMenuCount = 9, s_->renamePending = 1;
  const std::string cases = testsupport::TempCaseFile("geo-record0");
  // The text repeats the assignments above for the script, and both must change together. The
  // unnamed stream closes at the end of the statement, so the file is complete before the oracle
  // opens it.
  std::ofstream(cases) << "default\n"
                       << "changed displayFlags=0x141 window=-3.5,7.25,-2.0,4.0,0.5,1.0,0.5,3.0,-1.0 "
                          "previous=-7.0,14.5,-4.0,8.0,1.0,2.0,1.0,6.0,-2.0 mark=-1 pickRadius=6 axes=0 labelMode=3 "
                          "option=0.75 anchor=10,20 cursor=30,40 pending=2 paintCount=77 xColour=0x1234 "
                          "yColour=0xFFFF direct=0 busy=1 plotFlags=3 shortcuts=1 current=5 undoPos=2 evaluated=1 "
                          "menuCount=9 renamePending=1\n";
  const testsupport::OracleResult r = testsupport::RunOracle("tests/geometry/oracles/record0.py", cases);
  // Removed before the assertion, which would leave the test on failure and the file behind.
  std::remove(cases.c_str());
  ASSERT_EQ(r.exitCode, 0) << r.output;
  uint8_t defaults[GEOMETRY_STATE_BYTES];
  EncodeDefaultImage(defaults);
  const std::vector<uint8_t> changed = BlockImage();
  EXPECT_EQ(r.output, "default " + Hex(defaults, sizeof defaults) + "\nchanged " + Hex(changed.data(), changed.size()) + "\n");
  // The default block is the built-in header's, and the writer hands it over as it is.
  AppHeader builtIn = *BuiltInAppHeader(GEOMETRY_APP_INDEX);
  const std::vector<std::vector<uint8_t>> records = Written(&builtIn);
  // A block with no figure gives record 0 alone; the figure in the next test gives three.
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(Hex(records[0].data(), records[0].size()), Hex(defaults, sizeof defaults));
}

TEST_F(GeoSaving, TheFigureAndCalculationsComeBackAndTheValuesAreComputedOnTheFirstLookup) {
  Add(u"point(4,6)", "GA");
  Add(u"point(1,2)", "GB");
  Add(u"segment(GA,GB)", "GC");
  Add(u"trace(GA)", "GD");
  s_->currentFigure = 0;
  GeoRecompute(s_);
  // Index 2 counts from zero, so the hidden object is GC and the flags read [1,1,0,1].
  CasRef zero(CasGeoInteger(0));
  CasVectorSet(s_->shown, 2, zero.get());
  // Each calculation is a pair, a quoted expression and a 0 or 1. The quotes keep the expressions
  // themselves in the list rather than their results, which would be 5 for both.
  CasRef calculations(Cas(u"[quote(distance(GA,GB)),1,quote(2+3),0]"));
  ReplaceField(s_->numCalcs, calculations.release());
  AppHeader writer = app_->header;
  const std::vector<std::vector<uint8_t>> records = Written(&writer);
  ASSERT_EQ(records.size(), 3u);
  AppHeader header;
  EXPECT_EQ(Read(&header, records), (std::vector<int32_t>{1, 1, 1}));
  auto* back = static_cast<GeometryState*>(header.state);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(Text(back->definitions), Text(s_->definitions));
  EXPECT_EQ(Text(back->shown), "[1,1,0,1]");
  EXPECT_EQ(Text(back->traces), Text(s_->traces));
  EXPECT_EQ(Text(back->numCalcs), Text(s_->numCalcs));
  EXPECT_EQ(back->evaluated, 0);
  EXPECT_EQ(GeoCount(back->values), 0) << "values are not saved";
  CasPurgeVariables();
  // One lookup of GC fills the values of all four objects. The variables are purged first so that
  // the restored definitions have to supply the result.
  EXPECT_EQ(TextOwned(GeoValueByName(back, "GC")), TextOwned(GeoValueByName(s_, "GC")));
  EXPECT_EQ(GeoCount(back->values), 4);
  EXPECT_EQ(back->undo[0] != nullptr && GeoCount(back->undo[0]) == -1, true) << "no snapshot after a restore";
  Drop(&header);
}

TEST_F(GeoSaving, ThePlainListFormAndAShortFlagListGiveEveryFlagOne) {
  Add(u"point(4,6)", "GA");
  Add(u"point(1,2)", "GB");
  const std::vector<uint8_t> block = BlockImage();
  AppHeader header;
  // The older form: the definitions alone.
  EXPECT_EQ(Read(&header, {block, Archive(s_->definitions)}), (std::vector<int32_t>{1, 1}));
  EXPECT_EQ(Text(static_cast<GeometryState*>(header.state)->shown), "[1,1]");
  // Read overwrites the header, so the first block must go before the header is used again.
  Drop(&header);
  CasRef flag(CasGeoInteger(0));
  const void* one[1] = {flag.get()};
  // One flag for two definitions. The lone 0 is not kept for GA either: the result is [1,1], not
  // [0,1].
  CasRef shortFlags(CasGeoList(1, one, false));
  const void* parts[3] = {s_->definitions, shortFlags.get(), s_->traces};
  CasRef sequence(CasGeoList(3, parts, true));
  EXPECT_EQ(Read(&header, {block, Archive(sequence.get())}), (std::vector<int32_t>{1, 1}));
  EXPECT_EQ(Text(static_cast<GeometryState*>(header.state)->shown), "[1,1]");
  Drop(&header);
}

TEST_F(GeoSaving, RecordsThatAreNotSoundAreRefusedAndLeaveTheEmptyStore) {
  Add(u"point(4,6)", "GA");
  const std::vector<uint8_t> block = BlockImage();
  CasRef number(CasGeoInteger(7));
  // The number 7 stands where the definitions belong, followed by a sound flag list.
  const void* badFirst[2] = {number.get(), s_->shown};
  CasRef notListFirst(CasGeoList(2, badFirst, true));
  const void* misfit[1] = {number.get()};
  CasRef notDefinitions(CasGeoList(1, misfit, false));
  std::vector<uint8_t> truncated = Archive(s_->definitions);
  truncated.resize(truncated.size() / 2);
  std::vector<uint8_t> random(200);
  uint32_t x = 12345;
  // A generator with a fixed start gives the same 200 bytes on every run, so a failure can be
  // repeated. The shift takes higher bits, as the low bits of such a generator repeat quickly.
  for (uint8_t& b : random) b = uint8_t((x = x * 1103515245 + 12345) >> 16);
  // Three elements cannot be split into pairs of expression and flag.
  CasRef odd(Cas(u"[1,2,3]"));
  const struct {
    const char* what;
    int32_t recordNumber;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"record 1 not a list", 1, Archive(number.get())},
      {"a sequence whose first element is no list", 1, Archive(notListFirst.get())},
      {"a list that holds no definitions", 1, Archive(notDefinitions.get())},
      {"a truncated archive", 1, truncated},
      {"random bytes", 1, random},
      {"an odd calculation list", 2, Archive(odd.get())},
      {"record 2 not a list", 2, Archive(number.get())},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    AppHeader header;
    std::vector<std::vector<uint8_t>> records = {block};
    // Sound definitions go in as record 1, so that a refusal can only come from record 2.
    if (c.recordNumber == 2) records.push_back(Archive(s_->definitions));
    records.push_back(c.bytes);
    const std::vector<int32_t> results = Read(&header, records);
    EXPECT_EQ(results.back(), 0);
    auto* s = static_cast<GeometryState*>(header.state);
    ASSERT_NE(s, nullptr);
    // The refused record leaves its own list empty, while the block made from record 0 stays in
    // place.
    EXPECT_EQ(GeoCount(c.recordNumber == 1 ? s->definitions : s->numCalcs), 0);
    Drop(&header);
  }
  // Record 0 of any other size.
  for (uint32_t size : {0u, 351u, 353u}) {
    // The sizes are none, and one byte to either side of 352. No block is made, so there is
    // nothing to drop.
    AppHeader header = app_->header;
    header.state = nullptr;
    std::vector<uint8_t> bytes(size, 0);
    EXPECT_EQ(GeoAppMessage(0, Record(bytes.data(), size), size, &header), 0) << size;
    EXPECT_EQ(header.state, nullptr);
  }
}

TEST_F(GeoSaving, AHostileBlockIsMadeSoundFieldByField) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* what;
    double window[4];
    double expected[4];
  } windows[] = {
      {"not a number", {nan, 1, -1, 1}, {-14.3, 14.3, -1, 1}},
      {"infinite", {-1, 1, -inf, 1}, {-1, 1, -10.1, 10.1}},
      {"reversed", {5, -5, 3, 1}, {-5, 5, 1, 3}},
      {"too wide", {-6000, 6000, -1, 1}, {-14.3, 14.3, -1, 1}},
      {"too narrow", {1, 1.0001, -1, 1}, {-14.3, 14.3, -1, 1}},
  };
  for (const auto& w : windows) {
    SCOPED_TRACE(w.what);
    // Assigned directly, because GeoStoreWindowField would apply the width rule and refuse a NaN
    // or an infinity before they reached the image.
    for (int i = 0; i < 4; ++i) s_->window[i] = w.window[i];
    s_->pendingArgCount = 255;
    s_->cursorPixel[0] = 400;
    s_->anchorPixel[1] = -3;
    s_->window[GEO_XTICK] = -1;
    s_->pickRadius = 100000;
    AppHeader header;
    ASSERT_EQ(Read(&header, {BlockImage()}), std::vector<int32_t>{1});
    auto* s = static_cast<GeometryState*>(header.state);
    // Each axis is judged alone. One bad end resets both ends of its axis, so {nan, 1} becomes
    // -14.3 to 14.3 while y keeps -1 to 1. A reversed pair is only swapped. The widths 12000 and
    // 0.0001 fall outside the 0.001 to 10000 that the window variables keep.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(s->window[i], w.expected[i]) << i;
    EXPECT_EQ(s->pendingArgCount, 0);
    EXPECT_EQ(s->cursorPixel[0], 143);
    // A bad pixel is replaced, not clamped: -3 becomes 101 rather than 0.
    EXPECT_EQ(s->anchorPixel[1], 101);
    // The tick takes its default, not a step fitted to the window: the reversed case ends with a
    // range of 10, for which GeoTickStep gives 2.
    EXPECT_EQ(s->window[GEO_XTICK], 5);
    EXPECT_EQ(s->pickRadius, 4u);
    Drop(&header);
  }
}

TEST_F(GeoSaving, TheAppFileKeepsTheFigureAcrossAnUnload) {
  Add(u"point(4,6)", "GA");
  s_->Xmax() = 30;
  CAppInstance::StateForWrite(app_);
  // Flushed, then every CAS value released with the block (the sanitizer's leak check).
  CAppInstance::Unload(app_);
  // The unload released the block s_ pointed at, so the pointer has to be fetched again before any
  // use.
  s_ = StateOf(app_);
  ASSERT_NE(s_, nullptr);
  EXPECT_EQ(s_->Xmax(), 30);
  EXPECT_EQ(Names(), std::vector<std::string>{"GA"});
}

// The app files the records fuzzer starts from, written when GEO_SEED_DIR names a folder: the
// default app, and one with a figure, a hidden object, a trace and two calculations.
TEST_F(GeoSaving, WritesTheFuzzSeedsWhenAsked) {
  const char* dir = std::getenv("GEO_SEED_DIR");
  if (!dir) GTEST_SKIP() << "GEO_SEED_DIR not set";
  const std::filesystem::path file = flash_ / "C" / "DATA" / "&Geometry.kvapp";
  // The default app is flushed and copied before anything is added, since both seeds are copied
  // from the same file.
  CAppInstance::StateForChange(app_);
  CAppInstance::Flush(app_);
  std::filesystem::copy_file(file, std::filesystem::path(dir) / "geometry-default.kvapp",
                             std::filesystem::copy_options::overwrite_existing);
  Add(u"point(4,6)", "GA");
  Add(u"point(1,2)", "GB");
  Add(u"segment(GA,GB)", "GC");
  Add(u"trace(GA)", "GD");
  GeoRecompute(s_);
  CasRef zero(CasGeoInteger(0));
  CasVectorSet(s_->shown, 2, zero.get());
  CasRef calculations(Cas(u"[quote(distance(GA,GB)),1,quote(2+3),0]"));
  ReplaceField(s_->numCalcs, calculations.release());
  // The second flush has to follow the last change to the flags and calculations, or the seed
  // would lack them.
  CAppInstance::StateForChange(app_);
  CAppInstance::Flush(app_);
  std::filesystem::copy_file(file, std::filesystem::path(dir) / "geometry-figure.kvapp",
                             std::filesystem::copy_options::overwrite_existing);
}

}  // namespace
}  // namespace geotest

namespace geotest {
namespace {
// A display option names a function of the library as a value, which its archive cannot hold.
TEST_F(GeoSaving, EveryKindOfFigureComesBackFromItsRecords) {
  const char16_t* kinds[] = {u"point(-6,-3)", u"segment(point(1,2),point(3,4))", u"line(point(-8,8),point(-6,7))",
                             u"arc(point(1,2),point(3,4),1)", u"square(point(2,2),point(4,2))",
                             u"plotfunc(sin(x),x)", u"ellipse(point(-10,-6),point(-6,-6),point(-8,-5))",
                             u"point(8,-7,display=point_point+red)", u"legend(point(-12,-8),\"legend\")",
                             u"element(-5..5,2)"};
  for (const char16_t* k : kinds) {
    // Each kind is tried as the only object, always under the name GA.
    GeoClearAll(s_);
    Add(k, "GA");
    AppHeader writer = app_->header;
    const std::vector<std::vector<uint8_t>> records = Written(&writer);
    AppHeader header;
    // Three records are expected although this test stores no calculations.
    EXPECT_EQ(Read(&header, records), (std::vector<int32_t>{1, 1, 1})) << Narrow(k);
    auto* back = static_cast<GeometryState*>(header.state);
    if (back) EXPECT_EQ(Text(back->definitions), Text(s_->definitions)) << Narrow(k);
    Drop(&header);
  }
}
}  // namespace
}  // namespace geotest
