// Shared helpers of the value stream tests: a structural comparison of value trees, a stand-in
// for the CAS bridge's archive routines, and byte helpers.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/memory.h"
#include "core/stringutil.h"
#include "language/compiledform.h"
#include "language/errors.h"
#include "language/stream/valuestream.h"
#include "language_test_util.h"
#include "numbers/containers.h"
#include "numbers/errorobject.h"
#include "numbers/valueconversions.h"

namespace streamtest {

using Bytes = std::vector<uint8_t>;

// Sixteen bytes to a line, so byte 16 follows a line break instead of a space: {0x3F, 0xA0} gives
// "3F A0".
inline std::string Hex(const Bytes& b) {
  static const char* digits = "0123456789ABCDEF";
  std::string s;
  for (size_t i = 0; i < b.size(); ++i) {
    if (i) s += (i % 16 == 0) ? '\n' : ' ';
    s += digits[b[i] >> 4];
    s += digits[b[i] & 15];
  }
  return s;
}

// ---- A stand-in CAS bridge: an "expression" is a heap copy of its archive bytes ----
// The CAS word points at {u32 length, bytes}; restoring copies, archiving copies back.
struct FakeCas {
  enum Mode { Works, Refuses, Throws };
  // These statics are shared by all tests in the program, so a mode or counter left by one test
  // would reach the next; Install sets them back.
  static inline Mode restoreMode = Works;
  static inline Mode saveMode = Works;
  static inline int restoreCalls = 0;
  static inline uint32_t lastRestoreLength = 0;
  static inline int32_t sizeSkew = 0;  // added to what saveGenToBuffer reports

  // Gives the start of the record, length word included; the archive bytes begin 4 further on. The
  // 64-bit word goes through uintptr_t to become a pointer of the platform's size.
  static uint8_t* Payload(const CasValue* c) { return reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(c->gen)); }
  // Reads through the pointer at once, so gen must not be zero; ArchiveSize and Save test that
  // before calling.
  static uint32_t Length(const CasValue* c) {
    uint32_t n;
    std::memcpy(&n, Payload(c), 4);
    return n;
  }
  static uint32_t ArchiveSize(const CasValue* c) { return c->gen ? Length(c) : 0; }
  static int Save(const CasValue* c, uint32_t* size, uint8_t** buffer) {
    if (saveMode == Throws) throw std::runtime_error("archive");
    if (saveMode == Refuses || !c->gen) return 0;
    // The skew makes the reported size disagree with the archive. For 10 bytes, +3 reports 13 and
    // the last three stay 0xEE; -3 reports and copies 7. The sum is unsigned, so a skew below
    // minus the length would wrap to a huge size.
    uint32_t n = Length(c) + static_cast<uint32_t>(sizeSkew);
    *buffer = static_cast<uint8_t*>(MemAlloc(n ? n : 1));
    std::memset(*buffer, 0xEE, n);
    std::memcpy(*buffer, Payload(c) + 4, n < Length(c) ? n : Length(c));
    *size = n;
    return 2;
  }
  static int Restore(const uint8_t* bytes, uint32_t length, uint64_t* gen) {
    // Counted before the mode is looked at, so refused and throwing calls show in the counters
    // too.
    ++restoreCalls;
    lastRestoreLength = length;
    if (restoreMode == Throws) throw std::runtime_error("unarchive");
    if (restoreMode == Refuses) return 0;
    // The record is a new copy, so the expression does not depend on the input bytes staying
    // alive. It must be freed with MemFree, as Destroy does.
    auto* p = static_cast<uint8_t*>(MemAlloc(4 + length));
    std::memcpy(p, &length, 4);
    if (length) std::memcpy(p + 4, bytes, length);
    *gen = reinterpret_cast<uintptr_t>(p);
    return 1;
  }
  static void Destroy(CasValue* c) {
    MemFree(Payload(c));
    // With the word at zero, ArchiveSize reports 0 and Save refuses, so neither touches the freed
    // record.
    c->gen = 0;
  }
  // Call it inside the test body: the fixture's SetUp removes the bridge. Set modes and skew after
  // it, since it resets them.
  static void Install() {
    restoreMode = saveMode = Works;
    restoreCalls = 0;
    lastRestoreLength = 0;
    sizeSkew = 0;
    CasArchiveServices s{ArchiveSize, Save, Restore, Destroy};
    SetCasArchiveServices(&s);
  }
  static void Remove() { SetCasArchiveServices(nullptr); }
};

// ---- Structural equality: what a value is, not where it lives or how often it is held ----

