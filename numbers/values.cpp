/*
 * Owns the memory and the lifetime of value objects: small blocks come from fixed pools, larger
 * ones from the general allocator. A new value starts with count 0, meaning that nobody holds it
 * yet; holders add references, and the release that brings the count to 0 destroys the value and
 * releases its children. Values without the heap flag are static constants, which counting and
 * destruction pass over. Copying, sizing, searching and unsharing walk the same tree of children.
 * Pools, counters and language services are plain globals without locking, so calls must not
 * overlap between threads.
 */
#include "numbers/values.h"

#include <cstring>
#include <vector>

#include "core/memory.h"
#include "numbers/dcboperationsc.h"
#include "numbers/errorobject.h"

namespace {

// Eight pools of 32 sixteen-byte blocks, contiguous, and the 64-byte pool of 8 blocks. A set mask
// bit marks a free block.
constexpr uint32_t POOL_COUNT = 8;
// One 32-bit mask describes one pool, so this number cannot grow without a wider mask type.
constexpr uint32_t POOL_BLOCKS = 32;
constexpr uint32_t POOL_BLOCK_BYTES = 16;
constexpr uint32_t POOL_BYTES = POOL_BLOCKS * POOL_BLOCK_BYTES;  // 512 per pool
constexpr uint32_t POOL64_BLOCKS = 8;
constexpr uint32_t POOL64_MASK_FULL = 0xFF;

// The pools lie in one array so that a single range test recognises a pooled block and its offset
// alone gives pool and bit.
alignas(16) uint8_t g_pool16[POOL_COUNT * POOL_BYTES];
uint32_t g_pool16Mask[POOL_COUNT] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF,
                                     0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
alignas(16) uint8_t g_pool64[POOL64_BLOCKS * RUNTIME_ENTRY_BYTES];
uint32_t g_pool64Mask = POOL64_MASK_FULL;

// Counts live values taken from MemAlloc; pooled blocks are not included.
uint32_t g_heapValues = 0;
uint32_t g_heap64 = 0;
// Counts attempts at MemAlloc by ValueAlloc and Alloc64, failed ones included, and is never
// lowered.
uint64_t g_heapRequests = 0;

// Any entry may be null, so each use tests its pointer first.
ValueLanguageServices g_language = {};

// Held inside a function so that the list exists even when another file registers a source during
// start-up.
std::vector<UserMemorySource>& UserMemorySources() {
  static std::vector<UserMemorySource> sources;
  return sources;
}

// The mask must not be 0, for which the builtin has no defined result; callers test that before.
int LowestBit(uint32_t mask) { return __builtin_ctz(mask); }

// Returns only the block; children must have been released already. An offset of 1040 bytes gives
// index 65, hence pool 2, bit 1, and setting that bit makes the block free again.
void ValueFreeBlock(void* block) {
  if (ValueInPool16(block)) {
    uint32_t index = static_cast<uint32_t>(static_cast<uint8_t*>(block) - g_pool16) / POOL_BLOCK_BYTES;
    g_pool16Mask[index / POOL_BLOCKS] |= 1u << (index % POOL_BLOCKS);
    return;
  }
  --g_heapValues;
  MemFree(block);
}

// Length of a zero-terminated UTF-16 text.
uint32_t UnitCount(const char16_t* text) {
  uint32_t n = 0;
  while (text[n]) ++n;
  return n;
}

// Argument slots of a call node; the store form keeps one spare slot after its arguments.
uint32_t CallSlots(const CalcValue* v) { return v->count + ((v->typeByte & CALL_FLAG_STORE) ? 1u : 0u); }

// Bytes of a list or block record in memory (8-byte references here).
size_t ListRecordBytes(uint32_t count) { return offsetof(ListValue, items) + sizeof(CalcValue*) * count; }

// Bytes of the names of a function definition, terminators included.
size_t FunctionNamesBytes(const FunctionValue* f) {
  // The names lie one after another, each with its own terminator, so their total length is found
  // only by walking them. With count 1 and no view flag, the texts "f" and "x" take 2 + 2 units, 8
  // bytes.
  uint32_t names = f->head.count + 1u + ((f->head.typeByte & FUNCTION_FLAG_VIEW) ? 1u : 0u);
  const char16_t* p = f->names;
  for (uint32_t i = 0; i < names; ++i) p += UnitCount(p) + 1;
  return static_cast<size_t>(p - f->names) * sizeof(char16_t);
}

size_t UnitRecordBytes(const UnitValue* u) {
  return offsetof(UnitValue, text) + (u->head.count + 1u) * sizeof(char16_t) + u->factorBytes;
}

uint64_t MatrixElementBytes(const MatrixValue* m) {
  // Widened before multiplying so that large dimensions do not overflow 32 bits. A complex 2 by 3
  // matrix has 12 words, 96 bytes.
  uint64_t words = static_cast<uint64_t>(m->rows) * m->columns;
  if (m->head.typeByte & MATRIX_FLAG_COMPLEX) words *= 2;
  return words * 8;
}

// Bytes of the record itself as it lies in memory here, children not included; 0 for types whose
// record has no copyable form.
size_t RecordBytes(const CalcValue* v) {
  switch (ValueTypeOf(v)) {
    case VALUE_REAL:
    case VALUE_INTEGER:
      return 16;
    case VALUE_STRING:
      return 2u * reinterpret_cast<const StringValue*>(v)->length + 8;
    case VALUE_COMPLEX:
      return 32;
    case VALUE_MATRIX:
      return static_cast<size_t>(MatrixElementBytes(reinterpret_cast<const MatrixValue*>(v))) + 16;
    case VALUE_ERROR:
      return 8;
    case VALUE_LIST:
    case VALUE_BLOCK:
      return ListRecordBytes(reinterpret_cast<const ListValue*>(v)->itemCount);
    case VALUE_NAME: {
      auto* n = reinterpret_cast<const NameValue*>(v);
      return offsetof(NameValue, text) + 2u * (v->count + n->nameLength) + 4;
    }
    case VALUE_CALL:
      return offsetof(CallNodeValue, args) + sizeof(CalcValue*) * CallSlots(v);
    case VALUE_UNITS:
      return UnitRecordBytes(reinterpret_cast<const UnitValue*>(v));
    case VALUE_FUNCTION:
      return offsetof(FunctionValue, names) + FunctionNamesBytes(reinterpret_cast<const FunctionValue*>(v));
    default:
      return 0;
  }
}

// The copied bytes include the child pointers of the source, for which no reference was taken.
// ValueCopy must replace them, or cut them off, before the copy may be destroyed.
CalcValue* AllocCopyOf(const CalcValue* v, size_t bytes) {
  auto* copy = static_cast<CalcValue*>(ValueAlloc(bytes));
  if (!copy) return nullptr;
  std::memcpy(copy, v, bytes);
  copy->refCount = 0;
  // The source may be a static constant without the flag; the copy must have it to be counted and
  // freed. The flag is also set on pooled blocks, so it does not tell where a block came from.
  copy->typeByte |= VALUE_HEAP_FLAG;
  return copy;
}

// A held copy of a child; null when the copy failed, with the failure's error in *failure.
CalcValue* HeldCopy(const CalcValue* child, CalcValue** failure) {
  CalcValue* c = ValueCopy(child);
  // ValueCopy reports failure with a static error constant. Such a constant counts as failure only
  // if the child was not an error itself, because the copy of an error is an error too.
  if (ValueTypeOf(c) == VALUE_ERROR && !ValueIsHeap(c) && ValueTypeOf(child) != VALUE_ERROR) {
    *failure = c;
    return nullptr;
  }
  ValueAddRef(c);
  return c;
}


}  // namespace

