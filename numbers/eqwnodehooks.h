// The equation writer's builders of exact-number trees, reached from the number engine through
// this table: the engine sits below the equation writer and cannot call it directly. The
// equation writer fills the table when it is installed.
#pragma once

#include <cstdint>

struct IntervalNode;  // the equation writer's tree node; opaque to the engine

// Operation codes of the exact decimal form m * 10^-k = 9(m, 2007(10^k)).
inline constexpr uint16_t INTERVAL_OP_PRODUCT = 9;
inline constexpr uint16_t INTERVAL_MACRO_RECIPROCAL = 2007;

struct EqwNodeHooks {
  // A constant node holding the integer.
  IntervalNode* (*NewEqwInteger)(int64_t value) = nullptr;
  // A constant node holding the double.
  IntervalNode* (*NewEqwLeaf)(double value) = nullptr;
  // An operation node of that code with one or two operands. The operands become the node's; on
  // failure (null) they have been released.
  IntervalNode* (*NewEqwNode1)(uint16_t code, IntervalNode* child) = nullptr;
  IntervalNode* (*NewEqwNode2)(uint16_t code, IntervalNode* left, IntervalNode* right) = nullptr;
  // Releases a whole tree; null is ignored.
  void (*ReleaseEqwNode)(IntervalNode* node) = nullptr;
};

const EqwNodeHooks& GetEqwNodeHooks();
EqwNodeHooks* MutableEqwNodeHooks();
// True when every builder is installed.
bool EqwNodeHooksInstalled();
