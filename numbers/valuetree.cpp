/*
 * Searches and rewrites trees of values, and builds, parses and evaluates calls for callers that
 * have only a name, a text or loose arguments. The rewriting walks share one copy-on-change
 * routine: a subtree where nothing changed comes back as the same object, so a pointer comparison
 * tells whether there was a change, and a changed part causes copies only along the path up to the
 * root. Texts and built calls are evaluated through EvaluateReleasing, which takes over the value
 * it is given and returns a result the caller must hold or destroy. Failures mostly come back as
 * error values in place of the result, so callers test for them before using it.
 */
#include "numbers/valuetree.h"

#include <cstring>
#include <vector>

#include "core/exammode.h"
#include "core/memory.h"
#include "core/programs/programstore.h"
#include "language/cmds/commandentry.h"
#include "language/cmds/commandtable.h"
#include "language/compiledform.h"
#include "language/errors.h"
#include "language/interpreter/interpreter.h"
#include "language/parser/parser.h"
#include "language/program/program.h"
#include "numbers/containers.h"
#include "numbers/errorobject.h"
#include "numbers/valueconversions.h"
#include "numbers/vars.h"

namespace {

constexpr uint32_t NAME_BUFFER_SLACK = 100;  // units added beyond the need when the buffer grows

size_t Units(const char16_t* s) {
  size_t n = 0;
  while (s[n]) ++n;
  return n;
}

// The lengths are compared first, so a name that is only a prefix of the other does not match and
// memcmp stays inside both texts.
bool EntryNamed(const CommandEntry* e, const char16_t* name) {
  if (!e || !e->name) return false;
  size_t n = Units(name);
  return Units(e->name) == n && std::memcmp(e->name, name, n * sizeof(char16_t)) == 0;
}

// Built-in entries are constant: only a run-time copy (kind 0x08) could stand for another one.
bool IsBuiltin(const CallNodeValue* call, const char16_t* name) {
  return call->entry && !(call->entry->kindFlags & CMD_RUNTIME) && EntryNamed(call->entry, name);
}

// A name as the collector writes it: qualifier "." name, or the bare name.
struct NameText {
  const char16_t* qualifier;
  size_t qualifierUnits;
  const char16_t* name;
  size_t nameUnits;

  // The length as written, without the zero unit: qualifier AB and name C give 2 + 1 + 1 = 4 units
  // for AB.C.
  size_t Units() const { return qualifierUnits ? qualifierUnits + 1 + nameUnits : nameUnits; }
  // Compares with the joined form without building it: the qualifier, the dot and the name are
  // checked in place once the total lengths agree.
  bool Equals(const char16_t* text) const {
    size_t n = ::Units(text);
    if (n != Units()) return false;
    if (!qualifierUnits) return std::memcmp(text, name, nameUnits * sizeof(char16_t)) == 0;
    return std::memcmp(text, qualifier, qualifierUnits * sizeof(char16_t)) == 0 && text[qualifierUnits] == u'.' &&
           std::memcmp(text + qualifierUnits + 1, name, nameUnits * sizeof(char16_t)) == 0;
  }
};

// Byte 3 of a name value is its qualifier length, and the qualifier has its own zero unit, so the
// name begins at text + count + 1. The result points into v and is good only while v lives.
NameText FromNameValue(const CalcValue* v) {
  const NameValue* nv = reinterpret_cast<const NameValue*>(v);
  const char16_t* name = nv->text + v->count + 1;
  return NameText{nv->text, v->count, name, Units(name)};
}

NameText FromText(const char16_t* text) { return NameText{nullptr, 0, text, Units(text)}; }

// Gathers distinct names into a growing buffer owned by the caller. The names lie end to end, each
// with its zero unit, and used counts units, not names: A and X.B take 2 + 4 = 6 units. The bound
// texts are borrowed from the caller's list and from the tree, so both must outlive the walk.
struct Collector {
  char16_t** buffer;
  uint32_t* used;
  uint32_t* capacity;
  uint32_t* count;
  // Duplicates are looked for from this unit on; names before it, left by an earlier collection,
  // do not suppress a new entry.
  uint32_t start;
  std::vector<const char16_t*> bound;  // nameList, then the variables bound by ∫ and ∂ around here
  bool ok = true;

  // True when the name must not be added, either because it is bound here or because it already
  // stands in the buffer at or after start. Null entries in the bound list are passed over.
  bool Listed(const NameText& n) const {
    for (const char16_t* b : bound)
      if (b && n.Equals(b)) return true;
    const char16_t* text = *buffer;
    if (!text) return false;
    for (uint32_t at = start; at < *used;) {
      if (n.Equals(text + at)) return true;
      // The extra unit steps over the zero, so at lands on the next name or exactly on used, which
      // ends the loop.
      at += uint32_t(::Units(text + at)) + 1;
    }
    return false;
  }

