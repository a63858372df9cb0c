// The plot gallery window of the relation app: the scene strip with its number column, two rooms
// that draw the scenes in view with the implicit plotter, the cover over the soft-key strip with
// "Save", and the timers that draw the rooms and scroll the strip.
#pragma once

#include <cstdint>
#include <vector>

#include "apps/framework/implicit/implicitplotter.h"
#include "apps/framework/plot/onion.h"
#include "apps/graphing/implicit/galleryscenes.h"
#include "apps/graphing/implicit/gallerystrip.h"
#include "numbers/plotpixels.h"
#include "ui/plotviews/drawunscrolled.h"
#include "ui/windows/window.h"

class CFormula;
struct AppViewEntry;
struct CalcValue;
struct IaProgram;
struct RecordStream;

namespace Implicit {

constexpr int32_t GALLERY_HELP = 1257;
constexpr int32_t GALLERY_VIEW = 10;
constexpr int32_t GALLERY_HEIGHT = 219;        // above the covered soft-key strip
constexpr int32_t GALLERY_COLUMN = 16;         // the scene numbers' column
constexpr int32_t GALLERY_ROOM_TOP = 3;        // a room's place in its band
constexpr int32_t GALLERY_ROOM_HEIGHT = 298;
constexpr int32_t GALLERY_CAPTION_TOP = 174;   // the caption's formulas under the drawing
constexpr int32_t GALLERY_CAPTION_FORMULAS = 4;
constexpr int32_t GALLERY_CAPTION_GAP = 4;
constexpr int32_t GALLERY_CAPTION_TALL = 64;   // taller formulas are laid out compact
constexpr int32_t GALLERY_CAPTION_WIDE = 287;  // a wider formula is drawn smaller
constexpr uint32_t GALLERY_DRAW_PERIOD_MS = 1;
constexpr uint32_t GALLERY_DRAW_SLICE_MS = 100;
constexpr uint32_t GALLERY_SCROLL_PERIOD_MS = 50;
// A room's picture is finished after this many passes below the pixels: a small picture gains
// little from the finer ones, which take long on curves.
constexpr int32_t GALLERY_SUBPIXEL_PASSES = 2;
constexpr int32_t GALLERY_LAST_LEVEL = IMPLICIT_PIXEL_LEVEL - GALLERY_SUBPIXEL_PASSES;
constexpr int32_t GALLERY_SAVE_KEY = 5;        // the soft key of "Save"

class CGallery : public Cwindow {
 public:
  class CRoom;
  class CMenuCover;
  class CDrawUnscrolled;

  CGallery();
  ~CGallery() override;

  int32_t GetHelpTopic() override { return GALLERY_HELP; }
  // Back from the save form: the cover and its keys again.
  int32_t OnFocus(int32_t gaining) override;
  void Paint() override;
  int32_t OnKey(WindowEvent* event) override;
  int32_t OnText(WindowEvent* event) override;
  int32_t OnPointer(WindowEvent* event, int32_t grabbed) override;

  // The rooms on the scenes whose bands are in view, at their places.
  void PlaceRooms();
  // One scene step (1 on, −1 back), a typed digit, and the scroll timer started for them.
  void Step(int32_t direction);
  void Digit(int32_t digit);
  // Back to the app's Plot view.
  void Leave();
  // The "Save" form over the scene in view (its text typed in already when given).
  void OpenSaveForm(const char16_t* typed = nullptr);
  // A copy of the open save form's text (MemFree), null while no save form is open.
  char16_t* SaveFormText() const;
  // The view state: the strip's position and target, an open save form with its text.
  void Exchange(RecordStream* stream);
  // The scene numbers of the bands at the position into the window's column at x.
  void PaintNumbers(Cwindow* target, int32_t x) const;

  void StartDrawing();
  void StartScrolling();
  static uint32_t DrawTick(int32_t handle, uintptr_t argument);
  static uint32_t ScrollTick(int32_t handle, uintptr_t argument);
  // Drawing work left in either room.
  bool Drawing() const;

  implicitapp::GalleryStrip strip;
  CRoom* rooms[2] = {nullptr, nullptr};
  CMenuCover* cover = nullptr;
  CDrawUnscrolled* unscrolled = nullptr;  // while the strip scrolls
  int32_t drawTimer = 0;
  int32_t scrollTimer = 0;
  uint32_t lastScrollAt = 0;
  uint16_t drawProgress = 0;
  int32_t pressY = 0;
};

// One scene: its relations drawn by the implicit plotter into a 288 × 170 area, and a caption of
// up to four of them as formulas underneath.
class CGallery::CRoom : public Cwindow {
 public:
  class CArea;
  explicit CRoom(CGallery* gallery);
  ~CRoom() override;
  void Paint() override;

  // The scene read on the room's area, the relations compiled and their drawing restarted.
  void SetScene(int32_t scene);
  bool Finished() const;
  // The caption formulas laid out: their x places (centred, 4 pixels apart) and the compact flag.
  void LayoutCaption();

  int32_t scene = -1;
  implicitapp::SceneReading reading;
  CArea* area = nullptr;
  SketchAxis xAxis{}, yAxis{};
  ImplicitPlotter plotter;
  IaProgram* programs[implicitapp::SCENE_SLOTS] = {};
  CalcValue* values[implicitapp::SCENE_SLOTS] = {};
  int32_t relationCount = 0;
  CFormula* formulas[GALLERY_CAPTION_FORMULAS] = {};
  int32_t formulaCount = 0;
  int32_t formulaX[GALLERY_CAPTION_FORMULAS] = {};
  int32_t formulaY[GALLERY_CAPTION_FORMULAS] = {};
  bool compact = false;

 private:
  void Release();
};

// The drawing area of a room: the layered picture the plotter clears, one plane a relation.
class CGallery::CRoom::CArea : public Cwindow {
 public:
  class Picture : public Grapher::OnionStack {
   public:
    Picture(CArea* area) : OnionStack(area, false), area_(area) {}
    uint16_t PlaneColour(int32_t i) override;

   private:
    CArea* area_;
  };
  CArea(CRoom* room);
  void Paint() override;
  CRoom* room;
  Picture picture;
};

// Covers the soft-key strip while the gallery is shown: its only key is "Save".
class CGallery::CMenuCover : public Cwindow {
 public:
  explicit CMenuCover(CGallery* gallery);
  void Paint() override;
  int32_t OnPointer(WindowEvent* event, int32_t grabbed) override;
  CGallery* gallery;
};

// The number column drawn over the moving strip while it scrolls: its colours are the entries of
// its table, the small arrow marks a grey of its level field.
class CGallery::CDrawUnscrolled : public Cwindow {
 public:
  explicit CDrawUnscrolled(CGallery* gallery);
  void Paint() override;
  // Entry 0 the bar, 1 the other bar, 2 the numbers.
  uint16_t colours[3] = {};
  DrawUnscrolledValues values;
  CGallery* gallery;
};

// The gallery that is open (null when none).
CGallery* OpenGallery();

// View 10's hooks: open (the Plot view is closed by the switch), leave (the gallery destroyed),
// and the view state record through the shared view state writer.
int32_t OpenGalleryView(const AppViewEntry* row);
void LeaveGalleryView(const AppViewEntry* next);
void SaveGalleryViewState(const AppViewEntry* row, uint32_t* length, const void** buffer);
void RestoreGalleryViewState(const AppViewEntry* row, const void* buffer, uint32_t length);
// The Plot view's menu key "Visit Plot Gallery": view 10 of the current app.
void VisitPlotGallery();

}  // namespace Implicit
