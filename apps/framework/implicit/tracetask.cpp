/*
 * Destroying a trace task also deletes the program it owns.
 */
#include "apps/framework/implicit/tracetask.h"

#include "apps/framework/implicit/iaprogram.h"

TraceTask::~TraceTask() { DeleteIaProgram(program); }