  void Add(const NameText& n) {
    if (!ok || n.nameUnits == 0 || Listed(n)) return;
    uint32_t need = uint32_t(n.Units()) + 1;
    if (*used + need > *capacity || !*buffer) {
      // Asks for more than the need so that a run of short names does not reallocate each time:
      // with nothing used, the name AB needs 3 units and the buffer becomes 103 units long.
      uint32_t grown = *used + need + NAME_BUFFER_SLACK;
      // The new pointer is kept apart until it is known to be good: on failure the caller's
      // buffer, used and capacity stay as they were, and ok stops the rest of the walk.
      auto* p = static_cast<char16_t*>(MemRealloc(*buffer, grown * sizeof(char16_t)));
      if (!p) {
        ok = false;
        return;
      }
      *buffer = p;
      *capacity = grown;
    }
    char16_t* out = *buffer + *used;
    if (n.qualifierUnits) {
      std::memcpy(out, n.qualifier, n.qualifierUnits * sizeof(char16_t));
      out[n.qualifierUnits] = u'.';
      out += n.qualifierUnits + 1;
    }
    std::memcpy(out, n.name, n.nameUnits * sizeof(char16_t));
    out[n.nameUnits] = 0;
    *used += need;
    ++*count;
  }

  // The variable that a call of ∫ or ∂ binds: a call without entry (its name) or of a letter variable.
  const char16_t* BoundVariable(const CalcValue* v) const {
    if (!v || ValueTypeOf(v) != VALUE_CALL) return nullptr;
    const CallNodeValue* c = reinterpret_cast<const CallNodeValue*>(v);
    if (!c->entry) {
      // Only an unqualified name can be bound. Its qualifier is empty, so text[0] is the zero unit
      // and the name starts at text + 1.
      if (c->name && ValueTypeOf(c->name) == VALUE_NAME && c->name->count == 0)
        return reinterpret_cast<const NameValue*>(c->name)->text + 1;
      return nullptr;
    }
    auto letterRun = CurrentVariableLanguageServices().letterVariableRun;
    if (letterRun && c->entry->run == letterRun) return c->entry->name;
    return nullptr;
  }

  // Visits what can hold names. Functions, matrices and the other types in the default case are
  // not entered, so names inside a function's body are not collected.
  void Walk(const CalcValue* v) {
    if (!v || !ok) return;
    switch (ValueTypeOf(v)) {
      case VALUE_NAME:
        Add(FromNameValue(v));
        return;
      case VALUE_LIST:
      case VALUE_BLOCK: {
        const ListValue* list = reinterpret_cast<const ListValue*>(v);
        for (uint32_t i = 0; i < list->itemCount; ++i) Walk(list->items[i]);
        return;
      }
      case VALUE_UNITS:
        Walk(reinterpret_cast<const UnitValue*>(v)->value);
        return;
      case VALUE_CALL:
        WalkCall(reinterpret_cast<const CallNodeValue*>(v));
        return;
      default:
        return;
    }
  }

