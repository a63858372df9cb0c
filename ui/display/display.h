// Display bring-up at start-up: the desktop is built at the size the OS reports, takes the OS frame
// buffer as its pixels, and the display controller is pointed at it. Everything drawn on the
// desktop's pixels is then on the screen without a copy.
#pragma once

#include <cstdint>

constexpr uint32_t FRAME_BUFFER_BYTES = 320 * 240 * 2;
constexpr uintptr_t DISPLAY_WINDOW_CORNER_VALUE = 0x0009f8ef;  // 319 × 2048 + 239
constexpr uintptr_t DISPLAY_CONTROL_3C_VALUE = 0x00ffffff;
constexpr uintptr_t DISPLAY_CONTROL_18_VALUE = 0x00010019;

// Leaves the power-saving state, starts the display, builds the desktop at the display record's
// size over the OS frame buffer and switches the controller on. Runs once; 1.
int32_t InitDisplay();
// Non-zero: clears the frame buffer and points the controller at it; 0 switches its output off.
void SetDisplayController(int32_t on);
// Drops the display object and the desktop, so that InitDisplay builds them again.
void ReleaseDisplay();
// Fills the window system's entries of the start-up services and the core's desktop links.
void InstallDisplayStartup();
