/*
 * Builds calculator values for tests and keeps a reference to each until the pool ends. The
 * building functions all finish in Hold, so a test passes their results on as arguments without
 * releasing them.
 */
#include "tests/eqw/support/value_builders.h"

#include "language/cmds/commandtable.h"
#include "language/compiledform.h"
#include "language/interpreter/interpreter.h"
#include "language/parser/parser.h"
#include "numbers/containers.h"

namespace eqwtest {

// Releases the newest first, so a call goes before the arguments it was made from.
ValuePool::~ValuePool() {
  for (auto it = held_.rbegin(); it != held_.rend(); ++it) ValueRelease(*it);
}

CalcValue* ValuePool::Hold(CalcValue* v) {
  // Null passes through unrecorded, so a failed parse reaches the test as null.
  if (!v) return v;
  ValueAddRef(v);
  held_.push_back(v);
  return v;
}

CalcValue* ValuePool::Parse(const char16_t* text) {
  return Hold(ParseText(text, nullptr, nullptr, nullptr, nullptr, PARSE_ALGEBRAIC));
}

// Parse holds the tree too, so it outlives the evaluation.
CalcValue* ValuePool::Eval(const char16_t* text) { return Hold(EvaluateObject(Parse(text))); }

CalcValue* ValuePool::Op(uint32_t entryNumber, std::initializer_list<CalcValue*> args) {
  std::vector<CalcValue*> a(args);
  return Hold(MakeCallNode(BuiltinEntry(entryNumber), a.data(), static_cast<int32_t>(a.size())));
}

CalcValue* ValuePool::Named(const char16_t* name, std::initializer_list<CalcValue*> args) {
  std::vector<CalcValue*> a(args);
  return Hold(NewCallValue(NewNameValue(name, -1), a.data(), static_cast<int32_t>(a.size())));
}

CalcValue* ValuePool::Name(const char16_t* text) { return Hold(NewNameValue(text, -1)); }

CalcValue* ValuePool::List(std::initializer_list<CalcValue*> items, uint8_t flags) {
  std::vector<CalcValue*> a(items);
  CalcValue* list = NewListFromItems(a.data(), static_cast<int32_t>(a.size()));
  list->typeByte |= flags;
  return Hold(list);
}

CalcValue* ValuePool::Complex(const char16_t* re, const char16_t* im, uint8_t flags) {
  BcdComplex z{};
  // Both texts must evaluate to real numbers, because the result of AsReal is read at once.
  z.re = *AsReal(Eval(re));
  z.im = *AsReal(Eval(im));
  CalcValue* v = NewComplex(&z, 0);
  v->typeByte |= flags;
  return Hold(v);
}

}  // namespace eqwtest