  void WalkCall(const CallNodeValue* c) {
    uint32_t n = c->head.count;
    // A call without arguments is how a variable appears in an expression: it counts under its
    // late-bound name, or under its entry's name when that entry has a store handler. A call with
    // arguments does not give its own name, so F(A) yields only A.
    if (n == 0) {
      if (c->name && ValueTypeOf(c->name) == VALUE_NAME)
        Add(FromNameValue(c->name));
      else if (c->entry && c->entry->store && c->entry->name)
        Add(FromText(c->entry->name));
      return;
    }
    const char16_t* boundName = nullptr;
    if (n >= 2) {
      if (IsBuiltin(c, u"∫")) {
        boundName = BoundVariable(c->args[1]);
      } else if (IsBuiltin(c, u"∂")) {
        boundName = BoundVariable(c->args[1]);
        const CalcValue* second = c->args[1];
        // For ∂ the second argument may also be an equation such as X=2; the bound variable is
        // then its left side.
        if (!boundName && second && ValueTypeOf(second) == VALUE_CALL) {
          const CallNodeValue* eq = reinterpret_cast<const CallNodeValue*>(second);
          if (IsBuiltin(eq, u"=") && eq->head.count == 2) boundName = BoundVariable(eq->args[0]);
        }
      }
    }
    // The name stays bound while all arguments are walked, limits included, and is popped
    // afterwards so that it hides nothing outside this call. ∫(X*Y,X,0,Z) therefore yields Y and Z
    // but not X.
    if (boundName) bound.push_back(boundName);
    for (uint32_t i = 0; i < n; ++i) Walk(c->args[i]);
    if (boundName) bound.pop_back();
  }
};

// Equality beyond being the same object depends on the language's compare service; while that is
// not set, only identical pointers match.
bool EqualValues(const CalcValue* a, const CalcValue* b) {
  if (a == b) return true;
  if (!a || !b) return false;
  auto compare = CurrentVariableLanguageServices().compareValues;
  return compare && compare(a, b) == 0;
}

// Tests the node itself before its parts, so v may be a whole subexpression as well as a leaf.
// Unlike the name collector, it also enters function bodies.
bool ContainsEqual(const CalcValue* tree, const CalcValue* v) {
  if (!tree) return false;
  if (EqualValues(tree, v)) return true;
  switch (ValueTypeOf(tree)) {
    case VALUE_LIST:
    case VALUE_BLOCK: {
      const ListValue* list = reinterpret_cast<const ListValue*>(tree);
      for (uint32_t i = 0; i < list->itemCount; ++i)
        if (ContainsEqual(list->items[i], v)) return true;
      return false;
    }
    case VALUE_CALL: {
      const CallNodeValue* c = reinterpret_cast<const CallNodeValue*>(tree);
      for (uint32_t i = tree->count; i-- > 0;)
        if (ContainsEqual(c->args[i], v)) return true;
      return false;
    }
    case VALUE_UNITS:
      return ContainsEqual(reinterpret_cast<const UnitValue*>(tree)->value, v);
    case VALUE_FUNCTION:
      return ContainsEqual(reinterpret_cast<const FunctionValue*>(tree)->body, v);
    default:
      return false;
  }
}

}  // namespace

bool CollectNames(const CalcValue* tree, char16_t** textBuffer, uint32_t* used, uint32_t* capacity, uint32_t* count,
                  uint32_t start, const char16_t* const* nameList, uint32_t nameCount) {
  // The four output pointers are required; a false answer means that one is null or that the
  // buffer could not grow. In the second case the names added before the failure are still counted
  // and in the buffer.
  if (!textBuffer || !used || !capacity || !count) return false;
  Collector c{textBuffer, used, capacity, count, start, {}};
  if (nameList) c.bound.assign(nameList, nameList + nameCount);
  c.Walk(tree);
  return c.ok;
}

bool ValueContainsEqual(const CalcValue* tree, const CalcValue* v, bool intoLists) {
  if (!v) return false;
  if (ContainsEqual(tree, v)) return true;
  // With intoLists, one item of the list v found in the tree is enough. Only v's own items are
  // tried; a list nested in v is compared as a whole.
  if (intoLists && ValueTypeOf(v) == VALUE_LIST) {
    const ListValue* list = reinterpret_cast<const ListValue*>(v);
    for (uint32_t i = 0; i < list->itemCount; ++i)
      if (ContainsEqual(tree, list->items[i])) return true;
  }
  return false;
}

CalcValue* ValueWalk(CalcValue* tree, int32_t depth, RewriteCallback callback, ExpansionStack* stack, uint32_t flags,
                     void* extra) {
  if (!tree) return tree;
  ExpansionStack own{};
  // The extra reference keeps tree alive while the rewrite and its callback handle it. It is taken
  // back with ValueDecRef, which does not free, so a tree nobody else holds is still there for the
  // caller even when result is another object.
  ValueAddRef(tree);
  CalcValue* result = RewriteTree(tree, depth, callback, stack ? stack : &own, flags, extra);
  ExpansionStackFree(&own);
  ValueDecRef(tree);
  return result;
}

// The sides are borrowed from v, without new references. Either output may be null, and on a false
// answer neither is written. Only the built-in = counts, not ==.
bool GetEquationSides(const CalcValue* v, CalcValue** left, CalcValue** right) {
  if (!v || ValueTypeOf(v) != VALUE_CALL || v->count != 2) return false;
  const CallNodeValue* c = reinterpret_cast<const CallNodeValue*>(v);
  if (!IsBuiltin(c, u"=")) return false;
  if (left) *left = c->args[0];
  if (right) *right = c->args[1];
  return true;
}

