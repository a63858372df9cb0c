// The names of running programs: the locals of the block frames and the functions and variables
// of a program record, bound to run-time entries for the interpreter's name resolution.
#include <cstring>
#include <string_view>

#include "core/exammode.h"
#include "core/programs/programstore.h"
#include "language/compiledform.h"
#include "language/indexed/indexed.h"
#include "language/interpreter/evalcontext.h"
#include "language/program/program.h"
#include "numbers/vars.h"

namespace {

bool SameName(const char16_t* a, const char16_t* b) {
  while (*a && *a == *b) ++a, ++b;
  return *a == *b;
}

// Calls visit(name, slot) for each local in FindLocalSlot's order until it answers true; that slot.
template <class Visit>
CalcValue** WalkLocals(CEvalContext* context, Visit visit) {
  for (EvalWord* f = context ? context->topFrame : nullptr; f; f = CEvalContext::FrameAt(context, f)) {
    if (ValueTypeOf(FrameObject(f)) != VALUE_BLOCK) continue;
    uint32_t groups = BlockFlags(f) & BLOCK_FLAG_GROUPS_MASK;
    for (uint32_t g = groups; g-- > 0;) {
      EvalWord* group = FrameArgs(f) + 3 * g;
      uint32_t n = LocalGroupCount(group);
      const auto* names = reinterpret_cast<const char16_t*>(group[1]);
      auto** values = reinterpret_cast<CalcValue**>(group[2]);
      for (uint32_t i = 0; i < n; ++i) {
        size_t length = std::char_traits<char16_t>::length(names);
        if (visit(names, &values[i])) return &values[i];
        names += length + 1;
      }
    }
    if (BlockProgram(f)) break;
  }
  return nullptr;
}

}  // namespace

CalcValue** FindLocalSlot(CEvalContext* context, const char16_t* name) {
  // Most names differ in their first unit: that is compared before the rest.
  return WalkLocals(context, [name](const char16_t* n, CalcValue**) { return *n == *name && SameName(n, name); });
}

CalcValue** LocalSlotAt(CEvalContext* context, int32_t index, const char16_t** name) {
  if (name) *name = nullptr;
  if (index < 0) return nullptr;
  return WalkLocals(context, [&](const char16_t* n, CalcValue**) {
    if (index-- != 0) return false;
    if (name) *name = n;
    return true;
  });
}

int32_t LocalCount(CEvalContext* context) {
  int32_t n = 0;
  WalkLocals(context, [&](const char16_t*, CalcValue**) { return ++n, false; });
  return n;
}

CalcValue** PlainLocalSlot(CEvalContext* context, const CalcValue* call) {
  if (!context || ValueTypeOf(call) != VALUE_CALL || call->count != 0) return nullptr;
  const CallNodeValue* node = AsCall(call);
  const CalcValue* name = node->name;
  if (node->entry || !name || ValueTypeOf(name) != VALUE_NAME || name->count != 0) return nullptr;
  const char16_t* text = NameValueName(name);
  // A name node finds the same local again until the locals change; the text is compared as
  // well, since a node freed and made again may have the same address.
  LocalCacheEntry& cached = context->localCache[(reinterpret_cast<uintptr_t>(name) >> 4) % LOCAL_CACHE_ENTRIES];
  if (cached.name == name && cached.epoch == context->localsEpoch && SameName(cached.text, text)) return cached.slot;
  const char16_t* found = nullptr;
  CalcValue** slot = WalkLocals(context, [text, &found](const char16_t* n, CalcValue**) {
    if (*n != *text || !SameName(n, text)) return false;
    found = n;
    return true;
  });
  if (slot) cached = LocalCacheEntry{name, found, slot, context->localsEpoch};
  return slot;
}

void BindLocalEntry(CommandEntry* entry, CalcValue** slot) {
  *entry = CommandEntry{};
  entry->name = u"";
  entry->run = LocalVarRun;
  entry->store = LocalVarStore;
  entry->maxArgs = 16;
  entry->owner = slot;
}

bool ResolveLocal(CEvalContext* context, const CalcValue* name, const CommandEntry** out) {
  const char16_t* text = NameValueName(name);
  CalcValue** slot = FindLocalSlot(context, text);
  if (!slot) return false;
  CommandEntry* entry = NewDynamicEntry(text, LocalVarRun, LocalVarStore, 0, 16, 0, 0);
  if (!entry) return false;
  entry->owner = slot;
  *out = entry;
  return true;
}

bool LookupProgramName(ProgramRecord* program, const char16_t* name, const CommandEntry** out, int32_t mode,
                       int32_t skipFunctions) {
  if (!program || IsDisabledByExamMode(EXAM_FEATURE_PROGRAMS)) return false;
  // The name table is read only when the body is not there yet or the name is no function.
  int32_t index = program->body ? -2 : ProgramFindExportEntry(program, name);
  // The body comes with the program; its functions are looked for only once it is there.
  if (!program->body && index >= 0 && !(program->flags & PROGRAM_FLAG_LOADED)) ProgramLoad(program);
  if (!skipFunctions) {
    uint32_t item;
    const CalcValue* function = ProgramFindFunction(program, name, &item);
    if (function && (mode != 2 || (function->typeByte & FUNCTION_FLAG_EXPORTED))) {
      CommandEntry* entry = NewDynamicEntry(FunctionDefinitionName(function, 0), CallUserFunction, nullptr,
                                            function->count, function->count, static_cast<int32_t>(item), 0);
      if (!entry) return false;
      entry->owner = program;
      *out = entry;
      return true;
    }
  }
  if (index == -2) index = ProgramFindExportEntry(program, name);
  if (index < 0 || static_cast<uint32_t>(index) >= NameTableVariableCount(program)) return false;
  if (mode == 2 && !NameTableEntryExported(program, static_cast<uint32_t>(index))) return false;
  CommandEntry* entry = NewDynamicEntry(NameTableName(program, static_cast<uint32_t>(index)), ProgramVarRun,
                                        ProgramVarStore, 0, 16, index, 0);
  if (!entry) return false;
  entry->owner = program;
  *out = entry;
  return true;
}
