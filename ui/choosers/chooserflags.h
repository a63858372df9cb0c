// The chooser's bits of the window flags word and the codes of its notification chain.
#pragma once

#include <cstdint>

// The mark "✓" of mark columns and check boxes (a language text).
constexpr uint32_t TEXT_CHECK_MARK = 16;

constexpr uint32_t CH_GRID_POPUP = 0x1000;
constexpr uint32_t CH_FIXED_WIDTH = 0x2000;  // no room added for the scroll bar and shortcut column
constexpr uint32_t CH_MARKS = 0x4000;        // a check-mark column
constexpr uint32_t CH_TITLE = 0x8000;
constexpr uint32_t CH_FULLSCREEN = 0x10000;  // 320 × 219, no frame
constexpr uint32_t CH_SUBMENU = 0x20000;
constexpr uint32_t CH_SCROLLBAR = 0x40000;
constexpr uint32_t CH_BAR_STYLE = 0x80000;  // the soft-key bar shows the chooser's set while open
constexpr uint32_t CH_UNOWNED = 0x100000;
constexpr uint32_t CH_CENTRED = 0x200000;
constexpr uint32_t CH_SOFTKEY = 0x400000;  // hangs above a soft key
constexpr uint32_t CH_MANY = 0x800000;     // no shortcut labels
constexpr uint32_t CH_ALT_BACK = 0x1000000;
constexpr uint32_t CH_MULTI = 0x4000000;
constexpr uint32_t CH_DOT_MARK = 0x8000000;
constexpr uint32_t CH_ALPHA = 0x10000000;
constexpr uint32_t CH_TAP_TWICE = 0x20000000;

// Notification codes.
constexpr int32_t CHOOSE_PICK = 1;
constexpr int32_t CHOOSE_CLOSING = 2;
constexpr int32_t CHOOSE_KEY = 3;
constexpr int32_t CHOOSE_LEFT = 4;
constexpr int32_t CHOOSE_RIGHT = 5;
constexpr int32_t CHOOSE_UP = 6;
constexpr int32_t CHOOSE_DOWN = 7;
constexpr int32_t CHOOSE_ALPHA_UP = 8;
constexpr int32_t CHOOSE_ALPHA_DOWN = 9;
constexpr int32_t CHOOSE_SHIFT_UP = 10;
constexpr int32_t CHOOSE_SHIFT_DOWN = 11;
constexpr int32_t CHOOSE_RESCROLL = 12;
constexpr int32_t CHOOSE_INIT = 14;
constexpr int32_t CHOOSE_SHOWN = 15;
constexpr int32_t CHOOSE_PAINT = 17;
