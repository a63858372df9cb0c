// The rewriting passes over interval expression trees and the code builder with its common
// subexpression elimination and pair extraction.
#include <algorithm>
#include <cmath>
#include <utility>
#include <cstring>
#include <numeric>

#include "apps/framework/implicit/iaconstants.h"
#include "apps/framework/implicit/iaprogram.h"
#include "apps/framework/implicit/iarounding.h"
#include "apps/framework/implicit/intervalops.h"
#include "core/memory.h"
#include "eqw/build/exactfraction.h"
#include "eqw/build/intervalcodes.h"
#include "eqw/build/intervalmacros.h"

namespace {

// Value of an operation node's aux while the builder runs: MarkSlots writes it and SlotFor reads
// it.
constexpr uint16_t SLOT_WANTED = 1;

uint32_t TableEntry(uint16_t opcode) { return opcode < IA_OPCODE_COUNT ? kIaOpcodeTable[opcode] : 0; }
uint32_t ExtraOf(uint16_t opcode) { return (TableEntry(opcode) >> IA_EXTRA_SHIFT) & IA_EXTRA_MASK; }
bool IsAssociative(uint16_t opcode) { return opcode < IA_OPCODE_COUNT && (TableEntry(opcode) & IA_ASSOCIATIVE); }

// Frees the children and makes the node a reference to the register.
void MakeReference(IaNode* node, uint16_t reg) {
  if (node->kind == INTERVAL_NODE_OPERATION) {
    for (uint16_t i = 0; i < node->count; ++i) ReleaseIntervalTree(node->operands[i]);
    MemFree(node->operands);
  }
  // The node is changed in place, so the operand pointer its parent holds stays valid while the
  // builder is still walking the tree.
  node->kind = INTERVAL_NODE_REFERENCE;
  node->code = reg;
  node->count = 0;
  node->aux = 0;
  node->operands = nullptr;
}

// A node whose children were moved out: the node and its array go, the children stay.
void ReleaseShell(IaNode* node) {
  node->count = 0;
  ReleaseIntervalTree(node);
}

// ---- macros ----

// A copy of the template with each placeholder replaced by an operand of the record.
IaNode* Instantiate(const IaNode* t, MacroArgumentRecord* args) {
  // In a template a variable is a placeholder, and its code tells which macro operand goes there.
  if (t->kind == INTERVAL_NODE_VARIABLE) return TakeMacroArgument(args, t->code);
  if (t->kind != INTERVAL_NODE_OPERATION) return CloneIntervalNode(t);
  IaNode* copy = NewIntervalOp(t->code, t->count);
  if (!copy) return nullptr;
  for (uint16_t i = 0; i < t->count; ++i) {
    copy->operands[i] = Instantiate(t->operands[i], args);
    if (!copy->operands[i]) {
      // Operands already moved into the copy are released with it; their used marks keep Expand
      // from releasing them a second time.
      ReleaseIntervalTree(copy);
      return nullptr;
    }
  }
  return copy;
}

// Works from the top down: the node is replaced until its code has no template, because a template
// may itself start with a macro, and only then are the operands expanded. A template must
// therefore not lead back to its own macro, or this would not end.
bool Expand(IaNode** at) {
  IaNode* node = *at;
  while (node->kind == INTERVAL_NODE_OPERATION) {
    const IaNode* pattern = IntervalMacroTemplate(node->code);
    if (!pattern) break;
    MacroArgumentRecord args{};
    args.count = node->count;
    // Only the first two operands are offered to the template; further ones are released below.
    for (uint16_t i = 0; i < node->count && i < 2; ++i) args.operands[i] = node->operands[i];
    IaNode* replaced = Instantiate(pattern, &args);
    // Operands the template did not take (or that a failure left) go with the macro node.
    for (uint16_t i = 0; i < node->count; ++i)
      if (i >= 2 || !args.used[i]) ReleaseIntervalTree(node->operands[i]);
    ReleaseShell(node);
    *at = node = replaced;
    if (!node) return false;
  }
  if (node->kind == INTERVAL_NODE_OPERATION)
    for (uint16_t i = 0; i < node->count; ++i)
      if (!Expand(&node->operands[i])) return false;
  return true;
}

// ---- powers ----

// The constant p/q: one double when the quotient is exact, else DIV(p, q).
IaNode* ExponentNode(double p, double q) {
  FpModeScope scope;
  // The two roundings agree only when the quotient is itself a double: 3/4 gives 0.75 both ways,
  // while 1/3 gives two neighbouring values and stays a quotient node, so no rounding error is
  // built into a constant.
  const double lo = DivDown(p, q), hi = DivUp(p, q);
  if (q == 1 || lo == hi) return NewIntervalConst(lo);
  return NewIntervalOp2(INTERVAL_OP_QUOTIENT, NewIntervalConst(p), NewIntervalConst(q));
}

// Rewrites powers and roots with a constant rational exponent, operands first, into base and
// exponent with a code chosen by the parity of the reduced fraction. An exponent that is not an
// exact fraction leaves the node as it was.
bool Specialise(IaNode* node) {
  if (node->kind != INTERVAL_NODE_OPERATION) return true;
  for (uint16_t i = 0; i < node->count; ++i)
    if (!Specialise(node->operands[i])) return false;
  const bool power = node->code == INTERVAL_OP_POWER, root = node->code == INTERVAL_OP_NTHROOT;
  if ((!power && !root) || node->count != 2) return true;
  ExactFraction f = ExactFractionOf(node->operands[power ? 1 : 0]);
  if (FractionIsInvalid(&f)) return true;
  if (root) {
    if (f.numerator == 0) return true;  // the index 0 keeps its own rule
    // A root of index n is the power 1/n: the index 3 arrives as 3/1 and becomes 1/3.
    std::swap(f.numerator, f.denominator);
  }
  const uint32_t g = std::gcd(f.numerator, f.denominator);
  // Parity means something only in lowest terms: 6/4 reduces to 3/2, odd over even. An exponent of
  // 0 reduces to 0/1 and counts as even over odd.
  const uint32_t p = f.numerator / g, q = f.denominator / g;
  // A set sign means a positive fraction here. The exponent is made before anything is released,
  // so a failure leaves the tree whole for the caller to free.
  IaNode* exponent = ExponentNode(f.sign ? double(p) : -double(p), double(q));
  if (!exponent) return false;
  IaNode* base = node->operands[power ? 0 : 1];
  ReleaseIntervalTree(node->operands[power ? 1 : 0]);
  // A root holds its index first and its base second, so both slots are rewritten to the order of
  // a power.
  node->operands[0] = base;
  node->operands[1] = exponent;
  const bool pOdd = p & 1, qOdd = q & 1;
  node->code = pOdd && qOdd   ? INTERVAL_OP_POW_ODD_ODD
               : pOdd         ? INTERVAL_OP_POW_ODD_EVEN
               : qOdd         ? INTERVAL_OP_POW_EVEN_ODD
                              : INTERVAL_OP_POWER;
  return true;
}

// ---- degrees ----

IaNode* HullOf(Range r) { return MakeIntervalConstant(r.lo, r.hi); }

// Sine and cosine get their argument multiplied by π/180, and the arctangent its result by 180/π.
// Operands are converted before their parent, so the products added here are not walked again. The
// factors are intervals because neither is an exact double.
bool Degrees(IaNode** at) {
  IaNode* node = *at;
  if (node->kind != INTERVAL_NODE_OPERATION) return true;
  for (uint16_t i = 0; i < node->count; ++i)
    if (!Degrees(&node->operands[i])) return false;
  const IaConstantBlock& c = IaConstants();
  if ((node->code == INTERVAL_OP_SIN || node->code == INTERVAL_OP_COS) && node->count == 1) {
    node->operands[0] = NewIntervalOp2(INTERVAL_OP_PRODUCT, HullOf(c.piOver180), node->operands[0]);
    return node->operands[0] != nullptr;
  }
  if (node->code == INTERVAL_OP_ATAN) {
    *at = NewIntervalOp2(INTERVAL_OP_PRODUCT, HullOf(c.d180OverPi), node);
    return *at != nullptr;
  }
  return true;
}

// ---- the code builder ----

struct Builder {
  // The x and y registers and the constant count are written here during the build; the arrays
  // stay with the builder until IaCompile hands them over or frees them.
  IaCode* out;
  IaNode* root = nullptr;
  uint16_t* words = nullptr;
  uint32_t length = 0, capacity = 0;
  double* constants = nullptr;
  uint32_t constantCapacity = 0;
  // Each result takes a fresh number and none is reused, so a reference to a register remains
  // valid for the rest of the code.
  uint32_t registers = 0;
  uint16_t slots = 0;
  bool invalid = false;  // an opcode of 67 or more
  bool failed = false;   // out of memory or registers
  const IaCompilerPass* pass = nullptr;

