// The line explorer: Y=aX or Y=aX+b with slope and intercept in tenths, moved by keys and the pen,
// with a test mode that asks for a random line; its window and its two commands.
#pragma once

#include <cstdint>
#include <string>

#include "apps/graphing/explorerwindow.h"

struct AppViewEntry;
struct AppVarGroup;
struct CAppInstance;
struct CommandEntry;
struct CalcValue;

namespace linexapp {

constexpr uint32_t LIN_EXP_APP_INDEX = 11;
constexpr uint32_t LIN_EXP_STATE_BYTES = 32;
constexpr int32_t LIN_TEST_MODE_MASK = 3, LIN_TEST_RUNNING = 1, LIN_TEST_ANSWERED = 3;

struct LinExpState {
  int32_t a = 10, b = 0, level = 1, test = 0, targetA = 0, targetB = 0, increment = 0;
  uint8_t graphControls = 1, changed = 1;
};
extern const uint8_t LIN_EXP_DEFAULT[LIN_EXP_STATE_BYTES];
LinExpState LoadLinExp(const uint8_t* block);
void StoreLinExp(const LinExpState& s, uint8_t* block);

extern const int32_t LIN_SLOPES[15];  // -50 … 50
int32_t SlopeUp(int32_t a);
int32_t SlopeDown(int32_t a);
int32_t Direction32(int32_t dx, int32_t dy);
// v in tenths: "" when omitZero and v = 0; the sign when forced or negative; units; mark and tenth.
std::u16string FormatTenths(int32_t v, bool forceSign, bool omitZero, char16_t mark);
// Rows above the axis of the line at x pixels from the origin.
inline int32_t LineOffset(int32_t x, int32_t a, int32_t b) { return (x * a + 16 * b) / 10; }
int32_t InterceptStep(const LinExpState& s);

// What a key asks of the window beyond the state change.
enum LinKeyResult { LIN_KEY_UNHANDLED = 0, LIN_KEY_HANDLED, LIN_KEY_CONFIRM_RESET, LIN_KEY_COPY, LIN_KEY_CANCEL };
LinKeyResult LinExpKeyAction(LinExpState& s, int32_t& selectedTerm, int32_t key);
void ResetLinExp(LinExpState& s);  // the defaults
// A new problem from the millisecond tick.
void NewLinProblem(LinExpState& s, uint32_t tick);
// true: the test is answered now.
bool CheckLinExp(LinExpState& s);
void AnswerLinExp(LinExpState& s);
// Drag and rotation, from the values at pen-down.
int32_t DragIntercept(int32_t a0, int32_t b0, int32_t dx, int32_t dy);
int32_t RotatedSlope(int32_t a0, int32_t turn);

// The equation as the panel shows it (compact or the equation form), and the term shown selected
// in the equation form: [start, end) of it.
std::u16string LinEquationText(const LinExpState& s, int32_t selectedTerm, char16_t mark, size_t* selStart,
                               size_t* selEnd);
uint32_t ActiveSymbolMask(const LinExpState& s);

class CLinExp : public ExplorerWindow {
 public:
  CLinExp();
  ~CLinExp() override;
  void Paint() override;
  int32_t OnPointer(WindowEvent* event, int32_t grabbed) override;
  int32_t OnKey(WindowEvent* event) override;
  int32_t GetTitle(char16_t* buffer, int32_t capacity) override;

  int32_t selectedTerm = 0;
  int32_t downA = 10, downB = 0;
  // Wrong check: the graph shows the user's line, then the target line from this tick on.
  int32_t showTarget = 0;
  int32_t targetTimer = -1;
};

void InstallLinExpKeys(const LinExpState& s);
CLinExp* LinExpWindow();

int32_t LinExpStart(CAppInstance* instance);
int32_t OpenLinExp(const AppViewEntry* row);
void LeaveLinExp(const AppViewEntry* next);

CalcValue* SolveForSlope(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* SolveForYIntercept(const CommandEntry* entry, CalcValue** args, int32_t count);
extern const AppVarGroup LIN_EXP_COMMAND_GROUP;

}  // namespace linexapp
