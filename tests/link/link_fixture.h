// What the link suites share: a clean host OS per case and an actor that records what it is sent.
#pragma once

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "link/message_queue.h"
#include "link/usb_subsystem.h"
#include "platform/mirel/mirel_host.h"

namespace linktest {

// One ordered account of what the owner, the drivers and the devices saw, across threads.
class EventLog {
 public:
  void Add(const std::string& line) {
    std::lock_guard<std::mutex> guard(mutex_);
    lines_.push_back(line);
  }
  std::vector<std::string> Lines() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return lines_;
  }
  void Clear() {
    std::lock_guard<std::mutex> guard(mutex_);
    lines_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

inline EventLog& Log() {
  static EventLog log;
  return log;
}

// An owner with no thread of its own: each post is noted at once, as the final receiver (an
// attach's reference is released here).
class RecordingOwner : public CActor {
 public:
  void Post(uint32_t id, uintptr_t param) override {
    std::lock_guard<std::mutex> guard(mutex_);
    entries_.push_back({id, param});
    if (id == MSG_LINK_ATTACH) {
      auto* info = reinterpret_cast<AttachInfo*>(param);
      Log().Add("owner attach " + std::to_string(info->type) + " " + std::to_string(info->inPacketSize) + "/" +
                std::to_string(info->outPacketSize));
      info->Release();
    } else if (id == MSG_LINK_DETACH) {
      Log().Add("owner detach");
    } else {
      Log().Add("owner " + std::to_string(id));
      ReleaseMessageReference(id, param);
    }
  }
  std::vector<MessageEntry> Entries() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return entries_;
  }

 protected:
  void Dispatch(uint32_t, uintptr_t) override {}

 private:
  mutable std::mutex mutex_;
  std::vector<MessageEntry> entries_;
};

class LinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mirel::host::Reset();
    Log().Clear();
  }
  void TearDown() override {
    mirel::host::WaitSettled();
    mirel::host::Reset();
  }
  static void Settle() { ASSERT_TRUE(mirel::host::WaitSettled()); }
};

}  // namespace linktest
