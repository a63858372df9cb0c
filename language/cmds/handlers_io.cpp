#include "language/cmds/handlers_io.h"

#include <vector>

#include "core/calcstate.h"
#include "core/eventloop/corelinks.h"
#include "core/eventloop/eventloop.h"
#include "core/eventloop/messagequeue.h"
#include "core/keyboard/keystate.h"
#include "core/keyboard/touch.h"
#include "core/locks.h"
#include "core/memory.h"
#include "core/startup/startupservices.h"
#include "language/cmds/commandtable.h"
#include "language/cmds/commandwindows.h"
#include "language/compiledform.h"
#include "language/errors.h"
#include "language/interpreter/evalcontext.h"
#include "language/printer/printer.h"
#include "numbers/containers.h"
#include "numbers/conversions.h"
#include "numbers/valueconversions.h"

namespace {

constexpr uint8_t ERROR_USER_ABORT = 30;
constexpr uint8_t ERROR_NO_INPUT = 54;
constexpr uint32_t KEY_WAIT_MS = 60000;
constexpr uint32_t WAIT_SLICE_MS = 200;
constexpr int32_t CHOOSE_ITEM_UNITS = 31;
constexpr int32_t MOUSE_FIELDS = 5;

// An evaluation for a plot, a table or a numeric view: nothing here may wait for the user.
bool NoInteraction(CalcValue** args, int32_t count) {
  return (HandlerContext(args, count)->flags & EVAL_FLAG_NO_INTERACTION) != 0;
}

void FlushQueue() {
  if (gMessageQueue) MessageQueue::Flush(gMessageQueue);
}

// The messages up to and including key are removed; its code as a real.
CalcValue* TakeKey(QueueMessage* key) {
  int32_t code = EventKeyCode(key->event);
  QueueMessage out;
  for (QueueMessage* head; (head = MessageQueue::Peek(gMessageQueue)) != nullptr;) {
    MessageQueue::Pop(gMessageQueue, &out);
    if (head == key) break;
  }
  return IntToObject(code, 1);
}

// The oldest key message within ms, removed with the messages before it; −1 when none came.
CalcValue* WaitForKey(uint32_t ms) {
  QueueMessage* key = gMessageQueue ? MessageQueue::WaitForType1(gMessageQueue, ms) : nullptr;
  if (!key || EventKeyCode(key->event) >= KEY_COUNT) return IntToObject(-1, 1);
  return TakeKey(key);
}

// A string's own text, else the printer's text of the value; free with MemFree.
char16_t* DisplayText(const CalcValue* value) {
  if (ValueTypeOf(value) == VALUE_STRING) return StringToHeapText(value);
  return ObjectToText(value, -1, -1, -1);
}

// The two-part outcome of a window the command waits for; the callback ends the nested loop.
struct WindowOutcome {
  uint8_t done = 0;
  int32_t value = 0;
};

void RecordOutcome(void* data, int32_t result) {
  auto* outcome = static_cast<WindowOutcome*>(data);
  outcome->value = result;
  outcome->done = 1;
}

// Runs the nested event loop until the window told its outcome (it may have done so already).
void AwaitOutcome(WindowOutcome* outcome) {
  if (!outcome->done && gCalcState) RunEventLoop(gCalcState, &outcome->done);
}

CalcValue* NewSmallInteger(int32_t n) {
  return NewInteger(static_cast<uint32_t>(n), n < 0 ? 0xFFFFFFFFu : 0u, 16, INTEGER_BASE_HOME);
}

// Contact fields in screen points: x, y, x at start, y at start, gesture state.
void ContactFields(const TouchContact& contact, int32_t fields[MOUSE_FIELDS]) {
  fields[0] = contact.x;
  fields[1] = contact.y;
  fields[2] = contact.x0;
  fields[3] = contact.y0;
  fields[4] = contact.state;
  auto toScreen = GetCommandWindowServices().windowToScreen;
  if (contact.window && toScreen) {
    toScreen(contact.window, &fields[0], &fields[1]);
    toScreen(contact.window, &fields[2], &fields[3]);
  }
}

CalcValue* ContactList(int32_t index) {
  TouchContact contact;
  if (!TouchContactCopy(index, &contact) || contact.x == TOUCH_NONE) return NewList(0);
  int32_t fields[MOUSE_FIELDS];
  ContactFields(contact, fields);
  FlushQueue();
  CalcValue* list = NewList(MOUSE_FIELDS);
  if (ValueIsError(list)) return list;
  for (int32_t i = 0; i < MOUSE_FIELDS; ++i) {
    CalcValue* n = NewSmallInteger(fields[i]);
    if (ValueIsError(n)) {
      ValueDestroyIfUnused(list);
      return n;
    }
    ListReplaceItem(list, uint32_t(i), n);
  }
  return list;
}

// The name CHOOSE stores into: its first argument as written.
CalcValue* ChooseVariableName(CalcValue** args, int32_t count) {
  CalcValue* call = FrameObject(HandlerContext(args, count)->topFrame);
  if (ValueTypeOf(call) != VALUE_CALL || call->count < 1) return nullptr;
  CalcValue* name = AsCall(call)->args[0];
  if (ValueTypeOf(name) == VALUE_NAME) return name;
  if (ValueTypeOf(name) == VALUE_CALL && name->count == 0 && AsCall(name)->entry &&
      AsCall(name)->entry->store)
    return name;
  return nullptr;
}

// The item texts of CHOOSE, each cut to 31 units.
bool ChooseItemTexts(CalcValue* const* items, int32_t n, std::vector<std::u16string>* texts) {
  for (int32_t i = 0; i < n; ++i) {
    char16_t* text = DisplayText(items[i]);
    if (!text) return false;
    std::u16string s(text);
    MemFree(text);
    if (s.size() > size_t(CHOOSE_ITEM_UNITS)) s.resize(CHOOSE_ITEM_UNITS);
    texts->push_back(std::move(s));
  }
  return true;
}

}  // namespace

