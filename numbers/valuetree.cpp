#include "numbers/valuetree.h"

#include <cstring>
#include <vector>

#include "core/memory.h"
#include "language/cmds/commandentry.h"
#include "numbers/vars.h"

namespace {

constexpr uint32_t NAME_BUFFER_SLACK = 100;  // units added beyond the need when the buffer grows

size_t Units(const char16_t* s) {
  size_t n = 0;
  while (s[n]) ++n;
  return n;
}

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

  size_t Units() const { return qualifierUnits ? qualifierUnits + 1 + nameUnits : nameUnits; }
  bool Equals(const char16_t* text) const {
    size_t n = ::Units(text);
    if (n != Units()) return false;
    if (!qualifierUnits) return std::memcmp(text, name, nameUnits * sizeof(char16_t)) == 0;
    return std::memcmp(text, qualifier, qualifierUnits * sizeof(char16_t)) == 0 && text[qualifierUnits] == u'.' &&
           std::memcmp(text + qualifierUnits + 1, name, nameUnits * sizeof(char16_t)) == 0;
  }
};

NameText FromNameValue(const CalcValue* v) {
  const NameValue* nv = reinterpret_cast<const NameValue*>(v);
  const char16_t* name = nv->text + v->count + 1;
  return NameText{nv->text, v->count, name, Units(name)};
}

NameText FromText(const char16_t* text) { return NameText{nullptr, 0, text, Units(text)}; }

struct Collector {
  char16_t** buffer;
  uint32_t* used;
  uint32_t* capacity;
  uint32_t* count;
  uint32_t start;
  std::vector<const char16_t*> bound;  // nameList, then the variables bound by ∫ and ∂ around here
  bool ok = true;

  bool Listed(const NameText& n) const {
    for (const char16_t* b : bound)
      if (b && n.Equals(b)) return true;
    const char16_t* text = *buffer;
    if (!text) return false;
    for (uint32_t at = start; at < *used;) {
      if (n.Equals(text + at)) return true;
      at += uint32_t(::Units(text + at)) + 1;
    }
    return false;
  }

  void Add(const NameText& n) {
    if (!ok || n.nameUnits == 0 || Listed(n)) return;
    uint32_t need = uint32_t(n.Units()) + 1;
    if (*used + need > *capacity || !*buffer) {
      uint32_t grown = *used + need + NAME_BUFFER_SLACK;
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
      if (c->name && ValueTypeOf(c->name) == VALUE_NAME && c->name->count == 0)
        return reinterpret_cast<const NameValue*>(c->name)->text + 1;
      return nullptr;
    }
    auto letterRun = CurrentVariableLanguageServices().letterVariableRun;
    if (letterRun && c->entry->run == letterRun) return c->entry->name;
    return nullptr;
  }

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
        if (!boundName && second && ValueTypeOf(second) == VALUE_CALL) {
          const CallNodeValue* eq = reinterpret_cast<const CallNodeValue*>(second);
          if (IsBuiltin(eq, u"=") && eq->head.count == 2) boundName = BoundVariable(eq->args[0]);
        }
      }
    }
    if (boundName) bound.push_back(boundName);
    for (uint32_t i = 0; i < n; ++i) Walk(c->args[i]);
    if (boundName) bound.pop_back();
  }
};

bool EqualValues(const CalcValue* a, const CalcValue* b) {
  if (a == b) return true;
  if (!a || !b) return false;
  auto compare = CurrentVariableLanguageServices().compareValues;
  return compare && compare(a, b) == 0;
}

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
  if (!textBuffer || !used || !capacity || !count) return false;
  Collector c{textBuffer, used, capacity, count, start, {}};
  if (nameList) c.bound.assign(nameList, nameList + nameCount);
  c.Walk(tree);
  return c.ok;
}

bool ValueContainsEqual(const CalcValue* tree, const CalcValue* v, bool intoLists) {
  if (!v) return false;
  if (ContainsEqual(tree, v)) return true;
  if (intoLists && ValueTypeOf(v) == VALUE_LIST) {
    const ListValue* list = reinterpret_cast<const ListValue*>(v);
    for (uint32_t i = 0; i < list->itemCount; ++i)
      if (ContainsEqual(tree, list->items[i])) return true;
  }
  return false;
}

bool GetEquationSides(const CalcValue* v, CalcValue** left, CalcValue** right) {
  if (!v || ValueTypeOf(v) != VALUE_CALL || v->count != 2) return false;
  const CallNodeValue* c = reinterpret_cast<const CallNodeValue*>(v);
  if (!IsBuiltin(c, u"=")) return false;
  if (left) *left = c->args[0];
  if (right) *right = c->args[1];
  return true;
}
