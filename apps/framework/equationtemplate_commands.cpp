// CHECK, UNCHECK and ISCHECK, the definition variables and their derivative rule.
#include "apps/framework/equationtemplate.h"

#include <string_view>

#include "apps/framework/implicit/relationconditions.h"
#include "core/memory.h"
#include "language/cmds/commandtable.h"
#include "language/cmds/graphicsargs.h"
#include "language/compiledform.h"
#include "language/errors.h"
#include "language/interpreter/evalcontext.h"
#include "language/interpreter/interpreter.h"
#include "language/parser/parser.h"
#include "language/printer/printservices.h"
#include "numbers/containers.h"
#include "numbers/valueconversions.h"
#include "numbers/valuetree.h"

namespace {

constexpr uint32_t RELATION_APP_INDEX = 17;

constexpr uint8_t ERROR_OUT_OF_BOUNDS = 18;

// A command entry carries its app instance as a const pointer. The const is cast away because the
// commands write to that instance's state.
CAppInstance* OwnerOf(const CommandEntry* entry) {
  return entry ? static_cast<CAppInstance*>(const_cast<void*>(entry->owner)) : nullptr;
}

// The entry that the argument n of CHECK, UNCHECK or ISCHECK names: n - 1 for 1 to 10, 9 for 0;
// -1 when the argument is no integer from 0 to 10.
int32_t CommandEntryIndex(CalcValue** args, int32_t count) {
  // Both 0 and 10 give index 9: 0 by the special case, 10 as 10 - 1. The count is tested first
  // because args[0] may not exist.
  int32_t n = 0;
  if (count < 1 || !args[0] || !ObjectToInt(args[0], &n, false) || n < 0 || n > 10) return -1;
  return n == 0 ? 9 : n - 1;
}

// Common start of the three commands: the instance with its state taken for writing and the entry
// index, or an error.
CalcValue* CommandStart(const CommandEntry* entry, CalcValue** args, int32_t count, CAppInstance** instance,
                        int32_t* index) {
  *instance = OwnerOf(entry);
  // The layout is tested before anything else, since IsEntryOfApp reads the layout without a null
  // check once this start has succeeded.
  if (!EquationLayoutOf(*instance)) return MakeError(ERROR_INVALID_INPUT);
  *index = CommandEntryIndex(args, count);
  if (*index < 0) return MakeError(ERROR_OUT_OF_BOUNDS);
  // The state is taken for writing even for ISCHECK, which just reads it, so ISCHECK can report a
  // memory error too.
  if (!CAppInstance::StateForWrite(*instance)) return MakeError(ERROR_INSUFFICIENT_MEMORY);
  return nullptr;
}

// The index from CommandStart runs from 0 to 9 whatever the app. An app with 5 entries therefore
// refuses index 6 here. The instance must have a layout.
bool IsEntryOfApp(const CAppInstance* instance, int32_t index) {
  return index < EquationLayoutOf(instance)->entries;
}

// The lookup runs once and its result is kept, a null included, so callers test for null before
// comparing.
const CommandEntry* ColorEntry() {
  static const CommandEntry* entry = FindCommandEntry(u"COLOR", IdentifierTable());
  return entry;
}

// Where a definition variable lives in its app's state. FindDefinition fills it, and the fields
// may be read only after it has returned true.
struct DefinitionPlace {
  CAppInstance* instance;
  const EquationAppLayout* layout;
  void* state;
  int32_t entry;
  uint32_t slot;    // byte of the DefinitionSlot
  uint32_t colour;  // byte of the colour word
};

// Unpacks the entry's parameter, which holds the entry number and the word offsets of slot and
// colour; a word is 4 bytes. The state is fetched last, so a parameter that fails the range check
// does not cause the state to be taken for writing.
bool FindDefinition(const CommandEntry* entry, DefinitionPlace* place, bool write) {
  place->instance = OwnerOf(entry);
  place->layout = EquationLayoutOf(place->instance);
  if (!place->layout) return false;
  place->entry = static_cast<int32_t>(DefinitionEntryOf(entry->parameter));
  place->slot = 4 * DefinitionSlotWord(entry->parameter);
  place->colour = 4 * DefinitionColourWord(entry->parameter);
  // Offset of the last expression of the last entry. With 10 entries of 2 expressions that is
  // entry 9, expression 1; a slot beyond it lies outside the table.
  uint32_t lastSlot = EquationSlotOffset(place->layout, place->layout->entries - 1, place->layout->expressions - 1);
  if (place->entry >= place->layout->entries || place->slot < place->layout->slots || place->slot > lastSlot)
    return false;
  place->state = write ? CAppInstance::StateForWrite(place->instance) : CAppInstance::State(place->instance);
  return place->state != nullptr;
}

// Slots lie entry by entry, so the slot's number modulo the expressions per entry gives the
// expression. With two per entry, slot 5 gives 5 % 2 = 1, the second expression of entry 2.
int32_t ExpressionOf(const DefinitionPlace& place) {
  return static_cast<int32_t>((place.slot - place.layout->slots) / EQ_SLOT_BYTES) % place.layout->expressions;
}

// The slot's value (parsed on first use) or the error that stands for it.
CalcValue* DefinitionValue(const DefinitionPlace& place) {
  // The slot holds two pointers: source text at +0, value at +4. Both null means nothing was
  // defined. Text that yields no value is a different case and ends as invalid input below.
  if (!StatePointer(place.state, place.slot) && !StatePointer(place.state, place.slot + 4))
    return MakeError(ERROR_NO_DEFINITION);
  CalcValue* value = EntryValue(place.instance, place.entry, ExpressionOf(place));
  return value ? value : MakeError(ERROR_INVALID_INPUT);
}

// A frame below the handler's own that is this definition being evaluated: its pending result.
CalcValue* PendingSelfCall(const CommandEntry* entry, CalcValue** args, int32_t count, bool* found) {
  *found = false;
  // Lets a definition that refers to itself, such as F1 holding F1(X)+1, find the outer call
  // instead of starting another evaluation without end. The result pointer may be null even when a
  // frame matches, hence the separate found flag.
  CEvalContext* context = HandlerContext(args, count);
  if (!context || !context->topFrame) return nullptr;
  // The walk starts one frame under the top, because the top frame belongs to the call now running
  // and would otherwise be compared with itself.
  for (EvalWord* frame = CEvalContext::FrameAt(context, context->topFrame); frame;
       frame = CEvalContext::FrameAt(context, frame)) {
    const CommandEntry* bound = FrameEntry(frame);
    CalcValue* object = FrameObject(frame);
    if (!bound || !object || ValueTypeOf(object) != VALUE_CALL || bound->run != RecallDefinition) continue;
    // Owner and parameter are compared rather than entry pointers, so two entry objects for the
    // same definition still match. A frame in phase 0 has not yet asked for its definition to be
    // evaluated and is passed over.
    if (bound->owner != entry->owner || bound->parameter != entry->parameter || FramePhase(frame) == 0) continue;
    *found = true;
    // The same place, one past the arguments plus one, from which RecallDefinition reads its
    // result in the second phase.
    return FrameArgs(frame)[object->count + 1];
  }
  return nullptr;
}

// A program function of one parameter as its body, with the parameter replaced by the app's
// independent variable; null when the value is no such function.
CalcValue* FunctionBodyOf(CalcValue* value, const CalcValue* independent) {
  if (ValueTypeOf(value) != VALUE_FUNCTION || value->count != 1) return nullptr;
  CalcValue* body = AsFunction(value)->body;
  // A block of a single statement is reduced to that statement, so that the slot gets a plain
  // expression. A longer block stays whole, and StoreDefinition then decides by its kind.
  if (body && ValueTypeOf(body) == VALUE_BLOCK && AsList(body)->itemCount == 1) body = AsList(body)->items[0];
  const char16_t* parameter = FunctionDefinitionName(value, 1);
  if (!body || !parameter) return nullptr;
  // The pattern to replace is a call of the parameter's name without arguments. It is built just
  // for the substitution and released afterwards.
  CalcValue* name = NewNameValue(parameter, -1);
  if (ValueIsError(name)) return name;
  ValueAddRef(name);
  CalcValue* old = NewCallValue(name, nullptr, 0);
  ValueRelease(name);
  if (ValueIsError(old)) return old;
  ValueAddRef(old);
  CalcValue* result = ValueSubstitute(body, old, const_cast<CalcValue*>(independent), false);
  // The result is held while the pattern is released, since the two may share nodes. The count is
  // then lowered without freeing, so the caller receives a value it does not yet own.
  ValueAddRef(result);
  ValueRelease(old);
  ValueDecRef(result);
  return result;
}

CalcValue* DeriveBoundDefinition(const CallNodeValue* call, const CommandEntry* entry, const CalcValue* variable,
                                 int keep);

// A colour store reads its value as ValueToColour does: red, green, blue from the high byte down.
// 0, or the error code: 18 out of range, 24 another kind.
uint8_t ColourOfValue(const CalcValue* value, uint32_t* rgb) {
  uint8_t bytes[3];
  // A nonzero status is passed on as the error code, and *rgb is left as it was.
  if (uint8_t status = ValueToColour(bytes, value)) return status;
  *rgb = uint32_t(bytes[0]) << 16 | uint32_t(bytes[1]) << 8 | bytes[2];
  return 0;
}

// The CAS's form of a function, program(v, 0, body) (or program({v, 0, body})): the body with v
// replaced by the app's independent variable; null for any other call.
CalcValue* CasProgramBodyOf(CalcValue* value, const CalcValue* independent) {
  // The callee's name comes from the bound entry or, for an unbound call, from its name value. A
  // call with neither is not a program.
  const CallNodeValue* call = AsCall(value);
  const char16_t* name = call->entry ? call->entry->name : call->name ? NameValueName(call->name) : nullptr;
  if (!name || std::u16string_view(name) != u"program") return nullptr;
  CalcValue* const* parts = call->args;
  uint32_t n = value->count;
  // In the list form the three parts are the items of the sole argument, so the pointer and the
  // count are moved to the list.
  if (n == 1 && call->args[0] && ValueTypeOf(call->args[0]) == VALUE_LIST) {
    parts = AsList(call->args[0])->items;
    n = AsList(call->args[0])->itemCount;
  }
  // The middle part is not looked at. The parameter may itself be a list of one item, which is
  // unwrapped below: program({v}, 0, body) is treated like program(v, 0, body).
  if (n != 3 || !parts[0] || !parts[2]) return nullptr;
  CalcValue* parameter = parts[0];
  if (ValueTypeOf(parameter) == VALUE_LIST && AsList(parameter)->itemCount == 1) parameter = AsList(parameter)->items[0];
  return ValueSubstitute(parts[2], parameter, const_cast<CalcValue*>(independent), false);
}

}  // namespace

