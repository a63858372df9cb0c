// The plot gallery's scenes: the 28 scene texts, their reader (the window a header sets on a plot
// area, the items with their colours and relation texts) and the load of a scene into a copy of
// the relation app.
//
// A scene text: a header "d[flags] x y p" (d 1 to 9 places the anchor (x, y) on the plot area like
// a telephone keypad, p is the size of a pixel; the flags "A", "_", "a" change the plot flags),
// then up to ten items, each after a grave accent: a colour token, a space and a relation. A
// colour token is a palette digit or three hex digits, optionally "/" and a second colour for the
// alternative theme, optionally "+n" to repeat the item in n more slots.
#pragma once

#include <cstdint>
#include <string>

#include "numbers/dcboperationsc.h"

class CAppInstance;

namespace implicitapp {

constexpr int32_t GALLERY_SCENES = 28;
constexpr int32_t SCENE_SLOTS = 10;
constexpr int32_t SCENE_RELATION_UNITS = 500;  // a longer relation text cannot be read
// The plot areas a header is read on: the app's Plot view and a gallery room.
constexpr int32_t SCENE_APP_WIDTH = 319, SCENE_APP_HEIGHT = 219;
constexpr int32_t SCENE_ROOM_WIDTH = 288, SCENE_ROOM_HEIGHT = 170;

// Scene k (0 to 27) is shown as scene number k + 1.
extern const char* const GALLERY_SCENE_TEXTS[GALLERY_SCENES];

struct SceneWindow {
  BcdReal xmin, xmax, ymin, ymax;
  uint32_t plotFlags;
};

struct SceneSlot {
  uint16_t colour;  // 15-bit, red in bits 10-14
  std::u16string relation;
};

struct SceneReading {
  SceneWindow window;
  SceneSlot slots[SCENE_SLOTS];
  int32_t slotCount = 0;  // the slots filled, repeats included
};

// The anchor's column and row of keypad digit d (1 to 9) on a width × height area.
void SceneAnchor(int32_t digit, int32_t width, int32_t height, int32_t* column, int32_t* row);

// The reading conventions: the theme's bit 0 (second colours) and the number format's marks that
// "." and "," become.
struct SceneMarks {
  bool alternativeTheme = false;
  char16_t decimalMark = u'.';
  char16_t separator = u',';
};
// The current settings' marks and theme.
SceneMarks CurrentSceneMarks();

// The header read on a width × height area; false when it is no header (nothing written).
bool ReadSceneHeader(const char* text, int32_t width, int32_t height, SceneWindow* window);
// The whole scene: false when its header cannot be read. Items are read in order until ten slots
// are filled or a colour token or relation cannot be read.
bool ReadScene(const char* text, int32_t width, int32_t height, const SceneMarks& marks, SceneReading* out);

// Scene k loaded into the relation app instance: its definitions and extra data released, the
// record bytes reset from the app's defaults, the window, plot flags, colours and relations of the
// scene written (each relation stored and checked), the other slots empty and unchecked. False
// when the instance is no relation app or k is out of range.
bool LoadScene(CAppInstance* app, int32_t scene);

}  // namespace implicitapp
