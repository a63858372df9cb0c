// The temporary directory: a private one, since the tool runs as root to reach devices and a
// shared directory lets anyone plant a link where the tool writes. Under sudo it is the calling
// user's, who opens what the tool puts there.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/pcflasher/platform/desktop_user.h"
#include "tools/pcflasher/platform/win32.h"

namespace {

// A directory of `owner`'s own that no one else can enter, and not a link.
bool Private(const std::string& dir, uid_t owner) {
  struct stat st;
  return ::lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == owner && (st.st_mode & 077) == 0;
}

std::string PrivateTempDirectory() {
  winhost::DesktopUser user = winhost::CurrentDesktopUser();
  uid_t owner = winhost::ActsForAnotherUser(user) ? user.uid : ::geteuid();
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime && Private(runtime, owner)) return runtime;
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/pcflasher-" + std::to_string(owner);
  // Only a folder made here is given away; an existing one must pass the check all the same.
  if (::mkdir(dir.c_str(), 0700) == 0 && owner != ::geteuid() && !winhost::GiveToDesktopUser(dir)) return std::string();
  return Private(dir, owner) ? dir : std::string();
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
