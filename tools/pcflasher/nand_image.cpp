/*
 * Turns rows of files, each with a drive, chip and address, into NAND image files with their spare
 * bytes. GenerateNandImages has Check settle one chip per drive and test the alignment, builds the
 * Sigmatel coders, lets Run write and frees the coders. Run opens an image at a drive's first row,
 * lays down the boot area or one erased block, then places the row files behind it. Page data goes
 * through Pages, which encodes, writes at the image's position and moves it on; AfterBlock polls
 * for a break and starts the next split piece.
 */
#include "tools/pcflasher/nand_image.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <new>

#include "tools/pcflasher/nand/nandecc.h"
#include "tools/pcflasher/platform/win32.h"
#include "tools/pcflasher/result_codes.h"
#include "tools/pcflasher/update_engine.h"
#include "tools/pcflasher/update_set.h"

namespace {

constexpr uint32_t KIB = 1024;
constexpr uint32_t SECTOR = NAND_SECTOR_SIZE;
// A spare need so large that the comparison in Check refuses the chip.
constexpr uint32_t CANT_PLACE = UINT32_MAX;

std::atomic<uint64_t> piece_size{IMAGE_PIECE_SIZE};
std::atomic<uint32_t> fail_after[2] = {0, 0};
// Index 0 is the data stream and 1 the spare stream. The flag is separate from the count because a
// count of 0 means that the very next write fails.
std::atomic<bool> fail_armed[2] = {false, false};

uint8_t Vendor(uint16_t type) { return uint8_t(type >> 8); }
uint8_t Kind(uint16_t type) { return uint8_t(type & 0xFF); }
bool IsToshiba4(uint16_t type) {
  return Vendor(type) == VENDOR_TOSHIBA && (Kind(type) == ECC_4BIT || Kind(type) == ECC_4BIT_ECC2);
}
uint64_t RoundUp(uint64_t v, uint64_t to) { return (v + to - 1) / to * to; }

std::string Format(const char* format, const std::string& a, const std::string& b = "") {
  char text[1024];
  std::snprintf(text, sizeof text, format, a.c_str(), b.c_str());
  return text;
}

bool WriteAt(HANDLE file, uint64_t offset, const uint8_t* bytes, size_t n, int stream) {
  // With a count of 2, two writes go through and the third fails; the failure disarms the stream,
  // so later writes work again.
  if (fail_armed[stream].load()) {
    if (fail_after[stream].load() == 0) {
      fail_armed[stream].store(false);
      return false;
    }
    fail_after[stream].fetch_sub(1);
  }
  if (!SeekFile(file, offset)) return false;
  DWORD done = 0;
  // A short write counts as a failure too, as on a full disk.
  return WriteFile(file, bytes, DWORD(n), &done, nullptr) && done == n;
}

void Close(HANDLE* h) {
  // Resetting the handle makes a second Close harmless; both the end of Run and the destructor
  // close the same images.
  if (*h != INVALID_HANDLE_VALUE) CloseHandle(*h);
  *h = INVALID_HANDLE_VALUE;
}

struct DriveImage {
  NandChip chip;
  std::string base;  // "S(c)_d" or the split directory "(c)_d"
  std::string shown;  // the name the status texts give
  HANDLE data = INVALID_HANDLE_VALUE, spare = INVALID_HANDLE_VALUE;
  // These positions count page data only, without spare bytes. pos is where the next page goes,
  // end the furthest position reached, pieceStart the position at which the open file begins, and
  // dataStart the origin of the row addresses.
  uint64_t pieceStart = 0, pos = 0, end = 0, dataStart = 0;
};

class ImageRun {
 public:
  ImageRun(const std::vector<NandChip>& chips, uint32_t code, ImageProgress& progress)
      : chips_(chips), type_(uint16_t(code & 0xFFFF)), fls_(code & IMAGE_DATAMAN), split_(code & IMAGE_SPLIT),
        progress_(progress) {}
  // Run returns early on errors with files still open; they are closed here.
  ~ImageRun() {
    for (auto& [drive, image] : images_) {
      Close(&image.data);
      Close(&image.spare);
    }
  }
  int Check(const std::array<ImageRow, IMAGE_ROWS>& rows);
  int Run(const std::array<ImageRow, IMAGE_ROWS>& rows);

