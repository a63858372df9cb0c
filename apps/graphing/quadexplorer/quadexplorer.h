// The parabola explorer: y = a(x + h)² + v with a, h, v in tenths, its expanded form, discriminant
// and roots; keys, pen, test mode, its window and the SOLVE and DELTA commands.
#pragma once

#include <cstdint>
#include <string>

#include "apps/graphing/explorerwindow.h"

struct AppViewEntry;
struct AppVarGroup;
struct CAppInstance;
struct CommandEntry;
struct CalcValue;

namespace quadexapp {

constexpr uint32_t QUAD_EXP_APP_INDEX = 12;
constexpr uint32_t QUAD_EXP_STATE_BYTES = 40;
constexpr int32_t QUAD_MODE_MASK = 3, QUAD_RUNNING = 1, QUAD_OVER = 3;

struct QuadExpState {
  int32_t a = 10, h = 0, v = 0, level = 3, test = 0, targetA = 0, targetH = 0, targetV = 0, step = 0;
  uint8_t checked = 0, easy = 1, graphMode = 1, changed = 1;
};
extern const uint8_t QUAD_EXP_DEFAULT[QUAD_EXP_STATE_BYTES];
QuadExpState LoadQuadExp(const uint8_t* block);
void StoreQuadExp(const QuadExpState& s, uint8_t* block);

extern const int32_t A_VALUES[15];
int32_t AIndex(int32_t a);  // the index of |a| by the first-at-least rule
int32_t MagnitudeUp(int32_t a);
int32_t MagnitudeDown(int32_t a);
// Rows of column offset i from the axis.
inline int32_t ParabolaRow(int32_t i, int32_t a, int32_t h, int32_t v) {
  const int64_t t = 15 * h + 10 * i;
  return int32_t((t * t * a / 1500 + 15 * v) / 10);
}

enum QuadKeyResult { QUAD_KEY_DEFAULT = 0, QUAD_KEY_HANDLED, QUAD_KEY_COPY, QUAD_KEY_CLOSE };
QuadKeyResult QuadExpKeyAction(QuadExpState& s, int32_t& cursor, int32_t key);
void ResetQuadExp(QuadExpState& s);
void NextQuadLevel(QuadExpState& s, int32_t& cursor, int32_t (*draw20)(), int32_t (*draw14)());
void NewQuadTest(QuadExpState& s, int32_t& cursor, int32_t (*draw20)(), int32_t (*draw14)());
// true: right (the test is over).
bool CheckQuad(QuadExpState& s);
void AnswerQuad(QuadExpState& s);
int32_t QuadRandom20();
int32_t QuadRandom14();

struct QuadDown {
  int32_t a, h, v, pinchBase;
};
void QuadDrag(QuadExpState& s, const QuadDown& down, int32_t dx, int32_t dy);
void QuadPinch(QuadExpState& s, QuadDown& down, int32_t dx, int32_t dy);
int32_t CeilSqrt(int64_t n);

// The right half's lines: expanded equation, discriminant and the roots.
struct QuadTexts {
  std::u16string equation, discriminant, roots[2];
};
QuadTexts QuadRightTexts(const QuadExpState& s, char16_t mark);
std::u16string WriteCoefficient(int64_t tenths, bool forceSign, char16_t mark);

class CQuadExp : public ExplorerWindow {
 public:
  CQuadExp();
  ~CQuadExp() override;
  void Paint() override;
  int32_t OnPointer(WindowEvent* event, int32_t grabbed) override;
  int32_t OnKey(WindowEvent* event) override;
  void Hide() override;

  int32_t cursor = 0;
  QuadDown down{10, 0, 0, 0};
  int32_t wrong = 0;
};

void InstallQuadExpKeys(const QuadExpState& s);
CQuadExp* QuadExpWindow();
int32_t QuadExpStart(CAppInstance* instance);
int32_t OpenQuadExp(const AppViewEntry* row);
void LeaveQuadExp(const AppViewEntry* next);

CalcValue* QuadSolve(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* QuadDelta(const CommandEntry* entry, CalcValue** args, int32_t count);
extern const AppVarGroup QUAD_EXP_COMMAND_GROUP;

}  // namespace quadexapp
