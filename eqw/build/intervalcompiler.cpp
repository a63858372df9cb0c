#include "eqw/build/intervalcompiler.h"

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string_view>

#include "language/cmds/commandtable.h"
#include "language/compiledform.h"
#include "numbers/containers.h"
#include "numbers/conversions.h"
#include "numbers/valueconversions.h"

namespace {

struct NamedCode {
  std::u16string_view name;
  uint16_t code;
};

// Calls without arguments in the value context; the home variables A to W, Z and θ are added by
// rule in NoArgumentCode.
constexpr NamedCode kConstants[] = {
    {u"e", INTERVAL_MACRO_E}, {u"π", INTERVAL_MACRO_PI}, {u"PI", INTERVAL_MACRO_PI},
    {u"X", INTERVAL_CLASS_X}, {u"Y", INTERVAL_CLASS_Y},
};

constexpr NamedCode kOneArgumentValues[] = {
    {u"√", 47},      {u"\uE004", 2007}, {u"²", 48},     {u"NEG", 11},    {u"(", 2002},    {u"SIN", 20},
    {u"ASIN", 2008}, {u"CSC", 2009},    {u"ACSC", 2010}, {u"COS", 21},    {u"ACOS", 2011}, {u"SEC", 2012},
    {u"ASEC", 2013}, {u"TAN", 2014},    {u"ATAN", 26},   {u"COT", 2015},  {u"ACOT", 2016}, {u"SINH", 2017},
    {u"ASINH", 2018}, {u"COSH", 2019},  {u"ACOSH", 2020}, {u"TANH", 2021}, {u"ATANH", 2022}, {u"ALOG", 2023},
    {u"LOG", 36},    {u"LN", 35},       {u"EXP", 45},    {u"EXPM1", 2025}, {u"LNP1", 2026}, {u"CEILING", 24},
    {u"FLOOR", 23},  {u"IP", 33},       {u"SIGN", 31},   {u"ABS", 16},
};

constexpr NamedCode kOneArgumentRelations[] = {{u"NOT", INTERVAL_OP_NOT}, {u"(", INTERVAL_MACRO_PARENTHESIS}};

constexpr NamedCode kTwoArgumentValues[] = {
    {u"NTHROOT", 19}, {u"+", 6},  {u"-", 7},    {u"−", 7},         {u"*", 9},         {u"/", 10},
    {u"^", 13},       {u"MOD", 37}, {u"LOG", 2027}, {u"%", 2028}, {u"%CHANGE", 2029}, {u"%TOTAL", 2030},
};

constexpr NamedCode kConnectives[] = {{u"AND", INTERVAL_OP_AND}, {u"OR", INTERVAL_OP_OR}};

constexpr NamedCode kRelations[] = {
    {u"<>", 2006}, {u"<=", 4}, {u"≤", 4}, {u"<", 3}, {u"==", 2}, {u"=", 2}, {u"≠", 2003}, {u">=", 2005}, {u"≥", 2005},
    {u">", 2004},
};

constexpr NamedCode kVariableArguments[] = {
    {u"MAX", INTERVAL_OP_MAX},
    {u"MIN", INTERVAL_OP_MIN},
    {u"IFTE", INTERVAL_CLASS_IFTE},
    {u"PIECEWISE", INTERVAL_CLASS_PIECEWISE},
};

uint16_t Lookup(std::span<const NamedCode> table, std::u16string_view name) {
  for (const NamedCode& entry : table)
    if (entry.name == name) return entry.code;
  return 0;
}

uint16_t NoArgumentCode(std::u16string_view name) {
  if (uint16_t code = Lookup(kConstants, name)) return code;
  if (name.size() == 1 && ((name[0] >= u'A' && name[0] <= u'W') || name[0] == u'Z' || name[0] == u'θ'))
    return INTERVAL_OP_OPAQUE;
  return 0;
}

// Every entry of the built-in tables counts, the keyword entries that follow them included.
bool IsBuiltIn(const CommandEntry* entry) { return entry && CommandEntryNumber(entry) >= 0 && entry->name; }

const CallNodeValue* Call(const CalcValue* v) { return AsCall(v); }

// The name a call holds when it is no built-in command; false when it holds none.
bool CallName(const CalcValue* call, std::u16string_view* name, bool* qualified) {
  const CalcValue* ref = Call(call)->name;
  if (!ref || ValueTypeOf(ref) != VALUE_NAME) return false;
  *name = std::u16string_view(NameValueName(ref), AsName(ref)->nameLength);
  *qualified = ref->count != 0;
  return true;
}

uint16_t ValueNameCode(std::u16string_view name, bool qualified, uint32_t count) {
  if (!qualified) {
    if (name == u"logb" && count == 2) return INTERVAL_MACRO_LOG_BASE;
    if (name == u"gcd" || name == u"igcd") return INTERVAL_OP_GCD;
  }
  // An app's function or relation: F1, R1, X1, Y1 and their like.
  if (name.size() == 2 && std::u16string_view(u"FRXY").find(name[0]) != std::u16string_view::npos && count == 1)
    return INTERVAL_OP_OPAQUE;
  return 0;
}

uint16_t ClassifyBuiltIn(std::u16string_view name, uint32_t count, int* context) {
  bool value = *context == INTERVAL_CONTEXT_VALUE;
  uint16_t code = 0;
  if (count == 0) {
    code = value ? NoArgumentCode(name) : 0;
  } else if (count == 1) {
    code = Lookup(value ? std::span<const NamedCode>(kOneArgumentValues) : std::span<const NamedCode>(kOneArgumentRelations), name);
  } else if (count == 2) {
    if (value) {
      code = Lookup(kTwoArgumentValues, name);
    } else if (!(code = Lookup(kConnectives, name))) {
      // A relation's operands are values; the context stays value when the lookup fails too.
      *context = INTERVAL_CONTEXT_VALUE;
      code = Lookup(kRelations, name);
    }
  }
  if (code == 0 && *context == INTERVAL_CONTEXT_VALUE) code = Lookup(kVariableArguments, name);
  return code;
}

void ReleaseAll(IntervalNode* const* nodes, int n) {
  for (int i = 0; i < n; ++i) ReleaseIntervalTree(nodes[i]);
}

// or(copies of the first n conditions), operands copied from the last to the first.
IntervalNode* OrOfCopies(IntervalNode* const* conditions, int n) {
  IntervalNode* node = NewIntervalOp(INTERVAL_OP_OR, static_cast<uint16_t>(n));
  if (!node) return nullptr;
  for (int i = n - 1; i >= 0; --i) {
    node->operands[i] = CloneIntervalNode(conditions[i]);
    if (!node->operands[i]) {
      ReleaseIntervalTree(node);
      return nullptr;
    }
  }
  return node;
}

// or(guard(c, a), guard(not(copy of c), b)).
IntervalNode* CompileIfte(const CallNodeValue* call, int context, IntervalBranchCompiler branch) {
  if (call->head.count != 3) return nullptr;
  IntervalNode* c = branch(call->args[0], INTERVAL_CONTEXT_RELATION);
  if (!c) return nullptr;
  IntervalNode* otherwise = NewIntervalOp1(INTERVAL_OP_NOT, CloneIntervalNode(c));
  IntervalNode* a = branch(call->args[1], context);
  IntervalNode* b = branch(call->args[2], context);
  // Each constructor releases what it was handed when it fails, so nothing is left behind.
  return NewIntervalOp2(INTERVAL_OP_OR, NewIntervalOp2(INTERVAL_OP_GUARD, c, a),
                        NewIntervalOp2(INTERVAL_OP_GUARD, otherwise, b));
}

// An or-node of guarded values: the first value under its condition, every later one under the
// failure of all earlier conditions and its own, a default under the failure of all of them.
IntervalNode* CompilePiecewise(const CallNodeValue* call, int context, IntervalBranchCompiler branch) {
  const int n = call->head.count;
  if (n == 0) return nullptr;
  IntervalNode* node = NewIntervalOp(INTERVAL_OP_OR, static_cast<uint16_t>((n + 1) / 2));
  if (!node) return nullptr;
  if (n == 1) {
    node->operands[0] = branch(call->args[0], context);
    if (node->operands[0]) return node;
    ReleaseIntervalTree(node);
    return nullptr;
  }
  const int k = n / 2;
  IntervalNode* conditions[128] = {};  // at most 255 arguments
  for (int i = k - 1; i >= 0; --i) {
    conditions[i] = branch(call->args[2 * i], INTERVAL_CONTEXT_RELATION);
    if (!conditions[i]) {
      ReleaseAll(conditions, k);
      ReleaseIntervalTree(node);
      return nullptr;
    }
  }
  bool ok = true;
  if (n % 2 == 1) {
    IntervalNode* others = NewIntervalOp1(INTERVAL_OP_NOT, OrOfCopies(conditions, k));
    node->operands[k] = NewIntervalOp2(INTERVAL_OP_GUARD, others, branch(call->args[n - 1], context));
    ok = node->operands[k] != nullptr;
  }
  for (int j = k - 1; ok && j >= 0; --j) {
    IntervalNode* test = conditions[j];
    if (j > 0) {
      IntervalNode* earlier = NewIntervalOp1(INTERVAL_OP_NOT, OrOfCopies(conditions, j));
      test = NewIntervalOp2(INTERVAL_OP_AND, earlier, test);
    }
    conditions[j] = nullptr;  // the guard owns it now
    node->operands[j] = NewIntervalOp2(INTERVAL_OP_GUARD, test, branch(call->args[2 * j + 1], context));
    ok = node->operands[j] != nullptr;
  }
  if (ok) return node;
  ReleaseAll(conditions, k);
  ReleaseIntervalTree(node);
  return nullptr;
}

IntervalNode* CompileCall(const CalcValue* value, int context) {
  const CallNodeValue* call = Call(value);
  uint16_t code = ClassifyCall(value, &context);
  switch (code) {
    case 0: return nullptr;  // unsupported here: no operation of code 0 is ever built
    case INTERVAL_CLASS_X: return NewIntervalVar(0);
    case INTERVAL_CLASS_Y: return NewIntervalVar(1);
    case INTERVAL_CLASS_PIECEWISE: return CompilePiecewise(call, INTERVAL_CONTEXT_VALUE, CompileForIntervals);
    case INTERVAL_CLASS_IFTE: return CompileIfte(call, INTERVAL_CONTEXT_VALUE, CompileForIntervals);
    default: break;
  }
  const int count = value->count;
  IntervalNode* node = NewIntervalOp(code, static_cast<uint16_t>(count));
  if (!node) return nullptr;
  for (int i = count - 1; i >= 0; --i) {
    node->operands[i] = CompileForIntervals(call->args[i], context);
    if (!node->operands[i]) {
      ReleaseIntervalTree(node);
      return nullptr;
    }
  }
  return node;
}

// The engine's conversion rounds its power of ten as well, so its bounds can lie a few doubles
// apart. The C library converts decimal text correctly rounded in the current rounding mode:
// rounded down and up it gives the two doubles next to the real (one when the real is a double).
void NarrowToAdjacentDoubles(const BcdReal* x, DoubleInterval* enclosure) {
  if (x->kind != BCD_KIND_POSITIVE && x->kind != BCD_KIND_NEGATIVE) return;
  uint64_t digits = BcdDigitsToBinary(static_cast<uint32_t>(x->mantissa), static_cast<uint32_t>(x->mantissa >> 32));
  // Digits and exponent only, so the locale's decimal mark plays no part.
  char text[48];
  std::snprintf(text, sizeof text, "%s%llue%d", x->kind < 0 ? "-" : "", static_cast<unsigned long long>(digits),
                x->exponent - 14);
  std::fenv_t saved;
  std::fegetenv(&saved);
  std::fesetround(FE_DOWNWARD);
  double low = std::strtod(text, nullptr);
  std::fesetround(FE_UPWARD);
  double high = std::strtod(text, nullptr);
  std::fesetenv(&saved);
  // Kept only where it lies within the engine's own enclosure.
  if (enclosure->lower <= low && low <= high && high <= enclosure->upper) {
    enclosure->lower = low;
    enclosure->upper = high;
  }
}

}  // namespace

