// The curve evaluators the samplers call: a function, a parametric pair, a polar curve (in the
// angle mode in force when the evaluator was made) and a sequence as stairsteps or cobweb. The
// definitions are evaluated with the independent variable bound to t, through one evaluation
// context kept across the calls of one curve; a failed evaluation answers undefined.
#pragma once

#include <cstdint>

#include "language/interpreter/interpreter.h"
#include "ui/plotviews/samplers.h"

struct CalcValue;

namespace Grapher {

// One definition evaluated with the variable bound to t.
class DefinitionValue {
 public:
  DefinitionValue(CalcValue* definition, const char16_t* variable);
  ~DefinitionValue();
  DefinitionValue(const DefinitionValue&) = delete;
  DefinitionValue& operator=(const DefinitionValue&) = delete;
  BcdReal At(const BcdReal& t);

  CalcValue* definition;
  const char16_t* variable;
  EvalHolder holder{};
  int32_t evaluations = 0;
  static uint64_t total;  // every evaluation of every definition (tests count samplers' work)
};

class FunctionEvaluator : public CurveEvaluator {
 public:
  FunctionEvaluator(CalcValue* f, const char16_t* variable) : f(f, variable) {}
  void Evaluate(const BcdReal& t, BcdReal* x, BcdReal* y) override;
  DefinitionValue f;
};

class ParametricEvaluator : public CurveEvaluator {
 public:
  ParametricEvaluator(CalcValue* xOfT, CalcValue* yOfT, const char16_t* variable)
      : xOfT(xOfT, variable), yOfT(yOfT, variable) {}
  void Evaluate(const BcdReal& t, BcdReal* x, BcdReal* y) override;
  DefinitionValue xOfT, yOfT;
};

class PolarEvaluator : public CurveEvaluator {
 public:
  // angleMode: the mode in force now; later changes do not reach this curve.
  PolarEvaluator(CalcValue* r, const char16_t* variable, int32_t angleMode) : r(r, variable), angleMode(angleMode) {}
  void Evaluate(const BcdReal& t, BcdReal* x, BcdReal* y) override;
  DefinitionValue r;
  int32_t angleMode;
};

// The Sequence app's term U(t).
using SequenceTerm = void (*)(void* sequence, const BcdReal& t, BcdReal* out);

class StairstepsEvaluator : public CurveEvaluator {
 public:
  StairstepsEvaluator(SequenceTerm term, void* sequence) : term(term), sequence(sequence) {}
  void Evaluate(const BcdReal& t, BcdReal* x, BcdReal* y) override;
  SequenceTerm term;
  void* sequence;
};

class CobwebEvaluator : public StairstepsEvaluator {
 public:
  using StairstepsEvaluator::StairstepsEvaluator;
  void Evaluate(const BcdReal& t, BcdReal* x, BcdReal* y) override;
};

// t as the value of the independent variable: a letter (A-Z, θ) is the built-in letter variable
// that the definitions name, any other name a user variable.
void BindIndependentVariable(const char16_t* name, const BcdReal& t);

// The angle mode of the current app (the home setting without one).
int32_t CurrentAngleMode();

}  // namespace Grapher