namespace {

// A copy of call c with its arguments args (name, entry and a store slot as in c).
CalcValue* CopyCall(const CallNodeValue* c, CalcValue* const* args) {
  uint32_t n = c->head.count;
  bool store = (c->head.typeByte & CALL_FLAG_STORE) != 0;
  // A negative count asks for the spare store slot as well: a call with 2 arguments and a store
  // slot passes -3.
  int32_t count = store ? -static_cast<int32_t>(n) - 1 : static_cast<int32_t>(n);
  // The limits were met by c itself: the copy is built without checking them again.
  CalcValue* copy = c->entry ? MakeCallNode(nullptr, args, count) : NewCallValue(c->name, args, count);
  if (ValueIsError(copy)) return copy;
  CallNodeValue* out = AsCall(copy);
  // The heap flag must come from the new block, since it says how that block is counted and freed;
  // the type and the other flags come from c.
  copy->typeByte = static_cast<uint8_t>((copy->typeByte & VALUE_HEAP_FLAG) | (c->head.typeByte & ~VALUE_HEAP_FLAG));
  if (c->entry) {
    out->entry = c->entry;
    out->name = c->name;
    // The copy becomes another owner of the name, so it needs its own reference; without it,
    // releasing both calls would drop the name once too often.
    if (c->name) ValueAddRef(c->name);
  }
  if (store && c->args[n]) {
    out->args[n] = c->args[n];
    ValueAddRef(c->args[n]);
  }
  return copy;
}

// tree with its n parts (slots(i)) each passed through walk: tree itself when none changed, else
// make(parts), a copy made once; an error from a part ends it with that error.
template <typename Slots, typename Walk, typename Make>
CalcValue* RebuildChanged(CalcValue* tree, uint32_t n, Slots slots, Walk walk, Make make) {
  std::vector<CalcValue*> parts(n);
  bool changed = false;
  for (uint32_t i = 0; i < n; ++i) {
    CalcValue* child = slots(i);
    parts[i] = child ? walk(child) : nullptr;
    // An error value that already stood in the tree is ordinary data and passes through unchanged.
    // Only an error that walk newly returned ends the rebuild, after the parts rewritten so far
    // are dropped.
    if (parts[i] && ValueIsError(parts[i]) && parts[i] != child) {
      CalcValue* failure = parts[i];
      for (uint32_t k = 0; k < i; ++k)
        if (parts[k] != slots(k)) ValueDestroyIfUnused(parts[k]);
      return failure;
    }
    changed = changed || parts[i] != child;
  }
  if (!changed) return tree;
  CalcValue* copy = make(parts.data());
  // The copy now holds the parts it uses, so this frees only rewritten parts that nothing took up,
  // as when make failed.
  for (uint32_t i = 0; i < n; ++i)
    if (parts[i] != slots(i)) ValueDestroyIfUnused(parts[i]);
  return copy;
}

// Lists, blocks and call arguments through walk (copied on a change); other values as they are.
template <typename Walk>
CalcValue* RebuildContainer(CalcValue* tree, Walk walk) {
  switch (ValueTypeOf(tree)) {
    case VALUE_LIST:
    case VALUE_BLOCK: {
      ListValue* list = AsList(tree);
      uint8_t type = ValueTypeOf(tree);
      return RebuildChanged(
          tree, list->itemCount, [list](uint32_t i) { return list->items[i]; }, walk,
          [list, type](CalcValue* const* items) {
            return type == VALUE_LIST ? NewListFromItems(items, list->itemCount)
                                      : NewBlockFromItems(items, list->itemCount);
          });
    }
    case VALUE_CALL: {
      CallNodeValue* c = AsCall(tree);
      return RebuildChanged(
          tree, tree->count, [c](uint32_t i) { return c->args[i]; }, walk,
          [c](CalcValue* const* args) { return CopyCall(c, args); });
    }
    case VALUE_UNITS: {
      const UnitValue* u = AsUnits(tree);
      // A unit number has a single part, the number itself; text and factors are taken over
      // unchanged when it is rebuilt.
      CalcValue* child = walk(u->value);
      if (child == u->value || ValueIsError(child)) return child == u->value ? tree : child;
      return NewUnitValue(u->text, tree->count, UnitFactors(tree), u->factorBytes, child);
    }
    default:
      return tree;
  }
}

struct Substitution {
  const CalcValue* old;
  CalcValue* replacement;
  const ListValue* oldItems;  // the item-wise form, or null
  const ListValue* newItems;

  // The replacement for a part equal to old (or to an item of old), else null.
  CalcValue* Match(const CalcValue* v) const {
    // The whole of old is tried before its items, and the first equal item decides. Replacing
    // {A,B} by {1,2} turns a part equal to B into 2.
    if (EqualValues(v, old)) return replacement;
    if (oldItems) {
      for (uint32_t i = 0; i < oldItems->itemCount; ++i)
        if (EqualValues(v, oldItems->items[i])) return newItems->items[i];
    }
    return nullptr;
  }