// The empty value is the shared real 0, the same object that stands for the small integer 0.
CalcValue* EmptyValue() {
  // Constants are only ever read: reference operations skip values without the heap flag.
  return const_cast<CalcValue*>(reinterpret_cast<const CalcValue*>(&kBcdConstants.zero));
}

// The table is copied, so the caller need not keep it alive; null clears all services.
void SetValueLanguageServices(const ValueLanguageServices* services) {
  g_language = services ? *services : ValueLanguageServices{};
}

bool ValueInPool16(const void* block) {
  auto* p = static_cast<const uint8_t*>(block);
  return p >= g_pool16 && p < g_pool16 + sizeof g_pool16;
}

bool ValueInPool64(const void* block) {
  auto* p = static_cast<const uint8_t*>(block);
  return p >= g_pool64 && p < g_pool64 + sizeof g_pool64;
}

// Up to 16 bytes come from the highest pool with a free block, taking its lowest free bit; the
// first request gets pool 7, bit 0, at offset 3584. Once all 256 blocks are in use, small requests
// go to MemAlloc as well. The contents are not cleared, so the caller must set every field, and
// null is returned when memory runs out.
void* ValueAlloc(size_t size) {
  if (size <= POOL_BLOCK_BYTES) {
    for (int pool = POOL_COUNT - 1; pool >= 0; --pool) {
      uint32_t mask = g_pool16Mask[pool];
      if (!mask) continue;
      int bit = LowestBit(mask);
      g_pool16Mask[pool] = mask & ~(1u << bit);
      return g_pool16 + POOL_BYTES * pool + POOL_BLOCK_BYTES * bit;
    }
  }
  void* block = MemAlloc(size);
  ++g_heapRequests;
  // Only successes are counted, to match the decrement in ValueFreeBlock.
  if (block) ++g_heapValues;
  return block;
}

