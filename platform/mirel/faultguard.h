// A memory fault contained on the thread that runs a guarded call: code that may fault (the CAS
// library on text it was never meant for) runs inside RunFaultGuarded, and a fault there ends the
// call instead of the program. The faulting code's own frames are abandoned where they stand, so
// whatever they held is lost; callers rebuild that state themselves.
#pragma once

namespace mirel {

// Runs body(context) on this thread: true when it returned, false when a memory fault (a bad
// address, a bus error or a stack overflow) ended it. Guards nest; a fault outside every guard
// ends the program as before.
bool RunFaultGuarded(void (*body)(void*), void* context);

}  // namespace mirel
