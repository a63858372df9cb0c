#include "language/interpreter/debugger.h"

#include <cstring>
#include <string_view>

#include "core/memory.h"
#include "language/compiledform.h"
#include "language/interpreter/interpreter.h"
#include "language/printer/printer.h"
#include "language/program/programrecord.h"
#include "numbers/containers.h"
#include "numbers/valuetree.h"
#include "numbers/vars.h"

namespace {

DebuggerWindowRoutine g_window = nullptr;

// A block of zero-terminated names (MemAlloc family) and how many it holds.
struct NameBlock {
  char16_t* text = nullptr;
  uint32_t used = 0;
  uint32_t capacity = 0;
  uint32_t count = 0;
};

size_t Units(const char16_t* s) { return std::char_traits<char16_t>::length(s); }

const char16_t* NameAt(const char16_t* block, uint32_t count, uint32_t k) {
  const char16_t* at = block;
  for (uint32_t i = 0; i < k && i < count; ++i) at += Units(at) + 1;
  return at;
}

bool Listed(const char16_t* const* names, int32_t n, const char16_t* name) {
  for (int32_t i = 0; i < n; ++i)
    if (std::u16string_view(names[i]) == name) return true;
  return false;
}

// Statements that Skip steps into rather than over.
bool IsBlockOrControl(const CalcValue* statement) {
  if (!statement) return false;
  if (ValueTypeOf(statement) == VALUE_BLOCK) return true;
  if (ValueTypeOf(statement) != VALUE_CALL) return false;
  const CommandEntry* entry = AsCall(statement)->entry;
  if (!entry || !entry->name) return false;
  static constexpr std::u16string_view CONTROL[] = {u"IF",     u"WHILE", u"FOR",      u"UNTIL", u"IFERR",
                                                    u"RETURN", u"BREAK", u"CONTINUE", u"KILL"};
  for (std::u16string_view c : CONTROL)
    if (c == entry->name) return true;
  return false;
}

// The value a watched name reads as, without running code: locals, program, user and app
// variables and the built-in variables (home variables, settings). Functions give null.
CalcValue* ReadVariable(CEvalContext* context, const char16_t* name) {
  CalcValue* nameValue = NewNameValue(name, -1);
  if (!nameValue || ValueIsError(nameValue)) return nullptr;
  const CommandEntry* entry = nullptr;
  bool bound = ResolveName(context, nameValue, &entry, 1, 1) != 0;
  ValueDestroyIfUnused(nameValue);
  if (!bound) entry = IsReservedName(name);
  if (!entry) return nullptr;
  CalcValue* value = nullptr;
  // A function's entry has no store handler: calling it would run its body at the stop.
  if (entry->store && entry->run) {
    CalcValue* args[2] = {reinterpret_cast<CalcValue*>(context), nullptr};
    value = RunCommand(entry, args, 0);
  }
  if (entry->kindFlags & CMD_RUNTIME) FreeRuntimeEntry(entry);
  return value;
}

char16_t* ValueText(CEvalContext* context, const char16_t* name) {
  CalcValue* value = ReadVariable(context, name);
  if (!value) return nullptr;
  char16_t* text = nullptr;
  if (!ValueIsError(value) && ValueTypeOf(value) <= VALUE_FUNCTION) text = ObjectToText(value, -1, -1, -1);
  ValueDestroyIfUnused(value);
  return text;
}

// The program function whose body the nearest program-scope block frame runs.
const char16_t* FunctionName(CEvalContext* context) {
  for (EvalWord* f = context->topFrame; f; f = CEvalContext::FrameAt(context, f)) {
    if (ValueTypeOf(FrameObject(f)) != VALUE_BLOCK || !BlockProgram(f)) continue;
    const auto* program = static_cast<const ProgramRecord*>(BlockProgram(f));
    const CalcValue* body = program->body;
    if (!body || ValueTypeOf(body) != VALUE_BLOCK) return nullptr;
    const auto* items = AsList(body);
    for (uint32_t i = 0; i < items->itemCount; ++i) {
      const CalcValue* item = items->items[i];
      if (item && ValueTypeOf(item) == VALUE_FUNCTION && AsFunction(item)->body == FrameObject(f))
        return FunctionDefinitionName(item, 0);
    }
    return nullptr;
  }
  return nullptr;
}

// The statement after the stop in the top block frame (whose index has moved past the stop).
const CalcValue* NextStatement(CEvalContext* context) {
  EvalWord* top = context->topFrame;
  if (!top || ValueTypeOf(FrameObject(top)) != VALUE_BLOCK) return nullptr;
  const auto* block = AsList(FrameObject(top));
  uint32_t index = BlockStatementIndex(top);
  return index < block->itemCount ? block->items[index] : nullptr;
}

}  // namespace