CalcValue* RunWait(const CommandEntry*, CalcValue** args, int32_t count) {
  if (NoInteraction(args, count)) return IntToObject(0, 1);
  BcdReal t{};
  if (count >= 1 && args[0]) {
    if (ValueTypeOf(args[0]) != VALUE_REAL || !ObjectToBcd(args[0], &t)) return MakeError(ERROR_INVALID_INPUT);
    if (t.kind != BCD_KIND_POSITIVE && t.kind != BCD_KIND_NEGATIVE) return MakeError(ERROR_INVALID_INPUT);
  }
  if (count == 0 || !args[0] || BcdIsZero(&t)) return WaitForKey(KEY_WAIT_MS);
  if (t.kind == BCD_KIND_NEGATIVE || t.exponent > 4) return MakeError(ERROR_INVALID_INPUT);
  BcdReal thousand = IntToBcdValue(1000), ms{};
  BcdMul(&t, &thousand, &ms);
  int64_t total = BcdToInt64(&ms);
  for (int64_t left = total; left > 0;) {
    uint32_t slice = left < WAIT_SLICE_MS ? uint32_t(left) : WAIT_SLICE_MS;
    SleepMs(slice);
    left -= slice;
    if (IsKeyDown(KEY_ON)) return MakeError(ERROR_USER_ABORT);
  }
  return args[0];
}

CalcValue* RunMouse(const CommandEntry*, CalcValue** args, int32_t count) {
  if (count == 0 || !args[0]) {
    CalcValue* list = NewList(2);
    if (ValueIsError(list)) return list;
    for (int32_t i = 0; i < 2; ++i) {
      CalcValue* contact = ContactList(i);
      if (ValueIsError(contact)) {
        ValueDestroyIfUnused(list);
        return contact;
      }
      ListReplaceItem(list, uint32_t(i), contact);
    }
    return list;
  }
  int64_t k = 0;
  if (!ObjectToInt64(args[0], &k, true) || k < 0 || k > 9) return MakeError(ERROR_INVALID_INPUT);
  TouchContact contact;
  if (!TouchContactCopy(k >= MOUSE_FIELDS, &contact) || contact.x == TOUCH_NONE) return IntToObject(-1, 1);
  int32_t fields[MOUSE_FIELDS];
  ContactFields(contact, fields);
  FlushQueue();
  return NewSmallInteger(fields[k % MOUSE_FIELDS]);
}

CalcValue* RunGetKey(const CommandEntry*, CalcValue** args, int32_t count) {
  if (NoInteraction(args, count)) return IntToObject(-1, 1);
  return WaitForKey(0);
}

CalcValue* RunIsKeyDown(const CommandEntry*, CalcValue** args, int32_t) {
  FlushQueue();
  int64_t k = 0;
  if (!ObjectToInt64(args[0], &k, true) || k < 0 || k >= KEY_COUNT) return MakeError(ERROR_INVALID_INPUT);
  return IntToObject(IsKeyDown(int32_t(k)) ? 1 : 0, 1);
}

