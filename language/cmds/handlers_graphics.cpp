/*
 * Runs the drawing commands on graphics: pixels, lines, rectangles, arcs, text and copying, along
 * with creating and measuring graphics, converting between plot and pixel coordinates, and packing
 * colours. A typical handler starts in BeginDrawing, which fetches the window system's function
 * table, resolves the target graphic and leaves a cursor on the arguments after it. The handler
 * then reads its arguments from left to right, refuses the call if any are left over, and draws
 * through the table with the target's child windows detached. Default colours, the font size and
 * the theme come from gCalcState, with fixed fallbacks while it does not exist.
 */
#include "language/cmds/handlers_graphics.h"

#include <cstdlib>
#include <utility>

#include "core/calcstate.h"
#include "core/memory.h"
#include "core/persistentblock.h"
#include "language/cmds/graphicsargs.h"
#include "language/cmds/graphicslinks.h"
#include "language/errors.h"
#include "language/interpreter/evalcontext.h"
#include "language/printer/printer.h"
#include "numbers/containers.h"
#include "numbers/valueconversions.h"

namespace {

constexpr uint32_t DESKTOP_REDRAW_SUPPRESSED = 0x2000;
constexpr uint32_t THEME_BACKGROUND = 307;
constexpr int32_t FONT_COUNT = 8;
constexpr int32_t TEXT_WIDTH_DEFAULT = 1023;
// Arc angles count 4096 steps to a turn. RunArc uses FULL_TURN for a circle given without angles
// and ALMOST_FULL_TURN as the default the angle reader gets for the end.
constexpr int32_t FULL_TURN = 4096, ALMOST_FULL_TURN = 4095;
// Marks a second corner that RunBlit has to work out from the source size.
constexpr int32_t NO_CORNER = -1;
constexpr uint8_t INTEGER_BASE_HEX = 4;

// The argument cursor the readers advance.
struct Cursor {
  CalcValue** args;
  // Arguments not read yet. Handlers test it for zero after their last read, which is how surplus
  // arguments are refused.
  int32_t count;
};

// The table when the window system has installed all of it.
const GraphicsLinks* Table() {
  // The check is all or nothing, so a handler holding the result may call the listed functions
  // without testing them one by one. drawMenu is not in the list, and RunDrawMenu tests it itself.
  const GraphicsLinks& l = GetGraphicsLinks();
  const bool complete = l.resolveGrob && l.readPoint && l.setPixel && l.getPixel && l.invertRect && l.drawLine &&
                        l.drawRect && l.drawArc && l.blitScaled && l.resize && l.packTextStyle && l.drawText &&
                        l.width && l.height && l.detachChildren && l.attachChildren && l.screen &&
                        l.stopKeyRepeat && l.stopPeriodicTimer && l.setDesktopFlags;
  return complete ? &l : nullptr;
}

// On behalf of a plot, table or numeric view nothing is drawn.
bool InViewEvaluation(CalcValue** args, int32_t count) {
  return (HandlerContext(args, count)->flags & EVAL_FLAG_NO_INTERACTION) != 0;
}

// One handler serves both forms of a command: a nonzero parameter in its entry means coordinates
// in pixels, zero or a null entry means plot units.
bool PixelForm(const CommandEntry* entry) { return entry && entry->parameter != 0; }

CalcValue* Done() { return SharedSmallInteger(1); }
CalcValue* Invalid() { return MakeError(ERROR_INVALID_INPUT); }
CalcValue* Missing() { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }

uint16_t DrawingColour() { return gCalcState ? gCalcState->drawingColour : 0; }
uint16_t ThemeBackground() {
  return ThemeColourById(gCalcState ? gCalcState->persistent : DefaultPersistentBlock(), THEME_BACKGROUND);
}

// b − a + 1 (or b − a) without overflow, held in 32 bits.
int32_t Extent(int32_t a, int32_t b, int32_t plus = 1) {
  // The 64-bit subtraction keeps extreme corners from overflowing: a = −1 and b = 2147483647 give
  // 2147483649, which is cut to INT32_MAX. With plus = 1 both ends count, so 3 to 7 is 5 pixels;
  // with plus = 0 the far end is excluded and the same corners give 4.
  const int64_t e = int64_t(b) - a + plus;
  return e > INT32_MAX ? INT32_MAX : e < INT32_MIN ? INT32_MIN : int32_t(e);
}

// Draws with the target's child windows taken off, so that windows over the screen do not clip.
template <class Draw>
void Unclipped(const GraphicsLinks& links, Cbitmap* target, Draw draw) {
  // The detached children are held in this local alone until they are attached again, so draw must
  // come back normally and must not leave by an exception.
  const GraphicChildren children = links.detachChildren(target);
  draw();
  links.attachChildren(target, children);
}

// The graphic named by a leading G1-G9 (G0 and anything else refused): consumed, or null.
Cbitmap* OffScreenGraphic(const GraphicsLinks& links, Cursor* c) {
  // The digit is tested before resolveGrob moves the cursor, so a refused argument is still there
  // for the caller.
  if (c->count <= 0 || GraphicArgumentDigit(c->args[0]) < 1) return nullptr;
  return links.resolveGrob(&c->args, &c->count);
}

CalcValue* IntegerReal(int32_t n) { return IntToObject(n, 0); }

CalcValue* PairList(CalcValue* first, CalcValue* second) {
  // Takes over both values: whichever of them was made is destroyed when the other one or the list
  // fails, so callers can pass fresh results without checking them.
  if (ValueIsError(first) || ValueIsError(second)) {
    ValueDestroyIfUnused(first);
    ValueDestroyIfUnused(second);
    return MakeError(ERROR_INSUFFICIENT_MEMORY);
  }
  CalcValue* list = NewList(2);
  if (ValueIsError(list)) {
    ValueDestroyIfUnused(first);
    ValueDestroyIfUnused(second);
    return list;
  }
  ListSetItem(list, 0, first);
  ListSetItem(list, 1, second);
  return list;
}

// The common start of a command: the table, the answer inside a view's evaluation, the target.
struct Drawing {
  // Callers test answer first. While it is null, links and target are both set and c stands after
  // the graphic; once it is set, target is null and must not be used.
  const GraphicsLinks* links = nullptr;
  Cursor c{};
  Cbitmap* target = nullptr;
  int32_t pixel = 0;
  CalcValue* answer = nullptr;  // set when the command ends here with it
};

Drawing BeginDrawing(const CommandEntry* entry, CalcValue** args, int32_t count, CalcValue* inView) {
  Drawing d;
  d.links = Table();
  if (!d.links) {
    d.answer = Missing();
    return d;
  }
  // This comes before any argument is read, so inside a view even a call with bad arguments gets
  // the inView answer and not an error. A null inView lets the command run there as well, as
  // GraphicSize and RunSubGrob ask for.
  if (inView && InViewEvaluation(args, count)) {
    d.answer = inView;
    return d;
  }
  d.c = Cursor{args, count};
  d.pixel = PixelForm(entry);
  d.target = d.links->resolveGrob(&d.c.args, &d.c.count);
  if (!d.target) d.answer = Invalid();
  return d;
}

// Corner 1 (default 0, 0) and corner 2 (default the graphic's width and height).
bool ReadArea(Drawing& d, Cbitmap* of, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2) {
  // The && fixes the reading order, as the second corner can be read only after the first has
  // moved the cursor. The graphic is passed separately from d.target because RunBlit also reads
  // the area of its source here.
  return ReadPointDefault(x1, y1, &d.c.args, &d.c.count, d.pixel, 0, 0) &&
         ReadPointDefault(x2, y2, &d.c.args, &d.c.count, d.pixel, d.links->width(of), d.links->height(of));
}

// PIXON and PIXOFF: the point, then the colour unless it is fixed.
CalcValue* SetOnePixel(const CommandEntry* entry, CalcValue** args, int32_t count, const uint16_t* fixedColour) {
  Drawing d = BeginDrawing(entry, args, count, Done());
  if (d.answer) return d.answer;
  int32_t x = 0, y = 0;
  uint16_t colour = fixedColour ? *fixedColour : DrawingColour();
  // With a fixed colour the colour reader is skipped, so a colour given to PIXOFF stays in the
  // cursor and fails the count test.
  if (!ReadPoint(&x, &y, &d.c.args, &d.c.count, d.pixel) ||
      (!fixedColour && !ReadColourArgument(&colour, &d.c.args, &d.c.count, colour)) || d.c.count != 0)
    return Invalid();
  Unclipped(*d.links, d.target, [&] { d.links->setPixel(d.target, x, y, colour); });
  return Done();
}

// GROBW and GROBH: pixels in the _P form, plot units at the screen's scale otherwise.
CalcValue* GraphicSize(const CommandEntry* entry, CalcValue** args, int32_t count, bool height) {
  Drawing d = BeginDrawing(entry, args, count, nullptr);
  if (d.answer) return d.answer;
  if (d.c.count != 0) return Invalid();
  const int32_t pixels = height ? d.links->height(d.target) : d.links->width(d.target);
  if (d.pixel) return IntegerReal(pixels);
  BcdReal units;
  // The second argument is 0 because a length is converted here; RunPxToC passes 1 for a position.
  if (height)
    PlotYFromPixel(pixels, 0, &units);
  else
    PlotXFromPixel(pixels, 0, &units);
  return BcdToObject(&units, 0, 0);
}

}  // namespace

