// Waking the main loop for link data: the redraw request, the input queue's event, the bytes
// waiting on the computer link, and the start-up listener that calls it.
#include <gtest/gtest.h>

#include "core/eventloop/corelinks.h"
#include "core/eventloop/messagequeue.h"
#include "core/startup/startupservices.h"
#include "link/linkmanager.h"
#include "link/linknotify.h"
#include "view_test_support.h"

namespace {

int32_t g_waitingBytes = 0;

class LinkNotify : public viewtest::CoreTest {
 protected:
  void SetUp() override {
    viewtest::CoreTest::SetUp();
    links_ = Links();
    MessageQueue::Init(&queue_);
    gMessageQueue = &queue_;
    CoreLinks links = links_;
    links.linkDataAvailable = [] { return g_waitingBytes; };
    InstallCoreLinks(links);
    g_waitingBytes = 0;
  }
  void TearDown() override {
    InstallCoreLinks(links_);
    gMessageQueue = nullptr;
    MessageQueue::Destroy(&queue_);
    viewtest::CoreTest::TearDown();
  }
  bool Signalled() { return mirel::EventWait(queue_.event, 0) == mirel::WAIT_SIGNALLED; }

  CoreLinks links_;
  MessageQueue queue_;
};

TEST_F(LinkNotify, SetsTheRedrawRequestAndWakesTheQueue) {
  struct Case {
    int32_t quiet, bytes;
    uint8_t redraw;
    bool signalled;
  } cases[] = {{0, 0, 1, true}, {0, 12, 1, true}, {1, 0, 0, false}, {1, 12, 0, true}, {1, -1, 0, false}};
  for (const Case& c : cases) {
    core_->redrawRequest = 0;
    g_waitingBytes = c.bytes;
    NotifyLinkData(c.quiet);
    EXPECT_EQ(core_->redrawRequest.load(), c.redraw) << c.quiet << " " << c.bytes;
    EXPECT_EQ(Signalled(), c.signalled) << c.quiet << " " << c.bytes;
  }
  // Nothing to wake before the queue exists.
  gMessageQueue = nullptr;
  core_->redrawRequest = 0;
  NotifyLinkData(0);
  EXPECT_EQ(core_->redrawRequest.load(), 0);
  EXPECT_FALSE(Signalled());
}

TEST_F(LinkNotify, TheComputerLinkListenerCallsIt) {
  StartupServices saved = *MutableStartupServices();
  InstallLinkStartup();
  void* manager = MutableStartupServices()->linkManagerStart();
  auto* link = static_cast<CLinkManager*>(manager);
  for (uint32_t type : {LINK_TYPE_COMPUTER, LINK_TYPE_CALCULATOR}) {
    core_->redrawRequest = 0;
    ASSERT_NE(link->ListenerOf(type), nullptr);
    link->ListenerOf(type)->OnDataReady();
    EXPECT_EQ(core_->redrawRequest.load(), 1) << type;
    EXPECT_TRUE(Signalled()) << type;
  }
  // The streamer's listener wakes nobody.
  core_->redrawRequest = 0;
  link->ListenerOf(LINK_TYPE_STREAMER)->OnDataReady();
  EXPECT_EQ(core_->redrawRequest.load(), 0);
  EXPECT_FALSE(Signalled());
  MutableStartupServices()->linkManagerDestroy(manager);
  *MutableStartupServices() = saved;
}

}  // namespace
