// The sine and cosine explorer: y = a·sin(b·x + c) + d with a, b, d in tenths and c in degrees,
// drawn with integer arithmetic at 16 pixels a unit; keys, pen, test mode and its window.
#pragma once

#include <cstdint>
#include <string>

#include "apps/graphing/explorerwindow.h"

struct AppViewEntry;
struct CAppInstance;

namespace trigex {

constexpr uint32_t TRIG_EXP_APP_INDEX = 13;
constexpr uint32_t TRIG_EXP_STATE_BYTES = 52;
constexpr int32_t TRIG_MODE_MASK = 3, TRIG_RUNNING = 1, TRIG_OVER = 3, TRIG_CHECK_PENDING = 0x10;

struct TrigExpState {
  int32_t a = 10, b = 10, c = 0, d = 0, level = 4, test = 0, targetA = 0, targetB = 0, targetC = 0, targetD = 0,
          increment = 0;
  uint8_t sine = 1, origin = 1, equationMode = 0, checkShown = 0, changed = 1;
};
extern const uint8_t TRIG_EXP_DEFAULT[TRIG_EXP_STATE_BYTES];
TrigExpState LoadTrigExp(const uint8_t* block);
void StoreTrigExp(const TrigExpState& s, uint8_t* block);

extern const int16_t SINE_TABLE[65];
int32_t TrigCurveY(int32_t x, int32_t a, int32_t b, int32_t c, int32_t d, bool sine);
std::u16string WriteTenths(int32_t v, char16_t mark);
int32_t TrigStep(const TrigExpState& s);
// The parameters the level lets take part (b 10, c and d 0 otherwise).
void LevelLimited(const TrigExpState& s, int32_t* a, int32_t* b, int32_t* c, int32_t* d);

enum TrigKeyResult { TRIG_KEY_DEFAULT = 0, TRIG_KEY_HANDLED, TRIG_KEY_CONFIRM_RESET, TRIG_KEY_COPY };
TrigKeyResult TrigExpKeyAction(TrigExpState& s, int32_t& cursor, int32_t key);
void ResetTrigExp(TrigExpState& s);

// r = trunc(20·u) of each draw → the targets; `draw` gives the next r.
void DrawTrigTargets(TrigExpState& s, int32_t (*draw)());
int32_t TrigRandomR();  // from the core's generator
void StartTrigTest(TrigExpState& s, int32_t (*draw)());
void NextTrigLevel(TrigExpState& s, int32_t& cursor, int32_t (*draw)());
void CheckTrig(TrigExpState& s);
void AnswerTrig(TrigExpState& s);
// Paint steps 6 and 8: untested terms forced, a pending right check ends the test.
void JudgeTrig(TrigExpState& s);

struct TrigDown {
  int32_t a, b, c, d;
};
// Drag (type 6) and two-finger drag (type 7) from the pen-down values.
void TrigDrag(TrigExpState& s, const TrigDown& down, int32_t dx, int32_t dy, int32_t width);
void TrigTwoFinger(TrigExpState& s, const TrigDown& down, int32_t dx, int32_t dy);

// The equation text; plain or equation form; [start, end) of the field under the cursor.
std::u16string TrigEquationText(const TrigExpState& s, int32_t cursor, bool degrees, char16_t mark, size_t* selStart,
                                size_t* selEnd);

class CTrigExp : public ExplorerWindow {
 public:
  CTrigExp();
  ~CTrigExp() override;
  void Paint() override;
  int32_t OnPointer(WindowEvent* event, int32_t grabbed) override;
  int32_t OnKey(WindowEvent* event) override;

  int32_t cursor = 0;
  TrigDown down{10, 10, 0, 0};
};

void InstallTrigExpKeys(const TrigExpState& s);
CTrigExp* TrigExpWindow();
int32_t TrigExpStart(CAppInstance* instance);
int32_t OpenTrigExp(const AppViewEntry* row);
void LeaveTrigExp(const AppViewEntry* next);

}  // namespace trigex
