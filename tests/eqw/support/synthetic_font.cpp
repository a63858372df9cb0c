/*
 * Builds a bitmap-only font in memory, writes it to a temporary file and makes the font engine use
 * it for the whole test run. The sorted list of SyntheticCharacters fixes the glyph numbers: glyph
 * g is character g - 1 of the list, and glyph 0 the missing-character box. The character map, the
 * advances and the bitmaps all rely on that order. A global test environment installs the font
 * before the tests and removes it afterwards.
 */
#include "tests/eqw/support/synthetic_font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include <unistd.h>

#include "ui/fonts/fontengine.h"
#include "ui/fonts/fonthost.h"

namespace eqwtest {

namespace {

// Pixel size, line height and ascent of the eight size indices (the fonts' fixed table).
struct Strike {
  uint8_t ppem;
  uint8_t lineHeight;
  uint8_t ascent;
};
// The difference of line height and ascent is the descent, from 1 pixel in the first strike to 4
// in the last.
const Strike STRIKES[] = {{8, 8, 7},    {10, 10, 8},  {12, 12, 10}, {14, 16, 13},
                          {16, 20, 16}, {18, 22, 18}, {20, 24, 20}, {22, 26, 22}};

// Big-endian writer of the sfnt tables.
struct Bytes {
  std::vector<uint8_t> b;
  void U8(uint32_t v) { b.push_back(uint8_t(v)); }
  void U16(uint32_t v) {
    U8(v >> 8);
    U8(v);
  }
  void U32(uint32_t v) {
    U16(v >> 16);
    U16(v);
  }
  void Zeros(size_t n) { b.insert(b.end(), n, 0); }
  // Overwrites bytes that must already exist; used for the table records, whose values are known
  // only later.
  void Put32At(size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (24 - 8 * i));
  }
  void Pad4() {
    while (b.size() % 4) U8(0);
  }
};

// Sums the table as big-endian 32-bit words, wrapping on overflow, with a short last word filled
// up with zeros: 01 02 03 04 05 gives 0x01020304 + 0x05000000 = 0x06020304.
uint32_t Checksum(const std::vector<uint8_t>& t) {
  uint32_t sum = 0;
  for (size_t i = 0; i < t.size(); i += 4) {
    uint32_t w = 0;
    for (size_t k = 0; k < 4; ++k) w = (w << 8) | (i + k < t.size() ? t[i + k] : 0);
    sum += w;
  }
  return sum;
}

// Leaves one blank column after each box, so neighbouring characters stay apart in pixel checks.
int32_t BoxWidth(int32_t advance) { return advance - 1; }

Bytes HeadTable(int32_t maxAdvance) {
  Bytes t;
  t.U32(0x00010000);  // version
  t.U32(0x00010000);  // font revision
  t.U32(0);           // checksum adjustment
  t.U32(0x5F0F3CF5);  // magic
  t.U16(0x000B);      // flags
  t.U16(1024);        // units per em
  t.Zeros(16);        // created, modified
  t.U16(0);
  t.U16(0);
  // With 1024 units per em, 64 units make one pixel at 16 pixels per em.
  t.U16(uint16_t(maxAdvance * 64));
  t.U16(22 * 64);
  t.U16(0);  // mac style
  t.U16(8);  // lowest readable size
  t.U16(2);  // direction hint
  t.U16(0);  // short offsets
  t.U16(0);
  return t;
}

Bytes HheaTable(uint16_t glyphs, int32_t maxAdvance) {
  Bytes t;
  t.U32(0x00010000);
  t.U16(22 * 64);            // ascender
  t.U16(uint16_t(-4 * 64));  // descender
  t.U16(0);
  t.U16(uint16_t(maxAdvance * 64));
  t.U16(0);
  t.U16(0);
  t.U16(uint16_t(maxAdvance * 64));
  t.U16(1);  // caret slope rise
  t.U16(0);
  t.U16(0);
  t.Zeros(8);
  t.U16(0);
  t.U16(glyphs);
  return t;
}

// One segment per character, mapped by its delta, and the closing 0xFFFF segment.
Bytes CmapTable(const std::vector<char16_t>& chars) {
  uint16_t segments = uint16_t(chars.size() + 1);
  // Ends as twice the largest power of two not above the segment count, with entrySelector as that
  // power's exponent. 114 segments give 128 and 6, and the range shift written below is 228 - 128
  // = 100.
  uint16_t searchRange = 2, entrySelector = 0;
  while (searchRange * 2 <= segments * 2) {
    searchRange *= 2;
    ++entrySelector;
  }
  Bytes t;
  t.U16(0);
  t.U16(1);
  t.U16(3);
  t.U16(1);
  t.U32(12);
  t.U16(4);
  // 16 bytes of fixed fields, the padding word between the end and start codes included, and four
  // arrays of two bytes a segment.
  t.U16(16 + 8 * segments);
  t.U16(0);
  t.U16(segments * 2);
  t.U16(searchRange);
  t.U16(entrySelector);
  t.U16(segments * 2 - searchRange);
  for (char16_t c : chars) t.U16(c);
  t.U16(0xFFFF);
  t.U16(0);
  for (char16_t c : chars) t.U16(c);
  t.U16(0xFFFF);
  // The delta is added modulo 65536. The space, first in the list, has 1 - 0x20 = 0xFFE1, and 0x20
  // + 0xFFE1 wraps to glyph 1.
  for (size_t g = 0; g < chars.size(); ++g) t.U16(uint16_t(g + 1 - chars[g]));
  // Sends 0xFFFF to glyph 0, as 0xFFFF + 1 wraps to 0.
  t.U16(1);
  for (size_t i = 0; i < segments; ++i) t.U16(0);
  return t;
}

}  // namespace

