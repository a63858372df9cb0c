/*
 * Runs the commands that wait for keys, read touches, print to the terminal and open message,
 * chooser and form windows. A handler receives its arguments with the evaluation context behind
 * them and returns a value or an error value. The window commands fetch a function from
 * GetCommandWindowServices, pass it a callback with a WindowOutcome, and run a nested event loop
 * until the callback sets done. They empty the shared gMessageQueue first, so keys pressed earlier
 * do not reach the new window. CHOOSE is entered twice, the second time after its assignment was
 * evaluated; INPUT keeps edited values in its form and stores them only when the form is accepted.
 */
#include "language/cmds/handlers_io.h"

#include <string>
#include <string_view>
#include <vector>

#include "core/calcstate.h"
#include "core/eventloop/corelinks.h"
#include "core/eventloop/eventloop.h"
#include "core/eventloop/messagequeue.h"
#include "core/keyboard/keystate.h"
#include "core/keyboard/touch.h"
#include "core/langtext.h"
#include "core/locks.h"
#include "core/memory.h"
#include "core/startup/startupservices.h"
#include "language/cmds/commandtable.h"
#include "language/cmds/commandwindows.h"
#include "language/compiledform.h"
#include "language/errors.h"
#include "language/interpreter/evalcontext.h"
#include "language/interpreter/interpreter.h"
#include "language/printer/printer.h"
#include "numbers/containers.h"
#include "numbers/conversions.h"
#include "numbers/valueconversions.h"
#include "numbers/valuetree.h"
#include "numbers/vars.h"

namespace {

constexpr uint8_t ERROR_USER_ABORT = 30;
constexpr uint8_t ERROR_NO_INPUT = 54;
// How long WAIT without a duration, or with 0, waits for a key before it gives −1.
constexpr uint32_t KEY_WAIT_MS = 60000;
// WAIT sleeps in slices of this length and looks at the ON key after each, so this bounds how late
// an abort is noticed.
constexpr uint32_t WAIT_SLICE_MS = 200;
constexpr int32_t CHOOSE_ITEM_UNITS = 31;
// Also splits MOUSE's argument: 0 to 4 address the first contact, 5 to 9 the second.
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
  // The code is read before the loop, because popping removes the message key points to. The later
  // head == key only compares addresses.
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
  // A byte, because the nested event loop is given its address as the flag that ends it.
  uint8_t done = 0;
  int32_t value = 0;
};

// The value is written before done, since done is what ends the wait. data must outlive the
// window, so a handler may not return between a successful show and the end of its wait.
void RecordOutcome(void* data, int32_t result) {
  auto* outcome = static_cast<WindowOutcome*>(data);
  outcome->value = result;
  outcome->done = 1;
}

// Runs the nested event loop until the window told its outcome (it may have done so already).
void AwaitOutcome(WindowOutcome* outcome) {
  if (!outcome->done && gCalcState) RunEventLoop(gCalcState, &outcome->done);
}

// The second word extends the sign to 64 bits: −5 becomes 0xFFFFFFFB with 0xFFFFFFFF, while 5
// becomes 5 with 0.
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
  // Both points are converted in place, the gesture state is not a coordinate and stays. Without a
  // window or the conversion service the coordinates remain as the contact reported them.
  auto toScreen = GetCommandWindowServices().windowToScreen;
  if (contact.window && toScreen) {
    toScreen(contact.window, &fields[0], &fields[1]);
    toScreen(contact.window, &fields[2], &fields[3]);
  }
}

// A contact that does not exist gives an empty list, not an error, and leaves the message queue
// alone; the queue is emptied only once a contact was copied.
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
      // Nothing refers to the half-filled list yet, so it has to be dropped here before the error
      // is passed on.
      ValueDestroyIfUnused(list);
      return n;
    }
    ListReplaceItem(list, uint32_t(i), n);
  }
  return list;
}

