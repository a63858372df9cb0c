/*
 * Routes each sector to the encoder of its ECC type and places the code at that type's offsets in
 * the spare slot. The Hamming, BCH and 10-bit Reed-Solomon encoders need no set-up. The Sigmatel
 * types use two coders held in file-wide state, so InitNandRsCoders must succeed before they are
 * called and FreeNandRsCoders ends their use.
 */
#include "tools/pcflasher/nand/nandecc.h"

#include <array>
#include <cstring>
#include <memory>

#include "tools/pcflasher/nand/nandbch.h"
#include "tools/pcflasher/nand/nandhamming.h"
#include "tools/pcflasher/nand/nandrs10.h"
#include "tools/pcflasher/nand/nandrs9.h"

namespace {

constexpr unsigned kSigmatelFieldPoly = 0x211;
constexpr int kSigmatelFirstRoot = 1;

// Built for an image run, released after it; the encoders only read them.
std::unique_ptr<NandRs9Coder> g_rs8;
std::unique_ptr<NandRs9Coder> g_rs16;

// The erased-sector masks: the NOT of the code of 512 bytes 0xFF, so that erased sectors read all 0xFF.
template <size_t Bytes>
std::array<uint8_t, Bytes> ErasedMask(void (*encode)(const uint8_t*, uint8_t*)) {
  uint8_t erased[NAND_SECTOR_SIZE];
  std::memset(erased, 0xFF, sizeof erased);
  std::array<uint8_t, Bytes> mask{};
  encode(erased, mask.data());
  for (uint8_t& b : mask) b = static_cast<uint8_t>(~b);
  return mask;
}

template <size_t Bytes>
void XorInto(uint8_t* code, const std::array<uint8_t, Bytes>& mask) {
  // A code byte 0x3A of the erased sector has the mask 0xC5, and 0x3A ^ 0xC5 = 0xFF.
  for (size_t i = 0; i < Bytes; ++i) code[i] ^= mask[i];
}

void EncodeBch53(const uint8_t* sector, uint8_t* slot, bool masked) {
  static const std::array<uint8_t, 7> mask = ErasedMask<7>(Bch53Code);
  Bch53Code(sector, slot + 8);
  // The three zero bits at the end of the raw code have mask bits 1, so a masked code ends in
  // three set bits.
  if (masked) XorInto(slot + 8, mask);
  slot[15] = 0;
}

void EncodeBch104(const uint8_t* sector, uint8_t* slot) {
  static const std::array<uint8_t, 13> mask = ErasedMask<13>(Bch104Code);
  Bch104Code(sector, slot);
  XorInto(slot, mask);
}

void EncodeWinbond4Bit(const uint8_t* sector, uint8_t* slot) {
  WinbondRsCode(sector, slot + 6);
  // The slot code is taken with its own two bytes erased; 0xFF bytes leave every parity even.
  slot[4] = slot[5] = 0xFF;
  // This step must come last, as it covers the parity just written to bytes 6 to 15 and whatever
  // the caller left in bytes 0 to 3. Input and output may overlap because the parities are
  // complete before the two bytes are stored.
  WinbondSlotHammingCode(slot, slot + 4);
}

std::unique_ptr<NandRs9Coder> BuildSigmatelCoder(unsigned fieldPoly, int nroots) {
  auto coder = std::make_unique<NandRs9Coder>();
  // A field polynomial that is not primitive makes the build fail, which the caller sees as a null
  // coder.
  if (!BuildNandRsCoder<9>(fieldPoly, kSigmatelFirstRoot, nroots, *coder)) return nullptr;
  return coder;
}

}  // namespace

int EncodeNandEcc(const uint8_t* sector, uint8_t* slot, uint16_t type) {
  switch (type) {
    case NAND_ECC_TOSHIBA_2BIT:
      SmartMediaHammingCode(sector, slot + 13);
      SmartMediaHammingCode(sector + 256, slot + 8);
      return NAND_ECC_OK;
    case NAND_ECC_TOSHIBA_4BIT:
    case NAND_ECC_TOSHIBA_4BIT_ECC2:
      ToshibaRsCode(sector, slot + 6);
      return NAND_ECC_OK;
    case NAND_ECC_SAMSUNG_2BIT:
      Samsung2BitHammingCode(sector, slot);
      slot[11] = 0xFF;
      return NAND_ECC_OK;
    case NAND_ECC_SAMSUNG_4BIT:
      EncodeBch53(sector, slot, false);
      return NAND_ECC_OK;
    case NAND_ECC_SAMSUNG_4BIT_ECC2:
      EncodeBch53(sector, slot, true);
      return NAND_ECC_OK;
    case NAND_ECC_SAMSUNG_8BIT:
      EncodeBch104(sector, slot);
      return NAND_ECC_OK;
    case NAND_ECC_WINBOND_2BIT:
      Winbond22BitHammingCode(sector, slot + 13);
      Winbond22BitHammingCode(sector + 256, slot + 8);
      return NAND_ECC_OK;
    case NAND_ECC_WINBOND_4BIT:
      EncodeWinbond4Bit(sector, slot);
      return NAND_ECC_OK;
    case NAND_ECC_SIGMATEL_4BIT:
      if (!g_rs8) return NAND_ECC_CODERS_NOT_BUILT;
      SigmatelRsCode(*g_rs8, sector, NAND_SECTOR_SIZE, slot);
      return NAND_ECC_OK;
    case NAND_ECC_SIGMATEL_8BIT:
      if (!g_rs16) return NAND_ECC_CODERS_NOT_BUILT;
      // Sixteen 9-bit symbols are 144 bits, so 18 bytes are written, two more than NAND_SLOT_SIZE.
      SigmatelRsCode(*g_rs16, sector, NAND_SECTOR_SIZE, slot);
      return NAND_ECC_OK;
    default:
      return NAND_ECC_UNKNOWN_TYPE;
  }
}

int EncodeNandMetadataEcc(const uint8_t* metadata, uint8_t* slot, uint16_t type) {
  size_t size;
  if (type == NAND_ECC_SIGMATEL_4BIT) {
    size = NAND_METADATA_SIZE_4BIT;
  } else if (type == NAND_ECC_SIGMATEL_8BIT) {
    size = NAND_METADATA_SIZE_8BIT;
  } else {
    return NAND_ECC_UNKNOWN_TYPE;
  }
  // Both metadata sizes depend on the 8-root coder alone, so g_rs16 is not looked at even for the
  // 8-bit type.
  if (!g_rs8) return NAND_ECC_CODERS_NOT_BUILT;
  SigmatelRsCode(*g_rs8, metadata, size, slot);
  return NAND_ECC_OK;
}

int InitNandRsCodersWithFieldPolys(unsigned firstFieldPoly, unsigned secondFieldPoly) {
  // Releasing the old pair first means that a failed first build leaves no second coder from an
  // earlier run.
  FreeNandRsCoders();
  g_rs8 = BuildSigmatelCoder(firstFieldPoly, 8);
  if (!g_rs8) return -1;
  g_rs16 = BuildSigmatelCoder(secondFieldPoly, 16);
  if (!g_rs16) {
    FreeNandRsCoders();
    return -2;
  }
  return 0;
}

int InitNandRsCoders() { return InitNandRsCodersWithFieldPolys(kSigmatelFieldPoly, kSigmatelFieldPoly); }

void FreeNandRsCoders() {
  g_rs8.reset();
  g_rs16.reset();
}
