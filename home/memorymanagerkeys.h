// The Memory Manager's key hook on its list of kinds: the delete keys ask whether to delete every
// item of the selected kind, shifted escape whether to clear all memory.
#pragma once

#include <cstdint>

struct WindowEvent;

namespace HomeScreen {

// The question asked for a kind: 1315 apps, 642 programs, 641 notes, 643 matrices, 1328 lists,
// 1368 either history, 1369 user variables, 1370 CAS variables; 0 outside the kinds.
uint32_t MemoryDeleteQuestion(int32_t kind);
constexpr uint32_t TEXT_CLEAR_ALL_MEMORY = 1356;

// 19 and 70 ask the selected kind's question, 55 asks 1356; both in a titled box with OK, Cancel
// and the question image, whose answer deletes (and then shows the kinds again). 1 when taken;
// other keys answer 0.
int32_t MemoryManagerKeyHook(const WindowEvent& event);

}  // namespace HomeScreen
