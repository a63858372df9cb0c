// Every bit of the window flags word and of the desktop's flags and indicator words. The bits the
// core reads are defined once in core/ and come in through its header.
#pragma once

#include <cstdint>

// From core: WINDOW_SKIP_HOOK, WINDOW_TAP_ON_PRESS, WINDOW_WANTS_MOVES, DESKTOP_STARTED,
// DESKTOP_UNCHANGED, DESKTOP_CLOCK_REFRESH, DESKTOP_KEYS_REFRESH, ENTRY_LINE_STARTED and WINDOW_HIDDEN.
#include "core/eventloop/windowevent.h"
#include "core/uishared/bitmaprecord.h"

// Window core bits; those from 0x800 up belong to the subclasses.
constexpr uint32_t WINDOW_PASS_POINTER = 0x4;  // unhandled pointer events go on to the parent
constexpr uint32_t WINDOW_PASS_KEYS = 0x8;     // unhandled keys go on to the parent
constexpr uint32_t WINDOW_PASS_TEXT = 0x10;    // unhandled text events go on to the parent
constexpr uint32_t WINDOW_NO_TEXT = 0x40;      // takes no typed text: senders flash the error icon
constexpr uint32_t WINDOW_REDRAW = 0x80;       // marked for redraw
constexpr uint32_t WINDOW_OWNS_BUFFER = 0x200;  // the owned-buffer field is the window's to free

// Desktop bits of its flags word.
constexpr uint32_t DESKTOP_CARET_DRAWN = 0x1000;
constexpr uint32_t DESKTOP_TEMP_KEYS = 0x10000;     // the soft-key bar shows a temporary set
constexpr uint32_t DESKTOP_IN_ACTION = 0x20000;     // a focus action's first run is in progress

// The desktop's indicator word.
constexpr uint32_t INDICATOR_SHIFT = 0x01;
constexpr uint32_t INDICATOR_ALPHA = 0x04;             // alpha in the case the case toggle gives
constexpr uint32_t INDICATOR_ALPHA_OTHER_CASE = 0x08;  // alpha with exactly one of shift and the toggle
constexpr uint32_t INDICATOR_LINK = 0x60;              // a link read or write is in progress
