// The operations of interval arithmetic over the records of core/intervalstack.h: each appends
// its result records to an output stack (raising its count once per record it keeps) and leaves
// the rounding mode as it found it. A record's flags say where the value holds only on part of
// the cell; its branch tags keep the pieces of a split apart.
#pragma once

#include <cstdint>

#include "core/intervalstack.h"

constexpr uint8_t IV_PARTIAL = 0x01;  // undefined or jumping somewhere in the cell
constexpr uint8_t IV_JUMP = 0x02;     // a step function with two or more jumps inside
constexpr uint16_t IA_NO_SLOT = 8;    // slot numbers from 8 up set no tag

// Records that agree on every slot both have chosen a side for.
bool BranchCompatible(const Interval& a, const Interval& b);

// Appends [lo, hi] with the flags and tags (a NaN end becomes the infinity on its side). When
// the stack cannot grow, everything it holds and the new record become one record, their hull,
// with flags exactly IV_PARTIAL and no tags: looser, never a lost piece.
void AppendInterval(IntervalStack* out, double lo, double hi, uint8_t flags, uint8_t branchValues, uint8_t branchMask);

// Widens records[0] to the hull of the n records (min lo, max hi, OR of flags).
void IntervalHull(Interval* records, uint32_t n);

// Unary operations.
void IaNegate(const Interval& x, IntervalStack* out);
void IaAbs(const Interval& x, IntervalStack* out);
void IaSquare(const Interval& x, IntervalStack* out);
void IaSqrt(const Interval& x, IntervalStack* out);
void IaExp(const Interval& x, IntervalStack* out);
void IaLn(const Interval& x, IntervalStack* out);
void IaLog10(const Interval& x, IntervalStack* out);
void IaAtan(const Interval& x, IntervalStack* out);
void IaSin(const Interval& x, IntervalStack* out);
void IaCos(const Interval& x, IntervalStack* out);
void IaFloor(const Interval& x, IntervalStack* out, uint16_t slot);
void IaCeiling(const Interval& x, IntervalStack* out, uint16_t slot);
void IaIntegerPart(const Interval& x, IntervalStack* out, uint16_t slot);
void IaSign(const Interval& x, IntervalStack* out, uint16_t slot);

// Binary operations (the interpreter passes branch-compatible pairs only).
void IaAdd(const Interval& a, const Interval& b, IntervalStack* out);
void IaSubtract(const Interval& a, const Interval& b, IntervalStack* out);
void IaMultiply(const Interval& a, const Interval& b, IntervalStack* out);
void IaDivide(const Interval& a, const Interval& b, IntervalStack* out, uint16_t slot);
void IaMin(const Interval& a, const Interval& b, IntervalStack* out);
void IaMax(const Interval& a, const Interval& b, IntervalStack* out);
void IaMod(const Interval& a, const Interval& b, IntervalStack* out, uint16_t slot);
void IaGcd(const Interval& a, const Interval& b, IntervalStack* out, uint16_t slot);
void IaLogBase(const Interval& base, const Interval& x, IntervalStack* out);  // ln x / ln base

// Powers: the general one, and the three for a constant exponent p/q in lowest terms.
enum class IaPowerKind : uint8_t { General, OddOverOdd, EvenOverOdd, OddOverEven };
void IaPower(const Interval& x, const Interval& e, IntervalStack* out, IaPowerKind kind);
void IaNthRoot(const Interval& n, const Interval& x, IntervalStack* out);  // index first

// Relations and set operations: witness records.
void IaEqual(const Interval& a, const Interval& b, IntervalStack* out);
void IaLess(const Interval& a, const Interval& b, IntervalStack* out);
void IaLessEqual(const Interval& a, const Interval& b, IntervalStack* out);
void IaAnd(const Interval& a, const Interval& b, IntervalStack* out);
void IaWhen(const Interval& condition, const Interval& value, IntervalStack* out);
void IaHull(const Interval& a, const Interval& b, IntervalStack* out);
void IaIntersect(const Interval& a, const Interval& b, IntervalStack* out);
// Whole stacks.
void IaNot(const IntervalStack& x, IntervalStack* out);
void IaOr(const IntervalStack& a, const IntervalStack& b, IntervalStack* out);
