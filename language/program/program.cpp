/*
 * Compiles a program's text into a body, keeps a byte table of the names it offers, and runs its
 * top level and its functions. CompileProgram parses the text and has BuildTable write a new
 * table; unless a checked interface is unchanged, that table replaces the old one, the variables
 * get empty values and the top level runs. The table readers find entries by position, so they
 * depend on the order in which BuildTable writes them. Calls come in through CallUserFunction, and
 * RunFunctionInFrame turns the call's own evaluator frame into the function's scope.
 */
#include "language/program/program.h"

#include <bit>
#include <cstring>
#include <string_view>

#include "core/calcstate.h"
#include "core/langtext.h"
#include "core/memory.h"
#include "core/programs/appinstance.h"
#include "core/programs/programstore.h"
#include "core/startup/startupservices.h"
#include "language/cmds/handlers_operators.h"
#include "language/cmds/handlers_statements.h"
#include "language/compiledform.h"
#include "language/errors.h"
#include "language/interpreter/interpreter.h"
#include "language/parser/parser.h"
#include "numbers/containers.h"
#include "numbers/vars.h"

// The name table is read in place as UTF-16 text: the units are stored little-endian.
static_assert(std::endian::native == std::endian::little, "name table texts are read in place");

namespace {

// ---- Table bytes ----
uint32_t ReadU32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
void WriteU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void WriteU16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

// Byte offsets of the counts in the table header. The variable count takes four bytes and the
// others two each; a table built here leaves bytes 6 and 7 zero.
enum HeaderField : uint32_t { HEADER_VARIABLES = 0, HEADER_FUNCTIONS = 4, HEADER_VIEWS = 8, HEADER_KEYS = 10 };

// A name table being built: the same bytes as the record's.
struct TableBuffer {
  uint8_t* data = nullptr;
  uint32_t size = 0;
  uint32_t capacity = 0;
  // Stays set after a failed allocation and turns later appends into no-ops, so the builder runs
  // on without checks and CompileProgram tests it once at the end.
  bool failed = false;
};

// Makes room for more bytes past size but leaves size to the caller. On failure the old block
// stays in data, still to be freed by the owner of the table.
bool Reserve(TableBuffer* t, uint32_t more) {
  if (t->failed) return false;
  if (t->size + more <= t->capacity) return true;
  uint32_t capacity = t->size + more + NAME_TABLE_GROWTH_BYTES;
  auto* grown = static_cast<uint8_t*>(MemRealloc(t->data, capacity));
  if (!grown) {
    t->failed = true;
    return false;
  }
  t->data = grown;
  t->capacity = capacity;
  return true;
}

void StartTable(TableBuffer* t) {
  if (!Reserve(t, NAME_TABLE_HEADER_BYTES)) return;
  std::memset(t->data, 0, NAME_TABLE_HEADER_BYTES);
  t->size = NAME_TABLE_HEADER_BYTES;
}

// Writes the terminator too, and a null text as an empty one, so each call that succeeds adds
// exactly one text to the table.
void AppendUnits(TableBuffer* t, const char16_t* text) {
  for (const char16_t* p = text ? text : u""; ; ++p) {
    if (!Reserve(t, 2)) return;
    WriteU16(t->data + t->size, *p);
    t->size += 2;
    if (!*p) return;
  }
}

// One entry: kind character and name, then the second text.
void AppendEntry(TableBuffer* t, char16_t kind, const char16_t* name, const char16_t* second) {
  // An entry is two zero-terminated texts. An exported variable A becomes the units '1', 'A', 0,
  // 0, which is eight bytes. Entry i therefore starts at text 2 * i.
  if (!Reserve(t, 2)) return;
  WriteU16(t->data + t->size, kind);
  t->size += 2;
  AppendUnits(t, name);
  AppendUnits(t, second);
}

void CountEntry(TableBuffer* t, uint32_t field) {
  // After a failed append the entry may be incomplete, so it is not counted.
  if (t->failed) return;
  if (field == HEADER_VARIABLES)
    WriteU32(t->data, ReadU32(t->data) + 1);
  else
    WriteU16(t->data + field, static_cast<uint16_t>(ReadU16(t->data + field) + 1));
}

bool IsExportDeclaration(const CalcValue* v) {
  // The declaration is known by its handler. A call that has no entry is tested first and is not a
  // declaration.
  return ValueTypeOf(v) == VALUE_CALL && AsCall(v)->entry && AsCall(v)->entry->run == RunExport;
}

bool IsFunction(const CalcValue* v) { return ValueTypeOf(v) == VALUE_FUNCTION; }

// The top-level items of a body (program text always compiles to a block).
const CalcValue* const* BodyItems(const CalcValue* body, uint32_t* n) {
  // A missing or non-block body counts as zero items, so the callers' loops simply do nothing.
  if (!body || ValueTypeOf(body) != VALUE_BLOCK) {
    *n = 0;
    return nullptr;
  }
  *n = AsList(body)->itemCount;
  return AsList(body)->items;
}

// The name table of a body, in its five passes: exported variables, private variables, exported
// functions, views, keys.
void BuildTable(const CalcValue* body, TableBuffer* t) {
  StartTable(t);
  uint32_t n;
  const CalcValue* const* items = BodyItems(body, &n);
  // Each pass goes over all items to keep the groups together. Variables come first so that a
  // variable's entry number is also its slot in variableValues, and views follow variables and
  // functions, as ViewEntryText computes. A function that is exported and also has a view or a key
  // gets an entry in each of those groups.
  for (int pass = 0; pass < 5; ++pass) {
    for (uint32_t i = 0; i < n; ++i) {
      const CalcValue* v = items[i];
      switch (pass) {
        case 0:
        case 1: {
          if (!IsExportDeclaration(v)) break;
          // On a declaration call this flag tells an exported variable from a private one.
          bool exported = (v->typeByte & CALL_FLAG_RPN) != 0;
          if (exported != (pass == 0)) break;
          // The names are arguments 0, 2, 4 and so on; what stands between them is not part of the
          // interface.
          for (uint32_t a = 0; a < v->count; a += 2) {
            const CalcValue* name = AsCall(v)->args[a];
            if (ValueTypeOf(name) != VALUE_NAME) continue;
            AppendEntry(t, exported ? u'1' : u'0', NameValueName(name), u"");
            CountEntry(t, HEADER_VARIABLES);
          }
          break;
        }
        case 2:
          if (IsFunction(v) && (v->typeByte & FUNCTION_FLAG_EXPORTED)) {
            AppendEntry(t, u'1', FunctionDefinitionName(v, 0), u"");
            CountEntry(t, HEADER_FUNCTIONS);
          }
          break;
        case 3:
          if (IsFunction(v) && (v->typeByte & FUNCTION_FLAG_VIEW)) {
            // Name 0 is the function's own, names 1 to count are its parameters, and the view's
            // name follows them: for two parameters it is name 3. The second text holds the
            // function's name, by which the view is later run.
            AppendEntry(t, u'0', FunctionDefinitionName(v, v->count + 1u), FunctionDefinitionName(v, 0));
            CountEntry(t, HEADER_VIEWS);
          }
          break;
        default:
          if (IsFunction(v) && (v->typeByte & FUNCTION_FLAG_KEY)) {
            AppendEntry(t, u'1', FunctionDefinitionName(v, 0), u"");
            CountEntry(t, HEADER_KEYS);
          }
          break;
      }
    }
  }
}

void ReleaseVariables(ProgramRecord* program) {
  if (program->variableValues) ProgramReleaseVariables(program);
}

// The name table emptied together with the values that belonged to it.
void ClearInterface(ProgramRecord* program) {
  // The table holds the number of slots, so the values are released while that number can still be
  // read.
  ReleaseVariables(program);
  ProgramResetNameTable(program);
}

uint32_t ErrorLine(const char16_t* text, const char16_t* at) {
  uint32_t line = 1;
  for (const char16_t* p = text; p < at && *p; ++p)
    if (*p == u'\n') ++line;
  return line;
}

// The app context of the parse: the owner, or (a user program) any context, so that the text is
// read as program text.
const void* ParseContext(const ProgramRecord* program) {
  static const char userProgram = 0;
  return program->owner ? static_cast<const void*>(program->owner) : &userProgram;
}

// The index counts texts, not entries. The search starts at the header each time, and the result
// points into the table, so it is good until the table is rebuilt or reset. Null means no table, a
// negative index or one past the last text.
const uint8_t* TableText(const ProgramRecord* program, int32_t index) {
  if (!program->nameTable || index < 0) return nullptr;
  uint32_t at = NAME_TABLE_HEADER_BYTES;
  for (int32_t k = 0; at + 1 < program->nameTableSize; ++k) {
    if (k == index) return program->nameTable + at;
    while (at + 1 < program->nameTableSize && ReadU16(program->nameTable + at) != 0) at += 2;
    at += 2;
  }
  return nullptr;
}

// The program whose scope is nearest the top of the context, or null.
ProgramRecord* NearestProgram(CEvalContext* context) {
  // Goes from the innermost frame outward, so within a call from one program into another the
  // called program is found first.
  for (EvalWord* f = context ? context->topFrame : nullptr; f; f = CEvalContext::FrameAt(context, f)) {
    if (ValueTypeOf(FrameObject(f)) == VALUE_BLOCK && BlockProgram(f))
      return static_cast<ProgramRecord*>(const_cast<void*>(BlockProgram(f)));
  }
  return nullptr;
}

bool SameText(const char16_t* a, const char16_t* b, uint32_t length) {
  for (uint32_t i = 0; i < length; ++i)
    if (a[i] != b[i] || !a[i]) return false;
  // The first text need not be terminated at length, but the second has to end there: AB with
  // length 2 does not match ABC.
  return b[length] == 0;
}

bool SameName(const char16_t* a, const char16_t* b) {
  while (*a && *a == *b) ++a, ++b;
  return *a == *b;
}

// Reads the declarations in the body instead of the table, and takes exported and private
// variables alike.
bool DeclaresVariable(const CalcValue* body, const char16_t* name, uint32_t length) {
  uint32_t n;
  const CalcValue* const* items = BodyItems(body, &n);
  for (uint32_t i = 0; i < n; ++i) {
    if (!IsExportDeclaration(items[i])) continue;
    for (uint32_t a = 0; a < items[i]->count; a += 2) {
      const CalcValue* v = AsCall(items[i])->args[a];
      if (ValueTypeOf(v) == VALUE_NAME && SameText(name, NameValueName(v), length)) return true;
    }
  }
  return false;
}

bool TargetStorable(const CalcValue* target) {
  // The target has to be a call. One that is already bound to an entry needs a store handler; one
  // without an entry passes.
  if (ValueTypeOf(target) != VALUE_CALL) return false;
  const CallNodeValue* call = AsCall(target);
  return !call->entry || call->entry->store;  // a name is bound when it runs
}

}  // namespace

