// The plot gallery's strip: 28 scene bands of 304 pixels one under the other, wrapping around,
// and how keys, typed scene numbers and the finger move it. The gallery window feeds it its
// events with the time of the virtual clock and calls Tick from its 50 ms timer; Position says
// which part of the strip is in view.
#pragma once

#include <cstdint>

#include "apps/graphing/implicit/galleryscenes.h"

namespace implicitapp {

constexpr int32_t GALLERY_BAND = 304;
constexpr int32_t GALLERY_STRIP = GALLERY_SCENES * GALLERY_BAND;  // 8,512
constexpr int32_t GALLERY_MAX_STEPS = GALLERY_SCENES;
constexpr int32_t GALLERY_STEP_PIXELS = 32;      // at most, a 50 ms tick
constexpr uint32_t GALLERY_TYPING_MS = 1000;     // digits closer than this form one number
constexpr int32_t GALLERY_DRAG_PIXELS = 16;      // a longer drag sets a direction
constexpr uint32_t GALLERY_REST_MS = 99;         // a longer rest forgets it
constexpr int32_t GALLERY_SCREEN_WIDTH = 320;
constexpr int32_t GALLERY_TAP_BOTTOM = 199;      // taps on the right step on above this row

class GalleryStrip {
 public:
  // The top of the view on the strip, 0 to 8,511.
  int32_t Position() const { return position_; }
  // The scene the strip moves to (0 to 27), and the scene boundaries still to pass: positive
  // down the strip, negative up.
  int32_t Target() const { return target_; }
  int32_t Steps() const { return steps_; }
  bool Moving() const { return position_ != target_ * GALLERY_BAND; }
  // The scene whose band is at the top of the view, and the one that shows more of itself.
  int32_t TopScene() const { return position_ / GALLERY_BAND; }
  int32_t SceneInView() const;

  // One scene on (direction 1) or back (−1): while the strip moves the same way, steps
  // accumulate up to 28; another way starts from where the strip is.
  void Step(int32_t direction);
  // A digit typed at now (milliseconds): with the one before it, less than 1,000 ms ago, it forms
  // a scene number. False (nothing moves) when the number is no scene.
  bool Digit(int32_t digit, uint32_t now);
  // The finger: down, moved and up at the given screen row.
  void Press(int32_t y, uint32_t now);
  void Drag(int32_t y, uint32_t now);
  void Release(uint32_t now);
  bool Dragging() const { return dragging_; }
  int32_t DragDirection() const { return direction_; }
  // A tap at (x, y): the left fifth steps back, the right fifth above row 199 on. True when it
  // did either.
  bool Tap(int32_t x, int32_t y);
  // A 50 ms step: up to 32 pixels toward the target. True while the strip still moves.
  bool Tick();
  // The strip set (the view state read back); the position is wrapped and the target's band is
  // the one at the top.
  void Restore(int32_t position, int32_t target);

 private:
  static int32_t Wrap(int32_t p) { return ((p % GALLERY_STRIP) + GALLERY_STRIP) % GALLERY_STRIP; }
  static int32_t WrapScene(int32_t k) { return ((k % GALLERY_SCENES) + GALLERY_SCENES) % GALLERY_SCENES; }
  // Pixels from the position to the target's band going that way (1 down the strip, −1 up).
  int32_t Remaining(int32_t direction) const;
  void MoveTo(int32_t scene, int32_t direction);

  int32_t position_ = 0;
  int32_t target_ = 0;
  int32_t steps_ = 0;
  int32_t typed_ = 0;
  uint32_t typedAt_ = 0;
  bool dragging_ = false;
  int32_t direction_ = 0;  // of the drag: 1 down the strip (finger up), −1 up
  int32_t lastY_ = 0, anchorY_ = 0;
  uint32_t movedAt_ = 0;
};

}  // namespace implicitapp