// Clears all type flags except the heap flag. The remaining header bytes are left for the caller
// to fill.
void ValueInitHeader(CalcValue* value, uint8_t type) {
  value->refCount = 0;
  value->typeByte = static_cast<uint8_t>((type & VALUE_TYPE_MASK) | VALUE_HEAP_FLAG);
}

uint16_t ValueAddRef(CalcValue* value) {
  // The answer 1 for a static constant keeps ValueRelease from ever seeing 0 and trying to destroy
  // it.
  if (!ValueIsHeap(value)) return 1;
  // A count that reached its limit stays there: the value outlives its holders rather than being
  // freed under one of them.
  if (value->refCount != VALUE_REF_SATURATED) ++value->refCount;
  return value->refCount;
}

uint16_t ValueDecRef(CalcValue* value) {
  if (!ValueIsHeap(value)) return 1;
  // A count of 0 is not lowered, as it would wrap to the limit. ValueRelease can therefore also
  // drop a fresh value that nobody has held yet.
  if (value->refCount != VALUE_REF_SATURATED && value->refCount != 0) --value->refCount;
  return value->refCount;
}

void ValueRelease(CalcValue* value) {
  if (!value) return;
  if (ValueDecRef(value) == 0) ValueDestroyIfUnused(value);
}

// Acts only on counted values with no holder, so it also serves to discard temporaries. Children
// are released before the block, since their pointers lie in it. Releasing a child can lead back
// here, so the recursion goes as deep as the tree.
void ValueDestroyIfUnused(CalcValue* value) {
  if (!value || !ValueIsHeap(value) || value->refCount != 0) return;
  switch (ValueTypeOf(value)) {
    case VALUE_LIST:
    case VALUE_BLOCK: {
      auto* list = reinterpret_cast<ListValue*>(value);
      // Runs from the last item to the first; with three items i is 2, 1, 0 in the body, and an
      // empty list skips it. Null items are accepted by ValueRelease.
      for (uint32_t i = list->itemCount; i-- > 0;) ValueRelease(list->items[i]);
      break;
    }
    case VALUE_CALL: {
      auto* call = reinterpret_cast<CallNodeValue*>(value);
      ValueRelease(call->name);
      for (uint32_t i = value->count; i-- > 0;) ValueRelease(call->args[i]);
      break;
    }
    case VALUE_UNITS:
      ValueRelease(reinterpret_cast<UnitValue*>(value)->value);
      break;
    case VALUE_FUNCTION:
      ValueRelease(reinterpret_cast<FunctionValue*>(value)->body);
      break;
    case VALUE_CAS:
      if (g_language.casDestroy) g_language.casDestroy(reinterpret_cast<CasValue*>(value));
      break;
    default:
      break;
  }
  ValueFreeBlock(value);
}

void AssignValueRef(CalcValue** holder, CalcValue* value) {
  // The new reference is taken before the old one is dropped. If both are the same object with
  // count 1, the reverse order would destroy it while it is being stored.
  if (value) ValueAddRef(value);
  CalcValue* old = *holder;
  *holder = value;
  if (old) ValueRelease(old);
}

