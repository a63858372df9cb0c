/*
 * Keeps one table of two callbacks, replaced whole by each install; until an entry is set,
 * compiling answers null and releasing does nothing.
 */
#include "core/intervallinks.h"

namespace {
IntervalProgramLinks g_links;
}  // namespace

void InstallIntervalProgramLinks(const IntervalProgramLinks& links) { g_links = links; }

const IntervalProgramLinks& IntervalLinks() { return g_links; }

IaProgram* LinkedCompileExpression(const CalcValue* relation) {
  return g_links.compileExpression ? g_links.compileExpression(relation) : nullptr;
}

void LinkedReleaseIaProgram(IaProgram* program) {
  if (program && g_links.releaseIaProgram) g_links.releaseIaProgram(program);
}