// ---- The record ----

void ProgramResetNameTable(ProgramRecord* program) {
  // A block that can hold the header is kept and reused.
  if (!program->nameTable || program->nameTableCapacity < NAME_TABLE_HEADER_BYTES) {
    auto* block = static_cast<uint8_t*>(MemRealloc(program->nameTable, NAME_TABLE_EMPTY_BLOCK_BYTES));
    if (!block) {
      // The old block stays with the record, but with size 0 the counts read as 0 and the text
      // lookup finds nothing.
      program->nameTableSize = 0;
      return;
    }
    program->nameTable = block;
    program->nameTableCapacity = NAME_TABLE_EMPTY_BLOCK_BYTES;
  }
  std::memset(program->nameTable, 0, NAME_TABLE_HEADER_BYTES);
  program->nameTableSize = NAME_TABLE_HEADER_BYTES;
}

// An app's program goes by its app's name, without the mark a built-in instance's name carries.
const char16_t* ProgramGetName(const ProgramRecord* program) {
  const CAppInstance* owner = program->owner;
  if (!owner) return program->name;
  return owner->name[0] == APP_BUILT_IN_MARK ? owner->name + 1 : owner->name;
}

const char16_t* ProgramGetSource(ProgramRecord* program) {
  // A program already marked as loaded that has no text returns null without another load.
  if (!program->source && !(program->flags & PROGRAM_FLAG_LOADED)) ProgramLoad(program);
  return program->source;
}

