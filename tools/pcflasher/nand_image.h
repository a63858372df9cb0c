// Raw NAND images for stand-alone programmers: the update rows turned into one image per device
// drive, page data and spare bytes with the controllers' ECC, the boot code in the boot area, erased
// space 0xFF, the files listed in ".\Mirelman.ini". The chip geometry comes from ".\NANDINFO.ini".
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr const char* NAND_CHIP_FILE = ".\\NANDINFO.ini";
inline constexpr const char* NAND_CHIP_SECTION = "NAND Flash Information";
inline constexpr const char* IMAGE_DESCRIPTION_FILE = ".\\Mirelman.ini";
inline constexpr int NAND_CHIP_ITEMS = 100;
inline constexpr size_t NAND_CHIP_NAME_MAX = 63;  // a longer name makes its item not parse
inline constexpr int IMAGE_ROWS = 5;
inline constexpr uint64_t IMAGE_PIECE_SIZE = 0x20000000;

// The run's code word: the ECC type (vendor in the high byte, strength in the low byte) in bits
// 0-15, the output form and splitting above it.
inline constexpr uint32_t IMAGE_DATAMAN = 1u << 16;
inline constexpr uint32_t IMAGE_SPLIT = 1u << 20;
inline constexpr uint8_t VENDOR_TOSHIBA = 0, VENDOR_SAMSUNG = 1, VENDOR_WINBOND = 2, VENDOR_SIGMATEL = 4;
inline constexpr uint8_t ECC_2BIT = 0, ECC_4BIT = 1, ECC_8BIT = 2, ECC_4BIT_ECC2 = 4;

struct NandChip {
  std::string name;
  uint32_t first = 0, page = 0, block = 0, spare = 0;
};

// One "ICItem" text: name and four hexadecimal numbers (the spare size may be missing: page / 32);
// false when it doesn't parse or its page or block can't be used.
bool ParseNandChipItem(const std::string& text, NandChip* chip);
// The usable items of the chip list, in key order.
std::vector<NandChip> ReadNandChipList(const char* file = NAND_CHIP_FILE);
// The "Default%d" index for a drive (0 when missing).
int DefaultNandChip(int drive, const char* file = NAND_CHIP_FILE);

// Whether the ECC type has an encoder, and the spare bytes a page needs for its placement (0 when
// the page can't take it at all).
bool NandEccOffered(uint16_t type);
uint32_t NandSpareNeeded(uint16_t type, uint32_t page);

struct ImageRow {
  std::string file, drive, address, chip;  // as the dialog shows them
};

// What a run shows; called from the worker thread.
class ImageProgress {
 public:
  virtual ~ImageProgress() = default;
  virtual void Status(const std::string& text) = 0;
  virtual void Progress(int percent) = 0;
  virtual bool BreakRequested() = 0;
};

// One run over the rows: 0 or a result code; files written before a failure stay.
int GenerateNandImages(const std::array<ImageRow, IMAGE_ROWS>& rows, const std::vector<NandChip>& chips,
                       uint32_t code, ImageProgress& progress);

// Tests: the size at which split pieces are cut (0: the real one), and one failing write on the data
// (0, .img or .fls) or spare (1, .spr) stream after `after` good ones.
void SetImagePieceSize(uint64_t size);
void FailImageWrites(int stream, uint32_t after);
