// The exam configurations: "testmodes" against an independent builder, the default configuration,
// odd records, the list operations, the form's choice tables and its operations, and the feature
// lock over both exam blocks.
#include <cstring>
#include <string>

#include "core/langtext.h"
#include "core/stringutil.h"
#include "exammode_fixture.h"

namespace coretest {
namespace {

// Reads at most n units and stops at the first zero, so a field without a terminator is read to
// its end and no further. With n = 32 on a 32-unit field, a result of 31 units proves that the
// last unit is zero.
std::u16string Units(const char16_t* p, size_t n) {
  std::u16string s;
  for (size_t i = 0; i < n && p[i]; ++i) s.push_back(p[i]);
  return s;
}

class ExamConfigTest : public ExamModeTest {};

TEST_F(ExamConfigTest, SavedFileMatchesBuilderByteForByte) {
  ASSERT_NE(AppendExamConfig(core_.get(), MakeConfig(u"Default Exam", u"", 0, 0, {})), nullptr);
  // The bit numbers sit on the edges of the bitmap: 7 and 8 on both sides of a byte border, 31 and
  // 32 on both sides of a word border, and 671 is the last of the 672 bits (21 words of 32). A
  // wrong byte or word order would move at least one of them.
  ASSERT_NE(AppendExamConfig(core_.get(), MakeConfig(u"Physik", u"s3cr3t", 480, 0x0B, {0, 7, 8, 31, 32, 671})), nullptr);
  ASSERT_NE(AppendExamConfig(core_.get(), MakeConfig(u"Prüfung θ", u"0123456789", 45, 0x06, {1, 2, 3, 640})), nullptr);
  // A name of 40 units keeps its leading 31.
  ASSERT_NE(AppendExamConfig(core_.get(), MakeConfig(u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn", u"pw", 15, 0x01, {})),
            nullptr);
  ASSERT_EQ(SaveExamConfigurations(), 0);
  // A config line reads name|password|minutes|options|bits, with the options in decimal, so 0x0B
  // above is 11 here. The last line hands over the uncut name of 40 units, so the builder has to
  // cut it by itself: A to Z and a to e remain. "file" then emits the records collected so far.
  auto expected = Oracle({
      "config Default Exam||0|0|",
      "config Physik|s3cr3t|480|11|0,7,8,31,32,671",
      "config Prüfung θ|0123456789|45|6|1,2,3,640",
      "config ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn|pw|15|1|",
      "file",
  });
  ASSERT_EQ(expected.size(), 1u);
  // A record is a 4-byte length word and 216 bytes of data, and nothing stands before, between or
  // after the records: four of them give 880 bytes.
  EXPECT_EQ(expected[0].size(), 4u * 220u);
  EXPECT_EQ(TestModesBytes(), expected[0]);
}

TEST_F(ExamConfigTest, LoadReadsBuilderRecords) {
  auto file = Oracle({
      "config Default Exam|pass|60|8|0",
      "config Klausur 2|abcdefghijklmnopqrstuvwxyz01234|65535|5|5,6,9,10,100,671",
      "file",
  });
  ASSERT_EQ(file.size(), 1u);
  PutTestModes(file[0]);
  LoadExamConfigurations();
  ASSERT_EQ(core_->examConfigCount, 2);
  const ExamConfig* a = GetExamConfig(core_.get(), 0);
  const ExamConfig* b = GetExamConfig(core_.get(), 1);
  EXPECT_EQ(Units(a->name, 32), u"Default Exam");
  EXPECT_EQ(Units(a->password, 32), u"pass");
  EXPECT_EQ(a->duration, 60);
  EXPECT_EQ(a->options, 8);
  EXPECT_TRUE(ConfigBit(*a, 0));
  EXPECT_FALSE(ConfigBit(*a, 1));
  EXPECT_EQ(Units(b->name, 32), u"Klausur 2");
  // The stored field holds up to 31 units; the reader keeps what the file says.
  EXPECT_EQ(Units(b->password, 32), u"abcdefghijklmnopqrstuvwxyz01234");
  // The reader does not fit a duration to the form's choices, the longest of which is 480 minutes.
  EXPECT_EQ(b->duration, 65535);
  EXPECT_EQ(b->options, 5);
  for (uint32_t n : {5u, 6u, 9u, 10u, 100u, 671u}) EXPECT_TRUE(ConfigBit(*b, n)) << n;
  EXPECT_FALSE(ConfigBit(*b, 7));
  // Reading does not rewrite the file.
  EXPECT_EQ(TestModesBytes(), file[0]);
  // The loaded list saves back to the same bytes.
  ASSERT_EQ(SaveExamConfigurations(), 0);
  EXPECT_EQ(TestModesBytes(), file[0]);
}

TEST_F(ExamConfigTest, MissingOrEmptyFileGivesTheDefaultConfigurationAndWritesIt) {
  auto expected = Oracle({"config Default Exam||0|0|", "file"});
  ASSERT_EQ(expected.size(), 1u);
  // The first pass leaves a file behind, because loading writes the default list back; the remove
  // at the top of the second pass gets rid of it. In the first pass there is nothing to remove,
  // and the call just returns false.
  for (bool empty : {false, true}) {
    SCOPED_TRACE(empty ? "empty file" : "missing file");
    std::filesystem::remove(TestModesPath());
    if (empty) PutTestModes({});
    LoadExamConfigurations();
    ASSERT_EQ(core_->examConfigCount, 1);
    EXPECT_EQ(Units(GetExamConfig(core_.get(), 0)->name, 32), u"Default Exam");
    EXPECT_EQ(TestModesBytes(), expected[0]);
  }
}

TEST_F(ExamConfigTest, UpdateBeforeHomeSettingsReadsTheFile) {
  auto file = Oracle({"config Default Exam||0|0|", "config Sent|x|15|0|9", "file"});
  PutTestModes(file[0]);
  UpdateExamConfigurations(core_.get());
  ASSERT_EQ(core_->examConfigCount, 2);
  EXPECT_TRUE(ConfigBit(core_->examConfigs[1], 9));
  UpdateExamConfigurations(nullptr);  // no core object: nothing
  EXPECT_EQ(core_->examConfigCount, 2);
}

TEST_F(ExamConfigTest, LoadReplacesTheListInMemory) {
  for (int i = 0; i < 3; ++i) AppendExamConfig(core_.get(), MakeConfig(u"old", u"", 0, 0, {}));
  auto file = Oracle({"config only|x|30|0|", "file"});
  PutTestModes(file[0]);
  LoadExamConfigurations();
  ASSERT_EQ(core_->examConfigCount, 1);
  EXPECT_EQ(Units(core_->examConfigs[0].name, 32), u"only");
}

// Records of another length are passed over; the records around them are kept.
TEST_F(ExamConfigTest, RecordsThatAreNot216BytesAreSkipped) {
  // A "file" line does not clear the builder's collected records, so recs[1] holds both first and
  // second. Dropping its leading 220 bytes leaves the second record alone, and odd records can
  // then be put between the two.
  auto recs = Oracle({"config first||0|0|", "file", "config second||0|0|7", "file"});
  ASSERT_EQ(recs.size(), 2u);
  std::vector<uint8_t> one(recs[0]);                          // length word + first
  std::vector<uint8_t> two(recs[1].begin() + 220, recs[1].end());  // length word + second
  // Builds a length word, low byte first, and n filler bytes. Just the two low bytes of n are
  // stored, so n must stay below 65536: 432 gives B0 01 00 00 and then 432 times 0x41.
  auto odd = [](uint32_t n) {
    std::vector<uint8_t> r = {uint8_t(n), uint8_t(n >> 8), 0, 0};
    r.resize(4 + n, 0x41);
    return r;
  };
  std::vector<uint8_t> file = one;
  // 0 is a bare length word, 215 and 217 miss the right size by one on either side, and 432 is
  // twice 216 but must not be taken for two records. The reader has to step over exactly n bytes
  // each time, or it would lose the start of "second".
  for (uint32_t n : {0u, 215u, 217u, 432u}) {
    auto r = odd(n);
    file.insert(file.end(), r.begin(), r.end());
  }
  file.insert(file.end(), two.begin(), two.end());
  PutTestModes(file);
  LoadExamConfigurations();
  ASSERT_EQ(core_->examConfigCount, 2);
  EXPECT_EQ(Units(core_->examConfigs[0].name, 32), u"first");
  EXPECT_EQ(Units(core_->examConfigs[1].name, 32), u"second");
  EXPECT_TRUE(ConfigBit(core_->examConfigs[1], 7));
}

TEST_F(ExamConfigTest, FileCutShortKeepsTheWholeRecordsBeforeTheCut) {
  auto file = Oracle({"config a||0|0|", "config b||0|0|", "file"});
  // Two records make 440 bytes, of which 430 remain. The second length word still says 216, but
  // 206 bytes follow it, so that record is dropped rather than filled up.
  std::vector<uint8_t> cut(file[0].begin(), file[0].end() - 10);
  PutTestModes(cut);
  LoadExamConfigurations();
  ASSERT_EQ(core_->examConfigCount, 1);
  EXPECT_EQ(Units(core_->examConfigs[0].name, 32), u"a");
}

// Unit 31 of the name and of the password is 0 in memory and in the file, whatever the file said.
TEST_F(ExamConfigTest, LastUnitOfNameAndPasswordIsForcedToZero) {
  std::vector<uint8_t> rec(216, 0);
  // The name starts at byte 0 and the password at byte 148, two bytes per unit with the low byte
  // first. Setting the low bytes alone gives 32 letters in each field and leaves no room for a
  // terminator. The 84 bytes between the two fields are the 672 bits of the bitmap.
  for (int i = 0; i < 32; ++i) rec[2 * i] = 'N', rec[148 + 2 * i] = 'P';
  std::vector<uint8_t> file = {216, 0, 0, 0};
  file.insert(file.end(), rec.begin(), rec.end());
  PutTestModes(file);
  LoadExamConfigurations();
  ASSERT_EQ(core_->examConfigCount, 1);
  EXPECT_EQ(core_->examConfigs[0].name[31], 0);
  EXPECT_EQ(core_->examConfigs[0].password[31], 0);
  EXPECT_EQ(Units(core_->examConfigs[0].name, 32).size(), 31u);
  ASSERT_EQ(SaveExamConfigurations(), 0);
  auto expected = Oracle({"config " + std::string(31, 'N') + "|" + std::string(31, 'P') + "|0|0|", "file"});
  EXPECT_EQ(TestModesBytes(), expected[0]);
  // The encoder also zeroes unit 31 of a record set up in memory.
  ExamConfig c = core_->examConfigs[0];
  c.name[31] = u'X';
  c.password[31] = u'Y';
  // Nothing clears this buffer, so the encoder has to write the whole image. The fields take 64 +
  // 84 + 64 + 2 + 1 = 215 bytes, which leaves byte 215 over; it must come out as zero too. Unit 31
  // of the password lies at 148 + 62 = 210.
  uint8_t image[216];
  EncodeExamConfig(c, image);
  EXPECT_EQ(image[62] | image[63], 0);
  EXPECT_EQ(image[210] | image[211], 0);
  EXPECT_EQ(image[215], 0);
}

TEST_F(ExamConfigTest, ListLookupsAndDeletion) {
  AppendExamConfig(core_.get(), MakeConfig(u"Default Exam", u"", 0, 0, {}));
  AppendExamConfig(core_.get(), MakeConfig(u"One", u"", 15, 0, {}));
  AppendExamConfig(core_.get(), MakeConfig(u"Two", u"", 30, 0, {}));
  EXPECT_EQ(GetExamConfig(core_.get(), -1), nullptr);
  EXPECT_EQ(GetExamConfig(core_.get(), 3), nullptr);
  EXPECT_EQ(GetExamConfig(core_.get(), 2)->duration, 30);
  EXPECT_EQ(FindExamConfigIndex(u"Two"), 2);
  EXPECT_EQ(FindExamConfigIndex(u"two"), -1);  // exact comparison
  EXPECT_EQ(FindExamConfigIndex(u"Tw"), -1);
  EXPECT_EQ(FindExamConfigIndex(u"Two "), -1);
  EXPECT_EQ(FindExamConfigByName(u"One"), GetExamConfig(core_.get(), 1));
  EXPECT_EQ(FindExamConfigByName(u"none"), nullptr);
  // An index outside the list deletes nothing. After a valid delete the later entries move up:
  // "Two" goes from 2 to 1, so an index taken before a delete may stand for another entry
  // afterwards.
  DeleteExamConfig(core_.get(), 3);
  DeleteExamConfig(core_.get(), -1);
  EXPECT_EQ(core_->examConfigCount, 3);
  DeleteExamConfig(core_.get(), 1);
  ASSERT_EQ(core_->examConfigCount, 2);
  EXPECT_EQ(Units(core_->examConfigs[1].name, 32), u"Two");
}

TEST_F(ExamConfigTest, InitAndSetNameCutTheName) {
  ExamConfig c;
  // The fill pattern means that each zero checked below was written by InitExamConfig. The name
  // has 36 units; the 26 letters and 01234 make the 31 that are kept.
  std::memset(&c, 0xAB, sizeof c);
  InitExamConfig(&c, u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
  EXPECT_EQ(Units(c.name, 32), u"ABCDEFGHIJKLMNOPQRSTUVWXYZ01234");
  EXPECT_EQ(c.name[31], 0);
  for (uint32_t w : c.bitmap) EXPECT_EQ(w, 0u);
  EXPECT_EQ(c.password[0], 0);
  EXPECT_EQ(c.duration, 0);
  EXPECT_EQ(c.options, 0);
  ExamConfig::SetName(&c, u"");
  EXPECT_EQ(c.name[0], 0);
  EXPECT_EQ(ExamConfig::SetWord(&c, 240), &c);
  EXPECT_EQ(c.duration, 240);
}

// ---- Form choice tables ----

TEST(ExamTimeoutChoice, EarliestChoiceNotShorterThanTheDuration) {
  // The rule behind the table: the first choice whose minutes are at least the duration, or the
  // last choice if none is long enough. So 45 gives choice 2 (60 minutes), 361 passes over choice
  // 7 (360) to choice 8 (480), and 481 ends at 8 as well.
  struct Case {
    uint16_t duration;
    int32_t choice;
    const char16_t* label;
  } cases[] = {
      {0, 0, u"15 Minutes"}, {1, 0, u"15 Minutes"}, {15, 0, u"15 Minutes"}, {16, 1, u"30 Minutes"},
      {30, 1, u"30 Minutes"}, {31, 2, u"1 Hour"},    {45, 2, u"1 Hour"},     {60, 2, u"1 Hour"},
      {61, 3, u"2 Hours"},   {120, 3, u"2 Hours"},  {180, 4, u"3 Hours"},   {240, 5, u"4 Hours"},
      {300, 6, u"5 Hours"},  {360, 7, u"6 Hours"},  {361, 8, u"8 Hours"},   {480, 8, u"8 Hours"},
      {481, 8, u"8 Hours"},  {600, 8, u"8 Hours"},  {65535, 8, u"8 Hours"},
  };
  for (const Case& c : cases) {
    int32_t got = ExamTimeoutChoiceFor(c.duration);
    EXPECT_EQ(got, c.choice) << c.duration;
    EXPECT_EQ(std::u16string(EXAM_TIMEOUT_CHOICES[got].label), c.label) << c.duration;
  }
}

TEST(ExamTimeoutChoice, MinutesOfEachChoice) {
  // The loop is bounded by the count of the table under test and not by this array, so a new
  // choice needs a value here as well.
  const uint16_t minutes[] = {15, 30, 60, 120, 180, 240, 300, 360, 480};
  for (int i = 0; i < EXAM_TIMEOUT_CHOICE_COUNT; ++i) EXPECT_EQ(EXAM_TIMEOUT_CHOICES[i].minutes, minutes[i]) << i;
}

TEST(ExamAngleChoice, BitsAsTheChoiceSetsThem) {
  // Both angle bits, 0x04 for degrees and 0x08 for radians, are cleared first, then at most one is
  // set; the other bits pass through. Example with radians: 0x07 without 0x0C is 0x03, and adding
  // 0x08 gives 0x0B. An unknown choice such as 7 acts like "No change".
  struct Case {
    uint8_t before;
    int32_t choice;
    uint8_t after;
  } cases[] = {
      {0x00, EXAM_ANGLE_NO_CHANGE, 0x00}, {0x00, EXAM_ANGLE_RADIANS, 0x08}, {0x00, EXAM_ANGLE_DEGREES, 0x04},
      {0x04, EXAM_ANGLE_RADIANS, 0x08},   {0x08, EXAM_ANGLE_DEGREES, 0x04}, {0x0C, EXAM_ANGLE_NO_CHANGE, 0x00},
      {0x07, EXAM_ANGLE_RADIANS, 0x0B},   {0x0B, EXAM_ANGLE_NO_CHANGE, 0x03}, {0xF3, EXAM_ANGLE_DEGREES, 0xF7},
      {0x08, EXAM_ANGLE_RADIANS, 0x08},   {0x04, 7, 0x00},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ExamAngleOptions(c.before, c.choice), c.after) << int(c.before) << " choice " << c.choice;
  struct Shown {
    uint8_t options;
    int32_t choice;
  } shown[] = {{0x00, EXAM_ANGLE_NO_CHANGE}, {0x04, EXAM_ANGLE_DEGREES}, {0x08, EXAM_ANGLE_RADIANS}, {0x03, EXAM_ANGLE_NO_CHANGE}};
  for (const Shown& s : shown) EXPECT_EQ(ExamAngleChoiceOf(s.options), s.choice) << int(s.options);
  EXPECT_EQ(std::u16string(EXAM_ANGLE_CHOICE_LABELS[0]), u"No change");
  EXPECT_EQ(std::u16string(EXAM_ANGLE_CHOICE_LABELS[1]), u"Radians");
  EXPECT_EQ(std::u16string(EXAM_ANGLE_CHOICE_LABELS[2]), u"Degrees");
}

TEST(ExamPassword, AtMostTenUnits) {
  struct Case {
    const char16_t* entered;
    const char16_t* stored;
  } cases[] = {
      {nullptr, u""},           {u"", u""},
      {u"a", u"a"},             {u"abcdefghi", u"abcdefghi"},
      {u"abcdefghij", u"abcdefghij"}, {u"abcdefghijk", u"abcdefghij"},
      {u"abcdefghijkl", u"abcdefghij"}, {u"0123456789012345678901234567890123", u"0123456789"},
  };
  for (const Case& c : cases) {
    ExamConfig config;
    // With 0x55 in each byte beforehand, the zeros checked up to EXAM_PASSWORD_UNITS must come
    // from the setter. Without that clearing, a short password would leave the tail of a longer
    // one behind it.
    std::memset(&config, 0x55, sizeof config);
    ExamConfigSetPassword(&config, c.entered);
    EXPECT_EQ(Units(config.password, 32), c.stored);
    for (size_t i = WideLength(c.stored); i < EXAM_PASSWORD_UNITS; ++i) EXPECT_EQ(config.password[i], 0) << i;
  }
}

// ---- Feature lock ----

// Active block disables {0, 7, 671}; pending block {8, 671}; the reserved words after both bitmaps
// are all ones, so a lookup that reads past the bitmap shows up.
TEST_F(ExamModeTest, DisabledByEitherBlockInForce) {
  // Bit n lives in byte n / 8 at position n % 8, counted from the low end: 671 is bit 7 of byte
  // 83, the last byte of the bitmap. Bits are or-ed in, so those already set stay.
  auto setBits = [](uint8_t* block, std::initializer_list<uint32_t> bits) {
    for (uint32_t n : bits) block[EXAM_BLOCK_BITMAP + n / 8] |= uint8_t(1u << (n % 8));
    for (size_t i = EXAM_BLOCK_RESERVED; i < EXAM_BLOCK_IMAGE_BYTES; ++i) block[i] = 0xFF;
  };
  setBits(core_->examBlock, {0, 7, 671});
  setBits(core_->pendingExamBlock, {8, 671});
  struct State {
    const char* name;
    bool active, pending;
  } states[] = {{"no block", false, false}, {"pending only", false, true}, {"active only", true, false}, {"both", true, true}};
  // Numbers from 672 on lie outside the bitmap. Those just behind it would hit the reserved words
  // full of ones, and the huge ones would reach far beyond the block, so the lookup has to check
  // the range before it reads a byte.
  struct Feature {
    uint32_t n;
    bool inActive, inPending;
  } features[] = {
      {0, true, false},    {1, false, false},   {7, true, false},    {8, false, true},
      {9, false, false},   {670, false, false}, {671, true, true},   {672, false, false},
      {673, false, false}, {700, false, false}, {703, false, false}, {704, false, false},
      {100000, false, false}, {0xFFFFFFFFu, false, false},
  };
  for (const State& s : states) {
    core_->examBlock[0] = s.active;
    core_->pendingExamBlock[0] = s.pending;
    for (const Feature& f : features) {
      // One block in force that disables the feature is enough. Feature 8 gives 0 with "active
      // only" and 1 with "pending only". The comparison is exact, so the function must return 1
      // and not just some nonzero value.
      int32_t expected = (s.active && f.inActive) || (s.pending && f.inPending);
      EXPECT_EQ(IsDisabledByExamMode(f.n), expected) << s.name << ", feature " << f.n;
    }
  }
  // The bit lookup over a block does not look at the in-force byte and stops at the bitmap too.
  core_->examBlock[0] = 0;
  EXPECT_EQ(ExamConfigBit(core_->examBlock, 7), 1);
  EXPECT_EQ(ExamConfigBit(core_->examBlock, 8), 0);
  EXPECT_EQ(ExamConfigBit(core_->examBlock, 671), 1);
  for (uint32_t n = 672; n < 704; ++n) EXPECT_EQ(ExamConfigBit(core_->examBlock, n), 0) << n;
  EXPECT_EQ(ExamConfigBit(nullptr, 7), 0);
}

TEST_F(ExamModeTest, NothingDisabledWhenNoBlockIsInForce) {
  for (int i = 0; i < 3; ++i) AppendExamConfig(core_.get(), MakeConfig(u"all", u"", 60, 0, {}));
  for (auto& c : std::span(core_->examConfigs, 3)) std::memset(c.bitmap, 0xFF, sizeof c.bitmap);
  std::memset(core_->examBlock + EXAM_BLOCK_BITMAP, 0xFF, EXAM_BITMAP_BYTES);
  std::memset(core_->pendingExamBlock + EXAM_BLOCK_BITMAP, 0xFF, EXAM_BITMAP_BYTES);
  for (uint32_t n = 0; n < 800; ++n) ASSERT_EQ(IsDisabledByExamMode(n), 0) << n;
  gCalcState = nullptr;
  EXPECT_EQ(IsDisabledByExamMode(7), 0);  // before the core object exists
  gCalcState = core_.get();
}

// ---- The configuration form ----

class ExamFormTest : public ExamModeTest {
 protected:
  // The base SetUp has to run first: it creates core_, and it resets the startup services, which
  // would remove the message box function set here.
  void SetUp() override {
    ExamModeTest::SetUp();
    MutableStartupServices()->showTextMessageBox = [](const char16_t* text) { shown_.push_back(text ? text : u""); };
    shown_.clear();
    AppendExamConfig(core_.get(), MakeConfig(u"Default Exam", u"", 0, 0, {}));
    AppendExamConfig(core_.get(), MakeConfig(u"Second", u"pw", 45, 0x04, {3, 200}));
  }
  // Static so that the lambda above, which captures nothing, can reach it. It therefore outlives a
  // single test, and SetUp has to clear it.
  static inline std::vector<std::u16string> shown_;
};

TEST_F(ExamFormTest, LoadShowsTheSelectedConfiguration) {
  ExamConfigForm form;
  form.configuration = 1;
  ExamConfigForm::Load(&form);
  EXPECT_EQ(form.timeout, 2);  // 45 minutes shows as "1 Hour"
  EXPECT_EQ(form.angle, EXAM_ANGLE_DEGREES);
  EXPECT_EQ(form.erase, 0);
  EXPECT_EQ(Units(form.password, 11), u"pw");
  EXPECT_EQ(ExamConfigForm::Current(&form), GetExamConfig(core_.get(), 1));
  EXPECT_EQ(ExamConfigForm::Edited(&form), GetExamConfig(core_.get(), 1));
  form.configuration = 5;
  EXPECT_EQ(ExamConfigForm::Current(&form), nullptr);
}

TEST_F(ExamFormTest, EveryChangeIsSavedAtOnce) {
  ExamConfigForm form;
  form.configuration = 1;
  ExamConfigForm::Load(&form);
  form.angle = EXAM_ANGLE_RADIANS;  // after "Degrees"
  ExamConfigForm::Change(&form, EXAM_FIELD_ANGLE);
  EXPECT_EQ(core_->examConfigs[1].options, EXAM_OPTION_RADIANS);
  form.timeout = 8;
  ExamConfigForm::Change(&form, EXAM_FIELD_TIMEOUT);
  EXPECT_EQ(core_->examConfigs[1].duration, 480);
  form.erase = 1;
  ExamConfigForm::Change(&form, EXAM_FIELD_ERASE);
  form.blink = 1;
  ExamConfigForm::Change(&form, EXAM_FIELD_BLINK);
  EXPECT_EQ(core_->examConfigs[1].options, EXAM_OPTION_RADIANS | EXAM_OPTION_ERASE | EXAM_OPTION_BLINK);
  form.angle = EXAM_ANGLE_NO_CHANGE;
  ExamConfigForm::Change(&form, EXAM_FIELD_ANGLE);
  form.erase = 0;
  ExamConfigForm::Change(&form, EXAM_FIELD_ERASE);
  EXPECT_EQ(core_->examConfigs[1].options, EXAM_OPTION_BLINK);
  WideCopyN(form.password, u"0123456789", 11);
  ExamConfigForm::Change(&form, EXAM_FIELD_PASSWORD);
  EXPECT_EQ(Units(core_->examConfigs[1].password, 32), u"0123456789");
  // The test never calls SaveExamConfigurations, so equal bytes show that the changes reached the
  // file through Change itself.
  auto expected = Oracle({"config Default Exam||0|0|", "config Second|0123456789|480|2|3,200", "file"});
  EXPECT_EQ(TestModesBytes(), expected[0]);
}

TEST_F(ExamFormTest, NewNamePrompt) {
  ExamConfigForm form;
  form.configuration = 1;
  // The last argument tells whether the prompt was accepted (1) or declined (0). A result of 0
  // means that the name was refused and the list is unchanged. An empty name and a leading space
  // are refused without a message, a leading digit with one.
  EXPECT_EQ(ExamConfigNewName(&form, u"", 1), 0);
  EXPECT_EQ(ExamConfigNewName(&form, u" lead", 1), 0);
  EXPECT_TRUE(shown_.empty());
  EXPECT_EQ(ExamConfigNewName(&form, u"9lives", 1), 0);
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(shown_[0], std::u16string(GetLangString(LangTextId(0, TEXT_ERROR_INVALID_INPUT))));
  EXPECT_EQ(core_->examConfigCount, 2);
  EXPECT_EQ(ExamConfigNewName(&form, u"ignored", 0), 1);  // declined
  EXPECT_EQ(core_->examConfigCount, 2);

  // The new entry takes its settings from the selected one, index 1, including bitmap and
  // password; the name alone differs. It goes to the end of the list and becomes the selection.
  EXPECT_EQ(ExamConfigNewName(&form, u"Third", 1), 1);
  ASSERT_EQ(core_->examConfigCount, 3);
  EXPECT_EQ(form.configuration, 2);
  const ExamConfig& third = core_->examConfigs[2];
  EXPECT_EQ(Units(third.name, 32), u"Third");
  EXPECT_EQ(third.duration, 45);
  EXPECT_EQ(third.options, 0x04);
  EXPECT_EQ(Units(third.password, 32), u"pw");
  EXPECT_TRUE(ConfigBit(third, 200));
  auto expected = Oracle({"config Default Exam||0|0|", "config Second|pw|45|4|3,200", "config Third|pw|45|4|3,200", "file"});
  EXPECT_EQ(TestModesBytes(), expected[0]);

  // A name that exists takes the edited settings; no second entry.
  form.configuration = 0;
  // Entry 0 is selected now, so "Second" gets the default's settings: its duration falls from 45
  // to 0 and bit 200 is cleared, while its name stays.
  EXPECT_EQ(ExamConfigNewName(&form, u"Second", 1), 1);
  ASSERT_EQ(core_->examConfigCount, 3);
  EXPECT_EQ(core_->examConfigs[1].duration, 0);
  EXPECT_FALSE(ConfigBit(core_->examConfigs[1], 200));
  EXPECT_EQ(Units(core_->examConfigs[1].name, 32), u"Second");
  EXPECT_EQ(form.configuration, 2);
}

TEST_F(ExamFormTest, ResetOnlyTheDefaultDeleteOnlyAnother) {
  core_->examConfigs[0].duration = 60;
  core_->examConfigs[0].options = 3;
  core_->examConfigs[0].bitmap[0] = 0xF0;
  ExamConfigSetPassword(&core_->examConfigs[0], u"pw0");
  ExamConfigForm form;
  form.configuration = 1;
  ExamConfigResetDefault(&form, 1);  // another is selected: nothing
  EXPECT_EQ(core_->examConfigs[1].duration, 45);
  form.configuration = 0;
  ExamConfigDelete(&form, 1);  // the default is selected: nothing
  EXPECT_EQ(core_->examConfigCount, 2);
  ExamConfigResetDefault(&form, 0);  // declined
  EXPECT_EQ(core_->examConfigs[0].duration, 60);
  ExamConfigResetDefault(&form, 1);
  EXPECT_EQ(core_->examConfigs[0].duration, 0);
  EXPECT_EQ(core_->examConfigs[0].options, 0);
  EXPECT_EQ(core_->examConfigs[0].bitmap[0], 0u);
  EXPECT_EQ(core_->examConfigs[0].password[0], 0);
  EXPECT_EQ(Units(core_->examConfigs[0].name, 32), u"Default Exam");
  form.configuration = 1;
  ExamConfigDelete(&form, 1);
  ASSERT_EQ(core_->examConfigCount, 1);
  EXPECT_EQ(form.configuration, 0);  // fell off the end: the last one
  auto expected = Oracle({"config Default Exam||0|0|", "file"});
  EXPECT_EQ(TestModesBytes(), expected[0]);
}

TEST(ExamTexts, ConfirmationQuestions) {
  EXPECT_EQ(std::u16string(GetLangString(LangTextId(LANG_ENGLISH, TEXT_DEFAULT_EXAM))), u"Default Exam");
  EXPECT_EQ(std::u16string(GetLangString(LangTextId(LANG_ENGLISH, TEXT_CONFIRM_DELETE_EXAM))),
            u"Are you sure you want to delete this exam configuration?");
  EXPECT_EQ(std::u16string(GetLangString(LangTextId(LANG_ENGLISH, TEXT_CONFIRM_RESET_EXAM))),
            u"Are you sure you want to reset the default exam configuration?");
}

}  // namespace
}  // namespace coretest
