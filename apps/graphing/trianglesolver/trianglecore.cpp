// TriSolveCore: the solver picked by the set of known parts, its results in the unknown parts, and
// the further known parts checked against them.
#include "apps/graphing/trianglesolver/trianglesolver.h"

namespace {

enum Solver : uint8_t { THREE_SIDES, TWO_ANGLES_SIDE, ANGLE_SIDE_ANGLE, SIDE_ANGLE_SIDE, SIDE_SIDE_ANGLE };

constexpr uint32_t a = 1u << SIDE_A, b = 1u << SIDE_B, c = 1u << SIDE_C;
constexpr uint32_t A = 1u << ANGLE_A, B = 1u << ANGLE_B, C = 1u << ANGLE_C;
constexpr uint32_t SIDES = a | b | c, ANGLES = A | B | C;

struct Row {
  uint32_t known;
  Solver solver;
  uint8_t args[3];     // parts handed to the solver, in its argument order
  uint8_t results[3];  // the parts its three results are
  uint32_t checked;
};

// The solvers' results: TwoAnglesSide (α, β, s opposite α) the side opposite β, the side opposite
// the third angle, the third angle; AngleSideAngle (α, β, s between) the sides opposite α and β, the
// third angle; SideAngleSide (γ, s1, s2) the third side, the angles opposite s2 and s1;
// SideSideAngle (α, p opposite α, q) the third side, the angle opposite q, the third angle.
constexpr Row ROWS[] = {
    {c | B | C, TWO_ANGLES_SIDE, {ANGLE_C, ANGLE_B, SIDE_C}, {SIDE_B, SIDE_A, ANGLE_A}, 0},
    {c | A | C, TWO_ANGLES_SIDE, {ANGLE_C, ANGLE_A, SIDE_C}, {SIDE_A, SIDE_B, ANGLE_B}, 0},
    {c | A | B, ANGLE_SIDE_ANGLE, {ANGLE_A, ANGLE_B, SIDE_C}, {SIDE_A, SIDE_B, ANGLE_C}, 0},
    {c | A | B | C, ANGLE_SIDE_ANGLE, {ANGLE_A, ANGLE_B, SIDE_C}, {SIDE_A, SIDE_B, ANGLE_C}, C},
    {b | B | C, TWO_ANGLES_SIDE, {ANGLE_B, ANGLE_C, SIDE_B}, {SIDE_C, SIDE_A, ANGLE_A}, 0},
    {b | A | C, ANGLE_SIDE_ANGLE, {ANGLE_A, ANGLE_C, SIDE_B}, {SIDE_A, SIDE_C, ANGLE_B}, 0},
    {b | A | B, TWO_ANGLES_SIDE, {ANGLE_B, ANGLE_A, SIDE_B}, {SIDE_A, SIDE_C, ANGLE_C}, 0},
    {b | A | B | C, TWO_ANGLES_SIDE, {ANGLE_B, ANGLE_A, SIDE_B}, {SIDE_A, SIDE_C, ANGLE_C}, C},
    {b | c | C, SIDE_SIDE_ANGLE, {ANGLE_C, SIDE_C, SIDE_B}, {SIDE_A, ANGLE_B, ANGLE_A}, 0},
    {b | c | B, SIDE_SIDE_ANGLE, {ANGLE_B, SIDE_B, SIDE_C}, {SIDE_A, ANGLE_C, ANGLE_A}, 0},
    {b | c | B | C, SIDE_SIDE_ANGLE, {ANGLE_B, SIDE_B, SIDE_C}, {SIDE_A, ANGLE_C, ANGLE_A}, C},
    {b | c | A, SIDE_ANGLE_SIDE, {ANGLE_A, SIDE_B, SIDE_C}, {SIDE_A, ANGLE_C, ANGLE_B}, 0},
    {b | c | A | C, SIDE_ANGLE_SIDE, {ANGLE_A, SIDE_B, SIDE_C}, {SIDE_A, ANGLE_C, ANGLE_B}, C},
    {b | c | A | B, SIDE_ANGLE_SIDE, {ANGLE_A, SIDE_B, SIDE_C}, {SIDE_A, ANGLE_C, ANGLE_B}, B},
    {b | c | A | B | C, SIDE_ANGLE_SIDE, {ANGLE_A, SIDE_B, SIDE_C}, {SIDE_A, ANGLE_C, ANGLE_B}, B | C},
    {a | B | C, ANGLE_SIDE_ANGLE, {ANGLE_B, ANGLE_C, SIDE_A}, {SIDE_B, SIDE_C, ANGLE_A}, 0},
    {a | A | C, TWO_ANGLES_SIDE, {ANGLE_A, ANGLE_C, SIDE_A}, {SIDE_C, SIDE_B, ANGLE_B}, 0},
    {a | A | B, TWO_ANGLES_SIDE, {ANGLE_A, ANGLE_B, SIDE_A}, {SIDE_B, SIDE_C, ANGLE_C}, 0},
    {a | A | B | C, TWO_ANGLES_SIDE, {ANGLE_A, ANGLE_B, SIDE_A}, {SIDE_B, SIDE_C, ANGLE_C}, C},
    {a | c | C, SIDE_SIDE_ANGLE, {ANGLE_C, SIDE_C, SIDE_A}, {SIDE_B, ANGLE_A, ANGLE_B}, 0},
    {a | c | B, SIDE_ANGLE_SIDE, {ANGLE_B, SIDE_A, SIDE_C}, {SIDE_B, ANGLE_C, ANGLE_A}, 0},
    {a | c | B | C, SIDE_ANGLE_SIDE, {ANGLE_B, SIDE_A, SIDE_C}, {SIDE_B, ANGLE_C, ANGLE_A}, C},
    {a | c | A, SIDE_SIDE_ANGLE, {ANGLE_A, SIDE_A, SIDE_C}, {SIDE_B, ANGLE_C, ANGLE_B}, 0},
    {a | c | A | C, SIDE_SIDE_ANGLE, {ANGLE_A, SIDE_A, SIDE_C}, {SIDE_B, ANGLE_C, ANGLE_B}, C},
    {a | c | A | B, SIDE_SIDE_ANGLE, {ANGLE_A, SIDE_A, SIDE_C}, {SIDE_B, ANGLE_C, ANGLE_B}, B},
    {a | c | A | B | C, SIDE_SIDE_ANGLE, {ANGLE_A, SIDE_A, SIDE_C}, {SIDE_B, ANGLE_C, ANGLE_B}, B | C},
    {a | b | C, SIDE_ANGLE_SIDE, {ANGLE_C, SIDE_A, SIDE_B}, {SIDE_C, ANGLE_B, ANGLE_A}, 0},
    {a | b | B, SIDE_SIDE_ANGLE, {ANGLE_B, SIDE_B, SIDE_A}, {SIDE_C, ANGLE_A, ANGLE_C}, 0},
    {a | b | B | C, SIDE_SIDE_ANGLE, {ANGLE_B, SIDE_B, SIDE_A}, {SIDE_C, ANGLE_A, ANGLE_C}, C},
    {a | b | A, SIDE_SIDE_ANGLE, {ANGLE_A, SIDE_A, SIDE_B}, {SIDE_C, ANGLE_B, ANGLE_C}, 0},
    {a | b | A | C, SIDE_SIDE_ANGLE, {ANGLE_A, SIDE_A, SIDE_B}, {SIDE_C, ANGLE_B, ANGLE_C}, C},
    {a | b | A | B, SIDE_SIDE_ANGLE, {ANGLE_A, SIDE_A, SIDE_B}, {SIDE_C, ANGLE_B, ANGLE_C}, B},
    {a | b | A | B | C, SIDE_SIDE_ANGLE, {ANGLE_A, SIDE_A, SIDE_B}, {SIDE_C, ANGLE_B, ANGLE_C}, B | C},
    {a | b | c, THREE_SIDES, {SIDE_A, SIDE_B, SIDE_C}, {ANGLE_A, ANGLE_B, ANGLE_C}, 0},
};
static_assert(sizeof ROWS / sizeof ROWS[0] == 34, "the last row, three sides and any angles, is found apart");

const Row* FindRow(uint32_t known) {
  for (const Row& row : ROWS)
    if (row.known == known) return &row;
  return nullptr;
}

int RunSolver(const Row& row, const BcdReal parts[6], BcdReal out[6], bool* two, const TriangleUnits& u) {
  const BcdReal& x = parts[row.args[0]];
  const BcdReal& y = parts[row.args[1]];
  const BcdReal& z = parts[row.args[2]];
  *two = false;
  switch (row.solver) {
    case THREE_SIDES:
      return SolveThreeSides(x, y, z, out, u);
    case TWO_ANGLES_SIDE:
      return SolveTwoAnglesSide(x, y, z, out, u);
    case ANGLE_SIDE_ANGLE:
      return SolveAngleSideAngle(x, y, z, out, u);
    case SIDE_ANGLE_SIDE:
      return SolveSideAngleSide(x, y, z, out, u);
    case SIDE_SIDE_ANGLE:
      return SolveSideSideAngle(x, y, z, out, two, u);
  }
  return 2;
}

// Every checked part equals the triangle's result for it within the tolerance.
bool ChecksHold(const Row& row, const BcdReal parts[6], const BcdReal* triangle) {
  for (int i = 0; i < 3; ++i)
    if ((row.checked & (1u << row.results[i])) && !MatchesWithin(parts[row.results[i]], triangle[i])) return false;
  return true;
}

}  // namespace

