/*
 * Implements the string commands: cutting, searching and rotating text, and turning values,
 * character codes and ids into strings or back. Positions the user sees count from 1, while the
 * text arrays count char16_t units from 0. Except for RunExpr, each handler finishes in one call;
 * RunExpr hands its parsed tree to the interpreter and is called again for the result.
 */
#include "language/cmds/handlers_string.h"

#include "core/langtext.h"
#include "core/memory.h"
#include "language/errors.h"
#include "language/interpreter/evalcontext.h"
#include "language/parser/parser.h"
#include "language/printer/printer.h"
#include "language/program/program.h"
#include "numbers/containers.h"
#include "numbers/matrixvalues.h"
#include "numbers/valueconversions.h"

namespace {

bool IsString(const CalcValue* v) { return ValueTypeOf(v) == VALUE_STRING; }

// Lets a handler return a constructor's result directly: null turns into the memory error, and an
// error object passes through as it is.
CalcValue* Checked(CalcValue* v) { return v ? v : MakeError(ERROR_INSUFFICIENT_MEMORY); }

// Units [start, start + n) of s as a new string.
CalcValue* Piece(const StringValue* s, uint32_t start, uint32_t n) {
  // No bounds are tested here; callers clamp start and n to the length first.
  return Checked(NewStringFromTextN(s->text + start, static_cast<int32_t>(n), false));
}

// One code of CHAR's list or vector form: the integer part of a number in 0 ... 65535.
bool CodeOf(const BcdReal& x, char16_t* out) {
  int32_t n = 0;
  BcdReal v = x;
  // The copied header must not leak into the temporary object, so it starts as a plain real's.
  v.refCount = 0;
  v.typeByte = 0;
  CalcValue* obj = BcdToObject(&v, 0, 1);
  bool ok = obj && ObjectToInt(obj, &n, true) && n >= 0 && n <= 0xFFFF;
  if (obj) ValueDestroyIfUnused(obj);
  if (ok) *out = static_cast<char16_t>(n);
  return ok;
}

// All or nothing: the first code that read refuses drops the half-filled string and fails the
// whole call.
CalcValue* CharOfCodes(uint32_t n, bool (*read)(const CalcValue*, uint32_t, char16_t*), const CalcValue* src) {
  CalcValue* out = NewString(n);
  if (ValueIsError(out)) return out;
  for (uint32_t i = 0; i < n; ++i) {
    if (!read(src, i, &AsString(out)->text[i])) {
      ValueDestroyIfUnused(out);
      return MakeError(ERROR_INVALID_INPUT);
    }
  }
  return out;
}

bool ListCode(const CalcValue* list, uint32_t i, char16_t* out) {
  const CalcValue* item = AsList(list)->items[i];
  uint8_t type = ValueTypeOf(item);
  // Tested before the conversion, whose result is not looked at; a string or nested list as an
  // item makes CHAR fail.
  if (type != VALUE_REAL && type != VALUE_INTEGER) return false;
  BcdReal x{};
  ObjectToBcd(item, &x);
  return CodeOf(x, out);
}

bool VectorCode(const CalcValue* m, uint32_t i, char16_t* out) {
  BcdReal x{};
  Matrix::GetReal(m, i, &x);
  return CodeOf(x, out);
}

}  // namespace

CalcValue* RunString(const CommandEntry*, CalcValue** args, int32_t) {
  char16_t* text = ObjectToText(args[0], -1, -1, -1);
  if (!text) return MakeError(ERROR_INSUFFICIENT_MEMORY);
  CalcValue* s = NewStringFromTextN(text, -1, false);
  // The string has its own copy of the text, so the buffer goes whether or not the string was
  // made.
  MemFree(text);
  return Checked(s);
}

CalcValue* RunInString(const CommandEntry*, CalcValue** args, int32_t) {
  if (!IsString(args[0]) || !IsString(args[1])) return MakeError(ERROR_BAD_ARGUMENT_TYPE);
  const StringValue* s = AsString(args[0]);
  const StringValue* t = AsString(args[1]);
  // An empty pattern is found at position 1, even in an empty string.
  if (t->length == 0) return IntToObject(1, 0);
  // Adding on the left keeps the unsigned test right when t is longer than s; s->length -
  // t->length would wrap. "na" in "banana" matches at i = 2 and answers 3.
  for (uint32_t i = 0; i + t->length <= s->length; ++i) {
    uint32_t k = 0;
    while (k < t->length && s->text[i + k] == t->text[k]) ++k;
    if (k == t->length) return IntToObject(static_cast<int32_t>(i + 1), 0);
  }
  return IntToObject(0, 0);
}

namespace {

CalcValue* LeftRight(CalcValue** args, bool left) {
  int32_t n = 0;
  if (!IsString(args[0]) || !ObjectToInt(args[1], &n, true)) return MakeError(ERROR_BAD_ARGUMENT_TYPE);
  const StringValue* s = AsString(args[0]);
  uint32_t len = s->length;
  // A count of zero, below zero or past the end takes the whole string. With "ABCDE" and 2, RIGHT
  // starts at 5 - 2 = 3 and gives "DE".
  uint32_t take = (n <= 0 || static_cast<uint32_t>(n) > len) ? len : static_cast<uint32_t>(n);
  return Piece(s, left ? 0 : len - take, take);
}

}  // namespace

CalcValue* RunLeft(const CommandEntry*, CalcValue** args, int32_t) { return LeftRight(args, true); }
CalcValue* RunRight(const CommandEntry*, CalcValue** args, int32_t) { return LeftRight(args, false); }

