/*
 * Lays out 51 key faces in ten rows and rasterizes their legends once, then answers hit tests and
 * paints from the stored results. The constructor fills the rectangles and the three legend
 * arrays, all indexed by key number; hit testing and drawing only read them, so the key pressed is
 * the key shown. The rectangles already include the left offset and are therefore window
 * coordinates. Drawing passes each legend's coverage bytes to Blend, which mixes the ink into the
 * pixels beneath.
 */
#include "host/keypad.h"

#include <algorithm>

#include "core/keyboard/keytable.h"
#include "ui/fonts/legendraster.h"

namespace devicefw_host {
namespace {

// Ten rows of 48 fill the 480-pixel height; each has 17 above the face, 27 of face and 4 left
// below.
constexpr int ROW_HEIGHT = 48;
constexpr int FACE_TOP = 17;     // the small legends above the face
constexpr int FACE_HEIGHT = 27;
constexpr int MARGIN = 4;
constexpr int BASE_SIZE = 13, SMALL_SIZE = 12;
// Added to a key number, these give its key-table code in that plane: key 7 is 58 shifted and 109
// with Alpha.
constexpr int SHIFTED = 51, ALPHA = 102;
constexpr int CHARACTER_KEY = 49;  // Shift and this key open the character chooser

// The keys of each row, by first key and count: the key numbers run row by row.
constexpr struct {
  int first, count;
} ROWS[] = {{0, 5}, {5, 5}, {10, 4}, {14, 6}, {20, 6}, {26, 5}, {31, 5}, {36, 5}, {41, 5}, {46, 5}};

// The keys' own legends.
constexpr const char16_t* NAMES[51] = {
    u"Apps", u"Symb", u"Up", u"Help", u"Esc", u"Home", u"Plot", u"Left", u"Right", u"View",
    u"CAS", u"Num", u"Down", u"Menu", u"Vars", u"Math", u"Tmpl", u"x t \u03B8 n", u"Abc", u"Del",
    u"x^y", u"SIN", u"COS", u"TAN", u"LN", u"LOG", u"x\u00B2", u"+/\u2212", u"( )", u",",
    u"Enter", u"EEX", u"7", u"8", u"9", u"\u00F7", u"Alpha", u"4", u"5", u"6",
    u"\u00D7", u"Shift", u"1", u"2", u"3", u"\u2212", u"On", u"0", u".", u"Space", u"+"};

constexpr uint32_t BACKGROUND = 0x202428, FACE = 0x3C4656, FACE_LIT = 0x8A9CB8, FACE_LATCHED = 0xC08A28;
// A lit or latched face is light: its legend is drawn dark, so that it keeps 4.5:1 there too.
constexpr uint32_t BASE_INK = 0xF0F0F0, BASE_INK_ON_LIGHT = 0x202428, SHIFT_INK = 0xF0B850, ALPHA_INK = 0x8CC8F0;

void Blend(SDL_Surface* s, int x, int y, uint32_t rgb, uint8_t a) {
  // Legends arrive here unclipped, so this test is what keeps their pixels inside the surface.
  if (x < 0 || y < 0 || x >= s->w || y >= s->h || !a) return;
  uint8_t* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
  uint32_t old = 0;
  std::copy(p, p + s->format->BytesPerPixel, reinterpret_cast<uint8_t*>(&old));
  uint8_t r, g, b;
  SDL_GetRGB(old, s->format, &r, &g, &b);
  // Coverage 128 over a face red of 60 with ink 240 gives (60*127 + 240*128) / 255 = 150.
  auto mix = [a](int from, int to) { return uint8_t((from * (255 - a) + to * a) / 255); };
  const uint32_t out = SDL_MapRGB(s->format, mix(r, int(rgb >> 16 & 255)), mix(g, int(rgb >> 8 & 255)), mix(b, int(rgb & 255)));
  std::copy(reinterpret_cast<const uint8_t*>(&out), reinterpret_cast<const uint8_t*>(&out) + s->format->BytesPerPixel, p);
}

}  // namespace

Keypad::Keypad(int left) : left_(left) {
  auto legend = [](const char16_t* text, int size) {
    Legend l;
    // A key without text in a plane keeps a 0 by 0 legend, for which Draw's loops do nothing.
    if (!text || !*text) return l;
    CoverageMap m = RasterizeLegend(text, size);
    l.width = m.width;
    l.height = m.height;
    l.coverage = std::move(m.coverage);
    return l;
  };
  for (int row = 0; row < int(std::size(ROWS)); ++row) {
    // Five keys get 66 pixels each, so faces are 58 wide; four get 82, and the division leaves 2
    // pixels unused at the right.
    const int pitch = WIDTH / ROWS[row].count;
    for (int i = 0; i < ROWS[row].count; ++i) {
      const int key = ROWS[row].first + i;
      faces_[key] = {left_ + i * pitch + MARGIN, row * ROW_HEIGHT + FACE_TOP, pitch - 2 * MARGIN, FACE_HEIGHT};
      base_[key] = legend(NAMES[key], BASE_SIZE);
      const int shiftedCode = key + SHIFTED, alphaCode = key + ALPHA;
      shifted_[key] = legend(key == CHARACTER_KEY ? u"chars" : KeyLabelText(KeyTableEntry(shiftedCode), shiftedCode),
                             SMALL_SIZE);
      alpha_[key] = legend(KeyLabelText(KeyTableEntry(alphaCode), alphaCode), SMALL_SIZE);
    }
  }
}

int Keypad::KeyAt(int x, int y) const {
  for (int key = 0; key < 51; ++key) {
    const SDL_Rect& r = faces_[key];
    // The legend strip above a face counts as the key, from 2 pixels below the row's top; the gaps
    // between faces give −1.
    if (x >= r.x && x < r.x + r.w && y >= r.y - FACE_TOP + 2 && y < r.y + r.h) return key;
  }
  return -1;
}

SDL_Point Keypad::Centre(int key) const {
  const SDL_Rect& r = faces_[size_t(key)];
  return {r.x + r.w / 2, r.y + r.h / 2};
}

void Keypad::Draw(SDL_Surface* target, const std::array<bool, 51>& held, bool shift, bool alpha) const {
  const SDL_Rect area{left_, 0, WIDTH, HEIGHT};
  SDL_FillRect(target, &area, SDL_MapRGB(target->format, BACKGROUND >> 16, BACKGROUND >> 8 & 255, BACKGROUND & 255));
  if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
  auto put = [&](const Legend& l, int x, int y, uint32_t ink) {
    for (int row = 0; row < l.height; ++row)
      for (int col = 0; col < l.width; ++col) Blend(target, x + col, y + row, ink, l.coverage[size_t(row * l.width + col)]);
  };
  for (int key = 0; key < 51; ++key) {
    const SDL_Rect& r = faces_[key];
    const bool latched = (key == 41 && shift) || (key == 36 && alpha);
    // Held wins over latched, so a latched Shift still shows the press.
    const uint32_t face = held[size_t(key)] ? FACE_LIT : latched ? FACE_LATCHED : FACE;
    // The fill is SDL's own surface operation and stays outside the lock, which is for Blend's
    // direct pixel writes.
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    SDL_FillRect(target, &r, SDL_MapRGB(target->format, face >> 16, face >> 8 & 255, face & 255));
    if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
    put(base_[key], r.x + (r.w - base_[key].width) / 2, r.y + (r.h - base_[key].height) / 2,
        face == FACE ? BASE_INK : BASE_INK_ON_LIGHT);
    const int small = r.y - FACE_TOP + 1;
    put(shifted_[key], r.x, small, SHIFT_INK);
    put(alpha_[key], r.x + r.w - alpha_[key].width, small, ALPHA_INK);
  }
  if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
}

}  // namespace devicefw_host
