// The program output window: full screen over the desktop, hidden until a program or the CAS writes
// to it. It keeps the last output in a fixed store of 255 characters, dropping whole display lines
// from the top, and scrolls by keys and by dragging; the first key that is not its own hides it.
#pragma once

#include <cstdint>
#include <string>

#include "ui/windows/window.h"

class CDesktop;
struct TextLine;

constexpr int32_t TERMINAL_TEXT_UNITS = 256;  // 255 characters and the terminator
constexpr int32_t TERMINAL_MAX_CHARACTERS = TERMINAL_TEXT_UNITS - 1;
constexpr int32_t TERMINAL_SCROLL_BAR_WIDTH = 5;

class CTerminal : public Cwindow {
 public:
  char16_t text[TERMINAL_TEXT_UNITS] = {};
  int32_t dragStart = 0;
  int32_t firstLine = 0;
  uint8_t endVisible = 1;

  // Over the whole parent, hidden (a bare hidden window without a parent).
  explicit CTerminal(CDesktop* parent);

  // Shows the terminal and appends the text (its last 255 characters, 254 with the newline, when it
  // is longer than the store), dropping display lines from the top until it fits.
  void Print(const char16_t* addition, int32_t newline, int32_t repaint);
  // Shows the terminal and appends one character the same way; a line feed repaints.
  void PutChar(char16_t c);
  void Clear();

  // Display lines: the text wrapped at the window width − 5 in the font-size setting, each line
  // feed ending a line. At most capacity lines are written into lines; the count of all is answered.
  int32_t DisplayLines(TextLine* lines, int32_t capacity) const;
  int32_t DisplayLineCount() const;
  // Rows that start above the window's bottom.
  int32_t RowsShown() const;
  int32_t LineHeight() const;

  void Paint() override;
  int32_t OnKey(WindowEvent* event) override;
  int32_t OnPointer(WindowEvent* event, int32_t grabbed) override;

  // Names of the callers that knew the terminal as a store of lines.
  void AppendText(const char16_t* addition, int32_t lineFeed, int32_t repaint) { Print(addition, lineFeed, repaint); }
  void AppendChar(char16_t unit) { PutChar(unit); }
  int32_t LineCount() const { return firstLine; }
  void SetLineCount(int32_t count) { firstLine = count; }
  // Word 0 is end visible, word 1 the first line.
  int32_t ScrollWord(int32_t i) const { return (i & 1) ? firstLine : endVisible; }

  bool Hidden() const { return IsHidden() != 0; }
  int32_t Width() const { return width; }
  int32_t Height() const { return height; }
  std::u16string Text() const { return text; }

 private:
  int32_t Length() const;
  // Drops first display lines until room units more fit after the text.
  void MakeRoom(int32_t room);
  void Append(const char16_t* units, int32_t count);
  // Recomputes end visible from the first line, the rows and the display lines.
  void SettleEndVisible();
  // After new output: a terminal that showed its end shows the new end whole; one scrolled back
  // stays on the lines it shows.
  void FollowOutput(bool following);
  static uint32_t ScrollAction(Cwindow* focus, uintptr_t direction, uint32_t keyCode);
  // One line toward the end (direction 1) or the start (−1); 0 when it cannot move.
  int32_t ScrollOne(int32_t direction);
};

CTerminal* BuildTerminal();
// The terminal's entries of the start-up services, for the output of other subsystems.
void TerminalAppendChar(CTerminal* terminal, char16_t unit);
void TerminalClear(CTerminal* terminal);