CalcValue** ProgramVariableSlot(ProgramRecord* program, uint32_t index) {
  if (!program->variableValues && !(program->flags & PROGRAM_FLAG_LOADED)) ProgramLoad(program);
  // The slot points into the variable array, which a compile can replace, so do not hold it across
  // CompileProgram.
  if (!program->variableValues || index >= NameTableVariableCount(program)) return nullptr;
  return &program->variableValues[index];
}

uint32_t NameTableVariableCount(const ProgramRecord* program) {
  // A table shorter than its header counts as empty here and in the next three readers, which
  // keeps them from reading past its end.
  return program->nameTable && program->nameTableSize >= NAME_TABLE_HEADER_BYTES ? ReadU32(program->nameTable) : 0;
}
uint32_t NameTableExportedFunctionCount(const ProgramRecord* program) {
  return program->nameTable && program->nameTableSize >= NAME_TABLE_HEADER_BYTES ? ReadU16(program->nameTable + HEADER_FUNCTIONS) : 0;
}
uint32_t NameTableViewCount(const ProgramRecord* program) {
  return program->nameTable && program->nameTableSize >= NAME_TABLE_HEADER_BYTES ? ReadU16(program->nameTable + HEADER_VIEWS) : 0;
}
uint32_t NameTableKeyCount(const ProgramRecord* program) {
  return program->nameTable && program->nameTableSize >= NAME_TABLE_HEADER_BYTES ? ReadU16(program->nameTable + HEADER_KEYS) : 0;
}
uint32_t NameTableEntryCount(const ProgramRecord* program) {
  return NameTableVariableCount(program) + NameTableExportedFunctionCount(program) + NameTableViewCount(program) +
         NameTableKeyCount(program);
}

