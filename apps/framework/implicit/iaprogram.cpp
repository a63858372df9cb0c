// The program object, the validation of relations and the interpreter of the register code.
#include "apps/framework/implicit/iaprogram.h"

#include <cstring>

#include "apps/framework/implicit/intervalops.h"
#include "apps/framework/implicit/iarounding.h"
#include "core/memory.h"
#include "eqw/build/intervalcodes.h"
#include "eqw/build/intervalcompiler.h"
#include "language/scientific/scientific.h"
#include "numbers/trigcalc.h"
#include "numbers/values.h"

// Run and InstructionLength take an instruction's layout from here, so an entry must agree with
// the words the compiler emits. Opcode 10 has 0x02A: form 2 is binary, bits 2-3 hold 2 for a slot
// word, and bit 4 is clear, so it works record by record. Opcode 5 has 0x051: unary, no extra
// word, whole stacks.
const uint32_t kIaOpcodeTable[IA_OPCODE_COUNT] = {
    0x000, 0x000, 0x062, 0x062, 0x062, 0x051, 0x162, 0x062, 0x02A, 0x162,  // 0-9
    0x02A, 0x061, 0x049, 0x0A2, 0x021, 0x062, 0x061, 0x152, 0x022, 0x0A2,  // 10-19
    0x061, 0x061, 0x022, 0x069, 0x069, 0x162, 0x021, 0x162, 0x162, 0x000,  // 20-29
    0x000, 0x069, 0x069, 0x069, 0x122, 0x021, 0x021, 0x0AA, 0x16A, 0x1AA,  // 30-39
    0x023, 0x029, 0x015, 0x015, 0x016, 0x061, 0x002, 0x021, 0x061, 0x000,  // 40-49
    0x062, 0x062, 0x061, 0x061, 0x061, 0x061, 0x002, 0x002, 0x002, 0x021,  // 50-59
    0x029, 0x022, 0x022, 0x022, 0x003, 0x063, 0x029, 0x001, 0x000, 0x000,  // 60-69
    0x001, 0x000, 0x001, 0x001, 0x001, 0x001, 0x003, 0x10003, 0x001, 0x000,  // 70-79
};

