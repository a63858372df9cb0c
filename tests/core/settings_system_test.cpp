// "settings": the 84-byte image, its CRC, rejection and rewriting, and what applying it changes.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core/currentsettings.h"
#include "core/persistance.h"
#include "filestore_fixture.h"
#include "tests/support/oracle.h"
#include "test_util.h"

namespace {

using coretest::FileStoreTest;

// The name is written as a JSON array of its UTF-16 unit numbers, so u"ab" gives [97,98] and an
// empty name gives []. The case file stays plain ASCII and needs no escaping.
std::string UnitsJson(const std::u16string& name) {
  std::string out = "[";
  for (size_t i = 0; i < name.size(); ++i) out += (i ? "," : "") + std::to_string(unsigned(name[i]));
  return out + "]";
}

// Language, theme and accent are stored unchecked. The name is padded with zeros to the full array
// and its last unit is forced to 0, so at most 31 units survive.
SystemSettings Make(uint32_t language, const std::u16string& name, uint32_t theme, uint32_t accent) {
  SystemSettings s{};
  s.language = language;
  for (size_t i = 0; i < CALCULATOR_NAME_UNITS; ++i) s.name[i] = i < name.size() ? name[i] : 0;
  s.name[CALCULATOR_NAME_UNITS - 1] = 0;
  s.theme = theme;
  s.accent = accent;
  return s;
}

// The vector gets its full size first, because the encoder is handed only a pointer and no length.
std::vector<uint8_t> Encoded(const SystemSettings& s) {
  std::vector<uint8_t> out(SYSTEM_SETTINGS_BYTES);
  EncodeSystemSettings(s, out.data());
  return out;
}

// Stores v with its lowest byte first: 0x02000000 becomes 00 00 00 02. It needs at + 3 inside the
// image and leaves the CRC stale, so Reseal has to follow where the image should still pass the
// check.
void PutU32(std::vector<uint8_t>* b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) (*b)[at + i] = uint8_t(v >> (8 * i));
}
// The CRC word at byte 0 covers the 80 bytes after it, 4 to 83, and not itself. Call this after
// the last edit.
void Reseal(std::vector<uint8_t>* b) { PutU32(b, 0, Crc32(b->data() + 4, 80)); }

TEST(SystemSettingsImage, MatchesAnIndependentBuilderByteForByte) {
  struct Case {
    uint32_t language;
    std::u16string name;
    uint32_t theme;
    uint32_t accent;
  } cases[] = {
      {1, u"", 0, 4},
      {2, u"Calc", 1, 0},
      {3, std::u16string(31, u'N'), 0, 5},
      {4, u"\u00c9l\u00e8ve \u6570\u5b66", 1, 3},
      {5, u"x", 0, 1},
      {6, u"Klas 3b", 1, 2},
      {7, u"Sala", 0, 4},
  };
  std::string caseFile = testsupport::TempCaseFile("settings-image");
  {
    // The inner scope closes the stream, so that every line is on disk before the oracle opens the
    // file.
    std::ofstream f(caseFile);
    for (const auto& c : cases) {
      std::string hex = coretest::Hex(Encoded(Make(c.language, c.name, c.theme, c.accent)).data(), 84);
      f << "{\"language\":" << c.language << ",\"theme\":" << c.theme << ",\"accent\":" << c.accent
        << ",\"name\":" << UnitsJson(c.name) << ",\"ours\":\"" << hex << "\"}\n";
    }
    // The CRC on its own, over data of several lengths.
    std::vector<uint8_t> data;
    for (int n : {0, 1, 9, 80, 255}) {
      data.clear();
      // 37 is odd, so the bytes do not repeat within 256 steps: 11, 48, 85 and so on, wrapping to
      // 14 at i = 7.
      for (int i = 0; i < n; ++i) data.push_back(uint8_t(i * 37 + 11));
      f << "{\"crc_of\":\"" << coretest::Hex(data.data(), data.size()) << "\",\"ours\":" << Crc32(data.data(), data.size())
        << "}\n";
    }
  }
  char start[16];
  // The script is given the start value of this build as eight hex digits, so its CRC is computed
  // from the same constant.
  std::snprintf(start, sizeof start, "%08x", CRC32_START);
  auto r = testsupport::RunOracle("tests/core/oracles/settings_file.py", caseFile, start);
  // Removed before the expectation, so the temporary file goes away whether or not the oracle
  // agrees.
  std::remove(caseFile.c_str());
  EXPECT_EQ(r.exitCode, 0) << r.output;
}