CalcValue* RunPixOn(const CommandEntry* entry, CalcValue** args, int32_t count) {
  return SetOnePixel(entry, args, count, nullptr);
}

CalcValue* RunPixOff(const CommandEntry* entry, CalcValue** args, int32_t count) {
  static const uint16_t kWhite = SCREEN_WHITE;
  return SetOnePixel(entry, args, count, &kWhite);
}

CalcValue* RunGetPix(const CommandEntry* entry, CalcValue** args, int32_t count) {
  // The answer inside a view is 0 and not the usual 1, because this command answers with a colour.
  Drawing d = BeginDrawing(entry, args, count, SharedSmallInteger(0));
  if (d.answer) return d.answer;
  int32_t x = 0, y = 0;
  if (!ReadPoint(&x, &y, &d.c.args, &d.c.count, d.pixel) || d.c.count != 0) return Invalid();
  uint16_t pixel = SCREEN_NO_COLOUR;
  Unclipped(*d.links, d.target, [&] { pixel = d.links->getPixel(d.target, x, y); });
  // The 16-bit screen value is turned back into a colour before it is returned as a 32-bit
  // hexadecimal integer.
  return NewInteger(ScreenToColour(pixel), 0, 32, INTEGER_BASE_HEX);
}

CalcValue* RunInvert(const CommandEntry* entry, CalcValue** args, int32_t count) {
  Drawing d = BeginDrawing(entry, args, count, Done());
  if (d.answer) return d.answer;
  int32_t x1, y1, x2, y2;
  // Either corner may be left out, and both belong to the inverted area: columns 2 to 5 are four
  // columns.
  if (!ReadArea(d, d.target, &x1, &y1, &x2, &y2) || d.c.count != 0) return Invalid();
  // The corners are taken as they come: swapped ones invert nothing.
  Unclipped(*d.links, d.target, [&] { d.links->invertRect(d.target, x1, y1, Extent(x1, x2), Extent(y1, y2)); });
  return Done();
}

