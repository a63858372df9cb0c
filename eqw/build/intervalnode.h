// The nodes of interval expression trees: the compact trees that relations and constants become
// for the implicit plotter's interval evaluation. Nodes are 16-byte blocks of one shared pool.
#pragma once

#include <cstdint>

#include "numbers/eqwnodehooks.h"

struct BlockPool;

inline constexpr uint8_t INTERVAL_NODE_CONSTANT = 1;
inline constexpr uint8_t INTERVAL_NODE_OPERATION = 2;
inline constexpr uint8_t INTERVAL_NODE_VARIABLE = 3;  // or a macro template's parameter

// Hull of two constants: the interval from the first operand to the second.
inline constexpr uint16_t INTERVAL_OP_HULL = 15;

struct IntervalNode {
  uint8_t kind;
  uint8_t pooled;  // 1: the block goes back to the node pool on release
  uint16_t code;   // operation: the operation code; variable: the index (0 = x, 1 = y)
  uint16_t aux;    // 0 when made; copied by cloning
  uint16_t count;  // operation: the number of operands
  union {
    IntervalNode** operands;  // operation: heap array of count node pointers (null for 0)
    double value;             // constant
  };
};
static_assert(sizeof(IntervalNode) == 16);

// The pool of 16-byte node blocks (chunks of 32 blocks); it holds no memory while no node lives.
BlockPool* IntervalNodePool();

// Every constructor answers null when the pool or the heap is exhausted. Constructors that are
// handed operands own them from the call on: on failure, or when an operand is null, they
// release the operands they were given.

// A pool block with the kind set, the pooled flag 1 and every other field 0.
IntervalNode* NewIntervalNode(uint8_t kind);
// An operation node with aux 0 and a new array of count null operands (no array for 0).
IntervalNode* NewIntervalOp(uint16_t code, uint16_t count);
IntervalNode* NewIntervalOp1(uint16_t code, IntervalNode* a);
IntervalNode* NewIntervalOp2(uint16_t code, IntervalNode* a, IntervalNode* b);
IntervalNode* NewIntervalConst(double value);
IntervalNode* NewIntervalVar(uint16_t index);
// A deep copy; operands are cloned from the last to the first.
IntervalNode* CloneIntervalNode(const IntervalNode* node);
// Operation nodes release their operands and array; pooled nodes go back to the pool. Constant
// nodes of fixed tables (pooled 0) are never released. Null is ignored.
void ReleaseIntervalTree(IntervalNode* node);

// A single constant when low equals high, else the hull 15(low, high).
IntervalNode* MakeIntervalConstant(double low, double high);
// The integer enclosed in doubles (a negative one as the negated enclosure of its magnitude).
IntervalNode* CompileIntegerConstant(int64_t value);
