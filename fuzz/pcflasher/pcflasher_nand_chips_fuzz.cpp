// The NAND chip list over any file: each line as a chip item, the list reader over the file, and the
// profile writer rewriting it.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/pcflasher/nand_image.h"
#include "tools/pcflasher/platform/win32.h"

namespace {

void CheckUsable(const NandChip& chip) {
  // The zero tests come first because they guard the remainders: page 2048 with block 131072
  // passes, page 528 fails as 528 % 512 is 16.
  if (chip.page == 0 || chip.page % 512 || chip.block == 0 || chip.block % chip.page) std::abort();
  if (chip.name.empty() || chip.name.size() > NAND_CHIP_NAME_MAX) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // mkdtemp fills in the X's in place and folder keeps pointing into the array, so both are
  // writable and static.
  static char shm[] = "/dev/shm/pcflasher-nand-fuzz-XXXXXX", tmp[] = "/tmp/pcflasher-nand-fuzz-XXXXXX";
  static const char* folder = nullptr;
  static const bool inFolder = [] {
    folder = ::mkdtemp(shm) ? shm : ::mkdtemp(tmp);
    std::atexit([] {
      ::unlink("NANDINFO.ini");
      ::rmdir(folder);
    });
    return folder && ::chdir(folder) == 0;
  }();
  if (!inFolder) std::abort();
  std::string text(reinterpret_cast<const char*>(data), size);
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    NandChip chip;
    if (ParseNandChipItem(line, &chip)) CheckUsable(chip);
  }
  // The temporary stream closes when this statement ends, so the input is written out before the
  // list is read.
  std::ofstream("NANDINFO.ini", std::ios::binary | std::ios::trunc).write(text.data(), std::streamsize(size));
  for (const NandChip& chip : ReadNandChipList()) CheckUsable(chip);
  DefaultNandChip(0);
  // The key goes into whatever the input left there; the fallback -1 below tells a lost key from
  // the written 1.
  WritePrivateProfileStringA(NAND_CHIP_SECTION, "Default0", "1", NAND_CHIP_FILE);
  if (GetPrivateProfileIntA(NAND_CHIP_SECTION, "Default0", -1, NAND_CHIP_FILE) != 1) std::abort();
  return 0;
}