  // ∂(f, x = a) and (f | x = a) with x equal to old: only a is substituted.
  CalcValue* BoundEquation(CalcValue* tree, bool* handled) const {
    const CallNodeValue* c = AsCall(tree);
    *handled = false;
    // The left side names the variable the operator binds, so replacing it, or its uses in f,
    // would change the meaning. Replacing X by 3 in ∂(X^2,X=X+1) gives ∂(X^2,X==3+1): the first
    // argument is untouched and the rebuilt equation uses the == entry whichever sign it had.
    if (tree->count != 2 || !(IsBuiltin(c, u"∂") || IsBuiltin(c, u"|"))) return tree;
    CalcValue* eq = c->args[1];
    if (!eq || ValueTypeOf(eq) != VALUE_CALL || eq->count != 2) return tree;
    const CallNodeValue* e = AsCall(eq);
    if (!(IsBuiltin(e, u"==") || IsBuiltin(e, u"=")) || !EqualValues(e->args[0], old)) return tree;
    *handled = true;
    CalcValue* right = Walk(e->args[1]);
    if (right == e->args[1] || ValueIsError(right)) return right == e->args[1] ? tree : right;
    CalcValue* rebuilt = MakeCallNode2(BuiltinEntry(CMD_EQUAL_EQUAL), e->args[0], right);
    ValueDestroyIfUnused(right);
    if (ValueIsError(rebuilt)) return rebuilt;
    CalcValue* args[2] = {c->args[0], rebuilt};
    CalcValue* copy = CopyCall(c, args);
    ValueDestroyIfUnused(rebuilt);
    return copy;
  }

  CalcValue* Walk(CalcValue* tree) const {
    // A match is returned without walking into the replacement, so replacing X by X+1 ends after
    // one step: X*2 becomes (X+1)*2.
    if (CalcValue* r = Match(tree)) return r;
    if (ValueTypeOf(tree) == VALUE_CALL) {
      bool handled;
      CalcValue* bound = BoundEquation(tree, &handled);
      if (handled) return bound;
    }
    // Functions and the types with higher codes cannot be rebuilt by the container walk. Unless
    // such a value matched as a whole, the substitution fails with this error, which then travels
    // up through every enclosing container.
    if (ValueTypeOf(tree) >= VALUE_FUNCTION) return ErrorConstant(ERROR_INVALID_INPUT);
    return RebuildContainer(tree, [this](CalcValue* part) { return Walk(part); });
  }
};

}  // namespace

CalcValue* ValueSubstitute(CalcValue* tree, const CalcValue* old, CalcValue* replacement, bool intoLists) {
  if (!tree) return tree;
  Substitution s{old, replacement, nullptr, nullptr};
  // The item-wise form needs two lists of equal length, because Match uses an index found in old
  // to read the replacement list. Otherwise the lists are only treated as whole values.
  if (intoLists && old && replacement && ValueTypeOf(old) == VALUE_LIST && ValueTypeOf(replacement) == VALUE_LIST &&
      AsList(old)->itemCount == AsList(replacement)->itemCount) {
    s.oldItems = AsList(old);
    s.newItems = AsList(replacement);
  }
  return s.Walk(tree);
}

// ---- Locals of a running program ----

namespace {

struct LocalResolver {
  CEvalContext* context;

  // What the local that call c reads gives for c's arguments, through the entry ResolveLocal binds;
  // null when the call stays: no plain local name, a local function (it runs only in a frame of its
  // own), or arguments the value cannot be read with.
  CalcValue* Read(const CallNodeValue* c) const {
    if (c->entry || !c->name || !IsPlainName(c->name)) return nullptr;
    uint32_t n = c->head.count;
    CalcValue** slot = FindLocalSlot(context, NameValueName(c->name));
    if (!slot || !*slot) return nullptr;
    // A local function is left alone only when the argument count equals its parameter count, that
    // is, when this is really a call of it.
    if (ValueTypeOf(*slot) == VALUE_FUNCTION && (*slot)->count == n) return nullptr;
    const CommandEntry* entry = nullptr;
    if (!ResolveLocal(context, c->name, &entry)) return nullptr;
    // The handler finds the context after the arguments, as under the interpreter.
    std::vector<CalcValue*> slots(c->args, c->args + n);
    // With 2 arguments the handler sees them in slots 0 and 1, the context in slot 2 and null in
    // slot 3. The vector only borrows these pointers.
    slots.push_back(reinterpret_cast<CalcValue*>(context));
    slots.push_back(nullptr);
    CalcValue* value = entry->run(entry, slots.data(), static_cast<int32_t>(n));
    // ResolveLocal's entry serves this one read and is given back right after the handler has run,
    // whatever it returned.
    Free64(const_cast<CommandEntry*>(entry));
    if (!value || ValueTypeOf(value) == VALUE_CONTINUATION) return nullptr;
    if (ValueIsError(value)) {
      ValueDestroyIfUnused(value);
      return nullptr;
    }
    return value;
  }