CalcValue* RunLine(const CommandEntry* entry, CalcValue** args, int32_t count) {
  Drawing d = BeginDrawing(entry, args, count, Done());
  if (d.answer) return d.answer;
  int32_t x1, y1, x2, y2;
  uint16_t colour;
  // Both end points are required, and they are passed on in the order given, with no sorting or
  // size calculation.
  if (!ReadPoint(&x1, &y1, &d.c.args, &d.c.count, d.pixel) || !ReadPoint(&x2, &y2, &d.c.args, &d.c.count, d.pixel) ||
      !ReadColourArgument(&colour, &d.c.args, &d.c.count, DrawingColour()) || d.c.count != 0)
    return Invalid();
  Unclipped(*d.links, d.target, [&] { d.links->drawLine(d.target, x1, y1, x2, y2, colour); });
  return Done();
}

CalcValue* RunRect(const CommandEntry* entry, CalcValue** args, int32_t count) {
  Drawing d = BeginDrawing(entry, args, count, Done());
  if (d.answer) return d.answer;
  int32_t x1, y1, x2, y2;
  uint16_t border, fill;
  // The border has to be read first because it is the default for the fill: one colour gives a
  // solid rectangle, and no colour paints the area in the theme's background.
  if (!ReadArea(d, d.target, &x1, &y1, &x2, &y2) ||
      !ReadColourArgument(&border, &d.c.args, &d.c.count, ThemeBackground()) ||
      !ReadColourArgument(&fill, &d.c.args, &d.c.count, border) || d.c.count != 0)
    return Invalid();
  // Sorting the corners keeps both sizes positive: x1 = 8 and x2 = 3 become 3 and 8, a width of 6.
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  Unclipped(*d.links, d.target,
            [&] { d.links->drawRect(d.target, x1, y1, Extent(x1, x2), Extent(y1, y2), border, fill); });
  return Done();
}

