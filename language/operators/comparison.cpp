// ==, <>, the order comparisons with their chains, AND, OR, XOR, NOT and the two stores.
#include <cstring>

#include "language/cmds/handlers_operators.h"
#include "language/compiledform.h"
#include "language/interpreter/evalcontext.h"
#include "language/interpreter/interpreter.h"
#include "language/indexed/indexed.h"
#include "language/program/program.h"
#include "language/operators/operators.h"
#include "language/operators/operatorsupport.h"
#include "language/units/unitarith.h"
#include "numbers/complex.h"
#include "numbers/matrixvalues.h"

using namespace operators;

namespace {

constexpr uint32_t R = VALUE_REAL;
constexpr uint32_t I = VALUE_INTEGER;
constexpr uint32_t S = VALUE_STRING;
constexpr uint32_t C = VALUE_COMPLEX;
constexpr uint32_t M = VALUE_MATRIX;
constexpr uint32_t U = VALUE_UNITS;

CalcValue* BadType() { return MakeError(ERROR_BAD_ARGUMENT_TYPE); }

// Lets two undefined reals count as equal for ValueCompare. OperatorNotEqual compares without this
// rule, so == and <> are not exact opposites for undefined operands.
bool SameOrBothUndefined(const BcdReal& a, const BcdReal& b) {
  return BcdSameValue(&a, &b) || (BcdIsUndefined(&a) && BcdIsUndefined(&b));
}

bool StringsEqual(const CalcValue* a, const CalcValue* b) {
  const StringValue* s = AsString(a);
  const StringValue* t = AsString(b);
  // The lengths are compared first, which keeps the memory compare inside both texts; units of
  // value 0 within a text count like any others.
  return s->length == t->length && std::memcmp(s->text, t->text, sizeof(char16_t) * s->length) == 0;
}

// Both parts identical; a real or an integer is a complex number with imaginary part 0.
bool ComplexPartsEqual(const CalcValue* a, const CalcValue* b) {
  // Both operands are widened to complex numbers, so 3 equals 3 + 0i.
  BcdComplex x{}, y{};
  ValueToBcdComplex(a, &x);
  ValueToBcdComplex(b, &y);
  return ComplexEqual(&x, &y);
}

bool NamesEqual(const CalcValue* a, const CalcValue* b) {
  const NameValue* n = AsName(a);
  const NameValue* m = AsName(b);
  // Both lengths must agree before the texts are compared, as they give the size of the compared
  // block: a count of 2 and a nameLength of 3 cover 2 + 1 + 3 = 6 units.
  if (a->count != b->count || n->nameLength != m->nameLength) return false;
  size_t units = static_cast<size_t>(a->count) + 1 + n->nameLength;
  return std::memcmp(n->text, m->text, sizeof(char16_t) * units) == 0;
}

// Structural equality of two unevaluated calls: the same command entry, equal names where there
// are names, and equal arguments. Nested calls recurse through ValueCompare.
bool CallsEqual(const CalcValue* a, const CalcValue* b) {
  const CallNodeValue* x = AsCall(a);
  const CallNodeValue* y = AsCall(b);
  if (a->count != b->count || x->entry != y->entry) return false;
  if ((x->name == nullptr) != (y->name == nullptr)) return false;
  if (x->name && ValueCompare(x->name, y->name) != 0) return false;
  for (uint32_t i = a->count; i-- > 0;) {
    // Any result but 0 means different, so arguments of types that cannot be compared make the
    // calls unequal instead of raising an error.
    if (ValueCompare(x->args[i], y->args[i]) != 0) return false;
  }
  return true;
}

// Recognises an order comparison by its run function and gives the selector that OrderCompare
// uses: 0 for <, 1 for <=, 2 for >, 3 for >=. Anything else, or no entry, is -1.
int OrderSelector(const CommandEntry* entry) {
  if (!entry) return -1;
  if (entry->run == RunLess) return 0;
  if (entry->run == RunLessEqual) return 1;
  if (entry->run == RunGreater) return 2;
  if (entry->run == RunGreaterEqual) return 3;
  return -1;
}

// < and <= are one direction, > and >= the other.
bool SameDirection(int a, int b) { return a >= 0 && b >= 0 && (a < 2) == (b < 2); }

// Truth of a real or an integer is being nonzero. Every other type counts as false, so callers
// that must reject such types test for them beforehand.
bool IsTrue(const CalcValue* v) {
  switch (ValueTypeOf(v)) {
    case R:
      return !BcdIsZero(reinterpret_cast<const BcdReal*>(v));
    case I:
      return Bits(v) != 0;
    default:
      return false;
  }
}

CalcValue* StringBitwise(const CalcValue* a, const CalcValue* b, int selector) {
  const StringValue* s = AsString(a);
  const StringValue* t = AsString(b);
  // The result has the longer length and the shorter text is read as padded with 0. AND therefore
  // gives 0 units past the shorter text, while OR and XOR copy the longer one's tail.
  uint32_t n = s->length > t->length ? s->length : t->length;
  CalcValue* out = NewString(n);
  if (ValueIsError(out)) return out;
  char16_t* text = AsString(out)->text;
  for (uint32_t i = 0; i < n; ++i) {
    char16_t x = i < s->length ? s->text[i] : 0;
    char16_t y = i < t->length ? t->text[i] : 0;
    text[i] = static_cast<char16_t>(selector == 0 ? (x & y) : selector == 1 ? (x | y) : (x ^ y));
  }
  return out;
}

}  // namespace

