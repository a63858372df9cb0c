// The Linear Solver: two linear equations in two unknowns or three in three. Its state block is an
// augmented matrix laid out as a matrix value (header, dimension count, rows, columns, then up to
// twelve packed reals row after row), but it is never handed to the number engine as a value: the
// engine gets new matrices built from it, and what comes back is checked and written into its words.
#pragma once

#include <cstdint>
#include <string>

#include "language/cmds/commandentry.h"
#include "numbers/dcboperationsc.h"
#include "numbers/matrices.h"

struct AppViewEntry;
struct CAppInstance;
struct CalcState;

constexpr uint32_t LINEAR_SYSTEM_BYTES = 112;
constexpr uint32_t LINEAR_SYSTEM_MAX_ENTRIES = 12;
constexpr uint32_t LINEAR_SYSTEM_ENTRIES_OFFSET = 16;
// Bit 4 of the header's type byte: the result line shows its numbers in the alternative form.
constexpr uint8_t LINEAR_SYSTEM_DISPLAY_BIT = 0x10;
constexpr uint16_t LINEAR_SOLVER_FEATURE = 161;

// The default block: 3 rows, 4 columns, every entry 0.
extern const uint8_t LINEAR_SYSTEM_DEFAULT[LINEAR_SYSTEM_BYTES];

// ---- The block ----
uint32_t LinearSystemRows(const void* block);     // 2 or 3 (anything else read as 3)
uint32_t LinearSystemColumns(const void* block);  // rows + 1
uint8_t LinearSystemTypeByte(const void* block);
void SetLinearSystemTypeByte(void* block, uint8_t type);
BcdReal LinearSystemEntry(const void* block, uint32_t index);  // row after row
void SetLinearSystemEntry(void* block, uint32_t index, const BcdReal& x);
// Header, dimension count 2, the size, and every one of the twelve entries 0.
void ClearLinearSystem(void* block);
// The state as a new real matrix (count 0), or null without memory.
CalcValue* LinearSystemToMatrix(const void* block);
// A real matrix of 2 × 3 or 3 × 4 written over the block (header, size and entries); false for any
// other value, the block unchanged.
bool WriteMatrixToLinearSystem(void* block, const CalcValue* m);
// The size menu's conversion: 3 × 3 → 2 × 2 keeps a11 a12 b1 / a21 a22 b2; 2 × 2 → 3 × 3 puts them
// back in the 3 × 4 layout with a13 = a23 = 0 and the third row as it was. Nothing for the same size.
void ConvertLinearSystem(void* block, uint32_t rows);

// ---- Solving ----
constexpr int LINEAR_UNIQUE = 0;
constexpr int LINEAR_MANY = 1;
constexpr int LINEAR_NONE = 2;
// The number engine's solve of an augmented matrix: 0 unique (out the solution), 1 many (with
// wantRows the reduced rows but the last, entry by entry), 2 none, −n error n.
inline int SolveLinearSystem(const CalcValue* m, BcdReal* out, int wantRows) {
  return MatrixSolveVector(m, out, wantRows);
}

// ---- Commands and variables ----
CalcValue* LinearSolverCommand(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RecallLSystem(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* StoreLSystem(const CommandEntry* entry, CalcValue* value, CalcValue** args, int32_t count);
CalcValue* RecallLSolution(const CommandEntry* entry, CalcValue** args, int32_t count);
// LSystem and LSolution; Solve2x2, Solve3x3 and LinSolve.
extern const CommandEntry LINEAR_SOLVER_NUMERIC_ENTRIES[2];
extern const CommandEntry LINEAR_SOLVER_COMMAND_ENTRIES[3];

// ---- The result line ----
// A number as the result line writes it: the app's format and digits (12 without a digit setting),
// or the alternative form (fractions) when alternate is set.
std::u16string SolverNumberText(const CAppInstance* app, const BcdReal& x, bool alternate);
// One reduced equation of count entries (coefficients, then the right-hand side) appended to out:
// " 1*X+ 2*Y= 3". False, nothing written, when every entry is zero.
bool FormatEquation(std::u16string* out, const BcdReal* row, uint32_t count, const CAppInstance* app,
                    bool alternate);
// Solves the app's state and gives the line under the form; a unique solution is also stored into
// the home variables X, Y (and Z) of core.
std::u16string LinearSolverResultText(CAppInstance* app, CalcState* core);

// ---- The app's views ----
int32_t LinearSolverStart(CAppInstance* instance);
int32_t OpenLinearSolverForm(const AppViewEntry* row);
void LeaveLinearSolverForm(const AppViewEntry* next);
// The form being shown (null while the view is not current), and the last result line it drew.
class Cdialog;
Cdialog* LinearSolverForm();
const std::u16string& LinearSolverShownResult();
// The form's event handler (tests send it events directly).
int32_t LinearSolverFormEvents(Cdialog* form, int32_t event, intptr_t a, intptr_t b);
// The size menu's choice: 2 or 3 rows.
void ChooseLinearSystemSize(uint32_t rows);
