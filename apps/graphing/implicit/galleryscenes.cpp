/*
 * Reads the gallery's compact scene texts and loads a scene into the relation app. A text is a
 * header (anchor digit, flag letters, the anchor's x and y, the size of a pixel) followed by
 * items, each an item mark, a colour token, a space and a relation. The small readers move a
 * shared text pointer on when they succeed, and ReadScene strings them together into a window and
 * a list of slots. LoadScene uses the same reading with the app's own plot size and writes the
 * result into its state.
 */
#include "apps/graphing/implicit/galleryscenes.h"

#include <cstring>

#include "apps/framework/equationtemplate.h"
#include "apps/framework/equationviews.h"
#include "apps/framework/plotsetup.h"
#include "apps/graphing/implicit/implicitplotmodel.h"
#include "core/calcstate.h"
#include "core/persistentblock.h"
#include "core/programs/appinstance.h"
#include "core/stringutil.h"
#include "language/cmds/commandentry.h"
#include "numbers/conversions.h"

namespace implicitapp {

// In the relations, p is π, q is √, r the distance from the origin, s its square and t the
// angle from 0 to 2π; "." and "," are the number format's marks. MOD stands apart from its
// divisor: the parser reads "MOD2" as one name.
const char* const GALLERY_SCENE_TEXTS[GALLERY_SCENES] = {
    "5_ 0 0 .025`0 s<1`1 s>2.25 AND s<4`6 ABS(X)+ABS(Y)>2.6 AND ABS(X)+ABS(Y)<2.9",
    "5 0 0 .04`0 Y>X^2-3`1 Y<3-X^2",
    "5 0 0 .05`0 Y=SIN(X)`1 Y=COS(X)",
    "5a 0 0 .03`0 X^2/16+Y^2/4<1`3 X^2/4+Y^2/16<1",
    "5_ 0 0 .05`2 SIN(p*X)*SIN(p*Y)>0",
    "5_ 0 0 .012`5 (s)^2<2*(X^2-Y^2)",
    "5 0 0 .03`4 Y=X^3-4*X`5 X=Y^3-4*Y",
    "5_ 0 0 .014`3 (s)^3<4*X^2*Y^2",
    "5_ 0 0 .06`0 SIN(r-(t))>0",
    "5_ 0 .1 .014`f00/f44 (s-1)^3<X^2*Y^3",
    "5 0 0 .05`7 Y>2*SIN(X) AND Y<2*SIN(X)+1`8 Y<2*SIN(X)-1 AND Y>2*SIN(X)-2",
    "5_ 0 0 .04`2 (X-FLOOR(X+.5))^2+(Y-FLOOR(Y+.5))^2<.16",
    "5A 0 0 .1`0 X*Y=1`1 X*Y=-1`2 X^2-Y^2=4",
    "5_ 0 0 .05`3 (FLOOR(X)+FLOOR(Y))MOD 2=0",
    "5_ 0 0 .03`4 ABS(X)^.5+ABS(Y)^.5<1.5`6 ABS(X)^3+ABS(Y)^3<1",
    "5 0 0 .05`5 Y=EXP(X)/2`9 X=EXP(Y)/2",
    "5_ 0 0 .03`0 SIN(s)>0",
    "5_ 0 0 .04`1 COS(X)+COS(Y)>0`2 COS(X)+COS(Y)<-1",
    "5_ 0 0 .03`060 Y<2-ABS(X) AND Y>-1`840 ABS(X)<.4 AND Y<-1 AND Y>-2",
    "5 0 0 .1`4 Y=FLOOR(X)`5 Y=X-FLOOR(X)",
    "1 0 0 .2`000+1 gcd(X,Y)=1`f00 gcd(X,Y)MOD 2=0`ff0 gcd(X,Y)MOD 3=0`0f0 gcd(X,Y)MOD 5=0`00f gcd(X,Y)MOD 7=0",
    "5_ 0 0 .02`f00/f66 s<1`fff/000 s<.64`f00/f66 s<.36`00f/66f s<.09",
    "5 0 0 .05`0 Y^2=X^3-3*X+3`3 Y^2=X^3-4*X",
    "5_ 0 0 .03`7 MAX(ABS(X),ABS(Y))<2 AND MIN(ABS(X),ABS(Y))>.5",
    "5_ 0 0 .06`5 SIN(X)+SIN(Y)>1`8 SIN(X)+SIN(Y)<-1",
    "5 0 0 .02`0 Y=qABS(X)`1 Y=-qABS(X)",
    "5_ 0 0 .04`6 ABS(Y-SIN(X))<.3`4 ABS(Y-SIN(X)-2)<.3`2 ABS(Y-SIN(X)+2)<.3",
    "5 0 0 .1`0 SIN(X)=COS(Y)`1 SIN(X)=COS(Y+.2)`2 SIN(X)=COS(Y+.4)`3 SIN(X)=COS(Y+.6)`4 SIN(X)=COS(Y+.8)"
    "`5 SIN(X)=COS(Y+1)`6 SIN(X)=COS(Y+1.2)`7 SIN(X)=COS(Y+1.4)`8 SIN(X)=COS(Y+1.6)`9 SIN(X)=COS(Y+1.8)",
};

namespace {

constexpr char ITEM_MARK = '`';

// Tests plain ASCII, so it does not depend on the locale.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
int32_t HexDigit(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A number token ("-1.25", ".1", "3"): exact, as the decimal engine holds it.
bool ReadNumber(const char** at, BcdReal* out) {
  // Works on a copy of the pointer, so a refused token leaves the caller's position where it was.
  const char* c = *at;
  const bool negative = *c == '-';
  if (negative) ++c;
  int64_t mantissa = 0;
  int32_t digits = 0, decimals = 0;
  bool point = false;
  for (;; ++c) {
    if (IsDigit(*c)) {
      // At most 15 digits, leading zeros included, which keeps the mantissa well within 64 bits.
      if (++digits > 15) return false;
      mantissa = mantissa * 10 + (*c - '0');
      if (point) ++decimals;
    } else if (*c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  // A lone "-" or "." has no digits and is refused.
  if (!digits) return false;
  // The digits are gathered as a whole number and divided once by a power of ten: "-1.25" gives
  // −125 / 100, ".1" gives 1 / 10. No binary fraction comes in between.
  BcdReal value{}, scale = IntToBcdValue(1);
  Int64ToBcd(negative ? -mantissa : mantissa, &value);
  const BcdReal ten = IntToBcdValue(10);
  for (int32_t k = 0; k < decimals; ++k) BcdMulAssign(&scale, &ten);
  BcdDivRound(&value, &scale, out);
  *at = c;
  return true;
}

// base + n·p (n may be negative).
BcdReal Offset(const BcdReal& base, int32_t n, const BcdReal& p) {
  const BcdReal count = IntToBcdValue(n);
  const BcdReal step = BcdMulValue(&count, &p);
  return BcdAddValue(&base, &step);
}

// One colour: a palette digit or three hex digits.
bool ReadColour(const char** at, uint16_t* colour) {
  const char* c = *at;
  // Three hex digits are tried first; "0 s<1" fails at the space and falls through to the palette.
  // The tests stop at the first character that does not fit, so they do not read past the end of
  // the text.
  if (HexDigit(c[0]) >= 0 && HexDigit(c[1]) >= 0 && HexDigit(c[2]) >= 0) {
    uint16_t v = 0;
    // Each digit is widened to 8 bits and cut to 5: f gives 255 / 8 = 31, 4 gives 68 / 8 = 8, so
    // "f44" becomes 31, 8, 8.
    for (int32_t k = 0; k < 3; ++k) v = uint16_t(v << 5 | (HexDigit(c[k]) * 17) / 8);
    *colour = v;
    *at = c + 3;
    return true;
  }
  // A palette digit past the palette's end wraps round, so the index stays in the table.
  if (!IsDigit(c[0])) return false;
  *colour = EQ_PALETTE[(c[0] - '0') % EQ_PALETTE_SIZE];
  *at = c + 1;
  return true;
}

// A colour token and its repeat count; the token ends at the space before the relation.
bool ReadColourToken(const char** at, const SceneMarks& marks, uint16_t* colour, int32_t* repeats) {
  uint16_t first = 0, second = 0;
  if (!ReadColour(at, &first)) return false;
  // Without a "/" both themes share the one colour; in "f00/f44" the second is for the alternative
  // theme.
  second = first;
  if (**at == '/') {
    ++*at;
    if (!ReadColour(at, &second)) return false;
  }
  *repeats = 0;
  // The count is a single digit and means further slots: "000+1" fills two.
  if (**at == '+') {
    if (!IsDigit((*at)[1])) return false;
    *repeats = (*at)[1] - '0';
    *at += 2;
  }
  if (**at != ' ') return false;
  ++*at;
  *colour = marks.alternativeTheme ? second : first;
  return true;
}

// The relation up to the next item mark or the end, its letters expanded.
bool ReadRelation(const char** at, const SceneMarks& marks, std::u16string* out) {
  const char* c = *at;
  int32_t units = 0;
  out->clear();
  for (; *c && *c != ITEM_MARK; ++c) {
    // The limit counts the characters of the scene text, not the longer text they expand to.
    if (++units > SCENE_RELATION_UNITS) return false;
    // These lower-case letters are replaced wherever they stand, so function names that contain
    // one of them must be written in capitals. The text for s has no brackets of its own, which is
    // why a scene writes (s)^2.
    switch (*c) {
      case 'p': *out += u"\u03C0"; break;
      case 'q': *out += u"\u221A"; break;
      case 'r': *out += u"\u221A(X^2+Y^2)"; break;
      case 's': *out += u"X^2+Y^2"; break;
      case 't': *out += u"ATAN(Y/X)+.5\u03C0*(1-SIGN(X))"; break;
      default: *out += char16_t(uint8_t(*c));
    }
  }
  if (out->empty()) return false;
  // Runs after the expansion, so the ".5" that t brings in also gets the current decimal mark.
  // Each character is changed once: a "." that becomes "," is not then taken for a separator.
  for (char16_t& u : *out) u = u == u'.' ? marks.decimalMark : u == u',' ? marks.separator : u;
  *at = c;
  return true;
}

}  // namespace

void SceneAnchor(int32_t digit, int32_t width, int32_t height, int32_t* column, int32_t* row) {
  // The digits lie as on a number pad: 1 is bottom left, 5 the middle, 9 top right, as rows are
  // counted upwards from ymin. The outer places keep 5 pixels from the edge.
  const int32_t q = (digit - 1) / 3, r = (digit - 1) % 3;
  *column = r == 0 ? 5 : r == 2 ? width - 6 : width / 2;
  *row = q == 0 ? 5 : q == 2 ? height - 6 : height / 2;
}

SceneMarks CurrentSceneMarks() {
  SceneMarks marks;
  // Without a calculator state the normal theme applies.
  marks.alternativeTheme = gCalcState && BlockTheme(gCalcState->persistent);
  marks.decimalMark = DecimalMarkChar();
  marks.separator = ListSeparatorChar();
  return marks;
}

bool ReadSceneHeader(const char* text, int32_t width, int32_t height, SceneWindow* window) {
  // The anchor must be 1 … 9, as SceneAnchor divides digit − 1 into a row and a column.
  if (!text || text[0] < '1' || text[0] > '9') return false;
  const char* c = text + 1;
  uint32_t flags = PLOT_FLAGS_DEFAULT;
  // The letters act from left to right on the default flags: A turns the axes on, a turns them
  // off, and _ removes the axes and both kinds of grid.
  for (; *c && *c != ' '; ++c) {
    if (*c == 'A')
      flags |= PLOT_FLAG_AXES;
    else if (*c == '_')
      flags &= ~(PLOT_FLAG_AXES | PLOT_FLAG_GRID_DOTS | PLOT_FLAG_GRID_LINES);
    else if (*c == 'a')
      flags &= ~PLOT_FLAG_AXES;
    else
      return false;
  }
  BcdReal numbers[3];
  for (BcdReal& n : numbers)
    if (*c++ != ' ' || !ReadNumber(&c, &n)) return false;
  if (*c && *c != ITEM_MARK) return false;
  int32_t column = 0, row = 0;
  SceneAnchor(text[0] - '0', width, height, &column, &row);
  const BcdReal &x = numbers[0], &y = numbers[1], &p = numbers[2];
  // The anchor's pixel gets the coordinates (x, y) and the rest follows from the pixel size. With
  // "5_ 0 0 .025" and a width of 288 the column is 144, so xmin = −144 · .025 = −3.6 and xmax =
  // 143 · .025 = 3.575.
  window->xmin = Offset(x, -column, p);
  window->xmax = Offset(x, width - column - 1, p);
  window->ymin = Offset(y, -row, p);
  window->ymax = Offset(y, height - row - 1, p);
  window->plotFlags = flags;
  return true;
}

bool ReadScene(const char* text, int32_t width, int32_t height, const SceneMarks& marks, SceneReading* out) {
  *out = SceneReading{};
  // A header that cannot be read is the only failure. A bad item just ends the list, and the slots
  // read before it are kept.
  if (!ReadSceneHeader(text, width, height, &out->window)) return false;
  const char* c = std::strchr(text, ITEM_MARK);
  while (c && *c == ITEM_MARK && out->slotCount < SCENE_SLOTS) {
    ++c;
    uint16_t colour = 0;
    int32_t repeats = 0;
    std::u16string relation;
    if (!ReadColourToken(&c, marks, &colour, &repeats) || !ReadRelation(&c, marks, &relation)) break;
    // Runs repeats + 1 times, but no further than the last slot.
    for (int32_t k = 0; k <= repeats && out->slotCount < SCENE_SLOTS; ++k) out->slots[out->slotCount++] = {colour, relation};
  }
  return true;
}

bool LoadScene(CAppInstance* app, int32_t scene) {
  const EquationAppLayout* layout = EquationLayout(IMPLICIT_APP_INDEX);
  if (!app || app->header.appIndex != IMPLICIT_APP_INDEX || !layout || scene < 0 || scene >= GALLERY_SCENES)
    return false;
  SceneReading reading;
  // The scene is read completely before the state is touched, so an unreadable one leaves the app
  // unchanged. The app's plot size gives another window than the room's for the same text.
  if (!ReadScene(GALLERY_SCENE_TEXTS[scene], SCENE_APP_WIDTH, SCENE_APP_HEIGHT, CurrentSceneMarks(), &reading))
    return false;
  void* state = CAppInstance::StateForWrite(app);
  const void* defaults = CAppInstance::DefaultState(app);
  if (!state || !defaults) return false;
  // The definitions and the NumIndep list are owned through handles in the bytes the defaults
  // overwrite: released first, so that none is lost or later freed twice.
  EquationReleaseBlock(layout, state);
  std::memcpy(state, defaults, layout->record0Bytes);
  SetStateReal(state, PLOT_XMIN, reading.window.xmin);
  SetStateReal(state, PLOT_XMAX, reading.window.xmax);
  SetStateReal(state, PLOT_YMIN, reading.window.ymin);
  SetStateReal(state, PLOT_YMAX, reading.window.ymax);
  SetStateWordAt(state, 4 * PLOT_FLAGS, reading.window.plotFlags);
  // All entries start unchecked, so just the slots filled below are plotted.
  for (int32_t i = 0; i < SCENE_SLOTS; ++i) UncheckEntry(app, i);
  for (int32_t i = 0; i < reading.slotCount; ++i) {
    const CommandEntry* definition = nullptr;
    // The definition command for slot i is found through its parameter, so the order of the table
    // does not matter.
    for (const CommandEntry& e : RAZEDEVI_DEFINITION_ENTRIES)
      if (int32_t(DefinitionEntryOf(e.parameter)) == i) definition = &e;
    SetEntryColour(app, i, Colour15Word(reading.slots[i].colour));
    // A nonzero result means the relation was not stored; the loop ends there with this entry
    // unchecked, while those before it stay.
    if (StoreTypedDefinition(definition, app, reading.slots[i].relation.c_str())) break;
    CheckEntry(app, i);
  }
  return true;
}

}  // namespace implicitapp
