// The macro templates of interval expression trees: the constant trees that stand for macro codes
// 2000 to 2031, and the argument record through which the plotter's macro expansion fills them.
#pragma once

#include <cstdint>

#include "eqw/build/intervalcodes.h"

// The template of a macro code, null for any other code. Its variable nodes 0 and 1 stand for the
// macro's first and second operand. Template nodes are static (pooled 0): never change or
// release them; clones of them are ordinary pool nodes.
const IntervalNode* IntervalMacroTemplate(uint16_t code);

// The operands of the macro node being expanded.
struct MacroArgumentRecord {
  uint32_t count;             // operands the macro node has (at most two are read)
  IntervalNode* operands[2];  // owned by the record until taken
  uint8_t used[2];            // set once an operand has been handed out itself
};

// Operand i for one use in the expansion: the first request moves the operand itself out (and
// sets its byte), every later one answers a deep copy. Null for a missing operand or when the
// copy finds no memory.
IntervalNode* TakeMacroArgument(MacroArgumentRecord* record, uint32_t i);
