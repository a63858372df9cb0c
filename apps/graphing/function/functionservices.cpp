#include "apps/graphing/function/functionservices.h"

#include "language/cas/casbridge.h"
#include "language/cmds/commandtable.h"
#include "language/cmds/handlers_calculus.h"
#include "language/derivative/deriveapp.h"
#include "language/errors.h"
#include "language/interpreter/interpreter.h"
#include "numbers/errorobject.h"
#include "numbers/valueconversions.h"
#include "numbers/values.h"
#include "numbers/valuetree.h"

namespace functionapp {

namespace {

const FunctionServices* gServices = nullptr;

int32_t NumericRootFinder(CalcValue* f, const BcdReal& guess, BcdReal* x) {
  BcdReal second{};
  *x = guess;
  const int status = SolveForRoot(f, const_cast<CalcValue*>(VariableX()), &guess, &guess, x, &second);
  return status;
}

}  // namespace

const CalcValue* VariableX() {
  static CallNodeValue node = [] {
    CallNodeValue n{};
    n.head = CalcValue{1, VALUE_CALL, 0};  // a constant: never counted
    n.name = nullptr;
    n.entry = FindCommandByChar(u'X');
    return n;
  }();
  return &node.head;
}

CalcValue* FunctionOfX(CalcValue* expr) {
  if (!expr) return MakeError(ERROR_INVALID_INPUT);
  CalcValue* expanded = ExpandAppFunctions(expr, VariableX(), APP_FUNCTION_EXPANSION_DEPTH);
  if (!ValueIsError(expanded)) ValueAddRef(expanded);
  return expanded;
}

static BcdReal EvaluateAt(CalcValue* f, const BcdReal& x) {
  BcdReal y = kBcdUndefined;
  if (!f || ValueIsError(f)) return y;
  CalcValue* point = BcdToObject(&x, 0, 1);
  if (ValueIsError(point)) return y;
  ValueAddRef(point);
  CalcValue* tree = ValueSubstitute(f, VariableX(), point, false);
  if (!ValueIsError(tree)) {
    ValueAddRef(tree);
    CalcValue* value = EvaluateObject(tree);
    BcdReal raw;
    if (value && !ValueIsError(value) && ObjectToBcd(value, &raw)) {
      raw.refCount = 0;
      raw.typeByte = 0;
      BcdRound12(0, &raw, 0);
      y = raw;
    }
    if (value != tree && value != point) ValueDestroyIfUnused(value);
    ValueRelease(tree);
  }
  ValueRelease(point);
  return y;
}

static CalcValue* CasDerivativeInX(CalcValue* f) {
  if (!f || ValueIsError(f)) return MakeError(ERROR_INVALID_INPUT);
  CalcValue* d = CasDerivative(f, VariableX());
  if (!d) return MakeError(ERROR_INVALID_INPUT);
  if (!ValueIsError(d)) ValueAddRef(d);
  return d;
}

const FunctionServices& DefaultFunctionServices() {
  static const FunctionServices services{CasDerivativeInX, EvaluateAt, NumericRootFinder};
  return services;
}

void SetFunctionServices(const FunctionServices* services) { gServices = services; }

namespace {
const FunctionServices& Current() { return gServices ? *gServices : DefaultFunctionServices(); }
}  // namespace

BcdReal EvaluateFunctionAt(CalcValue* f, const BcdReal& x) { return Current().evaluate(f, x); }
CalcValue* DerivativeOfX(CalcValue* f) { return Current().derivative(f); }
int32_t FindFunctionRoot(CalcValue* f, const BcdReal& guess, BcdReal* x) { return Current().findRoot(f, guess, x); }

}  // namespace functionapp
