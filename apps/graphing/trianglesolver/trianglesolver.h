// The Triangle Solver: a triangle completed from three of its six parts (sides a, b, c and the
// opposite angles A, B, C) with at least one side, further given parts checked against the result,
// both triangles of the ambiguous side-side-angle case, and a right-triangle mode. All arithmetic is
// the number engine's, in the app's angle unit, every result rounded to 12 digits.
#pragma once

#include <cstdint>

#include "language/cmds/commandentry.h"
#include "numbers/dcboperationsc.h"

struct AppViewEntry;
struct CAppInstance;
class Cdialog;

constexpr uint32_t TRIANGLE_STATE_BYTES = 104;
constexpr uint32_t TRIANGLE_PART_COUNT = 6;  // SideA, SideB, SideC, AngleA, AngleB, AngleC
constexpr uint32_t TRIANGLE_FLAGS_WORD = 24;
constexpr uint32_t TRIANGLE_FLAG_RECT = 0x1;
constexpr uint16_t TRIANGLE_SOLVER_FEATURE = 172;
enum TrianglePart : uint32_t { SIDE_A = 0, SIDE_B, SIDE_C, ANGLE_A, ANGLE_B, ANGLE_C };

// Six parts −1 (unknown), flags 0.
extern const uint8_t TRIANGLE_STATE_DEFAULT[TRIANGLE_STATE_BYTES];

// ---- The block ----
BcdReal TrianglePartValue(const void* state, uint32_t part);
void SetTrianglePart(void* state, uint32_t part, const BcdReal& x);
// Known: kind positive (a positive finite value, zero included).
bool TrianglePartKnown(const BcdReal& x);
uint32_t TriangleFlags(const void* state);
void SetTriangleFlags(void* state, uint32_t flags);

// The angle unit's constants: the straight angle (180 or 3.14159265358), the right angle, and the
// engine's angle mode the functions use.
struct TriangleUnits {
  int mode = 1;  // ANGLE_DEGREES or ANGLE_RADIANS
  BcdReal straight{};
  BcdReal right{};
};
TriangleUnits TriangleUnitsFor(bool degrees);
// The app's unit: degrees in the degree modes, radians otherwise.
bool TriangleAppInDegrees(const CAppInstance* app);
TriangleUnits TriangleUnitsOf(const CAppInstance* app);
const BcdReal& TriangleTolerance();     // 0.01
const BcdReal& TriangleDegreeFactor();  // 0.0174532925199
// |a − b| ≤ 0.01.
bool MatchesWithin(const BcdReal& a, const BcdReal& b);

// ---- The solvers: an engine status (0 or 1 success), the three results in out ----
int SolveThreeSides(const BcdReal& a, const BcdReal& b, const BcdReal& c, BcdReal out[3], const TriangleUnits& u);
int SolveTwoAnglesSide(const BcdReal& alpha, const BcdReal& beta, const BcdReal& s, BcdReal out[3],
                       const TriangleUnits& u);
int SolveAngleSideAngle(const BcdReal& alpha, const BcdReal& beta, const BcdReal& s, BcdReal out[3],
                        const TriangleUnits& u);
int SolveSideAngleSide(const BcdReal& gamma, const BcdReal& s1, const BcdReal& s2, BcdReal out[3],
                       const TriangleUnits& u);
// out[0..2] the first triangle, out[3..5] the second one when *two is set. Status 56 without a
// triangle.
int SolveSideSideAngle(const BcdReal& alpha, const BcdReal& p, const BcdReal& q, BcdReal out[6], bool* two,
                       const TriangleUnits& u);

// ---- The core ----
struct TriangleSolution {
  BcdReal slots[6]{};  // the first triangle's computed parts in 0-2, the second one's in 3-5
  uint8_t two = 0;     // two triangles
  uint8_t mask = 0;    // computed parts: bit 5 SideA … bit 0 AngleC
  uint8_t showing = 0; // 1 while the form shows the second triangle
};
constexpr uint8_t TriangleMaskBit(uint32_t part) { return uint8_t(1u << (5 - part)); }
enum TriangleStatus : int32_t {
  TRIANGLE_ANGLES_TOO_LARGE = 0,
  TRIANGLE_INFINITE = 1,
  TRIANGLE_NOT_ENOUGH = 2,
  TRIANGLE_NO_SIDE = 3,
  TRIANGLE_NO_SOLUTION = 4,
  TRIANGLE_SOLVED = 5,
};
// Solves the state (in Rect mode AngleC is set to the right angle first); status 5 with the count
// of computed parts in *count.
int32_t TriSolveCore(void* state, TriangleSolution* solution, const TriangleUnits& u, int32_t* count = nullptr);

// ---- Commands and variables ----
CalcValue* RunTriangleCommand(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunDoSolve(const CommandEntry* entry, CalcValue** args, int32_t count);
extern const CommandEntry TRIANGLE_SOLVER_NUMERIC_ENTRIES[7];  // SideA … AngleC, Rect
extern const CommandEntry TRIANGLE_SOLVER_COMMAND_ENTRIES[6];  // AAS, ASA, SAS, SSA, SSS, DoSolve

// ---- The app's views ----
int32_t TriangleSolverStart(CAppInstance* instance);
int32_t OpenTriangleForm(const AppViewEntry* row);
void LeaveTriangleForm(const AppViewEntry* next);  // frees the solution
Cdialog* TriangleForm();
const TriangleSolution* TriangleFormSolution();
uint32_t TriangleMessage();  // the text of the message line
int32_t TriangleFormEvents(Cdialog* form, int32_t event, intptr_t a, intptr_t b);
// The soft keys' actions.
void TriangleToggleRect();
void TriangleSolve();
void TriangleAlternate();
void TriangleToggleAngleUnit();
bool TriangleAltOffered();
