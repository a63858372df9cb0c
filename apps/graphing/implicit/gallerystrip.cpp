/*
 * Moves a view around a ring of scene bands. Keys, typed numbers and taps choose a target band and
 * a direction, and Tick then walks position_ there in small moves. While a finger is down,
 * position_ follows it directly and Tick does nothing, until Release picks the band to settle on.
 * The sign of steps_ carries the direction from call to call, and position_ and target_ are
 * wrapped, so pixel 8,511 is followed by 0.
 */
#include "apps/graphing/implicit/gallerystrip.h"

#include <cstdlib>

namespace implicitapp {

int32_t GalleryStrip::SceneInView() const {
  const int32_t into = position_ % GALLERY_BAND;
  return WrapScene(TopScene() + (into > GALLERY_BAND / 2 ? 1 : 0));
}

int32_t GalleryStrip::Remaining(int32_t direction) const {
  const int32_t goal = target_ * GALLERY_BAND;
  // Wrapping makes the difference a distance round the ring: from 8,500 to scene 0 it is 12 pixels
  // down or 8,500 up.
  return direction >= 0 ? Wrap(goal - position_) : Wrap(position_ - goal);
}

void GalleryStrip::MoveTo(int32_t scene, int32_t direction) {
  target_ = WrapScene(scene);
  // The size is provisional, since Tick recounts the boundaries; the sign is what Tick needs.
  steps_ = direction;
  if (!Moving()) steps_ = 0;
}

void GalleryStrip::Step(int32_t direction) {
  direction = direction < 0 ? -1 : 1;
  if (Moving() && steps_ * direction > 0) {
    if (std::abs(steps_) >= GALLERY_MAX_STEPS) return;
    target_ = WrapScene(target_ + direction);
    steps_ += direction;
    return;
  }
  // From where the strip stands: the next band boundary that way.
  const int32_t into = position_ % GALLERY_BAND;
  // At 700, inside band 2, down leads to scene 3 and up to scene 2; exactly on 608, up leads to
  // scene 1.
  const int32_t next = direction > 0 ? TopScene() + 1 : into ? TopScene() : TopScene() - 1;
  MoveTo(next, direction);
}

bool GalleryStrip::Digit(int32_t digit, uint32_t now) {
  const bool follows = typed_ > 0 && now - typedAt_ < GALLERY_TYPING_MS;
  const int32_t number = (follows ? typed_ * 10 : 0) + digit;
  typedAt_ = now;
  if (number < 1 || number > GALLERY_SCENES) {
    // A 2 and then a 9 make 29, which is forgotten here, so the next digit starts a new number.
    typed_ = 0;
    return false;
  }
  typed_ = number;
  const int32_t from = SceneInView(), to = number - 1;
  MoveTo(to, to >= from ? 1 : -1);
  return true;
}

void GalleryStrip::Press(int32_t y, uint32_t now) {
  dragging_ = true;
  direction_ = 0;
  lastY_ = anchorY_ = y;
  movedAt_ = now;
  steps_ = 0;
  target_ = TopScene();
}

void GalleryStrip::Drag(int32_t y, uint32_t now) {
  if (!dragging_ || y == lastY_) return;
  if (now - movedAt_ > GALLERY_REST_MS) {
    // After a pause the earlier movement no longer counts, and the 16 pixels are measured afresh
    // from where the finger rested.
    direction_ = 0;
    anchorY_ = lastY_;
  }
  // The strip follows the finger: up the screen is down the strip.
  position_ = Wrap(position_ + (lastY_ - y));
  lastY_ = y;
  movedAt_ = now;
  if (std::abs(y - anchorY_) > GALLERY_DRAG_PIXELS) {
    direction_ = y < anchorY_ ? 1 : -1;
    anchorY_ = y;
  }
}

void GalleryStrip::Release(uint32_t now) {
  if (!dragging_) return;
  dragging_ = false;
  if (now - movedAt_ > GALLERY_REST_MS) direction_ = 0;
  const int32_t into = position_ % GALLERY_BAND;
  if (direction_ > 0)
    MoveTo(TopScene() + 1, 1);
  else if (direction_ < 0)
    MoveTo(TopScene(), -1);
  else if (into > GALLERY_BAND / 2)
    MoveTo(TopScene() + 1, 1);
  else
    MoveTo(TopScene(), -1);
  direction_ = 0;
}

bool GalleryStrip::Tap(int32_t x, int32_t y) {
  if (x < GALLERY_SCREEN_WIDTH / 5) {
    Step(-1);
    return true;
  }
  if (x >= GALLERY_SCREEN_WIDTH - GALLERY_SCREEN_WIDTH / 5 && y < GALLERY_TAP_BOTTOM) {
    Step(1);
    return true;
  }
  return false;
}

bool GalleryStrip::Tick() {
  if (dragging_) return false;
  const int32_t direction = steps_ >= 0 ? 1 : -1;
  const int32_t remaining = Remaining(direction);
  const int32_t move = remaining < GALLERY_STEP_PIXELS ? remaining : GALLERY_STEP_PIXELS;
  position_ = Wrap(position_ + direction * move);
  // The boundaries still to pass, the target's included.
  const int32_t left = Remaining(direction);
  // Rounded up: 305 pixels left count as 2 boundaries, 304 as 1 and 0 as none.
  steps_ = direction * ((left + GALLERY_BAND - 1) / GALLERY_BAND);
  return left > 0;
}

void GalleryStrip::Restore(int32_t position, int32_t target) {
  position_ = Wrap(position);
  target_ = WrapScene(target);
  // The shorter way round.
  steps_ = !Moving() ? 0 : Remaining(1) <= Remaining(-1) ? 1 : -1;
  dragging_ = false;
  direction_ = 0;
  typed_ = 0;
}

}  // namespace implicitapp