CalcValue* RunPrint(const CommandEntry*, CalcValue** args, int32_t count) {
  bool quiet = NoInteraction(args, count);
  const StartupServices& services = Startup();
  CTerminal* terminal = gCalcState ? gCalcState->terminal : nullptr;
  if (count == 0 || !args[0]) {
    if (!quiet && services.terminalClear) services.terminalClear(terminal);
    return IntToObject(1, 1);
  }
  if (quiet) return args[0];
  char16_t* text = DisplayText(args[0]);
  if (!text) return MakeError(ERROR_INSUFFICIENT_MEMORY);
  if (services.terminalAppendChar) {
    for (const char16_t* p = text; *p; ++p) services.terminalAppendChar(terminal, *p);
    services.terminalAppendChar(terminal, u'\n');
  }
  MemFree(text);
  return args[0];
}

CalcValue* RunMsgBox(const CommandEntry*, CalcValue** args, int32_t count) {
  if (NoInteraction(args, count)) return MakeError(ERROR_NO_INPUT);
  FlushQueue();
  int64_t withCancel = 0;
  if (count >= 2 && args[1] && !ObjectToInt64(args[1], &withCancel, true)) return MakeError(ERROR_BAD_ARGUMENT_TYPE);
  auto show = GetCommandWindowServices().showMessageBox;
  if (!show) return MakeError(ERROR_NO_INPUT);
  char16_t* text = DisplayText(args[0]);
  if (!text) return MakeError(ERROR_INSUFFICIENT_MEMORY);
  WindowOutcome outcome;
  int32_t shown = show(text, withCancel != 0, RecordOutcome, &outcome);
  MemFree(text);
  if (!shown) return MakeError(ERROR_NO_INPUT);
  AwaitOutcome(&outcome);
  return IntToObject(outcome.value != 0 ? 1 : 0, 1);
}

CalcValue* RunChoose(const CommandEntry*, CalcValue** args, int32_t count) {
  EvalWord* frame = HandlerContext(args, count)->topFrame;
  if (FramePhase(frame) != 0) return args[count + 1];
  if (NoInteraction(args, count)) return MakeError(ERROR_NO_INPUT);
  FlushQueue();
  CalcValue* name = ChooseVariableName(args, count);
  int64_t initial = 0;
  if (!name || !ObjectToInt64(args[0], &initial, true)) return MakeError(ERROR_INVALID_INPUT);
  CalcValue* const* items = args + 2;
  int32_t n = count - 2;
  if (count == 3 && ValueTypeOf(args[2]) == VALUE_LIST) {
    items = AsList(args[2])->items;
    n = AsList(args[2])->itemCount;
  }
  if (ValueTypeOf(args[1]) != VALUE_STRING) return MakeError(ERROR_BAD_ARGUMENT_TYPE);
  if (initial > n) initial = n;
  if (initial < 1) initial = 1;
  std::vector<std::u16string> texts;
  if (!ChooseItemTexts(items, n, &texts)) return MakeError(ERROR_INSUFFICIENT_MEMORY);
  std::vector<const char16_t*> pointers;
  for (const std::u16string& s : texts) pointers.push_back(s.c_str());
  auto show = GetCommandWindowServices().showChooser;
  if (!show) return MakeError(ERROR_NO_INPUT);
  if (Links().hideTerminal) Links().hideTerminal();
  // The pick is kept whole: a list may hold more items than a byte counts.
  WindowOutcome outcome;
  outcome.value = -1;
  if (!show(AsString(args[1])->text, pointers.data(), n, n > 0 ? int32_t(initial - 1) : -1, RecordOutcome, &outcome))
    return MakeError(ERROR_NO_INPUT);
  AwaitOutcome(&outcome);
  int32_t picked = outcome.value >= 0 && outcome.value < n ? outcome.value + 1 : 0;
  CalcValue* number = IntToObject(picked, 1);
  if (ValueIsError(number)) return number;
  CalcValue* pair[2] = {name, number};
  CalcValue* store = MakeCallNode(BuiltinEntry(CMD_ASSIGN), pair, 2);
  ValueDestroyIfUnused(number);
  if (ValueIsError(store)) return store;
  // The title's slot keeps the store while it is evaluated.
  AssignValueRef(&args[1], store);
  SetFramePhase(frame, 1);
  return RequestPart(args, count, store);
}

CalcValue* RunInput(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
