/*
 * Draws soft-key faces, tab ends and brackets from single lines and pixels. Straight edges go down
 * first and corner pixels are painted over them, so the order of the calls shapes the rounded
 * corners. DrawMenuKey picks the open tab or the plain face and then puts the label on top.
 * Colours are looked up by theme id on every call and no state is kept here.
 */
#include "ui/menubar/keyfaces.h"

#include "ui/choosers/chooser.h"
#include "ui/display/desktop.h"
#include "ui/fonts/drawtext.h"
#include "ui/fonts/textstyle.h"
#include "ui/menubar/menubar.h"

namespace {
constexpr uint32_t C_EDGE = 305, C_LABEL = 306, C_BACK = 307, C_ALT = 308;
constexpr uint32_t LABEL_LIMIT = 127;
uint16_t Colour(uint32_t id) { return DesktopThemeColour(id); }

// The array length is lost in the pointer, so n must match the number of points written at the
// call.
void Pixels(Cbitmap* w, const int32_t (*points)[2], int n, uint16_t colour) {
  for (int i = 0; i < n; ++i) w->SetPixel(points[i][0], points[i][1], colour);
}
}  // namespace

void BarThemeLine(Cbitmap* window, int32_t x1, int32_t x2, int32_t y) { window->DrawHLine(x1, x2, y, GetThemeColor()); }

// The right end r is one past the outline's last column: x = 53 and width = 52 give r = 105, so
// the right corner pixels start at column 104.
void DrawKeyFace(Cwindow* w, int32_t x, int32_t width, int32_t flat, int32_t y) {
  const uint16_t accent = GetAccentColour(MenuBar()), edge = Colour(C_EDGE);
  w->DrawHLine(x, x + width, y, accent);
  w->DrawRect(x, y + 1, width, 20, edge, COLOUR_NONE);
  const int32_t r = x + width;
  const int32_t bottomAccent[][2] = {{x, y + 19}, {x, y + 20}, {x + 1, y + 20}, {x + 2, y + 20},
                                     {r - 1, y + 19}, {r - 1, y + 20}, {r - 2, y + 20}, {r - 3, y + 20}};
  const int32_t bottomEdge[][2] = {{x + 1, y + 19}, {x + 2, y + 19}, {r - 2, y + 19}, {r - 3, y + 19}};
  Pixels(w, bottomAccent, 8, accent);
  Pixels(w, bottomEdge, 4, edge);
  // A flat key keeps the square top corners of the outline. DrawMenuKey asks for this form.
  if (flat) return;
  const int32_t topAccent[][2] = {{x, y + 2}, {x, y + 1}, {x + 1, y + 1}, {x + 2, y + 1},
                                  {r - 1, y + 2}, {r - 1, y + 1}, {r - 2, y + 1}, {r - 3, y + 1}};
  const int32_t topEdge[][2] = {{x + 1, y + 2}, {x + 2, y + 2}, {r - 2, y + 2}, {r - 3, y + 2}};
  Pixels(w, topAccent, 8, accent);
  Pixels(w, topEdge, 4, edge);
}

int32_t DrawMenuKey(const SoftKey* key, int32_t keyIndex, Cmenu* bar, int32_t x, int32_t y, int32_t width,
                    int32_t height) {
  const char16_t* label = SoftKey::Label(key);
  // Leaving before anything is drawn lets Cmenu::Paint fall back to its standard face for this
  // key.
  if (!label || !*label || !bar) return 0;
  CChoose2* open = GetFocusedChooser();
  const bool tab = open && open->softKey == keyIndex;
  if (tab) {
    Cwindow* before = open->PreviousFocus();
    // The tab takes the background colour that the previously focused window does not have: 307
    // over a window in 308, else 308, also when there is no such window.
    const uint16_t fill = Colour(before && before->backgroundColour == Colour(C_ALT) ? C_BACK : C_ALT);
    const uint16_t accent = GetAccentColour(bar), edge = Colour(C_EDGE);
    bar->DrawRect(x, y, width, height, edge, fill);
    // Opens the top of the tab by painting over the outline between its side columns: for x = 53
    // and width = 52, columns 54 to 103.
    bar->DrawHLine(x + 1, x + width - 2, 0, fill);
    const int32_t r = x + width;
    const int32_t corners[][2] = {{x, height - 2}, {x, height - 1}, {x + 1, height - 1},
                                  {r - 1, height - 2}, {r - 1, height - 1}, {r - 2, height - 1}};
    const int32_t edges[][2] = {{x + 1, height - 2}, {r - 2, height - 2}};
    Pixels(bar, corners, 6, accent);
    Pixels(bar, edges, 2, edge);
  } else {
    BarThemeLine(bar, x, x + width, 0);
    DrawKeyFace(bar, x, width, 1, 0);
  }
  TextStyle style = MakeTextStyle(MENU_LABEL_STYLE, uint32_t(width - 2), Colour(tab ? C_EDGE : C_LABEL), GetThemeColor(),
                                  LABEL_LIMIT);
  DrawText(bar, label, x + 1, y + 3, style.attributes, style.colours);
  return 1;
}

// The horizontal edges start two columns in and the vertical one stops at rows 3 and 18. The two
// edge pixels at left + 1 join them diagonally.
void DrawTabLeft(Cwindow* w, int32_t left, int32_t right) {
  const uint16_t edge = Colour(C_EDGE), back = Colour(C_BACK);
  w->DrawHLine(left + 2, right, 1, edge);
  w->DrawHLine(left + 2, right, 20, edge);
  w->DrawVLine(left, 3, 18, edge);
  const int32_t backs[][2] = {{left, 1}, {left + 1, 1}, {left, 2}, {left, 19}, {left, 20}, {left + 1, 20}};
  const int32_t edges[][2] = {{left + 1, 2}, {left + 1, 19}};
  Pixels(w, backs, 6, back);
  Pixels(w, edges, 2, edge);
}

// Here right is one past the last column: with right = 100 the horizontals end at 97, the joints
// sit at 98 and the vertical edge at 99.
void DrawTabRight(Cwindow* w, int32_t left, int32_t right) {
  const uint16_t edge = Colour(C_EDGE), back = Colour(C_BACK);
  w->DrawHLine(left - 1, right - 3, 1, edge);
  w->DrawHLine(left - 1, right - 3, 20, edge);
  w->DrawVLine(right - 1, 3, 18, edge);
  const int32_t backs[][2] = {{right - 1, 1}, {right - 2, 1}, {right - 1, 2},
                              {right - 1, 19}, {right - 1, 20}, {right - 2, 20}};
  const int32_t edges[][2] = {{right - 2, 2}, {right - 2, 19}};
  Pixels(w, backs, 6, back);
  Pixels(w, edges, 2, edge);
}

void DrawSquareBracket(Cwindow* w, int32_t x, int32_t y, int32_t height, uint16_t colour, int32_t left) {
  w->DrawHLine(x, x + 2, y, colour);
  w->DrawHLine(x, x + 2, y + height - 1, colour);
  // With a height of 2 or less the end rows touch or coincide, and the range y + 1 to y + height -
  // 2 would run backwards.
  if (height > 2) w->DrawVLine(left ? x : x + 2, y + 1, y + height - 2, colour);
}
