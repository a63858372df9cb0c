#include "apps/graphing/sequence/sequencevariables.h"

#include <algorithm>
#include <string>

#include "apps/framework/equationtemplate.h"
#include "apps/graphing/sequence/sequenceanalysis.h"
#include "apps/graphing/sequence/sequencecache.h"
#include "core/calcstate.h"
#include "core/memory.h"
#include "core/programs/appinstance.h"
#include "language/compiledform.h"
#include "language/derivative/deriveapp.h"
#include "language/errors.h"
#include "language/interpreter/evalcontext.h"
#include "language/interpreter/interpreter.h"
#include "language/interpreter/loopframe.h"
#include "language/parser/parser.h"
#include "numbers/containers.h"
#include "numbers/errorobject.h"
#include "numbers/valueconversions.h"
#include "numbers/valuetree.h"
#include "numbers/values.h"

namespace sequenceapp {

namespace {

constexpr int32_t LAST_VALUE_INDEX = 65535;
// The handler's frame: the context and result slots, then the term being computed and the index
// asked for (plain numbers, no values), and a spare word.
const LoopFrameOperations kSequenceFrame = {5};
constexpr int32_t WORD_TERM = 2, WORD_INDEX = 3;

enum Phase : uint32_t {
  PHASE_START = 0,
  PHASE_INDEX = 1,     // the index argument evaluated
  PHASE_FIRST = 2,     // U(1) or U(2) evaluated
  PHASE_EXPLICIT = 3,  // the general term at n evaluated
  PHASE_STEP = 4,      // the general term at m of a recurrence evaluated
};

CAppInstance* OwnerOf(const CommandEntry* entry) {
  return entry ? static_cast<CAppInstance*>(const_cast<void*>(entry->owner)) : nullptr;
}

CalcValue* Fail(uint8_t code) { return MakeError(code); }

bool HasSlot(const void* state, int32_t k, int32_t expression) {
  const uint32_t slot = EquationSlotOffset(EquationLayout(SEQUENCE_APP_INDEX), k, expression);
  return StatePointer(state, slot) || StatePointer(state, slot + 4);
}

intptr_t Word(CalcValue** args, int32_t count, int32_t word) { return reinterpret_cast<intptr_t>(args[count + word]); }
void SetWord(CalcValue** args, int32_t count, int32_t word, intptr_t n) {
  args[count + word] = reinterpret_cast<CalcValue*>(n);
}

// Asks for target (held by the frame's argument slot meanwhile) in the given phase.
CalcValue* Request(LoopFrame* frame, CalcValue* target, uint32_t phase) {
  ValueAddRef(target);
  CalcValue* answer = LoopFrameSetVariable(frame, target);
  if (ValueIsError(answer)) {
    ValueRelease(target);
    return answer;
  }
  CalcValue** args = frame->args;
  ValueSlotRelease(&args[0]);
  args[0] = target;  // the reference taken above
  LoopFrameSetPhase(frame, phase);
  return answer;
}

// The general term with N replaced by m.
CalcValue* TermAt(CAppInstance* app, int32_t k, int32_t m) {
  CalcValue* term = EntryValue(app, k, GENERAL_TERM);
  if (!term) return Fail(ERROR_INVALID_INPUT);
  CalcValue* index = IntToObject(m, 1);
  if (ValueIsError(index)) return index;
  ValueAddRef(index);
  CalcValue* tree = ValueSubstitute(term, AppIndependentVariable(app->header.record), index, false);
  ValueAddRef(tree);
  ValueRelease(index);
  ValueDecRef(tree);
  return tree;
}

bool ResultAsReal(LoopFrame* frame, BcdReal* out) {
  CalcValue* result = *LoopFrameVariableSlot(frame);
  return result && ValueTypeOf(result) != VALUE_CALL && ObjectToBcd(result, out) && !BcdIsUndefined(out);
}

CalcValue* Answer(const BcdReal& x) { return BcdToObject(&x, 0, 0); }

// The next term of a recurrence: m, or the answer once m reaches n.
CalcValue* Step(CAppInstance* app, int32_t k, LoopFrame* frame, int32_t m) {
  CalcValue* tree = TermAt(app, k, m);
  if (ValueIsError(tree)) return tree;
  CalcValue* answer = Request(frame, tree, PHASE_STEP);
  if (!ValueIsError(answer)) SetWord(frame->args, frame->index, WORD_TERM, m);
  return answer;
}

// A frame below that computes a term of the same sequence explicitly, a term of its recurrence up
// to n, or its first term n: no sound definition comes back to itself so (the analysis raises the depth of every
// way back that steps down and refuses the others), but a block from outside may claim any depth.
bool ComputedBelow(const CommandEntry* entry, LoopFrame* frame, int32_t n) {
  CEvalContext* context = frame->context;
  for (EvalWord* f = CEvalContext::FrameAt(context, context->topFrame); f; f = CEvalContext::FrameAt(context, f)) {
    const CommandEntry* bound = FrameEntry(f);
    const CalcValue* object = FrameObject(f);
    if (!bound || !object || ValueTypeOf(object) != VALUE_CALL || bound->run != RecallSequence) continue;
    if (bound->owner != entry->owner || DefinitionEntryOf(bound->parameter) != DefinitionEntryOf(entry->parameter))
      continue;
    CalcValue** args = FrameArgs(f);
    const int32_t count = int32_t(object->count);
    const uint32_t phase = FramePhase(f);
    if (phase == PHASE_EXPLICIT) return true;
    if (phase == PHASE_STEP && Word(args, count, WORD_TERM) <= n) return true;
    if (phase == PHASE_FIRST && Word(args, count, WORD_INDEX) == n) return true;
  }
  return false;
}

// Term n once the index is known.
CalcValue* TermFor(const CommandEntry* entry, CAppInstance* app, int32_t k, LoopFrame* frame, int32_t n) {
  void* state = CAppInstance::StateForWrite(app);
  if (!state) return Fail(ERROR_INSUFFICIENT_MEMORY);
  BcdReal cached;
  if (CachedTerm(CacheOf(state, false), uint32_t(k), n, &cached)) return Answer(cached);
  const uint8_t flags = static_cast<const uint8_t*>(state)[SEQUENCE_FLAG_BYTES + k];
  // Depth 3 is no form of definition (a block from outside may hold it): taken as 2.
  const int32_t depth = std::min(int32_t(SequenceDepth(flags)), 2);
  if (n <= depth) {
    CalcValue* first = EntryValue(app, k, n - 1);
    if (!first) return Fail(ERROR_NO_DEFINITION);
    // A first term that needs itself, directly or through others, would recurse until the
    // interpreter's frames run out.
    if (ComputedBelow(entry, frame, n)) return Fail(ERROR_INVALID_INPUT);
    CalcValue* answer = Request(frame, first, PHASE_FIRST);
    if (!ValueIsError(answer)) SetWord(frame->args, frame->index, WORD_INDEX, n);
    return answer;
  }
  if (!(flags & SEQUENCE_EVALUABLE)) return Fail(ERROR_NO_DEFINITION);
  if (ComputedBelow(entry, frame, n)) return Fail(ERROR_INVALID_INPUT);
  if (depth == 0) {
    CalcValue* tree = TermAt(app, k, n);
    if (ValueIsError(tree)) return tree;
    CalcValue* answer = Request(frame, tree, PHASE_EXPLICIT);
    if (!ValueIsError(answer)) SetWord(frame->args, frame->index, WORD_INDEX, n);
    return answer;
  }
  const int32_t last = LastCachedIndex(CacheOf(state, false), uint32_t(k));
  const int32_t m = last + 1 > depth && last + 1 <= n ? last + 1 : depth + 1;
  CalcValue* answer = Step(app, k, frame, m);
  if (!ValueIsError(answer)) SetWord(frame->args, frame->index, WORD_INDEX, n);
  return answer;
}

// A definition part typed or stored: a string is parsed first. Held by the caller; an error
// value when it cannot be a part (general: a number or a call tree; first terms: a real).
CalcValue* PartValue(CalcValue* value, int32_t expression, char16_t** text) {
  *text = nullptr;
  CalcValue* part = value;
  if (ValueTypeOf(value) == VALUE_STRING) {
    const StringValue* s = AsString(value);
    *text = static_cast<char16_t*>(MemAlloc((size_t{s->length} + 1) * sizeof(char16_t)));
    if (!*text) return Fail(ERROR_INSUFFICIENT_MEMORY);
    for (uint32_t i = 0; i < s->length; ++i) (*text)[i] = s->text[i];
    (*text)[s->length] = 0;
    const char16_t* errorAt = nullptr;
    part = ParseText(*text, &errorAt, nullptr, nullptr, nullptr, PARSE_ALGEBRAIC);
    if (ValueIsError(part)) {
      MemFree(*text);
      *text = nullptr;
      return Fail(ERROR_INVALID_INPUT);
    }
  }
  ValueAddRef(part);
  bool sound = IsNumberOrCall(part);
  if (sound && expression != GENERAL_TERM && ValueTypeOf(part) != VALUE_CALL) {
    BcdReal x;
    sound = ObjectToBcd(part, &x);
  }
  if (!sound) {
    ValueRelease(part);
    MemFree(*text);
    *text = nullptr;
    return Fail(ERROR_INVALID_INPUT);
  }
  return part;
}

bool IsEmptyString(const CalcValue* v) { return ValueTypeOf(v) == VALUE_STRING && AsString(v)->length == 0; }

// After a store: the cache emptied, the analysis and the Symbolic view's rows.
void Reanalyse(CAppInstance* app) {
  AnalyseSequences(app);
  SequenceRowMask(app);
}

// Parts [0, count) of parts stored into the given expressions: all refused when one is.
CalcValue* StoreParts(CAppInstance* app, int32_t k, CalcValue* const* parts, const int32_t* expressions,
                      int32_t count) {
  CalcValue* values[3] = {};
  char16_t* texts[3] = {};
  CalcValue* refusal = nullptr;
  for (int32_t i = 0; i < count && !refusal; ++i) {
    if (IsEmptyString(parts[i])) continue;
    CalcValue* v = PartValue(parts[i], expressions[i], &texts[i]);
    if (ValueIsError(v))
      refusal = v;
    else
      values[i] = v;
  }
  void* state = refusal ? nullptr : CAppInstance::StateForWrite(app);
  if (!refusal && !state) refusal = Fail(ERROR_INSUFFICIENT_MEMORY);
  const bool changes = !refusal;
  for (int32_t i = 0; i < count && !refusal; ++i) {
    const uint32_t slot = EquationSlotOffset(EquationLayout(SEQUENCE_APP_INDEX), k, expressions[i]);
    if (!values[i]) {
      EquationEmptySlot(state, slot);
      continue;
    }
    if (!SetSlotValue(app, k, expressions[i], values[i])) {
      refusal = Fail(ERROR_INSUFFICIENT_MEMORY);
      break;
    }
    // A typed text stays the slot's source text until the list shows it.
    if (texts[i] && SetEntrySourceText(app, k, expressions[i], texts[i])) texts[i] = nullptr;
  }
  for (int32_t i = 0; i < count; ++i) {
    if (values[i]) ValueRelease(values[i]);
    MemFree(texts[i]);
  }
  if (changes) Reanalyse(app);
  return refusal;
}

}  // namespace

CalcValue* RecallSequence(const CommandEntry* entry, CalcValue** args, int32_t count) {
  LoopFrame frame;
  LoopFrameInit(&frame, args, count, &kSequenceFrame);
  if (frame.flags & LOOP_FLAG_ERROR) return LoopFramePassError(&frame);
  CAppInstance* app = OwnerOf(entry);
  const EquationAppLayout* layout = EquationLayoutOf(app);
  const void* state = layout && layout->appIndex == SEQUENCE_APP_INDEX ? CAppInstance::State(app) : nullptr;
  if (!state) return Fail(ERROR_INVALID_INPUT);
  const int32_t k = int32_t(DefinitionEntryOf(entry->parameter));
  const uint32_t phase = count > 0 ? LoopFramePhase(&frame) : PHASE_START;
  if (phase == PHASE_START) {
    if (count == 1 && IsColorArgument(args[0])) return RecallDefinition(entry, args, count);
    if (!HasSlot(state, k, GENERAL_TERM)) return Fail(ERROR_NO_DEFINITION);
    if (count == 0) {
      CalcValue* term = EntryValue(app, k, GENERAL_TERM);
      return term ? term : Fail(ERROR_INVALID_INPUT);
    }
    // The index is evaluated here, so that a store can tell U1(N) from U1(5).
    return Request(&frame, args[0], PHASE_INDEX);
  }
  BcdReal x;
  switch (phase) {
    case PHASE_INDEX: {
      int32_t n = 0;
      CalcValue* index = *LoopFrameVariableSlot(&frame);
      if (!index || !ObjectToInt(index, &n, false) || n < 1 || n > CACHE_LAST_INDEX) return Fail(ERROR_INVALID_INPUT);
      return TermFor(entry, app, k, &frame, n);
    }
    case PHASE_FIRST:
      return ResultAsReal(&frame, &x) ? Answer(x) : Fail(ERROR_INVALID_INPUT);
    case PHASE_EXPLICIT: {
      if (!ResultAsReal(&frame, &x)) return Fail(ERROR_INVALID_INPUT);
      StoreCachedTerm(CAppInstance::StateForWrite(app), uint32_t(k), int32_t(Word(frame.args, count, WORD_INDEX)), x);
      return Answer(x);
    }
    case PHASE_STEP: {
      if (!ResultAsReal(&frame, &x)) return Fail(ERROR_INVALID_INPUT);
      const int32_t m = int32_t(Word(frame.args, count, WORD_TERM));
      const int32_t n = int32_t(Word(frame.args, count, WORD_INDEX));
      // The next term reads this one from the cache: without it the iteration would start over.
      if (!StoreCachedTerm(CAppInstance::StateForWrite(app), uint32_t(k), m, x)) return Fail(ERROR_INSUFFICIENT_MEMORY);
      if (m >= n) return Answer(x);
      CalcValue* answer = Step(app, k, &frame, m + 1);
      return answer;
    }
    default:
      return Fail(ERROR_INVALID_INPUT);
  }
}

CalcValue* StoreSequence(const CommandEntry* entry, CalcValue* value, CalcValue** args, int32_t count) {
  CAppInstance* app = OwnerOf(entry);
  const EquationAppLayout* layout = EquationLayoutOf(app);
  if (!value || !layout || layout->appIndex != SEQUENCE_APP_INDEX) return Fail(ERROR_INVALID_INPUT);
  const int32_t k = int32_t(DefinitionEntryOf(entry->parameter));
  CalcValue* refusal = nullptr;
  if (count >= 1) {
    CalcValue* index = args[0];
    if (IsColorArgument(index)) return StoreDefinition(entry, value, args, count);
    int32_t expression = -1, n = 0;
    const CalcValue* variable = AppIndependentVariable(app->header.record);
    if (index && ValueTypeOf(index) == VALUE_CALL && index->count == 0 && AsCall(index)->entry == AsCall(variable)->entry)
      expression = GENERAL_TERM;
    else if (index && ValueTypeOf(index) != VALUE_CALL && ObjectToInt(index, &n, false) && (n == 1 || n == 2))
      expression = n - 1;
    if (expression < 0) return Fail(ERROR_INVALID_INPUT);
    refusal = StoreParts(app, k, &value, &expression, 1);
  } else if (ValueTypeOf(value) == VALUE_LIST) {
    const ListValue* list = AsList(value);
    if (list->itemCount < 1 || list->itemCount > 3) return Fail(ERROR_INVALID_INPUT);
    static const int32_t order[3] = {GENERAL_TERM, FIRST_TERM, SECOND_TERM};
    refusal = StoreParts(app, k, list->items, order, list->itemCount);
  } else {
    const int32_t expression = GENERAL_TERM;
    refusal = StoreParts(app, k, &value, &expression, 1);
  }
  return refusal ? refusal : value;
}

CalcValue* StoreSequenceText(CAppInstance* app, int32_t k, int32_t part, const char16_t* text) {
  const EquationAppLayout* layout = EquationLayoutOf(app);
  if (!text || !layout || layout->appIndex != SEQUENCE_APP_INDEX || k < 0 || k >= int32_t(SEQUENCE_COUNT) || part < 0 ||
      part > GENERAL_TERM)
    return Fail(ERROR_INVALID_INPUT);
  int32_t length = 0;
  while (text[length]) ++length;
  CalcValue* string = NewStringFromTextN(text, length, false);
  if (!string || ValueIsError(string)) return string ? string : Fail(ERROR_INSUFFICIENT_MEMORY);
  ValueAddRef(string);
  CalcValue* refusal = StoreParts(app, k, &string, &part, 1);
  ValueRelease(string);
  return refusal;
}

namespace {

constexpr CommandEntry SequenceEntry(const char16_t* name, uint32_t k) {
  CommandEntry e = DefinitionEntry(name, k, 3 * k, false, FEATURE_SEQUENCE);
  e.run = RecallSequence;
  e.store = StoreSequence;
  e.evaluateMask = 0;  // RecallSequence evaluates its index itself
  e.derivative = nullptr;
  return e;
}

}  // namespace

const CommandEntry SEQUENCE_DEFINITION_ENTRIES[10] = {
    SequenceEntry(u"U7", 6), SequenceEntry(u"U8", 7), SequenceEntry(u"U9", 8), SequenceEntry(u"U4", 3),
    SequenceEntry(u"U5", 4), SequenceEntry(u"U6", 5), SequenceEntry(u"U1", 0), SequenceEntry(u"U2", 1),
    SequenceEntry(u"U3", 2), SequenceEntry(u"U0", 9),
};

int32_t CheckedSequence(int32_t i) {
  CAppInstance* app = gCalcState ? gCalcState->currentApp : nullptr;
  if (!app || app->header.appIndex != SEQUENCE_APP_INDEX || i < 0) return -1;
  const uint32_t checked = StateWordAt(CAppInstance::State(app), EQ_CHECK_WORD);
  for (int32_t k = 0; k < int32_t(SEQUENCE_COUNT); ++k)
    if ((checked >> k & 1) && i-- == 0) return k;
  return -1;
}

void SequenceTermAt(BcdReal* out, int32_t k, const BcdReal& n) {
  out->kind = BCD_KIND_UNDEFINED;
  CAppInstance* app = gCalcState ? gCalcState->currentApp : nullptr;
  if (!app || app->header.appIndex != SEQUENCE_APP_INDEX || k < 0 || k >= int32_t(SEQUENCE_COUNT) ||
      BcdIsUndefined(&n))
    return;
  const int32_t index = BcdToInt(&n);  // truncated
  if (index < 1 || index > LAST_VALUE_INDEX) return;
  if (CachedTerm(CacheOf(CAppInstance::State(app), false), uint32_t(k), index, out)) return;
  const std::u16string text = u"U" + std::u16string(1, char16_t(u'0' + (k + 1) % 10)) + u"(" +
                              [](int32_t v) {
                                std::u16string s;
                                do s.insert(s.begin(), char16_t(u'0' + v % 10)); while ((v /= 10) > 0);
                                return s;
                              }(index) +
                              u")";
  const char16_t* errorAt = nullptr;
  CalcValue* call = ParseText(text.c_str(), &errorAt, nullptr, nullptr, nullptr, PARSE_ALGEBRAIC);
  if (!call || ValueIsError(call)) return;
  ValueAddRef(call);
  EvalHolder holder{};
  EvaluateInNewContext(out, &call, &holder);
  if (holder.initialised) CEvalContext::Destroy(&holder.context);
  ValueRelease(call);
}

void SequenceValueAt(BcdReal* out, int32_t i, const BcdReal& n) {
  const int32_t k = CheckedSequence(i);
  if (k < 0) {
    out->kind = BCD_KIND_UNDEFINED;
    return;
  }
  SequenceTermAt(out, k, n);
}

}  // namespace sequenceapp
