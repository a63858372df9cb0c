// The settings block of the app state files, read back by a struct reader (oracles/settings_block.py).
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fstream>

#include <gtest/gtest.h>

#include "core/memory.h"
#include "numbers/settingsblock.h"
#include "tests/support/oracle.h"

namespace {

// The table reaches these members by byte offset, so their types must match the entry kinds: a bit
// field reads from a 32-bit word, a string entry follows a pointer, and a two-string entry follows
// two adjacent pointers.
struct Live {
  uint32_t flags;
  uint32_t digits;
  const char16_t* name;
  const char16_t* pair[2];
};

TEST(SettingsBlock, SerialisesWordsBitFieldsAndStrings) {
  const Live live{0xABCD1235u, 11, u"Plot \u03B8", {nullptr, u"X"}};
  // Bit fields are taken from the low end of the word and continue where the last one stopped,
  // even with other entries between them: 4 + 8 + 20 bits use up 0xABCD1235.
  const SettingsFieldEntry table[] = {
      {SETTINGS_FIELD_BITS, 4, offsetof(Live, flags)},   // 0x5
      {SETTINGS_FIELD_BITS, 8, offsetof(Live, flags)},   // 0x23
      {SETTINGS_FIELD_WORD, 0, offsetof(Live, digits)},
      {SETTINGS_FIELD_STRING, 0, offsetof(Live, name)},
      {SETTINGS_FIELD_BITS, 20, offsetof(Live, flags)},  // 0xABCD1
      {SETTINGS_FIELD_TWO_STRINGS, 0, offsetof(Live, pair)},
  };
  SettingsBlock block;
  block.tag = 0x53455421;
  block.table = table;
  block.tableCount = 6;
  block.live = &live;
  uint8_t* buffer = nullptr;
  uint32_t length = 0;
  ASSERT_EQ(SettingsBlockSerialize(&block, &buffer, &length), 1);
  // 12 + 4 × 4 words + "Plot θ" (7 units) + absent (1) + "X" (2), two bytes each.
  EXPECT_EQ(length, 12u + 16u + 2u * (7 + 1 + 2));
  const std::string file = testsupport::TempCaseFile("settingsblock");
  // The temporary stream closes at the end of this statement, so the bytes are on disk before the
  // script reads them.
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(buffer), length);
  MemFree(buffer);
  auto r = testsupport::RunOracle("tests/numbers/oracles/settings_block.py", file);
  std::remove(file.c_str());
  EXPECT_EQ(r.exitCode, 0) << r.output;
  // The null pointer in pair reads back as an empty string, so absent and empty look alike.
  EXPECT_EQ(r.output, "tag 1397052449\nwords 5 35 11 703697\nstring 'Plot θ'\nstring ''\nstring 'X'\n");

  // Nothing in the table: the three counts only.
  SettingsBlock empty;
  empty.tag = 7;
  ASSERT_EQ(SettingsBlockSerialize(&empty, &buffer, &length), 1);
  EXPECT_EQ(length, 12u);
  // The tag comes first, low byte first.
  const uint8_t expect[12] = {7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(buffer, expect, 12), 0);
  MemFree(buffer);
}

}  // namespace
