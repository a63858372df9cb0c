// Locks abandoned by a contained fault: a library whose frames a fault guard abandoned may have
// held one of its own mutexes at the time, and the next call into it would wait on that mutex
// forever. The library's mutexes are mostly file statics, so they are found by looking through
// its writable data for mutexes this thread owns.
#pragma once

#include <cstddef>

namespace mirel {

// Unlocks every mutex in the writable data of the shared library that holds `anyFunctionOfLibrary`
// that this thread holds, as often as it is held (a function: a variable of the library the
// program refers to may have been copied into the program). Call it on the
// thread that ran the faulted call, right after the guard returned false. Returns how many it
// released.
size_t ReleaseMutexesHeldInLibrary(const void* anyFunctionOfLibrary);

}  // namespace mirel