void SetDebuggerWindow(DebuggerWindowRoutine routine) { g_window = routine; }
DebuggerWindowRoutine CurrentDebuggerWindow() { return g_window; }

void ApplyDebuggerKey(CEvalContext* context, uint8_t key) {
  switch (key) {
    case DEBUGGER_KEY_SKIP:
      if (EvalWord* top = context->topFrame; top && ValueTypeOf(FrameObject(top)) == VALUE_BLOCK)
        SetBlockProgress(top, BlockStatementIndex(top), BlockFlags(top) | BLOCK_FLAG_STOP_NEXT);
      if (!(context->flags & EVAL_FLAG_STOP_AT_BLOCK)) context->stepFlag = 0;
      break;
    case DEBUGGER_KEY_STOP:
      context->flags |= EVAL_FLAG_DEBUG_STOPPED;
      break;
    case DEBUGGER_KEY_CONT:
      // A Skip's mark on an enclosing block would turn stepping on again before the next DEBUG.
      context->stepFlag = 0;
      for (EvalWord* f = context->topFrame; f; f = CEvalContext::FrameAt(context, f))
        if (ValueTypeOf(FrameObject(f)) == VALUE_BLOCK)
          SetBlockProgress(f, BlockStatementIndex(f), BlockFlags(f) & ~BLOCK_FLAG_STOP_NEXT);
      break;
    default:  // Step goes on as it is; Vars never ends a stop
      break;
  }
}

int OpenDebugger(CEvalContext* context, const CalcValue* statement) {
  if (!g_window || !context) return 0;
  DebuggerStop stop{};
  stop.context = context;

  // This statement's names; behind the previous stop's they are the watched list.
  NameBlock current;
  CollectNames(statement, &current.text, &current.used, &current.capacity, &current.count, 0, nullptr, 0);
  const char16_t* watched[DEBUGGER_WATCH_LIMIT];
  int32_t watchedCount = 0;
  for (uint32_t i = 0; i < context->previousNamesCount && context->previousNames && watchedCount < DEBUGGER_WATCH_LIMIT;
       ++i)
    watched[watchedCount++] = NameAt(context->previousNames, context->previousNamesCount, i);
  for (uint32_t i = 0; i < current.count && watchedCount < DEBUGGER_WATCH_LIMIT; ++i) {
    const char16_t* name = NameAt(current.text, current.count, i);
    if (!Listed(watched, watchedCount, name)) watched[watchedCount++] = name;
  }
  char16_t* texts[DEBUGGER_WATCH_LIMIT] = {};
  for (int32_t i = 0; i < watchedCount; ++i) {
    texts[i] = ValueText(context, watched[i]);
    if (!texts[i]) continue;
    stop.watchedNames[stop.watchedCount] = watched[i];
    stop.valueTexts[stop.watchedCount++] = texts[i];
  }

  char16_t* statementText = ObjectToText(statement, -1, -1, -1);
  stop.statementText = statementText ? statementText : u"";
  const CalcValue* next = NextStatement(context);
  char16_t* nextText = next ? ObjectToText(next, -1, -1, -1) : nullptr;
  stop.nextText = nextText;
  stop.functionName = FunctionName(context);
  if (IsBlockOrControl(statement))
    context->flags |= EVAL_FLAG_STOP_AT_BLOCK;
  else
    context->flags &= ~EVAL_FLAG_STOP_AT_BLOCK;

  // The nested loop's exit byte is the stop's own; the context's low byte mirrors it.
  uint8_t exit = 0;
  context->flags &= ~(EVAL_FLAG_DEBUG_STOPPED | EVAL_FLAG_DEBUG_EXIT_MASK);
  g_window(&stop, &exit);
  context->flags = (context->flags & ~EVAL_FLAG_DEBUG_EXIT_MASK) | exit;
  ApplyDebuggerKey(context, exit);

  for (char16_t* t : texts) MemFree(t);
  MemFree(statementText);
  MemFree(nextText);
  // The names of this statement stay with the context for the next stop.
  MemFree(context->previousNames);
  context->previousNames = current.text;
  context->previousNamesCount = current.count;
  return (context->flags & EVAL_FLAG_DEBUG_STOPPED) ? 1 : 0;
}
