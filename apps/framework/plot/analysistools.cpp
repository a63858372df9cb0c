/*
 * Runs the function plot's tools: root, extremum and intersection searches, slope, signed area and
 * the tangent switch. A menu row becomes an action in FcnMenuAction and RunFcnMenuAction starts
 * it; the tools with a mode install a caption, set the model's mode handler and show a soft-key
 * set, whose keys find their way back by comparing that handler. Search results live in the
 * model's tool area as an AnalysisState, from which ShowAnalysisResult builds the caption. Saved
 * sessions use the same path: ResultState and AreaState read the records and replay the tool.
 * InstallAnalysisTools hands these functions to the plot code.
 */
#include "apps/framework/plot/analysistools.h"

#include <cstring>

#include "apps/framework/equationtemplate.h"
#include "apps/framework/plot/analysiscaptions.h"
#include "apps/framework/plot/plotmenu.h"
#include "core/calcstate.h"
#include "core/langtext.h"
#include "core/programs/appinstance.h"
#include "core/textwriter.h"
#include "language/cmds/commandtable.h"
#include "numbers/bcdcheck.h"
#include "numbers/errorobject.h"
#include "numbers/plotpixels.h"
#include "numbers/values.h"
#include "core/uishared/chooseitem.h"
#include "ui/choosers/chooserflags.h"
#include "ui/choosers/chooser.h"
#include "ui/choosers/choosers.h"
#include "ui/display/desktop.h"
#include "ui/menubar/menubar.h"
#include "ui/plotviews/plotmodehandlers.h"
#include "ui/plotviews/plotmodelmenu.h"
#include "ui/services/uilinks.h"
#include "ui/windows/recordstream.h"