// Does not release what the slot held before, so it suits slots that are new or already released.
// AssignValueRef is the one for a slot in use.
void ValueSlotSet(CalcValue** holder, CalcValue* value) {
  *holder = value;
  if (value) ValueAddRef(value);
}

void ValueSlotCopy(CalcValue** dst, CalcValue* const* src) { ValueSlotSet(dst, *src); }

// The pointer stays in the slot after the release, so the slot must be set again before it is
// read.
void ValueSlotRelease(CalcValue** holder) {
  if (*holder) ValueRelease(*holder);
}

void* Alloc64() {
  void* block;
  if (g_pool64Mask) {
    int bit = LowestBit(g_pool64Mask);
    g_pool64Mask &= ~(1u << bit);
    block = g_pool64 + RUNTIME_ENTRY_BYTES * bit;
  } else {
    block = MemAlloc(RUNTIME_ENTRY_BYTES);
    ++g_heapRequests;
    if (!block) return nullptr;
    ++g_heap64;
  }
  // Cleared for both origins, because a reused pool block still has the bytes of its last user.
  std::memset(block, 0, RUNTIME_ENTRY_BYTES);
  return block;
}

// Gives back the block without looking at its contents. Offset 192 is bit 3 of the pool mask.
void Free64(void* block) {
  if (!block) return;
  if (ValueInPool64(block)) {
    uint32_t bit = static_cast<uint32_t>(static_cast<uint8_t*>(block) - g_pool64) / RUNTIME_ENTRY_BYTES;
    g_pool64Mask |= 1u << bit;
    return;
  }
  --g_heap64;
  MemFree(block);
}

// Computes the stored size, with 4 bytes per reference, which differs from the size in memory
// given by RecordBytes. A list of two reals takes 4 * 2 + 8 + 2 * 16 = 48 bytes. A child that
// appears twice is counted twice.
uint32_t ValueStorageSize(const CalcValue* value) {
  if (!value) return 0;
  uint64_t size = 0;
  switch (ValueTypeOf(value)) {
    case VALUE_REAL:
    case VALUE_INTEGER:
      size = 16;
      break;
    case VALUE_STRING:
      size = 2u * reinterpret_cast<const StringValue*>(value)->length + 8;
      break;
    case VALUE_COMPLEX:
      size = 32;
      break;
    case VALUE_MATRIX:
      size = MatrixElementBytes(reinterpret_cast<const MatrixValue*>(value)) + 16;
      break;
    case VALUE_ERROR:
      size = 8;
      break;
    case VALUE_LIST:
    case VALUE_BLOCK: {
      auto* list = reinterpret_cast<const ListValue*>(value);
      size = 4u * list->itemCount + 8;
      for (uint32_t i = 0; i < list->itemCount; ++i) size += ValueStorageSize(list->items[i]);
      break;
    }
    case VALUE_NAME:
      size = 2u * (value->count + reinterpret_cast<const NameValue*>(value)->nameLength) + 10;
      break;
    case VALUE_CALL: {
      auto* call = reinterpret_cast<const CallNodeValue*>(value);
      size = 4u * value->count + 12 + ValueStorageSize(call->name);
      if (call->entry) {
        // Without the service the name counts as empty and only its 2-byte terminator is added.
        uint32_t units = g_language.entryNameUnits ? g_language.entryNameUnits(call->entry) : 0;
        size += 2u * units + 2;
      }
      for (uint32_t i = 0; i < value->count; ++i) size += ValueStorageSize(call->args[i]);
      break;
    }
    case VALUE_UNITS: {
      auto* u = reinterpret_cast<const UnitValue*>(value);
      size = 2u * value->count + u->factorBytes + 14 + ValueStorageSize(u->value);
      break;
    }
    case VALUE_FUNCTION: {
      auto* f = reinterpret_cast<const FunctionValue*>(value);
      // Header and a 4-byte body reference, then the names.
      size = 8 + FunctionNamesBytes(f) + ValueStorageSize(f->body);
      break;
    }
    case VALUE_LIST_MAPPING:
    case VALUE_CONTINUATION:
      size = 8;
      break;
    case VALUE_CAS: {
      auto* c = reinterpret_cast<const CasValue*>(value);
      size = 16 + (g_language.casArchiveSize ? g_language.casArchiveSize(c) : 0);
      break;
    }
    default:
      size = 0;
      break;
  }
  // The sum is kept in 64 bits and capped here, so a huge tree reports the largest size rather
  // than a small wrapped one.
  return size > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(size);
}