namespace {

// What ValidateRelation answers for a missing value or for one without a value to point at.
const CalcValue kRejectedValue{};

// One hook object serves every program NewIaProgram makes, so setting its mask through one program
// changes all that still point to it.
IaOpcodeHook* DefaultOpcodeHook() {
  static IaOpcodeHook hook;  // mask 0: nothing is delegated
  return &hook;
}

const CallNodeValue* Call(const CalcValue* v) { return reinterpret_cast<const CallNodeValue*>(v); }

const CalcValue* ValidateArguments(const CalcValue* call, int position) {
  const CallNodeValue* c = Call(call);
  for (int i = int(call->count) - 1; i >= 0; --i)
    if (const CalcValue* rejected = ValidateRelation(c->args[i], position)) return rejected;
  return nullptr;
}

// The stacks own memory and are released before the array that holds them. Clearing the pointer
// and the count makes a second call find nothing to free.
void FreeRegisters(IaProgram* program) {
  for (uint16_t i = 0; i < program->registerFileCount; ++i) IntervalStackRelease(&program->registers[i]);
  MemFree(program->registers);
  program->registers = nullptr;
  program->registerFileCount = 0;
}

// A relation without the variable has register -1, so setting its bounds is quietly skipped; a
// missing register file, with count 0, is skipped too.
void SetRegister(IaProgram* program, int16_t reg, const double* lower, const double* upper) {
  if (!program || reg < 0 || reg >= program->registerFileCount) return;
  IntervalStackAssign(&program->registers[reg], *lower, *upper);
}

using Unary = void (*)(const Interval&, IntervalStack*, uint16_t);
using Binary = void (*)(const Interval&, const Interval&, IntervalStack*, uint16_t);

template <void (*F)(const Interval&, IntervalStack*)>
void U(const Interval& x, IntervalStack* out, uint16_t) {
  F(x, out);
}
template <void (*F)(const Interval&, const Interval&, IntervalStack*)>
void B(const Interval& a, const Interval& b, IntervalStack* out, uint16_t) {
  F(a, b, out);
}
template <IaPowerKind K>
void Power(const Interval& a, const Interval& b, IntervalStack* out, uint16_t) {
  IaPower(a, b, out, K);
}

// The operations listed without the U wrapper take a slot, and kIaOpcodeTable gives opcodes 23,
// 24, 31 and 33 the matching slot word; a change to one side needs the other. For an opcode
// answered with null, Run leaves the destination empty.
Unary UnaryOperation(uint16_t opcode) {
  switch (opcode) {
    case 11: return U<IaNegate>;
    case 16: return U<IaAbs>;
    case 20: return U<IaSin>;
    case 21: return U<IaCos>;
    case 23: return IaFloor;
    case 24: return IaCeiling;
    case 26: return U<IaAtan>;
    case 31: return IaSign;
    case 33: return IaIntegerPart;
    case 35: return U<IaLn>;
    case 36: return U<IaLog10>;
    case 45: return U<IaExp>;
    case 47: return U<IaSqrt>;
    case 48: return U<IaSquare>;
    default: return nullptr;
  }
}

Binary BinaryOperation(uint16_t opcode) {
  switch (opcode) {
    case 2: return B<IaEqual>;
    case 3: return B<IaLess>;
    case 4: return B<IaLessEqual>;
    case 6: return B<IaAdd>;
    case 7: return B<IaSubtract>;
    case 9: return B<IaMultiply>;
    case 10: return IaDivide;
    case 13: return Power<IaPowerKind::General>;
    case 15: return B<IaHull>;
    case 18: return B<IaWhen>;
    case 19: return B<IaNthRoot>;
    case 22: return B<IaLogBase>;
    case 25: return B<IaAnd>;
    case 27: return B<IaMin>;
    case 28: return B<IaMax>;
    case 34: return B<IaIntersect>;
    case 37: return IaMod;
    case 38: return IaGcd;
    case 61: return Power<IaPowerKind::OddOverOdd>;
    case 62: return Power<IaPowerKind::EvenOverOdd>;
    case 63: return Power<IaPowerKind::OddOverEven>;
    default: return nullptr;
  }
}

// The words of an instruction at pc, from its opcode to its destination.
uint32_t InstructionLength(const uint16_t* code, uint32_t pc, uint32_t form, uint32_t extra) {
  // A binary opcode with a slot takes 1 + 1 + 3 = 5 words: opcode, slot, two operands,
  // destination. A variadic one with three operands and no extra takes 1 + 1 + 3 + 1 = 6, since
  // its count word comes right after the opcode.
  uint32_t n = 1 + (extra ? 1 : 0);
  if (form == IA_FORM_UNARY) n += 2;
  else if (form == IA_FORM_BINARY) n += 3;
  else if (form == IA_FORM_VARIADIC) n += 1 + code[pc + 1] + 1;
  return n;
}

// A single record without IV_PARTIAL settles the answer at 2, even beside flagged ones; 1 needs
// every record flagged, and an empty stack gives 0.
int32_t Decide(const IntervalStack& result) {
  if (result.count == 0) return 0;
  for (uint16_t i = 0; i < result.count; ++i)
    if (!(result.records[i].flags & IV_PARTIAL)) return 2;
  return 1;
}

int32_t Run(IaProgram* program) {
  const IaCode& c = program->code;
  const uint16_t* code = c.code;
  IntervalStack* regs = program->registers;
  const uint32_t length = c.codeLength;
  auto valid = [&](uint32_t r) { return r < program->registerFileCount; };
  uint32_t pc = 0;
  while (pc < length) {
    const uint16_t opcode = code[pc];
    const uint32_t entry = opcode < IA_OPCODE_COUNT ? kIaOpcodeTable[opcode] : 0;
    const uint32_t form = entry & IA_FORM_MASK, extra = (entry >> IA_EXTRA_SHIFT) & IA_EXTRA_MASK;
    if (form == IA_FORM_CONTROL) {
      if (opcode == IA_OP_END) break;
      if (opcode == IA_OP_SKIPIF && pc + 2 < length) {
        IaControlHook* hook = program->controlHook;
        const uint32_t skip = code[pc + 2];
        const bool taken = hook && hook->test && hook->test(hook, code[pc + 1], regs) != 0;
        // The skip counts words after this three-word instruction: at pc 10 with a skip of 5, the
        // run goes on at 18 when taken and at 13 otherwise. Without a test function nothing is
        // skipped.
        pc += 3 + (taken ? skip : 0);
        continue;
      }
      if (opcode == IA_OP_CALL && pc + 1 < length) {
        IaControlHook* hook = program->controlHook;
        if (hook && hook->action) hook->action(hook, code[pc + 1], regs);
        pc += 2;
        continue;
      }
      ++pc;  // a one-word no-operation
      continue;
    }
    const uint32_t words = InstructionLength(code, pc, form, extra);
    if (pc + words > length) break;
    const IaOpcodeHook* hook = program->opcodeHook;
    // The test for opcodes below 32 comes before the shift because the mask has 32 bits and a
    // larger shift would be undefined. A delegated opcode bypasses the destination check and the
    // emptying below, so the function has to deal with the destination itself.
    if (opcode < 32 && hook && hook->function && (hook->mask & (1u << opcode))) {
      const uint16_t count = form == IA_FORM_VARIADIC ? code[pc + 1] : uint16_t(form);
      hook->function(program, hook->context, opcode, count, code + pc + 1);
      pc += words;
      continue;
    }
    const uint16_t dest = code[pc + words - 1];
    if (!valid(dest)) break;
    IntervalStack* out = &regs[dest];
    // The destination is emptied before the operands are read, so it must not be one of them: an
    // operand in the same register would be seen as empty.
    out->count = 0;
    const uint32_t first = pc + 1 + (form == IA_FORM_VARIADIC ? 1 : 0) + (extra ? 1 : 0);
    const uint16_t slot = extra == IA_EXTRA_SLOT ? code[pc + 1 + (form == IA_FORM_VARIADIC ? 1 : 0)] : IA_NO_SLOT;
    if (form == IA_FORM_UNARY && valid(code[first])) {
      const IntervalStack& x = regs[code[first]];
      if (entry & IA_WHOLE_STACKS) {
        if (opcode == INTERVAL_OP_NOT) IaNot(x, out);
      } else if (Unary f = UnaryOperation(opcode)) {
        for (int i = x.count - 1; i >= 0; --i) f(x.records[i], out, slot);
      }
    } else if (form == IA_FORM_BINARY && valid(code[first]) && valid(code[first + 1])) {
      const IntervalStack& a = regs[code[first]];
      const IntervalStack& b = regs[code[first + 1]];
      if (entry & IA_WHOLE_STACKS) {
        if (opcode == INTERVAL_OP_OR) IaOr(a, b, out);
      } else if (Binary f = BinaryOperation(opcode)) {
        // Each record of one operand meets each of the other: 2 and 3 records give up to 6 calls,
        // less the pairs BranchCompatible turns down. An empty operand gives no calls and so an
        // empty result.
        for (int i = a.count - 1; i >= 0; --i)
          for (int j = b.count - 1; j >= 0; --j)
            if (BranchCompatible(a.records[i], b.records[j])) f(a.records[i], b.records[j], out, slot);
      }
    }
    pc += words;
  }
  // Code without a result keeps 0xFFFF here, which is never below a 16-bit register count, so the
  // answer is 0.
  if (c.resultRegister >= program->registerFileCount) return 0;
  return Decide(regs[c.resultRegister]);
}

// The front end of a relation: where IFTE, PIECEWISE and the connectives stand for relations,
// their operands are relations too; below that the tree is the interval compiler's.
IaNode* ConvertRelation(const CalcValue* value, int context) {
  if (context != INTERVAL_CONTEXT_RELATION || !value || ValueTypeOf(value) != VALUE_CALL)
    return CompileForIntervals(value, context);
  // Conditionals are tried first, with this function passed along so that their parts can be
  // converted by the same rules.
  if (IaNode* conditional = CompileConditionalForIntervals(value, context, ConvertRelation)) return conditional;
  int after = context;
  const uint16_t code = ClassifyCall(value, &after);
  const bool connective = code == INTERVAL_OP_AND || code == INTERVAL_OP_OR || code == INTERVAL_OP_NOT ||
                          code == INTERVAL_MACRO_PARENTHESIS;
  if (after != INTERVAL_CONTEXT_RELATION || !connective) return CompileForIntervals(value, context);
  IaNode* node = NewIntervalOp(code, value->count);
  if (!node) return nullptr;
  for (int i = int(value->count) - 1; i >= 0; --i) {
    node->operands[i] = ConvertRelation(Call(value)->args[i], INTERVAL_CONTEXT_RELATION);
    if (!node->operands[i]) {
      ReleaseIntervalTree(node);
      return nullptr;
    }
  }
  return node;
}

}  // namespace

