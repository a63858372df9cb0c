// Spare-area error-correcting codes of NAND images: the code each target CPU's NAND controller writes
// beside a 512-byte sector, one encoder per vendor and strength behind one dispatcher.
#pragma once

#include <cstdint>

constexpr int NAND_SECTOR_SIZE = 512;
constexpr int NAND_SLOT_SIZE = 16;
constexpr int NAND_METADATA_SIZE_4BIT = 19;
constexpr int NAND_METADATA_SIZE_8BIT = 65;

// ECC type codes: the vendor in the high byte, the strength in the low byte.
constexpr uint16_t NAND_ECC_TOSHIBA_2BIT = 0x000;
constexpr uint16_t NAND_ECC_TOSHIBA_4BIT = 0x001;
constexpr uint16_t NAND_ECC_TOSHIBA_4BIT_ECC2 = 0x004;
constexpr uint16_t NAND_ECC_SAMSUNG_2BIT = 0x100;
constexpr uint16_t NAND_ECC_SAMSUNG_4BIT = 0x101;
constexpr uint16_t NAND_ECC_SAMSUNG_8BIT = 0x102;
constexpr uint16_t NAND_ECC_SAMSUNG_4BIT_ECC2 = 0x104;
constexpr uint16_t NAND_ECC_WINBOND_2BIT = 0x200;
constexpr uint16_t NAND_ECC_WINBOND_4BIT = 0x201;
constexpr uint16_t NAND_ECC_SIGMATEL_4BIT = 0x401;
constexpr uint16_t NAND_ECC_SIGMATEL_8BIT = 0x402;

// Results of the encoders.
constexpr int NAND_ECC_OK = 0;
constexpr int NAND_ECC_UNKNOWN_TYPE = 1;      // nothing written
constexpr int NAND_ECC_CODERS_NOT_BUILT = 2;  // a Sigmatel type before InitNandRsCoders; nothing written

// Writes the code of one 512-byte sector into its spare slot at the type's offsets (16 bytes; 13 for
// Samsung 8-bit, 18 for Sigmatel 8-bit); bytes the type doesn't name keep their value.
int EncodeNandEcc(const uint8_t* sector, uint8_t* slot, uint16_t type);
// Sigmatel metadata: 19 bytes for 0x401, 65 for 0x402, each with the 8-root coder into slot bytes 0 to 8.
int EncodeNandMetadataEcc(const uint8_t* metadata, uint8_t* slot, uint16_t type);

// Builds the two Sigmatel coders (8 and 16 parity symbols over GF(2^9) with x^9 + x^4 + 1) for an image
// run: 0, or -1 when the first coder can't be built and -2 when the second can't; on failure neither is left.
int InitNandRsCoders();
void FreeNandRsCoders();
// The same set-up over other field polynomials, for the tests of the failure paths.
int InitNandRsCodersWithFieldPolys(unsigned firstFieldPoly, unsigned secondFieldPoly);