 private:
  int Open(int drive, DriveImage& image);
  int CreatePiece(DriveImage& image, int number);
  int BootArea(const ImageRow& row, DriveImage& image);
  int WriteRowFile(const ImageRow& row, DriveImage& image);
  int Pages(DriveImage& image, const uint8_t* bytes, uint64_t count, bool erased);
  int EncodePage(const uint8_t* in, uint64_t position, const NandChip& chip, uint8_t* data, uint8_t* spare) const;
  int PadTo(DriveImage& image, uint64_t target);
  int AfterBlock(DriveImage& image);
  // A description line; a failed one fails the run at its end, as the images are useless without it.
  void Describe(const char* section, const char* key, const char* value) {
    if (!WritePrivateProfileStringA(section, key, value, IMAGE_DESCRIPTION_FILE)) describeFailed_ = true;
  }

  const std::vector<NandChip>& chips_;
  uint16_t type_;
  bool fls_, split_;
  ImageProgress& progress_;
  // Filled by Check and read by Open, so Check must run before Run.
  std::map<int, NandChip> chipOfDrive_;
  std::map<int, DriveImage> images_;
  int splitCounter_ = 0;
  bool describeFailed_ = false;
  std::vector<uint8_t> outData_, outSpare_;
};

bool ParseDrive(const std::string& text, int* drive) { return std::sscanf(text.c_str(), "%d", drive) == 1; }

uint64_t ParseAddress(const std::string& text) {
  unsigned long long v = 0;
  return std::sscanf(text.c_str(), "%llx", &v) == 1 ? v : 0;
}

// Where drive 0's data area starts after a boot code of n bytes.
uint64_t BootDataStart(uint16_t type, const NandChip& chip, uint64_t n) {
  uint64_t b = chip.block;
  switch (Vendor(type)) {
    case VENDOR_TOSHIBA: return 2 * b;
    // Three times the boot code, spread at one 2048-byte piece per page and rounded up to blocks,
    // plus one block. For 129 KiB with 2048-byte pages and 128 KiB blocks: 65 pieces need 2
    // blocks, so the data starts at block 3 * 2 + 1 = 7.
    case VENDOR_SIGMATEL: return 3 * RoundUp((n + 2047) / 2048 * chip.page, b) + b;
    default: return std::max<uint64_t>(b, 0x40000);
  }
}

int ImageRun::Check(const std::array<ImageRow, IMAGE_ROWS>& rows) {
  if (!NandEccOffered(type_)) return RESULT_IMAGE_SETTING;
  for (const ImageRow& row : rows) {
    int d = 0;
    // Rows whose drive is not a number are unused and skipped, here and in Run.
    if (!ParseDrive(row.drive, &d)) continue;
    // The first row of a drive decides its chip; the chip names in its later rows are not looked
    // at.
    if (!chipOfDrive_.count(d)) {
      auto found = std::find_if(chips_.begin(), chips_.end(), [&](const NandChip& c) { return c.name == row.chip; });
      if (found == chips_.end() || row.chip.empty()) return RESULT_IMAGE_SETTING;
      if (NandSpareNeeded(type_, found->page) > found->spare) return RESULT_IMAGE_SETTING;
      chipOfDrive_[d] = *found;
      // Drive 0's first row is the boot code, whose address is not used.
      if (d == 0) {
        // The start must be a whole number of pages, or Pages would compute wrong file offsets.
        // With 1536-byte pages and small blocks the default start 0x40000 leaves a remainder of
        // 1024 and is refused.
        if (BootDataStart(type_, *found, GetFileSize64(row.file.c_str())) % found->page) return RESULT_IMAGE_SETTING;
        continue;
      }
    }
    if (ParseAddress(row.address) % chipOfDrive_[d].page) return RESULT_IMAGE_SETTING;
  }
  return RESULT_OK;
}

int ImageRun::CreatePiece(DriveImage& image, int number) {
  char name[512];
  std::string stem = image.base;
  if (split_) {
    std::snprintf(name, sizeof name, "%s/%s_[%02d]", image.base.c_str(), image.base.c_str(), number);
    stem = name;
    image.shown = stem.substr(image.base.size() + 1);
  }
  // Only one piece per drive is open at a time, so once this has run the earlier pieces can no
  // longer be changed. WriteRowFile relies on pieceStart to notice such a move.
  Close(&image.data);
  Close(&image.spare);
  std::string main = stem + (fls_ ? ".fls" : ".img");
  image.data = CreateFileA(main.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (image.data == INVALID_HANDLE_VALUE) return RESULT_CANNOT_OPEN_OUTPUT;
  if (!fls_) {
    std::string spare = stem + ".spr";
    image.spare = CreateFileA(spare.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (image.spare == INVALID_HANDLE_VALUE) return RESULT_CANNOT_OPEN_OUTPUT;
  }
  char key[24], value[640];
  std::snprintf(key, sizeof key, "Image%02d", number);
  // The entry holds the file name, two tabs and the drive position where the piece begins. The
  // profile functions strip the enclosing quotes on reading.
  std::snprintf(value, sizeof value, "\"%s\t\t0x%llx\"", main.c_str(), (unsigned long long)image.pos);
  Describe("Image Files", key, value);
  // File offsets are taken from here, so a new piece starts at offset 0 while pos runs on.
  image.pieceStart = image.pos;
  image.end = std::max(image.end, image.pos);
  return RESULT_OK;
}

int ImageRun::Open(int drive, DriveImage& image) {
  image.chip = chipOfDrive_[drive];
  char base[256];
  std::snprintf(base, sizeof base, split_ ? "(%s)_%d" : "S(%s)_%d", image.chip.name.c_str(), drive);
  image.base = image.shown = base;
  if (split_) {
    std::error_code e;
    // The error code is ignored because only the test below matters: a directory left from an
    // earlier run is accepted, a plain file of that name is not.
    std::filesystem::create_directory(image.base, e);
    if (!std::filesystem::is_directory(image.base, e)) return RESULT_CANNOT_OPEN_OUTPUT;
  }
  char key[16];
  std::snprintf(key, sizeof key, "NAND%d", drive);
  Describe("Settings", key, image.chip.name.c_str());
  return CreatePiece(image, 0);
}

int ImageRun::EncodePage(const uint8_t* in, uint64_t position, const NandChip& chip, uint8_t* data,
                         uint8_t* spare) const {
  const uint32_t P = chip.page, S = P / SECTOR;
  // The encoders leave bytes they don't use as they are, so the erased value has to be set first.
  std::memset(spare, 0xFF, chip.spare);
  if (Vendor(type_) == VENDOR_SIGMATEL) {
    // The controller's page: sectors with their codes and the metadata, cut after page bytes.
    std::vector<uint8_t> stream;
    // For 4-bit ECC and a 2048-byte page the stream is 4 * (512 + 9) + 19 + 9 = 2112 bytes, which
    // is 2048 for the data and 64 for the spare. The cut ignores sector borders, so the end of the
    // last sector lands in the spare.
    stream.reserve(P + chip.spare);
    uint8_t slot[32], meta[NAND_METADATA_SIZE_8BIT];
    bool four = Kind(type_) == ECC_4BIT;
    uint32_t code = four ? 9 : 18, metaSize = four ? NAND_METADATA_SIZE_4BIT : NAND_METADATA_SIZE_8BIT;
    uint32_t perMeta = four ? 4 : 8;
    for (uint32_t s = 0; s < S; ++s) {
      std::memset(slot, 0xFF, sizeof slot);
      if (EncodeNandEcc(in + SECTOR * s, slot, type_) != NAND_ECC_OK) return RESULT_IMAGE_SETTING;
      stream.insert(stream.end(), in + SECTOR * s, in + SECTOR * (s + 1));
      stream.insert(stream.end(), slot, slot + code);
      // A metadata group closes after every 4 sectors in 4-bit mode and every 8 in 8-bit mode. The
      // metadata is all 0xFF but still gets a real code.
      if ((s + 1) % perMeta == 0) {
        std::memset(meta, 0xFF, sizeof meta);
        std::memset(slot, 0xFF, sizeof slot);
        if (EncodeNandMetadataEcc(meta, slot, type_) != NAND_ECC_OK) return RESULT_IMAGE_SETTING;
        stream.insert(stream.end(), meta, meta + metaSize);
        stream.insert(stream.end(), slot, slot + 9);
      }
    }
    std::memcpy(data, stream.data(), P);
    // The length equals NandSpareNeeded for these types, and Check has compared that with the
    // chip's spare; without that check this could write past the page's spare bytes.
    std::memcpy(spare, stream.data() + P, stream.size() - P);
    return RESULT_OK;
  }
  std::memcpy(data, in, P);
  // The choice depends on the drive position, not on the row: with 16 KiB blocks, the pages from 0
  // up to 32 KiB get the 2-bit code.
  uint16_t type = IsToshiba4(type_) && position < 2ull * chip.block ? NAND_ECC_TOSHIBA_2BIT : type_;
  for (uint32_t s = 0; s < S; ++s) {
    uint8_t* slot = spare + 16 * s;
    // Slots overlap at a stride of 4. The 0xFF that the encoder puts in byte 11 falls on the
    // fourth byte of the slot two sectors on, which holds no code byte.
    if (type == NAND_ECC_SAMSUNG_2BIT) slot = spare + 16 + 4 * s;
    if (type == NAND_ECC_SAMSUNG_8BIT) slot = spare + 13 * s;
    if (EncodeNandEcc(in + SECTOR * s, slot, type) != NAND_ECC_OK) return RESULT_IMAGE_SETTING;
  }
  if (Vendor(type_) == VENDOR_WINBOND && position < 16 * KIB) {
    // The low four bits of the page number go into the high half: page 3 gives 3 * 16 + 5 = 0x35.
    uint8_t marker = uint8_t((position / P) * 16 + 5);
    if (Kind(type_) != ECC_4BIT) {
      spare[0] = marker;
    } else {
      // Per group of four sectors: the marker, then the group's code bytes one after another.
      for (uint32_t g = 0; g * 4 < S; ++g) {
        uint8_t codes[40];
        uint32_t n = std::min<uint32_t>(4, S - 4 * g);
        // The codes are collected first because source and target overlap: those at bytes 6, 22,
        // 38 and 54 of the group move to 1, 11, 21 and 31.
        for (uint32_t k = 0; k < n; ++k) std::memcpy(codes + 10 * k, spare + 16 * (4 * g + k) + 6, 10);
        spare[64 * g] = marker;
        std::memcpy(spare + 64 * g + 1, codes, 10 * n);
      }
    }
  }
  return RESULT_OK;
}

// `count` pages at the image's position: encoded from `bytes`, or erased (0xFF data and spare).
int ImageRun::Pages(DriveImage& image, const uint8_t* bytes, uint64_t count, bool erased) {
  const NandChip& c = image.chip;
  // W is the stride of a page followed directly by its spare, the layout used when fls_ is set.
  // Page 3 of a 2048 + 64 chip then starts at file offset 3 * 2112 = 6336.
  const uint64_t P = c.page, W = c.page + c.spare;
  outData_.assign(count * (fls_ ? W : P), 0xFF);
  outSpare_.assign(fls_ ? 0 : count * c.spare, 0xFF);
  if (!erased)
    for (uint64_t i = 0; i < count; ++i) {
      uint8_t* data = outData_.data() + i * (fls_ ? W : P);
      uint8_t* spare = fls_ ? data + P : outSpare_.data() + i * c.spare;
      int r = EncodePage(bytes + i * P, image.pos + i * P, c, data, spare);
      if (r != RESULT_OK) return r;
    }
  uint64_t local = image.pos - image.pieceStart;
  if (!WriteAt(image.data, local / P * (fls_ ? W : P), outData_.data(), outData_.size(), 0)) return RESULT_WRITE_DISK;
  if (!fls_ && !WriteAt(image.spare, local / P * c.spare, outSpare_.data(), outSpare_.size(), 1)) return RESULT_WRITE_DISK;
  // The position moves only after both streams are written, so data and spare stay in step. end
  // never falls, even when an earlier region is rewritten.
  image.pos += count * P;
  image.end = std::max(image.end, image.pos);
  return RESULT_OK;
}

int ImageRun::PadTo(DriveImage& image, uint64_t target) {
  uint64_t block = image.chip.block;
  while (image.pos < target) {
    // The distance must be a multiple of the page size: a smaller rest would give n = 0 and the
    // loop would not end. The alignment tests in Check ensure this. The padding stays in the
    // current piece whatever its length, since only AfterBlock opens another.
    uint64_t n = std::min<uint64_t>(target - image.pos, block) / image.chip.page;
    if (int r = Pages(image, nullptr, n, true)) return r;
  }
  return RESULT_OK;
}

// After each block: the Break flag, and with splitting the next piece once this one is full.
int ImageRun::AfterBlock(DriveImage& image) {
  if (progress_.BreakRequested()) return MESSAGE_USER_BREAK;
  // Fullness is tested between blocks, so a piece can run past the limit but is not cut inside a
  // block being written.
  if (!split_ || image.pos - image.pieceStart < piece_size.load()) return RESULT_OK;
  if (int r = CreatePiece(image, ++splitCounter_)) return r;
  progress_.Status(Format("Generate image file [%s] , processing: %s", image.shown, ""));
  return RESULT_OK;
}

int ReadWhole(const std::string& path, std::vector<uint8_t>* bytes) {
  HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return RESULT_CANNOT_OPEN_INPUT;
  LARGE_INTEGER size{0};
  int result = RESULT_OK;
  if (!GetFileSizeEx(f, &size)) result = RESULT_READ_INPUT;
  if (result == RESULT_OK) {
    bytes->resize(size_t(size.QuadPart));
    DWORD done = 0;
    // An empty file is not a read error; it yields an empty vector, which BuildBootArea then
    // refuses by size.
    if (!bytes->empty() && (!ReadFile(f, bytes->data(), DWORD(bytes->size()), &done, nullptr) || done != bytes->size()))
      result = RESULT_READ_INPUT;
  }
  CloseHandle(f);
  return result;
}

// The boot area of drive 0 as block-aligned bytes, laid out by the boot code's size.
int BuildBootArea(const std::vector<uint8_t>& file, const NandChip& chip, uint16_t type, std::vector<uint8_t>* area) {
  const uint64_t n = file.size(), b = chip.block, P = chip.page;
  // put checks no bounds, so each branch must size the area for its furthest copy.
  auto put = [&](uint64_t at, uint64_t from, uint64_t len) { std::memcpy(area->data() + at, file.data() + from, len); };
  bool winbondSpread = type == NAND_ECC_WINBOND_4BIT && P == 4 * KIB && n >= 128 * KIB;
  if (b == 16 * KIB) {
    if (n != 24 * KIB && n != 32 * KIB) return MESSAGE_BAD_BOOT_SIZE;
    area->assign(32 * KIB, 0xFF);
    // The short form leaves the first 8 KiB erased: its first 8 KiB go to 8 KiB and the other 16
    // KiB to 16 KiB, filling the area to its end.
    if (n == 24 * KIB) {
      put(8 * KIB, 0, 8 * KIB);
      put(16 * KIB, 8 * KIB, 16 * KIB);
    } else {
      put(0, 0, 32 * KIB);
    }
  } else if (n == 32 * KIB) {
    bool copies = IsToshiba4(type) && b > 128 * KIB;
    // The furthest copy in the second block ends at 2P + 16 KiB + 12 KiB, hence 2P + 28 KiB. The
    // extra copies end at 2P + 0x24000 + 0x3000 = 2P + 0x27000 and must stay inside the first
    // block.
    if (b < 2 * P + 28 * KIB || (copies && b < 2 * P + 0x27000)) return MESSAGE_BAD_BOOT_SIZE;
    area->assign(2 * b, 0xFF);
    put(0, 0, 4 * KIB);
    if (copies) {
      // The same arrangement as in the second block, but starting at 2P + 0x20000: file offset 16
      // KiB comes first, then 4 KiB, then 20 KiB.
      put(2 * P + 0x21000, 4 * KIB, 12 * KIB);
      put(2 * P + 0x20000, 16 * KIB, 4 * KIB);
      put(2 * P + 0x24000, 20 * KIB, 12 * KIB);
    }
    put(b + 2 * P + 4 * KIB, 4 * KIB, 12 * KIB);
    put(b + 2 * P, 16 * KIB, 4 * KIB);
    put(b + 2 * P + 16 * KIB, 20 * KIB, 12 * KIB);
  } else if (winbondSpread) {
    // The first 16 KiB of the boot code take eight 4 KiB pages, so they grow to 32 KiB and the
    // rest follows. For 128 KiB that makes 32 + 112 = 144 KiB before rounding, and this size gets
    // one block more.
    area->assign(RoundUp(32 * KIB + n - 16 * KIB, b) + (n == 128 * KIB ? b : 0), 0xFF);
    for (uint32_t i = 0; i < 8; ++i) {
      uint8_t* page = area->data() + i * P;
      // Each page carries 2 KiB of code, then the marker at byte 2048 and four 10-byte codes; the
      // rest stays 0xFF. These bytes are page data, so EncodePage later adds its own codes in the
      // real spare.
      std::memcpy(page, file.data() + 2 * KIB * i, 2 * KIB);
      page[2 * KIB] = uint8_t(i * 16 + 5);
      for (uint32_t k = 0; k < 4; ++k) {
        uint8_t slot[NAND_SLOT_SIZE];
        std::memset(slot, 0xFF, sizeof slot);
        if (EncodeNandEcc(file.data() + 2 * KIB * i + SECTOR * k, slot, type) != NAND_ECC_OK) return RESULT_IMAGE_SETTING;
        std::memcpy(page + 2 * KIB + 1 + 10 * k, slot + 6, 10);
      }
    }
    put(32 * KIB, 16 * KIB, n - 16 * KIB);
  } else if (n == 128 * KIB && b >= 128 * KIB) {
    area->assign(2 * b, 0xFF);
    put(0, 0, n);
  } else if (n > 128 * KIB) {
    if (Vendor(type) == VENDOR_SIGMATEL) {
      if (P < 2048) return MESSAGE_BAD_BOOT_SIZE;
      uint64_t pieces = (n + 2047) / 2048;
      area->assign(RoundUp(pieces * P, b), 0xFF);
      // One piece goes at the start of each page: with 4096-byte pages piece 2 lands at 8192 and
      // the upper half of each page stays erased. The last piece may be shorter than 2048 bytes.
      for (uint64_t i = 0; i < pieces; ++i) put(i * P, 2048 * i, std::min<uint64_t>(2048, n - 2048 * i));
    } else {
      area->assign(RoundUp(n, b), 0xFF);
      put(0, 0, n);
    }
  } else {
    return MESSAGE_BAD_BOOT_SIZE;
  }
  return RESULT_OK;
}

int ImageRun::BootArea(const ImageRow& row, DriveImage& image) {
  if (!IsBootCodeFile(row.file.c_str())) return MESSAGE_NO_BOOT_CODE;
  progress_.Status(Format("Generate image file [%s] , processing boot area", image.shown));
  std::vector<uint8_t> file, area;
  if (int r = ReadWhole(row.file, &file)) return r;
  if (int r = BuildBootArea(file, image.chip, type_, &area)) return r;
  if (Vendor(type_) == VENDOR_SIGMATEL) {
    char size[32];
    std::snprintf(size, sizeof size, "0x%lx", (unsigned long)file.size());
    Describe("Settings", "BootCodeSize", size);
  }
  const uint64_t b = image.chip.block;
  for (int copy = 0; copy < (Vendor(type_) == VENDOR_SIGMATEL ? 3 : 1); ++copy)
    for (uint64_t at = 0; at < area.size(); at += b) {
      if (int r = Pages(image, area.data() + at, b / image.chip.page, false)) return r;
      if (int r = AfterBlock(image)) return r;
    }
  image.dataStart = BootDataStart(type_, image.chip, file.size());
  return RESULT_OK;
}

int ImageRun::WriteRowFile(const ImageRow& row, DriveImage& image) {
  const NandChip& c = image.chip;
  uint64_t target = ParseAddress(row.address) + image.dataStart;
  if (target > image.end) {
    // An earlier row may have moved pos back, so the padding has to start at end or it would erase
    // pages already written.
    image.pos = image.end;
    if (int r = PadTo(image, target)) return r;
  } else {
    // Moving back before the current split piece would write into a closed file.
    if (target < image.pieceStart) return RESULT_IMAGE_SETTING;
    // A row may start before the end and then overwrites what is there, within the current piece.
    image.pos = target;
  }
  HANDLE f = CreateFileA(row.file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return RESULT_CANNOT_OPEN_INPUT;
  std::string name = std::filesystem::path(row.file).filename().string();
  progress_.Status(Format("Generate image file [%s] , processing: %s", image.shown, name));
  uint64_t total = GetFileSize64(row.file.c_str()), done = 0;
  int shown = -1, result = RESULT_OK;
  std::vector<uint8_t> block(c.block);
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(f, block.data(), c.block, &got, nullptr)) {
      result = RESULT_READ_INPUT;
      break;
    }
    if (got == 0) break;
    std::fill(block.begin() + got, block.end(), 0xFF);
    // A short read is rounded up to pages: 5000 bytes with 2048-byte pages give 3 pages, whose
    // last 1144 bytes are 0xFF from the fill above.
    if ((result = Pages(image, block.data(), (got + c.page - 1) / c.page, false))) break;
    done += got;
    int percent = int(PercentDone(done, total));
    // Reported only when the percentage rises, so small blocks of a large file don't flood the
    // display.
    if (percent > shown) progress_.Progress(shown = percent);
    if ((result = AfterBlock(image))) break;
    if (got < c.block) break;
  }
  CloseHandle(f);
  if (result != RESULT_OK) return result;
  // Erased pages to the next block boundary, as the programmer expects whole blocks.
  uint64_t boundary = RoundUp(image.pos, c.block);
  while (image.pos < boundary)
    if (int r = Pages(image, nullptr, (boundary - image.pos) / c.page, true)) return r;
  return RESULT_OK;
}

const char* VendorName(uint16_t type) {
  switch (Vendor(type)) {
    case VENDOR_SAMSUNG: return "SAMSUNG";
    case VENDOR_WINBOND: return "WINBOND";
    case VENDOR_SIGMATEL: return "SIGMATEL";
    default: return "TOSHIBA";
  }
}

const char* EccName(uint16_t type) {
  switch (Kind(type)) {
    case ECC_4BIT: return "ECC_4_BIT";
    case ECC_8BIT: return "ECC_8_BIT";
    // Only Samsung has a name of its own for the second 4-bit form.
    case ECC_4BIT_ECC2: return Vendor(type) == VENDOR_SAMSUNG ? "ECC2_4_BIT" : "ECC_4_BIT";
    default: return "ECC_2_BIT";
  }
}

int ImageRun::Run(const std::array<ImageRow, IMAGE_ROWS>& rows) {
  Describe("Settings", "CPUVendor", VendorName(type_));
  Describe("Settings", "ECC", EccName(type_));
  Describe("Settings", "IMAGE", fls_ ? "FLS" : "IMG");
  // The count stays 0 until the images are complete, so a run that stops early leaves a
  // description with no valid count.
  Describe("Image Files", "ImageNum", "0");
  for (const ImageRow& row : rows) {
    int d = 0;
    if (!ParseDrive(row.drive, &d)) continue;
    // This must be asked before images_[d], which would create the entry.
    bool first = !images_.count(d);
    DriveImage& image = images_[d];
    if (first) {
      if (int r = Open(d, image)) return r;
      if (d == 0) {
        if (int r = BootArea(row, image)) return r;
        progress_.Status(Format("Generate image file [%s] , process partion area", image.shown));
        continue;
      }
      // Drives other than 0 have no boot area; their first block is left erased and addresses
      // count from the second.
      if (int r = PadTo(image, image.chip.block)) return r;
      image.dataStart = image.chip.block;
      progress_.Status(Format("Generate image file [%s] , process partion area", image.shown));
    }
    if (int r = WriteRowFile(row, image)) return r;
  }
  for (auto& [drive, image] : images_) {
    Close(&image.data);
    Close(&image.spare);
  }
  Describe("Image Files", "ImageNum", std::to_string(splitCounter_ + 1).c_str());
  return describeFailed_ ? RESULT_WRITE_OUTPUT : RESULT_OK;
}

}  // namespace

bool ParseNandChipItem(const std::string& text, NandChip* chip) {
  char name[NAND_CHIP_NAME_MAX + 1] = {};
  int used = 0;
  // %n stores how far the name reached, leading blanks included, so the numbers can be read from
  // there.
  if (std::sscanf(text.c_str(), " %63s%n", name, &used) != 1) return false;
  // A name that filled the field and goes on is too long.
  if (used < int(text.size()) && !std::isspace((unsigned char)text[size_t(used)])) return false;
  // The name becomes part of the image file names in the current directory.
  if (std::strpbrk(name, "/\\")) return false;
  unsigned first = 0, page = 0, block = 0, spare = 0;
  int n = std::sscanf(text.c_str() + used, "%x%x%x%x", &first, &page, &block, &spare);
  if (n < 3) return false;
  // Without a fourth number the spare is a thirty-second of the page: 2048 gives 64.
  if (n == 3) spare = page / 32;
  if (page == 0 || page % SECTOR != 0 || block == 0 || block % page != 0) return false;
  *chip = {name, first, page, block, spare};
  return true;
}

std::vector<NandChip> ReadNandChipList(const char* file) {
  std::vector<NandChip> chips;
  for (int i = 0; i < NAND_CHIP_ITEMS; ++i) {
    char key[16], text[512];
    std::snprintf(key, sizeof key, "ICItem%02d", i);
    if (GetPrivateProfileStringA(NAND_CHIP_SECTION, key, "", text, sizeof text, file) == 0) continue;
    NandChip chip;
    // Missing or malformed items leave no gap, so a chip's place in the list can be lower than its
    // item number.
    if (ParseNandChipItem(text, &chip)) chips.push_back(chip);
  }
  return chips;
}

int DefaultNandChip(int drive, const char* file) {
  char key[32];
  std::snprintf(key, sizeof key, "Default%d", drive);
  int64_t v = GetPrivateProfileIntA(NAND_CHIP_SECTION, key, 0, file);
  return v < 0 || v > NAND_CHIP_ITEMS ? 0 : int(v);
}

bool NandEccOffered(uint16_t type) {
  switch (type) {
    case NAND_ECC_TOSHIBA_2BIT: case NAND_ECC_TOSHIBA_4BIT: case NAND_ECC_TOSHIBA_4BIT_ECC2:
    case NAND_ECC_SAMSUNG_2BIT: case NAND_ECC_SAMSUNG_4BIT: case NAND_ECC_SAMSUNG_8BIT: case NAND_ECC_SAMSUNG_4BIT_ECC2:
    case NAND_ECC_WINBOND_2BIT: case NAND_ECC_WINBOND_4BIT:
    case NAND_ECC_SIGMATEL_4BIT: case NAND_ECC_SIGMATEL_8BIT:
      return true;
    default:
      return false;
  }
}

uint32_t NandSpareNeeded(uint16_t type, uint32_t page) {
  uint32_t S = page / SECTOR;
  switch (type) {
    // The last slot starts at 16 + 4(S - 1), so its byte 11 is at 4S + 23. A 2048-byte page has S
    // = 4 and needs 40 bytes.
    case NAND_ECC_SAMSUNG_2BIT: return 4 * S + 24;  // the slot at 16 + 4s, whose byte 11 the encoder sets
    case NAND_ECC_SAMSUNG_8BIT: return 13 * S;
    case NAND_ECC_SIGMATEL_4BIT: return page % 2048 ? CANT_PLACE : 64 * (page / 2048);
    case NAND_ECC_SIGMATEL_8BIT: return 18 * S + 74 * (S / 8);
    default: return 16 * S;
  }
}

int GenerateNandImages(const std::array<ImageRow, IMAGE_ROWS>& rows, const std::vector<NandChip>& chips, uint32_t code,
                       ImageProgress& progress) {
  int result = RESULT_OK;
  try {
    ImageRun run(chips, code, progress);
    // Settings are checked before coders are built or files created, so a refusal leaves nothing
    // behind.
    result = run.Check(rows);
    if (result != RESULT_OK) return result;
    if (InitNandRsCoders() != 0) return RESULT_NO_MEMORY;
    result = run.Run(rows);
  } catch (const std::bad_alloc&) {
    result = RESULT_NO_MEMORY;
  }
  // The run object is already gone here, so its files are closed; this line is also reached after
  // an allocation failure.
  FreeNandRsCoders();
  return result;
}

// A size of 0 restores the default.
void SetImagePieceSize(uint64_t size) { piece_size.store(size ? size : IMAGE_PIECE_SIZE); }

void FailImageWrites(int stream, uint32_t after) {
  if (stream < 0 || stream > 1) return;
  // The count is stored before the flag, so a write that sees the stream armed also sees the new
  // count.
  fail_after[stream].store(after);
  fail_armed[stream].store(true);
}
