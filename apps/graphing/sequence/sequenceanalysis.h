// Which Sequence definitions can be evaluated: the references of each general term to the terms
// U1(N) … U0(N-2), the recurrence depth each sequence needs, and which rows of the Symbolic view
// follow from it.
#pragma once

#include <cstdint>

#include "apps/graphing/sequence/sequencecache.h"

struct CAppInstance;
struct CalcValue;

namespace sequenceapp {

constexpr uint8_t SEQUENCE_EVALUABLE = 0x1;    // flag byte bit 0
constexpr uint8_t SEQUENCE_TERM_VALID = 0x2;   // bit 1: the general term is sound
constexpr uint32_t SEQUENCE_FLAG_BYTES = 504;  // a flag byte per sequence
constexpr uint8_t NO_REFERENCE = 0;            // else offset + 1

inline uint32_t SequenceDepth(uint8_t flags) { return (flags >> 2) & 3; }

// What the analysis knows of the ten sequences.
struct SequenceGraph {
  uint8_t references[SEQUENCE_COUNT][SEQUENCE_COUNT] = {};  // [a][i]: the largest offset + 1
  bool valid[SEQUENCE_COUNT] = {};
  int32_t depth[SEQUENCE_COUNT] = {};
  int32_t visiting[SEQUENCE_COUNT] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};  // the budget, -1 not
};

// The references of a general term into row (the largest offset per sequence); false when the
// term is not a sound general term (an error, a CAS value, a U call not of N, N-1 or N-2).
bool ScanSequenceRefs(const CalcValue* term, uint8_t* row);
// The sequence whose depth conflicts with budget below a (0 or more), -1 for none, -2 for a
// reference to an invalid sequence.
int32_t SequenceDependency(SequenceGraph* graph, int32_t a, int32_t budget);
// The depths of the valid sequences resolved; sequences on a cycle of references at offset 0, and
// those whose depth cannot be resolved, become invalid.
void ResolveSequenceDepths(SequenceGraph* graph);

// The cache emptied, every flag byte of the instance's state computed again and the sequences
// that cannot be evaluated unchecked.
void AnalyseSequences(CAppInstance* instance);
// The open Symbolic view's rows of each sequence enabled as its depth needs them: the general
// term always, U(1) from depth 1, U(2) at depth 2.
void SequenceRowMask(CAppInstance* instance);
// The names the equation template's side gives them.
inline void AnalyseSequenceDefinitions(CAppInstance* instance) { AnalyseSequences(instance); }
inline void RefreshSequenceFieldLayout(CAppInstance* instance) { SequenceRowMask(instance); }

}  // namespace sequenceapp
