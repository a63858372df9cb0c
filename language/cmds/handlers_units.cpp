/*
 * Binds the unit commands to the unit conversion layer: each handler passes its first one or two
 * slots on without checking the count, so the slots must exist before the call.
 */
#include "language/cmds/handlers_units.h"

#include "language/units/unitconvert.h"

CalcValue* RunMksa(const CommandEntry*, CalcValue** args, int32_t) { return CoherentUnits(args[0]); }
CalcValue* RunConvert(const CommandEntry*, CalcValue** args, int32_t) { return ConvertUnits(args[0], args[1]); }
CalcValue* RunUFactor(const CommandEntry*, CalcValue** args, int32_t) { return FactorUnits(args[0], args[1]); }
CalcValue* RunUSimplify(const CommandEntry*, CalcValue** args, int32_t) { return SimplifyUnits(args[0]); }
