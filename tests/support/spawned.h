// A program started through the shell (for its redirections; the command execs it), waited for
// by its pid and killed when it outlives its owner.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

extern char** environ;

namespace testsupport {

class Spawned {
 public:
  explicit Spawned(const std::string& command) {
    const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
    if (posix_spawn(&pid_, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) pid_ = -1;
  }
  Spawned(const Spawned&) = delete;
  Spawned& operator=(const Spawned&) = delete;
  ~Spawned() {
    if (pid_ > 0 && !done_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  pid_t Pid() const { return pid_; }
  // Its exit code, −1 when it was killed after limitMs.
  int Wait(int limitMs) {
    for (int waited = 0; waited < limitMs; waited += 10) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        done_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
  }
  int OpenDescriptors() const {
    int n = 0;
    std::error_code e;
    namespace fs = std::filesystem;
    for (auto it = fs::directory_iterator("/proc/" + std::to_string(pid_) + "/fd", e); !e && it != fs::directory_iterator();
         it.increment(e))
      ++n;
    return n;
  }

 private:
  pid_t pid_ = -1;
  bool done_ = false;
};

}  // namespace testsupport
