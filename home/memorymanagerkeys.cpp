/*
 * Handles the memory manager's delete keys and shifted escape. The hook only opens a question; the
 * work is done in the answer callbacks, which refresh the list after OK. It returns 1 for a key it
 * has used up and 0 for others.
 */
#include "home/memorymanagerkeys.h"

#include "core/eventloop/windowevent.h"
#include "core/testmode.h"
#include "home/catalogues/memorymanager.h"
#include "ui/choosers/chooser.h"
#include "ui/gfx/imageset.h"
#include "ui/messagebox/messagebox.h"
#include "ui/services/memoryactions.h"

namespace HomeScreen {
namespace {

constexpr uint8_t KEY_DELETE = 19, KEY_SHIFT_ESCAPE = 55, KEY_SHIFT_DELETE = 70;
// Indexed by memory kind. A kind without an entry would read 0, which opens no question.
constexpr uint32_t QUESTIONS[MEMORY_KIND_COUNT] = {1315, 642, 641, 643, 1328, 1368, 1368, 1369, 1370};

// Passes on every answer, but refreshes only after OK.
int32_t DeleteAllAnswered(Cwindow* previousFocus, int32_t result, void* extra) {
  MemoryDeleteAllAnswered(previousFocus, result, extra);
  if (result == MESSAGE_OK) MemoryManagerRefresh();
  return 1;
}

int32_t ClearAllAnswered(Cwindow*, int32_t result, void*) {
  if (result != MESSAGE_OK) return 1;
  ClearAllMemory(1);
  MemoryManagerRefresh();
  return 1;
}

}  // namespace

uint32_t MemoryDeleteQuestion(int32_t kind) { return kind >= 0 && kind < MEMORY_KIND_COUNT ? QUESTIONS[kind] : 0; }

int32_t MemoryManagerKeyHook(const WindowEvent& event) {
  const uint8_t key = EventKeyCode(event);
  if (key == KEY_DELETE || key == KEY_SHIFT_DELETE) {
    const CChoose2* c = MemoryManagerChooser();
    // No chooser gives kind -1 and so question 0; the key is still used up.
    const uint32_t question = MemoryDeleteQuestion(c ? MemoryManagerKindOfEntry(c->Selection()) : -1);
    if (question) ShowMessageBoxTitled(question, 0, &IMAGE_QUESTION_ICON, DeleteAllAnswered, 1);
    return 1;
  }
  if (key == KEY_SHIFT_ESCAPE) {
    ShowMessageBoxTitled(TEXT_CLEAR_ALL_MEMORY, 0, &IMAGE_QUESTION_ICON, ClearAllAnswered, 1);
    return 1;
  }
  return 0;
}

}  // namespace HomeScreen
