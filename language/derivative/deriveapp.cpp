/*
 * Differentiates app functions by putting the call's argument in place of the independent variable
 * and treating the outcome as an ordinary tree. DeriveAppFunction does this for one call, while
 * ExpandAppFunctions rewrites a tree, replacing such calls by their definitions down to a given
 * depth. The expansion gets its definitions from a hook, so SetAppFunctionTextHook must run before
 * it can find any.
 */
#include "language/derivative/deriveapp.h"

#include <vector>

#include "language/compiledform.h"
#include "language/derivative/derive.h"
#include "language/errors.h"
#include "language/interpreter/interpreter.h"
#include "numbers/valuetree.h"

namespace {

AppFunctionTextHook gAppFunctionText = nullptr;

// The call's app-function definition, binding a late name for the moment.
bool AppFunctionOf(const CallNodeValue* call, CalcValue** definition, const CalcValue** independent) {
  if (!gAppFunctionText) return false;
  const CommandEntry* entry = call->entry;
  bool temporary = false;
  if (!entry) {
    if (!call->name || !ResolveName(nullptr, call->name, &entry, 0, 0) || !entry) return false;
    temporary = (entry->kindFlags & CMD_RUNTIME) != 0;
  }
  // The hook reads the entry, so a temporary one is freed after this call and not before.
  bool found = gAppFunctionText(entry, definition, independent);
  if (temporary) FreeRuntimeEntry(entry);
  return found;
}

// A call with the same binding as call over new arguments.
CalcValue* RebuiltCall(const CallNodeValue* call, const std::vector<CalcValue*>& args) {
  int32_t n = static_cast<int32_t>(args.size());
  // A call without an entry is rebuilt by name and so stays bound late.
  return call->entry ? MakeCallNode(call->entry, args.data(), n) : NewCallValue(call->name, args.data(), n);
}

}  // namespace

void SetAppFunctionTextHook(AppFunctionTextHook hook) { gAppFunctionText = hook; }

// Substitution makes the chain rule follow by itself: if F1 is X², then F1(2·X) becomes (2·X)² and
// Derive works on that whole tree.
CalcValue* DeriveAppFunction(const CallNodeValue* call, const CalcValue* variable, int keep,
                             ParsedTextCacheRecord* definition, const CalcValue* independent) {
  if (!call || call->head.count != 1 || !call->args[0]) return MakeError(ERROR_INVALID_INPUT);
  // A record counts as undefined when it has neither text nor a compiled tree; either one is
  // enough to go on.
  if (!definition || (!definition->text && !definition->compiled)) return MakeError(ERROR_NO_DEFINITION);
  CalcValue* compiled = ParsedTextCache(definition);
  if (!compiled || !independent) return MakeError(ERROR_INVALID_INPUT);
  CalcValue* substituted = ValueSubstitute(compiled, independent, call->args[0], false);
  if (ValueIsError(substituted)) return substituted;
  ValueAddRef(substituted);
  CalcValue* result = Derive(substituted, variable, keep);
  // The result may share parts of the substituted tree: held while the tree is let go.
  ValueAddRef(result);
  ValueRelease(substituted);
  ValueDecRef(result);
  return result;
}

// Returns tree itself when nothing changed, so a caller compares pointers to see whether there is
// a new one. depth limits how many definitions are opened inside one another, which ends a
// function that refers to itself: at 0 the remaining calls stay as they are. Arguments keep the
// depth of their call.
CalcValue* ExpandAppFunctions(CalcValue* tree, const CalcValue* variable, int32_t depth) {
  if (!tree || depth <= 0 || ValueTypeOf(tree) != VALUE_CALL || SameVariable(tree, variable)) return tree;
  const CallNodeValue* call = AsCall(tree);
  // The arguments first; a changed one makes a copy of the call.
  std::vector<CalcValue*> args(call->args, call->args + tree->count);
  bool changed = false;
  for (CalcValue*& a : args) {
    CalcValue* expanded = ExpandAppFunctions(a, variable, depth);
    if (expanded && ValueIsError(expanded)) {
      // Arguments of the original call survive this because the call holds them; copies built so
      // far have no holder and are freed.
      for (CalcValue* b : args) if (b != expanded) ValueDestroyIfUnused(b);
      return expanded;
    }
    if (expanded != a) changed = true;
    a = expanded;
  }
  CalcValue* definition = nullptr;
  const CalcValue* independent = nullptr;
  if (tree->count >= 1 && args[0] && AppFunctionOf(call, &definition, &independent)) {
    // args[0] is already expanded, so F1(F2(X)) puts the body of F2 into that of F1. Further
    // arguments play no part in the substitution.
    CalcValue* body = ValueSubstitute(definition, independent, args[0], false);
    // The arguments now live in the body (or nowhere): built copies nobody took are freed.
    ValueAddRef(body);
    // The comparison with body covers a definition that is just the independent variable, where
    // the argument itself may be the result.
    for (uint32_t k = 0; k < tree->count; ++k)
      if (args[k] != call->args[k] && args[k] != body) ValueDestroyIfUnused(args[k]);
    ValueDecRef(body);
    if (ValueIsError(body)) return body;
    CalcValue* deeper = ExpandAppFunctions(body, variable, depth - 1);
    if (deeper != body) {
      // deeper may be a part of body or share some, so it is held while body goes and then handed
      // back without that reference.
      if (deeper && !ValueIsError(deeper)) ValueAddRef(deeper);
      ValueDestroyIfUnused(body);
      if (deeper && !ValueIsError(deeper)) ValueDecRef(deeper);
    }
    return deeper;
  }
  if (!changed) return tree;
  CalcValue* copy = RebuiltCall(call, args);
  // A failed copy holds none of the arguments, so the newly built ones are freed here; the others
  // still belong to call.
  if (ValueIsError(copy))
    for (uint32_t k = 0; k < tree->count; ++k)
      if (args[k] != call->args[k]) ValueDestroyIfUnused(args[k]);
  return copy;
}
