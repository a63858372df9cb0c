// The root finder. Positions are read through the mirror flag so that every rule is written once,
// as a search to the right; flipping the flag turns it into the same search to the left.
#include "numbers/finder.h"

#include "numbers/trancendentalcalc.h"

namespace {

constexpr int kGoOn = -1;  // the search continues

using S = SolveRootState;

int Slot(const S* s, int k) { return s->mirror ? 6 - k : k; }
BcdReal& X(S* s, int k) { return s->point[Slot(s, k)]; }
BcdReal& F(S* s, int k) { return s->point[7 + Slot(s, k)]; }
// position dst := position src (point and value).
void Move(S* s, int dst, int src) {
  const int d = Slot(s, dst), c = Slot(s, src);
  s->point[d] = s->point[c];
  s->point[7 + d] = s->point[7 + c];
}
void Flip(S* s) { s->mirror ^= 1; }

BcdReal Rounded(BcdReal x, int status = 0) {
  BcdRound12(status, &x, 0);
  return x;
}
BcdReal Sub(const BcdReal& a, const BcdReal& b) { return BcdSubValue(&a, &b); }
BcdReal Add(const BcdReal& a, const BcdReal& b) { return BcdAddValue(&a, &b); }
BcdReal Mul(const BcdReal& a, const BcdReal& b) { return BcdMulValue(&a, &b); }
BcdReal Div(const BcdReal& a, const BcdReal& b) { return BcdDivValue(&a, &b); }
BcdReal Abs(BcdReal x) {
  BcdAbs(&x);
  return x;
}
BcdReal Half(const BcdReal& x) { return BcdHalfValue(&x); }
bool IsNegative(const BcdReal& x) { return x.kind == BCD_KIND_NEGATIVE || x.kind == BCD_KIND_MINUS_INFINITY; }
bool IsPositive(const BcdReal& x) {
  return x.kind == BCD_KIND_PLUS_INFINITY || ((x.kind == BCD_KIND_POSITIVE || x.kind == BCD_KIND_RESERVED) && !BcdIsZero(&x));
}
// |a| < |b| for values that may be infinite.
bool SmallerMagnitude(const BcdReal& a, const BcdReal& b) { return BcdCompareMagnitude(&a, &b); }

// t strictly between a and b, in either order.
bool Inside(const BcdReal& t, const BcdReal& a, const BcdReal& b) {
  return (BcdLess(&a, &t) && BcdLess(&t, &b)) || (BcdLess(&b, &t) && BcdLess(&t, &a));
}

// The midpoint of a and b; true when it differs from both (interior).
bool Midpoint(const BcdReal& a, const BcdReal& b, BcdReal* m) {
  if (BcdIsInfinite(&a) || BcdIsInfinite(&b)) {
    *m = kBcdMaxReal;
    if ((BcdIsInfinite(&a) ? a : b).kind < 0) BcdNegateInPlace(m);
  } else if (BcdIsZero(&a) || BcdIsZero(&b)) {
    const BcdReal& other = BcdIsZero(&a) ? b : a;
    *m = other;
    if (!BcdIsZero(&other)) {
      if (other.exponent <= -11) {
        // Halving near zero would take forever to reach the smallest numbers.
        m->exponent -= 10;
        if (m->exponent <= -500) *m = kBcdZero;
      } else {
        const int st = BcdHalf(&other, m);
        BcdRound12(st, m, 0);
      }
    }
  } else {
    int st = BcdAdd(&a, &b, m, Subtract::No);
    st |= BcdHalf(m, m);
    BcdRound12(st, m, 0);
  }
  return BcdNotEqual(m, &a) && BcdNotEqual(m, &b);
}

// a moved by one unit of its 12th significant digit towards b; false when the result is b.
bool StepToward(const BcdReal& a, const BcdReal& b, BcdReal* out) {
  if (!BcdNotEqual(&a, &b) || !BcdIsFinite(&a)) {
    *out = a;
    return false;
  }
  const bool up = BcdLess(&a, &b);
  if (BcdIsZero(&a)) {
    *out = up ? kBcdConstants.smallestWorking : kBcdConstants.minusSmallestWorking;
  } else {
    const BcdReal unit = MakeBcdReal(BCD_KIND_POSITIVE, a.exponent - 11, BCD_ONE_MANTISSA);
    const bool away = up == (a.kind > 0);  // magnitude grows
    BcdReal mag = Abs(a);
    const int st = BcdAdd(&mag, &unit, out, away ? Subtract::No : Subtract::Yes);
    if (a.kind < 0) BcdNegateInPlace(out);
    if (out->exponent >= BCD_USER_EXPONENT_MIN && out->exponent <= BCD_USER_EXPONENT_MAX) BcdRound12(st, out, 0);
  }
  // A finer-grained b may lie closer than one unit: the step stops there.
  if (up ? BcdGreater(out, &b) : BcdLess(out, &b)) *out = b;
  return BcdNotEqual(out, &b);
}

// Near a sign change across zero a tiny trial point is zero itself.
void ZeroSnap(BcdReal* t, const BcdReal& p, const BcdReal& q) {
  const bool straddles = (IsNegative(p) && IsPositive(q)) || (IsNegative(q) && IsPositive(p));
  if (straddles && BcdIsFinite(t) && !BcdIsZero(t) && t->exponent <= -11) *t = kBcdZero;
}

// Results = positions i and j, the lower one leading.
void SetPair(S* s, int i, int j) {
  const BcdReal a = X(s, i), b = X(s, j);
  const bool swap = BcdLess(&b, &a);
  s->result[0] = swap ? b : a;
  s->result[1] = swap ? a : b;
}

// The trial point t into position 3 and its value into slot 10; a status when it ends the search
// (0 for f(t) = 0), else kGoOn.
int Evaluate(S* s, const BcdReal& tIn) {
  const BcdReal t = tIn;
  BcdReal f = kBcdUndefined;
  const bool ok = s->evaluate(&t, s->context, &f);
  s->point[3] = t;
  if (!ok || !BcdIsFinite(&f) || (!BcdIsZero(&f) && f.exponent > 24999)) {
    f = kBcdPlusInfinity;
  } else if (!BcdIsZero(&f) && f.exponent < -24999) {
    f = kBcdZero;
  }
  s->point[10] = f;
  if (BcdIsZero(&f) && BcdMagnitudeLessEqual(&kBcdConstants.belowMaxReal, &t)) {
    // Out there a zero is what the engine's silent underflow makes of 1/x and its like: the
    // search has reached the edge of the range, not a root.
    SetPair(s, 2, 4);
    return SOLVE_ROOT_NO_SOLUTION;
  }
  if (BcdIsZero(&f)) {
    s->result[0] = t;
    s->result[1] = t;
    return SOLVE_ROOT_FOUND;
  }
  return kGoOn;
}

int EndOfExtremumSearch(S* s) {
  SetPair(s, 2, 4);
  const BcdReal& x4 = X(s, 4);
  const bool edge = !BcdIsFinite(&x4) || BcdMagnitudeLessEqual(&kBcdConstants.belowMaxReal, &x4);
  return edge ? SOLVE_ROOT_NO_SOLUTION : SOLVE_ROOT_EXTREMUM;
}

int Constant(S* s) {
  s->result[0] = kBcdConstants.minusInfinityUser;
  s->result[1] = kBcdConstants.plusInfinityUser;
  return SOLVE_ROOT_CONSTANT;
}

#define PROGRESS(i, j) \
  if (SolveRootProgress((i), (j), s)) return SOLVE_ROOT_USER_ABORT
#define EVALUATE(t)                              \
  if (const int e_ = Evaluate(s, (t)); e_ != kGoOn) \
  return e_

// t = x4 + 100·(x4 − x2), rounded: the widening step of the constant-value phase.
BcdReal WideningStep(S* s) {
  const BcdReal hundred = MakeBcdReal(BCD_KIND_POSITIVE, 2, BCD_ONE_MANTISSA);
  const BcdReal d = Mul(hundred, Sub(X(s, 4), X(s, 2)));
  return Rounded(Add(X(s, 4), d));
}

// A finite value at the trial point widens this side; the search turns to the other side unless
// that one has already met a failure.
void AcceptWidening(S* s) {
  Move(s, 4, 3);
  if (BcdIsFinite(&F(s, 0))) Flip(s);
}

// One side ends between a finite point and a failure: bisect towards the failure, else try the
// other side; trial points that repeat with period two mean the function is constant.
int ExhaustedSide(S* s) {
  BcdReal* h = s->history;
  h[0] = kBcdZero;
  h[1] = kBcdZero;
  h[2] = kBcdPlusInfinity;
  for (;;) {
    BcdReal m;
    if (Midpoint(X(s, 4), X(s, 5), &m)) {
      EVALUATE(m);
      if (BcdIsFinite(&s->point[10])) {
        Move(s, 4, 3);
        PROGRESS(2, 4);
        return kGoOn;
      }
      Move(s, 5, 3);
      PROGRESS(2, 5);
      continue;
    }
    if (BcdIsFinite(&F(s, 0))) return Constant(s);
    Move(s, 6, 5);
    Flip(s);
    const BcdReal t = WideningStep(s);
    if (BcdSameValue(&h[0], &h[2]) && BcdSameValue(&h[1], &t)) return Constant(s);
    h[0] = h[1];
    h[1] = h[2];
    h[2] = t;
    if (Inside(t, X(s, 4), X(s, 5))) {
      EVALUATE(t);
      if (BcdIsFinite(&s->point[10])) {
        Move(s, 4, 3);
        PROGRESS(2, 4);
        return kGoOn;
      }
      Move(s, 5, 3);
      PROGRESS(2, 5);
    } else {
      PROGRESS(2, 4);
    }
  }
}

int ConstantPhase(S* s) {
  PROGRESS(2, 4);
  while (BcdSameValue(&F(s, 2), &F(s, 4))) {
    PROGRESS(2, 4);
    const BcdReal t = WideningStep(s);
    if (Inside(t, X(s, 4), X(s, 5))) {
      EVALUATE(t);
      if (BcdIsFinite(&s->point[10])) {
        AcceptWidening(s);
        continue;
      }
      Move(s, 5, 3);
      PROGRESS(2, 5);
      Move(s, 6, 5);
    }
    bool widened = false;
    BcdReal m;
    while (Midpoint(X(s, 4), X(s, 5), &m)) {
      EVALUATE(m);
      if (BcdIsFinite(&s->point[10])) {
        AcceptWidening(s);
        widened = true;
        break;
      }
      Move(s, 5, 3);
      PROGRESS(2, 5);
    }
    if (widened) continue;
    const int r = ExhaustedSide(s);
    if (r != kGoOn) return r;
    Move(s, 6, 5);
    Flip(s);
  }
  return kGoOn;
}

// Vertex of the parabola through positions 2, 4 and 5.
BcdReal ParabolaVertex(S* s) {
  const BcdReal &xa = X(s, 2), &xb = X(s, 4), &xc = X(s, 5);
  const BcdReal &fa = F(s, 2), &fb = F(s, 4), &fc = F(s, 5);
  const BcdReal s1 = Div(Sub(fa, fb), Sub(xa, xb));
  const BcdReal s2 = Div(Sub(fb, fc), Sub(xb, xc));
  const BcdReal c2 = Div(Sub(s1, s2), Sub(xa, xc));
  const BcdReal ab = Sub(xa, xb), bc = Sub(xb, xc);
  BcdReal v;
  if (BcdMagnitudeLessEqual(&bc, &ab)) {
    v = Sub(xb, Half(Add(bc, Div(s2, c2))));
  } else {
    v = Sub(xb, Half(Sub(Div(s1, c2), ab)));
  }
  return Rounded(v);
}

int Refinement(S* s);

// Same signs at positions 2 and 4, |f4| < |f2|: walk downhill until the sign changes.
int ExtremumSearch(S* s) {
  const BcdReal fifty = kBcdConstants.fifty;
  bool reflectionSpent = false;
  BcdReal t;
  int count = 0;
  enum { SECANT, PLACEMENT, EVAL } step = SECANT;
  for (;;) {
    if (step == SECANT) {
      PROGRESS(2, 4);
      Move(s, 1, 2);
      BcdReal k = Div(F(s, 4), Sub(F(s, 2), F(s, 4)));
      if (!BcdLess(&k, &fifty)) k = fifty;
      t = Rounded(Sub(X(s, 4), Mul(k, Sub(X(s, 2), X(s, 4)))));
      count = 1;
      step = PLACEMENT;
    }
    if (step == PLACEMENT) {
      const BcdReal &x4 = X(s, 4), &x5 = X(s, 5);
      if (!Inside(t, x4, x5)) {
        const bool up = BcdLess(&x4, &x5);
        const bool beyond = up ? BcdGreaterEqual(&t, &x5) : BcdLessEqual(&t, &x5);
        if (beyond) {
          if (!Midpoint(x4, x5, &t)) return EndOfExtremumSearch(s);
        } else {
          bool small = !BcdIsZero(&x4) && x4.exponent - 5 >= BCD_USER_EXPONENT_MIN;
          if (small) {
            const BcdReal d = MakeBcdReal(BCD_KIND_POSITIVE, x4.exponent - 5, BCD_ONE_MANTISSA);
            t = Rounded(up ? Add(x4, d) : Sub(x4, d));
            small = up ? BcdLess(&t, &x5) : BcdGreater(&t, &x5);
          }
          if (!small && !StepToward(x4, x5, &t)) return EndOfExtremumSearch(s);
        }
      }
      step = EVAL;
    }
    // Evaluation, then the tries.
    ZeroSnap(&t, X(s, 4), X(s, 5));
    const int r = SolveRootPhase(&t, s);
    if (r != SOLVE_ROOT_PHASE_DEFINED) return r;
    const BcdReal tt = s->point[3], ft = s->point[10];
    if (!BcdSameSign(&ft, &F(s, 4))) {
      Move(s, 2, 4);
      Move(s, 4, 3);
      return Refinement(s);
    }
    if (SmallerMagnitude(ft, F(s, 4))) {
      Move(s, 2, 4);
      Move(s, 4, 3);
      step = SECANT;
      continue;
    }
    if (!reflectionSpent) {
      const BcdReal dist = Abs(Sub(tt, X(s, 4)));
      const BcdReal micro = MakeBcdReal(BCD_KIND_POSITIVE, -6, BCD_ONE_MANTISSA);
      const BcdReal limit = Mul(Abs(X(s, 4)), micro);
      if (BcdMagnitudeLessEqual(&dist, &limit)) {
        t = Rounded(Sub(Add(X(s, 4), X(s, 4)), X(s, 2)));
        reflectionSpent = true;
        count = 1;
        step = PLACEMENT;
        continue;
      }
    }
    Move(s, 5, 3);
    PROGRESS(2, 5);
    ++count;
    BcdReal cand;
    if (count >= 10) {
      // A safety valve against parabolas that do not settle: halve towards the farther point.
      const BcdReal a2 = Abs(X(s, 2)), a4 = Abs(X(s, 4));
      BcdReal big;
      BcdMaxDefined(&a2, &a4, &big);
      const BcdReal hundred = MakeBcdReal(BCD_KIND_POSITIVE, 2, BCD_ONE_MANTISSA);
      const BcdReal M = Div(big, hundred);
      const BcdReal gap = Abs(Sub(X(s, 2), tt));
      if (BcdCompareMagnitude(&gap, &M)) return EndOfExtremumSearch(s);
      const BcdReal d2 = Abs(Sub(X(s, 2), X(s, 4))), dt = Abs(Sub(tt, X(s, 4)));
      const BcdReal& far = BcdCompareMagnitude(&dt, &d2) ? X(s, 2) : tt;
      cand = Rounded(Half(Add(X(s, 4), far)));
    } else {
      cand = ParabolaVertex(s);
    }
    if (!Inside(cand, X(s, 2), X(s, 5)) && !Midpoint(X(s, 2), X(s, 5), &cand)) return EndOfExtremumSearch(s);
    if (BcdSameValue(&cand, &X(s, 4))) {
      BcdReal probe;
      if (StepToward(X(s, 4), X(s, 5), &probe)) {
        // The best point is a minimum from this side: search the other way.
        Move(s, 1, 2);
        Move(s, 2, 4);
        Move(s, 4, 3);
        Flip(s);
        reflectionSpent = false;
        step = SECANT;
        continue;
      }
      if (!Midpoint(X(s, 2), X(s, 4), &cand)) return EndOfExtremumSearch(s);
    }
    if (Inside(cand, X(s, 2), X(s, 4))) {
      Move(s, 2, 4);
      Move(s, 4, 5);
      Flip(s);
    }
    t = cand;
    step = EVAL;
  }
}

// Interpolated trial point inside the bracket of positions 2 and 4.
BcdReal Interpolate(S* s) {
  const BcdReal &x1 = X(s, 1), &x2 = X(s, 2), &x4 = X(s, 4);
  const BcdReal &f1 = F(s, 1), &f2 = F(s, 2), &f4 = F(s, 4);
  if (!BcdIsFinite(&f1)) return Rounded(Sub(x4, Div(Mul(f4, Sub(x4, x2)), Sub(f4, f2))));
  const BcdReal df = Sub(f1, f2), dx = Sub(x1, x2);
  if (BcdMagnitudeLessEqual(&dx, &df) && SmallerMagnitude(f2, f1)) {
    const BcdReal s12 = Div(Sub(f2, f1), Sub(x2, x1));
    const BcdReal s14 = Div(Sub(f4, f1), Sub(x4, x1));
    const BcdReal A = Mul(f4, s12), B = Mul(f2, s14);
    const BcdReal w = Sub(x4, x2), AB = Sub(A, B);
    if (BcdMagnitudeLessEqual(&f2, &f4)) return Rounded(Sub(x2, Mul(Div(B, AB), w)));
    return Rounded(Sub(x4, Mul(Div(A, AB), w)));
  }
  // Muller step.
  const BcdReal s12 = Div(Sub(f1, f2), Sub(x1, x2));
  const BcdReal s24 = Div(Sub(f2, f4), Sub(x2, x4));
  const BcdReal c = Div(Sub(s12, s24), Sub(x1, x4));
  const bool at4 = SmallerMagnitude(f4, f2);
  const BcdReal cw = Mul(c, Sub(x2, x4));
  const BcdReal b = at4 ? Sub(s24, cw) : Add(s24, cw);
  const BcdReal &xg = at4 ? x4 : x2, &fg = at4 ? f4 : f2;
  const BcdReal four = kBcdConstants.four;
  BcdReal disc = Abs(Sub(Mul(b, b), Mul(Mul(four, c), fg)));
  BcdReal r;
  BcdSqrt(&disc, &r);
  if (BcdIsZero(&c)) return Rounded(Sub(xg, Div(fg, b)));
  const bool rightPositive = IsPositive(BcdLess(&x2, &x4) ? f4 : f2);
  const BcdReal twoC = Add(c, c), twoF = Add(fg, fg);
  BcdReal t;
  if (rightPositive) {
    t = !IsPositive(b) ? Sub(xg, Div(Sub(b, r), twoC)) : Sub(xg, Div(twoF, Add(b, r)));
  } else {
    t = IsNegative(b) ? Sub(xg, Div(Add(b, r), twoC)) : Sub(xg, Div(twoF, Sub(b, r)));
  }
  return Rounded(t);
}

// The bracket holds a failing point t (positions 2 and 4): search both sub-brackets for a sign
// change without failure, else report the gap.
int Split(S* s, bool* restart) {
  Move(s, 6, 5);
  Move(s, 5, 4);
  Move(s, 4, 3);
  Move(s, 0, 1);
  Move(s, 1, 2);
  Move(s, 2, 3);
  PROGRESS(1, 3);
  const BcdReal failed = s->point[3];
  // Per side (by the mirror flag), the value its finite end had before its last move: a pole when
  // |f| grew on that move on both sides, a gap otherwise.
  BcdReal before[2];
  before[s->mirror] = F(s, 6);
  before[!s->mirror] = F(s, 0);
  bool stay = false;
  for (;;) {
    BcdReal m;
    if (!Midpoint(X(s, 4), X(s, 5), &m)) {
      if (stay) {
        const bool first = SmallerMagnitude(F(s, 1), F(s, 5));
        const bool pole = SmallerMagnitude(before[s->mirror], F(s, 5)) && SmallerMagnitude(before[!s->mirror], F(s, 1));
        s->result[0] = first ? X(s, 1) : X(s, 5);
        s->result[1] = first ? X(s, 5) : X(s, 1);
        if (!pole) return SOLVE_ROOT_GAP;
        s->result[1] = s->result[0];
        s->result[0] = failed;
        return SOLVE_ROOT_POLE;
      }
      stay = true;
      Flip(s);
      continue;
    }
    EVALUATE(m);
    const BcdReal& fm = s->point[10];
    if (!BcdIsFinite(&fm)) {
      Move(s, 4, 3);
    } else if (BcdSameSign(&fm, &F(s, 5))) {
      before[s->mirror] = F(s, 5);
      Move(s, 5, 3);
    } else {
      PROGRESS(3, 5);
      Move(s, 1, 4);
      Move(s, 2, 3);
      Move(s, 4, 5);
      Move(s, 5, 6);
      *restart = true;
      return kGoOn;
    }
    PROGRESS(1, 3);
    if (!stay) Flip(s);
  }
}

// f2 and f4 of different signs: shrink the bracket to adjacent numbers.
int Refinement(S* s) {
  for (;;) {
    Move(s, 0, 1);
    Move(s, 6, 5);
    bool restart = false;
    while (!restart) {
      PROGRESS(2, 4);
      BcdReal m;
      if (!Midpoint(X(s, 2), X(s, 4), &m)) {
        const bool two = SmallerMagnitude(F(s, 2), F(s, 4));
        s->result[0] = two ? X(s, 2) : X(s, 4);
        s->result[1] = two ? X(s, 4) : X(s, 2);
        const BcdReal& two_ = kBcdTwo;
        bool steady = false;
        if (BcdIsFinite(&F(s, 1))) {
          const BcdReal q = Div(F(s, 2), F(s, 1));
          steady = BcdLessEqual(&q, &two_);
        }
        if (!steady && BcdIsFinite(&F(s, 5))) {
          const BcdReal q = Div(F(s, 4), F(s, 5));
          steady = BcdLessEqual(&q, &two_);
        }
        return steady ? SOLVE_ROOT_FOUND : SOLVE_ROOT_POLE;
      }
      BcdReal t;
      const BcdReal w1 = Abs(Sub(X(s, 0), X(s, 4))), w2 = Abs(Sub(X(s, 5), X(s, 1)));
      BcdReal narrow;
      BcdMin(&w1, &w2, &narrow);
      const BcdReal width = Abs(Sub(X(s, 4), X(s, 2)));
      const BcdReal twice = Add(width, width);
      if (BcdIsFinite(&narrow) && BcdCompareMagnitude(&narrow, &twice)) {
        t = m;  // the bracket has not halved in two steps: bisect
      } else {
        t = Interpolate(s);
        if (!BcdIsFinite(&t)) {
          t = m;
        } else if (!Inside(t, X(s, 2), X(s, 4))) {
          const BcdReal &x2 = X(s, 2), &x4 = X(s, 4);
          const bool side2 = BcdLess(&x2, &x4) ? BcdLessEqual(&t, &x2) : BcdGreaterEqual(&t, &x2);
          if (side2)
            StepToward(x2, x4, &t);
          else
            StepToward(x4, x2, &t);
        }
      }
      ZeroSnap(&t, X(s, 2), X(s, 4));
      EVALUATE(t);
      if (!BcdIsFinite(&s->point[10])) {
        const int r = Split(s, &restart);
        if (r != kGoOn) return r;
        continue;
      }
      if (BcdSameSign(&s->point[10], &F(s, 4))) Flip(s);
      Move(s, 0, 1);
      Move(s, 1, 2);
      Move(s, 2, 3);
    }
  }
}

int Search(S* s, BcdReal g1, BcdReal g2) {
  // Guesses: equal ones are separated in their seventh significant digit.
  if (BcdSameValue(&g1, &g2)) {
    if (BcdIsZero(&g2)) {
      g2 = kBcdOne;
    } else {
      constexpr uint64_t seventh = 1ull << 32;
      g2.mantissa = ((g2.mantissa >> 32) & 0xF) == 0 ? g2.mantissa + seventh : g2.mantissa - seventh;
    }
  }
  if (BcdLess(&g2, &g1)) {
    const BcdReal t = g1;
    g1 = g2;
    g2 = t;
  }
  X(s, 2) = g1;
  X(s, 4) = g2;
  EVALUATE(g1);
  Move(s, 2, 3);
  EVALUATE(g2);
  Move(s, 4, 3);
  if (!BcdIsFinite(&F(s, 2)) && !BcdIsFinite(&F(s, 4))) {
    SetPair(s, 2, 4);
    return SOLVE_ROOT_BAD_GUESSES;
  }
  if (!BcdIsFinite(&F(s, 2)) || !BcdIsFinite(&F(s, 4))) {
    PROGRESS(2, 4);
    if (!BcdIsFinite(&F(s, 2))) s->mirror = 1;  // position 4 holds the failed guess
    while (!BcdIsFinite(&F(s, 4))) {
      PROGRESS(2, 4);
      Move(s, 5, 4);
      BcdReal m;
      if (!Midpoint(X(s, 2), X(s, 4), &m)) break;
      EVALUATE(m);
      Move(s, 4, 3);
    }
    Move(s, 6, 5);
    if (!BcdIsFinite(&F(s, 4))) {
      BcdReal t;
      if (!StepToward(X(s, 2), X(s, 1), &t)) {
        SetPair(s, 2, 4);
        return SOLVE_ROOT_BAD_GUESSES;
      }
      EVALUATE(t);
      Move(s, 4, 2);
      Move(s, 2, 3);
      if (!BcdIsFinite(&F(s, 2))) {
        SetPair(s, 2, 4);
        return SOLVE_ROOT_BAD_GUESSES;
      }
    }
  }
  const int r = ConstantPhase(s);
  if (r != kGoOn) return r;
  PROGRESS(2, 4);
  if (!SmallerMagnitude(F(s, 4), F(s, 2))) Flip(s);
  if (!BcdSameSign(&F(s, 2), &F(s, 4))) return Refinement(s);
  return ExtremumSearch(s);
}

#undef PROGRESS
#undef EVALUATE

}  // namespace

