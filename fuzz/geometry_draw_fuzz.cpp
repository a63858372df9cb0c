// Random plot values on the Geometry Plot view: the input drives a small grammar of the CAS's plot
// objects (points, segments, lines, polygons, circles and arcs, curves, pixons, bitmaps, legends,
// sliders, animations and nested lists, each with a random display word and plot options), whose
// value is evaluated, applied as plot options and drawn. No value may crash, hang or overflow the
// stack; the window stays finite.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "apps/framework/applist.h"
#include "apps/geometry/casref.h"
#include "apps/geometry/geodraw.h"
#include "apps/geometry/geometrystate.h"
#include "apps/geometry/geoplot.h"
#include "apps/framework/apprecord.h"
#include "core/calcstate.h"
#include "core/eventloop/messagequeue.h"
#include "core/timers/timerlist.h"
#include "core/programs/appinstance.h"
#include "fuzz/fuzz_flash.h"
#include "fuzz/geometry_fuzz_support.h"
#include "language/cas/casgeometry.h"
#include "platform/mirel/mirel_host.h"
#include "ui/display/desktop.h"

namespace {

CAppInstance* InstallOnce() {
  static CAppInstance* app = [] {
    fuzzflash::Folder("geometry_draw");
    geofuzz::InstallServices();
    mirel::host::FreezeClock(true);
    static TimerList timers;
    TimerList::Init(&timers);
    gTimerList = &timers;
    static MessageQueue queue;
    MessageQueue::Init(&queue);
    gMessageQueue = &queue;
    gDesktop = new CDesktop(320, 240);
    RebuildAppList();
    CAppInstance* geometryApp = FindAppInstance(gCalcState, u"Geometry");
    if (geometryApp) CalcState::SetCurrentApp(gCalcState, geometryApp, 0);
    return geometryApp;
  }();
  return app;
}

// The grammar over the input's bytes, a byte a choice; past the end every choice is 0.
struct Grammar {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  uint32_t Byte() { return at < size ? data[at++] : 0; }
  std::string Number() {
    const int32_t n = int32_t(Byte()) - 128;
    switch (Byte() % 4) {
      case 0: return std::to_string(n / 8);
      case 1: return std::to_string(n) + "/7";
      case 2: return std::to_string(n * 1000);
      default: return std::to_string(n) + ".5";
    }
  }
  std::string Point() { return "point(" + Number() + "," + Number() + ")"; }
  std::string Display() { return ",display=" + std::to_string(Byte() | Byte() << 8 | Byte() << 16 | Byte() << 24); }
  std::string Value(int32_t depth) {
    const uint32_t kind = Byte() % (depth > 0 ? 17 : 13);
    switch (kind) {
      case 0: return "point(" + Number() + "," + Number() + Display() + ")";
      case 1: return "segment(" + Point() + "," + Point() + Display() + ")";
      case 2: return "line(" + Point() + "," + Point() + Display() + ")";
      case 3: return "half_line(" + Point() + "," + Point() + Display() + ")";
      case 4: return "vector(" + Point() + "," + Point() + Display() + ")";
      case 5: return "polygon(" + Point() + "," + Point() + "," + Point() + Display() + ")";
      case 6: return "circle(" + Point() + "," + Number() + Display() + ")";
      case 7: return "circle(" + Point() + "," + Number() + "," + Number() + "," + Number() + Display() + ")";
      case 8: return "pixon(" + std::to_string(Byte()) + "," + std::to_string(Byte()) + "," + std::to_string(Byte() % 8) + ")";
      case 9: return "bitmap([" + Number() + "," + Number() + "]," + std::to_string(Byte()) + "," + std::to_string(Byte()) + ")";
      case 10: return "legend([" + std::to_string(Byte()) + "," + std::to_string(Byte()) + "],\"t\"," + std::to_string(Byte() % 8) + ")";
      case 11: return "element(" + Number() + " .. " + Number() + ")";
      case 12: {
        static const char* const options[] = {"gl_x=", "gl_y=", "gl_xtick=", "gl_ytick=", "axes=", "gl_ortho=", "gl_shownames="};
        const char* option = options[Byte() % 7];
        const bool range = option[3] == '=' || option[4] == '=';
        return std::string(option) + (range ? Number() + " .. " + Number() : Number());
      }
      case 13: case 14: {
        std::string list = "[";
        for (uint32_t i = 0, n = Byte() % 4; i < n; ++i) list += (i ? "," : "") + Value(depth - 1);
        return list + "]";
      }
      case 15: return "animation([" + Value(depth - 1) + "," + Value(depth - 1) + "])";
      default: return "plotfunc(" + Number() + "*x^2,x" + Display() + ")";
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzflash::Core();
  CAppInstance* app = InstallOnce();
  if (!app) return 0;
  auto* s = static_cast<geometry::GeometryState*>(CAppInstance::StateForWrite(app));
  if (!s) return 0;
  const AppViewEntry& row = app->header.record->views[APP_VIEW_PLOT];
  if (!row.openHook || row.openHook(&row) != 1) return 0;
  geometry::CGeoPlot* view = geometry::OpenedGeoPlot();
  Grammar grammar{data, size};
  // A deep nest now and then: brackets the parser and the walk must both end on.
  std::string text = grammar.Value(6);
  if (size > 0 && data[0] == 0xFF) text = std::string(5000, '[') + text + std::string(5000, ']');
  geometry::CasRef parsed(CasGeoParse(std::u16string(text.begin(), text.end()).c_str()));
  void* out = nullptr;
  if (view && parsed && CasGeoEvaluate(parsed.get(), 1, true, &out) == 0) {
    geometry::CasRef value(out);
    geometry::ApplyPlotOptions(view, value.get());
    for (uint32_t paint = 0; paint < 3; ++paint) {
      s->paintCount = paint;
      double px, py;
      view->Densities(&px, &py);
      geometry::GeoDrawCasObject(view, -1, value.get(),
                                 geometry::GeoDrawArea{px, py, 0, 0, view->PlotWidth(), view->PlotHeight()});
    }
    view->flags |= WINDOW_REDRAW;
    view->Paint();
    fuzzflash::Check(std::isfinite(s->Xmin()) && std::isfinite(s->Xmax()) && std::isfinite(s->Ymin()) &&
                     std::isfinite(s->Ymax()));
  }
  row.leaveHook(&row);
  // The window of the next input starts from the default.
  std::copy(geometry::GEO_DEFAULT_WINDOW, geometry::GEO_DEFAULT_WINDOW + geometry::GEO_WINDOW_DOUBLES, s->window);
  s->axes = 1;
  s->labelMode = 1;
  return 0;
}
