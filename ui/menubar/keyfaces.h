// The faces of soft keys, the open tab that joins a key to its menu, the tab caps of the form
// keys and a square bracket mark.
#pragma once

#include <cstdint>

class Cbitmap;
class Cmenu;
class Cwindow;
struct SoftKey;

// The themed line of a key's top edge. Stands in for the window's themed line with its shadow
// strip images until the image set provides them: the line in the theme colour only.
void BarThemeLine(Cbitmap* window, int32_t x1, int32_t x2, int32_t y);
// Accent top line, a 305 outline of width × 20 from y + 1, rounded bottom corners, and rounded top
// corners unless flat.
void DrawKeyFace(Cwindow* window, int32_t x, int32_t width, int32_t flat, int32_t y);
// The draw override of menu keys: the open tab when the focused chooser hangs above this key,
// else the plain face; then the label. 0 (nothing drawn) for a key without a label.
int32_t DrawMenuKey(const SoftKey* key, int32_t keyIndex, Cmenu* bar, int32_t x, int32_t y, int32_t width,
                    int32_t height);
// The ends of a tab spanning rows 1 to 20.
void DrawTabLeft(Cwindow* window, int32_t left, int32_t right);
void DrawTabRight(Cwindow* window, int32_t left, int32_t right);
// A bracket three pixels wide, open to the right when left is non-zero.
void DrawSquareBracket(Cwindow* window, int32_t x, int32_t y, int32_t height, uint16_t colour, int32_t left);