const char16_t* ProgramGetLine(const ProgramRecord* program, int32_t n, int32_t k) {
  // With two texts to an entry, callers pass 2 * i as n and choose the marked name with k = 0 or
  // the second text with k = 1.
  return reinterpret_cast<const char16_t*>(TableText(program, n + k));
}

const char16_t* NameTableName(const ProgramRecord* program, uint32_t i) {
  if (i >= NameTableEntryCount(program)) return nullptr;
  const char16_t* text = ProgramGetLine(program, static_cast<int32_t>(2 * i), 0);
  // Steps over the kind character that AppendEntry put before the name.
  return text && *text ? text + 1 : nullptr;
}

bool NameTableEntryExported(const ProgramRecord* program, uint32_t i) {
  const char16_t* text = i < NameTableEntryCount(program) ? ProgramGetLine(program, static_cast<int32_t>(2 * i), 0) : nullptr;
  // Exported variables, exported functions and keys carry '1'; private variables and views carry
  // '0'.
  return text && *text == u'1';
}

namespace {
// Text k of view entry b's pair, null past the view count.
const char16_t* ViewEntryText(const ProgramRecord* program, uint32_t b, int32_t k) {
  if (b >= NameTableViewCount(program)) return nullptr;
  // With 2 variables and 3 exported functions, view 1 is entry 6, and its texts are numbers 12 and
  // 13.
  const uint32_t entry = NameTableVariableCount(program) + NameTableExportedFunctionCount(program) + b;
  return ProgramGetLine(program, static_cast<int32_t>(2 * entry), k);
}
}  // namespace

