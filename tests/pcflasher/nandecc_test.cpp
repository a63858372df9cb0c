// The dispatcher: the codes of known sectors, where each type writes in its slot, and the coder set-up.
#include "tools/pcflasher/nand/nandecc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>

#include "nandsectors.h"
#include "tools/pcflasher/nand/nandhamming.h"
#include "tools/pcflasher/nand/nandrs.h"

using nandtest::Bytes;
using nandtest::Hex;

namespace {

enum class Sector { kErased, kZero, kFirstBit, kLastByteOne };

Bytes Make(Sector kind) {
  Bytes s(NAND_SECTOR_SIZE, kind == Sector::kErased ? 0xFF : 0x00);
  if (kind == Sector::kFirstBit) s[0] = 0x01;
  if (kind == Sector::kLastByteOne) s[511] = 0x01;
  return s;
}

// A slot of 32 bytes, none 0xFF, so that kept and written bytes tell apart.
Bytes PatternSlot() {
  Bytes slot(32);
  for (size_t i = 0; i < slot.size(); ++i) slot[i] = static_cast<uint8_t>(0x30 + 7 * i);
  return slot;
}

class NandEccTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(InitNandRsCoders(), 0); }
  void TearDown() override { FreeNandRsCoders(); }
};

TEST_F(NandEccTest, KnownSectorsGetTheirCodes) {
  struct Case {
    uint16_t type;
    Sector sector;
    int offset;
    std::string code;
  };
  const Case cases[] = {
      {NAND_ECC_SAMSUNG_4BIT_ECC2, Sector::kErased, 8, "ffffffffffffff"},
      {NAND_ECC_SAMSUNG_8BIT, Sector::kErased, 0, "ffffffffffffffffffffffffff"},
      {NAND_ECC_SAMSUNG_4BIT, Sector::kZero, 8, "00000000000000"},
      {NAND_ECC_SAMSUNG_4BIT_ECC2, Sector::kZero, 8, "2813cc3996ac7f"},
      {NAND_ECC_SAMSUNG_8BIT, Sector::kZero, 0, "ef512e09ed939ac29779e524b5"},
      {NAND_ECC_SAMSUNG_2BIT, Sector::kFirstBit, 0, "aaaaaa"},
      {NAND_ECC_WINBOND_4BIT, Sector::kLastByteOne, 6, "049081b597c778893519"},
      {NAND_ECC_WINBOND_4BIT, Sector::kZero, 6, "00000000000000000000"},
      // Even parities everywhere: the inverted codes are all ones, the Winbond 2-bit code all zeros.
      {NAND_ECC_TOSHIBA_2BIT, Sector::kErased, 8, "ffffff5a5affffff"},
      {NAND_ECC_TOSHIBA_2BIT, Sector::kZero, 8, "ffffff5a5affffff"},
      {NAND_ECC_SAMSUNG_2BIT, Sector::kErased, 0, "ffffff"},
      {NAND_ECC_SAMSUNG_2BIT, Sector::kZero, 0, "ffffff"},
      {NAND_ECC_WINBOND_2BIT, Sector::kErased, 8, "0000005a5a000000"},
      {NAND_ECC_WINBOND_2BIT, Sector::kZero, 8, "0000005a5a000000"},
  };
  for (const Case& c : cases) {
    const Bytes sector = Make(c.sector);
    Bytes slot(32, 0x5A);  // bytes 11 and 12 lie between the 2-bit halves and keep it
    ASSERT_EQ(EncodeNandEcc(sector.data(), slot.data(), c.type), NAND_ECC_OK);
    EXPECT_EQ(Hex(slot.data() + c.offset, c.code.size() / 2), c.code)
        << "type 0x" << std::hex << c.type << " sector " << static_cast<int>(c.sector);
  }
}