  CalcValue* Walk(CalcValue* tree) const {
    // Arguments are resolved before the call that uses them, so a local read with an index that is
    // itself a local sees the index's value.
    CalcValue* walked = RebuildContainer(tree, [this](CalcValue* part) { return Walk(part); });
    if (ValueTypeOf(tree) != VALUE_CALL || ValueIsError(walked)) return walked;
    CalcValue* value = Read(AsCall(walked));
    if (!value) return walked;
    // The local's value takes the call's place; the call goes when nothing else holds it.
    ValueAddRef(value);
    if (walked != tree) ValueDestroyIfUnused(walked);
    ValueDestroyIfUnused(tree);
    ValueDecRef(value);
    return value;
  }
};

}  // namespace

CalcValue* ResolveLocalNames(CalcValue* v, CEvalContext* context) {
  if (!v || !context) return v;
  return LocalResolver{context}.Walk(v);
}

// ---- Typed items ----

int32_t ListTypedItemsForEach(CalcValue* holder, uint8_t typeFlags, TypedItemCallback callback, void* extra,
                              void* out) {
  // The answer is 0 only when the callback stopped the loop by returning 0; a null argument, a
  // holder that is no list or block, and a full pass all give 1.
  if (!holder || !callback) return 1;
  uint8_t type = ValueTypeOf(holder);
  if (type != VALUE_LIST && type != VALUE_BLOCK) return 1;
  ListValue* list = reinterpret_cast<ListValue*>(holder);
  uint32_t index = 0;
  for (uint32_t i = 0; i < list->itemCount; ++i) {
    CalcValue* item = list->items[i];
    if (!item || ValueTypeOf(item) != VALUE_FUNCTION) continue;
    // One common bit in the upper half of the type byte is enough: typeFlags 0x80 picks the
    // functions marked FUNCTION_FLAG_VIEW, and typeFlags 0 picks nothing.
    if (!(item->typeByte & 0xF0 & typeFlags)) continue;
    // The index counts the selected functions, not the list positions: if only items 2 and 5
    // qualify, the callback gets 0 and 1.
    int32_t answer = callback(holder, item, index++, extra, out);
    if (answer == 0) return 0;
  }
  return 1;
}

// ---- Parsing and evaluating texts ----

namespace {

CalcValue* Parse(const char16_t* text) {
  if (!text) return ErrorConstant(ERROR_INVALID_INPUT);
  return ParseText(text, nullptr, nullptr, nullptr, nullptr, PARSE_ALGEBRAIC);
}

}  // namespace

// Takes over v, which must not be null: a value with count 0 is freed here, so the caller must not
// touch it again unless it holds a reference. The result comes back without a reference added for
// the caller.
CalcValue* EvaluateReleasing(CalcValue* v) {
  ValueAddRef(v);
  CalcValue* result = EvaluateObject(v);
  // The result may be a part of v: it is held across v's release.
  ValueAddRef(result);
  ValueRelease(v);
  ValueDecRef(result);
  return result;
}

// Builds the call but does not evaluate it. Null means that no built-in command has this name,
// which is distinct from an error value from building the call.
CalcValue* CallNamedCommand(const char16_t* name, CalcValue* a, CalcValue* b) {
  const CommandEntry* entry = name ? IsReservedName(name) : nullptr;
  if (!entry) return nullptr;
  return MakeCallNode2(entry, a, b);
}

namespace {

// Command number 0 names no command.
bool Locked(uint16_t commandNumber) { return commandNumber != 0 && IsDisabledByExamMode(commandNumber) != 0; }

}  // namespace

