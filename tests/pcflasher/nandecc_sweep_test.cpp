// Seeded sweeps of random sectors against independent oracles: a general Reed-Solomon library for the
// Reed-Solomon codes, Python written from the parity definitions for the BCH and Hamming codes.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "nandsectors.h"
#include "tests/support/oracle.h"
#include "tools/pcflasher/nand/nandbch.h"
#include "tools/pcflasher/nand/nandecc.h"
#include "tools/pcflasher/nand/nandhamming.h"

extern "C" {  // the library's header declares C functions without saying so
#include <fec.h>
}

using nandtest::Bytes;
using nandtest::Hex;

namespace {

// A trailing newline adds no empty entry, while a blank line in the middle keeps its place, so
// reply i still belongs to case i.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Runs an oracle over the case lines; its reply has one line per case.
std::vector<std::string> AskOracle(const std::string& script, const std::vector<std::string>& cases) {
  // If the script path has no slash, rfind gives npos, adding 1 wraps to 0, and the whole string
  // is used as the name.
  const std::string file = testsupport::TempCaseFile(script.substr(script.rfind('/') + 1));
  {
    // The inner scope closes the stream, which flushes the cases to disk before the oracle opens
    // the file.
    std::ofstream out(file);
    for (const auto& c : cases) out << c << "\n";
  }
  const testsupport::OracleResult r = testsupport::RunOracle(script, file);
  std::remove(file.c_str());
  EXPECT_EQ(r.exitCode, 0) << r.output;
  std::vector<std::string> lines = Lines(r.output);
  // This check doesn't stop the test, so the resize below keeps the callers' indexing in range: a
  // missing reply becomes an empty string and then fails its own comparison.
  EXPECT_EQ(lines.size(), cases.size()) << r.output.substr(0, 400);
  lines.resize(cases.size());
  return lines;
}

// The Sigmatel codes need the coders that SetUp builds. A failed build is fatal there, so the test
// body doesn't run without them.
class NandEccSweep : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(InitNandRsCoders(), 0); }
  void TearDown() override { FreeNandRsCoders(); }

  // Returns the whole slot, since each type writes at its own offset: callers read from byte 6 for
  // the GF(2^10) codes, byte 8 for the 53-bit BCH and byte 0 for the 104-bit one. The check is
  // EXPECT because ASSERT can't be used in a function that returns a value.
  Bytes Encode(const Bytes& sector, uint16_t type) {
    Bytes slot(32, 0xFF);
    EXPECT_EQ(EncodeNandEcc(sector.data(), slot.data(), type), NAND_ECC_OK);
    return slot;
  }
};

// libfec coders, released at the end of each test.
struct FecCoder {
  void* rs;
  // The literal 1 is libfec's primitive-element step, so the generator's roots are consecutive
  // powers starting at fcr. libfec returns null for parameters it rejects, which is why each test
  // checks rs before encoding.
  FecCoder(int symsize, int poly, int fcr, int nroots, int pad) : rs(init_rs_int(symsize, poly, fcr, 1, nroots, pad)) {}
  ~FecCoder() { free_rs_int(rs); }
};