const CalcValue* const kRelationRejected = &kRejectedValue;

const CalcValue* ValidateRelation(const CalcValue* value, int position) {
  // Null means accepted, so a missing value needs the marker's address as its answer.
  if (!value) return kRelationRejected;
  switch (ValueTypeOf(value)) {
    case VALUE_REAL:
    case VALUE_INTEGER: return position == INTERVAL_CONTEXT_VALUE ? nullptr : value;
    case VALUE_CALL: break;
    default: return value;
  }
  const CallNodeValue* c = Call(value);
  const int n = int(value->count);
  // IFTE and PIECEWISE choose between values where they stand for a value and between relations
  // where they stand for a relation: their values take the call's own position.
  int valueContext = INTERVAL_CONTEXT_VALUE;
  const uint16_t conditional = ClassifyCall(value, &valueContext);
  if (conditional == INTERVAL_CLASS_PIECEWISE) {
    if (n < 1) return value;
    // Conditions at the even places, values at the odd ones, and a last default value when the
    // count is odd.
    for (int i = n - 1; i >= 0; --i) {
      // With n = 5, places 0 and 2 are conditions, 1 and 3 are values and 4 is the default; with n
      // = 4, place 3 is an ordinary value and there is no default.
      const bool isValue = i % 2 == 1 || (n % 2 == 1 && i == n - 1);
      const int p = isValue ? position : INTERVAL_CONTEXT_RELATION;
      if (const CalcValue* rejected = ValidateRelation(c->args[i], p)) return rejected;
    }
    return nullptr;
  }
  if (conditional == INTERVAL_CLASS_IFTE) {
    if (n != 3) return value;
    if (const CalcValue* rejected = ValidateRelation(c->args[2], position)) return rejected;
    if (const CalcValue* rejected = ValidateRelation(c->args[1], position)) return rejected;
    return ValidateRelation(c->args[0], INTERVAL_CONTEXT_RELATION);
  }
  // The call is classified again from its own position, because the first time the context started
  // as a value. ClassifyCall leaves in context what the arguments must stand for, and an answer of
  // 0 rejects the call itself.
  int context = position;
  if (ClassifyCall(value, &context) == 0) return value;
  return ValidateArguments(value, context);
}