// 'A' (65) advances 3 pixels and '0' (48) advances 6.
int32_t SyntheticAdvance(char16_t c) { return 3 + c % 5; }

const std::vector<char16_t>& SyntheticCharacters() {
  static const std::vector<char16_t> chars = [] {
    std::vector<char16_t> v;
    for (char16_t c = 0x20; c < 0x7F; ++c) v.push_back(c);
    const char16_t own[] = {0x25A3, 0x25A1, 0x00B1, 0x2202, 0x2192, 0x2212, 0x03C0, 0x221E, 0x1D07, 0x00B2,
                            0x00B0, 0x2032, 0x2033, 0x25CF, 0x25CB, 0x25B7, 0xE003, 0xE004};
    v.insert(v.end(), std::begin(own), std::end(own));
    // The character map needs its segments in ascending order, and the glyph numbers follow from
    // the same order.
    std::sort(v.begin(), v.end());
    return v;
  }();
  return chars;
}

std::vector<uint8_t> BuildSyntheticFont() {
  const std::vector<char16_t>& chars = SyntheticCharacters();
  uint16_t glyphs = uint16_t(chars.size() + 1);  // glyph 0 is the missing-character box
  auto advanceOf = [&](size_t g) { return g == 0 ? 5 : SyntheticAdvance(chars[g - 1]); };
  int32_t maxAdvance = 0;
  for (size_t g = 0; g < glyphs; ++g) maxAdvance = std::max(maxAdvance, advanceOf(g));

  Bytes hmtx;
  for (size_t g = 0; g < glyphs; ++g) {
    hmtx.U16(uint16_t(advanceOf(g) * 64));
    hmtx.U16(0);
  }
  Bytes maxp;
  // Version 0.5 of this table holds nothing but the glyph count, which is enough without outlines.
  maxp.U32(0x00005000);
  maxp.U16(glyphs);

  // Bitmap data: per strike, every glyph as big metrics and byte-aligned rows.
  const size_t strikeCount = std::size(STRIKES);
  Bytes ebdt;
  ebdt.U32(0x00020000);
  std::vector<uint32_t> imageStart(strikeCount);
  std::vector<std::vector<uint32_t>> offsets(strikeCount);
  for (size_t s = 0; s < strikeCount; ++s) {
    const Strike& st = STRIKES[s];
    imageStart[s] = uint32_t(ebdt.b.size());
    for (size_t g = 0; g < glyphs; ++g) {
      // Offsets count from the strike's first glyph. In the first strike glyph 0 takes 8 metric
      // bytes and 7 rows of one byte, so glyph 1 starts at 15.
      offsets[s].push_back(uint32_t(ebdt.b.size()) - imageStart[s]);
      int32_t advance = advanceOf(g);
      int32_t w = BoxWidth(advance);
      int32_t h = st.ascent;
      ebdt.U8(h);
      ebdt.U8(w);
      ebdt.U8(0);          // left bearing
      ebdt.U8(st.ascent);  // top
      ebdt.U8(advance);
      ebdt.U8(0);
      ebdt.U8(0);
      ebdt.U8(st.lineHeight);
      int32_t pitch = (w + 7) / 8;
      for (int32_t row = 0; row < h; ++row)
        for (int32_t k = 0; k < pitch; ++k) {
          int32_t bits = std::min(8, w - 8 * k);
          // The low byte has its top bits set, leftmost pixel first: for 4 pixels, 0xFF00 >> 4 is
          // 0x0FF0, which leaves 0xF0.
          ebdt.U8(uint8_t(0xFF00 >> bits));
        }
    }
    // One offset more than there are glyphs, because a glyph's length is the distance to the next
    // offset.
    offsets[s].push_back(uint32_t(ebdt.b.size()) - imageStart[s]);
  }

  Bytes eblc;
  eblc.U32(0x00020000);
  eblc.U32(uint32_t(strikeCount));
  // An 8-byte header and a 48-byte record for each strike come before the index data: 8 + 48 * 8 =
  // 392.
  size_t arrayStart = 8 + 48 * strikeCount;
  // The array entry, the subtable header and the offsets. This must match what the second loop
  // writes, or the strikes after the first are looked up in the wrong place.
  size_t perStrike = 8 + 8 + 4 * (size_t(glyphs) + 1);
  for (size_t s = 0; s < strikeCount; ++s) {
    const Strike& st = STRIKES[s];
    eblc.U32(uint32_t(arrayStart + s * perStrike));
    eblc.U32(uint32_t(perStrike));
    eblc.U32(1);
    eblc.U32(0);
    for (int dir = 0; dir < 2; ++dir) {
      eblc.U8(st.ascent);
      // The descent is stored as a negative signed byte: 8 - 7 = 1 becomes 0xFF.
      eblc.U8(uint8_t(-(st.lineHeight - st.ascent)));
      eblc.U8(maxAdvance - 1);
      eblc.U8(1);  // caret slope
      eblc.U8(0);
      eblc.U8(0);
      eblc.U8(0);  // min origin side bearing
      eblc.U8(1);  // min advance side bearing
      eblc.U8(st.ascent);
      eblc.U8(uint8_t(-(st.lineHeight - st.ascent)));
      eblc.U8(0);
      eblc.U8(0);
    }
    eblc.U16(0);
    eblc.U16(glyphs - 1);
    eblc.U8(st.ppem);
    eblc.U8(st.ppem);
    eblc.U8(1);     // bit depth
    eblc.U8(0x01);  // horizontal metrics
  }
  for (size_t s = 0; s < strikeCount; ++s) {
    eblc.U16(0);
    eblc.U16(glyphs - 1);
    eblc.U32(8);  // the subtable follows the one-entry array
    eblc.U16(1);  // index format 1: 32-bit offsets
    eblc.U16(6);  // image format 6: big metrics, byte-aligned
    eblc.U32(imageStart[s]);
    for (uint32_t o : offsets[s]) eblc.U32(o);
  }

  struct Table {
    const char* tag;
    std::vector<uint8_t> data;
  };
  // The directory is searched by tag, so the tables stand in ascending byte order, capitals before
  // small letters.
  std::vector<Table> tables = {
      {"EBDT", ebdt.b}, {"EBLC", eblc.b}, {"cmap", CmapTable(chars).b}, {"head", HeadTable(maxAdvance).b},
      {"hhea", HheaTable(glyphs, maxAdvance).b}, {"hmtx", hmtx.b}, {"maxp", maxp.b},
  };
  Bytes font;
  uint16_t n = uint16_t(tables.size());
  // The largest power of two not above the table count: 7 tables give 4 and 2, written as 64, 2
  // and 48.
  uint16_t searchRange = 1, selector = 0;
  while (searchRange * 2 <= n) {
    searchRange *= 2;
    ++selector;
  }
  font.U32(0x00010000);
  font.U16(n);
  font.U16(searchRange * 16);
  font.U16(selector);
  font.U16(n * 16 - searchRange * 16);
  size_t recordStart = font.b.size();
  // The records are reserved first and filled in as each table gets its place.
  font.Zeros(16 * n);
  for (size_t i = 0; i < tables.size(); ++i) {
    font.Pad4();
    size_t at = font.b.size();
    font.b.insert(font.b.end(), tables[i].data.begin(), tables[i].data.end());
    size_t r = recordStart + 16 * i;
    const char* tag = tables[i].tag;
    font.Put32At(r, uint32_t(uint8_t(tag[0])) << 24 | uint32_t(uint8_t(tag[1])) << 16 |
                        uint32_t(uint8_t(tag[2])) << 8 | uint8_t(tag[3]));
    font.Put32At(r + 4, Checksum(tables[i].data));
    font.Put32At(r + 8, uint32_t(at));
    // The length leaves out the padding that aligns the next table.
    font.Put32At(r + 12, uint32_t(tables[i].data.size()));
  }
  font.Pad4();
  return font.b;
}

