/*
 * Resolves a function address to its library's load base with dladdr, then walks the loaded
 * objects until one matches that base. Each writable segment of that object is scanned for memory
 * that reads as a glibc mutex owned by the calling thread, and matches are unlocked and counted in
 * the shared Search.
 */
#include "platform/mirel/heldlocks.h"

#include <dlfcn.h>
#include <link.h>
#include <pthread.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

namespace mirel {

namespace {

struct Search {
  const void* base;  // the library's load address
  size_t released = 0;
};

// A glibc mutex this thread holds: locked, owned by this thread, a known kind, in use.
__attribute__((no_sanitize("address", "thread"))) bool HeldHere(const pthread_mutex_t& m, pid_t self) {
  const auto& d = m.__data;
  if (d.__lock == 0 || d.__owner != self || d.__nusers == 0) return false;
  // Dropping bit 0x80 and above ignores the process-shared flag; robust and priority kinds keep
  // their bits and fail the comparison.
  const int kind = d.__kind & 0x7f;
  return kind == PTHREAD_MUTEX_NORMAL || kind == PTHREAD_MUTEX_RECURSIVE || kind == PTHREAD_MUTEX_ERRORCHECK ||
         kind == PTHREAD_MUTEX_ADAPTIVE_NP;
}

// The library's data is not the program's: no sanitizer bookkeeping covers it.
__attribute__((no_sanitize("address", "thread"))) void ReleaseIn(uintptr_t begin, uintptr_t end, pid_t self, size_t* released) {
  // Rounds up to a possible mutex address: with alignment 8, 0x1003 becomes 0x1008.
  begin = (begin + alignof(pthread_mutex_t) - 1) & ~uintptr_t(alignof(pthread_mutex_t) - 1);
  for (uintptr_t at = begin; at + sizeof(pthread_mutex_t) <= end; at += alignof(pthread_mutex_t)) {
    auto* m = reinterpret_cast<pthread_mutex_t*>(at);
    // A recursive mutex is held once per lock.
    for (int turns = 0; turns < 64 && HeldHere(*m, self); ++turns) {
      if (pthread_mutex_unlock(m) != 0) break;
      ++*released;
    }
  }
}

int VisitObject(struct dl_phdr_info* info, size_t, void* data) {
  auto* search = static_cast<Search*>(data);
  const ElfW(Addr) load = info->dlpi_addr;
  bool ours = false;
  for (int i = 0; i < info->dlpi_phnum && !ours; ++i) {
    const ElfW(Phdr)& ph = info->dlpi_phdr[i];
    // Only a segment whose address and file offset agree with the base matches: address 0x3000 at
    // offset 0x2000 gives load + 0x1000.
    if (ph.p_type == PT_LOAD && reinterpret_cast<const void*>(load + ph.p_vaddr - ph.p_offset) == search->base)
      ours = true;
  }
  if (!ours) return 0;
  const pid_t self = gettid();
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& ph = info->dlpi_phdr[i];
    if (ph.p_type != PT_LOAD || !(ph.p_flags & PF_W)) continue;
    // The memory size, unlike the file size, also covers zero-initialised statics.
    ReleaseIn(load + ph.p_vaddr, load + ph.p_vaddr + ph.p_memsz, self, &search->released);
  }
  // Non-zero ends dl_iterate_phdr's walk.
  return 1;
}

}  // namespace

size_t ReleaseMutexesHeldInLibrary(const void* anyFunctionOfLibrary) {
  Dl_info where{};
  if (!dladdr(anyFunctionOfLibrary, &where) || !where.dli_fbase) return 0;
  Search search{where.dli_fbase};
  dl_iterate_phdr(VisitObject, &search);
  return search.released;
}

}  // namespace mirel
