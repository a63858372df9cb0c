// The persistent block: its byte image, its defaults and the fields addressed by offset.
#include <cstring>
#include <fstream>
#include <random>
#include <vector>

#include "core/persistentblock.h"
#include "tests/support/oracle.h"
#include "test_util.h"

namespace {

// The tests compare this encoded image and not the structure's memory, so the compiler's padding
// and byte order have no part in the result.
std::vector<uint8_t> Image(const PersistentBlock& b) {
  std::vector<uint8_t> out(PERSISTENT_BLOCK_BYTES);
  EncodePersistentBlock(b, out.data());
  return out;
}

// Each byte is widened to unsigned before the shift; as a plain int, a top byte of 0x80 or more
// would be shifted into the sign bit.
uint32_t U32At(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// The defaults go out as one line of hex text for a separate script to judge, so a wrong default
// cannot be hidden by the encoder and the expectation sharing code.
TEST(PersistentBlock, DefaultsMatchAnIndependentBuilder) {
  std::string caseFile = testsupport::TempCaseFile("block-defaults");
  {
    // The inner block closes the stream, which flushes the line to disk before the script opens
    // the file.
    std::ofstream f(caseFile);
    auto image = Image(DefaultPersistentBlock());
    f << coretest::Hex(image.data(), image.size()) << "\n";
  }
  auto r = testsupport::RunOracle("tests/core/oracles/settings_block.py", caseFile);
  std::remove(caseFile.c_str());
  EXPECT_EQ(r.exitCode, 0) << r.output;
}

// Random bytes also fill the places that no named field covers, so decoding has to carry those
// along for the encoder to put back. The fixed seed makes a failing round repeatable.
TEST(PersistentBlock, DecodeThenEncodeGivesBackEveryByte) {
  std::mt19937 rng(20261215);
  for (int round = 0; round < 50; ++round) {
    std::vector<uint8_t> in(PERSISTENT_BLOCK_BYTES);
    for (auto& b : in) b = uint8_t(rng());
    PersistentBlock block;
    DecodePersistentBlock(in.data(), &block);
    EXPECT_EQ(Image(block), in) << "seed 20261215 round " << round;
  }
}

// Each row sets one field through a function pointer and names the bytes it must change. The
// offsets follow from the array layout: Z9's imaginary part is at 56 + 9 * 16 + 8 = 208, and the
// real variables follow at 216. The sort mode is part of the flag word at 472: mode 2 makes it
// 0x1000, seen as 0x10 in byte 473.
TEST(PersistentBlock, NamedFieldsLieAtTheirOffsets) {
  struct Case {
    const char* field;
    void (*set)(PersistentBlock*);
    size_t offset;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"version", [](PersistentBlock* b) { b->version = 0x01020304; }, 0, {4, 3, 2, 1}},
      {"brightness", [](PersistentBlock* b) { b->brightness = 7; }, 4, {7, 0, 0, 0}},
      {"number format", [](PersistentBlock* b) { b->numberFormatWord = 0x100; }, 8, {0, 1, 0, 0}},
      {"HComplex", [](PersistentBlock* b) { b->homeComplex = -1; }, 12, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"HAngle", [](PersistentBlock* b) { b->homeAngle = 2; }, 16, {2, 0, 0, 0}},
      {"HFormat", [](PersistentBlock* b) { b->homeFormat = 3; }, 20, {3, 0, 0, 0}},
      {"HDigits", [](PersistentBlock* b) { b->homeDigits = 11; }, 24, {11, 0, 0, 0}},
      {"language", [](PersistentBlock* b) { b->language = 6; }, 28, {6, 0, 0, 0}},
      {"theme byte", [](PersistentBlock* b) { b->themeAccent = 0x0B; }, 32, {0x0B}},
      {"colour 307", [](PersistentBlock* b) { b->colours[2] = 0x1234; }, 38, {0x34, 0x12}},
      {"Z0 real", [](PersistentBlock* b) { b->complexVariables[0][0] = 0x1122334455667788ull; }, 56,
       {0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11}},
      {"Z9 imaginary", [](PersistentBlock* b) { b->complexVariables[9][1] = 0x99; }, 56 + 9 * 16 + 8, {0x99, 0}},
      {"A", [](PersistentBlock* b) { b->realVariables[0] = 0xA1; }, 216, {0xA1, 0}},
      {"theta", [](PersistentBlock* b) { b->realVariables[26] = 0xEE00000000000000ull; }, 216 + 26 * 8,
       {0, 0, 0, 0, 0, 0, 0, 0xEE}},
      {"menu state", [](PersistentBlock* b) { b->menuState[13] = 0x5A; }, 453, {0x5A}},
      {"app count", [](PersistentBlock* b) { b->appEntryCount = 18; }, 468, {18, 0, 0, 0}},
      {"flag word", [](PersistentBlock* b) { b->flags = 0x11C; }, 472, {0x1C, 1, 0, 0}},
      {"home history", [](PersistentBlock* b) { b->homeHistoryCount = 128; }, 476, {128, 0, 0, 0}},
      {"RPN history", [](PersistentBlock* b) { b->rpnHistoryCount = 2; }, 480, {2, 0, 0, 0}},
      {"font size", [](PersistentBlock* b) { b->fontSize = 4; }, 1508, {4, 0, 0, 0}},
      {"name", [](PersistentBlock* b) { b->name[0] = u'\u6570'; b->name[31] = u'z'; }, 1512, {0x70, 0x65}},
      {"name end", [](PersistentBlock* b) { b->name[31] = u'z'; }, 1574, {'z', 0}},
      {"statistics word", [](PersistentBlock* b) { b->statsWord = 0xE; }, 1584, {0xE, 0, 0, 0}},
      {"CAS flag", [](PersistentBlock* b) { b->casFlag = 1; }, 1698, {1}},
      {"Bits", [](PersistentBlock* b) { b->bits = -16; }, 1699, {0xF0}},
      {"Base", [](PersistentBlock* b) { b->base = 2; }, 1700, {2}},
      {"user keyboard", [](PersistentBlock* b) { b->userKeyboard = 1; }, 1701, {1}},
      {"library display", [](PersistentBlock* b) { b->libraryDisplay = 2; }, 1702, {2}},
      {"program sort", [](PersistentBlock* b) { b->programSort = 1; }, 1703, {1}},
      {"note sort", [](PersistentBlock* b) { b->noteSort = 1; }, 1704, {1}},
      {"app sort mode", [](PersistentBlock* b) { SetAppSortMode(b, 2); }, 473, {0x10}},
      {"Home bits", [](PersistentBlock* b) { b->homeSettingsBits = 5; }, 1712, {5}},
      {"title variant", [](PersistentBlock* b) { b->titleVariant = 1; }, 1713, {1}},
      {"last byte", [](PersistentBlock* b) { b->bytes1714[5] = 0x77; }, 1719, {0x77}},
  };
  for (const auto& c : cases) {
    PersistentBlock b;
    // Starting from zeros, a nonzero byte in the image can come from nothing but the setter.
    std::memset(&b, 0, sizeof b);
    c.set(&b);
    auto image = Image(b);
    // Only the listed bytes are compared; a setter that also changed some other field would go
    // unnoticed here.
    for (size_t i = 0; i < c.bytes.size(); ++i) EXPECT_EQ(image[c.offset + i], c.bytes[i]) << c.field << " +" << i;
  }
}

// Eight ids, 305 to 312, map to 16-bit colours from byte 34 on: id 307 is at 34 + 2 * 2 = 38. The
// ids just outside the range give 0.
TEST(PersistentBlock, ThemeColourIdsMapToBlockColours) {
  const PersistentBlock& d = DefaultPersistentBlock();
  auto image = Image(d);
  for (uint32_t id = 305; id <= 312; ++id)
    EXPECT_EQ(ThemeColourById(d, id), uint16_t(image[34 + 2 * (id - 305)] | image[35 + 2 * (id - 305)] << 8));
  EXPECT_EQ(ThemeColourById(d, 304), 0);
  EXPECT_EQ(ThemeColourById(d, 313), 0);
  EXPECT_EQ(BlockTheme(d), 0u);
  EXPECT_EQ(BlockAccent(d), 4u);
  EXPECT_EQ(U32At(image, 472), 0x1Cu);
}

}  // namespace