// The GF(2^10) codes with libfec: Toshiba takes each byte as its symbol and stores parity[0] (the
// highest cell) first as one 80-bit big-endian string; Winbond takes (b << 2) XOR (b >> 5) and stores
// the cell form u XOR (u >> 7) of the coefficient of x^j (parity[7 - j]) in bits 10j to 10j + 9, little-endian.
TEST_F(NandEccSweep, GaloisTenReedSolomonMatchesLibfec) {
  // One row per way of mapping bytes to symbols and packing parity. The lambdas capture nothing,
  // so they convert to plain function pointers.
  struct Form {
    int firstRoot;
    unsigned (*symbol)(uint8_t);
    void (*pack)(const unsigned* parity, uint8_t* out);
    std::vector<uint16_t> types;
  };
  const Form forms[] = {
      {1, [](uint8_t b) { return unsigned{b}; },
       [](const unsigned* parity, uint8_t* out) {
         // Eight symbols of 10 bits make 80 bits, too many for a 64-bit integer. The first byte
         // out is bits 72 to 79, the top of parity[0].
         unsigned __int128 bits = 0;
         for (int j = 0; j < 8; ++j) bits = (bits << 10) | parity[j];
         for (int i = 0; i < 10; ++i) out[i] = static_cast<uint8_t>(bits >> (8 * (9 - i)));
       },
       {NAND_ECC_TOSHIBA_4BIT, NAND_ECC_TOSHIBA_4BIT_ECC2}},
      {508, [](uint8_t b) { return unsigned((b << 2) ^ (b >> 5)); },
       [](const unsigned* parity, uint8_t* out) {
         unsigned __int128 bits = 0;
         // The cell form stays within 10 bits, so neighbouring cells don't overlap. For a sector
         // whose last byte is 1 and the rest zero, the symbol is 4: the constant coefficient 0x001
         // gives cell 0x004 and first byte 0x04, then 0x019 times 4 gives 0x064 in bits 10 to 19,
         // which makes the second byte 0x90.
         for (int j = 0; j < 8; ++j) bits |= static_cast<unsigned __int128>(parity[7 - j] ^ (parity[7 - j] >> 7)) << (10 * j);
         for (int i = 0; i < 10; ++i) out[i] = static_cast<uint8_t>(bits >> (8 * i));
       },
       {NAND_ECC_WINBOND_4BIT}},
  };
  const uint64_t seed = nandtest::SweepSeed(0x70511ba);
  std::mt19937_64 rng(seed);
  for (const Form& f : forms) {
    // The full code length is 1023 symbols; taking off 8 parity symbols and 503 padding symbols
    // leaves the 512 data symbols, one per sector byte.
    FecCoder fec(10, 0x409, f.firstRoot, 8, 503);
    ASSERT_NE(fec.rs, nullptr);
    for (int n = 0; n < nandtest::SweepCases(); ++n) {
      const Bytes sector = nandtest::RandomBytes(rng, NAND_SECTOR_SIZE);
      unsigned data[512], parity[8];
      for (int i = 0; i < 512; ++i) data[i] = f.symbol(sector[i]);
      encode_rs_int(fec.rs, data, parity);
      uint8_t want[10];
      f.pack(parity, want);
      // Types in one row share a code, so each must match the same ten bytes.
      for (uint16_t type : f.types) {
        ASSERT_EQ(Hex(Encode(sector, type).data() + 6, 10), Hex(want, 10))
            << "type 0x" << std::hex << type << std::dec << " case " << n << " seed " << seed;
      }
    }
  }
}