uint16_t ClassifyCall(const CalcValue* call, int* context) {
  const uint32_t count = call->count;
  const CommandEntry* entry = Call(call)->entry;
  if (IsBuiltIn(entry)) return ClassifyBuiltIn(entry->name, count, context);
  std::u16string_view name;
  bool qualified = false;
  if (!CallName(call, &name, &qualified)) return 0;
  if (*context == INTERVAL_CONTEXT_VALUE) return ValueNameCode(name, qualified, count);
  *context = INTERVAL_CONTEXT_VALUE;
  // An app's relation: V1 to V0 in x and y.
  if (name.size() == 2 && name[0] == u'V' && count == 2) return INTERVAL_OP_OPAQUE;
  return 0;
}

int IsIntervalCommand(const CalcValue* call) {
  const CommandEntry* entry = Call(call)->entry;
  if (IsBuiltIn(entry)) {
    std::u16string_view name = entry->name;
    for (std::span<const NamedCode> table :
         {std::span<const NamedCode>(kOneArgumentValues), std::span<const NamedCode>(kOneArgumentRelations),
          std::span<const NamedCode>(kTwoArgumentValues), std::span<const NamedCode>(kConnectives),
          std::span<const NamedCode>(kRelations), std::span<const NamedCode>(kVariableArguments)})
      if (Lookup(table, name)) return 1;
    return NoArgumentCode(name) ? 1 : 0;
  }
  std::u16string_view name;
  bool qualified = false;
  if (!CallName(call, &name, &qualified)) return 0;
  return ValueNameCode(name, qualified, call->count) ? 1 : 0;
}