TEST(SystemSettingsImage, NameUnitsAfterTheTerminatorAreWrittenAsZero) {
  SystemSettings s = Make(1, u"ab", 0, 4);
  // Units 0 and 1 hold the text and unit 2 the terminator, so the leftovers fill units 3 to 30 and
  // unit 31 stays 0.
  for (size_t i = 3; i < CALCULATOR_NAME_UNITS - 1; ++i) s.name[i] = u'Z';  // leftovers after the 0
  auto bytes = Encoded(s);
  // The name starts at byte 12 with two bytes a unit: "ab" takes 12 to 15, and 16 to 75 run from
  // the terminator up to the theme word at 76.
  for (size_t at = 12 + 4; at < 76; ++at) EXPECT_EQ(bytes[at], 0) << at;
  SystemSettings back;
  ASSERT_TRUE(DecodeSystemSettings(bytes.data(), bytes.size(), &back));
  EXPECT_EQ(std::u16string(back.name), u"ab");
}

TEST(SystemSettingsImage, OutOfRangeFieldsTakeTheirDefaultsAndTheNameIsCutAtThirtyOneUnits) {
  // Languages 1 to 7 and accents 0 to 5 pass; others become language 1 and accent 4. The theme is
  // reduced to its lowest bit instead: 3 gives 1 and 0xFFFFFFFE gives 0.
  struct Case {
    uint32_t language, accent, theme;
    uint32_t wantLanguage, wantAccent, wantTheme;
  } cases[] = {
      {1, 0, 0, 1, 0, 0},          {7, 5, 1, 7, 5, 1},          {0, 4, 0, 1, 4, 0},
      {8, 4, 0, 1, 4, 0},          {0xFFFFFFFF, 6, 0, 1, 4, 0}, {2, 0xFFFFFFFF, 0, 2, 4, 0},
      {3, 2, 0xFFFFFFFE, 3, 2, 0}, {3, 2, 3, 3, 2, 1},
  };
  for (const auto& c : cases) {
    // The raw values are patched into an encoded image, not passed through Make, so the decoder
    // meets them whatever the encoder would do with them.
    auto bytes = Encoded(Make(1, u"n", 0, 0));
    PutU32(&bytes, 8, c.language);
    PutU32(&bytes, 76, c.theme);
    PutU32(&bytes, 80, c.accent);
    for (size_t i = 0; i < 32; ++i) {  // 32 units and no terminator
      // Unit 31 becomes 'a' + 5, an 'f', which the decoder has to replace with the terminator.
      bytes[12 + 2 * i] = uint8_t('a' + i % 26);
      bytes[13 + 2 * i] = 0;
    }
    // With a stale CRC the image would be refused before any field is looked at.
    Reseal(&bytes);
    SystemSettings s;
    ASSERT_TRUE(DecodeSystemSettings(bytes.data(), bytes.size(), &s)) << c.language;
    EXPECT_EQ(s.language, c.wantLanguage);
    EXPECT_EQ(s.accent, c.wantAccent);
    EXPECT_EQ(s.theme, c.wantTheme);
    EXPECT_EQ(std::u16string(s.name).size(), 31u);
    EXPECT_EQ(s.name[31], 0);
  }
}

TEST(SystemSettingsImage, RejectsShortImagesOtherVersionsAndTheUsualCrcStart) {
  auto good = Encoded(Make(4, u"ok", 1, 2));
  SystemSettings s;
  EXPECT_TRUE(DecodeSystemSettings(good.data(), 84, &s));
  // The bytes are the same valid image; only the stated length differs.
  EXPECT_FALSE(DecodeSystemSettings(good.data(), 83, &s));
  EXPECT_FALSE(DecodeSystemSettings(nullptr, 84, &s));
  // 0x02000000 is version 2 in the opposite byte order. Each image is resealed, so the version is
  // the only ground for refusing it.
  for (uint32_t version : {0u, 1u, 3u, 0x02000000u}) {
    auto b = good;
    PutU32(&b, 4, version);
    Reseal(&b);
    EXPECT_FALSE(DecodeSystemSettings(b.data(), 84, &s)) << version;
  }
  // The usual all-ones start with the final inversion (the common library CRC) is not ours.
  auto usual = good;
  uint32_t reg = 0xFFFFFFFF;
  {
    uint32_t table[256];
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      // Each table entry is the byte value n after eight shift steps, with the polynomial mixed in
      // whenever a 1 falls out.
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      table[n] = c;
    }
    // Runs over the same bytes 4 to 83 that Reseal covers, so a mismatch comes from the CRC
    // variant and not from the range.
    for (size_t i = 4; i < 84; ++i) reg = table[(reg ^ usual[i]) & 0xFF] ^ (reg >> 8);
  }
  // The register is tried before the final inversion too, which shows that the start value matters
  // and not just the inversion.
  PutU32(&usual, 0, reg);
  EXPECT_FALSE(DecodeSystemSettings(usual.data(), 84, &s));
  PutU32(&usual, 0, ~reg);
  EXPECT_FALSE(DecodeSystemSettings(usual.data(), 84, &s));
}