TEST_F(NandEccSweep, SigmatelReedSolomonMatchesLibfec) {
  // symbols is the bit count divided by 9 and rounded up: 512 bytes are 4096 bits, hence 456
  // symbols with the last 8 bits zero. nroots belongs to the use and not just to the type: 8-bit
  // metadata has 8 roots where the 8-bit sector has 16.
  struct Use {
    uint16_t type;
    bool metadata;
    int bytes, symbols, nroots;
  };
  const Use uses[] = {
      {NAND_ECC_SIGMATEL_4BIT, false, 512, 456, 8},
      {NAND_ECC_SIGMATEL_8BIT, false, 512, 456, 16},
      {NAND_ECC_SIGMATEL_4BIT, true, 19, 17, 8},
      {NAND_ECC_SIGMATEL_8BIT, true, 65, 58, 8},
  };
  const uint64_t seed = nandtest::SweepSeed(0x5167);
  std::mt19937_64 rng(seed);
  for (const Use& u : uses) {
    // The padding shortens the 511-symbol code to the data at hand, for example 511 - 8 - 456 = 47
    // for the 4-bit sector.
    FecCoder fec(9, 0x211, 1, u.nroots, 511 - u.nroots - u.symbols);
    ASSERT_NE(fec.rs, nullptr);
    for (int n = 0; n < nandtest::SweepCases(); ++n) {
      const Bytes input = nandtest::RandomBytes(rng, u.bytes);
      // Least significant bit first, both ways.
      std::vector<unsigned> data(u.symbols, 0), parity(u.nroots);
      // Symbols straddle bytes: bit 9 of the input is bit 1 of byte 1 and becomes bit 0 of symbol
      // 1. Bits past the input stay zero from the vector's initial fill.
      for (int b = 0; b < u.bytes * 8; ++b) data[b / 9] |= ((input[b / 8] >> (b % 8)) & 1u) << (b % 9);
      encode_rs_int(fec.rs, data.data(), parity.data());
      // nroots is a multiple of 8 in every row, so the division is exact: 9 bytes for 8 roots, 18
      // for 16.
      Bytes want(u.nroots * 9 / 8, 0);
      for (int b = 0; b < u.nroots * 9; ++b) want[b / 8] |= static_cast<uint8_t>(((parity[b / 9] >> (b % 9)) & 1u) << (b % 8));

      Bytes slot(32, 0xFF);
      const int result = u.metadata ? EncodeNandMetadataEcc(input.data(), slot.data(), u.type)
                                    : EncodeNandEcc(input.data(), slot.data(), u.type);
      ASSERT_EQ(result, NAND_ECC_OK);
      ASSERT_EQ(Hex(slot.data(), want.size()), Hex(want))
          << "type 0x" << std::hex << u.type << (u.metadata ? " metadata" : " sector") << std::dec << " case " << n
          << " seed " << seed;
    }
  }
}

// A sector whose only non-zero byte is the last gives that symbol times the generator's lower
// coefficients; the oracle takes them from the listed generators after checking them against the roots.
TEST_F(NandEccSweep, ReedSolomonGeneratorsAreTheListedOnes) {
  std::vector<std::string> cases;
  // Starts at 1 because a zero byte would give an all-zero code. Each byte adds two cases, so byte
  // b has its Toshiba reply at 2 * (b - 1) and its Winbond reply right after it.
  for (int b = 1; b < 256; ++b) {
    cases.push_back("toshiba " + std::to_string(b));
    cases.push_back("winbond " + std::to_string(b));
  }
  const std::vector<std::string> want = AskOracle("tests/pcflasher/oracles/nand_rs10_generators.py", cases);
  for (int b = 1; b < 256; ++b) {
    Bytes sector(NAND_SECTOR_SIZE, 0x00);
    sector[511] = static_cast<uint8_t>(b);
    EXPECT_EQ(Hex(Encode(sector, NAND_ECC_TOSHIBA_4BIT).data() + 6, 10), want[2 * (b - 1)]) << "byte " << b;
    EXPECT_EQ(Hex(Encode(sector, NAND_ECC_WINBOND_4BIT).data() + 6, 10), want[2 * (b - 1) + 1]) << "byte " << b;
  }
}

// The shift register one bit at a time, as the polynomial division is written.
template <int N>
unsigned __int128 BitSerialBch(const Bytes& sector, unsigned __int128 g) {
  const unsigned __int128 mask = (static_cast<unsigned __int128>(1) << N) - 1;
  unsigned __int128 r = 0;
  for (uint8_t byte : sector) {
    for (int bit = 7; bit >= 0; --bit) {
      // Comparing the message bit with the register's top bit feeds the message in at the high
      // end, so no N zero bits have to be appended after the sector.
      const bool feedback = ((r >> (N - 1)) & 1) != ((byte >> bit) & 1);
      r = (r << 1) & mask;
      // The mask drops the generator's leading x^N term, which the shift above has already
      // cancelled.
      if (feedback) r ^= g & mask;
    }
  }
  return r;
}