CalcValue* RunMid(const CommandEntry*, CalcValue** args, int32_t count) {
  int32_t start = 0, n = 65536;
  if (!IsString(args[0]) || !ObjectToInt(args[1], &start, true)) return MakeError(ERROR_BAD_ARGUMENT_TYPE);
  if (count >= 3 && args[2] && !ObjectToInt(args[2], &n, true)) return MakeError(ERROR_BAD_ARGUMENT_TYPE);
  const StringValue* s = AsString(args[0]);
  int32_t len = static_cast<int32_t>(s->length);
  // The empty string must leave here: below, start would become 0 and start - 1 negative.
  if (len == 0 || n < 0) return Piece(s, 0, 0);
  // A start outside the string falls back to the last unit: "ABCDE" from 9 gives start 5, remain 1
  // and so "E".
  if (start < 1 || start > len) start = len;
  int32_t remain = len - start + 1;
  return Piece(s, static_cast<uint32_t>(start - 1), static_cast<uint32_t>(n < remain ? n : remain));
}

CalcValue* RunRotate(const CommandEntry*, CalcValue** args, int32_t) {
  int32_t n = 0;
  if (!IsString(args[0]) || !ObjectToInt(args[1], &n, true)) return MakeError(ERROR_BAD_ARGUMENT_TYPE);
  const StringValue* s = AsString(args[0]);
  int32_t len = static_cast<int32_t>(s->length);
  int32_t mag = n < 0 ? -n : n;
  // A turn by the length or more is not reduced modulo the length but leaves the string unchanged.
  // An empty string also ends here, so the % len below never divides by zero.
  if (n == 0 || mag >= len) return args[0];
  // A left rotation by n, or a right one by |n| (a left one by len - |n|).
  uint32_t shift = static_cast<uint32_t>(n > 0 ? n : len - mag);
  CalcValue* out = NewString(static_cast<uint32_t>(len));
  if (ValueIsError(out)) return out;
  // For "ABCDE" and n = -2, shift is 5 - 2 = 3, so the units come from 3, 4, 0, 1, 2: "DEABC".
  for (int32_t i = 0; i < len; ++i) AsString(out)->text[i] = s->text[(static_cast<uint32_t>(i) + shift) % len];
  return out;
}

CalcValue* RunChar(const CommandEntry*, CalcValue** args, int32_t) {
  const CalcValue* x = args[0];
  if (ValueTypeOf(x) == VALUE_LIST) return CharOfCodes(AsList(x)->itemCount, ListCode, x);
  if (ValueTypeOf(x) == VALUE_MATRIX) {
    const MatrixValue* m = reinterpret_cast<const MatrixValue*>(x);
    if (m->shape != MATRIX_SHAPE_VECTOR) return MakeError(ERROR_INVALID_INPUT);
    return CharOfCodes(m->columns * m->rows, VectorCode, x);
  }
  int64_t code = 0;
  if (!ObjectToInt64(x, &code, true)) return MakeError(ERROR_BAD_ARGUMENT_TYPE);
  // A single number wraps to its low 16 bits, so 65601 gives "A" (65), while the list and vector
  // forms refuse codes above 65535.
  char16_t unit = static_cast<char16_t>(static_cast<uint64_t>(code) & 0xFFFF);
  return Checked(NewStringFromTextN(&unit, 1, false));
}

CalcValue* RunAsc(const CommandEntry*, CalcValue** args, int32_t) {
  if (!IsString(args[0])) return MakeError(ERROR_BAD_ARGUMENT_TYPE);
  const StringValue* s = AsString(args[0]);
  // An empty string is an error, not an empty list.
  if (s->length == 0) return MakeError(ERROR_INVALID_INPUT);
  CalcValue* list = NewList(static_cast<int32_t>(s->length));
  if (ValueIsError(list)) return list;
  for (uint32_t i = 0; i < s->length; ++i) ListSetItem(list, i, IntToObject(s->text[i], 1));
  return list;
}

CalcValue* RunStringFromId(const CommandEntry*, CalcValue** args, int32_t) {
  int32_t id = 0;
  if (!ObjectToInt(args[0], &id, true)) return MakeError(ERROR_INVALID_INPUT);
  const char16_t* text = GetLangString(static_cast<uint32_t>(id));
  // An id without a text gives an empty string.
  return Checked(NewStringFromTextN(text ? text : u"", -1, false));
}

CalcValue* RunExpr(const CommandEntry*, CalcValue** args, int32_t count) {
  CEvalContext* context = HandlerContext(args, count);
  EvalWord* frame = context->topFrame;
  // On the second call the evaluated tree's value lies in the result slot, one past the context.
  // Without this test the text would be parsed and requested again without end.
  if (FramePhase(frame) != 0) return args[count + 1];
  if (!IsString(args[0])) return MakeError(ERROR_BAD_ARGUMENT_TYPE);
  // The running program's locals and functions are names the text may use.
  CalcValue* tree =
      ParseText(AsString(args[0])->text, nullptr, nullptr, ProgramIdentifierClass, context, PARSE_ALGEBRAIC);
  if (!tree) return MakeError(ERROR_SYNTAX);
  if (ValueIsError(tree)) return tree;
  // Set before the tree is handed over, since the phase is all that tells the next call from the
  // first.
  SetFramePhase(frame, 1);
  return RequestPart(args, count, tree);
}

// Programs see the VALUE_ number itself, so renumbering those constants changes their results.
CalcValue* RunType(const CommandEntry*, CalcValue** args, int32_t) { return IntToObject(ValueTypeOf(args[0]), 0); }