const char16_t* ProgramViewName(const ProgramRecord* program, uint32_t b) {
  const char16_t* text = ViewEntryText(program, b, 0);
  return text && *text ? text + 1 : nullptr;  // after the marker unit
}

const char16_t* ProgramViewFunctionName(const ProgramRecord* program, uint32_t b) {
  return ViewEntryText(program, b, 1);
}

const CalcValue* ProgramViewExport(ProgramRecord* program, uint32_t b) {
  const char16_t* name = ProgramViewFunctionName(program, b);
  if (!name || !*name) return nullptr;
  if (const CalcValue* exported = ProgramFindExport(program, name)) return exported;
  // A view's function need not be exported itself: the table names it only in its view entry.
  if (!program->body) ProgramLoad(program);
  uint32_t index = 0;
  // If the load left no body, there are no items to search and the result is null.
  return ProgramFindFunction(program, name, &index);
}

// ---- Compiling ----

int32_t CompileProgram(ProgramRecord* program, char16_t* text, int32_t keepOldSource, int32_t quiet,
                       int32_t checkInterface) {
  program->cachedSize = -1;
  // Drops the record's own reference. A function that is still running holds another one on its
  // body, taken in RunFunctionInFrame.
  if (program->body) ValueRelease(program->body);
  program->body = nullptr;
  // A recompile may pass the record's own text again; that buffer must not be freed before it is
  // parsed.
  if (!keepOldSource && program->source != text) MemFree(program->source);
  // From here the record owns the text. This comes before the parse, so text that fails to compile
  // is still kept as the source.
  program->source = text;
  // With checkInterface the old table and values stay for now, because the new table is compared
  // with them further down.
  if (!checkInterface) {
    ClearInterface(program);
    program->flags |= PROGRAM_FLAG_CHANGED;
  }
  // Null or empty text is a success with no body. Otherwise 1 means compiled, and 0 means a failed
  // parse or allocation.
  if (!text || !text[0]) return 1;

  const char16_t* errorAt = nullptr;
  CalcValue* body = ParseText(text, &errorAt, ParseContext(program), nullptr, nullptr, PARSE_ALGEBRAIC);
  if (!body || ValueIsError(body)) {
    // The code is copied out first because the error value is given up two lines below. No value
    // at all is taken as lack of memory.
    const uint8_t code = body ? ErrorCodeOf(body) : ERROR_INSUFFICIENT_MEMORY;
    // Text that does not parse offers no names, so the interface is emptied even under
    // checkInterface.
    ClearInterface(program);
    if (body) ValueDestroyIfUnused(body);
    if (!quiet && gCalcState) {
      // Text beyond a size limit is no syntax error: its own message says so.
      const bool limit = code == ERROR_INSUFFICIENT_MEMORY;
      // The message is not shown from inside the compile but left to the per-turn hook. Its
      // argument is an error code for one hook and a line number for the other.
      gCalcState->perTurnHook = limit ? ShowProgramCompileError : ShowProgramSyntaxError;
      gCalcState->hookArgument = limit ? code : ErrorLine(text, errorAt ? errorAt : text);
    }
    return 0;
  }
  // This reference belongs to program->body and is the one released at the next compile.
  ValueAddRef(body);
  program->body = body;

  TableBuffer table;
  BuildTable(body, &table);
  // The record has not taken the table yet, so a partial one is freed here.
  if (table.failed) {
    MemFree(table.data);
    ClearInterface(program);
    return 0;
  }
  // The comparison covers counts, kinds, names and their order. Editing only the statements of a
  // function leaves the bytes equal. Swapping two variables does not, and it must not, because
  // values are found by position.
  if (checkInterface && program->nameTable && table.size == program->nameTableSize &&
      std::memcmp(table.data, program->nameTable, table.size) == 0) {
    // The same interface: the variables keep their values and nothing runs.
    MemFree(table.data);
    return 1;
  }
  // The old values go before the old table, which knows how many there are. After that the record
  // owns the new table's block.
  ReleaseVariables(program);
  MemFree(program->nameTable);
  program->nameTable = table.data;
  program->nameTableSize = table.size;
  program->nameTableCapacity = table.capacity;
  program->flags |= PROGRAM_FLAG_CHANGED;

  uint32_t variables = NameTableVariableCount(program);
  if (variables) {
    program->variableValues = static_cast<CalcValue**>(MemAlloc(sizeof(CalcValue*) * variables));
    if (!program->variableValues) {
      // Without slots the table must not go on listing variables.
      ClearInterface(program);
      return 0;
    }
    // Each slot gets a value before the top level runs, so no statement meets an unset pointer.
    for (uint32_t i = 0; i < variables; ++i) program->variableValues[i] = EmptyValue();
  }
  EvaluateProgramTopLevel(program);
  // Saving waits until the top level has run. A record not yet marked as loaded is not saved here.
  if ((program->flags & PROGRAM_FLAG_LOADED) && (program->flags & PROGRAM_FLAG_CHANGED)) ProgramSave(program);
  return 1;
}