TEST(SystemSettingsLanguageChooser, ListOrderIsGermanEnglishSpanishFrenchDutchPortugueseChinese) {
  struct Case {
    uint32_t language, position;
  } cases[] = {{4, 0}, {1, 1}, {5, 2}, {3, 3}, {6, 4}, {7, 5}, {2, 6}, {0, 0}, {9, 0}};
  for (const auto& c : cases) EXPECT_EQ(LanguageChooserPosition(c.language), c.position) << c.language;
  // Going from position to language and back for all seven entries shows that the two mappings are
  // inverses.
  for (uint32_t p = 0; p < 7; ++p) EXPECT_EQ(LanguageChooserPosition(LanguageAtChooserPosition(p)), p);
  EXPECT_EQ(LanguageAtChooserPosition(99), 2u);  // bounded to the last entry
}

// ---- The file ----

class SystemSettingsFile : public FileStoreTest {
 protected:
  // The current language lives outside the fixture and a successful read changes it, so it is set
  // to 1 both before and after each test.
  void SetUp() override {
    FileStoreTest::SetUp();
    SetCurrentLanguage(1);
  }
  void TearDown() override {
    SetCurrentLanguage(1);
    FileStoreTest::TearDown();
  }
};

TEST_F(SystemSettingsFile, AWrittenFileIsReadBackIntoTheBlock) {
  PersistentBlock block = DefaultPersistentBlock();
  block.language = 3;
  // Bit 0 is the theme and the accent starts at bit 1, so this is 1 | 4 = 5.
  block.themeAccent = 1 | 2 << 1;  // dark, accent 2
  std::u16string name(31, u'q');
  for (size_t i = 0; i < 31; ++i) block.name[i] = name[i];
  block.name[31] = 0;
  ASSERT_EQ(WriteSystemSettings(block), 1);
  EXPECT_EQ(FileBytes("settings").size(), 84u);

  PersistentBlock other = DefaultPersistentBlock();
  // 99 is no list position, so finding it unchanged proves that a good read does not write here.
  uint32_t position = 99;
  EXPECT_EQ(ReadSystemSettings(&other, &position), 1);
  EXPECT_EQ(position, 99u);  // no language choice
  EXPECT_EQ(other.language, 3);
  EXPECT_EQ(std::u16string(other.name), name);
  EXPECT_EQ(BlockTheme(other), 1u);
  EXPECT_EQ(BlockAccent(other), 2u);
  // Reading also publishes the language, beyond filling the block.
  EXPECT_EQ(CurrentLanguage(), 3u);
  // The dark theme, with accent 2's shades over colours 4, 5 and 3.
  const uint16_t dark[8] = {0x7BDE, 0x1084, 0x0C63, 0x18C2, 0x2104, 0x1CE3, 0x4E73, 0x294A};
  for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(ThemeColourById(other, 305 + i), dark[i]) << i;
}

TEST_F(SystemSettingsFile, TheDefaultsLeaveTheLightThemeTableUnchanged) {
  PersistentBlock block = DefaultPersistentBlock();
  ASSERT_EQ(WriteSystemSettings(block), 1);
  PersistentBlock read = DefaultPersistentBlock();
  ASSERT_EQ(ReadSystemSettings(&read, nullptr), 1);
  const uint16_t light[8] = {0x0000, 0x77BD, 0x7FFF, 0x77DE, 0x573F, 0x637F, 0x4631, 0x739C};
  for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(read.colours[i], light[i]) << i;
  // Theme 0 with accent 4 packs to 4 << 1 = 8.
  EXPECT_EQ(read.themeAccent, 8);
}