namespace Grapher {

namespace {

constexpr uint32_t TEXT_OK = 6, TEXT_CANCEL = 5;
constexpr uint32_t TEXT_SELECT_CORNER = 1093;
constexpr uint32_t TEXT_INTERSECTION_OF = 1386;
constexpr uint32_t ANALYSIS_HIGHLIGHT = 0x2;  // the state word's highlight bit
constexpr int32_t CROSSHAIR_SIZE = 11;

CPlotModel* Model() { return gCalcState ? gCalcState->plotModel : nullptr; }

// The list can hold several definitions per curve: with a pair shift of 1, six entries are three
// curves.
int32_t CurveCount(const CPlotModel* model) { return model->list.count >> model->list.PairShift(); }

const CalcValue* Variable() {
  return AppIndependentVariable(gCalcState && gCalcState->currentApp ? gCalcState->currentApp->header.record : nullptr);
}

BitmapTemplate Place(const WindowGeometry& g) { return DesktopPlacement(g); }

// ---- Soft keys ----

void OkKey(const SoftKey*, int32_t) {
  if (CPlotModel* m = Model()) {
    // The mode is recognised by the address of its handler entry. OK moves the signed area on by
    // one phase or closes a result; in other modes it only flashes an error.
    if (m->modeHandler == &kPlotModeHandlers[MODE_AREA]) {
      SignedAreaOk(m);
      return;
    }
    if (m->modeHandler == &kPlotModeHandlers[MODE_RESULT]) {
      m->ExitTool();
      return;
    }
  }
  FlashUiError();
}
void CancelKey(const SoftKey*, int32_t) {
  if (CPlotModel* m = Model()) {
    // The area tool shades the sketches, so both are marked for redrawing when it is cancelled.
    if (m->modeHandler == &kPlotModeHandlers[MODE_AREA])
      for (CSketch* w : {m->mainSketch, m->secondSketch})
        if (w) w->MarkForRedraw();
    m->CancelTool();
  }
}
void GoToKey(const SoftKey*, int32_t) {
  if (CPlotModel* m = Model()) m->OpenGoToAction();
}
void HighlightKey(const SoftKey*, int32_t) {
  CPlotModel* m = Model();
  if (!m) return;
  // The bit affects the sketches and the bullet on the key itself, so the menu bar is redrawn as
  // well.
  Analysis(m)->word ^= ANALYSIS_HIGHLIGHT;
  for (CSketch* w : {m->mainSketch, m->secondSketch})
    if (w) w->MarkForRedraw();
  if (Cmenu* bar = MenuBar()) bar->MarkForRedraw();
}
// A crosshair of 11 × 11 pixels in the key's middle, a bullet beside it while highlighting.
int32_t DrawHighlightKey(const SoftKey*, int32_t, Cmenu* bar, int32_t x, int32_t y, int32_t width, int32_t height) {
  DrawSoftKeyFace(bar, x, y, width, GetAccentColour(bar));
  const uint16_t ink = DesktopThemeColour(306);
  // r is 11 / 2 = 5, so each line runs 5 pixels either side of the centre. The bullet starts at r
  // + 3 = 8 pixels right of it, clear of the crosshair.
  const int32_t cx = x + width / 2, cy = y + height / 2, r = CROSSHAIR_SIZE / 2;
  bar->DrawHLine(cx - r, cx + r, cy, ink);
  bar->DrawVLine(cx, cy - r, cy + r, ink);
  CPlotModel* m = Model();
  if (m && (Analysis(m)->word & ANALYSIS_HIGHLIGHT)) bar->DrawRect(cx + r + 3, cy - 1, 3, 3, ink, ink);
  return 1;
}

SoftKey Key(uint32_t textId, const char16_t* inlineText, void (*action)(const SoftKey*, int32_t)) {
  SoftKey k;
  k.labelTextId = textId;
  // Copying stops one unit before the end of the inline label, so a longer text is cut.
  for (int32_t i = 0; inlineText && inlineText[i] && i < SOFT_KEY_INLINE_UNITS - 1; ++i) k.inlineLabel[i] = inlineText[i];
  k.action = action;
  return k;
}

// The key sets point to keys inside this same object, so a copy would still refer to the
// original's keys. Keys keeps one static instance, which also keeps the pointers given to the menu
// bar valid.
struct ToolKeys {
  SoftKey ok = Key(TEXT_OK, nullptr, OkKey);
  SoftKey cancel = Key(TEXT_CANCEL, nullptr, CancelKey);
  SoftKey goTo = Key(0, u"Go To", GoToKey);
  SoftKey highlight = [] {
    SoftKey k = Key(0, u"+", HighlightKey);
    k.draw = DrawHighlightKey;
    return k;
  }();
  // The number beside each set has a bit for each empty position, counted from the left: here
  // positions 1 to 4 are empty, giving 0x1E, while the area set's empty 1 to 3 give 0x0E. Changing
  // a key between empty and used means changing this mask too.
  SoftKeySet result{{&highlight, &EMPTY_SOFT_KEY, &EMPTY_SOFT_KEY, &EMPTY_SOFT_KEY, &EMPTY_SOFT_KEY, &ok}, 0x1E};
  SoftKeySet message{{&EMPTY_SOFT_KEY, &EMPTY_SOFT_KEY, &EMPTY_SOFT_KEY, &EMPTY_SOFT_KEY, &EMPTY_SOFT_KEY, &ok}, 0x1F};
  SoftKeySet slope{{&EMPTY_SOFT_KEY, &EMPTY_SOFT_KEY, &EMPTY_SOFT_KEY, &EMPTY_SOFT_KEY, &EMPTY_SOFT_KEY, &cancel}, 0x1F};
  SoftKeySet area{{&goTo, &EMPTY_SOFT_KEY, &EMPTY_SOFT_KEY, &EMPTY_SOFT_KEY, &cancel, &ok}, 0x0E};
  SoftKeySet confirm{{&EMPTY_SOFT_KEY, &EMPTY_SOFT_KEY, &EMPTY_SOFT_KEY, &EMPTY_SOFT_KEY, &cancel, &ok}, 0x0F};
};
const ToolKeys& Keys() {
  static const ToolKeys keys;
  return keys;
}
void ShowKeys(const SoftKeySet* set) {
  if (Cmenu* bar = MenuBar()) bar->SetKeySet(set, 0);
}

void Install(CPlotModel* model, CBaseCaption* caption) {
  model->SetCaption(caption);
  caption->Show();
  caption->Raise();
}

// The traced definition, minus the partner's for an intersection (held by the caller), or null.
CalcValue* SearchedExpression(CPlotModel* model, int32_t tool) {
  const int32_t index = model->CurrentItem();
  // The unsigned comparison also rejects a negative index, which turns into a very large number.
  if (uint32_t(index) >= uint32_t(model->list.count)) return nullptr;
  CalcValue* definition = model->list.definitions[index];
  if (!definition) return nullptr;
  const int32_t partner = tool - TOOL_INTERSECTION;
  // An intersection's tool number is TOOL_INTERSECTION plus the partner's curve index, so
  // TOOL_INTERSECTION + 2 means curve 2. For another tool, or a partner that is out of range,
  // missing or the traced curve itself, the traced definition is searched alone.
  if (tool < TOOL_INTERSECTION || partner >= CurveCount(model) || partner == index || !model->list.definitions[partner]) {
    ValueAddRef(definition);
    return definition;
  }
  // The curves meet where their difference is zero, so an intersection becomes a root search: x²
  // and x + 2 give x² - x - 2, with roots -1 and 2.
  CalcValue* difference = MakeCallNode2(BuiltinEntry(CMD_MINUS), definition, model->list.definitions[partner]);
  if (!difference || ValueIsError(difference)) return nullptr;
  // Both successful paths add a reference, so the caller releases the result once whichever it
  // gets.
  ValueAddRef(difference);
  return difference;
}

const char16_t* NoResultText(int32_t tool, int32_t kind) {
  // Intersections come first because their tool numbers are a range, not a single value.
  if (tool >= TOOL_INTERSECTION) return u"No intersection point found";
  if (tool == TOOL_EXTREMUM)
    return kind == SEARCH_LINEAR ? u"No extremum found. Linear function?" : u"No minimum or maximum found";
  return kind == SEARCH_CONSTANT ? u"No root found. Constant function?" : u"No root found";
}

// ---- The state records of tables 3, 4 and 6 ----

void ResultState(CPlotModel* model, RecordStream* stream) {
  // Saving and loading both go through a local copy, so a failed read leaves the model's tool area
  // as it was.
  AnalysisState state = *Analysis(model);
  RecordStream::Transfer(stream, sizeof state, &state);
  if (stream->mode != STREAM_READ || RecordStreamFailed(*stream)) return;
  if (!BcdIsWellFormed(&state.result.value)) state.result.value = kBcdUndefined;  // a damaged record
  *Analysis(model) = state;
  ShowAnalysisResult(model);
}

void RestartSlope(CPlotModel* model) { StartSlope(model); }

void AreaState(CPlotModel* model, RecordStream* stream) {
  ItemChoiceToolState state = *ItemChoiceState(model);
  RecordStream::Transfer(stream, sizeof state, &state);
  // Whether the partner chooser is open is worked out only when writing, but the word is
  // transferred both ways to keep the record's layout the same.
  int32_t popup = 0;
  if (stream->mode != STREAM_READ) {
    Cwindow* open = OpenAbovePlot(model);
    popup = open && open == model->openSubFormWindow && model->openSubForm == PLOT_PARTNER_SUBFORM ? 1 : 0;
  }
  RecordStream::TransferWord(stream, &popup);
  if (stream->mode != STREAM_READ || RecordStreamFailed(*stream)) return;
  // A damaged record's marks are undefined.
  for (BcdReal* mark : {&state.startX, &state.endX})
    if (!BcdIsWellFormed(mark)) *mark = kBcdUndefined;
  // Replaying the marks moves the trace, so the present X is kept here and put back at the end.
  BcdReal last{};
  model->LastTracedX(&last);
  // Starting the tool makes both marks undefined. The saved values therefore wait in the local
  // state and are copied in afterwards.
  StartSignedArea(model);
  ItemChoiceToolState* now = ItemChoiceState(model);
  auto* caption = static_cast<CSignedAreaCaption*>(model->caption);
  if (!BcdIsUndefined(&state.startX)) {
    model->SetLastTracedX(state.startX, 0);
    if (model->mainSketch) model->mainSketch->TraceToCurrentX();
    now->startX = state.startX;
    now->flags = state.flags;
    caption->phase = AREA_TO;
  }
  if (popup == 1) {
    model->OpenSubForm(PLOT_PARTNER_SUBFORM, PLOT_SUBFORM_NO_ROW);
    return;
  }
  now->partner = state.partner;
  // Bit 2 of the flags is what SignedAreaOk sets with the second mark, so the area is computed
  // again only for a tool that had finished.
  if (!BcdIsUndefined(&state.startX) && (state.flags & 2) && !BcdIsUndefined(&state.endX)) {
    // SignedAreaOk takes the mark from the trace X, so the trace must stand on the saved end
    // first. The caption is already in the AREA_TO phase, which makes this call compute the area.
    model->SetLastTracedX(state.endX, 0);
    if (model->mainSketch) model->mainSketch->TraceToCurrentX();
    SignedAreaOk(model);
  }
  model->SetLastTracedX(last, 0);
  if (model->mainSketch) model->mainSketch->TraceToCurrentX();
}

void EndResult(CPlotModel* model) { model->ExitTool(); }

// ---- The "Fcn" menu ----

char16_t gFcnRow[40];
char16_t gIsectTitle[64];
char16_t gIsectRow[64];

// FcnRowText indexes these by action number, not by row, so their order must follow the actions.
const uint32_t kFcnTexts[6] = {1096, 1097, 1098, 1099, 1103, 1803};

const char16_t* FcnRowText(CChoose2*, int32_t index, int32_t) {
  CPlotModel* m = Model();
  const int32_t action = m ? FcnMenuAction(m, index) : index;
  const char16_t* text = action >= 0 && action < 6 ? GetLangString(kFcnTexts[action]) : u"";
  Utf16TextWriter sink;
  sink.Init(gFcnRow, 40);
  sink.AppendString(text);
  // The bullet marks the tangent option as switched on.
  if (action == FCN_TANGENT && m && m->tangentOption) sink.AppendString(u" \u2022");
  return gFcnRow;
}
// One item serves all rows: the text callback gets the row index and rebuilds gFcnRow, so a row's
// text lasts only until the next one is requested.
TChooseItem gFcnRowItem = [] {
  TChooseItem e;
  e.item = ITEM_TEXT;
  e.entryText = FcnRowText;
  return e;
}();
const TChooseItem kFcnChooser = [] {
  TChooseItem e;
  e.item = ITEM_LIST;
  e.getEntry = [](CChoose2*, int32_t) -> TChooseItem* { return &gFcnRowItem; };
  e.getCount = [](CChoose2*, const TChooseItem*) -> int32_t {
    CPlotModel* m = Model();
    return m ? FcnMenuItemCount(m) : 0;
  };
  return e;
}();
// A pick closes the chooser before the action runs (it may open another): the chooser is gone
// when this answers.
int32_t FcnChosen(CChoose2* chooser, int32_t code, intptr_t) {
  if (code != CHOOSE_PICK) return 1;
  // The selection has to be read before CloseChoosers, after which the chooser must not be used.
  const int32_t row = chooser->Selection();
  CloseChoosers(chooser);
  if (CPlotModel* m = Model()) RunFcnMenuAction(m, FcnMenuAction(m, row));
  return 0;
}
Cwindow* OpenFcnMenu(CPlotModel*, int32_t row) {
  return CreateMenuChooser(&kFcnChooser, 0, FcnChosen, row == PLOT_SUBFORM_NO_ROW ? 0 : row, nullptr, 0);
}

const char16_t* IsectTitle(CChoose2*, int32_t, int32_t) {
  Utf16TextWriter sink;
  sink.Init(gIsectTitle, 64);
  AppendWithCurrentItemName(&sink, Model(), TEXT_INTERSECTION_OF);
  return gIsectTitle;
}
// The traced curve is left out of the list, so rows from its position on are one behind: with
// curve 1 traced, rows 0, 1 and 2 mean curves 0, 2 and 3.
int32_t OtherCurve(CPlotModel* m, int32_t row) { return row >= m->CurrentItem() ? row + 1 : row; }
const char16_t* IsectRow(CChoose2*, int32_t index, int32_t) {
  Utf16TextWriter sink;
  sink.Init(gIsectRow, 64);
  if (CPlotModel* m = Model()) {
    const int32_t curve = OtherCurve(m, index);
    m->ItemName(curve, &sink);
    sink.AppendChar(u' ');
    sink.AppendString(m->ItemDefinitionText(curve));
  }
  return gIsectRow;
}
TChooseItem gIsectRowItem = [] {
  TChooseItem e;
  e.item = ITEM_TEXT;
  e.entryText = IsectRow;
  return e;
}();
const TChooseItem kIsectChooser = [] {
  TChooseItem e;
  e.item = ITEM_LIST | ITEM_HAS_TITLE;
  e.getEntry = [](CChoose2*, int32_t) -> TChooseItem* { return &gIsectRowItem; };
  e.getCount = [](CChoose2*, const TChooseItem*) -> int32_t {
    CPlotModel* m = Model();
    return m ? CurveCount(m) - 1 : 0;
  };
  e.text = IsectTitle;
  return e;
}();
int32_t IsectChosen(CChoose2* chooser, int32_t code, intptr_t) {
  if (code != CHOOSE_PICK) return 1;
  const int32_t row = chooser->Selection();
  CloseChoosers(chooser);
  // A row outside the list is ignored, since -1 would produce a tool number below
  // TOOL_INTERSECTION and start a different search.
  if (CPlotModel* m = Model())
    if (row >= 0 && row < CurveCount(m) - 1) RunAnalysisTool(m, TOOL_INTERSECTION + OtherCurve(m, row));
  return 0;
}
Cwindow* OpenIsectChooser(CPlotModel*, int32_t row) {
  return CreateMenuChooser(&kIsectChooser, 6, IsectChosen, row == PLOT_SUBFORM_NO_ROW ? -1 : row, nullptr, 0);
}

}  // namespace

const PlotSubForm kFcnSubForm{FCN_SUBFORM, nullptr, OpenFcnMenu};
const PlotSubForm kIntersectionSubForm{FCN_INTERSECTION_SUBFORM, nullptr, OpenIsectChooser};

// This is a typed view of the model's raw tool storage, not a copy: writes through it change the
// model, and anything else that writes toolArea changes this record.
AnalysisState* Analysis(CPlotModel* model) { return reinterpret_cast<AnalysisState*>(model->toolArea); }

void RunAnalysisTool(CPlotModel* model, int32_t tool) {
  // The expression comes with a reference that this function holds through the search and releases
  // afterwards.
  CalcValue* expression = SearchedExpression(model, tool);
  if (!expression) {
    FlashUiError();
    return;
  }
  BcdReal guess{};
  // The search starts from the trace X, so on a curve with several roots the cursor's position
  // influences which one is found.
  model->LastTracedX(&guess);
  AnalysisState state;
  state.tool = tool;
  SolveExpressionNear(&state.result, expression, tool == TOOL_EXTREMUM ? SEARCH_MODE_EXTREMUM : SEARCH_MODE_ROOT,
                      Variable(), guess);
  ValueRelease(expression);
  *Analysis(model) = state;
  ShowAnalysisResult(model);
}

void ShowAnalysisResult(CPlotModel* model) {
  // Works on a copy that is written back to the tool area after the caption is installed, so the
  // result survives whatever the calls in between do to that storage.
  const AnalysisState state = *Analysis(model);
  const int32_t kind = state.result.kind;
  CSolnCaption* caption = nullptr;
  uint32_t word = RESULT_WORD_ROOT;
  if (state.tool < TOOL_INTERSECTION) {
    if (kind == SEARCH_ROOT) caption = new CRootCaption(Place(RESULT_CAPTION_RECT), model, u"Root: ");
    if (kind == SEARCH_EXTREMUM) caption = new CWaypointCaption(Place(RESULT_CAPTION_RECT), model, u"Extremum:");
    if (kind == SEARCH_POLE) caption = new CRootCaption(Place(RESULT_CAPTION_RECT), model, u"Sign reversal: ");
    // The kind of point found picks the caption, but the tool picks the result word: a root search
    // that ends at an extremum shows "Extremum:" and still stores its x as the root.
    if (state.tool == TOOL_EXTREMUM) word = RESULT_WORD_EXTREMUM;
  } else if (kind == SEARCH_ROOT) {
    caption = new CWaypointCaption(Place(RESULT_CAPTION_RECT), model, u"Intersection:");
    word = RESULT_WORD_ISECT;
  }
  // No caption was chosen, so this kind is no result for the tool, as when an intersection search
  // ends at a pole. A message takes the wide placement and no result is stored.
  if (!caption) {
    Install(model, new CNoWaypointCaption(Place(MESSAGE_CAPTION_RECT), model, NoResultText(state.tool, kind)));
    model->modeHandler = &kPlotModeHandlers[MODE_RESULT];
    ShowKeys(&Keys().message);
    return;
  }
  const BcdReal x = state.result.value;
  caption->x = x;
  StoreAnalysisResult(word, x);
  model->SetTracing(1, 0);
  if (model->SetLastTracedX(x, 0) && model->mainSketch) model->mainSketch->TraceToCurrentX();
  // The search yields only x; y is the current curve's value there, which for an intersection is
  // the height on the traced curve.
  model->EvaluateItem(&caption->y, model->CurrentItem(), x, nullptr);
  Install(model, caption);
  *Analysis(model) = state;
  model->modeHandler = &kPlotModeHandlers[MODE_RESULT];
  ShowKeys(&Keys().result);
}

void StartSlope(CPlotModel* model) {
  // Nothing is computed here, because the caption works out the slope when it draws itself.
  Install(model, new CSlopeCaption(Place(MESSAGE_CAPTION_RECT), model));
  model->modeHandler = &kPlotModeHandlers[MODE_SLOPE];
  ShowKeys(&Keys().slope);
  model->SetTracing(1, 0);
}

void StartSignedArea(CPlotModel* model) {
  model->SetTracing(1, 0);
  Install(model, new CSignedAreaCaption(Place(AREA_MARK_CAPTION_RECT), model));
  model->modeHandler = &kPlotModeHandlers[MODE_AREA];
  StartItemChoiceTool(model, &Keys().area, false);
  ItemChoiceToolState* state = ItemChoiceState(model);
  // Undefined marks mean not yet set, which is how AreaState tells how far a saved tool had got.
  state->startX = kBcdUndefined;
  state->endX = kBcdUndefined;
}

// Each call moves the tool one phase on: the first stores the start mark, the second stores the
// end mark and computes the area, and a further one leaves the tool. With another caption on the
// plot it does nothing.
void SignedAreaOk(CPlotModel* model) {
  auto* caption = dynamic_cast<CSignedAreaCaption*>(model->caption);
  if (!caption) return;
  ItemChoiceToolState* state = ItemChoiceState(model);
  BcdReal x{};
  model->LastTracedX(&x);
  if (caption->phase == AREA_FROM) {
    state->startX = x;
    state->flags |= 1;
    // The shading starts with the mark's column.
    for (CSketch* w : {model->mainSketch, model->secondSketch}) {
      if (!w) continue;
      // Each sketch has its own pixel pair, because the same x falls on different columns of their
      // axes. Both ends begin at the mark's column.
      int32_t* pixels = w == model->secondSketch ? state->secondPixels : state->mainPixels;
      pixels[0] = pixels[1] = ValueToPixel(&w->xAxis, x);
      if (PlotTools().areaShade) PlotTools().areaShade(w);
    }
    caption->phase = AREA_TO;
    caption->MarkForRedraw();
    return;
  }
  if (caption->phase != AREA_TO) {
    model->ExitTool();
    return;
  }
  state->endX = x;
  state->flags |= 2;
  // The caption grows from 160 to 265 pixels wide, making room for the longer label and the value.
  caption->SetGeometryRect(MESSAGE_CAPTION_RECT);
  caption->phase = AREA_COMPUTING;
  caption->MarkForRedraw();
  if (model->mainSketch) model->mainSketch->MarkForRedraw();
  CalcValue* definition = CurrentItemWithPartner(model);
  // The return value is not needed: on failure the area is undefined, and the caption still moves
  // on to its result phase.
  FunctionSignedArea(model, definition, state->startX, state->endX, &caption->area);
  caption->phase = AREA_RESULT;
  caption->MarkForRedraw();
  ShowKeys(&Keys().message);
}

void ShowBillboard(CPlotModel* model, const char16_t* text) {
  // The instruction is shown with tracing off. The mode handler is left to the caller, and it
  // decides what the OK key does, since OkKey goes by that handler.
  model->SetTracing(0, 0);
  Install(model, new CBillboardCaption(Place(BILLBOARD_CAPTION_RECT), model, text));
  ShowKeys(&Keys().confirm);
}

void ToggleTangent(CPlotModel* model) {
  if (model->list.count == 0) {
    FlashUiError();
    return;
  }
  model->tangentOption = model->tangentOption ? 0 : 1;
  // Switching the tangent on also starts tracing; switching it off leaves tracing as it is.
  if (model->tangentOption) model->SetTracing(1, 1);
  for (CSketch* w : {model->mainSketch, model->secondSketch})
    if (w) w->DrawOverlay(1);
}

int32_t FcnMenuItemCount(const CPlotModel* model) { return CurveCount(model) >= 2 ? 6 : 5; }

int32_t FcnMenuAction(const CPlotModel* model, int32_t row) {
  if (row < 0 || row >= FcnMenuItemCount(model)) return -1;
  // With fewer than two curves action 1 is left out, so rows after the first move up by one: row 1
  // runs action 2 and row 4 runs action 5.
  return CurveCount(model) >= 2 || row == 0 ? row : row + 1;
}

void RunFcnMenuAction(CPlotModel* model, int32_t action) {
  switch (action) {
    case FCN_ROOT: RunAnalysisTool(model, TOOL_ROOT); break;
    case FCN_EXTREMUM: RunAnalysisTool(model, TOOL_EXTREMUM); break;
    case FCN_INTERSECTION: model->OpenSubForm(FCN_INTERSECTION_SUBFORM, PLOT_SUBFORM_NO_ROW); break;
    case FCN_SLOPE: StartSlope(model); break;
    case FCN_SIGNED_AREA: StartSignedArea(model); break;
    case FCN_TANGENT: ToggleTangent(model); break;
    // A row outside the menu arrives here as -1 and only flashes an error.
    default: FlashUiError(); break;
  }
}

namespace {

// Set from BeginDrawing to EndDrawing; its being non-null is also what PlottingCaptionShown
// reports.
CPlottingCaption* gPlotting = nullptr;
bool gCaptionWasVisible = false;

// While a picture is drawn: the model's caption hidden and the plotting caption over the row.
void BeginDrawing(CPlotModel* model) {
  // A nested begin must stop here. Otherwise the caption, already hidden, would be recorded as not
  // visible and never come back, and the first plotting caption would be lost.
  if (gPlotting) return;
  gCaptionWasVisible = model->caption && !(model->caption->flags & WINDOW_HIDDEN);
  if (gCaptionWasVisible) model->caption->Hide();
  if (Cmenu* bar = MenuBar()) bar->MarkForRedraw();
  gPlotting = new CPlottingCaption(Place(MESSAGE_CAPTION_RECT), model);
  gPlotting->Raise();
}

void EndDrawing(CPlotModel* model) {
  delete gPlotting;
  gPlotting = nullptr;
  if (Cmenu* bar = MenuBar()) bar->MarkForRedraw();
  // The model's caption returns only if BeginDrawing hid it and it still exists, so one that was
  // hidden before stays hidden.
  if (gCaptionWasVisible && model->caption) {
    model->caption->Reveal();
    model->caption->Show();
    model->caption->Paint();
  }
  gCaptionWasVisible = false;
}

}  // namespace

bool PlottingCaptionShown() { return gPlotting != nullptr; }

void InstallAnalysisTools() {
  InstallPlotDrawingNotice(PlotDrawingNotice{BeginDrawing, EndDrawing});
  // Starts from the operations already installed, so those not assigned below keep their present
  // functions.
  PlotToolOperations operations = PlotTools();
  operations.restartSlope = RestartSlope;
  operations.endResult = EndResult;
  operations.resultState = ResultState;
  operations.areaState = AreaState;
  operations.pressOk = [] {
    if (CPlotModel* m = Model()) SignedAreaOk(m);
  };
  InstallPlotToolOperations(operations);
}

}  // namespace Grapher
