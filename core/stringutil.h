// UTF-16 text utilities, the UTF-16 / UTF-8 conversions, the decimal mark and list separator of the
// current number format, byte-order helpers and the case-folding text compare.
// A text is zero-terminated UTF-16; lengths are in units without the terminator.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t WIDE_NO_LIMIT = SIZE_MAX;  // "all ones": no unit limit

// ---- UTF-16 strings ----
size_t WideLength(const char16_t* text);
size_t WideLengthSafe(const char16_t* text);  // 0 for null
char16_t* WideEnd(char16_t* text);
const char16_t* WideEnd(const char16_t* text);
// Copies at most n - 1 units and always terminates (n = 0 or a null source: terminator only).
// *left, when given, gets the units of room left after the copy.
char16_t* WideCopyN(char16_t* dst, const char16_t* src, size_t n, size_t* left = nullptr);
char16_t* WideAppend(char16_t* dst, const char16_t* src);  // null src appends nothing
// Appends what fits so that dst, terminator included, stays within capacity units.
char16_t* WideAppendN(char16_t* dst, const char16_t* src, size_t capacity);
char16_t* WideDup(const char16_t* text);  // heap copy; null for null or when the heap is full
// The text number n + 1 of a block made of an 8-byte head and zero-terminated texts.
const char16_t* WideSkipStrings(const void* block, size_t n);

// A token cursor: the text still to read and the separator that ends each token.
struct TextTokenCursor {
  const char16_t* text;
  char16_t separator;
};
// Sets *tokenStart, advances past the token and its separator (stays on the terminator at the
// end) and answers the token's length in units.
size_t ReadTextToken(TextTokenCursor* cursor, const char16_t** tokenStart);

constexpr size_t INT_TEXT_BUFFER = 100;
// Writes the digits of value (radix 2-36; others are taken as 10) right-aligned into a buffer of
// size bytes (100 without a size), terminated in its last byte, and answers where they start.
// Digits that do not all fit give the empty text in the last byte; size 0 writes nothing.
char* IntToText(int32_t value, char* buffer, size_t size, int radix);
char* IntToText(int32_t value, char* buffer, int radix);
// The signed value as UTF-16 in the radix ("0"-"9", "A"-"Z", leading "-"), at most 100 units.
char16_t* IntToWide(int32_t value, char16_t* dst, int radix);
// Digits most significant first, terminated; dst needs 34 units for radix 2, 12 for radix 10.
char16_t* SignedToWide(int32_t value, char16_t* dst, int radix);
char16_t* UnsignedToWide(uint32_t value, char16_t* dst, int radix);

// 0 when equal; else, at the first difference once "a"-"z" are folded to upper case, the unit of b
// minus the unit of a. Null counts as empty.
int CompareTextNoCase(const char16_t* a, const char16_t* b);

// ---- UTF-8 ----
// UTF-16 [src, srcEnd) to UTF-8, stopping at a zero unit; bytes produced (only counted for a null
// dst). Lenient: lone surrogates become their own 3-byte sequence; strict: they end the text.
size_t Utf8Encode(const char16_t* src, const char16_t* srcEnd, char* dst, size_t dstCapacity, int lenient);
// UTF-8 [src, srcEnd) to UTF-16, stopping at a zero byte, at dstEnd or before the earliest
// ill-formed sequence; units produced (only counted for a null dst).
size_t Utf8Decode(const char* src, const char* srcEnd, char16_t* dst, char16_t* dstEnd, int lenient);
// At most units units (WIDE_NO_LIMIT: to the terminator), terminated; bytes without the terminator.
// The buffer must hold 3 bytes per unit converted plus 1.
size_t WideToUtf8(const char16_t* text, char* buffer, size_t units);
// At most bytes bytes, terminated; units without the terminator. The buffer needs bytes + 1 units.
size_t Utf8ToWide(const char* text, char16_t* buffer, size_t bytes);
size_t Utf8ToWideOrNull(const char* text, size_t bytes);  // units needed; 0 for null
char16_t* Utf8DupWide(const char* text);                   // heap copy; null for null
char16_t* Utf8ToNewWide(const char* text);                 // heap copy of the exact size

// ---- Number format (kind 0 tests every bit of the number-format word) ----
const char16_t* DecimalMarkText(uint32_t kind);  // "," or "."
char16_t DecimalMarkChar();
const char16_t* ListSeparatorText(uint32_t kind);  // ";" or ","
char16_t ListSeparatorChar();

// ---- Bytes ----
uint32_t ReadU32Be(const uint8_t* bytes);
void WriteU32Le(uint32_t value, uint8_t* bytes);
uint32_t ReadU32Le(const uint8_t* bytes);
uint32_t PcLinkPayloadLength(const uint8_t* message);  // big-endian word at bytes 2-5
uint32_t CStringLength30(const char* text);             // 0 for null