TEST_F(SystemSettingsFile, FlippingAnyByteMakesTheFileRejectedRewrittenAndTheChooserDue) {
  PersistentBlock saved = DefaultPersistentBlock();
  saved.language = 6;
  saved.name[0] = u'K';
  ASSERT_EQ(WriteSystemSettings(saved), 1);
  const std::vector<uint8_t> good = FileBytes("settings");
  PersistentBlock current = DefaultPersistentBlock();
  current.language = 5;  // what the core holds when the bad file is met
  // Built from the values in memory, not from the saved file, because a rejected file is replaced
  // by what the caller's block holds.
  const std::vector<uint8_t> rewritten = Encoded(SystemSettingsFromBlock(current));
  for (size_t at = 0; at < 84; ++at) {
    // The masks flip the lowest bit, the highest bit and the whole byte. None is zero, so each
    // image really differs, CRC bytes included.
    for (uint8_t mask : {uint8_t(0x01), uint8_t(0x80), uint8_t(0xFF)}) {
      auto bad = good;
      bad[at] ^= mask;
      PutFile("settings", bad);
      // A fresh copy each round keeps one rejection from influencing the next.
      PersistentBlock block = current;
      uint32_t position = 99;
      ASSERT_EQ(ReadSystemSettings(&block, &position), 0) << "byte " << at << " mask " << int(mask);
      EXPECT_EQ(position, 2u);  // Spanish
      EXPECT_EQ(block.language, 5);
      EXPECT_EQ(FileBytes("settings"), rewritten) << at;
    }
  }
}

TEST_F(SystemSettingsFile, VersionOneWithAGoodCrcIsReplaced) {
  auto bytes = Encoded(Make(4, u"old", 0, 4));
  PutU32(&bytes, 4, 1);
  // A matching CRC leaves the version as the only reason to reject the file.
  Reseal(&bytes);
  PutFile("settings", bytes);
  PersistentBlock block = DefaultPersistentBlock();
  uint32_t position = 99;
  EXPECT_EQ(ReadSystemSettings(&block, &position), 0);
  // The file's language 4 is not taken over: the block keeps its default 1, which sits at chooser
  // position 1.
  EXPECT_EQ(block.language, 1);
  EXPECT_EQ(position, 1u);
  EXPECT_EQ(FileBytes("settings"), Encoded(SystemSettingsFromBlock(block)));
}

TEST_F(SystemSettingsFile, AMissingOrShortFileIsWrittenFromTheCurrentValues) {
  // SIZE_MAX stands for no file at all, while 0 is an existing empty file. At 83 bytes just the
  // last byte of the accent is gone.
  for (size_t size : {size_t(0), size_t(1), size_t(83), SIZE_MAX}) {
    if (size == SIZE_MAX) {
      std::filesystem::remove(HostFile("settings"));
    } else {
      auto bytes = Encoded(Make(2, u"s", 0, 4));
      bytes.resize(size);
      PutFile("settings", bytes);
    }
    PersistentBlock block = DefaultPersistentBlock();
    block.language = 7;
    uint32_t position = 0;
    EXPECT_EQ(ReadSystemSettings(&block, &position), 0) << size;
    // The block's language 7 is at position 5, not the file's language 2 at position 6.
    EXPECT_EQ(position, 5u) << size;
    EXPECT_EQ(FileBytes("settings"), Encoded(SystemSettingsFromBlock(block))) << size;
  }
}

TEST_F(SystemSettingsFile, ALongerFileIsReadByItsFirstEightyFourBytes) {
  auto bytes = Encoded(Make(3, u"long", 0, 1));
  // The extra byte lies outside the CRC range and so does not spoil the check.
  bytes.push_back(0xAB);
  PutFile("settings", bytes);
  PersistentBlock block = DefaultPersistentBlock();
  EXPECT_EQ(ReadSystemSettings(&block, nullptr), 1);
  EXPECT_EQ(block.language, 3);
}

TEST_F(SystemSettingsFile, AFailedWriteKeepsTheOldFile) {
  PersistentBlock block = DefaultPersistentBlock();
  block.language = 4;
  ASSERT_EQ(WriteSystemSettings(block), 1);
  const auto before = FileBytes("settings");
  block.language = 2;
  // Set only after the first write has succeeded, so there is an old file to keep. The setting
  // belongs to the host and not to the block, so it is put back to -1 below.
  mirel::host::FailStoreWritesAfter(40);
  EXPECT_EQ(WriteSystemSettings(block), 0);
  mirel::host::FailStoreWritesAfter(-1);
  EXPECT_EQ(FileBytes("settings"), before);
  // The failed attempt may leave no partial or temporary file beside the old one.
  EXPECT_EQ(DataFiles(), std::set<std::string>{"settings"});
}

}  // namespace