CalcValue* RunArc(const CommandEntry* entry, CalcValue** args, int32_t count) {
  Drawing d = BeginDrawing(entry, args, count, Done());
  if (d.answer) return d.answer;
  Cursor& c = d.c;
  int32_t cx, cy, radius;
  // The count test makes the radius compulsory; without it a missing radius would be read as the
  // default 0.
  if (!ReadPoint(&cx, &cy, &c.args, &c.count, d.pixel) || c.count == 0 ||
      !ReadIntArgument(&radius, &c.args, &c.count, 0))
    return Invalid();
  // These two values last only when exactly one argument is left. With three left they are start,
  // end and colour; with two, the angles alone; with none, the angle readers supply their own
  // defaults, 0 and ALMOST_FULL_TURN.
  int32_t start = 0, end = FULL_TURN;
  uint16_t colour = DrawingColour();
  // A single argument after the radius is the colour of a whole circle; a lone angle cannot be given.
  if (c.count != 1 && (!ReadAngleArgument(&start, &c.args, &c.count, 0) ||
                       !ReadAngleArgument(&end, &c.args, &c.count, ALMOST_FULL_TURN)))
    return Invalid();
  if (!ReadColourArgument(&colour, &c.args, &c.count, colour) || c.count != 0) return Invalid();
  Unclipped(*d.links, d.target, [&] { d.links->drawArc(d.target, cx, cy, 1, radius, colour, start, end, -1); });
  return Done();
}

