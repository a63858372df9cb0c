// The settings reader over any file: the private-profile parser and the update set's item texts.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "tools/pcflasher/update_set.h"
#include "tools/pcflasher/platform/win32.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A memory file system where there is one: rewriting a file on disk waits for the disk each run.
  static char shm[] = "/dev/shm/pcflasher-settings-fuzz-XXXXXX", tmp[] = "/tmp/pcflasher-settings-fuzz-XXXXXX";
  static const char* folder = nullptr;
  static const bool inFolder = [] {
    folder = ::mkdtemp(shm) ? shm : ::mkdtemp(tmp);
    std::atexit([] {
      ::unlink("PCFLASHER.INI");
      ::rmdir(folder);
    });
    return folder && ::chdir(folder) == 0;
  }();
  if (!inFolder) std::abort();
  std::ofstream("PCFLASHER.INI", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), std::streamsize(size));
  ResetUpdateSet();
  LoadSettings(false);
  if (GetUpdateItemCount() < 0 || GetUpdateItemCount() > MAX_UPDATE_ITEMS) std::abort();
  char small[3];
  GetPrivateProfileStringA("Update Infomation", "UpdateItem00", "", small, sizeof small, ".\\pcflasher.ini");
  GetPrivateProfileIntA("Marker Infomation", "MarkerOffset", -1, ".\\pcflasher.ini");
  return 0;
}
