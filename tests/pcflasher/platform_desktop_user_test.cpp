// Who a document is handed to: the tool itself, or under sudo the user who called it; never root.
#include <gtest/gtest.h>

#include "tools/pcflasher/platform/desktop_user.h"

namespace {

TEST(DesktopUser, RootActsOnlyForAWellFormedSudoCaller) {
  struct Case {
    uid_t euid;
    const char* sudoUid;
    const char* sudoGid;
    bool known;
    uid_t uid;
    gid_t gid;
  } cases[] = {
      {1000, nullptr, nullptr, true, 1000, 50},    // not root: itself, whatever sudo says
      {1000, "0", "0", true, 1000, 50},
      {0, "1000", "1001", true, 1000, 1001},
      {0, nullptr, nullptr, false, 0, 0},         // root on its own opens nothing
      {0, "0", "0", false, 0, 0},                 // a sudo caller that is root
      {0, "1000", nullptr, false, 0, 0},
      {0, "", "1000", false, 0, 0},
      {0, "1000x", "1000", false, 0, 0},
      {0, "-5", "1000", false, 0, 0},
      {0, "1000", "99999999999999999999", false, 0, 0},
      {0, "4294967295", "1000", false, 0, 0},     // the "no user" id
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.euid) + " " + (c.sudoUid ? c.sudoUid : "-") + " " + (c.sudoGid ? c.sudoGid : "-"));
    winhost::DesktopUser user = winhost::DesktopUserFor(c.euid, 50, c.sudoUid, c.sudoGid);
    EXPECT_EQ(user.known, c.known);
    if (c.known) {
      EXPECT_EQ(user.uid, c.uid);
      EXPECT_EQ(user.gid, c.gid);
    }
  }
}

}  // namespace
