// The user a document is handed to. The tool runs as root to reach devices; a document viewer is
// never started as root, so under sudo the tutorial belongs to and opens as the user who called it.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace winhost {

struct DesktopUser {
  bool known = false;  // false: root with no sudo caller, nothing is opened
  uid_t uid = 0;
  gid_t gid = 0;
};

// For a process of effective ids `euid`/`egid` with the values of SUDO_UID and SUDO_GID (null when
// unset): itself when not root, the sudo caller when root (neither may be root or malformed).
DesktopUser DesktopUserFor(uid_t euid, gid_t egid, const char* sudoUid, const char* sudoGid);
DesktopUser CurrentDesktopUser();

// True when files made for the desktop user must be given to it (root acting for a sudo caller).
bool ActsForAnotherUser(const DesktopUser& user);
// Gives `path` (not followed when a link) to the desktop user when root acts for one; false when
// that fails.
bool GiveToDesktopUser(const std::string& path);

// Starts `command` as the desktop user without waiting for it: as root with that user's ids,
// groups, home and name; false when there is no such user or it could not be started.
bool StartAsDesktopUser(const std::vector<std::string>& command);

}  // namespace winhost