// ---- Running ----

void EvaluateProgramTopLevel(ProgramRecord* program) {
  if (!program->body) return;
  // A context of its own keeps this run apart from an evaluation that may be in progress.
  CEvalContext context;
  CEvalContext::Init(&context);
  if (ValueTypeOf(program->body) == VALUE_BLOCK && CEvalContext::PushFrame(&context, program->body, 0, nullptr)) {
    // The scope must know its program before the first statement runs, so that names in it can be
    // found among the program's variables and functions.
    context.topFrame[FRAME_BINDING] = reinterpret_cast<EvalWord>(program);
    // The constant 0 handed to the scope starts its statements.
    CalcValue* result = Evaluate(EmptyValue(), &context);
    // The top level runs for its effects; its result is thrown away.
    ValueDestroyIfUnused(result);
  }
  CEvalContext::Destroy(&context);
}

// The first match wins. The index is the position among all top-level items, not among the
// functions, which is the numbering CallUserFunction expects in entry->parameter. Without a match
// it is left untouched.
const CalcValue* ProgramFindFunction(const ProgramRecord* program, const char16_t* name, uint32_t* index) {
  uint32_t n;
  const CalcValue* const* items = BodyItems(program->body, &n);
  for (uint32_t i = 0; i < n; ++i) {
    const CalcValue* v = items[i];
    // The function's own name comes first among its names.
    if (IsFunction(v) && *name == *AsFunction(v)->names && SameName(name, AsFunction(v)->names)) {
      *index = i;
      return v;
    }
  }
  return nullptr;
}

// Tells what a name stands for at this point. The result packs two argument counts, the least in
// the low byte and the most in the next: a function of two parameters gives 2 * 257 = 0x0202, and
// a variable 0x0200 for none to two. Locals hide functions, functions come before declared
// variables, and -1 means unknown.
int32_t ProgramIdentifierClass(const char16_t* name, uint32_t length, void* userData) {
  auto* context = static_cast<CEvalContext*>(userData);
  // The buffer below holds 32 units and a terminator, so a longer name is cut to fit.
  if (length > 32) length = 32;
  char16_t text[33];
  std::memcpy(text, name, length * sizeof(char16_t));
  text[length] = 0;
  constexpr int32_t ZERO_TO_TWO = 2 << 8;
  if (context && FindLocalSlot(context, text)) return ZERO_TO_TWO;
  ProgramRecord* program = NearestProgram(context);
  if (!program || !program->body) return -1;
  uint32_t index;
  if (const CalcValue* f = ProgramFindFunction(program, text, &index)) return f->count * 257;
  if (DeclaresVariable(program->body, text, length)) return ZERO_TO_TWO;
  return -1;
}