// True for a bare COLOR without arguments. The null test on the looked-up entry matters: without
// it, an unbound call, whose entry is null, would match a failed lookup.
bool IsColorArgument(const CalcValue* v) {
  return v && ValueTypeOf(v) == VALUE_CALL && v->count == 0 && ColorEntry() && AsCall(v)->entry == ColorEntry();
}

// ---- Commands ----
CalcValue* RunCheck(const CommandEntry* entry, CalcValue** args, int32_t count) {
  CAppInstance* instance;
  int32_t index;
  if (CalcValue* error = CommandStart(entry, args, count, &instance, &index)) return error;
  if (!IsEntryOfApp(instance, index) || !CheckEntry(instance, index)) return MakeError(ERROR_NO_DEFINITION);
  return SharedSmallInteger(1);
}

CalcValue* RunUncheck(const CommandEntry* entry, CalcValue** args, int32_t count) {
  CAppInstance* instance;
  int32_t index;
  if (CalcValue* error = CommandStart(entry, args, count, &instance, &index)) return error;
  if (IsEntryOfApp(instance, index)) UncheckEntry(instance, index);
  return SharedSmallInteger(1);
}

CalcValue* RunIsCheck(const CommandEntry* entry, CalcValue** args, int32_t count) {
  CAppInstance* instance;
  int32_t index;
  if (CalcValue* error = CommandStart(entry, args, count, &instance, &index)) return error;
  return SharedSmallInteger(IsEntryOfApp(instance, index) ? IsEntryChecked(instance, index) : 0);
}

