// Constructors and accessors of strings, lists, integers, complex and real values. Every
// constructor returns a new heap value with count 0, or a constant error value where it cannot.
#pragma once

#include <cstdint>

#include "numbers/bcdcomplex.h"
#include "numbers/values.h"

constexpr uint32_t STRING_MAX_UNITS = 65535;
constexpr int32_t LIST_MAX_ITEMS = 999;

// ---- Strings ----
// n units (2n + 8 bytes) with the zero unit at n, for the caller to fill; more than 65535 units or
// no memory gives "Insufficient memory".
CalcValue* NewString(uint32_t n);
// count −1: text is zero-terminated. count above 65535 or no memory gives null; a null text the
// empty string. unescape turns each doubled quotation mark into one unit.
CalcValue* NewStringFromTextN(const char16_t* text, int32_t count, bool unescape);
// a + b of two zero-terminated texts; above 65535 units "Insufficient memory", no memory null.
CalcValue* ConcatStrings(const char16_t* a, const char16_t* b);
// A heap copy of the string's text with its terminator (null when no memory); free with MemFree.
char16_t* StringToHeapText(const CalcValue* s);

inline StringValue* AsString(CalcValue* v) { return reinterpret_cast<StringValue*>(v); }
inline const StringValue* AsString(const CalcValue* v) { return reinterpret_cast<const StringValue*>(v); }

// ---- Lists ----
// n items (a negative n counts as 0), each the empty value; 1000 or more "Insufficient memory".
CalcValue* NewList(int32_t n);
// Fills slot i of a new list and adds a reference; the slot's previous value is not released.
void ListSetItem(CalcValue* list, uint32_t i, CalcValue* v);
// Adds a reference to v, releases the old item, stores v.
void ListReplaceItem(CalcValue* list, uint32_t i, CalcValue* v);
// As ListReplaceItem, but a v that already occurs inside the list is stored as a deep copy.
void ListSetItemUnshared(CalcValue* list, uint32_t i, CalcValue* v);
// A new list without items start … end − 1, or without the last start items when end is 0; both
// are clipped to the count. start > end ≠ 0 gives "Invalid input", no memory "Insufficient memory".
CalcValue* ListRemoveRange(CalcValue* list, int32_t start, int32_t end);
// The first item that is an error (the list destroyed if unused), else the list.
CalcValue* ListFindError(CalcValue* list);

inline ListValue* AsList(CalcValue* v) { return reinterpret_cast<ListValue*>(v); }
inline const ListValue* AsList(const CalcValue* v) { return reinterpret_cast<const ListValue*>(v); }

// ---- Integers ----
// Display base codes 0 … 4 live in the type flags; 0 follows the Home setting.
constexpr uint8_t INTEGER_BASE_HOME = 0;
constexpr int32_t INTEGER_WIDTH_MAX = 64;
constexpr int32_t INTEGER_SIGNED_WIDTH_MAX = 63;

// A 16-byte integer of the value high:low. Width 0 or above 64 is 64, below −63 is −63; a negative
// width is a signed integer of |width| bits, its value sign-extended from bit |width| − 1.
CalcValue* NewInteger(uint32_t low, uint32_t high, int32_t width, uint8_t base);
// The same masking and sign filling on an existing integer, at its own width.
void IntegerSetValue(CalcValue* v, uint32_t low, uint32_t high);
// Type byte := 1 | heap flag | base << 5.
void IntegerSetBase(CalcValue* v, uint8_t base);
// The width clamped as NewInteger does it.
int32_t IntegerClampWidth(int32_t width);

inline IntegerValue* AsInteger(CalcValue* v) { return reinterpret_cast<IntegerValue*>(v); }
inline const IntegerValue* AsInteger(const CalcValue* v) { return reinterpret_cast<const IntegerValue*>(v); }
inline int8_t IntegerWidth(const CalcValue* v) { return static_cast<int8_t>(v->count); }
inline uint8_t IntegerBaseOf(const CalcValue* v) { return v->typeByte >> 5; }

// ---- Complex and real values ----
// A 32-byte copy of z with both parts rounded (sticky status 1: exact ties go up in magnitude);
// form bits 1-2 choose the display form.
CalcValue* NewComplex(const BcdComplex* z, uint32_t form);
// Writes x into a 16-byte block as a real value: count 0, heap flag, x's type flags kept.
void RealValueFromBcd(CalcValue* v, const BcdReal* x);
// x's kind, exponent and mantissa into an existing real value; its header stays.
void RealValueSetNumber(CalcValue* v, const BcdReal* x);

inline BcdReal* AsReal(CalcValue* v) { return reinterpret_cast<BcdReal*>(v); }
inline const BcdReal* AsReal(const CalcValue* v) { return reinterpret_cast<const BcdReal*>(v); }
inline BcdComplex* AsComplex(CalcValue* v) { return reinterpret_cast<BcdComplex*>(v); }
inline const BcdComplex* AsComplex(const CalcValue* v) { return reinterpret_cast<const BcdComplex*>(v); }