int SolveRootProgress(int i, int j, SolveRootState* s) {
  if (!s->progress) return 0;
  ++s->iteration;
  const BcdReal *xi = &X(s, i), *xj = &X(s, j), *fi = &F(s, i), *fj = &F(s, j);
  if (BcdLess(xj, xi)) return s->progress(xj, xi, fj, fi, s->context, s->iteration);
  return s->progress(xi, xj, fi, fj, s->context, s->iteration);
}

int SolveRootPhase(const BcdReal* estimate, SolveRootState* s) {
  BcdReal t = *estimate;
  for (;;) {
    if (const int e = Evaluate(s, t); e != kGoOn) return e;
    if (!BcdIsPlusInfinity(&s->point[10])) return SOLVE_ROOT_PHASE_DEFINED;
    Move(s, 5, 3);
    if (SolveRootProgress(2, 5, s)) return SOLVE_ROOT_USER_ABORT;
    if (!Midpoint(X(s, 4), X(s, 5), &t)) return EndOfExtremumSearch(s);
    ZeroSnap(&t, X(s, 4), X(s, 5));
  }
}

int SolveRoot(const BcdReal* guess1, const BcdReal* guess2, RootEvaluateFn evaluate, RootProgressFn progress,
              void* context, BcdReal* root, BcdReal* companion) {
  SolveRootState s{};
  for (BcdReal& p : s.point) p = kBcdZero;
  s.point[1] = kBcdConstants.minusInfinityUser;
  s.point[5] = kBcdConstants.plusInfinityUser;
  s.point[7 + 1] = kBcdPlusInfinity;
  s.point[7 + 5] = kBcdPlusInfinity;
  s.evaluate = evaluate;
  s.progress = progress;
  s.context = context;
  s.result[0] = kBcdZero;
  s.result[1] = kBcdZero;
  const BcdReal g1 = *guess1, g2 = *guess2;
  *root = kBcdZero;
  *companion = kBcdZero;
  const int status = Search(&s, g1, g2);
  if (status != SOLVE_ROOT_USER_ABORT) {
    *root = s.result[0];
    *companion = s.result[1];
  }
  return status;
}