// ---- Definition variables ----
CalcValue* AppIndependentVariable(const AppRecord* record) {
  static CallNodeValue nodes[4];
  static const char16_t letters[4] = {u'X', u'T', u'\u03B8', u'N'};
  const EquationAppLayout* layout = record ? EquationLayout(record->appIndex) : nullptr;
  char16_t letter = layout ? layout->independent : u'X';
  for (int k = 0; k < 4; ++k) {
    if (letters[k] != letter) continue;
    CallNodeValue& node = nodes[k];
    if (!node.entry) {
      // A constant: no heap flag, never counted.
      node.head = CalcValue{1, VALUE_CALL, 0};
      node.name = nullptr;
      node.entry = FindCommandByChar(letter);
    }
    return &node.head;
  }
  return nullptr;
}

// Without arguments the definition itself is returned, unevaluated. With arguments the handler
// runs twice: phase 0 substitutes them and requests evaluation of the tree, then phase 1 hands
// back the result. For example, F1 holding X+1 and called with 3 requests 3+1.
CalcValue* RecallDefinition(const CommandEntry* entry, CalcValue** args, int32_t count) {
  if (count < 0) return MakeError(ERROR_INVALID_INPUT);
  DefinitionPlace place;
  if (!FindDefinition(entry, &place, false)) return MakeError(ERROR_INVALID_INPUT);
  if (count == 0) return DefinitionValue(place);
  EvalWord* frame = HandlerContext(args, count)->topFrame;
  // This must precede the argument checks: in the second phase args[0] no longer holds the
  // caller's argument but the substituted tree.
  if (frame && FramePhase(frame) != 0) return args[count + 1];
  // The colour query comes before the two checks below, so it also works for Solve's equations,
  // which refuse other arguments, and for relations, where it is a single argument rather than
  // two.
  if (IsColorArgument(args[0]))
    return NewInteger(ColourWordToRgb(EntryColour(place.instance, place.entry)), 0, 24, BASE_CODE_HEX);
  if (static_cast<uint32_t>(entry->parameter) & 0x80000000u) return MakeError(ERROR_BAD_ARGUMENT_TYPE);
  // A relation in X and Y is evaluated at a point: both values or none.
  const bool relation = place.instance->header.appIndex == RELATION_APP_INDEX;
  if (relation && count != 2) return MakeError(ERROR_BAD_ARGUMENT_COUNT);
  CalcValue* definition = DefinitionValue(place);
  if (ValueIsError(definition)) return definition;
  bool selfCall = false;
  // A call met while this same definition is being evaluated takes the outer call's pending
  // result. When there is none yet, the call is an error.
  CalcValue* pending = PendingSelfCall(entry, args, count, &selfCall);
  if (selfCall) return pending ? pending : MakeError(ERROR_INVALID_INPUT);
  CalcValue* tree = ValueSubstitute(definition, AppIndependentVariable(place.instance->header.record), args[0], false);
  if (ValueIsError(tree)) return tree;
  if (relation) {
    ValueAddRef(tree);
    // The first tree is held during the second substitution. The new tree is counted before the
    // old one is released, because both may be the same object when the relation has no second
    // variable.
    CalcValue* atPoint = ValueSubstitute(tree, RelationVariable(true), args[1], false);
    ValueAddRef(atPoint);
    ValueRelease(tree);
    if (ValueIsError(atPoint)) return atPoint;  // an error constant is never freed
    // The frame's argument slot takes its own reference, so the local one can go while the tree
    // stays alive for the evaluation.
    AssignValueRef(&args[0], atPoint);
    ValueRelease(atPoint);
    SetFramePhase(frame, 1);
    return RequestPart(args, count, atPoint);
  }
  // The frame's slot keeps the substituted copy while it is evaluated.
  AssignValueRef(&args[0], tree);
  SetFramePhase(frame, 1);
  return RequestPart(args, count, tree);
}