  // Without a pass, or with one that has no test, everything is accepted. References are put to
  // the test as well as constants and variables, so a pass must be able to judge them.
  bool Accepts(const IaNode* leaf) const { return !pass || !pass->accepts || pass->accepts(leaf, pass->context); }

  void Word(uint32_t w) {
    // After a failure nothing more is written, so callers can go on emitting without checking.
    if (failed) return;
    if (length == capacity) {
      const uint32_t grown = capacity + 32;
      auto* bigger = static_cast<uint16_t*>(MemRealloc(words, grown * sizeof(uint16_t)));
      if (!bigger || grown > UINT16_MAX) {
        // The old block is already gone when only the length limit was hit, so words must follow
        // the new one or the later free would use a stale pointer. The limit exists because the
        // code length is stored in 16 bits.
        if (bigger) words = bigger;
        failed = true;
        return;
      }
      words = bigger;
      capacity = grown;
    }
    words[length++] = uint16_t(w);
  }

  uint16_t NewRegister() {
    // The x and y registers are stored as int16_t, so numbers must stay below 0x7FFF.
    if (registers >= 0x7FFF) failed = true;
    return uint16_t(registers++);
  }

  void StoreConstant(uint16_t reg, double value) {
    if (reg >= constantCapacity) {
      // Constants are indexed by register number, so with a capacity of 16 register 40 grows the
      // array to 48, and registers holding computed values leave zeros in between.
      uint32_t grown = constantCapacity;
      while (grown <= reg) grown += 16;
      auto* bigger = static_cast<double*>(MemRealloc(constants, grown * sizeof(double)));
      if (!bigger) {
        failed = true;
        return;
      }
      for (uint32_t i = constantCapacity; i < grown; ++i) bigger[i] = 0;
      constants = bigger;
      constantCapacity = grown;
    }
    constants[reg] = value;
    // Register numbers only rise, so the latest constant is also the highest and the count is one
    // past it.
    out->constantCount = uint16_t(reg + 1);
  }

