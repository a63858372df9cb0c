#include "platform/mirel/faultguard.h"

#include <csetjmp>
#include <csignal>
#include <cstdlib>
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

void OnFault(int signal) {
  if (sigjmp_buf* guard = t_guard) siglongjmp(*guard, 1);
  // Not inside a guard: the default action, when the faulting instruction runs again.
  std::signal(signal, SIG_DFL);
}

void InstallHandler() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction action{};
    action.sa_handler = OnFault;
    action.sa_flags = SA_ONSTACK | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    for (int s : FAULT_SIGNALS) sigaction(s, &action, nullptr);
  });
}

}  // namespace

bool RunFaultGuarded(void (*body)(void*), void* context) {
  InstallHandler();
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
  return true;
}

}  // namespace mirel