int32_t TriSolveCore(void* state, TriangleSolution* solution, const TriangleUnits& u, int32_t* count) {
  if (count) *count = 0;
  // 1.
  solution->mask = 0;
  solution->two = 0;
  solution->showing = 0;
  BcdReal parts[TRIANGLE_PART_COUNT];
  uint32_t known = 0;
  for (uint32_t p = 0; p < TRIANGLE_PART_COUNT; ++p) {
    parts[p] = TrianglePartValue(state, p);
    if (TrianglePartKnown(parts[p])) known |= 1u << p;
  }
  if (TriangleFlags(state) & TRIANGLE_FLAG_RECT) {
    SetTrianglePart(state, ANGLE_C, u.right);
    parts[ANGLE_C] = u.right;
  }
  // 2.
  if (known & ANGLES) {
    BcdReal sum = kBcdZero;
    for (uint32_t p = ANGLE_A; p <= ANGLE_C; ++p)
      if (known & (1u << p)) BcdAdd(&sum, &parts[p], &sum, Subtract::No);
    if (BcdGreater(&sum, &u.straight)) return TRIANGLE_ANGLES_TOO_LARGE;
  }
  // 3.
  if ((known & SIDES) == SIDES && BcdIsZero(&parts[SIDE_A]) && BcdIsZero(&parts[SIDE_B]) && BcdIsZero(&parts[SIDE_C]))
    return TRIANGLE_INFINITE;
  // 4.
  Row row{};
  if ((known & SIDES) == SIDES) {
    row = ROWS[sizeof ROWS / sizeof ROWS[0] - 1];
    row.known = known;
    row.checked = known & ANGLES;
  } else if (const Row* found = FindRow(known)) {
    row = *found;
  } else {
    return (known & ANGLES) == ANGLES && !(known & SIDES) ? TRIANGLE_NO_SIDE : TRIANGLE_NOT_ENOUGH;
  }
  BcdReal out[6];
  bool two = false;
  // 5. A failed solver or check is "no solution", whatever had been computed.
  if (RunSolver(row, parts, out, &two, u) >= 2) return TRIANGLE_NO_SOLUTION;
  const BcdReal* triangle = out;
  if (row.checked) {
    // The given parts pick the triangle of the ambiguous case: the first, else the second.
    if (!ChecksHold(row, parts, out)) {
      if (!two || !ChecksHold(row, parts, out + 3)) return TRIANGLE_NO_SOLUTION;
      triangle = out + 3;
    }
    two = false;
  }
  // 6. The computed parts in part order; the second triangle's beside them.
  int32_t n = 0;
  for (uint32_t p = 0; p < TRIANGLE_PART_COUNT; ++p) {
    if (known & (1u << p)) continue;
    for (int i = 0; i < 3; ++i) {
      if (row.results[i] != p) continue;
      solution->slots[n] = triangle[i];
      solution->slots[n + 3] = two ? out[3 + i] : triangle[i];
      solution->mask |= TriangleMaskBit(p);
      ++n;
    }
  }
  solution->two = two ? 1 : 0;
  if (count) *count = n;
  return TRIANGLE_SOLVED;
}