// The name CHOOSE stores into: its first argument as written.
CalcValue* ChooseVariableName(CalcValue** args, int32_t count) {
  // args[0] holds the value of the first argument; which variable it came from can only be seen in
  // the call node of the running frame.
  CalcValue* call = FrameObject(HandlerContext(args, count)->topFrame);
  if (ValueTypeOf(call) != VALUE_CALL || call->count < 1) return nullptr;
  CalcValue* name = AsCall(call)->args[0];
  if (ValueTypeOf(name) == VALUE_NAME) return name;
  // A variable can also appear as a call without arguments; it qualifies only if its entry has a
  // store handler, as the pick is assigned to it later.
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

// Without an argument or with 0 it waits for a key and returns its code or −1; with a positive
// number of seconds it sleeps and returns that number. An evaluation that may not interact gets 0
// at once.
CalcValue* RunWait(const CommandEntry*, CalcValue** args, int32_t count) {
  if (NoInteraction(args, count)) return IntToObject(0, 1);
  BcdReal t{};
  if (count >= 1 && args[0]) {
    if (ValueTypeOf(args[0]) != VALUE_REAL || !ObjectToBcd(args[0], &t)) return MakeError(ERROR_INVALID_INPUT);
    if (t.kind != BCD_KIND_POSITIVE && t.kind != BCD_KIND_NEGATIVE) return MakeError(ERROR_INVALID_INPUT);
  }
  // Tested before the sign and size checks, so that a zero means "wait for a key" whatever its
  // sign.
  if (count == 0 || !args[0] || BcdIsZero(&t)) return WaitForKey(KEY_WAIT_MS);
  // The limit on the exponent keeps the product with 1000 far inside the range of int64_t.
  if (t.kind == BCD_KIND_NEGATIVE || t.exponent > 4) return MakeError(ERROR_INVALID_INPUT);
  BcdReal thousand = IntToBcdValue(1000), ms{};
  BcdMul(&t, &thousand, &ms);
  int64_t total = BcdToInt64(&ms);
  // 1.5 seconds are 1500 ms: seven slices of 200 and a last one of 100. ON is checked after the
  // last slice too, so an abort there still ends in an error.
  for (int64_t left = total; left > 0;) {
    uint32_t slice = left < WAIT_SLICE_MS ? uint32_t(left) : WAIT_SLICE_MS;
    SleepMs(slice);
    left -= slice;
    if (IsKeyDown(KEY_ON)) return MakeError(ERROR_USER_ABORT);
  }
  return args[0];
}

// Without an argument the result is a list with one entry for each of two contacts; with k from 0
// to 9 it is a single field, or −1 when that contact does not exist.
CalcValue* RunMouse(const CommandEntry*, CalcValue** args, int32_t count) {
  TrackQueuedTouches();  // a program that polls runs on the main thread, so no loop turn tracks them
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
  // The comparison serves as the contact index, 0 or 1. For k = 7 it selects contact 1, and 7 % 5
  // = 2 below picks its x at the start.
  if (!TouchContactCopy(k >= MOUSE_FIELDS, &contact) || contact.x == TOUCH_NONE) return IntToObject(-1, 1);
  int32_t fields[MOUSE_FIELDS];
  ContactFields(contact, fields);
  FlushQueue();
  return NewSmallInteger(fields[k % MOUSE_FIELDS]);
}

// Polls with a wait of 0 ms: takes the oldest key message if there is one, else gives −1.
CalcValue* RunGetKey(const CommandEntry*, CalcValue** args, int32_t count) {
  if (NoInteraction(args, count)) return IntToObject(-1, 1);
  return WaitForKey(0);
}

// Reads the current state of the key, not the queue. The queue is emptied even when the argument
// is then refused, so a program that mixes this with GETKEY loses the keys queued before the call.
CalcValue* RunIsKeyDown(const CommandEntry*, CalcValue** args, int32_t) {
  FlushQueue();
  int64_t k = 0;
  if (!ObjectToInt64(args[0], &k, true) || k < 0 || k >= KEY_COUNT) return MakeError(ERROR_INVALID_INPUT);
  return IntToObject(IsKeyDown(int32_t(k)) ? 1 : 0, 1);
}

// Returns its argument, or 1 after clearing the terminal when there is none. A quiet evaluation
// skips the output but gets the same result, so the surrounding expression does not change its
// value.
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

// Returns 1 for any nonzero outcome, else 0. The service is looked up before the text is made, so
// a refusal there has nothing to free.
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
  // Freed before the wait starts, so the window may not use this pointer once show has returned.
  MemFree(text);
  if (!shown) return MakeError(ERROR_NO_INPUT);
  AwaitOutcome(&outcome);
  return IntToObject(outcome.value != 0 ? 1 : 0, 1);
}