TEST_F(NandEccTest, EachTypeWritesOnlyItsBytes) {
  struct Case {
    uint16_t type;
    std::set<int> written;
  };
  auto range = [](int from, int to) {
    std::set<int> s;
    for (int i = from; i <= to; ++i) s.insert(i);
    return s;
  };
  auto join = [](std::set<int> a, const std::set<int>& b) {
    a.insert(b.begin(), b.end());
    return a;
  };
  const Case cases[] = {
      {NAND_ECC_TOSHIBA_2BIT, join(range(8, 10), range(13, 15))},
      {NAND_ECC_TOSHIBA_4BIT, range(6, 15)},
      {NAND_ECC_TOSHIBA_4BIT_ECC2, range(6, 15)},
      {NAND_ECC_SAMSUNG_2BIT, join(range(0, 2), {11})},
      {NAND_ECC_SAMSUNG_4BIT, range(8, 15)},
      {NAND_ECC_SAMSUNG_4BIT_ECC2, range(8, 15)},
      {NAND_ECC_SAMSUNG_8BIT, range(0, 12)},
      {NAND_ECC_WINBOND_2BIT, join(range(8, 10), range(13, 15))},
      {NAND_ECC_WINBOND_4BIT, range(4, 15)},
      {NAND_ECC_SIGMATEL_4BIT, range(0, 8)},
      {NAND_ECC_SIGMATEL_8BIT, range(0, 17)},
  };
  std::mt19937_64 rng(0x5107);
  for (const Case& c : cases) {
    const Bytes sector = nandtest::RandomBytes(rng, NAND_SECTOR_SIZE);
    const Bytes before = PatternSlot();
    Bytes slot = before;
    ASSERT_EQ(EncodeNandEcc(sector.data(), slot.data(), c.type), NAND_ECC_OK);
    for (int i = 0; i < static_cast<int>(slot.size()); ++i) {
      if (c.written.count(i)) continue;
      EXPECT_EQ(slot[i], before[i]) << "type 0x" << std::hex << c.type << " byte " << std::dec << i;
    }
    // Every named byte is the encoder's: a second pattern gives the same bytes there.
    Bytes other(32, 0xFF);
    ASSERT_EQ(EncodeNandEcc(sector.data(), other.data(), c.type), NAND_ECC_OK);
    for (int i : c.written) {
      if (c.type == NAND_ECC_WINBOND_4BIT && (i == 4 || i == 5)) continue;  // covers bytes 0 to 3 as well
      EXPECT_EQ(slot[i], other[i]) << "type 0x" << std::hex << c.type << " byte " << std::dec << i;
    }
  }
}

TEST_F(NandEccTest, SlotRulesOfTheFixedBytes) {
  std::mt19937_64 rng(0x51075);
  const Bytes sector = nandtest::RandomBytes(rng, NAND_SECTOR_SIZE);
  for (uint16_t type : {NAND_ECC_SAMSUNG_4BIT, NAND_ECC_SAMSUNG_4BIT_ECC2}) {
    Bytes slot = PatternSlot();
    ASSERT_EQ(EncodeNandEcc(sector.data(), slot.data(), type), NAND_ECC_OK);
    EXPECT_EQ(slot[15], 0x00) << std::hex << type;
    // The remainder's shift leaves the low 3 bits clear; the erased-sector mask sets them.
    EXPECT_EQ(slot[14] & 0x07, type == NAND_ECC_SAMSUNG_4BIT ? 0 : 7) << std::hex << type;
  }
  Bytes slot = PatternSlot();
  ASSERT_EQ(EncodeNandEcc(sector.data(), slot.data(), NAND_ECC_SAMSUNG_2BIT), NAND_ECC_OK);
  EXPECT_EQ(slot[11], 0xFF);

  // Winbond 4-bit: bytes 4 and 5 are the slot code of the slot with those two bytes erased.
  slot = PatternSlot();
  ASSERT_EQ(EncodeNandEcc(sector.data(), slot.data(), NAND_ECC_WINBOND_4BIT), NAND_ECC_OK);
  Bytes erased(slot.begin(), slot.begin() + 16);
  erased[4] = erased[5] = 0xFF;
  uint8_t code[2];
  WinbondSlotHammingCode(erased.data(), code);
  EXPECT_EQ(slot[4], code[0]);
  EXPECT_EQ(slot[5], code[1]);

  // The 2-bit halves: the first 256 bytes go to bytes 13 to 15, the second to bytes 8 to 10.
  struct Half {
    uint16_t type;
    void (*code)(const uint8_t*, uint8_t*);
  };
  for (const Half& h : {Half{NAND_ECC_TOSHIBA_2BIT, SmartMediaHammingCode}, Half{NAND_ECC_WINBOND_2BIT, Winbond22BitHammingCode}}) {
    slot = PatternSlot();
    ASSERT_EQ(EncodeNandEcc(sector.data(), slot.data(), h.type), NAND_ECC_OK);
    uint8_t first[3], second[3];
    h.code(sector.data(), first);
    h.code(sector.data() + 256, second);
    ASSERT_NE(Hex(first, 3), Hex(second, 3));
    EXPECT_EQ(Hex(slot.data() + 13, 3), Hex(first, 3)) << std::hex << h.type;
    EXPECT_EQ(Hex(slot.data() + 8, 3), Hex(second, 3)) << std::hex << h.type;
  }
}