inline uint8_t Flags(const CalcValue* v) { return v->typeByte & static_cast<uint8_t>(~VALUE_HEAP_FLAG); }

// Declared ahead because SameValue and SameChild call each other.
inline bool SameValue(const CalcValue* a, const CalcValue* b, std::string* why);

// Two nulls are equal, one null is a difference. Each level puts its own label in front on the way
// out, so the reason reads from the root down, as in "item / argument / real".
inline bool SameChild(const CalcValue* a, const CalcValue* b, const char* what, std::string* why) {
  if (!a || !b) {
    if (a == b) return true;
    *why = std::string(what) + ": one is null";
    return false;
  }
  if (!SameValue(a, b, why)) {
    *why = std::string(what) + " / " + *why;
    return false;
  }
  return true;
}

// Compares the number only; the header fields of a BcdReal are left to the caller.
inline bool SameBcd(const BcdReal& a, const BcdReal& b) {
  return a.kind == b.kind && a.exponent == b.exponent && a.mantissa == b.mantissa;
}

inline bool SameValue(const CalcValue* a, const CalcValue* b, std::string* why) {
  // Comes first because the rest relies on it: once the types agree, the switch on a also fits the
  // casts of b, and a->count serves as a length for both.
  if (Flags(a) != Flags(b) || a->count != b->count) {
    *why = "type byte or count byte differ";
    return false;
  }
  // Returns false in every case, so it can stand after || or in a return and set the reason only
  // when a comparison fails.
  auto fail = [why](const char* what) {
    *why = what;
    return false;
  };
  switch (ValueTypeOf(a)) {
    case VALUE_REAL:
      return SameBcd(*AsReal(a), *AsReal(b)) || fail("real");
    case VALUE_INTEGER:
      return (AsInteger(a)->bits == AsInteger(b)->bits && AsInteger(a)->reserved == AsInteger(b)->reserved) ||
             fail("integer");
    case VALUE_COMPLEX: {
      const BcdReal& ia = AsComplex(a)->im;
      const BcdReal& ib = AsComplex(b)->im;
      // The imaginary part is a full BcdReal with its own count and type byte. Unlike those of the
      // outer value, both are compared exactly.
      return (SameBcd(AsComplex(a)->re, AsComplex(b)->re) && SameBcd(ia, ib) && ia.refCount == ib.refCount &&
              ia.typeByte == ib.typeByte) ||
             fail("complex");
    }
    case VALUE_STRING: {
      const StringValue* x = AsString(a);
      const StringValue* y = AsString(b);
      // One unit more than the length, so the closing zero unit is compared too.
      return (x->length == y->length && std::memcmp(x->text, y->text, 2u * (x->length + 1u)) == 0) || fail("string");
    }
    case VALUE_MATRIX: {
      auto* x = reinterpret_cast<const MatrixValue*>(a);
      auto* y = reinterpret_cast<const MatrixValue*>(b);
      if (x->shape != y->shape || x->rows != y->rows || x->columns != y->columns) return fail("matrix shape");
      // A complex element takes two packed reals. Widening rows first makes the whole product
      // 64-bit, so large dimensions do not overflow.
      uint64_t n = uint64_t{x->rows} * x->columns * ((a->typeByte & MATRIX_FLAG_COMPLEX) ? 2 : 1);
      for (uint64_t i = 0; i < n; ++i)
        if (x->elements[i].word != y->elements[i].word) return fail("matrix element");
      return true;
    }
    case VALUE_ERROR:
      // The error code needs no check here: it is in the count byte, compared at the top.
      return AsError(a)->level == AsError(b)->level || fail("error level");
    case VALUE_LIST:
    case VALUE_BLOCK: {
      const ListValue* x = AsList(a);
      const ListValue* y = AsList(b);
      if (x->itemCount != y->itemCount || x->reserved != y->reserved) return fail("item count");
      for (uint32_t i = 0; i < x->itemCount; ++i)
        if (!SameChild(x->items[i], y->items[i], "item", why)) return false;
      return true;
    }
    case VALUE_NAME: {
      const NameValue* x = AsName(a);
      const NameValue* y = AsName(b);
      // The count byte is the qualifier's length, and each part ends in a zero unit. "Function.F1"
      // compares 8 + 1 + 2 + 1 = 12 units.
      uint32_t units = a->count + 1u + x->nameLength + 1u;
      return (x->nameLength == y->nameLength && x->reserved == y->reserved &&
              std::memcmp(x->text, y->text, 2u * units) == 0) ||
             fail("name");
    }
    case VALUE_CALL: {
      const CallNodeValue* x = AsCall(a);
      const CallNodeValue* y = AsCall(b);
      // Entries are compared by address, so the reader must have found the very same table entry,
      // not just one with an equal name.
      if (x->entry != y->entry) return fail("entry");
      if (!SameChild(x->name, y->name, "name", why)) return false;
      for (uint32_t i = 0; i < a->count; ++i)
        if (!SameChild(x->args[i], y->args[i], "argument", why)) return false;
      return true;
    }
    case VALUE_UNITS: {
      const UnitValue* x = AsUnits(a);
      const UnitValue* y = AsUnits(b);
      // factorBytes is compared first, so the last memcmp stays inside both factor blocks.
      if (x->factorBytes != y->factorBytes || std::memcmp(x->text, y->text, 2u * (a->count + 1u)) != 0 ||
          std::memcmp(UnitFactors(a), UnitFactors(b), x->factorBytes) != 0)
        return fail("units");
      return SameChild(x->value, y->value, "number", why);
    }
    case VALUE_FUNCTION: {
      // Name 0 is the function's own and the parameters follow. The first null ends the walk; a
      // null on one side only means that one value has more names.
      for (uint32_t k = 0;; ++k) {
        const char16_t* na = FunctionDefinitionName(a, k);
        const char16_t* nb = FunctionDefinitionName(b, k);
        if (!na || !nb) {
          if (na != nb) return fail("function names");
          break;
        }
        if (std::u16string(na) != std::u16string(nb)) return fail("function name");
      }
      return SameChild(AsFunction(a)->body, AsFunction(b)->body, "body", why);
    }
    case VALUE_CAS: {
      auto* x = reinterpret_cast<const CasValue*>(a);
      auto* y = reinterpret_cast<const CasValue*>(b);
      // Holds only for values whose word points at a FakeCas record. The 4 + n bytes take in the
      // length word.
      uint32_t n = FakeCas::Length(x);
      return (n == FakeCas::Length(y) && std::memcmp(FakeCas::Payload(x), FakeCas::Payload(y), 4 + n) == 0) ||
             fail("CAS expression");
    }
    // A type with no case fails instead of passing unchecked.
    default:
      return fail("type without a comparison");
  }
}