// Searches depth first and returns the assignment itself, not its target, or null if there is
// none. The result is part of v and carries no reference of its own.
const CalcValue* FindUnstorableAssignment(const CalcValue* v) {
  switch (ValueTypeOf(v)) {
    case VALUE_LIST:
    case VALUE_BLOCK:
      for (uint32_t i = 0; i < AsList(v)->itemCount; ++i)
        if (const CalcValue* hit = FindUnstorableAssignment(AsList(v)->items[i])) return hit;
      return nullptr;
    case VALUE_CALL: {
      const CallNodeValue* call = AsCall(v);
      if (call->entry && v->count == 2) {
        // The two forms keep their target on opposite sides: argument 0 for the assignment,
        // argument 1 for the store arrow.
        if (call->entry->run == RunAssign && !TargetStorable(call->args[0])) return v;
        if (call->entry->run == RunStoreArrow && !TargetStorable(call->args[1])) return v;
      }
      // An assignment with a good target can still hold a bad one deeper down, so its arguments
      // are searched too.
      for (uint32_t i = 0; i < v->count; ++i)
        if (call->args[i])
          if (const CalcValue* hit = FindUnstorableAssignment(call->args[i])) return hit;
      return nullptr;
    }
    case VALUE_UNITS:
      return FindUnstorableAssignment(AsUnits(v)->value);
    case VALUE_FUNCTION:
      return FindUnstorableAssignment(AsFunction(v)->body);
    default:
      return nullptr;
  }
}

// The entry carries the program as its owner and the function's item position as its parameter.
CalcValue* CallUserFunction(const CommandEntry* entry, CalcValue** args, int32_t count) {
  auto* program = static_cast<ProgramRecord*>(const_cast<void*>(entry->owner));
  uint32_t n;
  const CalcValue* const* items = BodyItems(program ? program->body : nullptr, &n);
  auto index = static_cast<uint32_t>(entry->parameter);
  // The position is checked against the body as it is now, since a recompile can leave fewer items
  // or put something else there. A missing program has no items and ends here as well.
  if (index >= n || !IsFunction(items[index])) return MakeError(ERROR_INVALID_INPUT);
  return RunFunctionInFrame(HandlerContext(args, count), items[index], program, args, count);
}

