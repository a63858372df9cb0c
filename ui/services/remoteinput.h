// Remote input from the computer link: key buffers with typed text, the computer's pick, a reset of
// the home settings and the text of the focused window.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint8_t REMOTE_RESET_SETTINGS = 0xED;  // argument: the digits, 0 for the standard format
constexpr uint8_t REMOTE_TEXT = 0xEE;            // argument n, then n bytes of UTF-8
constexpr uint8_t REMOTE_RESET_APP = 0xEF;
constexpr uint8_t REMOTE_PICK = 0xF0;            // argument: the pick value
constexpr uint8_t REMOTE_FOCUS_TEXT = 0xFB;
constexpr uint8_t REMOTE_CAPTURE = 0xFC;         // argument: the capture type
constexpr uint8_t LINK_COMMAND_FOCUS_TEXT = 0xFB;
constexpr uint32_t REMOTE_PICK_KEY = 209;
constexpr int32_t REMOTE_PICK_TRIES = 100;  // 10 ms apart
constexpr uint32_t REMOTE_PICK_RETRY_MS = 10;
constexpr int32_t FOCUS_TEXT_MAX_UNITS = 1000;

// While an exam locks I/O (feature 8) the computer neither drives nor watches the calculator:
// every entry below and CaptureScreen answer as usual and do nothing, as incoming objects are
// refused silently.
int32_t RemoteRefusedByExam();

// The payload of link command 236, run byte by byte with the remote-input flag set. A command whose
// argument or text runs past length is dropped. Returns 1.
int32_t RemoteKeyBuffer(const uint8_t* payload, size_t length);
// Stores the pick value and posts key 209, then dispatches. A queue that stays full drops the key.
int32_t RemotePick(uint32_t value);
// HAngle 0, the point as decimal mark, the first entry mode; digits 0: format 0, else format 1 with
// those digits; the remote block cleared; the settings copied to the CAS. Returns 1.
int32_t RemoteResetSettings(uint32_t digits);
// Sends the focused window's title as UTF-16 (command 0xFB) and marks the desktop unchanged. 1.
int32_t SendFocusText();
// The computer link went away: remote input ends (the flag is cleared on the main thread).
void RemoteInputEnded();