// Stores a colour or a definition. Functions and the CAS program form are reduced to their body,
// strings are parsed, and other numbers and calls are stored as they are. Whatever the source, the
// slot receives a number or a call.
CalcValue* StoreDefinition(const CommandEntry* entry, CalcValue* value, CalcValue** args, int32_t count) {
  DefinitionPlace place;
  if (!value || !FindDefinition(entry, &place, true)) return MakeError(ERROR_INVALID_INPUT);
  // With an argument this is a colour store, as in F1(COLOR), and the definition stays untouched.
  // Any other argument is refused.
  if (count >= 1) {
    if (!IsColorArgument(args[0])) return MakeError(ERROR_INVALID_INPUT);
    uint32_t rgb = 0;
    if (uint8_t code = ColourOfValue(value, &rgb)) return MakeError(code);
    SetEntryColour(place.instance, place.entry, RgbToColourWord(rgb));
    return value;
  }
  int32_t expression = ExpressionOf(place);
  const CalcValue* independent = AppIndependentVariable(place.instance->header.record);
  CalcValue* stored = value;
  CalcValue* made = nullptr;  // a value built here, freed unless the slot took it
  char16_t* text = nullptr;   // a string's text, kept as the slot's source text
  // A null from either helper means that the value is no convertible function. An ordinary call is
  // then stored unchanged, whereas an unconverted function fails the kind check below.
  if (ValueTypeOf(value) == VALUE_FUNCTION || ValueTypeOf(value) == VALUE_CALL) {
    made = ValueTypeOf(value) == VALUE_FUNCTION ? FunctionBodyOf(value, independent) : CasProgramBodyOf(value, independent);
    if (made && ValueIsError(made)) return made;
    if (made) stored = made;
  } else if (ValueTypeOf(value) == VALUE_STRING) {
    const StringValue* s = AsString(value);
    // An empty string clears this one slot but unchecks the whole entry. In a parametric pair,
    // clearing X1 leaves Y1's expression in place.
    if (s->length == 0) {
      EquationEmptySlot(place.state, place.slot);
      UncheckEntry(place.instance, place.entry);
      return value;
    }
    // The text is copied because the slot is to keep it as its own, with one unit more for the
    // terminating zero.
    text = static_cast<char16_t*>(MemAlloc((size_t{s->length} + 1) * sizeof(char16_t)));
    if (!text) return MakeError(ERROR_INSUFFICIENT_MEMORY);
    for (uint32_t k = 0; k < s->length; ++k) text[k] = s->text[k];
    text[s->length] = 0;
    const char16_t* errorAt = nullptr;
    made = ParseText(text, &errorAt, nullptr, nullptr, nullptr, PARSE_ALGEBRAIC);
    // Three outcomes: a parse error is returned as it is, a number or call is accepted, and
    // another kind of value becomes invalid input. In the last case the parsed value is discarded
    // too.
    CalcValue* refused = ValueIsError(made) ? made : IsNumberOrCall(made) ? nullptr : MakeError(ERROR_INVALID_INPUT);
    if (refused) {
      MemFree(text);
      if (refused != made) ValueDestroyIfUnused(made);
      return refused;
    }
    stored = made;
  }
  // Catches, for example, a function whose body is a longer block. There is no text to free here,
  // since a parsed string has already passed the same test.
  if (!IsNumberOrCall(stored)) {
    if (made) ValueDestroyIfUnused(made);
    return MakeError(ERROR_BAD_ARGUMENT_TYPE);
  }
  // The value goes in before the text. Until the text has been handed over below, it belongs to
  // this function and must be freed on failure.
  if (!SetSlotValue(place.instance, place.entry, expression, stored)) {
    MemFree(text);
    if (made) ValueDestroyIfUnused(made);
    return MakeError(ERROR_INSUFFICIENT_MEMORY);
  }
  // A typed text stays the slot's source text, in the raw form, until the list shows it.
  if (text && !SetEntrySourceText(place.instance, place.entry, expression, text)) MemFree(text);
  return value == stored ? value : stored;
}