CalcValue* RunBlit(const CommandEntry* entry, CalcValue** args, int32_t count) {
  Drawing d = BeginDrawing(entry, args, count, Done());
  if (d.answer) return d.answer;
  Cursor& c = d.c;
  int32_t x1, y1, x2, y2;
  // The target's second corner cannot get its real default yet, because that depends on the source
  // area, which comes later in the arguments.
  if (!ReadPointDefault(&x1, &y1, &c.args, &c.count, d.pixel, 0, 0) ||
      !ReadPointDefault(&x2, &y2, &c.args, &c.count, d.pixel, NO_CORNER, NO_CORNER))
    return Invalid();
  // The source is taken from the same cursor, so it must follow the target's corners.
  Cbitmap* source = d.links->resolveGrob(&c.args, &c.count);
  int32_t sx1, sy1, sx2, sy2;
  uint16_t transparent;
  if (!source || !ReadArea(d, source, &sx1, &sy1, &sx2, &sy2) ||
      !ReadColourArgument(&transparent, &c.args, &c.count, SCREEN_NO_COLOUR) || c.count != 0)
    return Invalid();
  // The far corner is excluded here, so 0 to 320 is 320 pixels. Source and target sizes are passed
  // separately, which scales the copy: a source 50 wide onto a target 100 wide doubles it.
  const int32_t sw = Extent(sx1, sx2, 0), sh = Extent(sy1, sy2, 0);
  // One coordinate at −1 is enough to replace both. The copy then keeps its size: x1 = 10 with a
  // source 40 wide gives x2 = 50, and the target is 40 wide too.
  if (x2 == NO_CORNER || y2 == NO_CORNER) {
    x2 = int32_t(int64_t(x1) + sw);
    y2 = int32_t(int64_t(y1) + sh);
  }
  Unclipped(*d.links, d.target, [&] {
    d.links->blitScaled(d.target, x1, y1, Extent(x1, x2, 0), Extent(y1, y2, 0), source, sx1, sy1, sw, sh, transparent,
                        1);
  });
  return Done();
}

CalcValue* RunDimGrob(const CommandEntry* entry, CalcValue** args, int32_t count) {
  // BeginDrawing is not used because the target must be one of G1-G9 and the command also runs
  // inside a view's evaluation.
  const GraphicsLinks* links = Table();
  if (!links) return Missing();
  Cursor c{args, count};
  Cbitmap* target = OffScreenGraphic(*links, &c);
  int32_t width, height;
  if (!target || !ReadPoint(&width, &height, &c.args, &c.count, PixelForm(entry))) return Invalid();
  if (!PixelForm(entry)) {
    // The size in plot units: the pixel distance from the plot origin.
    CalcValue* origin[2] = {SharedSmallInteger(0), SharedSmallInteger(0)};
    // A second cursor over a local pair reads the origin, so the command's own cursor stays where
    // it is.
    Cursor o{origin, 2};
    int32_t ox = 0, oy = 0;
    if (!ReadPoint(&ox, &oy, &o.args, &o.count, 0)) return Invalid();
    // ReadPoint gave a position, and the size is its distance from the origin: if 0 falls on pixel
    // 160 and the requested width on pixel 200, the graphic is 40 wide. The absolute value makes
    // the direction of the axis irrelevant.
    width = int32_t(std::llabs(int64_t(width) - ox));
    height = int32_t(std::llabs(int64_t(height) - oy));
  }
  if (width < 0 || height < 0) return Invalid();
  const CalcValue* pixels = nullptr;
  uint16_t colour = ThemeBackground();
  // A list as the last argument holds pixel data. The colour then keeps the theme's background,
  // which shows wherever the list is too short to cover the graphic.
  if (c.count == 1 && c.args[0] && ValueTypeOf(c.args[0]) == VALUE_LIST)
    pixels = c.args[0];
  else if (!ReadColourArgument(&colour, &c.args, &c.count, colour) || c.count != 0)
    return Invalid();
  if (!links->resize(target, width, height)) return MakeError(ERROR_INSUFFICIENT_MEMORY);
  links->drawRect(target, 0, 0, width, height, colour, colour);
  if (!pixels) return Done();
  // Four screen colours to an item, lowest bits first, row by row.
  const ListValue* list = AsList(pixels);
  const int64_t total = int64_t(width) * height;
  int64_t next = 0;
  // Extra items are ignored. With a width or height of 0 the total is 0 and the loop is not
  // entered, which also keeps the division by width below from dividing by zero.
  for (uint32_t k = 0; k < list->itemCount && next < total; ++k) {
    int64_t word = 0;
    const CalcValue* item = list->items[k];
    // The graphic has its new size by now, so a bad item ends the command with the pixels before
    // it already set.
    if (!item || ValueTypeOf(item) != VALUE_INTEGER || !ObjectToInt64(item, &word, false)) return Invalid();
    // Items run on across row ends without padding: at width 3 the first item fills row 0 with its
    // three lowest parts, and its fourth part goes to column 0 of row 1.
    for (int32_t part = 0; part < 4 && next < total; ++part, ++next)
      links->setPixel(target, int32_t(next % width), int32_t(next / width), uint16_t(uint64_t(word) >> (16 * part)));
  }
  return Done();
}