bool MatrixEquals(const CalcValue* a, const CalcValue* b) {
  const MatrixValue* x = AsMatrix(a);
  const MatrixValue* y = AsMatrix(b);
  // Shape and both sizes must match before the elements are walked by one running index, which is
  // valid for both matrices because of this.
  if (x->shape != y->shape || x->rows != y->rows || x->columns != y->columns) return false;
  uint64_t n = MatrixElementCount(x->rows, x->columns);
  bool cx = MatrixIsComplex(a), cy = MatrixIsComplex(b);
  for (uint64_t i = 0; i < n; ++i) {
    PackedReal p[2], q[2];
    MatrixGetPackedPairAt(a, static_cast<uint32_t>(i), p);
    MatrixGetPackedPairAt(b, static_cast<uint32_t>(i), q);
    if (cx == cy) {
      // Elements of the same kind are compared by their packed bits. For two real matrices just
      // the first word counts.
      if (std::memcmp(p, q, cx ? sizeof p : sizeof p[0]) != 0) return false;
    } else {
      // A real element equals a complex one with the same real word and a zero imaginary part.
      const PackedReal* complexPair = cx ? p : q;
      if (std::memcmp(&p[0], &q[0], sizeof p[0]) != 0) return false;
      BcdReal im{};
      PackedToBcd(complexPair[1], &im);
      // The imaginary part is unpacked and tested as a number, and the matrices differ as soon as
      // it is not zero.
      if (!BcdIsZero(&im)) return false;
    }
  }
  return true;
}

// Gives 0 for equal, -1 for different and otherwise an error code. It is no ordering: -1 does not
// mean less.
int32_t ValueCompare(const CalcValue* left, const CalcValue* right) {
  if (!left || !right) return left == right ? 0 : -1;
  switch (PairKey(left, right)) {
    case Key(R, R):
    case Key(R, I):
    case Key(I, R):
      // A mixed pair is compared as reals, so the integer 2 equals the real 2.
      return SameOrBothUndefined(ReadReal(left), ReadReal(right)) ? 0 : -1;
    case Key(I, I):
      return Bits(left) == Bits(right) ? 0 : -1;
    case Key(S, S):
      return StringsEqual(left, right) ? 0 : -1;
    case Key(C, R):
    case Key(C, I):
    case Key(R, C):
    case Key(I, C):
    case Key(C, C):
      return ComplexPartsEqual(left, right) ? 0 : -1;
    case Key(M, M):
      return MatrixEquals(left, right) ? 0 : -1;
    case Key(VALUE_NAME, VALUE_NAME):
      return NamesEqual(left, right) ? 0 : -1;
    case Key(VALUE_CALL, VALUE_CALL):
      return CallsEqual(left, right) ? 0 : -1;
    case Key(U, U): {
      // Less or greater is a difference; an error code is passed on.
      int32_t c = UnitCompare(left, right);
      // UnitCompare answers -1 for equal, -2 for less and 0 for greater, so its 0 must not be
      // passed on as it stands: here 0 means equal.
      return c == -1 ? 0 : c == -2 || c == 0 ? -1 : c;
    }
    default:
      return ERROR_BAD_ARGUMENT_TYPE;
  }
}

CalcValue* OperatorEqual(CalcValue* left, CalcValue* right) {
  int32_t c = ValueCompare(left, right);
  // Just 0 and -1 are answers; any other outcome is an error code and becomes an error value.
  if (c == 0 || c == -1) return Truth(c == 0);
  return MakeError(static_cast<uint8_t>(c));
}

CalcValue* OperatorNotEqual(CalcValue* left, CalcValue* right) {
  switch (PairKey(left, right)) {
    case Key(R, R):
    case Key(R, I):
    case Key(I, R): {
      // An undefined operand always compares unequal.
      BcdReal a = ReadReal(left), b = ReadReal(right);
      return Truth(!BcdSameValue(&a, &b));
    }
    case Key(I, I):
      // Two integers give an integer 1 or 0 in the left operand's width and base, where == gives
      // the general truth value.
      return IntegerLike(Bits(left) != Bits(right) ? 1 : 0, 0, left);
    case Key(S, S):
      return Truth(!StringsEqual(left, right));
    case Key(C, R):
    case Key(C, I):
    case Key(R, C):
    case Key(I, C):
    case Key(C, C):
      return Truth(!ComplexPartsEqual(left, right));
    case Key(M, M):
      return Truth(!MatrixEquals(left, right));
    case Key(U, U):
      return Truth(UnitCompare(left, right) != -1);
    default:
      // Names and calls end here as a wrong type, although == can compare them.
      return BadType();
  }
}

