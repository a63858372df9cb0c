/*
 * Offers lists of functions, figures or traces and turns the chosen one into a change of the
 * current figure store. A menu row builds its lists and passes them to GeoChooseFromList, which
 * answers at once for an empty or single-item list and otherwise opens a popup. The popup's
 * handler takes the lists out of the shared state, closes the popup and calls the row's callback
 * with the value and its index. The open chooser's data, its row texts and the current plot kind
 * are globals, so there is one chooser at a time.
 */
#include "apps/geometry/geochoosers.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "apps/geometry/figurestore.h"
#include "apps/geometry/geocommands.h"
#include "apps/geometry/geometrystate.h"
#include "apps/geometry/geoplot.h"
#include "core/langtext.h"
#include "core/memory.h"
#include "core/stringutil.h"
#include "core/uishared/chooseitem.h"
#include "language/cas/casgeometry.h"
#include "ui/choosers/chooser.h"
#include "ui/choosers/chooserflags.h"
#include "ui/choosers/choosers.h"
#include "ui/display/desktop.h"

namespace geometry {

namespace {

constexpr uint32_t TEXT_NEW = 548, TEXT_TRACE = 1854, TEXT_UNTRACE = 1855, TEXT_ERASE_TRACE = 1856;

// The chooser open now: its data and its rows' texts.
// Never destroyed: its CAS values must not be released after the CAS at the program's end.
GeoChooserData& g_open = *new GeoChooserData;
// The popup reads its texts from these strings through RowText, so they stay unchanged while it is
// open. They are not cleared on closing; GeoChooserRows looks at g_open.callback instead.
std::vector<std::u16string> g_rows;

std::u16string Printed(const void* cas) {
  char16_t* text = CasGeoText(cas);
  std::u16string out = text ? text : u"";
  MemFree(text);
  return out;
}

// UTF-8 text never needs more UTF-16 units than it has bytes, so the byte count is room enough,
// and the result is then cut to the converted length.
std::u16string Wide(const std::string& utf8) {
  std::u16string out(utf8.size() + 1, u'\0');
  out.resize(Utf8ToWide(utf8.c_str(), out.data(), utf8.size()));
  return out;
}

const char16_t* RowText(CChoose2*, int32_t index, int32_t) {
  return index >= 0 && size_t(index) < g_rows.size() ? g_rows[size_t(index)].c_str() : u"";
}

// One row item serves all rows, since RowText picks the text by index. Both items are static
// because the popup is given their addresses.
TChooseItem g_row, g_description;

int32_t Chosen(CChoose2* chooser, int32_t code, intptr_t) {
  // Closed without a pick: the CAS lists are released and no callback runs.
  if (code == CHOOSE_CLOSING) {
    g_open = GeoChooserData{};
    return code;
  }
  if (code != CHOOSE_PICK) return code;
  const int32_t i = chooser->Selection();
  // Taken out before the popup closes, because a CHOOSE_CLOSING arriving during the close empties
  // g_open. It also leaves the globals free for a callback that opens another chooser.
  GeoChooserData data = std::move(g_open);
  g_open = GeoChooserData{};
  CloseChoosers(chooser);
  CasRef value(CasVectorElement(data.values.get(), i));
  if (data.callback && value) data.callback(value.get(), i);
  return 0;
}

CGeoPlot* View() { return OpenedGeoPlot(); }

CasRef Identifier(const char* name) { return CasRef(CasGeoIdentifier(name)); }

CasRef Call(const char* function, std::initializer_list<const void*> arguments) {
  std::vector<const void*> a(arguments);
  return CasRef(CasGeoApply(function, int32_t(a.size()), a.data()));
}

// Appends sto(expression, new name) → the name (null when none is left).
CasRef Append(GeometryState* s, const void* expression, bool makeCurrent) {
  char name[GEO_NAME_UNITS];
  // A null expression is refused before a name is sought, so it does not flash the refusal that
  // GeoNewName shows when it runs out of names.
  if (!expression || !GeoNewName(s, name)) return CasRef();
  CasRef id(Identifier(name));
  CasRef sto(CasGeoMakeSto(expression, id.get()));
  if (!sto) return CasRef();
  GeoAppendDefinition(s, sto.get(), makeCurrent);
  return id;
}

void Refresh() {
  if (CGeoPlot* view = View()) view->Refresh();
}

// What a function-plot row imports, and how it starts a typed one.
struct FunctionPlot {
  char letter;
  uint32_t title;
  const char16_t* start;
  uint32_t prompt;
  const char* command;
  const char* variable;
};
// The order matters: the row functions and GeoFunctionChoices pick entries by index, and
// FunctionChosen knows the sequence plot by the address of the fourth.
constexpr FunctionPlot PLOTS[] = {
    {'F', 1850, u"plotfunc(", 1882, "plotfunc", "X"},
    {'X', 1851, u"plotparam(", 1885, "plotparam", "T"},
    {'R', 1852, u"plotpolar(", 1884, "plotpolar", "\xCE\xB8"},
    {'F', 1853, u"plotseq(", 1883, "plotseq", "X"},
};
// Set by OpenFunctionChooser, because a chooser callback receives only the value and the index.
const FunctionPlot* g_plot = nullptr;

// The value of a function name of the graphing apps, as an expression of its variable; null when
// it has none.
CasRef FunctionValue(const std::string& name, const char* variable) {
  // An undefined name evaluates to itself (or to a call of itself).
  auto defined = [&](const CasRef& v, uint8_t code) {
    char own[GEO_WIDE_NAME_UNITS];
    return v && !code && !CasGeoIsString(v.get()) && !CasGeoIsUndef(v.get()) &&
           !(CasGeoNameOf(v.get(), own, sizeof own) >= 0 && name == own) && CasGeoFunctionName(v.get()) != name;
  };
  uint8_t code = 0;
  CasRef v(CasEvaluateToCopy(Wide(name).c_str(), nullptr, &code));
  if (!defined(v, code)) return CasRef();
  // A program is no expression yet, so it is called with the variable: F1 is evaluated again as
  // F1(X), and that result must pass the same test.
  if (CasGeoFunctionName(v.get()) != "program") return v;
  CasRef e(CasEvaluateToCopy(Wide(name + "(" + variable + ")").c_str(), nullptr, &code));
  return defined(e, code) ? std::move(e) : CasRef();
}

void FunctionChosen(const void* value, int32_t index) {
  GeometryState* s = CurrentState();
  const FunctionPlot* plot = g_plot;
  if (!s || !plot || index < 0) return;
  // The first row carries undef as its value and stands for a new function, so the entry line
  // opens with the command already begun and its prompt set.
  if (CasGeoIsUndef(value) || CasGeoIsString(value)) {
    GeoOpenEntryLine(plot->start);
    if (CGeoPlot* view = View()) {
      const char16_t* prompt = GetLangString(plot->prompt);
      view->prompts.assign(1, prompt ? prompt : u"");
    }
    return;
  }
  CasRef variable(CasGeoIdentifier(plot->variable));
  // The other three kinds take the expression and its variable, as in plotfunc(expression, X).
  if (plot != &PLOTS[3]) {
    CasRef call(Call(plot->command, {value, variable.get()}));
    Append(s, call.get(), true);
    Refresh();
    return;
  }
  // A sequence: its start point on the horizontal axis at half of Xmax, then the plot over it.
  CasRef half(CasGeoDouble(s->Xmax() / 2));
  GeoAppendSequencePlot(s, value, half.get(), 6);
  Refresh();
}

void OpenFunctionChooser(const FunctionPlot& plot) {
  void* display = nullptr;
  void* values = nullptr;
  GeoFunctionChoices(plot.letter, &display, &values);
  CasRef d(display), v(values);
  // Set before the chooser opens, since a list with only the new-function row calls FunctionChosen
  // straight away.
  g_plot = &plot;
  GeoChooseFromList(GeoPairChooserData(FunctionChosen, d.get(), v.get(), plot.title), -1, -1);
}

// The name a chosen trace row stands for: the item itself, or the name its definition assigns.
CasRef ChosenName(const void* chosen) {
  if (CasGeoKindOf(chosen) == CasGeoKind::Identifier) return CasRef(CasGeoCopy(chosen));
  if (CasGeoKindOf(chosen) == CasGeoKind::Sto) return CasRef(CasGeoPart(chosen, 1));
  return CasRef();
}

void TraceChosen(const void* chosen, int32_t index) {
  GeometryState* s = CurrentState();
  if (!s || index < 0) return;
  CasRef name(ChosenName(chosen));
  // Checked again here because the list may come from the view's selection, which GeoTraceRow does
  // not filter for names already traced.
  if (!name || GeoIsTraced(s, name.get())) return;
  CasRef trace(CasGeoMakeTrace(name.get()));
  Append(s, trace.get(), true);
  Refresh();
}

void UntraceChosen(const void* chosen, int32_t index) {
  GeometryState* s = CurrentState();
  if (!s || index < 0) return;
  for (int32_t i = 0, n = GeoCount(s->definitions); i < n; ++i) {
    CasRef d(CasVectorElement(s->definitions, i));
    if (!CasGeoEqual(d.get(), chosen)) continue;
    int32_t at = i;
    // The rows hold only trace assignments, which GeoDeleteFigure removes at once without asking.
    // The recompute then brings the values back in step with the shorter definitions.
    GeoDeleteFigure(s, &at);
    GeoRecompute(s);
    Refresh();
    return;
  }
}

void EraseChosen(const void* chosen, int32_t index) {
  GeometryState* s = CurrentState();
  if (!s) return;
  GeoEraseTrace(s, chosen, index);
  Refresh();
}

}  // namespace

// Appends two definitions: a point on the horizontal axis, then a plot whose range starts at that
// point. The point becomes the current figure and the plot does not. When no name is left for the
// point, nothing is appended.
void GeoAppendSequencePlot(GeometryState* s, const void* expression, const void* start, int32_t count) {
  CasRef axis(CasGeoParse(u"line(0,1)"));
  CasRef element(CasGeoMakeElement(axis.get(), start, nullptr));
  CasRef point(Append(s, element.get(), true));
  char name[GEO_WIDE_NAME_UNITS];
  if (!point || CasGeoNameOf(point.get(), name, sizeof name) < 0) return;
  char range[160];
  // The range holds the point's name and not its number, which makes the plot depend on the point.
  // With GA, Xmin -5 and Xmax 5 the text is x=[GA,-5,5].
  std::snprintf(range, sizeof range, "x=[%s,%.15g,%.15g]", name, s->Xmin(), s->Xmax());
  CasRef over(CasGeoParse(Wide(range).c_str()));
  CasRef terms(CasGeoInteger(count));
  CasRef plotseq(Call("plotseq", {expression, over.get(), terms.get()}));
  CasRef display(CasGeoDisplayWord(0x80000000u, 5));
  CasRef shown(CasGeoWithDisplay(plotseq.get(), display.get()));
  Append(s, shown.get(), false);
}

GeoChooserData GeoListChooserData(GeoChoiceCallback callback, const void* list, uint32_t title) {
  return GeoPairChooserData(callback, list, list, title);
}

// Stores its own copies of both lists, so the caller may release its lists while the chooser is
// still open. Row i of display must belong to element i of values.
GeoChooserData GeoPairChooserData(GeoChoiceCallback callback, const void* display, const void* values, uint32_t title) {
  GeoChooserData data;
  data.callback = callback;
  data.display.Reset(CasGeoCopy(display));
  data.values.Reset(CasGeoCopy(values));
  data.title = title;
  return data;
}

// An empty list calls back with undef and index -1, and a single item is taken as chosen with
// index 0, both before this returns. Callers therefore set up whatever their callback reads
// beforehand.
void GeoChooseFromList(GeoChooserData data, int32_t x, int32_t y) {
  if (CGeoPlot* view = View()) {
    GeoStartCommand(view, 0, u"", true);
    if (GeometryState* s = CurrentState()) s->plotFlags &= ~3u;
  }
  const int32_t n = std::max(0, GeoCount(data.display.get()));
  if (n == 0) {
    CasRef undef(CasGeoUndef());
    if (data.callback) data.callback(undef.get(), -1);
    return;
  }
  if (n == 1) {
    CasRef only(CasVectorElement(data.values.get(), 0));
    if (data.callback && only) data.callback(only.get(), 0);
    return;
  }
  // Without a desktop no popup can open, and the callback is not called.
  if (!gDesktop) return;
  g_rows.clear();
  for (int32_t i = 0; i < n; ++i) {
    CasRef e(CasVectorElement(data.display.get(), i));
    g_rows.push_back(Printed(e.get()));
  }
  g_row.InitText();
  g_row.entryText = RowText;
  g_description.InitList();
  g_description.item |= data.title << ITEM_TEXT_ID_SHIFT | ITEM_HAS_TITLE;
  g_description.getEntry = [](CChoose2*, int32_t) -> TChooseItem* { return &g_row; };
  g_description.getCount = [](CChoose2*, const TChooseItem*) -> int32_t { return int32_t(g_rows.size()); };
  // From here the global owns the lists, until Chosen takes them out or clears them. The title is
  // read from data before this move.
  g_open = std::move(data);
  // The pair -1, -1 asks for a centred popup; other coordinates place it there.
  if (x == -1 && y == -1) CChoose2Centered::CreatePopup(gDesktop, &g_description, Chosen, 0, nullptr, 0);
  else CChoose2Auto::CreatePopup(gDesktop, &g_description, Chosen, x, y, nullptr, CH_BAR_STYLE);
}

std::vector<std::u16string> GeoChooserRows() { return g_open.callback ? g_rows : std::vector<std::u16string>{}; }

// Builds two lists of equal length, both owned by the caller. If only F2 is defined, display holds
// the new-function row and the equation for F2, while values holds undef and the bare expression,
// so picking index 1 gives that expression.
void GeoFunctionChoices(char letter, void** display, void** values) {
  const char16_t* fresh = GetLangString(TEXT_NEW);
  CasRef newName(CasGeoParse(fresh ? fresh : u"New"));
  CasRef undef(CasGeoUndef());
  const void* firstDisplay[1] = {newName.get()};
  const void* firstValue[1] = {undef.get()};
  *display = CasGeoList(1, firstDisplay, false);
  *values = CasGeoList(1, firstValue, false);
  const char* variable = (letter == 'X' ? PLOTS[1] : letter == 'R' ? PLOTS[2] : PLOTS[0]).variable;
  for (int32_t i = 0; i <= 9; ++i) {
    const std::string digit(1, char('0' + i));
    CasRef value;
    std::string shown;
    if (letter == 'X') {
      // A parametric plot needs both halves: X1 is offered only when Y1 has a value too, and the
      // two are stored as a pair under the name X1.
      CasRef x(FunctionValue("X" + digit, variable)), y(FunctionValue("Y" + digit, variable));
      if (!x || !y) continue;
      const void* pair[2] = {x.get(), y.get()};
      value.Reset(CasGeoList(2, pair, false));
      shown = "X" + digit;
    } else {
      shown = std::string(1, letter) + digit;
      value = FunctionValue(shown, variable);
    }
    if (!value) continue;
    CasRef name(CasGeoIdentifier(shown.c_str()));
    CasRef equation(Call("equal", {name.get(), value.get()}));
    // Skipped before either list grows, which keeps the rows and values aligned.
    if (!equation) continue;
    CasGeoListAppend(*display, equation.get());
    CasGeoListAppend(*values, value.get());
  }
}

void GeoFunctionPlotRow() { OpenFunctionChooser(PLOTS[0]); }
void GeoParametricPlotRow() { OpenFunctionChooser(PLOTS[1]); }
void GeoPolarPlotRow() { OpenFunctionChooser(PLOTS[2]); }
void GeoSequencePlotRow() { OpenFunctionChooser(PLOTS[3]); }

// Offers the selected figures, or with no selection those that nothing traces yet. A single
// candidate is traced at once, without a popup.
void GeoTraceRow() {
  CGeoPlot* view = View();
  GeometryState* s = CurrentState();
  if (!view || !s) return;
  CasRef list(view->selection.empty() ? GeoUntracedFigures(s) : view->SelectedFigures(true, false));
  GeoChooseFromList(GeoListChooserData(TraceChosen, list.get(), TEXT_TRACE), -1, -1);
}

void GeoStopTraceRow() {
  GeometryState* s = CurrentState();
  if (!s) return;
  CasRef traces(CasGeoList(0, nullptr, false));
  for (int32_t i = 0, n = GeoCount(s->definitions); i < n; ++i) {
    CasRef d(CasVectorElement(s->definitions, i));
    if (CasGeoKindOf(d.get()) != CasGeoKind::Sto) continue;
    CasRef e(CasGeoPart(d.get(), 0));
    if (CasGeoKindOf(e.get()) == CasGeoKind::Trace) CasGeoListAppend(traces.get(), d.get());
  }
  // With no traces the chooser is not called at all, so the view's running command is left as it
  // is.
  if (GeoCount(traces.get()) > 0) GeoChooseFromList(GeoListChooserData(UntraceChosen, traces.get(), TEXT_UNTRACE), -1, -1);
}

// Offers figures that have a trace-store entry, including those whose trace was stopped, since
// their positions remain until erased.
void GeoEraseTraceRow() {
  GeometryState* s = CurrentState();
  if (!View() || !s) return;
  CasRef traced(GeoTracedFigures(s));
  GeoChooseFromList(GeoListChooserData(EraseChosen, traced.get(), TEXT_ERASE_TRACE), -1, -1);
}

}  // namespace geometry
