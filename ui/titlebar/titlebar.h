// The title bar window, the status marks at the strip's left, the battery gauge with its warnings
// and the detail area that a tap on the status area opens to switch the angle mode.
#pragma once

#include <cstdint>

#include "ui/titlebar/titlestrip.h"
#include "ui/windows/window.h"

constexpr int32_t TITLE_TEXT_UNITS = 20;  // 19 characters and a zero
constexpr int32_t DETAIL_AREA_WIDTH = 125;
constexpr int32_t DETAIL_AREA_HEIGHT = 72;
constexpr uint32_t DETAIL_REFRESH_MS = 500;
constexpr uint32_t TEXT_LOW_BATTERY = 2429;
constexpr uint32_t TEXT_CRITICAL_BATTERY = 2430;

// What the power code answers: the level in percent and its state bytes.
struct BatteryReading {
  uint32_t level = 0;
  uint8_t low = 0, criticallyLow = 0, critical = 0, external = 0;
};

class CTitle : public Cwindow {
 public:
  CTitle(Cbitmap* parent, int32_t x, int32_t y, int32_t width, int32_t height);
  void Paint() override;
  int32_t OnPointer(WindowEvent* event, int32_t grabbed) override;
  void RefreshTitleArea() override;
  // 1 when the whole text fit, 0 when it was cut to 19 characters; the alternate content is cleared.
  int32_t SetTitle(const char16_t* text);
  const char16_t* Title() const { return title_; }

  TitleIconCallback icons = nullptr;
  // The forms layer's title content shown instead of the text, drawn through titleContentPainter.
  const void* alternateContent = nullptr;

 private:
  char16_t title_[TITLE_TEXT_UNITS] = {};
};
// Draws a form's title content in place of a text (the forms layer installs it).
extern void (*titleContentPainter)(Cwindow* window, const void* content);

class CTitleDetailArea : public Cwindow {
 public:
  // At (x, y) on the desktop, registered as a pop-up, focused, raised and its screen captured.
  CTitleDetailArea(int32_t x, int32_t y);
  ~CTitleDetailArea() override;
  void Paint() override;
  int32_t OnPointer(WindowEvent* event, int32_t grabbed) override;
  int32_t OnKey(WindowEvent* event) override;
  int32_t Cancel(Cwindow* origin) override;
  void RefreshTitleArea() override;
  int32_t Timer() const { return timer_; }

 private:
  int32_t timer_ = 0;
};

CTitleDetailArea* OpenTitleDetailArea(Cwindow* window, int32_t x, int32_t y);
void DrawTitleIndicators(Cwindow* window, int32_t x, int32_t y);
// The alpha mark for the keyboard state (null when alpha is off).
const char16_t* AlphaIndicatorText(int32_t shift, int32_t lock, int32_t toggle, int32_t cas);
// The reading of the power code; with reading null only the level.
uint32_t GetBatteryLevel(BatteryReading* reading);
void BatteryGauge(Cwindow* window, int32_t x, int32_t y);
// The gauge for a given reading (BatteryGauge reads the power code first).
void DrawBatteryGauge(Cwindow* window, int32_t x, int32_t y, const BatteryReading& reading);
// Bars of the gauge and their colour.
int32_t BatteryBars(const BatteryReading& reading);
uint16_t BatteryBarColour(int32_t bars);
void SetAngleMode(int32_t mode);
// Installs the title detail area behind the window system's title-strip taps.
void InstallTitleBarLinks();
