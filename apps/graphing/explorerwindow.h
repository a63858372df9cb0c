// What the three explorer windows share: a full-screen window over the desktop that keeps the
// texts of its last paint (the draw log the tests read) and the little-endian words of their
// state blocks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/windows/window.h"

struct AppViewEntry;
struct CAppInstance;

class ExplorerWindow : public Cwindow {
 public:
  // Full screen above the soft-key bar, theme background, raised; the focus is the caller's.
  explicit ExplorerWindow(uint32_t helpTopic);
  ~ExplorerWindow() override;
  int32_t GetHelpTopic() override { return helpTopic; }

  // Draws text at (x, y) in the given colours and logs it; → x after it.
  int32_t Text(const std::u16string& text, int32_t x, int32_t y, uint16_t colour, uint16_t background,
               int32_t bold = 0);
  int32_t TextWidth(const std::u16string& text);
  int32_t LineHeight();

  int32_t helpTopic;
  // Every text of the last paint, in drawing order, with its place.
  struct DrawnText {
    std::u16string text;
    int32_t x, y;
  };
  std::vector<DrawnText> drawnTexts;
  uint16_t textColour, background;
};

// Hides the plotter's window, stops key repeat and gives the window the focus.
void ShowExplorerWindow(Cwindow* window);
// The state block of the current app when it is the app of that index, else null.
uint8_t* ExplorerState(uint32_t appIndex, bool forWrite);

inline int32_t GetWord(const uint8_t* p, uint32_t at) {
  return int32_t(uint32_t(p[at]) | uint32_t(p[at + 1]) << 8 | uint32_t(p[at + 2]) << 16 | uint32_t(p[at + 3]) << 24);
}
inline void PutWord(uint8_t* p, uint32_t at, int32_t v) {
  for (int i = 0; i < 4; ++i) p[at + uint32_t(i)] = uint8_t(uint32_t(v) >> (8 * i));
}
// The language's decimal mark.
char16_t ExplorerDecimalMark();

struct BcdReal;
// x rounded to `decimals` places (negative: not rounded) as the explorers' texts write numbers
// (format word 0xE0707, the language's decimal mark).
std::u16string ExplorerNumberText(const BcdReal* x, int32_t decimals);
std::u16string IntText(int32_t v);
// The start hooks' view 1, opened on the event loop's next turn: a start from a running
// command line (STARTAPP) must not take the view away under the line that runs it.
void OpenExplorerViewDeferred();
// A stored value brought into its range (a state block read from a file may hold anything).
inline int32_t Within(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }
// A test word with its mode bits and a count of tries that cannot overflow.
inline int32_t StoredTestWord(int32_t v) { return int32_t(uint32_t(v) & 0x00FFFF13u); }
