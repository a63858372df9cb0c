// Sending the calculator's objects over the computer link: one named object packed into an 0xF7
// object message, after its editor has stored it.
#pragma once

#include <cstdint>

constexpr uint32_t SEND_APP_DATA_SIZES = 12;  // three 4-byte big-endian part sizes
constexpr uint32_t SEND_COMPLEX_BYTES = 32;
constexpr uint32_t SEND_REAL_BYTES = 16;
constexpr uint32_t SEND_CURRENT_APP_TIMEOUT_MS = 5000;

// Packs and sends the object: 1 when every byte was written. Not found, not sendable (an exam
// configuration while an exam is in force) or no computer link: 0, nothing sent. Unless noDefer,
// an object whose editor is open is sent once the editor has been left; when the editor refuses to
// be left the send is queued for later and the answer is 0. report is not used: the core's
// send-report flag says whether the outcome is shown.
int32_t SendObject(const char16_t* name, uint32_t type, uint32_t timeoutMs, int32_t report, int32_t noDefer);
// The deferred send: SendObject(name, type, 1000, 1, 1).
int32_t SendObjectLater(uint32_t type, const char16_t* name);

// 1 when a link exists and it is a computer link; otherwise message 1361 and 0.
int32_t CheckLinkAdapter();
// The same question asked quietly (the "Send" labels ask it at every paint).
int32_t LinkAdapterPresent();

// The send of the current view's object that no view answered: the current app while one of its
// views is current, else the error icon.
int32_t DefaultSendProducer();