IntervalNode* CompileConditionalForIntervals(const CalcValue* call, int context, IntervalBranchCompiler branch) {
  if (!call || ValueTypeOf(call) != VALUE_CALL) return nullptr;
  int valueContext = INTERVAL_CONTEXT_VALUE;
  switch (ClassifyCall(call, &valueContext)) {
    case INTERVAL_CLASS_PIECEWISE: return CompilePiecewise(Call(call), context, branch);
    case INTERVAL_CLASS_IFTE: return CompileIfte(Call(call), context, branch);
    default: return nullptr;
  }
}

IntervalNode* CompileRealConstant(const BcdReal* x) {
  DoubleInterval enclosure;
  InvokePreservingFpMode(&enclosure, x);
  // The engine's undefined has no enclosing doubles: refused, as a value that is no integer is.
  if (std::isnan(enclosure.lower) || std::isnan(enclosure.upper)) return nullptr;
  NarrowToAdjacentDoubles(x, &enclosure);
  if (enclosure.lower < enclosure.upper) {
    if (IntervalNode* exact = BcdToExactRatio(x)) return exact;
  }
  return MakeIntervalConstant(enclosure.lower, enclosure.upper);
}

IntervalNode* CompileForIntervals(const CalcValue* value, int context) {
  if (!value) return nullptr;
  switch (ValueTypeOf(value)) {
    case VALUE_REAL: return CompileRealConstant(AsReal(value));
    case VALUE_CALL: return CompileCall(value, context);
    default: {
      int64_t n = 0;
      // A value that is no integer has no constant: refused rather than compiled undefined.
      if (!ObjectToInt64(value, &n, false)) return nullptr;
      return CompileIntegerConstant(n);
    }
  }
}
