// The temporary directory: a private one, since the tool runs as root to reach devices and a
// shared directory lets anyone plant a link where the tool writes.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/pcflasher/platform/win32.h"

namespace {

// A directory of this user's own that no one else can enter, and not a link.
bool Private(const std::string& dir) {
  struct stat st;
  return ::lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
         (st.st_mode & 077) == 0;
}

std::string PrivateTempDirectory() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime && Private(runtime)) return runtime;
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/pcflasher-" + std::to_string(::geteuid());
  ::mkdir(dir.c_str(), 0700);  // an existing one must pass the check all the same
  return Private(dir) ? dir : std::string();
}

}  // namespace

DWORD GetTempPathA(DWORD size, LPSTR out) {
  std::string dir = PrivateTempDirectory();
  if (dir.empty()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return 0;
  }
  if (dir.back() != '/') dir += '/';
  if (!out || dir.size() + 1 > size) return DWORD(dir.size() + 1);
  std::memcpy(out, dir.c_str(), dir.size() + 1);
  return DWORD(dir.size());
}
