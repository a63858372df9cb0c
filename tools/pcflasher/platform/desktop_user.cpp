#include "tools/pcflasher/platform/desktop_user.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

extern char** environ;

namespace winhost {
namespace {

// A decimal id that is not root; false for anything else.
bool ParseId(const char* text, unsigned long* id) {
  if (!text || !*text) return false;
  for (const char* p = text; *p; ++p)
    if (*p < '0' || *p > '9') return false;
  errno = 0;
  char* end = nullptr;
  unsigned long value = std::strtoul(text, &end, 10);
  if (errno != 0 || *end != '\0' || value == 0 || value > 0xFFFFFFFEul) return false;
  *id = value;
  return true;
}

// The program file `name` names: itself when it holds a '/', else the first executable on PATH.
std::string FindProgram(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  const char* path = std::getenv("PATH");
  std::string dirs = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
  for (size_t start = 0; start <= dirs.size();) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string candidate = (end > start ? dirs.substr(start, end - start) : std::string(".")) + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return std::string();
}

// The environment with HOME, USER and LOGNAME of `user`, as a login of that user would have them.
std::vector<std::string> EnvironmentOf(const DesktopUser& user) {
  std::vector<std::string> env;
  struct passwd entry, *found = nullptr;
  std::vector<char> buffer(16384);
  ::getpwuid_r(user.uid, &entry, buffer.data(), buffer.size(), &found);
  for (char** e = environ; e && *e; ++e) {
    if (found && (!std::strncmp(*e, "HOME=", 5) || !std::strncmp(*e, "USER=", 5) || !std::strncmp(*e, "LOGNAME=", 8)))
      continue;
    env.push_back(*e);
  }
  if (found) {
    env.push_back(std::string("HOME=") + found->pw_dir);
    env.push_back(std::string("USER=") + found->pw_name);
    env.push_back(std::string("LOGNAME=") + found->pw_name);
  }
  return env;
}

void Reap(pid_t pid) {
  std::thread([pid] {
    int status = 0;
    ::waitpid(pid, &status, 0);
  }).detach();
}

}  // namespace

DesktopUser DesktopUserFor(uid_t euid, gid_t egid, const char* sudoUid, const char* sudoGid) {
  if (euid != 0) return {true, euid, egid};
  unsigned long uid = 0, gid = 0;
  if (!ParseId(sudoUid, &uid) || !ParseId(sudoGid, &gid)) return {};
  return {true, uid_t(uid), gid_t(gid)};
}

DesktopUser CurrentDesktopUser() {
  return DesktopUserFor(::geteuid(), ::getegid(), std::getenv("SUDO_UID"), std::getenv("SUDO_GID"));
}

bool ActsForAnotherUser(const DesktopUser& user) { return user.known && ::geteuid() == 0 && user.uid != 0; }

bool GiveToDesktopUser(const std::string& path) {
  DesktopUser user = CurrentDesktopUser();
  if (!ActsForAnotherUser(user)) return true;
  return ::lchown(path.c_str(), user.uid, user.gid) == 0;
}

bool StartAsDesktopUser(const std::vector<std::string>& command) {
  DesktopUser user = CurrentDesktopUser();
  if (!user.known || command.empty()) return false;
  std::vector<char*> argv;
  for (const auto& a : command) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (!ActsForAnotherUser(user)) {
    if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    Reap(pid);
    return true;
  }
  // Everything the child needs is made before the fork: after it only calls safe in a child of a
  // threaded process run, and the ids are dropped before the program starts.
  std::string program = FindProgram(command[0]);
  if (program.empty()) return false;
  std::vector<std::string> env = EnvironmentOf(user);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  gid_t groups[1] = {user.gid};
  int ready[2];
  if (::pipe2(ready, O_CLOEXEC) != 0) return false;
  pid = ::fork();
  if (pid < 0) {
    ::close(ready[0]);
    ::close(ready[1]);
    return false;
  }
  if (pid == 0) {
    ::close(ready[0]);
    if (::setgroups(1, groups) == 0 && ::setgid(user.gid) == 0 && ::setuid(user.uid) == 0 && ::getuid() == user.uid &&
        ::geteuid() == user.uid && ::setuid(0) != 0)
      ::execve(program.c_str(), argv.data(), envp.data());
    char failed = 1;
    ssize_t ignored = ::write(ready[1], &failed, 1);
    (void)ignored;
    ::_exit(127);
  }
  ::close(ready[1]);
  char failed = 0;
  ssize_t got;
  do got = ::read(ready[0], &failed, 1);
  while (got < 0 && errno == EINTR);
  ::close(ready[0]);
  Reap(pid);
  return got == 0;  // the pipe closed on exec: the program started
}

}  // namespace winhost
