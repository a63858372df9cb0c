// The OS event pump's part for the virtual USB bus, for the link suites and tests/tools/linkdriver.
#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>

#include "link/message_queue.h"
#include "link/usb_subsystem.h"
#include "platform/mirel/mirel.h"
#include "platform/mirel/mirel_host.h"

namespace linktest {

// The OS event pump's part for the bus: the notices in the inbox go to the port (the current one
// when none is given, as the link layer's notice listener hands them on).
class NoticePump {
 public:
  explicit NoticePump(CUsbPort* port) : port_(port), thread_([this] { Loop(); }) {}
  ~NoticePump() {
    stop_.store(true);
    thread_.join();
  }
  std::string Codes() {
    std::lock_guard<std::mutex> guard(mutex_);
    return codes_;
  }
  // Waits (real time) until the notices seen so far are `codes`.
  bool WaitFor(const std::string& codes, int limitMs = 10000) {
    for (int i = 0; i < limitMs; ++i) {
      if (Codes() == codes) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }

 private:
  void Loop() {
    while (!stop_.load()) {
      if (mirel::host::InboxSize() == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        continue;
      }
      mirel::OsMessage m;
      if (mirel::MessageWait(&m) != 0) return;
      if (m.kind != mirel::OSMSG_NOTICE) continue;
      {
        std::lock_guard<std::mutex> guard(mutex_);
        codes_ += static_cast<char>(m.param);
      }
      if (port_)
        port_->Post(MSG_OS_USB_EVENT, m.param);
      else
        CUsbPort::PostOsUsbEvent(m.param);
    }
  }
  CUsbPort* port_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::string codes_;
  std::thread thread_;
};

}  // namespace linktest