// Each early return leaves the code empty, and a codeLength of 0 is how callers learn of it. The
// old pointers are overwritten, not freed, so code that owns arrays must be released before.
void CompileRelation(IaCode* code, const CalcValue* relation, int degrees) {
  *code = IaCode{};
  if (ValidateRelation(relation, INTERVAL_CONTEXT_RELATION)) return;
  IaNode* tree = ConvertRelation(relation, INTERVAL_CONTEXT_RELATION);
  if (!tree || !ExpandMacros(&tree) || !SpecialisePowers(&tree)) return;
  if (degrees && !ConvertDegrees(&tree)) return;
  IaCompile(code, tree);
}

IaProgram* NewIaProgram(IaProgram* storage, const CalcValue* relation, int degrees) {
  *storage = IaProgram{};
  CompileRelation(&storage->code, relation, degrees);
  storage->opcodeHook = DefaultOpcodeHook();
  const uint16_t n = storage->code.registerCount;
  if (n == 0) return storage;
  storage->registers = static_cast<IntervalStack*>(MemAlloc(n * sizeof(IntervalStack)));
  if (!storage->registers) {
    ReleaseIaProgram(storage);
    return nullptr;
  }
  // All stacks are made empty before the count is set, so a release after a failed Reserve meets
  // only initialised ones.
  for (uint16_t i = 0; i < n; ++i) storage->registers[i] = IntervalStack{0, 0, nullptr};
  storage->registerFileCount = n;
  // Every stack gets room for one record now, so that a result can always be stored.
  for (uint16_t i = 0; i < n; ++i) {
    if (!IntervalStack::Reserve(&storage->registers[i])) {
      ReleaseIaProgram(storage);
      return nullptr;
    }
  }
  const IaCode& c = storage->code;
  // constantCount reaches to the highest constant register. With x in register 0 and a constant in
  // register 1 it is 2, so this loop also puts a point into register 0, which is emptied again
  // below.
  for (uint16_t i = 0; i < c.constantCount && i < n; ++i)
    IntervalStackAssignPoint(&storage->registers[i], c.constants[i]);
  // Below the last constant there can be variable registers: they stay empty until a cell is set.
  if (c.xRegister >= 0) storage->registers[c.xRegister].count = 0;
  if (c.yRegister >= 0) storage->registers[c.yRegister].count = 0;
  return storage;
}

