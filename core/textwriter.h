// The bounded UTF-16 writer that views build captions and labels with, and 8-bit formatted output.
// The writer never writes past its room and keeps the text terminated after every step.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "core/stringutil.h"

struct BcdReal;
struct CalcValue;

struct IntPair {
  int32_t first;
  int32_t second;
};

struct Utf16TextWriter {
  int32_t remaining;  // units that may still be written, the terminator not counted
  char16_t* begin;
  char16_t* cursor;  // the unit under it is always 0

  // A writer over a buffer of units units (remaining units - 1); units must be at least 1.
  Utf16TextWriter& Init(char16_t* buffer, int32_t units);
  // The writers of short cell marks (remaining 2) and the fixed-capacity ones; each buffer needs
  // one unit more than the capacity.
  Utf16TextWriter& InitEmpty(char16_t* buffer);
  Utf16TextWriter& Init19(char16_t* buffer);
  Utf16TextWriter& Init20(char16_t* buffer);
  Utf16TextWriter& Init39(char16_t* buffer);
  Utf16TextWriter& Init69(char16_t* buffer);

  Utf16TextWriter& AppendChar(char16_t unit);  // dropped when full
  Utf16TextWriter& AppendString(const char16_t* text);  // as far as room allows; null does nothing
  Utf16TextWriter& Write(const char16_t* text);
  Utf16TextWriter& AppendN(const char16_t* text, int32_t n);
  // At most m = min(n, remaining) units; a longer text ends in "…" in the last of them.
  Utf16TextWriter& WriteN(const char16_t* text, int32_t n);
  Utf16TextWriter& WriteInt(int32_t value);
  Utf16TextWriter& WriteUnsigned(uint32_t value);
  Utf16TextWriter& WritePair(const IntPair& pair);  // "first,second"
  // The next token of the cursor, when it is not empty.
  Utf16TextWriter& WriteToken(TextTokenCursor* cursor);
  // The value printer's text of value with the settings in force, at most 31 units of it.
  Utf16TextWriter& WriteNumber(const CalcValue* value);
  // The interface text of id, "E" and the digit of the current app's selected equation slot;
  // answers the start of the buffer.
  char16_t* WriteSlotLabel(uint32_t id);
  // Plot captions: "a…b×c…d" of four consecutive reals (x range times y range), and "〈a,b〉" of
  // two, each real as by WriteNumber.
  Utf16TextWriter& WriteRangePair(const BcdReal* reals);
  Utf16TextWriter& WriteAnglePair(const BcdReal* reals);
};

// printf-style formatting into at most size bytes, always terminated; bytes written without the
// terminator. Size 0 writes nothing and answers 0.
int FormatText8(char* buffer, size_t size, const char* format, va_list args);
// The variadic forms; they take the true size of the caller's buffer.
int FormatText8Max(char* buffer, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
int FormatText8MaxV(char* buffer, size_t size, const char* format, va_list args);
