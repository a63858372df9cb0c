// Waking the main loop for link data: the redraw request, the input queue's event, the bytes
// waiting on the computer link, and the start-up listener that calls it.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/eventloop/corelinks.h"
#include "core/eventloop/messagequeue.h"
#include "core/startup/startupservices.h"
#include "link/connection.h"
#include "link/linkmanager.h"
#include "link/linknotify.h"
#include "link/usb_subsystem.h"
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

// The bytes that wait are the real link manager's: a computer link's received message signals
// the queue even when quiet, and the redraw request crosses from the link's threads.
TEST_F(LinkNotify, TheBytesWaitingInTheRealManagerWakeTheQueue) {
  InstallCoreLinks(links_);  // no stand-in count: the manager's own
  CLinkManager link;
  ASSERT_TRUE(link.Start());
  auto handle = [&](uint32_t id, uintptr_t param) {
    const uint32_t before = link.HandledCount();
    link.Post(id, param);
    while (link.HandledCount() == before) std::this_thread::yield();
  };
  handle(MSG_LINK_START, 0);
  ASSERT_EQ(&link, GetCurrentLink());
  NotifyLinkData(1);
  EXPECT_FALSE(Signalled()) << "nothing waits";
  auto* info = new AttachInfo;
  info->type = LINK_TYPE_COMPUTER;
  info->handle = 5;
  info->AddRef();
  handle(MSG_LINK_ATTACH, reinterpret_cast<uintptr_t>(info));
  CSerialBuffer* message = NewSerialBuffer(3);
  message->cursor.Write("\xFC\x01\x00", 3);
  message->cursor.Seek(0);
  message->AddRef();
  handle(MSG_LINK_RECEIVED, reinterpret_cast<uintptr_t>(message));
  EXPECT_EQ(3, PcLinkBytesAvailable());
  NotifyLinkData(1);
  EXPECT_TRUE(Signalled());
  EXPECT_EQ(0, core_->redrawRequest.load());
  // From another thread while this one takes the request, as the event loop does.
  std::atomic<int> taken{0};
  std::thread port([] {
    for (int i = 0; i < 1000; ++i) NotifyLinkData(0);
  });
  for (int i = 0; i < 1000; ++i) taken += core_->redrawRequest.exchange(0);
  port.join();
  taken += core_->redrawRequest.exchange(0);
  EXPECT_GE(taken.load(), 1);
  EXPECT_TRUE(Signalled());
}

}  // namespace