// Runs in two phases. Phase 0 shows the window, builds an assignment of the pick to the variable
// and asks the interpreter to evaluate it; phase 1 is the re-entry with that result.
CalcValue* RunChoose(const CommandEntry*, CalcValue** args, int32_t count) {
  EvalWord* frame = HandlerContext(args, count)->topFrame;
  // On re-entry the slot behind the context holds the result of the requested assignment, which
  // becomes the result of CHOOSE.
  if (FramePhase(frame) != 0) return args[count + 1];
  if (NoInteraction(args, count)) return MakeError(ERROR_NO_INPUT);
  FlushQueue();
  CalcValue* name = ChooseVariableName(args, count);
  int64_t initial = 0;
  if (!name || !ObjectToInt64(args[0], &initial, true)) return MakeError(ERROR_INVALID_INPUT);
  CalcValue* const* items = args + 2;
  int32_t n = count - 2;
  // Exactly one argument after the title that is a list supplies the items itself; otherwise each
  // remaining argument is an item.
  if (count == 3 && ValueTypeOf(args[2]) == VALUE_LIST) {
    items = AsList(args[2])->items;
    n = AsList(args[2])->itemCount;
  }
  if (ValueTypeOf(args[1]) != VALUE_STRING) return MakeError(ERROR_BAD_ARGUMENT_TYPE);
  // The upper bound comes first, so an empty list ends at 1 rather than 0; show is then given −1
  // because n is 0. With 4 items, 9 becomes 4 and is passed as index 3.
  if (initial > n) initial = n;
  if (initial < 1) initial = 1;
  std::vector<std::u16string> texts;
  if (!ChooseItemTexts(items, n, &texts)) return MakeError(ERROR_INSUFFICIENT_MEMORY);
  // Filled only after texts is complete: a growing vector moves its strings, which can invalidate
  // pointers taken earlier. Both vectors must live until the wait is over.
  std::vector<const char16_t*> pointers;
  for (const std::u16string& s : texts) pointers.push_back(s.c_str());
  auto show = GetCommandWindowServices().showChooser;
  if (!show) return MakeError(ERROR_NO_INPUT);
  if (Links().hideTerminal) Links().hideTerminal();
  // The pick is kept whole: a list may hold more items than a byte counts.
  WindowOutcome outcome;
  // Index 0 is a valid pick, so the default of 0 would not do for "nothing picked".
  outcome.value = -1;
  if (!show(AsString(args[1])->text, pointers.data(), n, n > 0 ? int32_t(initial - 1) : -1, RecordOutcome, &outcome))
    return MakeError(ERROR_NO_INPUT);
  AwaitOutcome(&outcome);
  // The window counts from 0 and the program from 1: outcome 2 stores 3. Anything outside the
  // items, such as −1, stores 0.
  int32_t picked = outcome.value >= 0 && outcome.value < n ? outcome.value + 1 : 0;
  CalcValue* number = IntToObject(picked, 1);
  if (ValueIsError(number)) return number;
  CalcValue* pair[2] = {name, number};
  CalcValue* store = MakeCallNode(BuiltinEntry(CMD_ASSIGN), pair, 2);
  // Done before the error check, so the number is also dropped when the node could not be made.
  ValueDestroyIfUnused(number);
  if (ValueIsError(store)) return store;
  // The title's slot keeps the store while it is evaluated.
  AssignValueRef(&args[1], store);
  // Has to be set before the request, otherwise the re-entry would open the chooser a second time.
  SetFramePhase(frame, 1);
  return RequestPart(args, count, store);
}