CalcValue* RunSubGrob(const CommandEntry* entry, CalcValue** args, int32_t count) {
  Drawing d = BeginDrawing(entry, args, count, nullptr);
  if (d.answer) return d.answer;
  Cbitmap* source = d.target;
  int32_t x1, y1, x2, y2;
  if (!ReadArea(d, source, &x1, &y1, &x2, &y2)) return Invalid();
  // The destination is compulsory and must be one of G1-G9, as it is about to be resized.
  Cbitmap* destination = OffScreenGraphic(*d.links, &d.c);
  if (!destination || d.c.count != 0) return Invalid();
  // Swapped corners would be a negative size.
  if (x2 < x1 || y2 < y1) return Invalid();
  // The far corner is excluded, so the default corners give exactly the source's width and height.
  // Equal corners pass the test above and give a size of 0.
  const int32_t width = Extent(x1, x2, 0), height = Extent(y1, y2, 0);
  const GraphicsLinks& links = *d.links;
  // Resizing has to come before the copy, which asks the destination for its width and height.
  if (!links.resize(destination, width, height)) return MakeError(ERROR_INSUFFICIENT_MEMORY);
  // Unclipped looks after the destination alone, so the source's children are taken off by hand
  // and put back once the copy is done.
  const GraphicChildren sourceChildren = links.detachChildren(source);
  Unclipped(links, destination, [&] {
    links.blitScaled(destination, 0, 0, links.width(destination), links.height(destination), source, x1, y1, width,
                     height, SCREEN_NO_COLOUR, 1);
  });
  links.attachChildren(source, sourceChildren);
  return Done();
}

CalcValue* RunTextOut(const CommandEntry* entry, CalcValue** args, int32_t count) {
  // args[0] is looked at only after drawing has been set up, so a missing text is refused here,
  // with the same answer as elsewhere when the table is incomplete. Moving args up by one and
  // count down by one leaves args + count in place, so HandlerContext is still given the same end
  // of the arguments.
  if (count < 1 || !args[0]) return Table() ? Invalid() : Missing();
  // The text comes before the graphic.
  Drawing d = BeginDrawing(entry, args + 1, count - 1, Done());
  if (d.answer) return d.answer;
  Cursor& c = d.c;
  int32_t x, y, font, width;
  uint16_t colour, background;
  if (!ReadPoint(&x, &y, &c.args, &c.count, d.pixel) || !ReadIntArgument(&font, &c.args, &c.count, 0) || font < 0 ||
      font >= FONT_COUNT || !ReadColourArgument(&colour, &c.args, &c.count, DrawingColour()) ||
      !ReadIntArgument(&width, &c.args, &c.count, TEXT_WIDTH_DEFAULT) ||
      !ReadColourArgument(&background, &c.args, &c.count, SCREEN_NO_COLOUR) || c.count != 0)
    return Invalid();
  // Font 0, which is also the default, stands for the font size in the settings.
  if (font == 0) font = gCalcState ? gCalcState->persistent.fontSize : DefaultPersistentBlock().fontSize;
  char16_t* printed = nullptr;
  const char16_t* text;
  // A string lends its own text, while any other value is printed into a new buffer. printed stays
  // null for a string, so the MemFree at the end does not touch the string's text.
  if (ValueTypeOf(args[0]) == VALUE_STRING) {
    text = AsString(args[0])->text;
  } else {
    printed = ObjectToText(args[0], -1, -1, -1);
    text = printed;
  }
  // A no-colour background is none at all.
  const int32_t hasBackground = (background & SCREEN_NO_COLOUR) ? 0 : 1;
  const GraphicsLinks& links = *d.links;
  // The style is packed into 64 bits and handed to drawText as its low and high halves.
  const uint64_t style =
      links.packTextStyle(font, width, 0, colour, hasBackground, background, 0, 1, 0, 0, 127, 0, 0, 0, 0, 0, 0);
  // If printing gave no text nothing is drawn, and the command still answers 1.
  if (text)
    Unclipped(links, d.target, [&] { links.drawText(d.target, text, x, y, uint32_t(style), uint32_t(style >> 32)); });
  MemFree(printed);
  return Done();
}

