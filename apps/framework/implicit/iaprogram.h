// Relations compiled into flat register programs of 16-bit words over interval stacks, and their
// three-valued evaluation over a cell: 0 false everywhere, 1 undecided, 2 certainly true.
#pragma once

#include <cstdint>

#include "core/intervalstack.h"
#include "eqw/build/intervalnode.h"

struct CalcValue;
struct IaProgram;

// Node kinds the compiler adds to the interval expression trees: a reference to a computed
// register (its code is the register), and an operand hidden for one pass.
inline constexpr uint8_t INTERVAL_NODE_HIDDEN = 0;
inline constexpr uint8_t INTERVAL_NODE_REFERENCE = 4;
using IaNode = IntervalNode;

// Opcodes the interpreter knows beyond the tree's operation codes.
inline constexpr uint16_t IA_OP_NOP = 0;
inline constexpr uint16_t IA_OP_END = 1;
inline constexpr uint16_t IA_OP_SKIPIF = 29;
inline constexpr uint16_t IA_OP_CALL = 30;
inline constexpr uint16_t IA_OPCODE_COUNT = 80;
inline constexpr uint16_t IA_FIRST_INVALID_OPCODE = 67;  // a program holding one is discarded

// The opcode table: operand form in bits 0-1, extra operand in bits 2-3, whole stacks bit 4,
// associative and commutative bit 8 (bits 5-7 are carried, nothing reads them).
inline constexpr uint32_t IA_FORM_MASK = 0x3;
inline constexpr uint32_t IA_FORM_CONTROL = 0, IA_FORM_UNARY = 1, IA_FORM_BINARY = 2, IA_FORM_VARIADIC = 3;
inline constexpr uint32_t IA_EXTRA_SHIFT = 2, IA_EXTRA_MASK = 0x3;
inline constexpr uint32_t IA_EXTRA_PARAMETER = 1, IA_EXTRA_SLOT = 2;
inline constexpr uint32_t IA_WHOLE_STACKS = 0x10;
inline constexpr uint32_t IA_ASSOCIATIVE = 0x100;
extern const uint32_t kIaOpcodeTable[IA_OPCODE_COUNT];

struct IaCode {
  uint16_t* code = nullptr;
  uint16_t codeLength = 0;
  uint16_t registerCount = 0;
  uint16_t constantCount = 0;  // one more than the highest register that holds a constant
  double* constants = nullptr;  // per register below constantCount
  uint16_t resultRegister = 0xFFFF;
  int16_t xRegister = -1;
  int16_t yRegister = -1;
};

// Opcodes below 32 whose bit is in mask go to the function instead of the interpreter: it gets
// the operand count (the form, or the count word of a variadic opcode) and the operand words.
struct IaOpcodeHook {
  uint32_t mask = 0;
  void (*function)(IaProgram* program, void* context, uint16_t opcode, uint16_t operandCount,
                   const uint16_t* operands) = nullptr;
  void* context = nullptr;
};

// What opcodes 29 (skip when the test answers non-zero) and 30 call.
struct IaControlHook {
  int32_t (*test)(IaControlHook* hook, uint16_t operand, IntervalStack* registers) = nullptr;
  void (*action)(IaControlHook* hook, uint16_t operand, IntervalStack* registers) = nullptr;
};

struct IaProgram {
  IaCode code;
  uint16_t registerFileCount = 0;
  IntervalStack* registers = nullptr;
  IaControlHook* controlHook = nullptr;
  IaOpcodeHook* opcodeHook = nullptr;
};

// A leaf filter of a preliminary pass: the parts of the tree whose leaves it accepts are compiled
// before the rest.
struct IaCompilerPass {
  bool (*accepts)(const IaNode* leaf, void* context) = nullptr;
  void* context = nullptr;
};

// The macro templates put in, with every use of an operand after the first a copy. False when
// memory ran out (the tree is then released and *root null).
bool ExpandMacros(IaNode** root);
// Powers and roots with an exact rational exponent p/q become the power opcode of p's and q's
// parity, with the exponent as a constant (or DIV(p, q) when p/q has no double).
bool SpecialisePowers(IaNode** root);
// The arguments of SIN and COS times the hull of π/180, ATAN times the hull of 180/π.
bool ConvertDegrees(IaNode** root);
// Compiles and releases the tree; the code is empty when memory runs out or an opcode of 67 or
// more was emitted.
void IaCompile(IaCode* code, IaNode* tree, const IaCompilerPass* passes = nullptr, uint32_t passCount = 0);

// 0 when the value can be plotted in that position (0 condition, 1 value), else the offending
// value or the rejection marker.
const CalcValue* ValidateRelation(const CalcValue* value, int position);
extern const CalcValue* const kRelationRejected;

// Clears the code, then compiles the relation into it (empty when it cannot be plotted).
void CompileRelation(IaCode* code, const CalcValue* relation, int degrees);
// Compiles into the storage and makes the register file: every stack empty with room for a
// record, the default opcode hook, every constant register loaded. Null when the register file
// cannot be made (nothing is kept then); an empty code still gives a program.
IaProgram* NewIaProgram(IaProgram* storage, const CalcValue* relation, int degrees);
// Frees the register file and the code; the storage stays the caller's.
void ReleaseIaProgram(IaProgram* program);
// A program on the heap with the calculator's angle setting, or null when its code is empty.
IaProgram* CompileExpression(const CalcValue* relation);
// The heap program of CompileExpression, released and freed.
void DeleteIaProgram(IaProgram* program);

// The cell's x and y: the register holds exactly one record [lower, upper] with no flags or tags.
void SetXInterval(IaProgram* program, const double* lower, const double* upper);
void SetYInterval(IaProgram* program, const double* lower, const double* upper);

// 0: the relation is false everywhere in the cell; 2: it certainly holds there (for some branch);
// 1: undecided. The rounding mode is as it was on every way out.
int32_t EvaluateIntervalProgram(IaProgram* program);