TEST_F(NandEccTest, ToshibaFourBitAndEcc2AreOneCode) {
  std::mt19937_64 rng(0x7051);
  const Bytes sector = nandtest::RandomBytes(rng, NAND_SECTOR_SIZE);
  Bytes a(16, 0xFF), b(16, 0xFF);
  ASSERT_EQ(EncodeNandEcc(sector.data(), a.data(), NAND_ECC_TOSHIBA_4BIT), NAND_ECC_OK);
  ASSERT_EQ(EncodeNandEcc(sector.data(), b.data(), NAND_ECC_TOSHIBA_4BIT_ECC2), NAND_ECC_OK);
  EXPECT_EQ(a, b);
}

TEST_F(NandEccTest, UnknownTypesWriteNothing) {
  const Bytes sector = Make(Sector::kFirstBit);
  for (uint16_t type : {0x002, 0x003, 0x103, 0x105, 0x202, 0x204, 0x300, 0x400, 0x404, 0x0FFF, 0xFFFF}) {
    Bytes slot = PatternSlot();
    EXPECT_NE(EncodeNandEcc(sector.data(), slot.data(), type), NAND_ECC_OK) << std::hex << type;
    EXPECT_EQ(slot, PatternSlot()) << std::hex << type;
  }
  // Metadata has a code of its own only on Sigmatel chips.
  for (uint16_t type : {NAND_ECC_TOSHIBA_4BIT, NAND_ECC_SAMSUNG_4BIT, NAND_ECC_WINBOND_4BIT, uint16_t{0x400}}) {
    Bytes slot = PatternSlot();
    EXPECT_NE(EncodeNandMetadataEcc(sector.data(), slot.data(), type), NAND_ECC_OK) << std::hex << type;
    EXPECT_EQ(slot, PatternSlot()) << std::hex << type;
  }
}

TEST_F(NandEccTest, MetadataCodesTakeNineBytes) {
  std::mt19937_64 rng(0x3e7a);
  const Bytes metadata = nandtest::RandomBytes(rng, NAND_METADATA_SIZE_8BIT);
  for (uint16_t type : {NAND_ECC_SIGMATEL_4BIT, NAND_ECC_SIGMATEL_8BIT}) {
    Bytes slot = PatternSlot();
    ASSERT_EQ(EncodeNandMetadataEcc(metadata.data(), slot.data(), type), NAND_ECC_OK);
    EXPECT_TRUE(std::equal(slot.begin() + 9, slot.end(), PatternSlot().begin() + 9)) << std::hex << type;
  }
  // The 4-bit metadata is 19 bytes: what follows them doesn't count.
  Bytes longer = metadata, a = PatternSlot(), b = PatternSlot();
  longer[NAND_METADATA_SIZE_4BIT] ^= 0x5A;
  ASSERT_EQ(EncodeNandMetadataEcc(metadata.data(), a.data(), NAND_ECC_SIGMATEL_4BIT), NAND_ECC_OK);
  ASSERT_EQ(EncodeNandMetadataEcc(longer.data(), b.data(), NAND_ECC_SIGMATEL_4BIT), NAND_ECC_OK);
  EXPECT_EQ(a, b);
}