CalcValue* RunGrobW(const CommandEntry* entry, CalcValue** args, int32_t count) {
  return GraphicSize(entry, args, count, false);
}

CalcValue* RunGrobH(const CommandEntry* entry, CalcValue** args, int32_t count) {
  return GraphicSize(entry, args, count, true);
}

CalcValue* RunDrawMenu(const CommandEntry*, CalcValue** args, int32_t count) {
  // Goes past Table() because drawMenu is not among the functions tested there; the menu can be
  // drawn even if another function is not installed.
  const GraphicsLinks& links = GetGraphicsLinks();
  return links.drawMenu ? links.drawMenu(args, count) : MakeError(ERROR_UNDEFINED_NATIVE_CALL);
}

CalcValue* RunFreeze(const CommandEntry*, CalcValue** args, int32_t count) {
  const GraphicsLinks* links = Table();
  if (!links) return Missing();
  if (InViewEvaluation(args, count)) return Done();
  // Redrawing of the desktop is suppressed and the key repeat and periodic timer are stopped. The
  // view test above keeps a plot's evaluation from doing this.
  links->setDesktopFlags(DESKTOP_REDRAW_SUPPRESSED, 1);
  links->stopKeyRepeat();
  links->stopPeriodicTimer();
  return Done();
}

CalcValue* RunCToPx(const CommandEntry*, CalcValue** args, int32_t count) {
  if (!Table()) return Missing();
  Cursor c{args, count};
  int32_t x, y;
  // With the pixel flag at 0 the reader takes plot coordinates and delivers pixels, so the result
  // only has to be put in a list.
  if (!ReadPointDefault(&x, &y, &c.args, &c.count, 0, 0, 0) || c.count != 0) return Invalid();
  return PairList(IntegerReal(x), IntegerReal(y));
}

CalcValue* RunPxToC(const CommandEntry*, CalcValue** args, int32_t count) {
  if (!Table()) return Missing();
  Cursor c{args, count};
  int32_t x, y;
  // The opposite direction: with the flag at 1 the numbers are taken as pixels, and the conversion
  // to plot units follows separately.
  if (!ReadPointDefault(&x, &y, &c.args, &c.count, 1, 0, 0) || c.count != 0) return Invalid();
  BcdReal px, py;
  PlotXFromPixel(x, 1, &px);
  PlotYFromPixel(y, 1, &py);
  return PairList(BcdToObject(&px, 0, 0), BcdToObject(&py, 0, 0));
}

CalcValue* RunRgb(const CommandEntry*, CalcValue** args, int32_t count) {
  Cursor c{args, count};
  uint32_t value = 0;
  // Place values for red, green, blue and an optional fourth component in the top byte. 255, 128,
  // 0 gives 16711680 + 32768 = 16744448, which is FF8000 in hexadecimal. Four components of 255
  // just fill 32 bits, so the sum cannot overflow.
  static const uint32_t kPlace[4] = {65536, 256, 1, 16777216};
  for (int32_t k = 0; k < 4 && c.count > 0; ++k) {
    int32_t component;
    if (!ReadIntArgument(&component, &c.args, &c.count, 0) || component < 0 || component > 255) return Invalid();
    value += uint32_t(component) * kPlace[k];
  }
  // c.count catches a fifth argument, while count, still the original number, requires at least
  // three.
  if (c.count != 0 || count < 3) return Invalid();
  return NewInteger(value, 0, 32, INTEGER_BASE_HEX);
}
