// The entry line as far as start-up needs it: built over the desktop with its width, 25 pixels
// above its bottom edge, hidden until a view shows it. Its flags word holds ENTRY_LINE_STARTED from
// state load on, which draws the rule across its top.
#pragma once

#include <cstdint>

#include "ui/windows/windowflags.h"

constexpr int32_t ENTRY_LINE_OFFSET = 25;  // from the desktop's bottom edge

class CDesktop;

class CCommandLine {
 public:
  explicit CCommandLine(CDesktop* parent);
  uint32_t Flags() const { return flags_; }
  void SetFlags(uint32_t mask, int32_t on) { flags_ = on ? flags_ | mask : flags_ & ~mask; }
  // The set-up of state load: an empty line, ready to be shown.
  void SetUp();
  bool IsSetUp() const { return setUp_; }
  // Filled with colour 307, the rule in colour 305 across the top while ENTRY_LINE_STARTED is set.
  void Paint(CDesktop* desktop) const;
  int32_t X() const { return x_; }
  int32_t Y() const { return y_; }
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }

 private:
  int32_t x_ = 0, y_ = 0, width_ = 0, height_ = 0;
  uint32_t flags_ = WINDOW_HIDDEN;
  bool setUp_ = false;
};

// Windows of the home screen that the core object holds.
CCommandLine* BuildEntryLine();
// Fills the home screen's entries of the start-up services.
void InstallHomeStartup();