// ---- Streams ----

inline Bytes Write(const CalcValue* v) {
  Bytes out(ValueStorageSize(v) + 16, 0xA5);  // a guard after the counted size
  uint8_t* end = WriteValueToStream(v, out.data());
  size_t n = static_cast<size_t>(end - out.data());
  // EXPECT and not ASSERT, because ASSERT needs a function returning void. The loop then checks
  // that the 16 guard bytes still hold 0xA5, and resize drops them from the result.
  EXPECT_EQ(n, ValueStorageSize(v)) << "the stream is not the size the buffer was made for";
  for (size_t i = ValueStorageSize(v); i < out.size(); ++i) EXPECT_EQ(out[i], 0xA5) << "written past the size";
  out.resize(n);
  return out;
}

// Reads bytes whole: the value, with the position and remaining length checked.
inline CalcValue* Read(const Bytes& bytes, uint32_t* left = nullptr) {
  uint32_t remaining = static_cast<uint32_t>(bytes.size());
  const uint8_t* at = bytes.data();
  CalcValue* v = ReadValueFromStream(&remaining, &at);
  // The reader moves two things that must agree: after 36 of 60 bytes, remaining is 24 and the
  // position is 36. A failed read that moves neither passes as well.
  EXPECT_EQ(at, bytes.data() + (bytes.size() - remaining)) << "position and remaining length disagree";
  if (left) *left = remaining;
  return v;
}

// An owned real (count 0).
inline CalcValue* Real(int n) { return IntToObject(n, 1); }

// The mantissa's top byte holds the first digit: kind 1, exponent -1 and 0x0500000000000000 make
// 0.5.
inline CalcValue* RealOf(int8_t kind, int32_t exponent, uint64_t mantissa) {
  BcdReal x{0, VALUE_REAL, kind, exponent, mantissa};
  return BcdToObject(&x, 0, 1);
}

// The fixture: every value back when a test ends, the value services and no CAS bridge installed.
class StreamTest : public langtest::LanguageTest {
 protected:
  void SetUp() override {
    langtest::LanguageTest::SetUp();
    InstallValueStreamServices();
    // Each test starts without a bridge, so one that needs it calls FakeCas::Install itself.
    FakeCas::Remove();
  }
  void TearDown() override {
    // The bridge goes before the base class tears down, the reverse of the order in SetUp.
    FakeCas::Remove();
    langtest::LanguageTest::TearDown();
  }
};

}  // namespace streamtest
