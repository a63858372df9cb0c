// SUM and AVERAGE: every item of the arguments (values, lists, lists of lists) in order, the
// empty ones left out, added one at a time by the language's + on the interpreter's frames, so
// that units, lists and matrices add as they do anywhere and a long chain of sums does not grow
// the processor stack.
#include "apps/stats/spreadsheet/cellstore.h"
#include "apps/stats/spreadsheet/sheetcommands.h"
#include "language/cmds/commandtable.h"
#include "language/compiledform.h"
#include "language/errors.h"
#include "language/interpreter/loopframe.h"
#include "language/operators/operators.h"
#include "numbers/containers.h"
#include "numbers/errorobject.h"
#include "numbers/valueconversions.h"

namespace spreadsheet {

namespace {

// Words above the result slot (which holds the sum so far): where the walk is, the items added,
// whether the last part asked for was the division.
const LoopFrameOperations kSumFrame = {7};
constexpr int32_t WORD_ARGUMENT = 2, WORD_OUTER = 3, WORD_INNER = 4, WORD_ITEMS = 5, WORD_DIVIDING = 6;

intptr_t& Word(LoopFrame* frame, int32_t w) { return reinterpret_cast<intptr_t&>(frame->args[frame->index + w]); }

// The position of the walk: argument a, item o of it, item i of that (for a list of lists).
struct Walk {
  int32_t a = 0, o = 0, i = 0;

  // The next non-empty item at or after the position (moved past it), null at the end.
  CalcValue* Next(CalcValue** args, int32_t count) {
    for (; a < count; ++a, o = 0, i = 0) {
      CalcValue* arg = args[a];
      if (ValueTypeOf(arg) != VALUE_LIST) {
        if (o++ == 0 && !IsEmptyCellValue(arg)) return arg;
        continue;
      }
      const ListValue* list = AsList(arg);
      for (; o < list->itemCount; ++o, i = 0) {
        CalcValue* item = list->items[o];
        if (ValueTypeOf(item) != VALUE_LIST) {
          if (i++ == 0 && !IsEmptyCellValue(item)) return item;
          continue;
        }
        const ListValue* inner = AsList(item);
        while (i < inner->itemCount) {
          CalcValue* v = inner->items[i++];
          if (!IsEmptyCellValue(v)) return v;
        }
      }
    }
    return nullptr;
  }
};

CalcValue* Ask(LoopFrame* frame, CalcValue* node, const Walk& walk, int32_t items, bool dividing) {
  if (!node || ValueIsError(node)) return node ? node : MakeError(ERROR_INSUFFICIENT_MEMORY);
  LoopFrameSetPhase(frame, 1);
  CalcValue* next = LoopFrameSetVariable(frame, node);
  if (ValueIsError(next)) {
    ValueDestroyIfUnused(node);
    return next;
  }
  Word(frame, WORD_ARGUMENT) = walk.a;
  Word(frame, WORD_OUTER) = walk.o;
  Word(frame, WORD_INNER) = walk.i;
  Word(frame, WORD_ITEMS) = items;
  Word(frame, WORD_DIVIDING) = dividing;
  return next;
}

// Without the interpreter's frames (a caller outside evaluation) the operators run here.
CalcValue* SumHere(bool average, CalcValue** args, int32_t count) {
  Walk walk;
  CalcValue* sum = walk.Next(args, count);
  if (!sum) return CellEmptyValue();
  ValueAddRef(sum);
  int32_t items = 1;
  while (CalcValue* item = walk.Next(args, count)) {
    CalcValue* next = OperatorPlus(sum, item);
    ValueAddRef(next);
    ValueRelease(sum);
    sum = next;
    ++items;
    if (ValueIsError(sum)) break;
  }
  if (average && !ValueIsError(sum)) {
    CalcValue* n = IntToObject(items, 0);
    CalcValue* mean = OperatorDivide(sum, n);
    ValueAddRef(mean);
    ValueRelease(sum);
    ValueDestroyIfUnused(n);
    sum = mean;
  }
  ValueDecRef(sum);
  return sum;
}

}  // namespace

CalcValue* SumCommand(const CommandEntry* entry, CalcValue** args, int32_t count) {
  LoopFrame frame;
  LoopFrameInit(&frame, args, count, &kSumFrame);
  const int32_t n = frame.index;
  const bool average = entry->parameter == 1;
  if (n == 0) return CellEmptyValue();
  if (average && n == 1 && ValueTypeOf(args[0]) != VALUE_LIST) return args[0];
  if (!frame.context) return SumHere(average, args, n);
  Walk walk;
  int32_t items = 0;
  CalcValue* sum = nullptr;
  if (frame.flags & LOOP_FLAG_CALLED_BEFORE) {
    sum = *LoopFrameVariableSlot(&frame);
    if (Word(&frame, WORD_DIVIDING) || ValueIsError(sum)) return sum;
    walk.a = static_cast<int32_t>(Word(&frame, WORD_ARGUMENT));
    walk.o = static_cast<int32_t>(Word(&frame, WORD_OUTER));
    walk.i = static_cast<int32_t>(Word(&frame, WORD_INNER));
    items = static_cast<int32_t>(Word(&frame, WORD_ITEMS));
  } else {
    sum = walk.Next(args, n);
    if (!sum) return CellEmptyValue();
    items = 1;
  }
  // The sum so far is an argument's item or the result slot's value: the node references it
  // before the slot lets go of it.
  if (CalcValue* item = walk.Next(args, n))
    return Ask(&frame, MakeCallNode2(BuiltinEntry(CMD_PLUS), sum, item), walk, items + 1, false);
  if (!average) return sum;
  CalcValue* divisor = IntToObject(items, 0);
  return Ask(&frame, MakeCallNode2(BuiltinEntry(CMD_DIVIDE), sum, divisor), walk, items, true);
}

}  // namespace spreadsheet
