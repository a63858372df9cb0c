// Package trailers of any content: recognising, loading and checking the items of a program file
// whose last bytes are the input.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "tools/pcflasher/auto_run_package.h"
#include "tools/pcflasher/platform/clock.h"
#include "tools/pcflasher/update_set.h"

namespace {

template <size_t N>
void ExpectTerminated(const std::array<char, N>& text) {
  if (!std::memchr(text.data(), 0, N)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A memory file system where there is one: rewriting a file on disk waits for the disk each run.
  static char shm[] = "/dev/shm/pcflasher-package-fuzz-XXXXXX", tmp[] = "/tmp/pcflasher-package-fuzz-XXXXXX";
  static std::string program;
  static const bool ready = [] {
    const char* folder = ::mkdtemp(shm) ? shm : ::mkdtemp(tmp);
    if (!folder) return false;
    program = std::string(folder) + "/program.bin";
    std::atexit([] {
      ::unlink(program.c_str());
      ::rmdir(program.substr(0, program.rfind('/')).c_str());
    });
    winhost::SetModulePath(program);
    return true;
  }();
  if (!ready) std::abort();
  // A short program part, then the input as the trailer (padded so that a header can be there).
  std::string file(64, 'P');
  file.append(reinterpret_cast<const char*>(data), size);
  if (file.size() < 64 + AUTO_RUN_TRAILER_SIZE) file.resize(64 + AUTO_RUN_TRAILER_SIZE, '\0');
  std::ofstream(program, std::ios::binary | std::ios::trunc).write(file.data(), std::streamsize(file.size()));

  ResetUpdateSet();
  IsAutoRunPackage();
  if (GetUpdateItemCount() != 0) std::abort();
  LoadPackage();
  const UpdateSet& set = CurrentUpdateSet();
  if (set.count < 0 || set.count > MAX_UPDATE_ITEMS) std::abort();
  ExpectTerminated(set.marker.text);
  ExpectTerminated(set.codeVersion);
  for (int i = 0; i < set.count; ++i) {
    ExpectTerminated(set.items[size_t(i)].filePath);
    ExpectTerminated(set.items[size_t(i)].displayName);
    CheckCodeCrc(set.items[size_t(i)]);
  }
  SetScramblingSeed(0);
  return 0;
}
