// The program debugger's "Vars" list: the local variables of the stopped context's block frames.
#pragma once

#include "ui/choosers/chooser.h"

struct CEvalContext;

// A centred list of the context's locals (innermost first) whose picks go to owner; the context
// must outlive it. Null when it cannot open.
CChoose2* DebugVariablesChooser(CEvalContext* context, ChooserOwnerCallback owner);
