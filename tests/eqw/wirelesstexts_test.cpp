// The wireless status lines over a link manager that no thread runs, and a writer thread that
// rewrites its state while the lines are read (meant for ThreadSanitizer).
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>

#include "core/langtext.h"
#include "eqw/views/wirelesstexts.h"
#include "link/linkmanager.h"
#include "view_test_support.h"

namespace {

using viewtest::Narrow;
using viewtest::Text;

// Checks the status and version lines against a link manager whose fields the tests set directly.
// The fixture points the currentLink hook at g_link, so clearing that pointer plays the case of no
// link manager. One test walks a table of field combinations; the other lets a writer thread
// change the fields while the main thread reads.
CLinkManager* g_link = nullptr;

class WirelessTextsTest : public viewtest::CoreTest {
 protected:
  void SetUp() override {
    // The core comes first because the lines are built in its text buffer; the hooks are saved
    // before they are replaced so TearDown can restore them.
    viewtest::CoreTest::SetUp();
    saved_ = GetWirelessLinkHooks();
    InstallLinkStatusHooks();
    link_ = std::make_unique<CLinkManager>();
    g_link = link_.get();
    // The real reads, of this link manager.
    MutableWirelessLinkHooks()->currentLink = [] { return static_cast<const void*>(g_link); };
  }
  // The hooks go back before the manager is destroyed, so currentLink cannot hand out a dead
  // pointer.
  void TearDown() override {
    *MutableWirelessLinkHooks() = saved_;
    g_link = nullptr;
    link_.reset();
    viewtest::CoreTest::TearDown();
  }
  std::unique_ptr<CLinkManager> link_;
  WirelessLinkHooks saved_;
};

std::u16string Lang(uint32_t id) { return Text(GetLangString(id)); }

TEST_F(WirelessTextsTest, StatusAndVersionLines) {
  // Only state 2 lets the other fields count. There the joined flag wins over the network name,
  // and without it a name means connecting and no name means disconnected.
  struct Case {
    uint32_t state, joined;
    const char16_t* network;
    const char16_t* version;
    uint32_t status;
    std::u16string versionLine;
  } cases[] = {
      {0, 0, u"", u"", WIRELESS_TEXT_NO_ADAPTER, u"No adapter found"},
      {1, 1, u"Room 4", u"2.1", WIRELESS_TEXT_NO_ADAPTER, u"No adapter found"},
      {3, 0, u"", u"2.1", WIRELESS_TEXT_NO_ADAPTER, u"No adapter found"},
      {2, 1, u"Room 4", u"2.1", WIRELESS_TEXT_CONNECTED, u"2.1"},
      {2, 1, u"", u"", WIRELESS_TEXT_CONNECTED, u"Unknown"},
      {2, 0, u"", u"2.1", WIRELESS_TEXT_DISCONNECTED, u"2.1"},
      {2, 0, u"Room 4", u"2.1", WIRELESS_TEXT_CONNECTING, u"2.1"},
      // The version is cut to the shared buffer's 33 units.
      {2, 0, u"Room 4", u"0123456789abcdefghijklmnopqrstuvwxyz", WIRELESS_TEXT_CONNECTING,
       u"0123456789abcdefghijklmnopqrstuvw"},
  };
  for (const Case& c : cases) {
    link_->SetAdapterState(c.state);
    link_->SetJoinedFlag(c.joined);
    link_->SetSelectedNetwork(c.network);
    link_->SetAdapterVersion(c.version);
    EXPECT_EQ(Text(GetWirelessStatusText()), Lang(c.status)) << c.state << " " << Narrow(c.network);
    EXPECT_EQ(Text(GetAdapterVersionText()), c.versionLine) << c.state << " " << Narrow(c.version);
  }
  // The table compares by text id, so these literals pin what the ids say in language 1.
  EXPECT_EQ(Lang(WIRELESS_TEXT_CONNECTING), u"Connecting...");
  EXPECT_EQ(Lang(WIRELESS_TEXT_DISCONNECTED), u"Disconnected");
  EXPECT_EQ(Lang(WIRELESS_TEXT_CONNECTED), u"Connected");
  // No link manager at all.
  g_link = nullptr;
  EXPECT_EQ(Text(GetWirelessStatusText()), u"No adapter found");
  EXPECT_EQ(Text(GetAdapterVersionText()), u"No adapter found");
}

TEST_F(WirelessTextsTest, LinesReadWhileTheLinkThreadRewritesThem) {
  const std::u16string versions[] = {u"1.0", u"22.33.44-a-much-longer-version"};
  const std::u16string networks[] = {u"", u"Classroom network 12"};
  link_->SetAdapterVersion(versions[0]);
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    // The fields change at different rates to mix the combinations: pass 1 ends disconnected, pass
    // 4 connected and pass 7 connecting.
    for (uint32_t i = 0; !stop.load(); ++i) {
      link_->SetAdapterVersion(versions[i % 2]);
      link_->SetSelectedNetwork(networks[(i / 2) % 2]);
      link_->SetAdapterState(i % 3 ? 2 : 0);
      link_->SetJoinedFlag((i / 3) % 2);
    }
  });
  const std::set<std::u16string> statusLines{Lang(2532), Lang(2535), Lang(2536), Lang(2537)};
  // "Unknown" is left out because the version is never empty here, and the longer one has 30
  // units, so it is not cut at 33.
  const std::set<std::u16string> versionLines{Lang(2532), versions[0], versions[1]};
  std::set<std::u16string> seenStatus, seenVersion;
  for (int i = 0; i < 20000; ++i) {
    std::u16string status = Text(GetWirelessStatusText());
    std::u16string version = Text(GetAdapterVersionText());
    ASSERT_TRUE(statusLines.count(status)) << Narrow(status);
    ASSERT_TRUE(versionLines.count(version)) << Narrow(version);
    seenStatus.insert(status);
    seenVersion.insert(version);
  }
  stop = true;
  writer.join();
  // A single line seen throughout would mean the reads never met a change.
  EXPECT_GE(seenStatus.size(), 2u);
  EXPECT_GE(seenVersion.size(), 2u);
}

}  // namespace
