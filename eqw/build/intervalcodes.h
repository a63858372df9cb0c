// The vocabulary of interval expression trees: the operation codes that compiled trees carry, the
// macro codes that the plotter replaces by templates, and the classifier's transient codes.
#pragma once

#include <cstdint>

#include "eqw/build/intervalnode.h"
#include "numbers/eqwnodehooks.h"

// Contexts of a call: it must yield a truth value, or a number.
inline constexpr int INTERVAL_CONTEXT_RELATION = 0;
inline constexpr int INTERVAL_CONTEXT_VALUE = 1;

// Operation codes (kind-2 nodes). INTERVAL_OP_PRODUCT (9) and INTERVAL_OP_HULL (15) live with the
// node and the number engine's builders.
inline constexpr uint16_t INTERVAL_OP_EQUAL = 2;
inline constexpr uint16_t INTERVAL_OP_LESS = 3;
inline constexpr uint16_t INTERVAL_OP_LESS_EQUAL = 4;
inline constexpr uint16_t INTERVAL_OP_NOT = 5;
inline constexpr uint16_t INTERVAL_OP_SUM = 6;
inline constexpr uint16_t INTERVAL_OP_DIFFERENCE = 7;
inline constexpr uint16_t INTERVAL_OP_QUOTIENT = 10;
inline constexpr uint16_t INTERVAL_OP_NEGATION = 11;
inline constexpr uint16_t INTERVAL_OP_POWER = 13;
inline constexpr uint16_t INTERVAL_OP_ABS = 16;
inline constexpr uint16_t INTERVAL_OP_OR = 17;
inline constexpr uint16_t INTERVAL_OP_GUARD = 18;
inline constexpr uint16_t INTERVAL_OP_NTHROOT = 19;
inline constexpr uint16_t INTERVAL_OP_SIN = 20;
inline constexpr uint16_t INTERVAL_OP_COS = 21;
inline constexpr uint16_t INTERVAL_OP_LOG_BASE = 22;  // the base first
inline constexpr uint16_t INTERVAL_OP_FLOOR = 23;
inline constexpr uint16_t INTERVAL_OP_CEILING = 24;
inline constexpr uint16_t INTERVAL_OP_AND = 25;
inline constexpr uint16_t INTERVAL_OP_ATAN = 26;
inline constexpr uint16_t INTERVAL_OP_MIN = 27;
inline constexpr uint16_t INTERVAL_OP_MAX = 28;
inline constexpr uint16_t INTERVAL_OP_SIGN = 31;
inline constexpr uint16_t INTERVAL_OP_IP = 33;
inline constexpr uint16_t INTERVAL_OP_INTERSECTION = 34;
inline constexpr uint16_t INTERVAL_OP_LN = 35;
inline constexpr uint16_t INTERVAL_OP_LOG = 36;
inline constexpr uint16_t INTERVAL_OP_MOD = 37;
inline constexpr uint16_t INTERVAL_OP_GCD = 38;
inline constexpr uint16_t INTERVAL_OP_EXP = 45;
inline constexpr uint16_t INTERVAL_OP_SQRT = 47;
inline constexpr uint16_t INTERVAL_OP_SQUARE = 48;
// Powers with a constant exact exponent p/q, as the plotter specialises them.
inline constexpr uint16_t INTERVAL_OP_POW_ODD_ODD = 61;
inline constexpr uint16_t INTERVAL_OP_POW_EVEN_ODD = 62;
inline constexpr uint16_t INTERVAL_OP_POW_ODD_EVEN = 63;

// Macro codes: replaced by a template before anything else.
inline constexpr uint16_t INTERVAL_MACRO_FIRST = 2000;
inline constexpr uint16_t INTERVAL_MACRO_E = 2000;
inline constexpr uint16_t INTERVAL_MACRO_PI = 2001;
inline constexpr uint16_t INTERVAL_MACRO_PARENTHESIS = 2002;
inline constexpr uint16_t INTERVAL_MACRO_NOT_EQUAL = 2003;
inline constexpr uint16_t INTERVAL_MACRO_GREATER = 2004;
inline constexpr uint16_t INTERVAL_MACRO_GREATER_EQUAL = 2005;
inline constexpr uint16_t INTERVAL_MACRO_LESS_OR_GREATER = 2006;
// INTERVAL_MACRO_RECIPROCAL (2007) lives with the number engine's builders.
inline constexpr uint16_t INTERVAL_MACRO_LOG_BASE = 2027;
inline constexpr uint16_t INTERVAL_MACRO_LAST = 2031;
inline constexpr uint16_t INTERVAL_MACRO_COUNT = INTERVAL_MACRO_LAST - INTERVAL_MACRO_FIRST + 1;

// Codes that never stay in a tree.
inline constexpr uint16_t INTERVAL_CLASS_X = 4000;
inline constexpr uint16_t INTERVAL_CLASS_Y = 4001;
inline constexpr uint16_t INTERVAL_CLASS_PIECEWISE = 4002;
inline constexpr uint16_t INTERVAL_CLASS_IFTE = 4003;
// An operand the plotter cannot evaluate: a real variable, an app function or relation.
inline constexpr uint16_t INTERVAL_OP_OPAQUE = 4004;

// The associative and commutative operations, which trees hold with any number of operands (39 is
// reserved: no tree is made with it).
constexpr bool IntervalOpIsNary(uint16_t code) {
  switch (code) {
    case INTERVAL_OP_SUM:
    case INTERVAL_OP_PRODUCT:
    case INTERVAL_OP_OR:
    case INTERVAL_OP_AND:
    case INTERVAL_OP_MIN:
    case INTERVAL_OP_MAX:
    case INTERVAL_OP_INTERSECTION:
    case INTERVAL_OP_GCD:
    case 39: return true;
    default: return false;
  }
}