// Makes a deep copy with count 0, its children copied and held once by it. Types above
// VALUE_FUNCTION are refused. Failures come back as static error constants, not null, so the
// result can be passed on as a value.
CalcValue* ValueCopy(const CalcValue* value) {
  uint8_t type = ValueTypeOf(value);
  if (type > VALUE_FUNCTION) return ErrorConstant(ERROR_INVALID_INPUT);
  CalcValue* copy = AllocCopyOf(value, RecordBytes(value));
  if (!copy) return ErrorConstant(ERROR_INSUFFICIENT_MEMORY);
  CalcValue* failure = nullptr;
  switch (type) {
    case VALUE_LIST:
    case VALUE_BLOCK: {
      auto* src = reinterpret_cast<const ListValue*>(value);
      auto* dst = reinterpret_cast<ListValue*>(copy);
      for (uint32_t i = 0; i < src->itemCount; ++i) {
        dst->items[i] = src->items[i] ? HeldCopy(src->items[i], &failure) : nullptr;
        if (failure) {
          dst->itemCount = static_cast<uint16_t>(i);  // only the slots filled so far are held
          break;
        }
      }
      break;
    }
    case VALUE_CALL: {
      auto* src = reinterpret_cast<const CallNodeValue*>(value);
      auto* dst = reinterpret_cast<CallNodeValue*>(copy);
      // The pointer copied from the source is cleared first. If an argument fails below,
      // destroying the partial copy must not release a name that it never held.
      dst->name = nullptr;
      if (value->typeByte & CALL_FLAG_STORE) dst->args[value->count] = nullptr;  // filled at run time
      for (uint32_t i = 0; i < value->count; ++i) {
        dst->args[i] = src->args[i] ? HeldCopy(src->args[i], &failure) : nullptr;
        if (failure) {
          // Cuts the node down to the arguments already copied; the slots from i + 1 on still have
          // the source's pointers, which the copy does not own.
          copy->count = static_cast<uint8_t>(i);
          copy->typeByte &= static_cast<uint8_t>(~CALL_FLAG_STORE);
          break;
        }
      }
      if (!failure && src->name) dst->name = HeldCopy(src->name, &failure);
      break;
    }
    case VALUE_UNITS: {
      auto* dst = reinterpret_cast<UnitValue*>(copy);
      dst->value = HeldCopy(reinterpret_cast<const UnitValue*>(value)->value, &failure);
      break;
    }
    case VALUE_FUNCTION: {
      auto* dst = reinterpret_cast<FunctionValue*>(copy);
      auto* srcBody = reinterpret_cast<const FunctionValue*>(value)->body;
      dst->body = srcBody ? HeldCopy(srcBody, &failure) : nullptr;
      break;
    }
    default:
      break;
  }
  if (failure) {
    // The partial copy has count 0, so this frees it together with the children it had gathered.
    ValueDestroyIfUnused(copy);
    return failure;
  }
  return copy;
}

// Returns 2 with a buffer that the caller then owns, or 0 with both outputs cleared. The buffer
// has exactly the size from ValueStorageSize, so the writing service must produce no more than
// that function counts.
int ValueSerialize(const CalcValue* value, uint32_t* sizeOut, uint8_t** bufferOut) {
  *sizeOut = 0;
  *bufferOut = nullptr;
  uint32_t size = ValueStorageSize(value);
  if (!g_language.writeValueToStream || size == 0) return 0;
  auto* buffer = static_cast<uint8_t*>(MemAlloc(size));
  if (!buffer) return 0;
  g_language.writeValueToStream(value, buffer);
  *sizeOut = size;
  *bufferOut = buffer;
  return 2;
}

