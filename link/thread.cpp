/*
 * Runs an object's Run on an OS thread and tracks its end in running_, which Start raises and the
 * thread lowers.
 */
#include "link/thread.h"

#include <thread>

bool CThread::Start() {
  // Set before creation, because the thread may end before ThreadCreate returns; setting it
  // afterwards would leave WaitEnded spinning forever.
  running_.store(true, std::memory_order_release);
  handle_ = mirel::ThreadCreate(ThreadEntry, this);
  if (handle_ <= 0) {
    handle_ = 0;
    running_.store(false, std::memory_order_release);
  }
  return handle_ > 0;
}

void CThread::ThreadEntry(void* object) {
  auto* thread = static_cast<CThread*>(object);
  thread->Run();
  thread->running_.store(false, std::memory_order_release);  // the thread's last touch of the object
}

bool CThread::SetPriority(int32_t priority) { return handle_ > 0 && mirel::ThreadOption(handle_, priority) != 0; }
bool CThread::Suspend() { return handle_ > 0 && mirel::ThreadSuspend(handle_) != 0; }
bool CThread::Resume() { return handle_ > 0 && mirel::ThreadResume(handle_) != 0; }

void CThread::WaitEnded() const {
  while (running_.load(std::memory_order_acquire)) std::this_thread::yield();
}
