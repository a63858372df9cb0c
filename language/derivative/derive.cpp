/*
 * Differentiates a compiled tree by its type: numeric constants give 0, the variable itself gives
 * 1, and other calls go to the rule in their command entry. The helpers for building results fold
 * zeros and ones away and pass errors through. They take their operands over, so a dropped operand
 * is freed when nothing holds it. DeriveFinish then chooses between the tree and its value.
 */
#include "language/derivative/derive.h"

#include <string>

#include "language/cmds/commandtable.h"
#include "language/compiledform.h"
#include "language/errors.h"
#include "language/interpreter/interpreter.h"
#include "numbers/containers.h"
#include "numbers/valueconversions.h"
#include "numbers/valuetree.h"

namespace {

// Compares by subtraction, so integer 1 and real 1 both match. Other types do not match, so a call
// that would evaluate to 0 is not taken for zero.
bool ReadsAs(const CalcValue* v, const BcdReal& target) {
  if (!v) return false;
  uint8_t type = ValueTypeOf(v);
  if (type != VALUE_REAL && type != VALUE_INTEGER) return false;
  BcdReal x{};
  if (!ObjectToBcd(v, &x)) return false;
  BcdReal d{};
  BcdSub(&x, &target, &d);
  return BcdIsZero(&d);
}

// Qualifier and name must both agree: F1 alone does not equal F1 with the qualifier Function.
bool NamesEqual(const CalcValue* a, const CalcValue* b) {
  if (!a || !b || ValueTypeOf(a) != VALUE_NAME || ValueTypeOf(b) != VALUE_NAME) return false;
  std::u16string qa = NameValueQualifier(a) ? NameValueQualifier(a) : u"";
  std::u16string qb = NameValueQualifier(b) ? NameValueQualifier(b) : u"";
  std::u16string na = NameValueName(a) ? NameValueName(a) : u"";
  std::u16string nb = NameValueName(b) ? NameValueName(b) : u"";
  return qa == qb && na == nb;
}

}  // namespace

void DeriveDispose(CalcValue* v) {
  if (v) ValueDestroyIfUnused(v);
}

bool IsZeroValue(const CalcValue* v) { return ReadsAs(v, kBcdZero); }
bool IsOneValue(const CalcValue* v) { return ReadsAs(v, kBcdOne); }

// An error operand takes the place of the node: the first one found is returned and the other
// operand is let go. With b null the node has one operand.
CalcValue* DeriveNode(const CommandEntry* entry, CalcValue* a, CalcValue* b) {
  if (a && ValueIsError(a)) {
    DeriveDispose(b);
    return a;
  }
  if (b && ValueIsError(b)) {
    DeriveDispose(a);
    return b;
  }
  if (!entry) {
    DeriveDispose(a);
    DeriveDispose(b);
    return MakeError(ERROR_INVALID_INPUT);
  }
  CalcValue* args[2] = {a, b};
  CalcValue* node = MakeCallNode(entry, args, b ? 2 : 1);
  // A node that could not be built holds no reference to the operands, so they would leak if they
  // were not let go here.
  if (ValueIsError(node)) {
    DeriveDispose(a);
    DeriveDispose(b);
  }
  return node;
}

namespace {

// The steps both simplifiers share: an error operand is the result, and an operand equal to the
// operation's identity leaves the other. Null when neither applies.
CalcValue* ErrorOrIdentity(CalcValue* a, CalcValue* b, bool (*isIdentity)(const CalcValue*)) {
  // Errors are tested before identities, and when both operands are errors the first is the
  // result. With one as identity 1·x leaves x, with zero x + 0 leaves x.
  CalcValue* kept;
  CalcValue* dropped;
  if (ValueIsError(a)) {
    kept = a, dropped = b;
  } else if (ValueIsError(b)) {
    kept = b, dropped = a;
  } else if (isIdentity(a)) {
    kept = b, dropped = a;
  } else if (isIdentity(b)) {
    kept = a, dropped = b;
  } else {
    return nullptr;
  }
  DeriveDispose(dropped);
  return kept;
}

}  // namespace

