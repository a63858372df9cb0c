// The clipboard list's keys, laid over the paste chooser while it is open: "Delete" asks before the
// selected text goes (the clipboard itself for its row), "Clear" before every text goes; the list
// reloads, and closes when nothing is left.
#pragma once

#include <cstdint>

class CChoose2;
class Cwindow;
struct SoftKeySet;

const SoftKeySet& ClipboardListKeys();
// The answers of the two questions (OK deletes), over the list that had the focus.
int32_t ClipboardDeleteAnswered(Cwindow* list, int32_t result, void* extra);
int32_t ClipboardClearAnswered(Cwindow* list, int32_t result, void* extra);
