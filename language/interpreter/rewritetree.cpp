/*
 * Rewrites a value tree by copying only what changes: a node whose parts all come back as the same
 * pointer is returned itself, and pointer equality is how each caller learns that nothing
 * happened. Rewrite dispatches on the value type and recurses through lists, blocks, calls and the
 * numbers of unit values. RewriteCall handles the arguments first, then lets Expand put an app
 * function's definition in place of the call, and last may replace a variable by its value. The
 * expansion stack is shared by the whole walk and stops a definition from expanding itself; an
 * error from any part ends the walk.
 */
#include "language/interpreter/rewritetree.h"

#include "core/calcstate.h"
#include "core/memory.h"
#include "language/cmds/commandtable.h"
#include "language/compiledform.h"
#include "language/errors.h"
#include "language/interpreter/interpreter.h"
#include "numbers/containers.h"
#include "numbers/valuetree.h"

namespace {

constexpr uint32_t STACK_GROWTH = 16;
// The top three bits of a call's type byte, which CopyCall carries over; the lower bits stay as
// the new node set them.
constexpr uint8_t CALL_TYPE_FLAGS = 0xE0;

struct Rewriter {
  RewriteCallback callback;
  ExpansionStack* stack;
  uint32_t flags;
  void* data;

  CalcValue* Rewrite(CalcValue* v, int32_t depth);
  CalcValue* RewriteItems(CalcValue* v, int32_t depth);
  CalcValue* RewriteCall(CalcValue* v, int32_t depth);
  CalcValue* Expand(CalcValue* call, int32_t depth);
};

// The app functions by name: the letter and digit, the arguments they take and the independent
// variables their definitions are written in.
struct AppFunctionKind {
  char16_t letter;
  uint32_t arguments;
  const char16_t* variables[2];
};
constexpr AppFunctionKind kAppFunctions[] = {
    {u'F', 1, {u"X", nullptr}}, {u'X', 1, {u"T", nullptr}}, {u'Y', 1, {u"T", nullptr}},
    {u'R', 1, {u"θ", nullptr}}, {u'U', 1, {u"N", nullptr}}, {u'V', 2, {u"X", u"Y"}},
    {u'E', 0, {nullptr, nullptr}},
};

// Matches names of exactly one letter and one digit with the right argument count: F1 with one
// argument is found, F1 with none or F12 is not.
const AppFunctionKind* AppFunctionOf(const CalcValue* name, uint32_t arguments) {
  if (!IsPlainName(name)) return nullptr;
  const char16_t* text = NameValueName(name);
  if (!text[0] || text[1] < u'0' || text[1] > u'9' || text[2]) return nullptr;
  for (const AppFunctionKind& kind : kAppFunctions)
    if (kind.letter == text[0]) return kind.arguments == arguments ? &kind : nullptr;
  return nullptr;
}

bool SameName(const CalcValue* a, const CalcValue* b) {
  const char16_t* x = NameValueName(a);
  const char16_t* y = NameValueName(b);
  while (*x && *x == *y) ++x, ++y;
  return *x == *y && a->count == b->count;
}

bool OnStack(const ExpansionStack* stack, const CalcValue* name) {
  for (uint32_t i = 0; i < stack->count; ++i)
    if (SameName(stack->names[i], name)) return true;
  return false;
}

// The names are borrowed, so each must outlive its time on the stack. The old block is freed only
// after the copy, so a failed allocation leaves the stack as it was.
bool Push(ExpansionStack* stack, const CalcValue* name) {
  if (stack->count == stack->capacity) {
    uint32_t capacity = stack->capacity + STACK_GROWTH;
    auto* grown = static_cast<const CalcValue**>(MemAlloc(capacity * sizeof(CalcValue*)));
    if (!grown) return false;
    for (uint32_t i = 0; i < stack->count; ++i) grown[i] = stack->names[i];
    MemFree(stack->names);
    stack->names = grown;
    stack->capacity = capacity;
  }
  stack->names[stack->count++] = name;
  return true;
}

// An entry an app built: it has an owner that is not one of the user programs (whose entries
// also carry their program as owner).
bool IsAppEntry(const CommandEntry* entry) {
  if (!entry->owner) return false;
  if (gCalcState)
    for (int32_t i = 0; i < gCalcState->programCount; ++i)
      if (entry->owner == gCalcState->programs[i]) return false;
  return true;
}

// Only entries built for one use are freed; an entry without the runtime flag is left alone.
void ReleaseEntry(const CommandEntry* entry) {
  if (entry && (entry->kindFlags & CMD_RUNTIME)) FreeRuntimeEntry(entry);
}

// A copy of the call node with the same entry, name, flags and store slot.
CalcValue* CopyCall(const CalcValue* v) {
  const CallNodeValue* call = AsCall(v);
  uint32_t n = v->count;
  bool store = (v->typeByte & CALL_FLAG_STORE) != 0;
  // A store slot lies behind the arguments at args[n] and is announced by a negative count: one
  // argument with a store gives -2, none gives -1, which stays distinct from a plain 0.
  int32_t count = store ? -static_cast<int32_t>(n + 1) : static_cast<int32_t>(n);
  CalcValue* copy = call->entry ? MakeCallNode(call->entry, call->args, count) : NewCallValue(call->name, call->args, count);
  if (ValueIsError(copy)) return copy;
  copy->typeByte = static_cast<uint8_t>((copy->typeByte & ~CALL_TYPE_FLAGS) | (v->typeByte & CALL_TYPE_FLAGS));
  if (store && call->args[n]) AssignValueRef(&AsCall(copy)->args[n], call->args[n]);
  return copy;
}

CalcValue* Rewriter::Rewrite(CalcValue* v, int32_t depth) {
  if (callback && !callback(v, &depth, data)) return v;
  // Depth is passed by value, so siblings get the same allowance. At depth 1 a value is returned
  // as it is; at 2 a call can still be expanded, but its arguments and the definition come back
  // unchanged.
  if (--depth <= 0) return v;
  switch (ValueTypeOf(v)) {
    case VALUE_LIST:
    case VALUE_BLOCK:
      return RewriteItems(v, depth);
    case VALUE_CALL:
      return RewriteCall(v, depth);
    case VALUE_UNITS: {
      const UnitValue* units = AsUnits(v);
      CalcValue* number = Rewrite(units->value, depth);
      if (number == units->value || ValueIsError(number)) return number == units->value ? v : number;
      CalcValue* rebuilt = NewUnitValue(units->text, v->count, UnitFactors(v), units->factorBytes, number);
      if (rebuilt != number) ValueDestroyIfUnused(number);
      return rebuilt;
    }
    default:
      return v;
  }
}

CalcValue* Rewriter::RewriteItems(CalcValue* v, int32_t depth) {
  const ListValue* list = AsList(v);
  CalcValue* copy = nullptr;
  for (uint32_t i = 0; i < list->itemCount; ++i) {
    CalcValue* item = list->items[i];
    CalcValue* r = Rewrite(item, depth);
    // Tested before the comparison with item, so an error value already stored in the list ends
    // the rewrite too.
    if (ValueIsError(r)) {
      if (copy) ValueDestroyIfUnused(copy);
      return r;
    }
    if (r == item) continue;
    // The copy is made at the first changed item and starts with all the old items, so earlier
    // ones need no second visit.
    if (!copy) {
      copy = ValueTypeOf(v) == VALUE_BLOCK ? NewBlockFromItems(list->items, list->itemCount)
                                           : NewListFromItems(list->items, list->itemCount);
      if (ValueIsError(copy)) {
        ValueDestroyIfUnused(r);
        return copy;
      }
    }
    ListReplaceItem(copy, i, r);
  }
  return copy ? copy : v;
}

CalcValue* Rewriter::RewriteCall(CalcValue* v, int32_t depth) {
  const CallNodeValue* call = AsCall(v);
  const CommandEntry* entry = call->entry;
  uint32_t n = v->count;
  CalcValue* copy = nullptr;
  for (uint32_t i = 0; i < n; ++i) {
    CalcValue* a = call->args[i];
    if (!a) continue;
    // The mask has one bit for each of the first 16 arguments: with mask 2 only args[1] is
    // rewritten. Later arguments count as not evaluated, and a call without an entry has all its
    // arguments rewritten.
    if ((flags & REWRITE_EVALUATED_ONLY) && entry && !(i < 16 && ((entry->evaluateMask >> i) & 1))) continue;
    CalcValue* r = Rewrite(a, depth);
    if (ValueIsError(r)) {
      if (copy) ValueDestroyIfUnused(copy);
      return r;
    }
    if (r == a) continue;
    if (!copy) {
      copy = CopyCall(v);
      if (ValueIsError(copy)) {
        ValueDestroyIfUnused(r);
        return copy;
      }
    }
    AssignValueRef(&AsCall(copy)->args[i], r);
  }
  CalcValue* result = copy ? copy : v;
  if (!entry && call->name) {
    // The arguments are already rewritten here, before the name goes on the stack. With F1 defined
    // as X^2, F1(F1(3)) therefore expands both calls: the inner gives 3^2, the outer (3^2)^2.
    CalcValue* expanded = Expand(result, depth);
    if (expanded != result) {
      if (copy) ValueDestroyIfUnused(copy);
      return expanded;
    }
  }
  if ((flags & REWRITE_VARIABLE_VALUES) && n == 0) {
    const CommandEntry* bound = entry;
    if (!bound && call->name && !ResolveName(nullptr, call->name, &bound, 0, 0)) bound = nullptr;
    // A variable: it needs no argument and can be stored to.
    if (bound && bound->minArgs == 0 && bound->store && bound->run) {
      // With a count of 0 the null in slots[0] stands where a run handler looks for its context,
      // args[count].
      CalcValue* slots[1] = {nullptr};
      CalcValue* value = bound->run(bound, slots, 0);
      // An entry taken from the node belongs to the node; only one that ResolveName supplied is
      // released here.
      if (bound != entry) ReleaseEntry(bound);
      // An error or a request for further evaluation is no value to put in the tree, so the call
      // then stays.
      if (value && !ValueIsError(value) && ValueTypeOf(value) != VALUE_CONTINUATION) {
        if (copy) ValueDestroyIfUnused(copy);
        return value;
      }
      if (value && value != result) ValueDestroyIfUnused(value);
    } else if (bound != entry) {
      ReleaseEntry(bound);
    }
  }
  return result;
}

// A call by name of an app function: its definition with the independent variables replaced by
// the arguments, rewritten again while the name is on the stack. The call itself when it is not
// one, or when its definition cannot be had.
CalcValue* Rewriter::Expand(CalcValue* v, int32_t depth) {
  const CallNodeValue* call = AsCall(v);
  const AppFunctionKind* kind = AppFunctionOf(call->name, v->count);
  if (!kind || OnStack(stack, call->name)) return v;
  const CommandEntry* entry = nullptr;
  if (!ResolveName(nullptr, call->name, &entry, 0, 0)) return v;
  // A user program may export a name such as F1 as well; IsAppEntry keeps its calls from being
  // expanded.
  if (entry->maxArgs > 2 || !IsAppEntry(entry) || !entry->run) {
    ReleaseEntry(entry);
    return v;
  }
  CalcValue* slots[1] = {nullptr};
  CalcValue* definition = entry->run(entry, slots, 0);
  ReleaseEntry(entry);
  if (!definition || ValueIsError(definition) || ValueTypeOf(definition) == VALUE_CONTINUATION) return v;
  for (uint32_t k = 0; k < kind->arguments; ++k) {
    const CommandEntry* letter = FindCommandEntry(kind->variables[k], IdentifierTable());
    // The pattern to look for is a call of the letter's entry without arguments. If it cannot be
    // built, that variable stays in the definition.
    CalcValue* variable = letter ? MakeCallNode(letter, nullptr, 0) : nullptr;
    if (!variable || ValueIsError(variable)) continue;
    // The extra reference keeps the definition alive during the substitution; it is dropped
    // without destroying, since the definition is still compared and used below.
    ValueAddRef(definition);
    CalcValue* substituted = ValueSubstitute(definition, variable, call->args[k], false);
    ValueDecRef(definition);
    ValueDestroyIfUnused(variable);
    if (ValueIsError(substituted)) {
      ValueDestroyIfUnused(definition);
      return substituted;
    }
    if (substituted != definition) {
      // The new tree may share parts with the old definition or be one of them, so it is held
      // while the old one goes.
      ValueAddRef(substituted);
      ValueDestroyIfUnused(definition);
      ValueDecRef(substituted);
      definition = substituted;
    }
  }
  if (!Push(stack, call->name)) {
    ValueDestroyIfUnused(definition);
    return MakeError(ERROR_INSUFFICIENT_MEMORY);
  }
  // With the name on the stack, F1 defined as F1(X-1)+1 turns F1(5) into F1(5-1)+1 and stops
  // there, while other app functions in the definition are still expanded within the remaining
  // depth.
  CalcValue* rewritten = Rewrite(definition, depth);
  // Popped on errors as well, and before the call that owns the name can be released.
  --stack->count;
  if (rewritten != definition) {
    ValueAddRef(rewritten);
    ValueDestroyIfUnused(definition);
    ValueDecRef(rewritten);
  }
  return rewritten;
}

}  // namespace

void ExpansionStackFree(ExpansionStack* stack) {
  MemFree(stack->names);
  stack->names = nullptr;
  stack->count = stack->capacity = 0;
}

CalcValue* RewriteTree(CalcValue* value, int32_t depth, RewriteCallback callback, ExpansionStack* stack,
                       uint32_t flags, void* data) {
  ExpansionStack own{};
  // Names already on a caller's stack are not expanded, and its block stays with the caller. Only
  // the local stack is freed below, which is empty when the caller gave one.
  Rewriter rewriter{callback, stack ? stack : &own, flags, data};
  CalcValue* result = rewriter.Rewrite(value, depth);
  ExpansionStackFree(&own);
  return result;
}