// Selectors 0 to 3 stand for <, <=, > and >=. Integers, strings and units are first reduced to the
// sign of left − right, which the selector then judges; other operands are compared as reals.
CalcValue* OrderCompare(CalcValue* left, CalcValue* right, int selector) {
  uint32_t key = PairKey(left, right);
  int sign;  // of left − right
  if (key == Key(I, I)) {
    uint64_t a = Bits(left), b = Bits(right);
    // The signed reading needs both operands to be signed; otherwise both bit patterns are
    // compared as unsigned numbers.
    if (SignedWidth(left) && SignedWidth(right)) {
      auto sa = static_cast<int64_t>(a), sb = static_cast<int64_t>(b);
      sign = sa < sb ? -1 : sa > sb ? 1 : 0;
    } else {
      sign = a < b ? -1 : a > b ? 1 : 0;
    }
    bool result = selector == 0 ? sign < 0 : selector == 1 ? sign <= 0 : selector == 2 ? sign > 0 : sign >= 0;
    return IntegerLike(result ? 1 : 0, 0, left);
  }
  if (key == Key(S, S)) {
    const StringValue* s = AsString(left);
    const StringValue* t = AsString(right);
    uint32_t n = s->length < t->length ? s->length : t->length;
    sign = 0;
    // The first differing code unit decides, so "Z" (0x5A) comes before "a" (0x61). If the common
    // part is equal the shorter text is less: "ab" < "abc".
    for (uint32_t i = 0; i < n && sign == 0; ++i) sign = s->text[i] < t->text[i] ? -1 : s->text[i] > t->text[i] ? 1 : 0;
    if (sign == 0) sign = s->length < t->length ? -1 : s->length > t->length ? 1 : 0;
    bool result = selector == 0 ? sign < 0 : selector == 1 ? sign <= 0 : selector == 2 ? sign > 0 : sign >= 0;
    return Truth(result);
  }
  if (key == Key(U, U)) {
    int32_t c = UnitCompare(left, right);
    // Errors leave first, so the line below sees just -2, -1 and 0, where 0 means greater.
    if (c > 0) return MakeError(static_cast<uint8_t>(c));
    sign = c == -2 ? -1 : c == -1 ? 0 : 1;
    bool result = selector == 0 ? sign < 0 : selector == 1 ? sign <= 0 : selector == 2 ? sign > 0 : sign >= 0;
    return Truth(result);
  }
  // Two strings were handled above; a string beside another type is refused before the conversion
  // to reals.
  if (ValueTypeOf(left) == S || ValueTypeOf(right) == S) return BadType();
  BcdReal a{}, b{};
  if (!ObjectToBcd(left, &a) || !ObjectToBcd(right, &b)) return BadType();
  bool result = selector == 0   ? BcdLess(&a, &b)
                : selector == 1 ? BcdLessEqual(&a, &b)
                : selector == 2 ? BcdGreater(&a, &b)
                                : BcdGreaterEqual(&a, &b);
  return Truth(result);
}

// Evaluates a comparison whose left side may itself be a comparison. Each request for a part
// leaves the handler, and the phase in the frame says where to go on when it is entered again with
// the result at args[count + 1].
CalcValue* OrderChain(const CommandEntry* entry, CalcValue** args, int32_t count, int selector) {
  CEvalContext* context = HandlerContext(args, count);
  EvalWord* frame = context->topFrame;
  CalcValue* left = args[0];
  CalcValue* right = args[1];
  enum : uint32_t { INITIAL = 0, INNER_COMPARISON = 1, LEFT_OPERAND = 2, SECOND_COMPARISON = 3 };
  switch (FramePhase(frame)) {
    case INITIAL: {
      uint8_t type = ValueTypeOf(left);
      // a < b <= c arrives as (a < b) <= c, so the left operand is a call in the same direction.
      // In a < b > c the directions differ, and the truth value of a < b is compared with c.
      if (type == VALUE_CALL && SameDirection(OrderSelector(AsCall(left)->entry), selector)) {
        SetFramePhase(frame, INNER_COMPARISON);
        return RequestPart(args, count, left);
      }
      if (type == VALUE_CALL || type == VALUE_UNITS) {
        SetFramePhase(frame, LEFT_OPERAND);
        return RequestPart(args, count, left);
      }
      return OrderCompare(left, right, selector);
    }
    case INNER_COMPARISON: {
      // a < b <= c: a < b first, and only when it holds b <= c.
      if (!IsTrue(args[count + 1])) return Truth(false);
      // The right operand of the left call is the middle term, so a < b <= c continues with b <=
      // c. In a < b < c < d the left call is itself a chain and its right operand is c.
      CalcValue* second = MakeCallNode2(entry, AsCall(left)->args[1], right);
      if (ValueIsError(second)) return second;
      // The phase moves on after the node was made and before the request; the next entry then
      // returns the second comparison's result as the answer.
      SetFramePhase(frame, SECOND_COMPARISON);
      return RequestPart(args, count, second);
    }
    case LEFT_OPERAND:
      return OrderCompare(args[count + 1], right, selector);
    default:
      return args[count + 1];
  }
}

