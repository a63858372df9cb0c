// Turning a key into the text it types: the message becomes a text event over the core's
// typed-text buffer, which the receiving window copies from.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/entry/typetext.h"
#include "core/eventloop/windowevent.h"
#include "core/keyboard/keytable.h"

constexpr size_t TYPED_TEXT_UNITS = 32;        // the buffer, with its terminating zero

// 1 when the message now carries the text of the code (entry is its key table entry): a function
// key's name with "()" and the cursor one unit back, an operator's leading space in algebraic and
// CAS entry where the entry asks for it. 0, the message unchanged, when the code types nothing.
int32_t TypeKeyText(QueueMessage* message, const KeyLegend* entry, int32_t code);
