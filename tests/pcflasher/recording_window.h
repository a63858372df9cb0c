// A window for the engine's suites: it keeps everything the engine shows, from any thread, and
// answers the questions as the test set it up.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/pcflasher/engine_window.h"

namespace tooltest {

// Stands in for the tool's window: the engine calls the overrides, and the test reads back copies
// of what they kept. The public fields script the answers and are read without a common lock, so
// they must not change while the engine runs. One mutex guards all the recorded lists, since
// writer threads may report at the same time.
class RecordingWindow : public EngineWindow {
 public:
  // Set before the engine runs.
  bool autoUpdate = false;
  // While false, ChooseUpdateFile reports no choice and leaves both of the caller's strings
  // untouched.
  bool chooses = false;
  std::string chosenPath, chosenName;
  bool answerYes = false;
  bool breakOnceReadGrows = false;

  void SetStatusText(const std::string& text) override {
    std::lock_guard<std::mutex> guard(lock_);
    statuses_.push_back(text);
  }
  void SetUpdateProgress(uint32_t percent) override {
    std::lock_guard<std::mutex> guard(lock_);
    // Filed under the calling thread, so values from parallel writers do not mix and each list
    // keeps its own order.
    progressByThread_[std::this_thread::get_id()].push_back(percent);
  }
  bool IsAutoUpdateChecked() override { return autoUpdate; }
  bool ChooseUpdateFile(std::string* path, std::string* name) override {
    if (!chooses) return false;
    *path = chosenPath;
    *name = chosenName;
    return true;
  }
  void SetReadProgress(uint32_t percent) override {
    std::lock_guard<std::mutex> guard(lock_);
    readProgress_.push_back(percent);
  }
  bool IsReadBreakRequested() override {
    std::lock_guard<std::mutex> guard(lock_);
    // Looks at the whole history, so after 0, 0, 1 the answer is yes, and it stays yes even if a
    // later value is 0.
    for (uint32_t p : readProgress_)
      if (p > 0 && breakOnceReadGrows) return true;
    return false;
  }
  bool AskYesNo(int message) override {
    std::lock_guard<std::mutex> guard(lock_);
    questions_.push_back(message);
    return answerYes;
  }

  std::vector<std::string> Statuses() {
    std::lock_guard<std::mutex> guard(lock_);
    return statuses_;
  }
  // The progress each writer thread showed, thread by thread.
  std::vector<std::vector<uint32_t>> ProgressByThread() {
    std::lock_guard<std::mutex> guard(lock_);
    std::vector<std::vector<uint32_t>> out;
    // The lists come out in order of thread id, which need not be the order the threads started
    // in.
    for (auto& [id, values] : progressByThread_) out.push_back(values);
    return out;
  }
  std::vector<uint32_t> ReadProgress() {
    std::lock_guard<std::mutex> guard(lock_);
    return readProgress_;
  }
  std::vector<int> Questions() {
    std::lock_guard<std::mutex> guard(lock_);
    return questions_;
  }

 private:
  std::mutex lock_;
  std::vector<std::string> statuses_;
  std::map<std::thread::id, std::vector<uint32_t>> progressByThread_;
  std::vector<uint32_t> readProgress_;
  std::vector<int> questions_;
};

}  // namespace tooltest
