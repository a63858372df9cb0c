// Graphics commands (one handler per plain and _P pair, told apart by the parameter): drawing on
// the screen (G0) and on G1-G9 through the window system's table (language/cmds/graphicslinks.h).
// Until the window system has installed it every one returns error 48 "Undefined native call".
#pragma once

#include "language/cmds/commandentry.h"

CalcValue* RunArc(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunBlit(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunDimGrob(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunGetPix(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunGrobH(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunGrobW(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunInvert(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunLine(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunPixOff(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunPixOn(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunRect(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunSubGrob(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunTextOut(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunDrawMenu(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunFreeze(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunCToPx(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunPxToC(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunRgb(const CommandEntry* entry, CalcValue** args, int32_t count);
