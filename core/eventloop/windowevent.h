// The event record that the input queue carries to windows, and the queue message around it.
#pragma once

#include <cstdint>

class Cwindow;  // the window base of the window system; the core holds only pointers to windows

// Event types.
constexpr uint32_t EVENT_NONE = 0;  // a handler that consumed a message may set it; voided entries
constexpr uint32_t EVENT_KEY = 1;
constexpr uint32_t EVENT_POINTER_DOWN = 2;
constexpr uint32_t EVENT_POINTER_MOVE = 3;
constexpr uint32_t EVENT_POINTER_UP = 4;
constexpr uint32_t EVENT_TAP = 5;
constexpr uint32_t EVENT_DRAG = 6;
constexpr uint32_t EVENT_PINCH = 7;
constexpr uint32_t EVENT_ROTATE = 8;
constexpr uint32_t EVENT_LONG_PRESS = 9;
constexpr uint32_t EVENT_TEXT = 10;

inline bool IsPointerEvent(uint32_t type) { return type >= EVENT_POINTER_DOWN && type <= EVENT_LONG_PRESS; }

// A 32-bit type and four payload words. Key: word 0 low byte = key code. Pointer events: word 0 =
// x (low 16 bits) and y (high 16 bits), word 1 type-specific, word 2 the contact index, word 3 the
// contact's reference (its index; TouchContactCopy reads the record), since a host pointer does not
// fit a word of the record.
struct WindowEvent {
  uint32_t type = 0;
  uint32_t words[4] = {};
};
static_assert(sizeof(WindowEvent) == 20);

inline uint32_t PackPoint(int32_t x, int32_t y) {
  return static_cast<uint16_t>(static_cast<int16_t>(x)) | static_cast<uint32_t>(static_cast<uint16_t>(static_cast<int16_t>(y))) << 16;
}
inline int16_t EventX(const WindowEvent& e) { return static_cast<int16_t>(e.words[0] & 0xFFFF); }
inline int16_t EventY(const WindowEvent& e) { return static_cast<int16_t>(e.words[0] >> 16); }
inline uint8_t EventKeyCode(const WindowEvent& e) { return static_cast<uint8_t>(e.words[0] & 0xFF); }

// A text event (type 10): the UTF-16 text, the insertion flags and the cursor adjustment. The text
// pointer is split over word 0 (low half) and word 3 (high half, 0 on a 32-bit device).
inline WindowEvent MakeTextEvent(const char16_t* text, uint32_t insertionFlags = 0, int16_t cursorAdjust = 0) {
  WindowEvent e;
  e.type = EVENT_TEXT;
  const uint64_t p = reinterpret_cast<uintptr_t>(text);
  e.words[0] = static_cast<uint32_t>(p);
  e.words[1] = insertionFlags;
  e.words[2] = static_cast<uint16_t>(cursorAdjust);
  e.words[3] = static_cast<uint32_t>(p >> 32);
  return e;
}
inline const char16_t* EventText(const WindowEvent& e) {
  return reinterpret_cast<const char16_t*>(static_cast<uintptr_t>(uint64_t(e.words[3]) << 32 | e.words[0]));
}

// Target window (null = the focused window) and its event.
struct QueueMessage {
  Cwindow* target = nullptr;
  WindowEvent event;
};

// Window flag bits the core reads.
constexpr uint32_t WINDOW_SKIP_HOOK = 0x20;       // the queue's hook is skipped for this target
constexpr uint32_t WINDOW_TAP_ON_PRESS = 0x100;   // a press is delivered at once as a tap
constexpr uint32_t WINDOW_WANTS_MOVES = 0x400;    // also receives pointer moves
// Desktop flag bits.
constexpr uint32_t DESKTOP_STARTED = 0x10;         // set once the display is up
constexpr uint32_t DESKTOP_UNCHANGED = 0x2000;     // nothing happened that needs a repaint
constexpr uint32_t DESKTOP_CLOCK_REFRESH = 0x4000;  // the title strips refresh their status area
constexpr uint32_t DESKTOP_KEYS_REFRESH = 0x8000;  // the modifier indicators need a redraw
// Entry line bit, set at state load: the line draws its rule.
constexpr uint32_t ENTRY_LINE_STARTED = 0x20000;
