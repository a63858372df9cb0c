/*
 * Measures, copies, converts and compares zero-terminated text, and keeps no state of its own; the
 * number-format functions read the current format word on each call. Integers become digits
 * backwards: WriteDigitsBackwards fills a stack array from its end, then IntToText places the
 * result in the caller's buffer or WidenInto turns it into UTF-16. Utf8Encode and Utf8Decode do
 * the real conversion and write no terminator; the wrappers after them find the source length, add
 * the terminator and, for heap copies, allocate with MemAlloc. With a null destination both only
 * count, so a buffer can be sized first.
 */
#include "core/stringutil.h"

#include <cstring>

#include "core/currentsettings.h"
#include "core/memory.h"

// ---- UTF-16 strings ----

size_t WideLength(const char16_t* text) {
  const char16_t* p = text;
  while (*p) ++p;
  return size_t(p - text);
}

size_t WideLengthSafe(const char16_t* text) { return text ? WideLength(text) : 0; }

char16_t* WideEnd(char16_t* text) { return text + WideLength(text); }
const char16_t* WideEnd(const char16_t* text) { return text + WideLength(text); }

char16_t* WideCopyN(char16_t* dst, const char16_t* src, size_t n, size_t* left) {
  // One unit is kept for the terminator, so n = 5 with "abc" gives room 4, copies 3 and leaves 1.
  // With n = 0 the terminator is still written, so dst must hold at least one unit.
  size_t room = n == 0 ? 0 : n - 1;
  size_t i = 0;
  if (src)
    for (; i < room && src[i]; ++i) dst[i] = src[i];
  dst[i] = 0;
  if (left) *left = room - i;
  return dst;
}

char16_t* WideAppend(char16_t* dst, const char16_t* src) {
  if (!src) return dst;
  char16_t* end = WideEnd(dst);
  // The terminator is copied by the same loop. Nothing bounds the copy: dst must have room for
  // both texts and one terminator.
  while ((*end++ = *src++) != 0) {
  }
  return dst;
}

char16_t* WideAppendN(char16_t* dst, const char16_t* src, size_t capacity) {
  if (!src) return dst;
  size_t length = WideLength(dst);
  // Returning here also keeps the subtraction below from wrapping when capacity is 0 or dst
  // already fills it. With capacity 8 and "abc" in dst, room is 8 - 1 - 3 = 4 units.
  if (length + 1 >= capacity) return dst;  // no room for even one unit
  char16_t* p = dst + length;
  for (size_t room = capacity - 1 - length; room > 0 && *src; --room) *p++ = *src++;
  *p = 0;
  return dst;
}

char16_t* WideDup(const char16_t* text) {
  if (!text) return nullptr;
  size_t units = WideLength(text) + 1;
  auto* copy = static_cast<char16_t*>(MemAlloc(units * sizeof(char16_t)));
  if (copy) std::memcpy(copy, text, units * sizeof(char16_t));
  return copy;
}

const char16_t* WideSkipStrings(const void* block, size_t n) {
  auto* p = reinterpret_cast<const char16_t*>(static_cast<const unsigned char*>(block) + 8);
  // The loop runs n + 1 times, so n = 0 already skips one text and answers the second. No end is
  // checked: the block must hold at least n + 1 terminated texts.
  for (size_t i = 0; i <= n; ++i) p = WideEnd(p) + 1;
  return p;
}

// The token is not copied or terminated: *tokenStart points into the source text, and the length
// marks its end. Splitting "a,,b" at the comma answers 1, 0, 1 and then 0 on each further call, so
// a length of 0 alone does not mean the end.
size_t ReadTextToken(TextTokenCursor* cursor, const char16_t** tokenStart) {
  const char16_t* p = cursor->text;
  *tokenStart = p;
  while (*p && *p != cursor->separator) ++p;
  size_t length = size_t(p - *tokenStart);
  cursor->text = *p ? p + 1 : p;
  return length;
}