CalcValue* SimplifiedTimes(CalcValue* a, CalcValue* b) {
  // Errors are excluded first, or 0 times an error would come out as 0 and hide it. Otherwise x·0
  // becomes the integer 0 without building a node.
  if (!ValueIsError(a) && !ValueIsError(b) && (IsZeroValue(a) || IsZeroValue(b))) {
    DeriveDispose(a);
    DeriveDispose(b);
    return SharedSmallInteger(0);
  }
  if (CalcValue* r = ErrorOrIdentity(a, b, IsOneValue)) return r;
  return DeriveNode(BuiltinEntry(CMD_TIMES), a, b);
}

CalcValue* SimplifiedPlus(CalcValue* a, CalcValue* b) {
  if (CalcValue* r = ErrorOrIdentity(a, b, IsZeroValue)) return r;
  return DeriveNode(BuiltinEntry(CMD_PLUS), a, b);
}

bool SameVariable(const CalcValue* a, const CalcValue* b) {
  if (!a || !b || ValueTypeOf(a) != VALUE_CALL || ValueTypeOf(b) != VALUE_CALL) return false;
  const CallNodeValue* ca = AsCall(a);
  const CallNodeValue* cb = AsCall(b);
  // A node with arguments is not the variable: the same entry called with an index does not match.
  // A bound call and a late-bound one do not match either, whatever their names.
  if (ca->entry && ca->entry == cb->entry) return a->count == 0 && b->count == 0;
  if (!ca->entry && !cb->entry) return NamesEqual(ca->name, cb->name);
  return false;
}

// Searches depth first and stops at the first match. The spare slot of a store node lies beyond
// count, so it is not searched.
bool ContainsVariable(const CalcValue* tree, const CalcValue* variable) {
  if (!tree) return false;
  if (SameVariable(tree, variable)) return true;
  switch (ValueTypeOf(tree)) {
    case VALUE_CALL: {
      const CallNodeValue* call = AsCall(tree);
      for (uint32_t i = 0; i < tree->count; ++i)
        if (ContainsVariable(call->args[i], variable)) return true;
      return false;
    }
    case VALUE_LIST:
    case VALUE_BLOCK: {
      const ListValue* list = AsList(tree);
      for (uint32_t i = 0; i < list->itemCount; ++i)
        if (ContainsVariable(list->items[i], variable)) return true;
      return false;
    }
    case VALUE_UNITS:
      return ContainsVariable(AsUnits(tree)->value, variable);
    default:
      return false;
  }
}

// An error skips evaluation and is returned as it is, even when a value is wanted.
CalcValue* DeriveFinish(CalcValue* tree, int keep) {
  if (keep || ValueIsError(tree)) return tree;
  return EvaluateReleasing(tree);
}

CalcValue* Derive(const CalcValue* value, const CalcValue* variable, int keep) {
  switch (ValueTypeOf(value)) {
    case VALUE_REAL:
    case VALUE_INTEGER:
    case VALUE_COMPLEX:
    case VALUE_MATRIX:
      return SharedSmallInteger(0);
    case VALUE_CALL:
      break;
    default:
      return MakeError(ERROR_INVALID_INPUT);
  }
  // Tested before the rule is looked up, so the variable needs no derivative rule of its own.
  if (SameVariable(value, variable)) return SharedSmallInteger(1);
  // Rules may put the node itself into their tree: it is held while they run, so a tree nobody
  // holds is not freed under them.
  CalcValue* held = const_cast<CalcValue*>(value);
  ValueAddRef(held);
  const CallNodeValue* call = AsCall(value);
  const CommandEntry* entry = call->entry;
  bool temporary = false;
  // A late-bound call is resolved for this derivation alone, and the node stays unbound. A runtime
  // entry must be freed again, but not before its rule has returned.
  if (!entry) {
    if (!call->name || !ResolveName(nullptr, call->name, &entry, 0, 0) || !entry) {
      ValueDecRef(held);
      return MakeError(ERROR_INVALID_INPUT);
    }
    temporary = (entry->kindFlags & CMD_RUNTIME) != 0;
  }
  CalcValue* result = entry->derivative ? entry->derivative(call, variable, keep) : MakeError(ERROR_INVALID_INPUT);
  if (temporary) FreeRuntimeEntry(entry);
  // Drops the hold without freeing the node, since result may still contain it.
  ValueDecRef(held);
  return result;
}
