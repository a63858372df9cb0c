// The Sequence definitions U1 … U9, U0 as variables: recalled whole (the general term) or at an
// index N, where a recurrence is iterated through the interpreter's frames from the last cached
// term; stored as a whole, as {general term, U(1), U(2)} or one part at a time. Plots and tables
// read terms through SequenceValueAt.
#pragma once

#include <cstdint>

#include "language/cmds/commandentry.h"
#include "numbers/dcboperationsc.h"

struct CAppInstance;

namespace sequenceapp {

constexpr uint32_t SEQUENCE_APP_INDEX = 7;
constexpr uint16_t FEATURE_SEQUENCE = 139;
constexpr int32_t FIRST_TERM = 0, SECOND_TERM = 1, GENERAL_TERM = 2;

CalcValue* RecallSequence(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* StoreSequence(const CommandEntry* entry, CalcValue* value, CalcValue** args, int32_t count);

// In keypad order: U7 U8 U9 U4 U5 U6 U1 U2 U3 U0.
extern const CommandEntry SEQUENCE_DEFINITION_ENTRIES[10];

// Text typed into part (U(1), U(2), general term) of sequence k, stored as its store would: null
// when taken, else the refusal.
CalcValue* StoreSequenceText(CAppInstance* app, int32_t k, int32_t part, const char16_t* text);

// Term N of sequence k (0 for U1 … 9 for U0) of the current Sequence app: N truncated, 1 … 65535,
// else undefined; a cached term at once, otherwise "U1(N)" evaluated in a new context.
void SequenceTermAt(BcdReal* out, int32_t k, const BcdReal& n);
// The same for the (i + 1)-th checked sequence.
void SequenceValueAt(BcdReal* out, int32_t i, const BcdReal& n);
// The sequence number of the (i + 1)-th checked sequence, -1 when there is none.
int32_t CheckedSequence(int32_t i);

}  // namespace sequenceapp