// Selector 0 is AND, 1 is OR and any other is XOR. Two integers or two strings are combined bit by
// bit, a pair with a real by truth: 6 AND 3 is 2 for integers, but simply true once one is a real.
CalcValue* OperatorLogic(CalcValue* left, CalcValue* right, int selector) {
  uint32_t key = PairKey(left, right);
  if (key == Key(I, I)) {
    uint64_t a = Bits(left), b = Bits(right);
    uint64_t n = selector == 0 ? (a & b) : selector == 1 ? (a | b) : (a ^ b);
    return IntegerLike(static_cast<uint32_t>(n), static_cast<uint32_t>(n >> 32), left);
  }
  if (key == Key(S, S)) return StringBitwise(left, right, selector);
  if (!IsNumber(left) || !IsNumber(right)) return BadType();
  bool a = IsTrue(left), b = IsTrue(right);
  return Truth(selector == 0 ? (a && b) : selector == 1 ? (a || b) : (a != b));
}

CalcValue* OperatorNot(CalcValue* v) {
  switch (ValueTypeOf(v)) {
    case R:
      return Truth(!IsTrue(v));
    case I: {
      // Every bit of an integer is inverted, so NOT is not a truth test here; a real gets the
      // truth value instead.
      uint64_t n = ~Bits(v);
      return IntegerLike(static_cast<uint32_t>(n), static_cast<uint32_t>(n >> 32), v);
    }
    case S: {
      const StringValue* s = AsString(v);
      CalcValue* out = NewString(s->length);
      if (ValueIsError(out)) return out;
      for (uint32_t i = 0; i < s->length; ++i) AsString(out)->text[i] = static_cast<char16_t>(~s->text[i]);
      return out;
    }
    default:
      return BadType();
  }
}

CalcValue* StoreToName(const CommandEntry*, CalcValue** args, int32_t count, int targetIndex) {
  CEvalContext* context = HandlerContext(args, count);
  EvalWord* frame = context->topFrame;
  CalcValue* target = args[targetIndex];
  // Of the two arguments the one that is not the target is the value, so targetIndex must be 0 or
  // 1.
  CalcValue* value = args[1 - targetIndex];
  if (FramePhase(frame) == 0) {
    if (ValueTypeOf(target) != VALUE_CALL) return BadType();
    // A local without indices is stored to at once, as its store call would.
    if (CalcValue** slot = PlainLocalSlot(context, target)) {
      CalcValue* result = StoreIndexed(slot, value, nullptr, 0);
      // Error codes 0 and 1 do not count as failures of a store. Such a result is dropped and the
      // stored value is answered in its place.
      if (result && ValueIsError(result) && ErrorCodeOf(result) <= 1) {
        ValueDestroyIfUnused(result);
        return value;
      }
      return result;
    }
    const CallNodeValue* call = AsCall(target);
    const CommandEntry* entry = call->entry;
    // A call without an entry is looked up by its name; this can yield a run-time entry, which has
    // to be freed on each way out until a store call has taken it over.
    if (!entry && (!call->name || !ResolveName(context, call->name, &entry, 0, 0))) return BadType();
    if (!entry->store) {
      if (entry->kindFlags & CMD_RUNTIME) FreeRuntimeEntry(entry);
      return BadType();
    }
    // The store call's frame owns a run-time entry and frees it.
    CalcValue* store = MakeCallNode(entry, call->args, -static_cast<int32_t>(target->count) - 1);
    if (ValueIsError(store)) {
      if (entry->kindFlags & CMD_RUNTIME) FreeRuntimeEntry(entry);
      return store;
    }
    // The value stays held by this frame while the store runs.
    AsCall(store)->args[target->count] = value;
    SetFramePhase(frame, 1);
    return RequestPart(args, count, store);
  }
  CalcValue* result = args[count + 1];
  // Second pass, after the store has run: codes 0 and 1 again stand for success and give the
  // stored value, while other results are passed on.
  if (result && ValueIsError(result) && ErrorCodeOf(result) <= 1) return value;
  return result;
}
