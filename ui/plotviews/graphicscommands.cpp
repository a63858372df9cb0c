/*
 * Fills the table through which the language's graphics commands reach the bitmaps, the desktop
 * and the menu bar. Existing functions go in directly, and lambdas without captures adapt the
 * member calls. The table is edited as a local copy and handed over by the closing
 * InstallGraphicsLinks call. Entries that need the desktop or the menu bar look them up at each
 * call, not at installation.
 */
#include "ui/plotviews/graphicscommands.h"

#include "language/cmds/graphicslinks.h"
#include "ui/display/desktop.h"
#include "ui/fonts/drawtext.h"
#include "ui/fonts/textstyle.h"
#include "ui/gfx/arcs.h"
#include "ui/gfx/blits.h"
#include "ui/gfx/lines.h"
#include "ui/menubar/menubar.h"
#include "ui/plotviews/drawmenu.h"
#include "ui/plotviews/grobtargets.h"
#include "ui/plotviews/pointarguments.h"

namespace {

// Joins the two words of a packed style into one 64-bit value, colours in the high half and
// attributes in the low: colours 0x1F and attributes 0x10000 give 0x0000001F00010000. The drawText
// link takes the same two words separately, attributes first.
uint64_t PackedTextStyle(int32_t size, int32_t width, int32_t ellipsis, uint16_t textColour, int32_t background,
                         uint16_t backgroundColour, int32_t noMargin, int32_t clip, int32_t centre, int32_t right,
                         uint32_t characterLimit, int32_t anchor, int32_t underline, int32_t strike, int32_t bold,
                         int32_t italic, int32_t mono) {
  const TextStyle style = PackTextStyle(size, width, ellipsis, textColour, background, backgroundColour, noMargin, clip,
                                        centre, right, characterLimit, anchor, underline, strike, bold, italic, mono);
  return uint64_t(style.colours) << 32 | style.attributes;
}

// A size the bitmap already has is no change to refuse.
int32_t ResizeGraphic(Cbitmap* graphic, int32_t width, int32_t height) {
  // Both sides must match: a 100 × 50 bitmap asked for 100 × 60 goes on to Resize, whose result is
  // the answer.
  if (graphic->width == width && graphic->height == height) return 1;
  return graphic->Resize(width, height);
}

}  // namespace

void InstallGraphicsCommandLinks() {
  // Starting from the present table keeps whatever the entries not assigned below already hold.
  GraphicsLinks links = GetGraphicsLinks();
  links.drawMenu = RunDrawMenuCommand;
  links.resolveGrob = ResolveGrobArgument;
  links.readPoint = ReadPointArgument;
  links.setPixel = [](Cbitmap* g, int32_t x, int32_t y, uint16_t colour) { g->SetPixel(x, y, colour); };
  links.getPixel = [](Cbitmap* g, int32_t x, int32_t y) { return g->GetPixel(x, y); };
  links.invertRect = InvertBitmapRect;
  links.drawLine = DrawLine;
  links.drawRect = [](Cbitmap* g, int32_t x, int32_t y, int32_t w, int32_t h, uint16_t border, uint16_t fill) {
    g->DrawRect(x, y, w, h, border, fill);
  };
  links.drawArc = [](Cbitmap* g, int32_t cx, int32_t cy, int32_t mirror, int32_t r, uint16_t colour, int32_t start,
                     int32_t end, int32_t fill) { DrawArc(g, cx, cy, mirror, r, colour, start, end, fill); };
  links.blitScaled = [](Cbitmap* g, int32_t dx, int32_t dy, int32_t dw, int32_t dh, Cbitmap* source, int32_t sx,
                        int32_t sy, int32_t sw, int32_t sh, uint16_t colour, int32_t mode) {
    BlitScaled(g, dx, dy, dw, dh, source, sx, sy, sw, sh, colour, mode);
  };
  links.resize = ResizeGraphic;
  links.packTextStyle = PackedTextStyle;
  links.drawText = [](Cbitmap* g, const char16_t* text, int32_t x, int32_t y, uint32_t attributes, uint32_t colours) {
    return DrawText(g, text, x, y, attributes, colours);
  };
  links.width = [](const Cbitmap* g) { return g->width; };
  links.height = [](const Cbitmap* g) { return g->height; };
  links.detachChildren = DetachGraphicChildren;
  links.attachChildren = AttachGraphicChildren;
  // Read at call time, so the answer is the desktop as it stands then, null included.
  links.screen = []() -> Cbitmap* { return gDesktop; };
  links.reservedBandHeight = [] {
    const Cmenu* bar = MenuBar();
    return bar ? bar->height : MENU_BAR_HEIGHT;
  };
  // Without a desktop this link and the next two do nothing.
  links.stopKeyRepeat = [] {
    if (gDesktop) gDesktop->StopKeyRepeat();
  };
  links.stopPeriodicTimer = [] {
    if (gDesktop) gDesktop->StopPeriodicTimer();
  };
  links.setDesktopFlags = [](uint32_t mask, int32_t on) {
    if (gDesktop) gDesktop->SetFlags(mask, on);
  };
  InstallGraphicsLinks(links);
}
