// What the computer link's command processor calls in the core, command by command: deletions,
// stores of received values and objects, the held document, and the outcome of a link request
// that a view started. Each command callback answers 1.
#pragma once

#include <cstddef>
#include <cstdint>

class CalcState;
struct CalcValue;

// Program n of the list; an index outside the list deletes nothing.
int32_t LinkDeleteProgram(CalcState* core, int32_t n);
// The earliest program that matches the name.
int32_t LinkDeleteProgramNamed(CalcState* core, const char16_t* name);
// Ln given a new empty list (n 0 to 9), or all ten for −1; each marked changed.
int32_t LinkDeleteList(CalcState* core, int32_t n);
int32_t LinkDeleteNote(CalcState* core, const char16_t* name);
// The received value replaces the slot's value when it has the slot's type (the type of the value
// there, or of the slot's family when it is empty); otherwise the received value is released.
// 0 for a value the link could not rebuild (null): the slot keeps its value.
int32_t LinkStoreValue(CalcState* core, CalcValue** slot, CalcValue* value);
// A received file message through the core's store action (ReceiveObject).
int32_t LinkStoreObject(CalcState* core, const uint8_t* message, size_t received);

// A held document from the computer (a heap block of size bytes, now the core's): the old one is
// destroyed; the new one is kept when its leading word is not 0 and its length word (offset 72)
// lies within what arrived, else freed.
void LinkHeldDocumentReceived(CalcState* core, void* document, uint32_t size);

// The link acknowledgement icon flashed and the message queue flushed.
void LinkRequestDone(CalcState* core);
// After the command that follows a link request: done, or the USB error shown; either way the
// request byte is cleared. Nothing while no request is pending.
void LinkCommandOutcome(CalcState* core, int32_t succeeded);
