// Evaluations nested on the machine stack (a list argument evaluated in a context of its own, a
// call run in frames of its own) recurse there, where no frame count bounds them.
#pragma once

// True when less than a safe margin of the calling thread's machine stack is left: an evaluation
// that starts then fails as one that runs out of frames does.
bool MachineStackLow();