TEST(NandRsCoderSetup, SigmatelTypesNeedTheCoders) {
  FreeNandRsCoders();
  const Bytes sector = Make(Sector::kFirstBit);
  for (uint16_t type : {NAND_ECC_SIGMATEL_4BIT, NAND_ECC_SIGMATEL_8BIT}) {
    Bytes slot = PatternSlot();
    EXPECT_EQ(EncodeNandEcc(sector.data(), slot.data(), type), NAND_ECC_CODERS_NOT_BUILT);
    EXPECT_EQ(EncodeNandMetadataEcc(sector.data(), slot.data(), type), NAND_ECC_CODERS_NOT_BUILT);
    EXPECT_EQ(slot, PatternSlot());
  }
  // The other vendors' codes need no set-up.
  Bytes slot = PatternSlot();
  EXPECT_EQ(EncodeNandEcc(sector.data(), slot.data(), NAND_ECC_TOSHIBA_4BIT), NAND_ECC_OK);
}

TEST(NandRsCoderSetup, FieldPolynomialsThatAreNotPrimitiveFail) {
  struct Case {
    unsigned first, second;
    int result;
  };
  const Case cases[] = {
      {0x211, 0x211, 0},
      {0x201, 0x211, -1},  // x^9 + 1 has the factor x + 1
      {0x210, 0x211, -1},  // no constant term: x has no inverse
      {0x203, 0x211, -1},  // irreducible, but x has order 73: it comes back to 1 before 511 steps
      {0x411, 0x211, -1},  // degree 10
      {0x111, 0x211, -1},  // degree 8
      {0x211, 0x203, -2},
      {0x211, 0x201, -2},
      {0x203, 0x203, -1},  // one bad polynomial for both stops at the first
  };
  const Bytes sector = Make(Sector::kFirstBit);
  for (const Case& c : cases) {
    EXPECT_EQ(InitNandRsCodersWithFieldPolys(c.first, c.second), c.result) << std::hex << c.first << " " << c.second;
    // A failed set-up leaves no coder behind.
    Bytes slot = PatternSlot();
    const int expected = c.result == 0 ? NAND_ECC_OK : NAND_ECC_CODERS_NOT_BUILT;
    EXPECT_EQ(EncodeNandEcc(sector.data(), slot.data(), NAND_ECC_SIGMATEL_4BIT), expected);
    EXPECT_EQ(EncodeNandEcc(sector.data(), slot.data(), NAND_ECC_SIGMATEL_8BIT), expected);
  }
  // Set-up again over built coders, and release twice, leave nothing behind (the ASan build checks).
  EXPECT_EQ(InitNandRsCoders(), 0);
  EXPECT_EQ(InitNandRsCoders(), 0);
  FreeNandRsCoders();
  FreeNandRsCoders();
}

TEST(NandRsCoderSetup, GaloisTenGeneratorsAreTheListedOnes) {
  // Highest coefficient first after the leading 1.
  const int toshibaLog[8] = {540, 385, 398, 607, 407, 403, 567, 36};
  const int winbond[8] = {0x019, 0x2D3, 0x292, 0x235, 0x292, 0x2D3, 0x019, 0x001};
  const int winbondLog[8] = {24, 376, 896, 589, 896, 376, 24, 0};
  NandRsCoder<10> toshiba, winbondCoder;
  ASSERT_TRUE(BuildNandRsCoder<10>(0x409, 1, 8, toshiba));
  ASSERT_TRUE(BuildNandRsCoder<10>(0x409, 508, 8, winbondCoder));
  EXPECT_EQ(toshiba.generatorLog[8], 0);
  EXPECT_EQ(winbondCoder.generatorLog[8], 0);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(toshiba.generatorLog[7 - i], toshibaLog[i]) << i;
    EXPECT_EQ(winbondCoder.generatorLog[7 - i], winbondLog[i]) << i;
    EXPECT_EQ(winbondCoder.antilog[winbondLog[i]], winbond[i]) << i;
  }
}

TEST(NandRsCoderSetup, ParametersOutOfRangeBuildNoCoder) {
  struct Case {
    int firstRoot, nroots;
    bool built;
  };
  const Case cases[] = {{1, 8, true}, {1, 16, true}, {510, 1, true}, {1, 0, false}, {1, 17, false}, {-1, 8, false}, {511, 8, false}};
  for (const Case& c : cases) {
    NandRsCoder<9> coder;
    EXPECT_EQ(BuildNandRsCoder<9>(0x211, c.firstRoot, c.nroots, coder), c.built) << c.firstRoot << " " << c.nroots;
  }
}

}  // namespace
