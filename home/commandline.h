// The entry line as far as start-up needs it: built over the desktop with its width, 25 pixels
// above its bottom edge, hidden until a view shows it. Its flags word holds ENTRY_LINE_STARTED from
// state load on, which draws the rule across its top.
#pragma once

#include <cstdint>

#include "ui/windows/window.h"

constexpr int32_t ENTRY_LINE_OFFSET = 25;  // from the desktop's bottom edge

class CDesktop;

class CCommandLine : public Cwindow {
 public:
  // Over the parent's bottom edge at its full width, hidden (a bare hidden window without a parent).
  explicit CCommandLine(CDesktop* parent);
  uint32_t Flags() const { return flags; }
  // The set-up of state load: an empty line, ready to be shown.
  void SetUp();
  bool IsSetUp() const { return setUp_; }
  // Filled with colour 307, the rule in colour 305 across the top while ENTRY_LINE_STARTED is set.
  void Paint() override;
  int32_t X() const { return x; }
  int32_t Y() const { return y; }
  int32_t Width() const { return width; }
  int32_t Height() const { return height; }

 private:
  bool setUp_ = false;
};

// Windows of the home screen that the core object holds.
CCommandLine* BuildEntryLine();
// Fills the home screen's entries of the start-up services.
void InstallHomeStartup();
