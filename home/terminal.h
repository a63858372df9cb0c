// The program output window: full screen over the desktop, hidden until a program writes to it.
// It keeps a store of lines and a pending line of at most 255 UTF-16 units; a pending line that
// would pass 255 units moves into the store first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/windows/window.h"

class CDesktop;

constexpr uint32_t TERMINAL_LINE_UNITS = 255;

class CTerminal : public Cwindow {
 public:
  // Over the whole parent, hidden (a bare hidden window without a parent).
  explicit CTerminal(CDesktop* parent);
  bool Hidden() const { return IsHidden() != 0; }
  int32_t Width() const { return width; }
  int32_t Height() const { return height; }
  // Shows the terminal and appends the unit to the pending line.
  void AppendChar(char16_t unit);
  // Shows the terminal and appends the text and, with lineFeed, a line feed.
  void AppendText(const char16_t* text, int32_t lineFeed, int32_t repaint);
  // Empties the pending line and resets the scroll state (the two words to 1 and 0).
  void Clear();
  const std::vector<std::u16string>& Lines() const { return lines_; }
  const std::u16string& PendingLine() const { return pending_; }
  int32_t LineCount() const { return lineCount_; }
  void SetLineCount(int32_t count) { lineCount_ = count; }
  int32_t ScrollWord(int32_t i) const { return scroll_[i & 1]; }

 private:
  std::vector<std::u16string> lines_;
  std::u16string pending_;
  int32_t lineCount_ = 0;
  int32_t scroll_[2] = {1, 0};
};

CTerminal* BuildTerminal();
// The terminal's entries of the start-up services, for the output of other subsystems.
void TerminalAppendChar(CTerminal* terminal, char16_t unit);
void TerminalClear(CTerminal* terminal);