TEST_F(NandEccSweep, BchIsThePolynomialRemainder) {
  const uint64_t seed = nandtest::SweepSeed(0xbc4);
  std::mt19937_64 rng(seed);
  // The 0xFF sector must stay first: the masks below are taken from the replies at index 0 and 1.
  std::vector<Bytes> sectors{Bytes(NAND_SECTOR_SIZE, 0xFF)};
  for (int n = 0; n < nandtest::SweepCases(); ++n) sectors.push_back(nandtest::RandomBytes(rng, NAND_SECTOR_SIZE));
  std::vector<std::string> cases;
  for (const Bytes& s : sectors) {
    cases.push_back("53 " + Hex(s));
    cases.push_back("104 " + Hex(s));
  }
  const std::vector<std::string> want = AskOracle("tests/pcflasher/oracles/nand_bch.py", cases);

  // The erased-sector masks are the NOT of the 0xFF sector's code.
  auto inverted = [](const std::string& hex) {
    Bytes b;
    // The cast keeps the low byte of the inverted int: "d7" is 215, its NOT is -216, and that
    // becomes 0x28, the first byte of the 53-bit mask.
    for (size_t i = 0; i + 1 < hex.size(); i += 2) b.push_back(static_cast<uint8_t>(~std::stoi(hex.substr(i, 2), nullptr, 16)));
    return b;
  };
  const Bytes mask53 = inverted(want[0]), mask104 = inverted(want[1]);
  EXPECT_EQ(Hex(mask53), "2813cc3996ac7f");
  EXPECT_EQ(Hex(mask104), "ef512e09ed939ac29779e524b5");

  // Both generators include their leading term, bit 53 here and bit 104 below. The second is
  // joined from two halves because C++ has no 128-bit literal.
  const unsigned __int128 g53 = 0x3CF650C4FC8BFDull;
  const unsigned __int128 g104 = (static_cast<unsigned __int128>(0x115F914E07Bull) << 64) | 0x0C138741C5C4FB23ull;
  for (size_t n = 0; n < sectors.size(); ++n) {
    const Bytes& s = sectors[n];
    const std::string where = "case " + std::to_string(n) + " seed " + std::to_string(seed);
    uint8_t c53[7], c104[13];
    Bch53Code(s.data(), c53);
    Bch104Code(s.data(), c104);
    ASSERT_EQ(Hex(c53, 7), want[2 * n]) << where;
    ASSERT_EQ(Hex(c104, 13), want[2 * n + 1]) << where;

    uint8_t serial53[7], serial104[13];
    // The shift by 3 left-aligns 53 bits in 7 bytes, leaving the last three bits clear; 104 bits
    // fill 13 bytes exactly. Both are then written highest byte first.
    const unsigned __int128 r53 = BitSerialBch<53>(s, g53) << 3, r104 = BitSerialBch<104>(s, g104);
    for (int i = 0; i < 7; ++i) serial53[i] = static_cast<uint8_t>(r53 >> (8 * (6 - i)));
    for (int i = 0; i < 13; ++i) serial104[i] = static_cast<uint8_t>(r104 >> (8 * (12 - i)));
    ASSERT_EQ(Hex(c53, 7), Hex(serial53, 7)) << where;
    ASSERT_EQ(Hex(c104, 13), Hex(serial104, 13)) << where;

    // Through the dispatcher: 4-bit plain, ECC2 and 8-bit masked.
    Bytes masked53(c53, c53 + 7), masked104(c104, c104 + 13);
    // For the 0xFF sector this XOR turns the code into all 0xFF, so an erased sector matches its
    // erased slot.
    for (int i = 0; i < 7; ++i) masked53[i] ^= mask53[i];
    for (int i = 0; i < 13; ++i) masked104[i] ^= mask104[i];
    ASSERT_EQ(Hex(Encode(s, NAND_ECC_SAMSUNG_4BIT).data() + 8, 7), want[2 * n]) << where;
    ASSERT_EQ(Hex(Encode(s, NAND_ECC_SAMSUNG_4BIT_ECC2).data() + 8, 7), Hex(masked53)) << where;
    ASSERT_EQ(Hex(Encode(s, NAND_ECC_SAMSUNG_8BIT).data(), 13), Hex(masked104)) << where;
  }
}

