/*
 * Starts, replaces or ends the pending construction by resetting the shared GeometryState and the
 * plot view together. GeoStartCommand chooses the status prefix, has GeoSetPending store the
 * function names and the count and drop the earlier picks, and then fills in the prompts before it
 * calls CursorChanged. The two entry-line helpers serve constructions that need a typed number.
 */
#include "apps/geometry/geocommands.h"

#include <cstddef>
#include <string>

#include "apps/geometry/casref.h"
#include "apps/geometry/figurestore.h"
#include "apps/geometry/geoconstruct.h"
#include "apps/geometry/geoentry.h"
#include "apps/geometry/geomenus.h"
#include "apps/geometry/geometrystate.h"
#include "apps/geometry/geoplot.h"
#include "core/langtext.h"
#include "core/memory.h"
#include "core/uishared/cascontextsettings.h"
#include "home/commandline.h"
#include "ui/display/desktop.h"
#include "language/cas/casgeometry.h"

namespace geometry {

namespace {
constexpr uint32_t TEXT_SELECT_CORNER = 1878, TEXT_MOVE = 1879, TEXT_POINTER = 1880;

std::u16string Printed(const void* cas) {
  char16_t* text = CasGeoText(cas);
  std::u16string out = text ? text : u"";
  MemFree(text);
  return out;
}

}  // namespace

// The edited name is dropped even when nothing has the focus and no line opens.
void GeoOpenEntryLine(const char16_t* text, bool renaming) {
  // An edit the Symbolic view left open is over: this entry replaces no definition.
  GeoSetEditedName(nullptr);
  // The block in memory is no image of record 0: the byte is the field's own.
  if (gDesktop && gDesktop->focusWindow)
    EditLineStartWithText(text, renaming ? 1 : 0, uint32_t(offsetof(GeometryState, renamePending)),
                          GeoEntrySoftKeys(), GeoEntryKeyHook);
}

const char16_t* GeoDefaultAngleText() {
  const CasContextSettings& settings = GetCasContextSettings();
  // A radians callback that is not set counts as radians.
  return !settings.radians || settings.radians() ? u"pi/3" : u"60";
}

void GeoSetPending(CGeoPlot* view, const char* preview, const char* command, int32_t count) {
  GeometryState* s = CurrentState();
  if (!view || !s || s->pendingArgCount < -1) return;
  view->moving = 0;
  // Tests the outgoing count, so it has to run before the new one is stored: bit 0 survives when
  // the old count was 0.
  if (s->pendingArgCount != 0) s->plotFlags &= ~1u;
  s->plotFlags &= ~2u;
  s->constructionMark = -1;
  s->pendingArgCount = count;
  view->previewFunction = preview ? preview : "";
  view->lastStepFunction = command ? command : "";
  ClearConstruction(view);
}

void GeoStartCommand(CGeoPlot* view, const char* preview, const char* command, int32_t count, const char16_t* prompt,
                     bool firstTime) {
  GeometryState* s = CurrentState();
  if (!view || !s || OpenedGeoPlot() != view) return;
  if (count != 0) {
    s->anchorPixel[0] = s->anchorPixel[1] = -1;
    s->plotFlags &= ~1u;
    if (count == GEO_BOX_ZOOM) {
      const char16_t* corner = GetLangString(TEXT_SELECT_CORNER);
      view->statusPrefix = corner ? corner : u"";
    } else {
      view->statusPrefix.clear();
      for (const char* c = command; c && *c; ++c) view->statusPrefix += char16_t(*c);
    }
  } else {
    if (s->directPoints == 0) s->directPoints = 1;
    // moving has to be read here, because GeoSetPending further down resets it to 0.
    const char16_t* prefix = GetLangString(view->moving ? TEXT_MOVE : TEXT_POINTER);
    view->statusPrefix = prefix ? prefix : u"";
  }
  view->selection.clear();
  GeoSetPending(view, preview, command, count);
  view->prompts.clear();
  if (count != 0 && count != GEO_BOX_ZOOM && prompt) {
    CasRef parsed(CasGeoParse(prompt));
    // A text such as "Point1,Point2" parses to a list and gives one prompt per element; a single
    // name gives one prompt. Common later looks prompts up by the number of arguments already
    // picked, so their order matters.
    if (parsed && CasGeoIsList(parsed.get())) {
      for (int32_t i = 0, n = GeoCount(parsed.get()); i < n; ++i) {
        CasRef e(CasVectorElement(parsed.get(), i));
        view->prompts.push_back(Printed(e.get()));
      }
    } else if (parsed) {
      view->prompts.push_back(Printed(parsed.get()));
    }
  }
  if (s->pendingArgCount != GEO_BOX_ZOOM && !(s->pendingArgCount == 0 && view->moving))
    view->CursorChanged(firstTime ? 1 : 0);
}

void GeoStartCommand(CGeoPlot* view, int32_t count, const char16_t* prompt, bool firstTime) {
  GeoStartCommand(view, nullptr, nullptr, count, prompt, firstTime);
}

}  // namespace geometry