// Differentiates a call of a definition variable for the language's derivative rules.
CalcValue* DeriveDefinitionCall(const CallNodeValue* call, const CalcValue* variable, int keep) {
  if (!call) return MakeError(ERROR_INVALID_INPUT);
  // A call bound late reaches its rule without its entry: the name is bound again for the moment.
  const CommandEntry* entry = call->entry;
  bool temporary = false;
  if (!entry) {
    // The lookup may create a runtime entry. It is marked so that it can be freed after the
    // derivative, which still reads it; an entry the call already had is left alone.
    if (!call->name || !ResolveName(nullptr, call->name, &entry, 0, 0) || !entry) return MakeError(ERROR_INVALID_INPUT);
    temporary = (entry->kindFlags & CMD_RUNTIME) != 0;
  }
  CalcValue* result = DeriveBoundDefinition(call, entry, variable, keep);
  if (temporary) FreeRuntimeEntry(entry);
  return result;
}

namespace {

CalcValue* DeriveBoundDefinition(const CallNodeValue* call, const CommandEntry* entry, const CalcValue* variable,
                                 int keep) {
  DefinitionPlace place;
  // Another command's parameter would be unpacked as if it were a slot position, so the handler is
  // compared first.
  if (entry->run != RecallDefinition || !FindDefinition(entry, &place, false)) return MakeError(ERROR_INVALID_INPUT);
  // The slot as the parsed-text cache sees it: its text and its held value.
  ParsedTextCacheRecord definition{static_cast<const char16_t*>(StatePointer(place.state, place.slot)),
                                   static_cast<CalcValue*>(StatePointer(place.state, place.slot + 4))};
  // An empty slot is left as an empty record, and a call with another argument count is passed on
  // without parsing.
  if (call->head.count == 1 && (definition.text || definition.compiled)) {
    // Parse on first use through the slot, so that the slot keeps the value.
    definition.compiled = EntryValue(place.instance, place.entry, ExpressionOf(place));
  }
  return DeriveAppFunction(call, variable, keep, &definition,
                           AppIndependentVariable(place.instance->header.record));
}

}  // namespace