// ---- INPUT ----

namespace {

constexpr uint32_t INPUT_MAX_FIELDS = 16;
// Applies to the help text built by default; a help text given by the program is not cut.
constexpr size_t INPUT_HELP_UNITS = 39;
constexpr uint32_t TEXT_ENTER_VALUE_FOR = 1404;
constexpr uint32_t PARSER_EVALLIST = 56;
constexpr int32_t SCREEN_WIDTH = 320;

// The items of an argument: a list's items, a parenthesised group unwrapped, else the value alone.
void ArgumentItems(CalcValue* v, std::vector<CalcValue*>* items) {
  // Nested parentheses are peeled off one by one, so ((A)) gives A. The collected pointers are
  // borrowed from the argument and must not be released.
  while (ValueTypeOf(v) == VALUE_CALL && v->count == 1 && AsCall(v)->entry == BuiltinEntry(CMD_PAREN))
    v = AsCall(v)->args[0];
  if (ValueTypeOf(v) == VALUE_CALL && v->count == 1 && AsCall(v)->entry == BuiltinEntry(PARSER_EVALLIST))
    v = AsCall(v)->args[0];
  if (ValueTypeOf(v) == VALUE_LIST) {
    for (uint32_t i = 0; i < AsList(v)->itemCount; ++i) items->push_back(AsList(v)->items[i]);
    return;
  }
  items->push_back(v);
}

// The field kind of a variable by its family.
int32_t FieldKindOfName(std::u16string_view name) {
  // B and θ give a real field, Z1 a complex, M1 a matrix and L1 a list field. The tests are
  // case-sensitive and need exactly one digit, so z1 and L10 are general.
  if (name.size() == 1 && ((name[0] >= u'A' && name[0] <= u'Z') || name[0] == u'\u03B8')) return COMMAND_FIELD_REAL;
  if (name.size() == 2 && name[1] >= u'0' && name[1] <= u'9') {
    if (name[0] == u'Z') return COMMAND_FIELD_COMPLEX;
    if (name[0] == u'M') return COMMAND_FIELD_MATRIX;
    if (name[0] == u'L') return COMMAND_FIELD_LIST;
  }
  return COMMAND_FIELD_GENERAL;
}

// Checks values that came from parsed text. A complex field also takes reals and integers, while
// matrix and list fields insist on their own type.
bool FieldAccepts(int32_t kind, uint8_t type) {
  switch (kind) {
    case COMMAND_FIELD_COMPLEX: return type == VALUE_REAL || type == VALUE_INTEGER || type == VALUE_COMPLEX;
    case COMMAND_FIELD_MATRIX: return type == VALUE_MATRIX;
    case COMMAND_FIELD_LIST: return type == VALUE_LIST;
    default: return type != VALUE_ERROR;
  }
}

// One variable of the form: where it is stored, what the field holds now, the texts shown.
struct InputVariable {
  const CommandEntry* entry = nullptr;  // null: a name not bound yet, stored as a user variable
  std::u16string name;
  CalcValue* value = nullptr;  // held
  // The form window is given pointers into these strings, so they may not change or move while it
  // is open.
  std::u16string label, help, text, resetText;
  int32_t kind = COMMAND_FIELD_GENERAL;
};

// The data pointer of both form callbacks. It lives on the stack of RunInput, which therefore has
// to wait for the close before it returns.
struct InputForm {
  WindowOutcome outcome;
  CEvalContext* context = nullptr;
  std::vector<InputVariable> variables;
  // Keeps the text of the last refusal alive after CommitInputField returned a pointer to it; the
  // next refusal overwrites it.
  std::u16string refusal;
};

void Hold(InputVariable* v, CalcValue* value) {
  AssignValueRef(&v->value, value);
}

// Takes over a heap text: copies it and frees the original. Null gives an empty string.
std::u16string TakeText(char16_t* text) {
  std::u16string s(text ? text : u"");
  MemFree(text);
  return s;
}

// A committed edit: the real of a number field, or the text parsed and evaluated and checked
// against the field's kind.
const char16_t* CommitInputField(void* data, int32_t index, const char16_t* text, const BcdReal* real) {
  // Returns null when the edit is accepted, else the message to show. A refused edit leaves the
  // field's earlier value held, and the calculator's variable is not written here in either case.
  auto* form = static_cast<InputForm*>(data);
  if (index < 0 || size_t(index) >= form->variables.size()) return nullptr;
  InputVariable& v = form->variables[size_t(index)];
  CalcValue* value = nullptr;
  if (real) {
    value = BcdToObject(real, 0, 1);
  } else {
    value = ParseAndEvaluate(text ? text : u"");
    // A value of the wrong type is replaced by an error, so it shares the path below with parse
    // and evaluation errors.
    if (!ValueIsError(value) && !FieldAccepts(v.kind, ValueTypeOf(value))) {
      ValueDestroyIfUnused(value);
      value = MakeError(ERROR_INVALID_INPUT);
    }
  }
  if (ValueIsError(value)) {
    const char16_t* message = ErrorMessage(ErrorCodeOf(value));
    ValueDestroyIfUnused(value);
    form->refusal = message ? message : u"";
    return form->refusal.c_str();
  }
  Hold(&v, value);
  return nullptr;
}

// Needed because data is the whole form here, while RecordOutcome expects a WindowOutcome.
void InputClosed(void* data, int32_t result) { RecordOutcome(&static_cast<InputForm*>(data)->outcome, result); }

// Has to run on each way out of RunInput once binding has begun, and after the last use of the
// entries, as those flagged CMD_RUNTIME are freed. Cleared pointers make a second call do nothing.
void ReleaseInput(InputForm* form) {
  for (InputVariable& v : form->variables) {
    if (v.value) ValueRelease(v.value);
    v.value = nullptr;
    if (v.entry && (v.entry->kindFlags & CMD_RUNTIME)) FreeRuntimeEntry(v.entry);
    v.entry = nullptr;
  }
}

// Binds one variable and reads its value; an error code, or 0.
uint8_t BindInputVariable(CEvalContext* context, CalcValue* node, InputVariable* v) {
  if (ValueTypeOf(node) == VALUE_NAME) {
    if (!ResolveName(context, node, &v->entry, 0, 0)) v->entry = nullptr;
    v->name = NameValueName(node);
    // Only a plain name can become a new user variable later; any other name that does not resolve
    // is refused now.
    if (!v->entry && (node->count || !IsPlainName(node))) return ERROR_INVALID_INPUT;
  } else if (ValueTypeOf(node) == VALUE_CALL && node->count == 0) {
    const CallNodeValue* call = AsCall(node);
    v->entry = call->entry;
    // A call node without an entry is looked up again by its name, which may have become known
    // since.
    if (!v->entry && call->name && !ResolveName(context, call->name, &v->entry, 0, 0)) v->entry = nullptr;
    if (v->entry)
      v->name = v->entry->name;
    else if (call->name && IsPlainName(call->name))
      v->name = NameValueName(call->name);
    else
      return ERROR_INVALID_INPUT;
  } else {
    return ERROR_INVALID_INPUT;
  }
  // A variable that cannot be stored into is refused before the form opens, not after the user has
  // filled it in.
  if (v->entry && !v->entry->store) return ERROR_INVALID_INPUT;
  v->kind = FieldKindOfName(v->name);
  if (v->entry && v->entry->run) {
    // A handler finds its context in the slot after its arguments; with none, that is the first
    // slot.
    CalcValue* slots[1] = {reinterpret_cast<CalcValue*>(context)};
    // A variable that holds nothing yet starts its field empty.
    CalcValue* value = v->entry->run(v->entry, slots, 0);
    if (ValueIsError(value))
      ValueDestroyIfUnused(value);
    else
      Hold(v, value);
  }
  // The variable as printed is the default label; RunInput overwrites it when the program gives
  // one.
  char16_t* printed = ObjectToText(node, -1, -1, -1);
  if (!printed) return ERROR_INSUFFICIENT_MEMORY;
  v->label = TakeText(printed);
  return 0;
}

// The k-th string of an optional text argument: 1 with the text, 0 when not given, −1 when not
// a string.
int32_t NthText(const std::vector<CalcValue*>& items, size_t k, std::u16string* out) {
  // A list shorter than the names, or a null item, counts as not given and leaves out as it was,
  // which keeps the default label.
  if (k >= items.size() || !items[k]) return 0;
  if (ValueTypeOf(items[k]) != VALUE_STRING) return -1;
  *out = TakeText(StringToHeapText(items[k]));
  return 1;
}

// Horizontal layout: 8 fields to a column of 312 pixels, more in two of 145, the second 160 over;
// a label its text's width + 6 (+ 10 for a default one), at most a third of the column.
void LayoutInputFields(std::vector<CommandFormField>* fields, const std::vector<uint8_t>& defaultLabels) {
  const size_t n = fields->size();
  const int32_t usable = n <= size_t(COMMAND_FORM_ROWS) ? SCREEN_WIDTH - 8 : SCREEN_WIDTH / 2 - 15;
  auto measure = GetCommandWindowServices().measureText;
  for (size_t i = 0; i < n; ++i) {
    CommandFormField& f = (*fields)[i];
    // Field 10 of 12 lands in column 1, row 2, at x = 164 with a width of 145.
    f.column = int32_t(i) / COMMAND_FORM_ROWS;
    f.row = int32_t(i) % COMMAND_FORM_ROWS;
    f.x = 4 + f.column * (SCREEN_WIDTH / 2);
    // In two columns a default label 40 pixels wide asks for 40 + 6 + 10 = 56 but gets 145 / 3 =
    // 48. Without a measuring service only the margins count.
    int32_t label = (measure ? measure(f.label) : 0) + 6 + (defaultLabels[i] ? 10 : 0);
    f.labelWidth = label < usable / 3 ? label : usable / 3;
    f.width = usable;
  }
}

}  // namespace