// Leaves everything null and zero, so it can run twice on one program: NewIaProgram calls it on
// failure and CompileExpression then calls it again.
void ReleaseIaProgram(IaProgram* program) {
  if (!program) return;
  FreeRegisters(program);
  MemFree(program->code.code);
  MemFree(program->code.constants);
  program->code = IaCode{};
}

IaProgram* CompileExpression(const CalcValue* relation) {
  auto* program = static_cast<IaProgram*>(MemAlloc(sizeof(IaProgram)));
  if (!program) return nullptr;
  // NewIaProgram has to run first: it gives the raw heap memory its initial fields, and both the
  // codeLength test and the release below rely on them.
  if (!NewIaProgram(program, relation, scientific::AngleMode() == ANGLE_DEGREES) || program->code.codeLength == 0) {
    ReleaseIaProgram(program);
    MemFree(program);
    return nullptr;
  }
  return program;
}

void DeleteIaProgram(IaProgram* program) {
  if (!program) return;
  ReleaseIaProgram(program);
  MemFree(program);
}

void SetXInterval(IaProgram* program, const double* lower, const double* upper) {
  if (program) SetRegister(program, program->code.xRegister, lower, upper);
}

void SetYInterval(IaProgram* program, const double* lower, const double* upper) {
  if (program) SetRegister(program, program->code.yRegister, lower, upper);
}

int32_t EvaluateIntervalProgram(IaProgram* program) {
  // A program without code or registers answers 0, the same as a relation that is false
  // everywhere.
  if (!program || !program->code.code || !program->registers) return 0;
  FpModeScope scope;
  // The operations' and library functions' mode, held through the run.
  SelectFpRounding(IA_ROUND_NEAREST);
  return Run(program);
}