// Puts the function's body into the frame that held the call and returns the context's
// continuation instead of a result. What can fail is done first, so an error return leaves the
// frame as it was.
CalcValue* RunFunctionInFrame(CEvalContext* context, const CalcValue* function, ProgramRecord* program,
                              CalcValue** args, int32_t count) {
  // The argument count has to match exactly; there are no optional parameters.
  if (count < 0 || function->count != count) return MakeError(ERROR_INVALID_INPUT);
  EvalWord* frame = context->topFrame;
  auto k = static_cast<uint32_t>(count);
  CalcValue** values = nullptr;
  if (k) {
    // The parameter names follow one another in the definition as the group keeps them: they are
    // copied once, after the values in the same block.
    const char16_t* first = FunctionDefinitionName(function, 1);
    const char16_t* end = first;
    // Counts each name with its terminator: A and BC take 2 + 3 = 5 units.
    for (uint32_t i = 0; i < k; ++i) end += std::char_traits<char16_t>::length(end) + 1;
    const size_t units = static_cast<size_t>(end - first);
    // One block holds k pointers and then the names. For A and BC with 8-byte pointers that is 16
    // + 10 = 26 bytes. Putting the pointers first keeps them aligned.
    values = static_cast<CalcValue**>(MemAlloc(sizeof(CalcValue*) * k + sizeof(char16_t) * units));
    if (!values) return MakeError(ERROR_INSUFFICIENT_MEMORY);
    // The names are copied because a recompile may drop the definition while this scope still
    // runs; the body alone gets its own reference.
    std::memcpy(values + k, first, units * sizeof(char16_t));
    // The frame's references to the arguments move into the group.
    for (uint32_t i = 0; i < k; ++i) values[i] = args[i] ? args[i] : EmptyValue();
  }
  // The entry is fetched while the call is still in the frame. It may be the one CallUserFunction
  // was given, which has already taken the program and the position from it.
  const CommandEntry* entry = FrameEntry(frame);
  if (entry && (entry->kindFlags & CMD_RUNTIME)) FreeRuntimeEntry(entry);
  CalcValue* call = FrameObject(frame);
  CalcValue* body = AsFunction(function)->body;
  // The new reference is taken before the call is released, so the frame does not hold an object
  // it has no claim to.
  ValueAddRef(body);
  frame[FRAME_OBJECT] = body;
  ValueRelease(call);
  frame[FRAME_BINDING] = reinterpret_cast<EvalWord>(program);
  // Starts at the first statement, with one group of locals if there are parameters and none
  // otherwise.
  SetBlockProgress(frame, 0, k ? 1 : 0);
  int32_t at = FrameIndex(context, frame);
  FunctionScopeEntered(context, at);
  if (k) {
    EvalWord* group = FrameArgs(frame);
    // Three words describe the group: the count with its flag, the names and the values. They go
    // where the arguments stood, so those had to be moved out beforehand. The flag records that
    // names and values share one block.
    group[0] = reinterpret_cast<EvalWord>(static_cast<uintptr_t>(k) | LOCAL_GROUP_ONE_BLOCK);
    group[1] = reinterpret_cast<EvalWord>(values + k);
    group[2] = reinterpret_cast<EvalWord>(values);
  }
  // Cuts the stack right behind the scope. With five arguments or with one, three words remain for
  // the group.
  context->used = at + EVAL_FRAME_HEADER + (k ? 3 : 0);
  context->nearestBlock = at;
  context->continuation.next = EmptyValue();
  return &context->continuation.head;
}

// Returns 1 if the program has text that does not compile, and 0 if it compiles, has no text or is
// null.
int32_t ReportProgramSyntaxError(ProgramRecord* program) {
  if (!program) return 0;
  ProgramLoad(program);
  if (program->body || !program->source || !program->source[0]) return 0;
  // Loading compiled it quietly; again aloud, keeping the text and the interface as they are.
  CompileProgram(program, program->source, 1, 0, 1);
  return program->body ? 0 : 1;
}

// Runs as the per-turn hook. It takes itself out before showing the message, so a later turn does
// not show it again.
void ShowProgramCompileError(uintptr_t code) {
  if (gCalcState) {
    gCalcState->perTurnHook = nullptr;
    gCalcState->hookArgument = 0;
  }
  ShowError(static_cast<uint8_t>(code));
}

void ShowProgramSyntaxError(uintptr_t line) {
  // One turn only; every line is shown, however long the program.
  if (gCalcState) {
    gCalcState->perTurnHook = nullptr;
    gCalcState->hookArgument = 0;
  }
  // Without a message box service the hook is still cleared and nothing is shown.
  if (!Startup().showTextMessageBox) return;
  const char16_t* label = GetLangString(LANG_PROGRAM_SYNTAX_ERROR);
  // Room for 80 units of label, a space, 12 digits and the terminator, 94 in all.
  char16_t text[96];
  size_t n = 0;
  for (const char16_t* p = label ? label : u""; *p && n < 80; ++p) text[n++] = *p;
  text[n++] = u' ';
  char16_t digits[12];
  size_t d = 0;
  uintptr_t v = line;
  // Digits are stored lowest first and then read back: 120 is stored as 0, 2, 1.
  do {
    digits[d++] = static_cast<char16_t>(u'0' + v % 10);
    v /= 10;
  } while (v && d < sizeof digits / sizeof digits[0]);
  while (d) text[n++] = digits[--d];
  text[n] = 0;
  Startup().showTextMessageBox(text);
}
