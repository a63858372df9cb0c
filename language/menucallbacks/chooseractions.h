// The drawing operations and the key actions that the home, plot, chat and data-editor views name
// in their descriptions: they reach the windows through the chooser window services.
#pragma once

#include <cstdint>

class Cwindow;
class CChoose2;
struct SoftKey;
struct VariableListEntry;
struct WindowEvent;

// Theme colours of a row.
constexpr uint32_t ROW_COLOUR_TEXT = 305, ROW_COLOUR_BACKGROUND = 307, ROW_COLOUR_SELECTED = 309;
constexpr uint32_t ROW_COLOUR_SEPARATOR = 312;
constexpr uint32_t ROW_PAINT_SELECTED = 0x200;
constexpr int32_t MEMORY_ROW_NAME_X = 2;
constexpr int32_t MEMORY_ROW_TYPE_GAP = 15;  // between the name and "(type)"
constexpr int32_t MEMORY_ROW_SIZE_UNITS = 16;

// ---- Drawing ----
// A CAS variable's row: its name, 15 pixels further "(", its value's type name and ")", and its
// size at the right; in the selection colour when selected; a separator over every row after the
// first. Answers 1 (the row is drawn).
int32_t MemoryManagerRow(CChoose2* chooser, const VariableListEntry& variable, int32_t x, int32_t y, int32_t width,
                         int32_t height, uint32_t paintFlags, int32_t index);
// An item whose flags have bit 0 set and bits 1-2 equal to 1: its text with a line under it across
// its measured width. Answers the flags.
constexpr uint32_t LIST_ITEM_MARKED = 1u << 0;
constexpr uint32_t LIST_ITEM_MARK_SHIFT = 1, LIST_ITEM_MARK_MASK = 3u << LIST_ITEM_MARK_SHIFT;
uint32_t ListItemMarker(CChoose2* chooser, const char16_t* text, uint32_t flags, int32_t x, int32_t y,
                        uint32_t colours);
// A node of a view that refreshes itself.
struct RefreshNode {
  void (*refresh)(RefreshNode* node) = nullptr;
};
// The core's window marked for redraw, then the node's refresh.
void RedrawHook(RefreshNode* node);
// The "Show" view's key hook: a dialog navigation key is swallowed (1) with the refusal icon; any
// other key passes (0).
int32_t NavigationKeyGuard(Cwindow* window, WindowEvent* event);

// ---- Actions ----
// The soft-key action of an app view's message box: the focused box closed with 1; its callback
// then gets (previous focus, 1, owned buffer). Any other focused window: nothing.
void MessageBoxAccept(const SoftKey* key, int32_t keyIndex);
// The chat keys: "OK" runs the focused chat window's accept, "Reply" opens its reply entry; with
// another window focused they do nothing.
void ChatOkKey(const SoftKey* key, int32_t keyIndex);
void ChatReplyKey(const SoftKey* key, int32_t keyIndex);
// "Send": refused with the error icon while the chat state has flags 2 and 4 both set, while a
// transfer is pending or without a chat or message; else the composed message is marked sent
// (bit 0), handed once to the link as a poll record and the state gets flag 4.
void ChatSendKey(const SoftKey* key, int32_t keyIndex);

// The plot sketch's states: the two saved app states, the loader of the two state blocks and the
// sketch's flags.
constexpr uint32_t SKETCH_REBUILD = 1u << 0, SKETCH_ONE_SHOT = 1u << 1, SKETCH_REFRESH = 1u << 2;
struct SketchStates {
  const void* saved[2] = {};
  void (*loadBlocks)(SketchStates* states) = nullptr;
  uint32_t flags = 0;
};
// Both saved states unset: the blocks loaded and the sketch marked for rebuilding. A pending
// one-shot flag is cleared and the refresh flag set.
void ResetSketchState(SketchStates* states);
// The plot model's query (always true) and the app callback set's (always 0).
int32_t PlotModelQuery(const void* model);
int32_t AppCallbackSetQuery(const void* app);