// name is the word that tells the oracle which code is meant, size is the block length in bytes,
// and codeBytes is how much of the output counts.
struct HammingKind {
  const char* name;
  size_t size, codeBytes;
  void (*code)(const uint8_t*, uint8_t*);
};

const HammingKind kHammingKinds[] = {
    {"sm", 256, 3, SmartMediaHammingCode},
    {"samsung", 512, 3, Samsung2BitHammingCode},
    {"wb22", 256, 3, Winbond22BitHammingCode},
    {"slot16", 16, 2, WinbondSlotHammingCode},
};

std::string CodeOf(const HammingKind& k, const Bytes& block) {
  // Three bytes hold the longest code in the table; for the two-byte slot code the third is left
  // unset and isn't read.
  uint8_t code[3];
  k.code(block.data(), code);
  return Hex(code, k.codeBytes);
}

TEST(NandEccSweepHamming, CodesMatchTheParityDefinitions) {
  const uint64_t seed = nandtest::SweepSeed(0x4a33);
  std::mt19937_64 rng(seed);
  // The two lists grow in step across all kinds, so a single oracle run serves them all and index
  // i pairs a reply with its code.
  std::vector<std::string> cases, got;
  for (const HammingKind& k : kHammingKinds) {
    for (int n = 0; n < nandtest::SweepCases(); ++n) {
      const Bytes block = nandtest::RandomBytes(rng, k.size);
      cases.push_back(std::string(k.name) + " " + Hex(block));
      got.push_back(CodeOf(k, block));
    }
  }
  const std::vector<std::string> want = AskOracle("tests/pcflasher/oracles/nand_hamming.py", cases);
  for (size_t i = 0; i < cases.size(); ++i) {
    // Only the kind's name is printed, cutting off the long hex block that follows it.
    ASSERT_EQ(got[i], want[i]) << cases[i].substr(0, cases[i].find(' ')) << " case " << i << " seed " << seed;
  }
}

// A single flipped bit changes exactly one parity of each pair, and the two codes spell where it is.
TEST(NandEccSweepHamming, OneFlippedBitIsFoundFromTheTwoCodes) {
  const uint64_t seed = nandtest::SweepSeed(0xf11b);
  std::mt19937_64 rng(seed);
  std::vector<std::string> cases, where;
  for (const HammingKind& k : kHammingKinds) {
    for (int n = 0; n < nandtest::SweepCases(); ++n) {
      const Bytes block = nandtest::RandomBytes(rng, k.size);
      // The block's corners every time, random bits otherwise.
      const size_t bit = n < 4 ? (n % 2 ? 8 * k.size - 1 : 0) : rng() % (8 * k.size);
      Bytes flipped = block;
      // Bits count from the least significant: in a 256-byte block the last corner is bit 2047, so
      // byte 255 is XORed with 0x80 and the expected answer is "255 7".
      flipped[bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
      // The oracle is given the two codes but neither block, so its answer can rest only on how
      // the codes differ.
      cases.push_back(std::string("flip ") + k.name + " " + CodeOf(k, block) + " " + CodeOf(k, flipped));
      where.push_back(std::to_string(bit / 8) + " " + std::to_string(bit % 8));
    }
  }
  const std::vector<std::string> found = AskOracle("tests/pcflasher/oracles/nand_hamming.py", cases);
  for (size_t i = 0; i < cases.size(); ++i) ASSERT_EQ(found[i], where[i]) << cases[i] << " seed " << seed;
}

}  // namespace