  // A new slot is taken per emitted instruction, so an associative node split into several pairs
  // uses one for each pair.
  uint16_t SlotFor(const IaNode* node) { return node->aux == SLOT_WANTED ? slots++ : IA_NO_SLOT; }

  void Emit(uint16_t opcode, uint16_t slot, const uint16_t* operands, uint16_t n, uint16_t dest) {
    if (opcode >= IA_FIRST_INVALID_OPCODE) invalid = true;
    // Word order is opcode, operand count if variadic, slot if the opcode has one, operands,
    // destination. A plain two-operand instruction thus takes four words.
    Word(opcode);
    const uint32_t form = TableEntry(opcode) & IA_FORM_MASK;
    if (form == IA_FORM_VARIADIC) Word(n);
    if (ExtraOf(opcode) == IA_EXTRA_SLOT) Word(slot);
    for (uint16_t i = 0; i < n; ++i) Word(operands[i]);
    Word(dest);
  }

  // Every other node of the tree that computes what node (now register reg) computes becomes a
  // reference to reg.
  void Share(IaNode* node, uint16_t reg, IaNode* at) {
    // Must run while node still has its own kind and operands, that is before MakeReference is
    // applied to it.
    if (!at || at == node) return;
    if (at->kind == INTERVAL_NODE_OPERATION)
      for (uint16_t i = 0; i < at->count; ++i) Share(node, reg, at->operands[i]);
    if (at->kind != node->kind) return;
    bool same = false;
    // The sign bit is compared too because 0.0 == -0.0, yet the two can give different results,
    // for instance in a division.
    if (node->kind == INTERVAL_NODE_CONSTANT) same = at->value == node->value && std::signbit(at->value) == std::signbit(node->value);
    else if (node->kind == INTERVAL_NODE_VARIABLE) same = (at->code == 0) == (node->code == 0);
    else if (node->kind == INTERVAL_NODE_OPERATION) {
      // Operands are matched by register and in order, so larger common parts are found once their
      // own parts share registers. In sin(x)·cos(sin(x)) both x become one register, then the
      // second sin becomes a reference without emitting code.
      same = at->code == node->code && at->count == node->count;
      for (uint16_t i = 0; same && i < at->count; ++i)
        same = at->operands[i]->kind == INTERVAL_NODE_REFERENCE && node->operands[i]->kind == INTERVAL_NODE_REFERENCE &&
               at->operands[i]->code == node->operands[i]->code;
    }
    if (same) MakeReference(at, reg);
  }

