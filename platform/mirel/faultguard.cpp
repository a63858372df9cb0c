#include "platform/mirel/faultguard.h"

#include <csetjmp>
#include <csignal>
#include <cstdlib>
#include <iterator>
#include <mutex>

namespace mirel {

namespace {

constexpr size_t ALTERNATE_STACK_BYTES = 256 * 1024;
constexpr int FAULT_SIGNALS[] = {SIGSEGV, SIGBUS};

thread_local sigjmp_buf* t_guard = nullptr;

// A stack overflow leaves no stack to run the handler on: each guarded thread gets its own.
struct AlternateStack {
  void* memory = nullptr;
  ~AlternateStack() {
    if (!memory) return;
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    sigaltstack(&off, nullptr);
    std::free(memory);
  }
  bool Ensure() {
    if (memory) return true;
    memory = std::malloc(ALTERNATE_STACK_BYTES);
    if (!memory) return false;
    stack_t stack{};
    stack.ss_sp = memory;
    stack.ss_size = ALTERNATE_STACK_BYTES;
    if (sigaltstack(&stack, nullptr) != 0) {
      std::free(memory);
      memory = nullptr;
      return false;
    }
    return true;
  }
};
thread_local AlternateStack t_stack;

// The handlers in place before the guard's (a sanitizer's, a fuzzer's, the default).
struct sigaction g_previous[std::size(FAULT_SIGNALS)];

void OnFault(int signal, siginfo_t* info, void* context) {
  if (sigjmp_buf* guard = t_guard) siglongjmp(*guard, 1);
  // Not inside a guard: the fault belongs to whoever handled it before, so that a crash anywhere
  // else is still reported as such.
  for (size_t i = 0; i < std::size(FAULT_SIGNALS); ++i) {
    if (FAULT_SIGNALS[i] != signal) continue;
    const struct sigaction& before = g_previous[i];
    if (before.sa_flags & SA_SIGINFO) {
      before.sa_sigaction(signal, info, context);
      return;
    }
    if (before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN) {
      before.sa_handler(signal);
      return;
    }
    // The default action, when the faulting instruction runs again.
    sigaction(signal, &before, nullptr);
    return;
  }
}

struct sigaction GuardAction() {
  struct sigaction action{};
  action.sa_sigaction = OnFault;
  action.sa_flags = SA_ONSTACK | SA_NODEFER | SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  return action;
}

void InstallHandler() {
  static std::once_flag once;
  std::call_once(once, [] {
    const struct sigaction action = GuardAction();
    for (size_t i = 0; i < std::size(FAULT_SIGNALS); ++i) sigaction(FAULT_SIGNALS[i], &action, &g_previous[i]);
  });
}

// A library the guarded code calls may put in its own fault handlers (the CAS library's number
// theory library does, the first time it is used): the guard's are put back, and a fault outside
// a guard still goes to the handler from before the guard's.
void PutHandlerBack() {
  const struct sigaction action = GuardAction();
  for (int signal : FAULT_SIGNALS) {
    struct sigaction now{};
    if (sigaction(signal, nullptr, &now) != 0) continue;
    if ((now.sa_flags & SA_SIGINFO) && now.sa_sigaction == OnFault) continue;
    sigaction(signal, &action, nullptr);
  }
}

}  // namespace

bool RunFaultGuarded(void (*body)(void*), void* context) {
  InstallHandler();
  PutHandlerBack();
  t_stack.Ensure();
  sigjmp_buf guard;
  sigjmp_buf* outer = t_guard;
  if (sigsetjmp(guard, 1) != 0) {
    t_guard = outer;
    return false;
  }
  t_guard = &guard;
  body(context);
  t_guard = outer;
  PutHandlerBack();
  return true;
}

}  // namespace mirel