// ---- The language's view of the definitions ----
namespace {

// Gives the language the parsed definition and the variable it is written in. The outputs are set
// only on success, and no reference is added to the value.
bool AppFunctionText(const CommandEntry* entry, CalcValue** definition, const CalcValue** independent) {
  // Solve's equations take no argument: they are no functions.
  if (!entry || entry->run != RecallDefinition || (static_cast<uint32_t>(entry->parameter) & 0x80000000u)) return false;
  DefinitionPlace place;
  if (!FindDefinition(entry, &place, false)) return false;
  CalcValue* value = EntryValue(place.instance, place.entry, ExpressionOf(place));
  if (!value) return false;
  *definition = value;
  *independent = AppIndependentVariable(place.instance->header.record);
  return true;
}

}  // namespace

// Must run before the language can see the definitions as functions, because AppFunctionText is
// local to this file and is reached through the hook alone.
void InstallEquationTemplate() { SetAppFunctionTextHook(AppFunctionText); }

// ---- Entry tables ----
namespace {

// Rows follow a number pad: 7 8 9, 4 5 6, 1 2 3, 0. Row 0 takes index 6, named F7, and the last
// row takes index 9, named F0.
constexpr uint32_t KEYPAD_ORDER[10] = {6, 7, 8, 3, 4, 5, 0, 1, 2, 9};

// A function cannot return a bare array, so the constexpr builders return it wrapped.
template <size_t N>
struct EntryTable {
  CommandEntry rows[N];
};

// Position 9 carries the digit 0, in step with CommandEntryIndex, which maps 0 to entry 9. The
// other name lists follow the same order.
constexpr const char16_t* NAMES_F[10] = {u"F1", u"F2", u"F3", u"F4", u"F5", u"F6", u"F7", u"F8", u"F9", u"F0"};
constexpr const char16_t* NAMES_E[10] = {u"E1", u"E2", u"E3", u"E4", u"E5", u"E6", u"E7", u"E8", u"E9", u"E0"};
constexpr const char16_t* NAMES_R[10] = {u"R1", u"R2", u"R3", u"R4", u"R5", u"R6", u"R7", u"R8", u"R9", u"R0"};
constexpr const char16_t* NAMES_V[10] = {u"V1", u"V2", u"V3", u"V4", u"V5", u"V6", u"V7", u"V8", u"V9", u"V0"};
constexpr const char16_t* NAMES_X[10] = {u"X1", u"X2", u"X3", u"X4", u"X5", u"X6", u"X7", u"X8", u"X9", u"X0"};
constexpr const char16_t* NAMES_Y[10] = {u"Y1", u"Y2", u"Y3", u"Y4", u"Y5", u"Y6", u"Y7", u"Y8", u"Y9", u"Y0"};

// Name, entry and slot share one index, as these apps keep one expression per entry. Just the
// order of the rows differs.
constexpr EntryTable<10> KeypadDefinitions(const char16_t* const* names, bool solve, uint16_t feature) {
  EntryTable<10> t{};
  for (uint32_t k = 0; k < 10; ++k) {
    uint32_t i = KEYPAD_ORDER[k];
    t.rows[k] = DefinitionEntry(names[i], i, i, solve, feature);
  }
  return t;
}

// Each entry owns two neighbouring slots, X at 2i and Y at 2i + 1. For i = 2, X3 gets slot 4 and
// Y3 slot 5, from which ExpressionOf recovers 0 and 1. The rows run in plain order, not keypad
// order.
constexpr EntryTable<20> ParametricDefinitions() {
  EntryTable<20> t{};
  for (uint32_t i = 0; i < 10; ++i) {
    t.rows[2 * i] = DefinitionEntry(NAMES_X[i], i, 2 * i, false, 117);
    t.rows[2 * i + 1] = DefinitionEntry(NAMES_Y[i], i, 2 * i + 1, false, 117);
  }
  return t;
}

constexpr EntryTable<10> kFunction = KeypadDefinitions(NAMES_F, false, 11);
constexpr EntryTable<10> kSolve = KeypadDefinitions(NAMES_E, true, 33);
constexpr EntryTable<10> kPolar = KeypadDefinitions(NAMES_R, false, 128);
// V1 … V0 take a point (x, y) besides the COLOR query.
constexpr EntryTable<10> RelationDefinitions() {
  EntryTable<10> t = KeypadDefinitions(NAMES_V, false, 22);
  // Two is the upper limit, which lets a point through. RecallDefinition itself rejects a single
  // argument other than COLOR.
  for (CommandEntry& e : t.rows) e.maxArgs = 2;
  return t;
}
constexpr EntryTable<10> kRazedevi = RelationDefinitions();
constexpr EntryTable<20> kParametric = ParametricDefinitions();

}  // namespace