  void MarkSlots(IaNode* node) {
    if (node->kind != INTERVAL_NODE_OPERATION) return;
    node->aux = ExtraOf(node->code) == IA_EXTRA_SLOT ? SLOT_WANTED : 0;
    for (uint16_t i = 0; i < node->count; ++i) MarkSlots(node->operands[i]);
  }

  // How often reg is an operand reference of a node with this opcode anywhere in the tree.
  static uint32_t Occurrences(const IaNode* at, uint16_t opcode, uint16_t reg) {
    if (at->kind != INTERVAL_NODE_OPERATION) return 0;
    uint32_t n = 0;
    for (uint16_t i = 0; i < at->count; ++i) {
      const IaNode* o = at->operands[i];
      // A register used twice in one node counts twice.
      if (at->code == opcode && o->kind == INTERVAL_NODE_REFERENCE && o->code == reg) ++n;
      n += Occurrences(o, opcode, reg);
    }
    return n;
  }

  // In every node with this opcode holding references to both registers: the first becomes the
  // pair's register and the second goes; a node left with one reference becomes it.
  static void Replace(IaNode* at, uint16_t opcode, uint16_t first, uint16_t second, uint16_t pair) {
    if (at->kind != INTERVAL_NODE_OPERATION) return;
    for (uint16_t i = 0; i < at->count; ++i) Replace(at->operands[i], opcode, first, second, pair);
    if (at->code != opcode) return;
    int i1 = -1, i2 = -1;
    for (int i = 0; i < at->count; ++i) {
      const IaNode* o = at->operands[i];
      if (o->kind != INTERVAL_NODE_REFERENCE) continue;
      // When both registers are the same, as in x·x, the first match fills i1 and the next one i2,
      // so two separate operands are still needed.
      if (i1 < 0 && o->code == first) i1 = i;
      else if (i2 < 0 && o->code == second) i2 = i;
    }
    if (i1 < 0 || i2 < 0) return;
    const int lead = std::min(i1, i2), gone = std::max(i1, i2);
    at->operands[lead]->code = pair;
    ReleaseIntervalTree(at->operands[gone]);
    for (int i = gone; i + 1 < at->count; ++i) at->operands[i] = at->operands[i + 1];
    --at->count;
    // This can also turn the node that CompileAssociative is working on into a reference, which is
    // why that method checks the kind again after each step.
    if (at->count == 1 && at->operands[0]->kind == INTERVAL_NODE_REFERENCE) MakeReference(at, at->operands[0]->code);
  }