namespace {

constexpr char DIGITS[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Keeps the remainder inside the 36 characters of DIGITS, and keeps out radix 0, which would
// divide by zero, and radix 1, whose division would never reach 0.
unsigned SoundRadix(int radix) { return radix >= 2 && radix <= 36 ? unsigned(radix) : 10u; }

// Digits of magnitude written backwards ending at end (which gets the terminator); returns the start.
char* WriteDigitsBackwards(uint32_t magnitude, bool negative, char* end, unsigned radix) {
  char* p = end;
  *p = 0;
  // The body runs once before the test, so 0 gives "0" and not an empty text.
  do {
    *--p = DIGITS[magnitude % radix];
    magnitude /= radix;
  } while (magnitude);
  if (negative) *--p = '-';
  return p;
}

// The cast through unsigned char keeps a byte of 0x80 or more from being sign-extended into a unit
// of 0xFF80 or more.
char16_t* WidenInto(const char* text, char16_t* dst) {
  size_t i = 0;
  for (; text[i]; ++i) dst[i] = char16_t(static_cast<unsigned char>(text[i]));
  dst[i] = 0;
  return dst;
}

// Negating as unsigned gives the lowest value, -2147483648, its magnitude 2147483648, which a
// signed negation could not hold.
uint32_t Magnitude(int32_t value) { return value < 0 ? 0u - uint32_t(value) : uint32_t(value); }

}  // namespace

// The answer is rarely buffer itself: -42 in 100 bytes starts at buffer + 96 and its terminator is
// at buffer + 99. Callers must use the returned pointer, not the start of the buffer.
char* IntToText(int32_t value, char* buffer, size_t size, int radix) {
  if (size == 0) return buffer;
  char digits[40];  // 32 binary digits, the sign and the terminator
  char* start = WriteDigitsBackwards(Magnitude(value), value < 0, digits + sizeof digits - 1, SoundRadix(radix));
  size_t length = size_t(digits + sizeof digits - 1 - start);
  char* end = buffer + size - 1;
  if (length > size - 1) {
    *end = 0;
    return end;
  }
  // length + 1 brings the terminator along, which lands on the last byte of the buffer.
  std::memcpy(end - length, start, length + 1);
  return end - length;
}

char* IntToText(int32_t value, char* buffer, int radix) { return IntToText(value, buffer, INT_TEXT_BUFFER, radix); }

char16_t* IntToWide(int32_t value, char16_t* dst, int radix) {
  char buffer[INT_TEXT_BUFFER];
  return WidenInto(IntToText(value, buffer, radix), dst);
}

char16_t* SignedToWide(int32_t value, char16_t* dst, int radix) {
  char buffer[40];
  return WidenInto(WriteDigitsBackwards(Magnitude(value), value < 0, buffer + sizeof buffer - 1, SoundRadix(radix)),
                   dst);
}

char16_t* UnsignedToWide(uint32_t value, char16_t* dst, int radix) {
  char buffer[40];
  return WidenInto(WriteDigitsBackwards(value, false, buffer + sizeof buffer - 1, SoundRadix(radix)), dst);
}

// The sign is the reverse of strcmp: "a" against "B" compares 65 with 66 and answers 1. Only the
// 26 ASCII letters are folded; an accented letter differs from its capital.
int CompareTextNoCase(const char16_t* a, const char16_t* b) {
  static const char16_t empty[] = u"";
  if (!a) a = empty;
  if (!b) b = empty;
  auto fold = [](char16_t c) -> int { return c >= u'a' && c <= u'z' ? c - (u'a' - u'A') : c; };
  for (;; ++a, ++b) {
    int ca = fold(*a), cb = fold(*b);
    if (ca != cb) return cb - ca;
    if (ca == 0) return 0;
  }
}

// ---- UTF-8 ----

namespace {

bool IsHigh(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLow(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

size_t Utf8Encode(const char16_t* src, const char16_t* srcEnd, char* dst, size_t dstCapacity, int lenient) {
  size_t out = 0;
  while (src < srcEnd && *src) {
    uint32_t cp = *src;
    size_t used = 1;
    if (IsHigh(*src)) {
      if (src + 1 >= srcEnd || src[1] == 0) break;  // the pair is cut off
      if (IsLow(src[1])) {
        // Each half carries 10 bits above the base 0x10000. D83D DE00 gives 0x3D * 0x400 + 0x200 +
        // 0x10000 = 0x1F600, written below as F0 9F 98 80.
        cp = (uint32_t(*src) - 0xD800) * 0x400 + (uint32_t(src[1]) - 0xDC00) + 0x10000;
        used = 2;
      } else if (!lenient) {
        break;
      }
    } else if (IsLow(*src) && !lenient) {
      break;
    }
    if (cp > 0x10FFFF) cp = 0xFFFD;
    uint8_t bytes[4];
    size_t n;
    if (cp < 0x80) {
      bytes[0] = uint8_t(cp);
      n = 1;
    } else if (cp < 0x800) {
      bytes[0] = uint8_t(0xC0 | (cp >> 6));
      bytes[1] = uint8_t(0x80 | (cp & 0x3F));
      n = 2;
    } else if (cp < 0x10000) {
      bytes[0] = uint8_t(0xE0 | (cp >> 12));
      bytes[1] = uint8_t(0x80 | ((cp >> 6) & 0x3F));
      bytes[2] = uint8_t(0x80 | (cp & 0x3F));
      n = 3;
    } else {
      bytes[0] = uint8_t(0xF0 | (cp >> 18));
      bytes[1] = uint8_t(0x80 | ((cp >> 12) & 0x3F));
      bytes[2] = uint8_t(0x80 | ((cp >> 6) & 0x3F));
      bytes[3] = uint8_t(0x80 | (cp & 0x3F));
      n = 4;
    }
    if (dst) {
      // A character that does not fit whole ends the text, so no sequence is cut. It also keeps
      // out within dstCapacity, so the subtraction cannot wrap.
      if (n > dstCapacity - out) break;
      std::memcpy(dst + out, bytes, n);
    }
    out += n;
    src += used;
  }
  return out;
}

size_t Utf8Decode(const char* src, const char* srcEnd, char16_t* dst, char16_t* dstEnd, int lenient) {
  auto* p = reinterpret_cast<const uint8_t*>(src);
  auto* end = reinterpret_cast<const uint8_t*>(srcEnd);
  size_t out = 0;
  while (p < end && *p) {
    uint8_t lead = *p;
    uint32_t cp;
    size_t trail;
    if (lead < 0x80) {
      cp = lead;
      trail = 0;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      cp = lead & 0x1F;
      trail = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      cp = lead & 0x0F;
      trail = 2;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      cp = lead & 0x07;
      trail = 3;
    } else {
      break;  // stray continuation, overlong lead C0/C1, or F5 and above
    }
    // A sequence whose last bytes lie beyond srcEnd is dropped whole, and no byte past the end is
    // read.
    if (size_t(end - p) <= trail) break;
    if (trail > 0) {
      uint8_t second = p[1];
      // The second byte has a narrower range after four leads: E0 and F0 shut out overlong forms,
      // ED the surrogates D800 to DFFF, and F4 values above 10FFFF. A lone surrogate that the
      // lenient encoder wrote, such as ED A0 80, therefore ends decoding here.
      uint8_t lo = 0x80, hi = 0xBF;
      if (lead == 0xE0) lo = 0xA0;
      else if (lead == 0xED) hi = 0x9F;
      else if (lead == 0xF0) lo = 0x90;
      else if (lead == 0xF4) hi = 0x8F;
      if (second < lo || second > hi) break;
    }
    // The break in the loop below leaves only that loop, so the flag carries the failure out to
    // the main one.
    bool wellFormed = true;
    for (size_t i = 1; i <= trail; ++i) {
      if ((p[i] & 0xC0) != 0x80) {
        wellFormed = false;
        break;
      }
      cp = (cp << 6) | (p[i] & 0x3F);
    }
    if (!wellFormed) break;
    if (cp > 0x10FFFF) {
      if (!lenient) break;
      cp = 0xFFFD;
    }
    if (cp >= 0x10000) {
      if (dst) {
        // A surrogate pair is written whole or not at all, so dst never ends in half a character.
        if (dstEnd - (dst + out) < 2) break;
        dst[out] = char16_t(0xD800 + ((cp - 0x10000) >> 10));
        dst[out + 1] = char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
      }
      out += 2;
    } else {
      if (dst) {
        if (dst + out >= dstEnd) break;
        dst[out] = char16_t(cp);
      }
      out += 1;
    }
    p += trail + 1;
  }
  return out;
}

size_t WideToUtf8(const char16_t* text, char* buffer, size_t units) {
  if (!text) {
    buffer[0] = 0;
    return 0;
  }
  size_t length = 0;
  while (length < units && text[length]) ++length;
  // The capacity is unlimited here, so only the caller's buffer size protects the write. If units
  // cuts a surrogate pair, the encoder drops its first half.
  size_t bytes = Utf8Encode(text, text + length, buffer, SIZE_MAX, 1);
  buffer[bytes] = 0;
  return bytes;
}

size_t Utf8ToWide(const char* text, char16_t* buffer, size_t bytes) {
  if (!text) {
    buffer[0] = 0;
    return 0;
  }
  size_t length = 0;
  while (length < bytes && text[length]) ++length;
  // One UTF-8 byte never makes more than one UTF-16 unit, so length units always suffice.
  size_t units = Utf8Decode(text, text + length, buffer, buffer + length, 1);
  buffer[units] = 0;
  return units;
}

// The count leaves out the terminator, so a buffer for Utf8ToWide needs one unit more.
size_t Utf8ToWideOrNull(const char* text, size_t bytes) {
  if (!text) return 0;
  size_t length = 0;
  while (length < bytes && text[length]) ++length;
  return Utf8Decode(text, text + length, nullptr, nullptr, 1);
}

char16_t* Utf8DupWide(const char* text) {
  if (!text) return nullptr;
  size_t bytes = std::strlen(text);
  // Sized for the worst case, one unit per byte plus the terminator, which saves a counting pass.
  // A two-byte "é" takes 6 bytes here, but 4 in Utf8ToNewWide.
  auto* copy = static_cast<char16_t*>(MemAlloc(2 * bytes + 2));
  if (copy) Utf8ToWide(text, copy, bytes);
  return copy;
}

char16_t* Utf8ToNewWide(const char* text) {
  if (!text) return nullptr;
  size_t bytes = std::strlen(text);
  // The counting pass and the writing pass take the same input and mode, so they stop at the same
  // place and the copy fits exactly.
  size_t units = Utf8Decode(text, text + bytes, nullptr, nullptr, 1);
  auto* copy = static_cast<char16_t*>(MemAlloc((units + 1) * sizeof(char16_t)));
  if (!copy) return nullptr;
  size_t written = Utf8Decode(text, text + bytes, copy, copy + units, 1);
  copy[written] = 0;
  return copy;
}

// ---- Number format ----

namespace {
// The mask is kind - 1: kind 0 wraps to all ones and tests the whole word, kind 1 gives an empty
// mask and never selects the comma, and kind 4 tests the lowest two bits.
bool CommaSelected(uint32_t kind) { return (CurrentNumberFormatWord() & (kind - 1)) != 0; }
}  // namespace

const char16_t* DecimalMarkText(uint32_t kind) { return CommaSelected(kind) ? u"," : u"."; }
char16_t DecimalMarkChar() { return DecimalMarkText(0)[0]; }
// Moves together with DecimalMarkText: when the comma is the decimal mark, the separator becomes
// ";", so "1,5;2" stays readable as two numbers.
const char16_t* ListSeparatorText(uint32_t kind) { return CommaSelected(kind) ? u";" : u","; }
char16_t ListSeparatorChar() { return ListSeparatorText(0)[0]; }

// ---- Bytes ----

uint32_t ReadU32Be(const uint8_t* bytes) {
  return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

// Shifting makes the order independent of the processor: 0x12345678 is stored as 78 56 34 12.
void WriteU32Le(uint32_t value, uint8_t* bytes) {
  for (int i = 0; i < 4; ++i) bytes[i] = uint8_t(value >> (8 * i));
}

uint32_t ReadU32Le(const uint8_t* bytes) {
  return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

// Reading byte by byte lets the word start at the unaligned offset 2; the message must hold at
// least 6 bytes.
uint32_t PcLinkPayloadLength(const uint8_t* message) { return ReadU32Be(message + 2); }

// The mask keeps the low 30 bits, so a length of 2^30 or more wraps around.
uint32_t CStringLength30(const char* text) { return text ? uint32_t(std::strlen(text)) & 0x3FFFFFFF : 0; }