// Replaces each occurrence of value found below container by a separate copy, so that container
// can then be stored inside value without forming a cycle. Occurrences are recognised by address,
// not by equal contents. The result must be used in place of container, because it is a different
// object when the two are the same. Names of calls are not walked.
CalcValue* ValueUnshareSelf(CalcValue* container, CalcValue* value) {
  if (container == value) {
    // The copy has to come first, since container is its source and may be destroyed by the next
    // call.
    CalcValue* copy = ValueCopy(value);
    ValueDestroyIfUnused(container);
    return copy;
  }
  uint8_t type = ValueTypeOf(container);
  if (type >= VALUE_FUNCTION) return ErrorConstant(ERROR_INVALID_INPUT);
  // Walks one child slot: an occurrence becomes a copy held in its place.
  auto walk = [value](CalcValue** slot) {
    CalcValue* child = *slot;
    if (!child) return;
    if (child == value) {
      AssignValueRef(slot, ValueCopy(value));
    } else if (ValueTypeOf(child) < VALUE_FUNCTION) {
      // The result can be ignored: child is neither value nor of a refused type, so the call
      // changes it in place and returns it.
      ValueUnshareSelf(child, value);
    }
  };
  switch (type) {
    case VALUE_LIST:
    case VALUE_BLOCK: {
      auto* list = reinterpret_cast<ListValue*>(container);
      for (uint32_t i = 0; i < list->itemCount; ++i) walk(&list->items[i]);
      break;
    }
    case VALUE_CALL: {
      auto* call = reinterpret_cast<CallNodeValue*>(container);
      for (uint32_t i = 0; i < container->count; ++i) walk(&call->args[i]);
      break;
    }
    case VALUE_UNITS:
      walk(&reinterpret_cast<UnitValue*>(container)->value);
      break;
    default:
      break;
  }
  return container;
}

// Searches by address, depth first, and a tree contains itself. Unlike ValueUnshareSelf it also
// looks into function bodies; the name of a call is not searched.
bool ValueContains(const CalcValue* tree, const CalcValue* v) {
  if (!tree) return false;
  if (tree == v) return true;
  switch (ValueTypeOf(tree)) {
    case VALUE_LIST:
    case VALUE_BLOCK: {
      auto* list = reinterpret_cast<const ListValue*>(tree);
      for (uint32_t i = 0; i < list->itemCount; ++i)
        if (ValueContains(list->items[i], v)) return true;
      return false;
    }
    case VALUE_CALL: {
      auto* call = reinterpret_cast<const CallNodeValue*>(tree);
      for (uint32_t i = 0; i < tree->count; ++i)
        if (ValueContains(call->args[i], v)) return true;
      return false;
    }
    case VALUE_UNITS:
      return ValueContains(reinterpret_cast<const UnitValue*>(tree)->value, v);
    case VALUE_FUNCTION:
      return ValueContains(reinterpret_cast<const FunctionValue*>(tree)->body, v);
    default:
      return false;
  }
}

void AddUserMemorySource(UserMemorySource source) { UserMemorySources().push_back(source); }

// Removes the first match only, so a source added twice has to be removed twice. Returning at once
// also avoids using the iterator that erase has made invalid.
void RemoveUserMemorySource(UserMemorySource source) {
  auto& sources = UserMemorySources();
  for (auto it = sources.begin(); it != sources.end(); ++it) {
    if (*it == source) {
      sources.erase(it);
      return;
    }
  }
}

// Asks each registered source how much it stores. The result stops at 0 when the total reaches the
// limit, where the subtraction would otherwise wrap to a huge number.
uint32_t FreeUserMemory() {
  uint64_t stored = 0;
  for (UserMemorySource source : UserMemorySources()) stored += source();
  return stored >= USER_MEMORY_BYTES ? 0 : static_cast<uint32_t>(USER_MEMORY_BYTES - stored);
}

ValuePoolCounts GetValuePoolCounts() {
  ValuePoolCounts c = {};
  // Set bits are free blocks, so the ones in use are the rest: a mask of 0xFFFFFFFC has 30 bits
  // set, which means 2 blocks in use.
  for (uint32_t m : g_pool16Mask) c.pool16InUse += POOL_BLOCKS - __builtin_popcount(m);
  c.pool64InUse = POOL64_BLOCKS - __builtin_popcount(g_pool64Mask);
  c.heapValues = g_heapValues;
  c.heap64 = g_heap64;
  c.heapRequests = g_heapRequests;
  return c;
}
