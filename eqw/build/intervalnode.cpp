/*
 * Creates, copies and frees the nodes of interval expression trees. Nodes come from one shared
 * block pool, while an operation's operand array is a separate heap allocation. A parent owns its
 * operands, so releasing a root frees everything below it. The constructors that take operands
 * also take ownership of them, even when they fail, which lets callers nest them and test only the
 * final result for null.
 */
#include "eqw/build/intervalnode.h"

#include <cstring>

#include "core/memory.h"
#include "numbers/conversions.h"

namespace {

constexpr uint16_t NODE_BLOCKS_PER_CHUNK = 32;

void ReleaseAll(IntervalNode* a, IntervalNode* b) {
  ReleaseIntervalTree(a);
  ReleaseIntervalTree(b);
}

}  // namespace

// The pool is set up on the first call, so no start-up order has to be kept.
BlockPool* IntervalNodePool() {
  static BlockPool pool = [] {
    BlockPool p;
    BlockPool::Init(&p, NODE_BLOCKS_PER_CHUNK, sizeof(IntervalNode));
    return p;
  }();
  return &pool;
}

IntervalNode* NewIntervalNode(uint8_t kind) {
  auto* node = static_cast<IntervalNode*>(BlockPool::Alloc(IntervalNodePool()));
  if (!node) return nullptr;
  std::memset(node, 0, sizeof *node);
  node->kind = kind;
  node->pooled = 1;
  return node;
}

IntervalNode* NewIntervalOp(uint16_t code, uint16_t count) {
  IntervalNode* node = NewIntervalNode(INTERVAL_NODE_OPERATION);
  if (!node) return nullptr;
  node->code = code;
  node->count = count;
  node->operands = nullptr;
  if (count != 0) {
    node->operands = static_cast<IntervalNode**>(MemAlloc(count * sizeof(IntervalNode*)));
    if (!node->operands) {
      // The array is missing, so the count must be 0 before the release, which would otherwise
      // read operands through a null pointer.
      node->count = 0;
      ReleaseIntervalTree(node);
      return nullptr;
    }
    // Null slots let a half-filled node be released at any moment, since ReleaseIntervalTree
    // ignores null.
    for (uint16_t i = 0; i < count; ++i) node->operands[i] = nullptr;
  }
  return node;
}

IntervalNode* NewIntervalOp1(uint16_t code, IntervalNode* a) {
  if (!a) return nullptr;
  IntervalNode* node = NewIntervalOp(code, 1);
  if (!node) {
    ReleaseIntervalTree(a);
    return nullptr;
  }
  node->operands[0] = a;
  return node;
}

// If either operand is null, the other one is released here. The caller must not touch a or b
// afterwards, whatever the result.
IntervalNode* NewIntervalOp2(uint16_t code, IntervalNode* a, IntervalNode* b) {
  IntervalNode* node = a && b ? NewIntervalOp(code, 2) : nullptr;
  if (!node) {
    ReleaseAll(a, b);
    return nullptr;
  }
  node->operands[0] = a;
  node->operands[1] = b;
  return node;
}

IntervalNode* NewIntervalConst(double value) {
  IntervalNode* node = NewIntervalNode(INTERVAL_NODE_CONSTANT);
  if (node) node->value = value;
  return node;
}

IntervalNode* NewIntervalVar(uint16_t index) {
  IntervalNode* node = NewIntervalNode(INTERVAL_NODE_VARIABLE);
  if (node) node->code = index;
  return node;
}

IntervalNode* CloneIntervalNode(const IntervalNode* node) {
  if (!node) return nullptr;
  if (node->kind != INTERVAL_NODE_OPERATION) {
    IntervalNode* copy = NewIntervalNode(node->kind);
    if (!copy) return nullptr;
    *copy = *node;
    // The copy lives in a pool block even when the original is fixed table data, and must go
    // back to the pool when released.
    copy->pooled = 1;
    return copy;
  }
  // An operation is rebuilt rather than copied as a struct, because a plain copy would share the
  // operand array and both trees would free it.
  IntervalNode* copy = NewIntervalOp(node->code, node->count);
  if (!copy) return nullptr;
  copy->aux = node->aux;
  for (int i = node->count - 1; i >= 0; --i) {
    copy->operands[i] = CloneIntervalNode(node->operands[i]);
    // A slot that is empty in the original stays empty in the copy; only a failed copy of a real
    // operand discards the work done so far.
    if (!copy->operands[i] && node->operands[i]) {
      ReleaseIntervalTree(copy);
      return nullptr;
    }
  }
  return copy;
}

// Each node must hang under one parent only: a subtree shared by two would go back to the pool
// twice.
void ReleaseIntervalTree(IntervalNode* node) {
  // Nodes of fixed tables are constant data, operands included.
  if (!node || !node->pooled) return;
  if (node->kind == INTERVAL_NODE_OPERATION) {
    for (uint16_t i = 0; i < node->count; ++i) ReleaseIntervalTree(node->operands[i]);
    MemFree(node->operands);
  }
  BlockPool::Free(IntervalNodePool(), node);
}

// Equal bounds need just one constant node, others become a hull of two. If either constant cannot
// be allocated, NewIntervalOp2 releases the other and the result is null.
IntervalNode* MakeIntervalConstant(double low, double high) {
  if (low == high) return NewIntervalConst(low);
  return NewIntervalOp2(INTERVAL_OP_HULL, NewIntervalConst(low), NewIntervalConst(high));
}

// Large integers may fall between doubles: 2^53 + 1 has no double of its own, so its bounds differ
// and it becomes a hull.
IntervalNode* CompileIntegerConstant(int64_t value) {
  uint64_t bits = static_cast<uint64_t>(value);
  DoubleInterval enclosure;
  Int64ToDoubleInterval(&enclosure, static_cast<uint32_t>(bits), static_cast<uint32_t>(bits >> 32));
  return MakeIntervalConstant(enclosure.lower, enclosure.upper);
}