  bool CompileLeaf(IaNode* node) {
    if (!Accepts(node)) return false;
    const uint16_t reg = NewRegister();
    if (node->kind == INTERVAL_NODE_CONSTANT) StoreConstant(reg, node->value);
    else if (node->code == 0) out->xRegister = int16_t(reg);
    else out->yRegister = int16_t(reg);
    Share(node, reg, root);
    MakeReference(node, reg);
    return true;
  }

  // Compiles what operands it can, then joins ready registers two at a time, so a pass can do part
  // of a node. If a pass refuses only x, 2 + x + 3 emits 2 + 3 and keeps the sum of that register
  // and x for later.
  bool CompileAssociative(IaNode* node) {
    const uint16_t opcode = node->code;
    // A pair taken out below can remove operands of this node while its operands compile, so a
    // second sweep picks up any operand the first one stepped over.
    for (int sweep = 0; sweep < 2; ++sweep)
      for (uint16_t i = 0; i < node->count && !failed; ++i) {
        IaNode* child = node->operands[i];
        if (child->kind == INTERVAL_NODE_HIDDEN) continue;
        const bool ready = Compile(child);
        if (node->kind != INTERVAL_NODE_OPERATION) return Accepts(node);
        // Compiling the child may have shifted or removed operands, so the place is checked before
        // the child is read. A register this pass refuses is hidden to keep it out of the pairing
        // below.
        if (!ready && i < node->count && node->operands[i] == child && child->kind == INTERVAL_NODE_REFERENCE)
          child->kind = INTERVAL_NODE_HIDDEN;
      }
    // Joins the two registers used most often under this opcode in the whole tree, ties going to
    // the later operand. In (2+x+y)·sin(x+y), x and y count two each and 2 counts one, so x+y is
    // emitted first and the sine reuses it.
    while (!failed && node->kind == INTERVAL_NODE_OPERATION) {
      int best = -1, next = -1;
      uint32_t bestCount = 0, nextCount = 0;
      int available = 0;
      for (int i = 0; i < node->count; ++i) {
        const IaNode* o = node->operands[i];
        if (o->kind != INTERVAL_NODE_REFERENCE) continue;
        ++available;
        const uint32_t n = Occurrences(root, opcode, o->code);
        if (best < 0 || n >= bestCount) {
          next = best;
          nextCount = bestCount;
          best = i;
          bestCount = n;
        } else if (next < 0 || n >= nextCount) {
          next = i;
          nextCount = n;
        }
      }
      if (available < 2) break;
      const int lead = std::min(best, next), other = std::max(best, next);
      const uint16_t pairOperands[2] = {node->operands[lead]->code, node->operands[other]->code};
      const uint16_t dest = NewRegister();
      Emit(opcode, SlotFor(node), pairOperands, 2, dest);
      // Shrinks this node by one operand as well, which is what ends the loop.
      Replace(root, opcode, pairOperands[0], pairOperands[1], dest);
    }
    if (node->kind != INTERVAL_NODE_OPERATION) return Accepts(node);
    // Hiding lasts for this call only; a later pass may accept these registers.
    for (uint16_t i = 0; i < node->count; ++i)
      if (node->operands[i]->kind == INTERVAL_NODE_HIDDEN) node->operands[i]->kind = INTERVAL_NODE_REFERENCE;
    if (node->count == 1 && node->operands[0]->kind == INTERVAL_NODE_REFERENCE) {
      MakeReference(node, node->operands[0]->code);
      return Accepts(node);
    }
    // Some operands are still waiting for a later pass; the pairs already joined stay joined.
    return false;
  }

