// Helpers of the interval tree tests: a dump of trees as code(operands), checks that a tree owns
// every node once, and a recording of how many pool blocks are in use.
#pragma once

#include <cstdio>
#include <set>
#include <string>

#include "eqw/build/intervalnode.h"

namespace intervaltest {

// "4(6(13(x, 2), 13(y, 2)), 4)": operations as code(operands), variables x and y (v<n> beyond),
// constants with 17 digits, or in C's %a notation with hex.
inline std::string Dump(const IntervalNode* n, bool hex = false) {
  if (!n) return "null";
  char buf[48];
  switch (n->kind) {
    case INTERVAL_NODE_CONSTANT:
      std::snprintf(buf, sizeof buf, hex ? "%a" : "%.17g", n->value);
      return buf;
    case INTERVAL_NODE_VARIABLE: return n->code == 0 ? "x" : n->code == 1 ? "y" : "v" + std::to_string(n->code);
    case INTERVAL_NODE_OPERATION: {
      std::string s = std::to_string(n->code) + "(";
      for (uint16_t i = 0; i < n->count; ++i) s += (i ? (hex ? "," : ", ") : "") + Dump(n->operands[i], hex);
      return s + ")";
    }
    default: return "kind" + std::to_string(n->kind);
  }
}

// Every node and operand array of the tree is reached once (nothing shared within it or with
// what `seen` already holds),
// and every node came from the pool.
inline bool OwnsAllNodes(const IntervalNode* n, std::set<const void*>* seen) {
  if (!n) return true;
  if (!seen->insert(n).second || n->pooled != 1) return false;
  if (n->kind != INTERVAL_NODE_OPERATION) return true;
  if (n->count && !seen->insert(n->operands).second) return false;
  for (uint16_t i = 0; i < n->count; ++i)
    if (!OwnsAllNodes(n->operands[i], seen)) return false;
  return true;
}

inline bool OwnsAllNodes(const IntervalNode* n) {
  std::set<const void*> seen;
  return OwnsAllNodes(n, &seen);
}

}  // namespace intervaltest
