// Number expressions evaluated at once: a tree of the arithmetic, comparison and logic operators
// over numbers and locals gives its value without a frame per node, and so does a call of a
// program function whose body compiles whole (FunctionPlan). Anything else (a list, units, a
// symbolic value, a name that is no local, another command) is left to the frame stack.
//
// Such a tree is compiled first into steps, its locals found in their slots and its operators
// recognised, so that a loop compiles its body once and runs the steps at every turn. The steps
// hold while the locals stay as they were: no local added, let go or moved, which no number
// statement does.
#pragma once

#include <cstdint>

#include "language/interpreter/evalcontext.h"
#include "numbers/values.h"

enum class DirectOp : uint8_t {
  Number,    // the tree's own number
  Local,     // a local's value
  Operator,  // the operator over the values before it
  Value,     // a statement: the expression that follows
  Assign,    // a statement: the expression that follows, stored to the local
  If,        // a statement: the statements of the branches, then the condition
  Call,      // a program function's call over the values before it (its arguments)
  Return,    // a statement of a function's body: RETURN of the expression that follows, if any
};

struct FunctionPlan;
struct ProgramRecord;

// A number of the tree or a local's slot, read by an operator step itself.
union DirectLeaf {
  CalcValue* value;
  CalcValue** slot;
};

struct DirectStep {
  DirectOp op;
  uint8_t code;      // Operator: what it computes
  int8_t order;      // Operator: the comparison selector, or −1
  uint8_t operands;  // Operator: 1 or 2; If: the IF's argument count
  // Operator: how many of the operands evaluated last are leaves read by the step rather than
  // values before it, and which of those leaves (bit k for leaf k) are locals.
  uint8_t leaves;
  uint8_t leafLocals;
  // Statements: the step after the statement. If: also the end of each branch (the first
  // branch starts after the If step, the second where the first ends, the condition where the
  // second ends).
  uint16_t end;
  uint16_t branch[2];
  union {
    CalcValue* value;            // Number
    CalcValue** slot;            // Local, Assign
    const CommandEntry* entry;   // Operator
    FunctionPlan* callee;        // Call
  };
  DirectLeaf leaf[2];
};

// Steps after one another in room of the owner's; an expression or body needing more than the
// capacity takes the frame stack.
struct DirectPlan {
  DirectStep* steps;
  uint32_t capacity;
  uint32_t count = 0;
  // A name met that is no local here or holds no number: the same tree may compile elsewhere.
  bool localMissed = false;
  // A function's body: its names are its parameters and its program's, not the context's.
  FunctionPlan* scope = nullptr;
};
// A plan with room for n steps of its own: a loop's body, or one statement run at once.
template <uint32_t n>
struct DirectPlanWith : DirectPlan {
  DirectStep room[n];
  DirectPlanWith() : DirectPlan{room, n} {}
  DirectPlanWith(const DirectPlanWith&) = delete;
  DirectPlanWith& operator=(const DirectPlanWith&) = delete;
};
constexpr uint32_t DIRECT_BODY_STEPS = 256;
constexpr uint32_t DIRECT_STATEMENT_STEPS = 48;
using DirectBodyPlan = DirectPlanWith<DIRECT_BODY_STEPS>;
using DirectStatementPlan = DirectPlanWith<DIRECT_STATEMENT_STEPS>;

// Appends the steps of v as an expression; false when some part of it needs the frame stack (or
// the plan is full): the plan is as it was then.
bool CompileDirectExpression(CEvalContext* context, const CalcValue* v, DirectPlan* plan);
// The same for a statement: an assignment of a number expression to a local without indices, a
// number expression, or (ifDepth permitting) an IF over one whose branches are blocks of such
// statements. What such statements store are numbers, so that the steps hold for the statements
// after them as well.
bool CompileDirectStatement(CEvalContext* context, const CalcValue* statement, DirectPlan* plan, int ifDepth = 0);
// Every statement of a block with statements.
bool CompileDirectBlock(CEvalContext* context, const CalcValue* block, DirectPlan* plan, int ifDepth = 0);
// The same for a loop's body, whose verdict the context remembers when it never compiles.
bool CompileDirectLoopBody(CEvalContext* context, const CalcValue* block, DirectPlan* plan);