// Binds the variables, prepares the field texts, shows the form, waits for it to close and then
// stores the values. Returns 1 when accepted, 0 when not, or the error that stopped it.
CalcValue* RunInput(const CommandEntry*, CalcValue** args, int32_t count) {
  if (NoInteraction(args, count)) return MakeError(ERROR_NO_INPUT);
  CEvalContext* context = HandlerContext(args, count);
  std::vector<CalcValue*> names, labels, helps, resets;
  ArgumentItems(args[0], &names);
  if (names.empty() || names.size() > INPUT_MAX_FIELDS)
    return MakeError(ERROR_INVALID_INPUT);
  std::u16string title;
  const bool titled = count >= 2 && args[1];
  if (titled && ValueTypeOf(args[1]) != VALUE_STRING) return MakeError(ERROR_BAD_ARGUMENT_TYPE);
  if (titled) title = TakeText(StringToHeapText(args[1]));
  if (count >= 3 && args[2]) ArgumentItems(args[2], &labels);
  if (count >= 4 && args[3]) ArgumentItems(args[3], &helps);
  if (count >= 5 && args[4]) ArgumentItems(args[4], &resets);

  InputForm form;
  form.context = context;
  form.variables.resize(names.size());
  std::vector<CommandFormField> fields(names.size());
  std::vector<uint8_t> defaultLabels(names.size(), 0);
  uint8_t error = 0;
  for (size_t k = 0; k < names.size() && !error; ++k) {
    InputVariable& v = form.variables[k];
    error = BindInputVariable(context, names[k], &v);
    if (error) break;
    const int32_t labelGiven = NthText(labels, k, &v.label);
    const int32_t helpGiven = NthText(helps, k, &v.help);
    if (labelGiven < 0 || helpGiven < 0) {
      error = ERROR_BAD_ARGUMENT_TYPE;
      break;
    }
    defaultLabels[k] = labelGiven ? 0 : 1;
    // Built after the label is settled, so a label given by the program appears in the default
    // help as well.
    if (!helpGiven) {
      v.help = std::u16string(GetLangString(TEXT_ENTER_VALUE_FOR)) + v.label;
      if (v.help.size() > INPUT_HELP_UNITS) v.help.resize(INPUT_HELP_UNITS);
    }
    CommandFormField& f = fields[k];
    f.kind = v.kind;
    f.defaultLabel = defaultLabels[k];
    if (k < resets.size() && resets[k]) {
      // A reset value that is not a number resets to 0.
      if (!ObjectToBcd(resets[k], &f.reset)) f.reset = IntToBcdValue(0);
      // The reset value is turned back into an object only to print it; the text goes into the
      // form and the object is dropped.
      CalcValue* shown = BcdToObject(&f.reset, 0, 1);
      if (ValueIsError(shown)) {
        error = ERROR_INSUFFICIENT_MEMORY;
        break;
      }
      v.resetText = TakeText(ObjectToText(shown, -1, -1, -1));
      ValueDestroyIfUnused(shown);
      f.hasReset = 1;
    }
    // A real field is edited as a number and starts at 0 if its variable holds nothing numeric;
    // other kinds are edited as the printed text of their value.
    if (v.kind == COMMAND_FIELD_REAL) {
      if (!v.value || !ObjectToBcd(v.value, &f.real)) f.real = IntToBcdValue(0);
    } else if (v.value) {
      v.text = TakeText(ObjectToText(v.value, -1, -1, -1));
    }
  }
  if (error) {
    ReleaseInput(&form);
    return MakeError(error);
  }
  // A separate pass, so pointers are taken only after the last change to the strings they point
  // into. From here on form.variables must not be resized.
  for (size_t k = 0; k < names.size(); ++k) {
    InputVariable& v = form.variables[k];
    fields[k].label = v.label.c_str();
    fields[k].help = v.help.c_str();
    fields[k].text = v.text.c_str();
    fields[k].resetText = fields[k].hasReset ? v.resetText.c_str() : nullptr;
  }
  LayoutInputFields(&fields, defaultLabels);

  auto show = GetCommandWindowServices().showForm;
  if (!show) {
    ReleaseInput(&form);
    return MakeError(ERROR_NO_INPUT);
  }
  FlushQueue();
  if (Links().hideTerminal) Links().hideTerminal();
  // A reference, not a copy: it has to show what InputClosed writes during the wait.
  const WindowOutcome& outcome = form.outcome;
  if (!show(titled ? title.c_str() : nullptr, fields.data(), int32_t(fields.size()), fields.size() == 1,
            CommitInputField, InputClosed, &form)) {
    ReleaseInput(&form);
    return MakeError(ERROR_NO_INPUT);
  }
  AwaitOutcome(&form.outcome);
  CalcValue* result = nullptr;
  if (outcome.value) {
    // Every field in field order, through its store handler (a new name becomes a user variable).
    for (InputVariable& v : form.variables) {
      // A variable that was empty and got no edit is skipped. One with a value is stored again
      // even if the user left it unchanged.
      if (!v.value) continue;
      CalcValue* stored = nullptr;
      if (v.entry) {
        CalcValue* slots[1] = {reinterpret_cast<CalcValue*>(context)};
        stored = v.entry->store(v.entry, v.value, slots, 0);
      } else if (!StoreUserVariable(gCalcState, v.name.c_str(), v.value)) {
        stored = MakeError(ERROR_INSUFFICIENT_MEMORY);
      }
      // The first failure ends the loop; fields stored before it keep their new values.
      if (ValueIsError(stored)) {
        result = stored;
        break;
      }
    }
  }
  ReleaseInput(&form);
  return result ? result : IntToObject(outcome.value ? 1 : 0, 1);
}