  // Returns true when the node has become a register that the current pass accepts; false means
  // that the parent cannot be emitted yet.
  bool Compile(IaNode* node) {
    if (failed) return false;
    switch (node->kind) {
      case INTERVAL_NODE_CONSTANT:
      case INTERVAL_NODE_VARIABLE: return CompileLeaf(node);
      case INTERVAL_NODE_REFERENCE: return Accepts(node);
      case INTERVAL_NODE_OPERATION: break;
      default: return false;
    }
    if (IsAssociative(node->code)) return CompileAssociative(node);
    bool ready = true;
    // The call stands before ready so that the remaining operands are compiled even after one was
    // refused.
    for (uint16_t i = 0; i < node->count; ++i) ready = Compile(node->operands[i]) && ready;
    if (!ready || failed) return false;
    uint16_t operands[256];
    if (node->count > 256) {
      failed = true;
      return false;
    }
    for (uint16_t i = 0; i < node->count; ++i) operands[i] = node->operands[i]->code;
    const uint16_t dest = NewRegister();
    Emit(node->code, SlotFor(node), operands, node->count, dest);
    // Equal nodes are looked for before this one loses its operands on the next line.
    Share(node, dest, root);
    MakeReference(node, dest);
    return true;
  }
};

}  // namespace

// The tree belongs to this call when it fails: it is released and the root set to null. IaCompile
// turns a null tree into empty code, so a failure carries through the following passes.
bool ExpandMacros(IaNode** root) {
  if (!*root) return false;
  if (Expand(root)) return true;
  ReleaseIntervalTree(*root);
  *root = nullptr;
  return false;
}

// Nodes are changed in place, so the root pointer changes only on failure.
bool SpecialisePowers(IaNode** root) {
  if (!*root) return false;
  if (Specialise(*root)) return true;
  ReleaseIntervalTree(*root);
  *root = nullptr;
  return false;
}

// Must run at most once on a tree, since a second run would apply the degree factors again.
bool ConvertDegrees(IaNode** root) {
  if (!*root) return false;
  if (Degrees(root)) return true;
  ReleaseIntervalTree(*root);
  *root = nullptr;
  return false;
}

// Takes over the tree and releases it whether or not it succeeds. The passes run in order, so what
// an earlier one accepts comes earlier in the code. On failure code is left empty.
void IaCompile(IaCode* code, IaNode* tree, const IaCompilerPass* passes, uint32_t passCount) {
  *code = IaCode{};
  if (!tree) return;
  Builder b{code};
  b.root = tree;
  // Slots must be marked before the first pass, since emitting reads the marks.
  b.MarkSlots(tree);
  for (uint32_t i = 0; i < passCount && !b.failed; ++i) {
    b.pass = &passes[i];
    b.Compile(tree);
  }
  b.pass = nullptr;
  // With no test in force, this last run compiles whatever the passes refused.
  b.Compile(tree);
  b.Word(IA_OP_END);
  // Success means that the whole tree has shrunk to one reference; that and its register must be
  // read before the tree is released.
  const bool ok = !b.failed && !b.invalid && tree->kind == INTERVAL_NODE_REFERENCE;
  const uint16_t result = tree->code;
  ReleaseIntervalTree(tree);
  if (!ok) {
    MemFree(b.words);
    MemFree(b.constants);
    *code = IaCode{};
    return;
  }
  code->code = static_cast<uint16_t*>(MemRealloc(b.words, b.length * sizeof(uint16_t)));
  // If shrinking fails the larger block is still valid and is kept; the constants below are
  // treated the same way.
  if (!code->code) code->code = b.words;
  code->codeLength = uint16_t(b.length);
  code->registerCount = uint16_t(b.registers);
  code->constants = b.constants;
  if (b.constants && code->constantCount > 0) {
    if (auto* shrunk = static_cast<double*>(MemRealloc(b.constants, code->constantCount * sizeof(double))))
      code->constants = shrunk;
  }
  code->resultRegister = result;
}