// The value of the expression in steps [from, to) (a result nobody holds yet, a value of the tree
// or of a local, or an error), or null when a local no longer holds a number; nothing has happened
// then. The parts are evaluated in the order their calls would take them, so that the first error
// is the same one. Exam mode must not be in force.
CalcValue* RunDirectExpression(CEvalContext* context, const DirectStep* from, const DirectStep* to);
// An Assign statement's value: stored at once, or the expression's error (nothing stored). With
// statement set the value becomes the context's last value at once, so that a last value holding
// the local's old value takes the new number with the local (a real local keeps its value object).
CalcValue* RunDirectAssignment(CEvalContext* context, const DirectStep* base, const DirectStep* assign, bool statement);

// A program function whose body compiles whole (numbers, its parameters, the operators above,
// assignments to its parameters, IF, RETURN and calls of such functions of its program): its
// calls run without frames. The steps read the parameters in the window, which a call fills with
// its arguments and gives back as it was when it returns, so that one set of steps serves every
// call, recursive ones too. The plans live in the context until it is cleared, each holding its
// definition, so that no other definition can come at the same address meanwhile.
constexpr uint32_t FUNCTION_PLAN_PARAMETERS = 8;
constexpr uint32_t FUNCTION_PLAN_STEPS = 256;
// Calls run inside one another on the machine stack at most this deep; a deeper call runs in
// frames of a context of its own (see RunFunctionPlan).
constexpr uint32_t FUNCTION_PLAN_DEPTH = 48;
enum class FunctionPlanState : uint8_t { Compiling, Ready, Failed };
struct FunctionPlan {
  CalcValue* function;  // held
  ProgramRecord* program;
  uint32_t parameters;
  FunctionPlanState state;
  uint32_t count;
  CalcValue* window[FUNCTION_PLAN_PARAMETERS];
  DirectStep steps[FUNCTION_PLAN_STEPS];
};
// A real, integer or complex value: what a compiled step takes as a number.
bool PlainNumberValue(const CalcValue* v);
// Lets the context's plans go (their definitions released).
void ReleaseFunctionPlans(CEvalContext* context);
// The value of a call of the plan's function on args (count = its parameters, each held by the
// caller, who keeps them): what the call's frames would give, a result nobody holds yet or an
// error. Exam mode and the ON key are read as the frames read them; a call that cannot run here
// (exam mode in force, too deep, an argument that is no number) runs in the frames of a context
// of its own, as CallUserFunction would run it.
CalcValue* RunFunctionPlan(CEvalContext* context, FunctionPlan* plan, CalcValue** args);

// What reading a local without arguments gives, as its run-time entry would give it, or null when
// call is no such read or the local holds a function (which runs in a frame of its own).
CalcValue* LocalValue(CEvalContext* context, const CalcValue* call);

// Nodes found never to compile whatever their locals hold (an operand that is a function call, a
// statement that is no number statement), by the way they were compiled: the context remembers
// them, so that a call's body or a loop's turns do not compile them again. A plan that failed
// without its localMissed is such a node's.
constexpr uintptr_t NEVER_AS_VALUE = 1;       // DirectValue
constexpr uintptr_t NEVER_AS_ASSIGNMENT = 2;  // DirectAssignment
constexpr uintptr_t NEVER_AS_STATEMENTS = 4;  // a statement (48 steps) or a loop's body (256)
constexpr uintptr_t NEVER_DIRECT_WAYS = 7;
bool NeverDirect(const CEvalContext* context, const CalcValue* node, uintptr_t way);
void MarkNeverDirect(CEvalContext* context, const CalcValue* node, uintptr_t way);

// The value of call compiled and run at once, or null when it needs the frame stack.
CalcValue* DirectValue(CEvalContext* context, CalcValue* call);
// The same for an assignment of a number expression to a local without indices.
CalcValue* DirectAssignment(CEvalContext* context, CalcValue* call, bool statement);