const std::string& SyntheticFontPath() {
  // The first call writes the file; later calls only return its path.
  static const std::string path = [] {
    const char* dir = std::getenv("TMPDIR");
    // The process number keeps test programs running at the same time from sharing a file.
    std::string p = std::string(dir && *dir ? dir : "/tmp") + "/devicefw-eqw-synthetic-" +
                    std::to_string(::getpid()) + ".ttf";
    std::vector<uint8_t> bytes = BuildSyntheticFont();
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return p;
  }();
  return path;
}

const std::string& InstallSyntheticFont() {
  const std::string& path = SyntheticFontPath();
  // All paths are set before the restart, so the fresh engine starts with them.
  for (int32_t face = FACE_REGULAR; face <= FACE_MONO; ++face) SetFontFilePath(face, path.c_str());
  RestartFontEngine();
  return path;
}

void RemoveSyntheticFont() {
  for (int32_t face = FACE_REGULAR; face <= FACE_MONO; ++face) SetFontFilePath(face, nullptr);
  RestartFontEngine();
}

namespace {

// Every test of this program lays out on the synthetic font.
class SyntheticFontEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { InstallSyntheticFont(); }
  void TearDown() override {
    // The engine lets go of the font before its file is deleted.
    RemoveSyntheticFont();
    std::remove(SyntheticFontPath().c_str());
  }
};

// Registers during static initialization, before the tests run. GoogleTest takes ownership of the
// environment, so nothing here deletes it.
[[maybe_unused]] ::testing::Environment* const g_fontEnvironment =
    ::testing::AddGlobalTestEnvironment(new SyntheticFontEnvironment);

}  // namespace

}  // namespace eqwtest
