/*
 * Works out which sequences can be evaluated and how many starting terms each needs.
 * AnalyseSequences scans every general term into a SequenceGraph, lets ResolveSequenceDepths raise
 * the depths until the references are covered, and packs the outcome into one flag byte per
 * sequence in the app's state. SequenceRowMask later reads the depth back from those bytes, so it
 * shows the result of the last analysis.
 */
#include "apps/graphing/sequence/sequenceanalysis.h"

#include "apps/framework/equationtemplate.h"
#include "apps/graphing/sequence/sequenceviews.h"
#include "core/programs/appinstance.h"
#include "language/cmds/commandentry.h"
#include "language/cmds/commandtable.h"
#include "language/compiledform.h"
#include "numbers/containers.h"
#include "numbers/valueconversions.h"
#include "numbers/values.h"

namespace sequenceapp {

namespace {

constexpr int32_t GENERAL_TERM = 2;
constexpr int32_t NO_CONFLICT = -1, INVALID_REFERENCE = -2;

// v must be a call. The name comes from the command entry if there is one, otherwise from the name
// value, and is null when neither gives one.
const char16_t* CallName(const CalcValue* v) {
  const CallNodeValue* call = AsCall(v);
  if (call->entry) return call->entry->name;
  return call->name && ValueTypeOf(call->name) == VALUE_NAME ? NameValueName(call->name) : nullptr;
}

bool IsNamed(const CalcValue* v, const char16_t* name) {
  if (!v || ValueTypeOf(v) != VALUE_CALL) return false;
  const char16_t* n = CallName(v);
  if (!n) return false;
  while (*n && *n == *name) ++n, ++name;
  // The loop stops at the first difference or at the end of n, so equality here means that both
  // strings have ended.
  return *n == *name;
}

bool IsN(const CalcValue* v) { return v && ValueTypeOf(v) == VALUE_CALL && v->count == 0 && IsNamed(v, u"N"); }

// N, N-1 or N-2 → the offset 0, 1 or 2; -1 for anything else.
int32_t OffsetOf(const CalcValue* argument) {
  if (IsN(argument)) return 0;
  if (!IsNamed(argument, u"-") || argument->count != 2) return -1;
  const CallNodeValue* minus = AsCall(argument);
  int32_t k = 0;
  // The number after the minus must be a plain value, not a call. N-1 gives 1, while N-3 and N-0
  // are refused.
  if (!IsN(minus->args[0]) || !minus->args[1] || ValueTypeOf(minus->args[1]) == VALUE_CALL ||
      !ObjectToInt(minus->args[1], &k, false) || k < 1 || k > 2)
    return -1;
  return k;
}

// "U" and one digit → the sequence (U1 0 … U9 8, U0 9); -1 for any other name.
int32_t SequenceOfName(const char16_t* name) {
  if (!name || name[0] != u'U' || name[1] < u'0' || name[1] > u'9' || name[2]) return -1;
  return name[1] == u'0' ? 9 : name[1] - u'1';
}

// An expression has two words in the state, four bytes apart; either one being set counts as a
// definition.
bool HasSlot(const void* state, const EquationAppLayout* layout, int32_t k, int32_t expression) {
  const uint32_t slot = EquationSlotOffset(layout, k, expression);
  return StatePointer(state, slot) || StatePointer(state, slot + 4);
}

// Sequences that reach themselves along references at offset 0.
void MarkOffsetZeroCycles(SequenceGraph* g) {
  // Follows offset 0 references from each sequence and looks for a way back to it. If U1(N) uses
  // U2(N) and U2(N) uses U1(N), neither can be computed first and both become invalid. The reached
  // marks let each sequence onto the stack once at most.
  for (uint32_t s = 0; s < SEQUENCE_COUNT; ++s) {
    if (!g->valid[s]) continue;
    bool reached[SEQUENCE_COUNT] = {};
    uint32_t stack[SEQUENCE_COUNT * SEQUENCE_COUNT];
    uint32_t top = 0;
    stack[top++] = s;
    bool cycle = false;
    while (top && !cycle) {
      const uint32_t a = stack[--top];
      for (uint32_t i = 0; i < SEQUENCE_COUNT; ++i) {
        if (g->references[a][i] != 1 || reached[i]) continue;
        if (i == s) {
          cycle = true;
          break;
        }
        reached[i] = true;
        stack[top++] = i;
      }
    }
    // The search does not look at valid, so clearing one member leaves the cycle visible from the
    // others.
    if (cycle) g->valid[s] = false;
  }
}

}  // namespace

// Walks the term recursively and stops at the first unsound part, when row may be partly filled.
bool ScanSequenceRefs(const CalcValue* term, uint8_t* row) {
  if (!term) return false;
  switch (ValueTypeOf(term)) {
    case VALUE_ERROR:
      return false;
    case VALUE_LIST:
    case VALUE_BLOCK: {
      const ListValue* list = AsList(term);
      for (uint32_t i = 0; i < list->itemCount; ++i)
        if (!ScanSequenceRefs(list->items[i], row)) return false;
      return true;
    }
    case VALUE_UNITS:
      return ScanSequenceRefs(AsUnits(term)->value, row);
    case VALUE_CALL: {
      const CallNodeValue* call = AsCall(term);
      const int32_t k = SequenceOfName(CallName(term));
      if (k >= 0) {
        const int32_t offset = term->count == 1 ? OffsetOf(call->args[0]) : -1;
        if (offset < 0) return false;
        // Only the largest offset is kept: U1(N-1)+U1(N-2) stores 2, then 3.
        if (row[k] < offset + 1) row[k] = uint8_t(offset + 1);
        return true;
      }
      for (uint32_t i = 0; i < term->count; ++i)
        if (call->args[i] && !ScanSequenceRefs(call->args[i], row)) return false;
      return true;
    }
    default:
      return ValueTypeOf(term) < VALUE_CAS;
  }
}

// The budget is the index of the term being computed, and depth counts the starting terms that are
// given. A budget of 0 lies before the first term, so the sequence returned needs a greater depth.
// For U1(N)=U1(N-1)+U1(N-2) from budget 3, depth 0 fails at budget 2 and depth 1 at budget 1;
// depth 2 passes.
int32_t SequenceDependency(SequenceGraph* g, int32_t a, int32_t budget) {
  if (budget <= 0) return a;
  if (g->visiting[a] >= 0) return g->depth[a] < g->visiting[a] - budget ? a : NO_CONFLICT;
  if (g->depth[a] >= budget) return NO_CONFLICT;
  g->visiting[a] = budget;
  int32_t answer = NO_CONFLICT;
  for (uint32_t i = 0; i < SEQUENCE_COUNT && answer == NO_CONFLICT; ++i) {
    const uint8_t reference = g->references[a][i];
    if (reference == NO_REFERENCE) continue;
    if (!g->valid[i]) {
      answer = INVALID_REFERENCE;
    } else if (reference == 1) {
      answer = SequenceDependency(g, int32_t(i), budget);
    } else {
      answer = SequenceDependency(g, int32_t(i), budget - 1);
      // A 3 records only the largest offset, so N-1 is tried as well as N-2.
      if (answer == NO_CONFLICT && reference == 3) answer = SequenceDependency(g, int32_t(i), budget - 2);
    }
  }
  // Reset on every way out of the loop, since the next round uses the same graph.
  g->visiting[a] = -1;
  return answer;
}

void ResolveSequenceDepths(SequenceGraph* g) {
  MarkOffsetZeroCycles(g);
  for (int32_t s = 0; s < int32_t(SEQUENCE_COUNT); ++s) {
    while (g->valid[s]) {
      // Each round raises one depth by one, up to 2, or gives up and marks both sequences invalid,
      // so the loop ends.
      const int32_t r = SequenceDependency(g, s, 3);
      if (r < 0) break;
      if (g->depth[r] < 2) {
        ++g->depth[r];
        continue;
      }
      g->valid[r] = g->valid[s] = false;
    }
  }
}

void AnalyseSequences(CAppInstance* instance) {
  const EquationAppLayout* layout = EquationLayoutOf(instance);
  void* state = layout ? CAppInstance::StateForWrite(instance) : nullptr;
  if (!state || layout->checkRule != EQ_CHECK_SEQUENCE) return;
  // Cached terms came from the earlier definitions and must go before anything is evaluated again.
  EmptySequenceCache(state);
  SequenceGraph g;
  for (uint32_t k = 0; k < SEQUENCE_COUNT; ++k) {
    CalcValue* term = EntryValue(instance, int32_t(k), GENERAL_TERM);
    g.valid[k] = term && ScanSequenceRefs(term, g.references[k]);
  }
  ResolveSequenceDepths(&g);
  auto* flags = static_cast<uint8_t*>(state) + SEQUENCE_FLAG_BYTES;
  uint32_t checked = StateWordAt(state, EQ_CHECK_WORD);
  for (uint32_t k = 0; k < SEQUENCE_COUNT; ++k) {
    // An unsound term gets depth 2 with both flag bits clear, which keeps all its rows enabled.
    uint8_t byte = 2 << 2;
    if (g.valid[k]) {
      const int32_t depth = g.depth[k];
      // Depth sits above the two flag bits: depth 1 gives 4 + 2 + 1 = 7. If U(1) is then
      // undefined, the evaluable bit is cleared and 6 remains.
      byte = uint8_t(depth << 2 | SEQUENCE_TERM_VALID | SEQUENCE_EVALUABLE);
      const bool first = HasSlot(state, layout, int32_t(k), 0), second = HasSlot(state, layout, int32_t(k), 1);
      if ((depth >= 1 && !first) || (depth == 2 && !second)) byte &= uint8_t(~SEQUENCE_EVALUABLE);
    }
    flags[k] = byte;
    // Checks are only taken away here; a sequence that becomes evaluable is not checked again.
    if (!(byte & SEQUENCE_EVALUABLE)) checked &= ~(1u << k);
  }
  SetStateWordAt(state, EQ_CHECK_WORD, checked);
}

void SequenceRowMask(CAppInstance* instance) {
  const void* state = instance ? CAppInstance::State(instance) : nullptr;
  if (!state) return;
  for (uint32_t k = 0; k < SEQUENCE_COUNT; ++k) {
    const uint32_t depth = SequenceDepth(static_cast<const uint8_t*>(state)[SEQUENCE_FLAG_BYTES + k]);
    EnableSequenceRows(int32_t(k), depth >= 1, depth >= 2);
  }
}

}  // namespace sequenceapp
