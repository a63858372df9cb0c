// The value stream: a value with everything it refers to as one little-endian byte image, the form
// of files and of the computer link. Each record is written with the device's field sizes (4-byte
// references), followed by the streams of its children; a reference is written as 1 when a child
// is present and 0 when not, never as an address, and is read only as that mark.
#pragma once

#include <cstdint>

#include "language/compiledform.h"
#include "numbers/values.h"

// Deepest nesting of records the reader accepts: the deepest tree with a few records around it
// (a list, a variable's function, units).
constexpr uint32_t VALUE_STREAM_MAX_DEPTH = COMPILED_MAX_TREE_DEPTH + 16;
// The null marker: exactly the last 4 bytes of the input, all 0xFF, stand for no value.
constexpr uint32_t VALUE_STREAM_NULL_MARKER = 0xFFFFFFFF;
// Units of the longest entry name a call node can name (a built-in name is shorter).
constexpr uint32_t VALUE_STREAM_ENTRY_NAME_MAX = 63;

// Writes the value's stream at position and answers the position after it; the buffer must hold
// ValueStorageSize(value) bytes, which is exactly what is written. A null value writes nothing.
uint8_t* WriteValueToStream(const CalcValue* value, uint8_t* position);

// Reads one value's stream, advancing *position and decreasing *remaining by what it used. Answers
// the new value (count 0, heap flag on every record), null for the null marker, the constant error
// 55 when the input ends early or holds a value that cannot be read, or the constant error 38 when
// memory runs out. On failure nothing is left allocated and *position, *remaining are unchanged.
CalcValue* ReadValueFromStream(uint32_t* remaining, const uint8_t** position);

// The start-up reader of a serialised image (an L file, a record of "calc.settings"): the value it
// begins with, or null when it holds none or cannot be read. Bytes after the value are ignored.
CalcValue* ValueFromImage(const void* image, uint32_t bytes);

// ---- CAS expressions (type 14) ----
// The CAS bridge's archive routines. A null member is a routine that is not there: without the
// bridge a CAS expression archives as 0 bytes and a type-14 record reads as error 55.
struct CasArchiveServices {
  // The archive size of the expression (the size counter's total).
  uint32_t (*archiveSize)(const CasValue* value);
  // The archive in a new heap buffer of the memory services → 2; 0 with size 0 and a null buffer.
  int (*saveGenToBuffer)(const CasValue* value, uint32_t* sizeOut, uint8_t** bufferOut);
  // The expression restored from length archive bytes into *genOut → 1; 0 when they hold none.
  int (*restoreGenFromBuffer)(const uint8_t* bytes, uint32_t length, uint64_t* genOut);
  // Releases the CAS library's value of a type-14 value.
  void (*destroyGen)(CasValue* value);
};
void SetCasArchiveServices(const CasArchiveServices* services);
const CasArchiveServices& CurrentCasArchiveServices();

// The archive of a CAS expression in a new heap buffer (free it with MemFree) → 2; 0 with size 0
// and a null buffer when there is no bridge, the archive fails or the CAS library throws.
int SaveGenToBuffer(const CasValue* value, uint32_t* sizeOut, uint8_t** bufferOut);

// Installs the value layer's language services: entry name lengths, the stream writer and the CAS
// archive size and release (through the routines above). Linking this file installs them too.
void InstallValueStreamServices();
