// What the core reaches of the interval programs of the implicit plotter: the app framework
// installs the compiler and the release at start-up; the core calls them through this table so
// that it links nothing above it. Without an installed entry a relation compiles to nothing.
#pragma once

struct CalcValue;
struct IaProgram;

struct IntervalProgramLinks {
  // A program on the heap for the relation with the calculator's angle setting, or null when it
  // cannot be plotted.
  IaProgram* (*compileExpression)(const CalcValue* relation) = nullptr;
  // Frees the register file and the code of such a program, and the program itself.
  void (*releaseIaProgram)(IaProgram* program) = nullptr;
};

void InstallIntervalProgramLinks(const IntervalProgramLinks& links);
const IntervalProgramLinks& IntervalLinks();

// The installed entries; null and nothing when none is installed.
IaProgram* LinkedCompileExpression(const CalcValue* relation);
void LinkedReleaseIaProgram(IaProgram* program);