CalcValue* CallProgramFunctionByName(const char16_t* name, ProgramRecord* program, CalcValue* const* args, int32_t n,
                                     bool wrap) {
  constexpr int32_t MOST_ARGUMENTS = UINT8_MAX;  // the entry's limits are bytes
  if (!name || !program || n < 0 || n > MOST_ARGUMENTS || (n > 0 && !args)) return ErrorConstant(ERROR_INVALID_INPUT);
  // A program is loaded on first use only; the flag keeps one that is already loaded but has no
  // body from being loaded again.
  if (!program->body && !(program->flags & PROGRAM_FLAG_LOADED)) ProgramLoad(program);
  uint32_t index = 0;
  const CalcValue* function = ProgramFindFunction(program, name, &index);
  if (!function) return ErrorConstant(ERROR_INVALID_INPUT);
  // The entry's name is the definition's own, which the program keeps while the call runs.
  CommandEntry* entry = NewDynamicEntry(FunctionDefinitionName(function, 0), CallUserFunction, nullptr,
                                        static_cast<uint8_t>(n), static_cast<uint8_t>(n),
                                        static_cast<int32_t>(index), 0);
  if (!entry) return ErrorConstant(ERROR_INSUFFICIENT_MEMORY);
  entry->owner = program;
  CalcValue* call = MakeCallNode(entry, args, n);
  if (ValueIsError(call)) {
    // Until the call is evaluated no frame owns the entry, so every early exit from here on must
    // free it by hand.
    Free64(entry);
    return call;
  }
  if (wrap) {
    const CommandEntry* debug = IsReservedName(u"DEBUG");
    CalcValue* wrapped = debug ? MakeCallNode(debug, &call, 1) : ErrorConstant(ERROR_UNDEFINED_NATIVE_CALL);
    // A DEBUG that exam mode locks fails before the inner call has a frame to free the entry.
    if (!ValueIsError(wrapped) && (Locked(debug->commandNumber) || Locked(debug->secondCommandNumber))) {
      ValueDestroyIfUnused(wrapped);  // and the call with it
      Free64(entry);
      return ErrorConstant(ERROR_FUNCTION_DISABLED);
    }
    if (ValueIsError(wrapped)) {
      ValueDestroyIfUnused(call);
      Free64(entry);
      return wrapped;
    }
    call = wrapped;
  }
  // The call's frame frees the entry once the call has run.
  return EvaluateReleasing(call);
}

CalcValue* ParseAndEvaluate(const char16_t* text) {
  CalcValue* parsed = Parse(text);
  if (ValueIsError(parsed)) return parsed;
  return EvaluateReleasing(parsed);
}

CalcValue* ParseAndEvaluateCall(const char16_t* text) {
  CalcValue* parsed = Parse(text);
  if (ValueIsError(parsed) || ValueTypeOf(parsed) != VALUE_CALL) return parsed;
  // Only an EVALLIST call is evaluated; any other parsed value, other calls included, is returned
  // as it was parsed.
  if (!IsBuiltin(reinterpret_cast<const CallNodeValue*>(parsed), u"EVALLIST")) return parsed;
  return EvaluateReleasing(parsed);
}

CalcValue* ParseTextInto(const ValueSetter& setter, const char16_t* text) {
  CalcValue* parsed = Parse(text);
  if (ValueIsError(parsed)) return parsed;
  // A null answer from the setter means it took the value, and null is also this function's own
  // sign of success. If there is no setter or it refuses, the parsed value is dropped unless
  // something holds it, and the setter's own error is replaced by Invalid input.
  if (setter.set && !setter.set(setter.slot, parsed)) return nullptr;
  ValueDestroyIfUnused(parsed);
  return ErrorConstant(ERROR_INVALID_INPUT);
}

// Follows the same rule of null for success. A rejected v leaves the slot's old value in place and
// is not released here.
CalcValue* SetHeldNumberOrCall(CalcValue** slot, CalcValue* v) {
  if (!slot || !v || !IsNumberOrCall(v)) return ErrorConstant(ERROR_BAD_ARGUMENT_TYPE);
  AssignValueRef(slot, v);
  return nullptr;
}

// Every failure leaves out undefined, so the caller needs no separate status. out is set before
// the limits are read, so low and high must not point to the same number as out.
void IntegrateReal(BcdReal* out, CalcValue* f, CalcValue* variable, const BcdReal* low, const BcdReal* high) {
  if (!out) return;
  *out = kBcdUndefined;
  const CommandEntry* integral = IsReservedName(u"∫");
  if (!integral || !f || !variable || !low || !high) return;
  CalcValue* bounds[2] = {BcdToObject(low, 0, 0), BcdToObject(high, 0, 0)};
  CalcValue* args[4] = {f, variable, bounds[0], bounds[1]};
  CalcValue* call = nullptr;
  if (!ValueIsError(bounds[0]) && !ValueIsError(bounds[1])) call = MakeCallNode(integral, args, 4);
  // Without a call to own them, the two limit objects would leak, so they are dropped here; once
  // the call exists, evaluating it releases them.
  if (!call || ValueIsError(call)) {
    for (CalcValue* b : bounds) ValueDestroyIfUnused(b);
    return;
  }
  CalcValue* result = EvaluateReleasing(call);
  if (!ObjectToBcd(result, out)) *out = kBcdUndefined;
  ValueDestroyIfUnused(result);
}