// An array cannot be initialised from another array, so the rows are copied one by one.
#define EQ_COPY10(t) {t.rows[0], t.rows[1], t.rows[2], t.rows[3], t.rows[4], t.rows[5], t.rows[6], t.rows[7], t.rows[8], t.rows[9]}
#define EQ_COMMANDS(f) {EquationCommandEntry(0, f), EquationCommandEntry(1, f), EquationCommandEntry(2, f)}

// The source tables are constexpr, so these arrays are filled before dynamic initialisation starts
// and other static objects may refer to them.
const CommandEntry FUNCTION_DEFINITION_ENTRIES[10] = EQ_COPY10(kFunction);
const CommandEntry SOLVE_DEFINITION_ENTRIES[10] = EQ_COPY10(kSolve);
const CommandEntry POLAR_DEFINITION_ENTRIES[10] = EQ_COPY10(kPolar);
const CommandEntry RAZEDEVI_DEFINITION_ENTRIES[10] = EQ_COPY10(kRazedevi);
const CommandEntry PARAMETRIC_DEFINITION_ENTRIES[20] = {
    kParametric.rows[0],  kParametric.rows[1],  kParametric.rows[2],  kParametric.rows[3],  kParametric.rows[4],
    kParametric.rows[5],  kParametric.rows[6],  kParametric.rows[7],  kParametric.rows[8],  kParametric.rows[9],
    kParametric.rows[10], kParametric.rows[11], kParametric.rows[12], kParametric.rows[13], kParametric.rows[14],
    kParametric.rows[15], kParametric.rows[16], kParametric.rows[17], kParametric.rows[18], kParametric.rows[19]};

// The feature number repeats the one given to the same app's definition table above, where it has
// one: 11 here and in kFunction.
const CommandEntry FUNCTION_CHECK_COMMANDS[3] = EQ_COMMANDS(11);
const CommandEntry SOLVE_CHECK_COMMANDS[3] = EQ_COMMANDS(33);
const CommandEntry ONEVAR_CHECK_COMMANDS[3] = EQ_COMMANDS(44);
const CommandEntry TWOVAR_CHECK_COMMANDS[3] = EQ_COMMANDS(75);
const CommandEntry PARAMETRIC_CHECK_COMMANDS[3] = EQ_COMMANDS(117);
const CommandEntry POLAR_CHECK_COMMANDS[3] = EQ_COMMANDS(128);
const CommandEntry SEQUENCE_CHECK_COMMANDS[3] = EQ_COMMANDS(139);
const CommandEntry RAZEDEVI_CHECK_COMMANDS[3] = EQ_COMMANDS(22);
