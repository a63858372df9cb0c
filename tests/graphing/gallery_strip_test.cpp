// The plot gallery's strip: keys, typed scene numbers, taps and drags as one table of inputs and
// the scene and position they lead to once the 50 ms steps have run out; the step size and the
// wrap at both ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/graphing/implicit/gallerystrip.h"

namespace {

using namespace implicitapp;

// Ticks until the strip rests; each moves at most 32 pixels. The count of ticks that moved it.
int32_t Settle(GalleryStrip* strip) {
  int32_t ticks = 0;
  for (bool moving = true; moving && ticks < 10000;) {
    const int32_t before = strip->Position();
    moving = strip->Tick();
    const int32_t moved = std::abs(strip->Position() - before);
    EXPECT_LE(std::min(moved, GALLERY_STRIP - moved), GALLERY_STEP_PIXELS);
    ticks += moved ? 1 : 0;
  }
  return ticks;
}

// An input line: "+" and "-" step keys, "d5@300" a digit at a time, "tap x y", "press y@t",
// "drag y@t", "release @t", "tick" one 50 ms step,
// "settle" steps until the strip rests.
void Apply(GalleryStrip* strip, const std::string& line, std::vector<bool>* refused) {
  int a = 0, b = 0;
  if (line == "+") {
    strip->Step(1);
  } else if (line == "-") {
    strip->Step(-1);
  } else if (line == "tick") {
    strip->Tick();
  } else if (line == "settle") {
    while (strip->Tick()) {
    }
  } else if (std::sscanf(line.c_str(), "d%d@%d", &a, &b) == 2) {
    refused->push_back(!strip->Digit(a, uint32_t(b)));
  } else if (std::sscanf(line.c_str(), "tap %d %d", &a, &b) == 2) {
    strip->Tap(a, b);
  } else if (std::sscanf(line.c_str(), "press %d@%d", &a, &b) == 2) {
    strip->Press(a, uint32_t(b));
  } else if (std::sscanf(line.c_str(), "drag %d@%d", &a, &b) == 2) {
    strip->Drag(a, uint32_t(b));
  } else if (std::sscanf(line.c_str(), "release @%d", &a) == 1) {
    strip->Release(uint32_t(a));
  } else {
    ADD_FAILURE() << "unknown input " << line;
  }
}

TEST(GalleryStrip, InputsLeadToTheirScene) {
  struct Case {
    std::vector<std::string> inputs;
    int32_t scene;  // 1 to 28, where the strip rests
    bool refused;   // a typed number was refused
  };
  const Case cases[] = {
      {{"+"}, 2, false},
      {{"-"}, 28, false},  // back from scene 1 wraps to the end
      {{"-", "-"}, 27, false},
      {{"+", "tick", "+", "tick", "+", "+"}, 5, false},  // pressed while moving: they add up
      {{"+", "tick", "-"}, 1, false},                     // the other way: back to the boundary passed
      {{"d2@0", "d1@500"}, 21, false},
      {{"d2@0", "d1@1200"}, 1, false},  // too late: "1" on its own
      {{"d2@0", "d9@100"}, 2, true},    // 29 is no scene
      {{"d0@0"}, 1, true},
      {{"d2@0", "d8@999"}, 28, false},
      {{"tap 10 100"}, 28, false},   // the left fifth: back
      {{"tap 300 100"}, 2, false},   // the right fifth: on
      {{"tap 300 210"}, 1, false},   // below row 199: nothing
      {{"tap 160 100"}, 1, false},   // the middle: nothing
      // A drag of more than 16 pixels up flicks on; down flicks back.
      {{"press 150@0", "drag 130@10", "release @20"}, 2, false},
      {{"press 150@0", "drag 170@10", "release @20"}, 28, false},
      {{"d5@0", "settle", "press 100@5000", "drag 78@5010", "release @5020"},
       6, false},
      // Resting more than 99 ms forgets the direction: the nearer boundary.
      {{"press 150@0", "drag 130@10", "release @200"}, 1, false},
      {{"press 150@0", "drag 130@10", "drag 110@200", "drag 0@210", "release @220"}, 2, false},
      // No direction: the nearer boundary, past the middle of a band the next.
      {{"press 200@0", "drag 190@10", "release @200"}, 1, false},
      {{"press 200@0", "drag 190@150", "drag 180@300", "drag 170@450", "drag 160@600", "drag 150@750",
        "drag 140@900", "drag 130@1050", "drag 120@1200", "drag 110@1350", "drag 100@1500", "drag 90@1650",
        "drag 80@1800", "drag 70@1950", "drag 60@2100", "drag 50@2250", "drag 40@2400", "release @2600"},
       2, false},
  };
  for (const Case& c : cases) {
    GalleryStrip strip;
    std::vector<bool> refused;
    for (const std::string& input : c.inputs) Apply(&strip, input, &refused);
    Settle(&strip);
    std::string trace;
    for (const std::string& input : c.inputs) trace += input + "; ";
    EXPECT_EQ(strip.Position(), (c.scene - 1) * GALLERY_BAND) << trace;
    EXPECT_EQ(strip.Target(), c.scene - 1) << trace;
    EXPECT_EQ(strip.Steps(), 0) << trace;
    EXPECT_EQ(!refused.empty() && refused.back(), c.refused) << trace;
  }
}

TEST(GalleryStrip, StepsCountTheBoundariesLeftAndStopAtTwentyEight) {
  GalleryStrip strip;
  strip.Step(1);
  EXPECT_EQ(strip.Steps(), 1);
  EXPECT_EQ(Settle(&strip), 10);  // 304 pixels in steps of 32
  for (int k = 0; k < 3; ++k) strip.Step(1);
  EXPECT_EQ(strip.Steps(), 3);
  strip.Tick();
  EXPECT_EQ(strip.Position(), GALLERY_BAND + 32);
  EXPECT_EQ(strip.Steps(), 3);
  Settle(&strip);
  EXPECT_EQ(strip.Target(), 4);
  // Backwards over the start: the strip wraps to its end.
  GalleryStrip back;
  back.Step(-1);
  EXPECT_EQ(back.Steps(), -1);
  back.Tick();
  EXPECT_EQ(back.Position(), GALLERY_STRIP - 32);
  // Steps pile up to 28 at the most.
  GalleryStrip many;
  for (int k = 0; k < 40; ++k) many.Step(1);
  EXPECT_LE(std::abs(many.Steps()), GALLERY_MAX_STEPS);
}

TEST(GalleryStrip, RestoredPositionAndTheSceneInView) {
  GalleryStrip strip;
  strip.Restore(20 * GALLERY_BAND + 200, 21);
  EXPECT_EQ(strip.TopScene(), 20);
  EXPECT_EQ(strip.SceneInView(), 21);  // more of scene 22 shows
  EXPECT_EQ(strip.Steps(), 1);
  Settle(&strip);
  EXPECT_EQ(strip.Position(), 21 * GALLERY_BAND);
  strip.Restore(-10, 0);
  EXPECT_EQ(strip.Position(), GALLERY_STRIP - 10);
  EXPECT_EQ(strip.Steps(), 1);  // the shorter way is on, over the end
  Settle(&strip);
  EXPECT_EQ(strip.Position(), 0);
}

}  // namespace
