// Value stream reader: cut streams, flipped bits, huge counts, unknown type codes and entry names
// give a value or error 55 without crashing or leaking; no block is larger than the input allows;
// what was read writes back in its counted size and reads back, its bytes settling after one
// round; the input cut one byte before the value's end is refused; and what was read prints and
// computes without fault.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/memory.h"
#include "language/operators/operators.h"
#include "language/printer/printer.h"
#include "language/printer/printservices.h"
#include "language/stream/valuestream.h"
#include "numbers/errorobject.h"
#include "numbers/values.h"

#if defined(__SANITIZE_ADDRESS__)
#define VALUESTREAM_WATCH_MALLOC 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VALUESTREAM_WATCH_MALLOC 1
#endif
#endif

#ifdef VALUESTREAM_WATCH_MALLOC
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                          void (*free_hook)(const volatile void*));
#endif

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

// The largest block this thread asks for while a read runs: the fuzzer's own threads allocate
// too, and their blocks are not the reader's.
thread_local bool t_watching = false;
thread_local size_t t_largest = 0;

#ifdef VALUESTREAM_WATCH_MALLOC
void OnMalloc(const volatile void*, size_t size) {
  if (t_watching && size > t_largest) t_largest = size;
}
void OnFree(const volatile void*) {}
#endif

// A stand-in CAS bridge: an expression is a heap copy {length, bytes} of its archive.
uint8_t* Payload(const CasValue* c) { return reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(c->gen)); }
uint32_t PayloadLength(const CasValue* c) {
  uint32_t n = 0;
  if (c->gen) std::memcpy(&n, Payload(c), 4);
  return n;
}
uint32_t ArchiveSize(const CasValue* c) { return PayloadLength(c); }
int Save(const CasValue* c, uint32_t* size, uint8_t** buffer) {
  uint32_t n = PayloadLength(c);
  if (!n) return 0;
  *buffer = static_cast<uint8_t*>(MemAlloc(n));
  if (!*buffer) return 0;
  std::memcpy(*buffer, Payload(c) + 4, n);
  *size = n;
  return 2;
}
int Restore(const uint8_t* bytes, uint32_t length, uint64_t* gen) {
  if (length == 0) return 0;  // this library has no empty archive
  auto* p = static_cast<uint8_t*>(MemAlloc(4 + size_t{length}));
  if (!p) return 0;
  std::memcpy(p, &length, 4);
  std::memcpy(p + 4, bytes, length);
  *gen = reinterpret_cast<uintptr_t>(p);
  return 1;
}
void Destroy(CasValue* c) {
  MemFree(Payload(c));
  c->gen = 0;
}

// What the calculator does with a received value: shows it, computes with it.
void UseValue(CalcValue* v) {
  MemFree(ObjectToText(v, -1, -1, -1));
  for (int32_t format = 1; format <= 3; ++format) MemFree(ObjectToText(v, format, 11, -1));
  // Numbers, texts, matrices and values with units only: the stand-in's expressions cannot compute.
  switch (ValueTypeOf(v)) {
    case VALUE_REAL: case VALUE_INTEGER: case VALUE_STRING: case VALUE_COMPLEX: case VALUE_MATRIX:
    case VALUE_ERROR: case VALUE_UNITS:
      break;
    default:
      return;
  }
  CalcValue* results[] = {OperatorTimes(v, v), OperatorPlus(v, v), OperatorDivide(v, v), OperatorSquare(v),
                          OperatorNegate(v)};
  for (CalcValue* r : results) {
    if (r && r != v) {
      MemFree(ObjectToText(r, -1, -1, -1));
      ValueDestroyIfUnused(r);
    }
  }
}

// The stand-in's expressions print as their archive length.
bool WriteCasText(const CalcValue* v, CTextSink* sink) {
  char16_t text[16];
  uint32_t n = PayloadLength(reinterpret_cast<const CasValue*>(v)), i = 16;
  text[--i] = 0;
  do text[--i] = char16_t(u'0' + n % 10); while ((n /= 10) && i > 0);
  return AppendText(sink, text + i);
}

bool SamePools(const ValuePoolCounts& a, const ValuePoolCounts& b) {
  return a.pool16InUse == b.pool16InUse && a.pool64InUse == b.pool64InUse && a.heapValues == b.heapValues;
}

bool IsReaderFailure(const CalcValue* v) {
  return v && !ValueIsHeap(v) && ValueIsError(v) &&
         (ErrorCodeOf(v) == ERROR_INVALID_OBJECT || ErrorCodeOf(v) == ERROR_INSUFFICIENT_MEMORY);
}

std::vector<uint8_t> WriteCounted(const CalcValue* v) {
  uint32_t n = ValueStorageSize(v);
  std::vector<uint8_t> out(size_t{n} + 8, 0xA5);
  uint8_t* end = WriteValueToStream(v, out.data());
  Check(end == out.data() + n);
  for (size_t i = n; i < out.size(); ++i) Check(out[i] == 0xA5);
  out.resize(n);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool installed = [] {
    InstallValueStreamServices();
    CasArchiveServices cas{ArchiveSize, Save, Restore, Destroy};
    SetCasArchiveServices(&cas);
    PrintServices print = CurrentPrintServices();
    print.writeCasText = WriteCasText;
    SetPrintServices(&print);
#ifdef VALUESTREAM_WATCH_MALLOC
    __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);
#endif
    return true;
  }();
  (void)installed;
  if (size > UINT32_MAX / 4) return 0;
  std::vector<uint8_t> input(data, data + size);  // the reader must stay inside exactly these bytes
  const uint8_t* start = input.data();
  ValuePoolCounts before = GetValuePoolCounts();

  uint32_t left = static_cast<uint32_t>(size);
  const uint8_t* at = start;
  t_largest = 0;
  t_watching = true;
  CalcValue* v = ReadValueFromStream(&left, &at);
  t_watching = false;
  // A record in memory takes at most twice its stored bytes (8-byte references) and a few more.
  Check(t_largest <= 2 * size + 64);
  Check(left <= size && at == start + (size - left));

  if (!v) {
    Check(size == 4 && left == 0);  // only the null marker reads as no value
  } else if (!ValueIsHeap(v)) {
    Check(IsReaderFailure(v) && left == size);
  } else {
    uint32_t used = static_cast<uint32_t>(size) - left;
    // Counts and heap flags are written as they are, so a constant child (the empty value) comes
    // back as a heap value: from the second writing on, the bytes stay the same.
    std::vector<uint8_t> first = WriteCounted(v);
    std::vector<uint8_t> previous = first;
    for (int round = 0; round < 2; ++round) {
      uint32_t againLeft = static_cast<uint32_t>(previous.size());
      const uint8_t* againAt = previous.data();
      CalcValue* again = ReadValueFromStream(&againLeft, &againAt);
      Check(again && ValueIsHeap(again) && againLeft == 0);
      std::vector<uint8_t> next = WriteCounted(again);
      Check(next.size() == first.size());
      if (round == 1) Check(next == previous);
      previous = next;
      ValueDestroyIfUnused(again);
    }

    uint32_t cutLeft = used - 1;
    const uint8_t* cutAt = start;
    CalcValue* cut = ReadValueFromStream(&cutLeft, &cutAt);
    Check(cut && !ValueIsHeap(cut) && ErrorCodeOf(cut) == ERROR_INVALID_OBJECT && cutAt == start);
    ValueAddRef(v);
    UseValue(v);
    ValueRelease(v);
  }
  Check(SamePools(before, GetValuePoolCounts()));
  return 0;
}
