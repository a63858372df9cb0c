// Calculus and evaluation control: ∫, ∑, | (where), FNROOT, ITERATE, ∂, PIECEWISE and IFTE. The
// commands that evaluate an expression repeatedly bind their variable by substitution: a real
// they own takes the variable's place and changes between evaluations; the variable itself is
// never assigned.
#pragma once

#include "language/cmds/commandentry.h"
#include "numbers/dcboperationsc.h"

struct CEvalContext;

CalcValue* RunWhere(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunPartial(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunIntegral(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunSum(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunFnRoot(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunIterate(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunPiecewise(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunIfte(const CommandEntry* entry, CalcValue** args, int32_t count);

// A name (a call without arguments) whose entry is bound, or can be bound by name resolution,
// and has both a run handler and a store handler.
bool IsStorableVariable(CEvalContext* context, const CalcValue* argument);

// The root finder on expression (an equation is solved as left − right) in variable from the two
// guesses: the finder's status, with *root and *second as it leaves them.
int SolveForRoot(CalcValue* expression, CalcValue* variable, const BcdReal* guess1, const BcdReal* guess2,
                 BcdReal* root, BcdReal* second);