// names holds count texts end to end, each with its zero unit, and bit i of mask selects the i-th
// as a parameter: A, B, C with mask 5 gives A and C.
CalcValue* NewFunctionValue(const char16_t* name, uint32_t count, const char16_t* names, uint32_t mask,
                            CalcValue* body) {
  if (!name || !body) return ErrorConstant(ERROR_INVALID_INPUT);
  constexpr uint32_t MASK_BITS = 32;
  std::vector<const char16_t*> parameters;
  const char16_t* p = names;
  for (uint32_t i = 0; p && i < count; ++i) {
    // The range test comes first because shifting a 32-bit mask by 32 or more is undefined. Names
    // past the 32nd are stepped over but never selected, so the parameter count fits the header's
    // byte.
    if (i < MASK_BITS && (mask >> i) & 1u) parameters.push_back(p);
    p += Units(p) + 1;
  }
  // Counts the zero units too: F with parameters A and C needs 2 + 2 + 2 = 6 units, exactly what
  // put writes below.
  size_t units = Units(name) + 1;
  for (const char16_t* t : parameters) units += Units(t) + 1;
  CalcValue* block = body;
  if (ValueTypeOf(body) != VALUE_BLOCK) {
    block = NewBlockFromItems(&body, 1);
    if (ValueIsError(block)) return block;
  }
  auto* f = static_cast<FunctionValue*>(ValueAlloc(offsetof(FunctionValue, names) + sizeof(char16_t) * units));
  if (!f) {
    // Only a block made here is dropped; a body that was already a block still belongs to the
    // caller.
    if (block != body) ValueDestroyIfUnused(block);
    return ErrorConstant(ERROR_INSUFFICIENT_MEMORY);
  }
  ValueInitHeader(&f->head, VALUE_FUNCTION);
  f->head.count = uint8_t(parameters.size());
  f->body = block;
  ValueAddRef(block);
  char16_t* out = f->names;
  auto put = [&out](const char16_t* t) {
    size_t n = Units(t) + 1;
    std::memcpy(out, t, n * sizeof(char16_t));
    out += n;
  };
  put(name);
  for (const char16_t* t : parameters) put(t);
  return &f->head;
}

// ---- Numbers ----

int BcdFromRatio(BcdReal* out, int32_t a, int32_t b) {
  BcdReal x, y;
  BcdFromInt(&x, a);
  BcdFromInt(&y, b);
  return BcdDiv(&x, &y, out);
}

int BcdComplexSub(const BcdComplex* a, const BcdComplex* b, BcdComplex* out) {
  int re = BcdSub(&a->re, &b->re, &out->re);
  int im = BcdSub(&a->im, &b->im, &out->im);
  // The larger of the two result codes stands for the whole subtraction, so a higher code from
  // either part is not lost.
  return re > im ? re : im;
}

// Drops the fraction and limits the result to the 64-bit range: undefined gives 0, and infinite or
// too large gives UINT64_MAX.
uint64_t BcdToUInt64(const BcdReal* x) {
  if (!x || BcdIsUndefined(x)) return 0;
  if (BcdIsInfinite(x)) return UINT64_MAX;
  if (BcdIsZero(x) || x->exponent < 0) return 0;
  constexpr int32_t LEADING_DIGIT = 14;  // the mantissa holds digits d14 … d0, d14 at 10^exponent
  constexpr int32_t LARGEST_EXPONENT = 19;
  // An exponent of 20 means at least 10^20, above the 64-bit maximum of about 1.8 × 10^19.
  // Exponent 19 may still fit, so it is computed and checked at the end.
  if (x->exponent > LARGEST_EXPONENT) return UINT64_MAX;
  // 64 bits would overflow before the final check, as a number with exponent 19 can come close to
  // 10^20.
  unsigned __int128 value = 0;
  // Takes only the digits before the decimal point: 123.45 has exponent 2, so d14, d13 and d12 are
  // read and give 123.
  for (int32_t k = LEADING_DIGIT; k >= 0 && LEADING_DIGIT - k <= x->exponent; --k)
    value = value * 10 + ((x->mantissa >> (4 * k)) & 0xF);
  // Past the 15 stored digits the number continues with zeros: exponent 16 multiplies by ten
  // twice.
  for (int32_t e = LEADING_DIGIT; e < x->exponent; ++e) value *= 10;
  return value > UINT64_MAX ? UINT64_MAX : uint64_t(value);
}
