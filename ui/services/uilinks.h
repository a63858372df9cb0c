// What the window system reaches in the subsystems built over it. Each installs its entries at
// start-up; a null entry is a service not present.
#pragma once

#include <cstdint>

struct AppViewEntry;
class Cbitmap;
class Cwindow;

struct UiLinks {
  // The home screen's view record (home/), which a switch to no record makes current.
  const AppViewEntry* (*homeViewRecord)() = nullptr;
  // The home view shows the view the CAS-view flag asks for, also while its record stays current.
  void (*refreshHomeView)() = nullptr;
  // 1 when the window is a form whose description lacks flag 2 (its titles take no margin).
  int32_t (*isBareDialog)(const Cbitmap* window) = nullptr;

  // The help viewer (home/): whether one is open, and a new one on a topic.
  int32_t (*helpViewerOpen)() = nullptr;
  void (*openHelpViewer)(int32_t topic) = nullptr;
  // The soft-key bar: whether its current set is temporary (state mask bit 13), and the previous
  // set restored (Cmenu::PopKeySet with the restoring flag).
  int32_t (*softKeysTemporary)() = nullptr;
  void (*popSoftKeySet)(int32_t restoring) = nullptr;
  Cwindow* (*entryLine)() = nullptr;         // the shared entry line, null before it exists
  void (*resetEntryEditState)() = nullptr;  // CCommandLine::ResetEditState of the shared entry line
  // The title detail area on the desktop, its right edge and top in desktop coordinates.
  void (*openTitleDetailArea)(int32_t right, int32_t top) = nullptr;
  void (*flashErrorIcon)() = nullptr;  // FlashErrorIcon
  // The text a key code types (KeyCharText), null when it types none.
  const char16_t* (*keyCharText)(uint32_t keyCode) = nullptr;
  // The current app's own angle mode (0 radians, 1 degrees), −1 when it follows the home setting.
  int32_t (*appAngleMode)() = nullptr;
  // The entry line's formula kind while the home screen is in algebraic entry, else −1.
  int32_t (*algebraicFormulaKind)() = nullptr;
  // The current app's "Views" chooser (home/) opened → 1; 0 when it has nothing to offer.
  int32_t (*openViewsChooser)() = nullptr;
  // The core object's pop-up (terminal) window, which a message box hides; null when none.
  Cwindow* (*terminalWindow)() = nullptr;
};

const UiLinks& GetUiLinks();
// The error icon through the installed link (nothing before the window system installs it).
inline void FlashUiError() {
  if (GetUiLinks().flashErrorIcon) GetUiLinks().flashErrorIcon();
}
void InstallUiLinks(const UiLinks& links);
