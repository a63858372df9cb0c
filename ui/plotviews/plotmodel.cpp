/*
 * Runs a plot from opening to closing: it checks the setup's ranges, creates the windows, caption
 * and split-screen table, and passes tracing, tool and key actions on to them. StartPlot is the
 * way in; its early exits put up a curtain or hand over to autoscaling instead of creating
 * windows. The traced curve, the last x and the tracing bit live in gCalcState and outlast a
 * model, while the model holds the trace point, the function list and the current tool's handler
 * table. Keys arrive through PlotViewInputHook, which opening a model view or help takes away.
 * StreamState uses one sequence of calls for reading and writing, so that sequence is the record's
 * format.
 */
#include "ui/plotviews/plotmodel.h"

#include <cstring>

#include "core/calcstate.h"
#include "core/entry/clipboard.h"
#include "core/langtext.h"
#include "core/memory.h"
#include "core/plotwindow.h"
#include "core/programs/appinstance.h"
#include "core/textwriter.h"
#include "core/timers/timerlist.h"
#include "language/interpreter/evalcontext.h"
#include "language/interpreter/interpreter.h"
#include "language/namedreal.h"
#include "language/parser/parser.h"
#include "numbers/bcdcheck.h"
#include "numbers/errorobject.h"
#include "numbers/numbertext.h"
#include "numbers/valueconversions.h"
#include "numbers/vars.h"
#include "numbers/values.h"
#include "numbers/valuetree.h"
#include "ui/display/desktop.h"
#include "ui/choosers/chooser.h"
#include "ui/forms/dialog.h"
#include "ui/forms/formrecords.h"
#include "ui/forms/plotlabel.h"
#include "ui/services/uilinks.h"
#include "ui/menubar/menubar.h"
#include "ui/messagebox/messagebox.h"
#include "ui/plotviews/caption.h"
#include "ui/plotviews/curtain.h"
#include "ui/plotviews/curveevaluators.h"
#include "ui/plotviews/curvesamplers.h"
#include "ui/plotviews/gotoview.h"
#include "ui/plotviews/patwindow.h"
#include "ui/plotviews/plotmodehandlers.h"
#include "ui/plotviews/plotsubforms.h"
#include "ui/plotviews/plotmodelmenu.h"
#include "ui/plotviews/plottable.h"
#include "ui/windows/recordstream.h"

namespace Grapher {

// A table with its members at their defaults. CurrentModeHandler falls back on it while there is
// no main window, so its callers get a table and not null.
const PlotModeHandler kDefaultPlotModeHandler{};

namespace {

// While no builder is installed, RebuildList leaves the list empty and CheckPlottable then reports
// that there is nothing to plot.
PlotListBuilder gListBuilder = nullptr;

constexpr uint32_t KEY_HELP = 3, KEY_PLOT = 6, KEY_VIEWS = 9, KEY_ANIMATE = 30, KEY_REDRAW = 55, KEY_COPY = 60;
constexpr int32_t PLOT_STATE_TEXT_UNITS = 100;  // 99 characters

// The pattern of the strips between the views: 6 × 6, plain colour 1.
constexpr uint8_t kGapPattern[2 + 12] = {6, 6, 0x55, 0x05, 0x55, 0x05, 0x55, 0x05, 0x55, 0x05, 0x55, 0x05, 0x55, 0x05};

// Timer callback with the model as its argument. The answer is the delay until the next tick; an
// answer of 0 goes together with clearing model->timer, so that the model does not keep the handle
// of a timer that has ended.
uint32_t AnimationTick(int32_t, uintptr_t argument) {
  auto* model = reinterpret_cast<CPlotModel*>(argument);
  if (!model->mainSketch || !model->mainSketch->IsPictureValid()) {
    model->timer = 0;
    return 0;
  }
  const int32_t previous = model->phase;
  int32_t next = previous + model->phaseStep;
  // A step past the last phase restarts at 0, not at the remainder.
  model->phase = uint8_t(next > ANIMATION_LAST_PHASE ? 0 : next);
  // The windows get the phase just left, because model->phase already holds the new one.
  if (model->secondSketch) model->secondSketch->AnimationStep(previous);
  model->mainSketch->AnimationStep(previous);
  if ((model->animationFlags & ANIMATION_CAPTION) && model->caption) model->caption->OnAnimation();
  // Crosshair or caption animation moves one phase per ANIMATION_STEP_MS. Slow animation alone
  // moves three phases after three times that delay, so the phase advances at the same speed with
  // a third of the ticks. Without any of the bits the step is 0 and the timer ends.
  model->phaseStep = (model->animationFlags & (ANIMATION_CROSSHAIR | ANIMATION_CAPTION))   ? 1
                     : (model->animationFlags & ANIMATION_SLOW) ? 3
                                                                 : 0;
  if (model->phaseStep == 0) model->timer = 0;
  return uint32_t(model->phaseStep) * ANIMATION_STEP_MS;
}

}  // namespace

BitmapTemplate DesktopPlacement(const WindowGeometry& rect) {
  // The template holds the address of this pointer, not the desktop itself, so it must outlive the
  // call; each call refreshes it from gDesktop.
  static Cbitmap* parent = nullptr;
  parent = gDesktop;
  return BitmapTemplate{&parent, rect.x, rect.y, rect.width, rect.height};
}


// ---- The function list ----

int32_t PlotFunctionList::FunctionNumber(int32_t entry) const {
  // Two function numbers share a byte, the even slot in the low four bits. In a list of pairs
  // entry 5 is slot 2, so its number is the low half of byte 1; in a plain list it is slot 5, the
  // high half of byte 2.
  int32_t slot = entry >> PairShift();
  // A negative entry stays negative after the shift and is caught here, so it answers 0 instead of
  // reading before the array.
  if (slot < 0 || slot >= PLOT_LIST_CAPACITY) return 0;
  return (functionNumbers[slot >> 1] >> ((slot & 1) * 4)) & 0xF;
}

const char16_t* PlotFunctionList::EntryName(int32_t entry) const {
  if (!operations || entry < 0 || entry >= count) return nullptr;
  // In a list of pairs the low bit of the entry tells the halves apart. Without a halfName
  // operation both halves share the function's name.
  if (PairShift() && operations->halfName) return operations->halfName(FunctionNumber(entry), entry & 1);
  return operations->name ? operations->name(FunctionNumber(entry)) : nullptr;
}

// Answers 1 when the function was added. Both halves of a pair are fetched before anything is
// written, so a missing half or a full list leaves the list as it was.
int32_t PlotFunctionList::Add(int32_t function) {
  const int32_t need = 1 << PairShift();
  if (!operations || !operations->definition || count + need > capacity) return 0;
  CalcValue* halves[2] = {};
  for (int32_t h = 0; h < need; ++h) {
    halves[h] = operations->definition(function, h);
    if (!halves[h]) return 0;
  }
  const int32_t slot = count >> PairShift();
  uint8_t& byte = functionNumbers[slot >> 1];
  const int32_t shift = (slot & 1) * 4;
  // Replaces just this slot's four bits; the neighbour in the same byte must survive. Function 3
  // in slot 1 turns 0x02 into 0x32. Numbers above 15 do not fit.
  byte = uint8_t((byte & ~(0xF << shift)) | ((function & 0xF) << shift));
  for (int32_t h = 0; h < need; ++h) {
    ValueSlotSet(&definitions[count], CPlotModel::CompileDefinition(halves[h]));
    ++count;
  }
  return 1;
}

// Exchanges the definition alone; the entry keeps its function number, and an entry outside the
// list is ignored.
void PlotFunctionList::Replace(int32_t entry, CalcValue* definition) {
  if (entry < 0 || entry >= count) return;
  AssignValueRef(&definitions[entry], CPlotModel::CompileDefinition(definition));
}

int32_t PlotFunctionList::Store(int32_t entry, CalcValue* value) const {
  if (entry < 0 || entry >= count || !operations || !operations->store) return 0;
  // entry & PairShift() is the half: always 0 in a plain list, the entry's low bit in a list of
  // pairs. The call itself does not touch definitions[entry].
  return operations->store(FunctionNumber(entry), entry & PairShift(), value);
}

uint32_t PlotFunctionList::Colour(int32_t entry) const {
  return operations && operations->colour ? operations->colour(FunctionNumber(entry)) : 0;
}

void PlotFunctionList::SetStyle(int32_t entry, uint32_t style) const {
  if (operations && operations->setStyle) operations->setStyle(FunctionNumber(entry), entry & PairShift(), style);
}

void PlotFunctionList::Release() {
  // Goes over the whole array, not just count entries, and empties each slot, so a second Release
  // finds nothing left to drop. The function numbers may stay, as Add overwrites them slot by
  // slot.
  for (CalcValue*& d : definitions) {
    ValueSlotRelease(&d);
    d = nullptr;
  }
  ValueSlotRelease(&variable);
  variable = nullptr;
  count = 0;
}

uint16_t ItemColour15(uint32_t rgb) {
  // The input has red in its lowest byte, the result has red in its highest five bits, and each
  // channel loses its lower three bits. Pure red 0x0000FF becomes 0x7C00.
  uint32_t r = (rgb >> 3) & 0x1F, g = (rgb >> 11) & 0x1F, b = (rgb >> 19) & 0x1F;
  return uint16_t(r << 10 | g << 5 | b);
}

void InstallPlotListBuilder(PlotListBuilder builder) { gListBuilder = builder; }

// ---- Life ----

int32_t ClearPlotFlag(uint32_t* stateFlags) {
  if (!stateFlags) return 0;
  // The old state is the answer: when the bit was set, StartPlot forgets the remembered app and so
  // starts tracing afresh.
  int32_t old = (*stateFlags & PLOT_STATE_FLAG) ? 1 : 0;
  *stateFlags &= ~PLOT_STATE_FLAG;
  return old;
}

const char16_t* PlotModelLabelText(CPlotModel*, int32_t, int32_t) { return u""; }

CPlotModel::CPlotModel() {
  SetPlotModelTextOperation(PlotModelLabelText);
  // The mask lets just the slow bit through from the app's plot flags.
  animationFlags = uint8_t((PlotFlags() >> 5) & ANIMATION_SLOW);
  if (gCalcState) {
    // The pointer leads into the app that is current now and is used again in StartPlot and in the
    // destructor. That app must therefore outlive the model, and a later change of currentApp does
    // not move it.
    if (gCalcState->currentApp) stateFlags = &gCalcState->currentApp->flags;
    gCalcState->plotModel = this;
  }
}

// The derived class is already gone here, so virtual operations reached from these calls run
// CPlotModel's own versions. The tool and the view description are told first, while the windows
// still exist.
CPlotModel::~CPlotModel() {
  if (modeHandler && modeHandler->endTool) modeHandler->endTool(this);
  // From here on a key must not find its way into a model that is half taken down.
  if (gCalcState) gCalcState->plotInputHook = nullptr;
  if (viewDescription && viewDescription->leave) viewDescription->leave(this);
  if (Cmenu* bar = MenuBar()) {
    bar->accentCallback = nullptr;
    bar->PopKeySet(0);
  }
  if (gDesktop) gDesktop->paintHook = nullptr;
  // The read-outs ask the app's model, which is gone by now: the caption paints no more.
  if (caption) caption->flags |= WINDOW_HIDDEN;
  // Each pointer is emptied right after its delete, so code that runs during the later deletes
  // finds null instead of a freed window.
  delete overlay;
  overlay = nullptr;
  delete mainSketch;
  mainSketch = nullptr;
  delete patternWindow;
  patternWindow = nullptr;
  delete secondSketch;
  secondSketch = nullptr;
  delete table;
  table = nullptr;
  delete caption;
  caption = nullptr;
  // Another model may have registered itself in the meantime; its entry must stay.
  if (gCalcState && gCalcState->plotModel == this) gCalcState->plotModel = nullptr;
  if (gCalcState) gCalcState->traceWord &= ~TRACE_AUTOSCALE_REQUESTED;
  ClearPlotFlag(stateFlags);
  // The timer carries this model's address, so left armed it would call AnimationTick on freed
  // memory.
  if (gTimerList && timer) TimerList::KillAndClear(gTimerList, &timer);
  list.Release();
  for (CalcValue*& slot : valueSlots) ValueSlotRelease(&slot);
  ValueSlotRelease(&firstValue);
  ValueSlotRelease(&secondValue);
  ValueSlotRelease(&combinedDefinition);
  MemFree(definitionText);
}

uint32_t CPlotModel::PlotFlags() { return gCalcState ? PlotFlagsWord(gCalcState->currentApp) : 0; }

void CPlotModel::PlotSetupXRange(PlotRange* out) {
  *out = PlotRange{};
  // The app fills both ranges at once; y is taken here just to be dropped. Without a current app
  // the x range stays zero.
  PlotRange y{};
  if (gCalcState && gCalcState->currentApp)
    CAppInstance::GetPlotRange(gCalcState->currentApp, &out->min, &out->max, &y.min, &y.max);
}

void CPlotModel::PlotSetupXStep(BcdReal* out) {
  PlotRange x;
  PlotSetupXRange(&x);
  BcdReal width;
  BcdSubRound(&x.max, &x.min, &width);
  // The setup's width is divided into 318 steps: a range from -15.9 to 15.9 gives 31.8 / 318 =
  // 0.1.
  const BcdReal steps = IntToBcdValue(318);
  BcdDivRound(&width, &steps, out);
}

// ---- The virtual operations' base behaviour ----

void CPlotModel::IndependentValue(CalcValue** out) {
  const int32_t index = gCalcState ? FindUserVariable(gCalcState, IndependentVariable()) : -1;
  // A variable that does not exist gives null in the holder, not an error.
  ValueSlotSet(out, index >= 0 ? gCalcState->userVariables[index].value : nullptr);
}

void CPlotModel::StoreIndependent() {
  if (gCalcState) StoreNamedReal(IndependentVariable(), gCalcState->lastTracedX);
}

void CPlotModel::StoreTracePoint() {
  StoreNamedReal(u"X", traceX);
  StoreNamedReal(u"Y", traceY);
}

CBaseCaption* CPlotModel::CreateCaption(const BitmapTemplate& placement) { return new CCaption(placement, this); }

int32_t CPlotModel::CurrentItem() { return gCalcState ? gCalcState->tracedCurve : -1; }

// Answers 1 when the current item changed and 0 when it was already current. The index is stored
// without a range check, so callers must pass a valid one, as StepItem does.
int32_t CPlotModel::SelectItem(int32_t index) {
  if (!gCalcState || index == gCalcState->tracedCurve) return 0;
  // Stored before the pop-up is told, because the pop-up shows whatever item is current by then.
  gCalcState->tracedCurve = index;
  const PlotToolOperations& tools = PlotTools();
  if (modeHandler && modeHandler->index == MODE_DEFINITION_POPUP && tools.popupShowItem) tools.popupShowItem(this);
  if (caption) caption->MarkForRedraw();
  return 1;
}

int32_t CPlotModel::StepItem(int32_t delta) {
  // Counts functions, so a pair is one item.
  const int32_t items = list.count >> list.PairShift();
  if (items <= 0) return 0;
  int32_t current = CurrentItem();
  int32_t step = delta % items;
  // The second remainder brings negative sums back into range. With three items, going back from 0
  // gives -1, then 2; going forward from -1, when nothing is traced yet, gives 0.
  int32_t next = ((current + step) % items + items) % items;
  return SelectItem(next);
}

void CPlotModel::RebuildList(const void* descriptor, uint32_t checkBits) {
  CalcValue* variable = nullptr;
  // Fetched into a local holder because Release drops the list's own variable; the builder gets
  // this value, and the local reference is dropped after it.
  IndependentValue(&variable);
  list.Release();
  if (gListBuilder) gListBuilder(this, descriptor, checkBits, variable);
  ValueSlotRelease(&variable);
}

// Creates no windows and answers nothing: StartPlot calls it and then stops if an overlay is up.
void CPlotModel::CheckPlottable(uint32_t startFlags) {
  if (list.count == 0)
    ShowStartPlotCurtain(this, startFlags | 0x0C, GetLangString(NothingToPlotMessage()), nullptr);
}

// Answers the text number of the message to show, or 0 when the plot may start. A fault in x is
// reported before one in y.
uint32_t CPlotModel::ValidateSetup(uint32_t startFlags) {
  if (!gCalcState || !gCalcState->currentApp) return 0;
  const bool split = (startFlags & START_LAYOUT_MASK) != 0;
  PlotRange x, y;
  CAppInstance::GetPlotRange(gCalcState->currentApp, &x.min, &x.max, &y.min, &y.max);
  bool testX = true, testY = true;
  // A requested autoscale will replace the y range, so the present one is not tested; x is tested
  // unless the autoscale sets it too.
  if (gCalcState->traceWord & TRACE_AUTOSCALE_REQUESTED) {
    testY = false;
    testX = !AutoscaleSetsX();
  }
  if (testX)
    if (uint32_t text = CheckXRange(&x, split ? 1 : 0)) return text;
  return testY ? CheckYRange(&y, split ? 1 : 0) : 0;
}

const PlotSubForm* CPlotModel::SubForm(int32_t id) {
  // Sub-forms 1 and 4 are the tools'; 10 the split table's font size, 11 the views' chooser.
  if (id == kFontSizeSubForm.id) return &kFontSizeSubForm;
  return id == kViewsSubForm.id ? &kViewsSubForm : nullptr;
}

namespace {
// Null until installed; until then view 13 does not open.
const PlotModelView* gZoomFactorsView = nullptr;
PlotDrawingNotice gDrawingNotice;
}  // namespace

void InstallPlotDrawingNotice(const PlotDrawingNotice& notice) { gDrawingNotice = notice; }
const PlotDrawingNotice& PlotDrawingNotices() { return gDrawingNotice; }

void InstallZoomFactorsView(const PlotModelView* view) { gZoomFactorsView = view; }

const PlotModelView* CPlotModel::ModelView(int32_t id) {
  if (id == 14) return &kGoToView;
  if (id == 13) return gZoomFactorsView;  // the zoom's form, installed by the app framework
  return nullptr;  // 15 has no content of its own
}

uint32_t CPlotModel::DecorationFlags() {
  const uint32_t low = PlotFlags() & 0xF;
  // The low four bits appear twice, in the lower and in the upper half of the word, and bit 0 adds
  // a further flag to each half. Flags of 3 give 0x30003, then 0x130013, and on a split screen
  // 0x130053.
  uint32_t word = low | low << 16;
  if (low & 0x1) word |= 0x10 | 0x100000;
  if (IsSplit()) word |= 0x40;
  return word;
}

void CPlotModel::InitZoomMenu() {
  // Static because the record in toolArea keeps the array's address, not its contents.
  static const uint32_t kActions[3] = {11, 12, 13};
  const uint16_t entries = 3, trailing = 0;
  // The record has the count at byte 0, a second 16-bit number at byte 2 and the pointer at byte
  // 8. toolArea is shared with the zoom box and StartPlot's saved flags, so filling it destroys
  // what was there.
  const uint32_t* actions = kActions;
  std::memcpy(toolArea, &entries, 2);
  std::memcpy(toolArea + 2, &trailing, 2);
  std::memcpy(toolArea + 8, &actions, sizeof actions);
}

Utf16TextWriter* CPlotModel::ItemTitle(Utf16TextWriter* sink, int32_t index) { return ItemName(index, sink); }

// AutoscaleAction reads the first number as whether to offer a choice and the third as the number
// of entries in a group.
void CPlotModel::AutoscaleGrouping(int32_t out[3]) {
  out[0] = 1;
  out[1] = 10;
  out[2] = 1;
}

bool CPlotModel::ItemGridPosition(int32_t entry, int32_t* row, int32_t* column) {
  *row = 0;
  *column = list.FunctionNumber(entry);
  return true;
}

Utf16TextWriter* CPlotModel::ItemName(int32_t index, Utf16TextWriter* sink) {
  if (const char16_t* name = list.EntryName(index)) sink->AppendString(name);
  return sink;
}

void CPlotModel::LastTracedX(BcdReal* out) { *out = gCalcState ? gCalcState->lastTracedX : BcdReal{}; }

void CPlotModel::EvaluateItem(BcdReal* out, int32_t index, const BcdReal& x, CEvalContext* context) {
  (void)context;
  // The unsigned comparison also catches -1, so with no traced curve the result is zero and
  // nothing is evaluated.
  if (uint32_t(index) >= uint32_t(list.count)) {
    *out = BcdReal{};
    return;
  }
  // The definition refers to its variable by name, so x must be bound before the evaluation.
  BindIndependentVariable(IndependentVariable(), x);
  EvalHolder holder{};
  EvaluateInNewContext(out, &list.definitions[index], &holder);
  // The context exists just when the evaluation set it up, and is destroyed here in that case
  // alone.
  if (holder.initialised) CEvalContext::Destroy(&holder.context);
}

void CPlotModel::EvaluateCurrent(BcdReal* out) {
  BcdReal x{};
  LastTracedX(&x);
  EvaluateItem(out, CurrentItem(), x, nullptr);
}

void CPlotModel::SetTracing(int32_t on, int32_t showCaption) {
  if (!gCalcState) return;
  if (on)
    gCalcState->traceWord |= TRACE_ON;
  else
    gCalcState->traceWord &= ~TRACE_ON;
  if (mainSketch) {
    if (on)
      mainSketch->RetraceColumn();
    else
      mainSketch->CursorMoveTo(mainSketch->cursor.x, mainSketch->cursor.y, 1);
  }
  if (caption) caption->flags &= ~CAPTION_DEFINITIONS;
  // The definition pop-up does not survive a switch of tracing. With modeHandler empty, the
  // default table of the new trace state applies.
  if (modeHandler && modeHandler->index == MODE_DEFINITION_POPUP) {
    if (PlotTools().closePopup) PlotTools().closePopup(this);
    modeHandler = nullptr;
    ShowViewMenu();
  }
  // Comes last, so the caption and its soft keys replace the view menu that closing the pop-up may
  // have put up.
  if (showCaption) ShowCaption();
}

void CPlotModel::SaveState(RecordStream* stream) {
  RecordStream::Transfer(stream, sizeof(BcdReal), &traceX);
  RecordStream::Transfer(stream, sizeof(BcdReal), &traceY);
  // Of the animation bits just the crosshair's goes into the record; on reading, the slow and
  // caption bits keep their present state.
  uint8_t crosshair = CrosshairAnimated() ? 1 : 0;
  RecordStream::Transfer(stream, 1, &crosshair);
  if (stream->mode != STREAM_READ) return;
  // A damaged record leaves no trace point rather than one the engine cannot take.
  if (!BcdIsWellFormed(&traceX)) traceX = BcdReal{};
  if (!BcdIsWellFormed(&traceY)) traceY = BcdReal{};
  if (stream->cursor)
    animationFlags = uint8_t((animationFlags & ~ANIMATION_CROSSHAIR) | (crosshair ? ANIMATION_CROSSHAIR : 0));
}

// Gives " TR:2" while tracing and " TR:(2)" while not; with no traced curve the number is -1.
Utf16TextWriter* CPlotModel::AppendTraceTitle(Utf16TextWriter* sink) {
  const bool tracing = gCalcState && (gCalcState->traceWord & TRACE_ON);
  sink->AppendString(u" TR:");
  if (!tracing) sink->AppendChar(u'(');
  sink->WriteInt(CurrentItem());
  if (!tracing) sink->AppendChar(u')');
  return sink;
}

// ---- Opening and closing the plot ----

void CPlotModel::StartPlot(uint32_t startFlags) {
  // A range that fails the check ends the start: the old overlay is deleted before the curtain
  // with the message takes its place.
  if (uint32_t text = ValidateSetup(startFlags)) {
    EndOverlay(0, 0);
    overlay = new CMsgCurtain_PlotSetup(gDesktop, text);
    return;
  }
  if (gCalcState) {
    // Forgetting traceApp makes the comparison below fail for the same app too, so its trace state
    // is reset.
    if (ClearPlotFlag(stateFlags)) gCalcState->traceApp = nullptr;
    if (gCalcState->currentApp != gCalcState->traceApp) {
      gCalcState->traceApp = gCalcState->currentApp;
      // Another app's curve number, x and previous window mean nothing here, so tracing begins
      // with no curve chosen.
      gCalcState->tracedCurve = -1;
      gCalcState->traceWord |= TRACE_ROW_MASK;
      gCalcState->lastTracedX = BcdReal{};
      gCalcState->previousWindow = PlotRangePair{};
    }
  }
  if (!(startFlags & START_SKIP_PLOTTABLE)) {
    CheckPlottable(startFlags);
    if (overlay) return;
  }
  if (gCalcState && (gCalcState->traceWord & TRACE_AUTOSCALE_REQUESTED)) {
    // The flags are left in toolArea for the autoscale; this call creates no windows itself.
    std::memcpy(toolArea, &startFlags, sizeof startFlags);
    AutoscaleAction();
    return;
  }
  const uint32_t layout = startFlags & START_LAYOUT_MASK;
  CreatePlotWindows(layout);
  RecreateCaption();
  if (layout == START_LAYOUT_TABLE)
    ShowViewMenu();
  else
    ShowCaption();
  // Set after the windows and the caption exist, since the key actions work on them.
  if (gCalcState) gCalcState->plotInputHook = PlotViewInputHook;
  if (!mainSketch) return;
  mainSketch->UpdateTrace();
  // The flag covers both the restored cursor and the move to the traced x, and must be taken off
  // again before the window is used normally.
  mainSketch->flags |= SKETCH_RESTORING_CURSOR;
  mainSketch->RestoreCursor();
  if (gCalcState && (gCalcState->traceWord & TRACE_ON)) mainSketch->TraceToCurrentX();
  mainSketch->flags &= ~SKETCH_RESTORING_CURSOR;
  if (gDesktop) gDesktop->SetFocus(mainSketch);
  mainSketch->MarkForRedraw();
  if (secondSketch) secondSketch->MarkForRedraw();
  if (caption) caption->MarkForRedraw();
  // The split table follows the trace: tracing is switched on for it, unless nothing is traced
  // and nothing is plotted.
  if (table && gCalcState && ((gCalcState->traceWord & TRACE_ON) || list.count != 0)) {
    // Called without showing the caption, so the view menu of the table layout stays up.
    if (!(gCalcState->traceWord & TRACE_ON)) SetTracing(1, 0);
    table->SetFirstColumn();
    table->FollowCursor(0);
  }
}

void CPlotModel::CreatePlotWindows(uint32_t layout) {
  // The pointers filled here tell the layouts apart later: secondSketch means two plots, table the
  // split table, neither the full screen. Old windows are not deleted here, so the pointers must
  // be empty on entry.
  if (layout == START_LAYOUT_TWO_PLOTS) {
    mainSketch = CreateSketch(SketchRect(DesktopPlacement(PLOT_LEFT_RECT), SKETCH_SPLIT));
    secondSketch = CreateSketch(SketchRect(DesktopPlacement(PLOT_RIGHT_RECT), SKETCH_SPLIT | SKETCH_SPLIT_RIGHT));
    patternWindow = new CPatWindow(DesktopPlacement(PLOT_GAP_RECT), kGapPattern, 0);
  } else if (layout == START_LAYOUT_TABLE) {
    mainSketch = CreateSketch(SketchRect(DesktopPlacement(PLOT_LEFT_RECT), SKETCH_SPLIT));
    table = CreateTable(DesktopPlacement(PLOT_TABLE_RECT));
    patternWindow = new CPatWindow(DesktopPlacement(PLOT_TABLE_GAP_RECT), kGapPattern, 0);
  } else {
    mainSketch = CreateSketch(SketchRect(DesktopPlacement(PLOT_FULL_RECT), 0));
  }
}

// Answers 1 when the window was refused or there is nothing to apply it to, 2 when the main window
// took it and 3 when the second one did.
int32_t CPlotModel::ApplyPlotWindow(const PlotRangePair& window, uint32_t cursorFlags) {
  const int32_t split = IsSplit() ? 1 : 0;
  // The ranges must be finite before their limits are checked; faults in x and y show the same
  // message.
  if (!PairFinite(&window.x) || !PairFinite(&window.y) || CheckXRange(&window.x, split) != 0 ||
      CheckYRange(&window.y, split) != 0) {
    ShowModelMessage(0, RANGE_TEXT_X_RESOLUTION);
    return 1;
  }
  // With two plots the right one changes and the left keeps its range, so both can be compared;
  // CopySecondWindowAction then carries the new range over.
  CSketch* target = secondSketch ? secondSketch : mainSketch;
  if (!target) return 1;
  target->SetRange(PlotWindowRecord{window, cursorFlags});
  // The split-screen table follows the new window once it has a cursor of its own.
  return secondSketch ? 3 : 2;
}

Cwindow* CPlotModel::OpenModelView(int32_t id) {
  const PlotModelView* view = ModelView(id);
  // Tested before anything is closed, so an unknown view leaves the plot and its input hook as
  // they are.
  if (!view || !view->create) return nullptr;
  CloseOverlays();
  // While the view is open, its keys must not be taken as plot keys.
  if (gCalcState) gCalcState->plotInputHook = nullptr;
  Cwindow* window = view->create(this);
  if (window && gDesktop) gDesktop->SetFocus(window);
  return window;
}

Cwindow* CPlotModel::OpenSubForm(int32_t id, int32_t row) {
  const PlotSubForm* form = SubForm(id);
  // The accepts test is optional; a form without one opens whenever it has an open operation.
  if (!form || !form->open || (form->accepts && !form->accepts(this))) {
    FlashUiError();
    return nullptr;
  }
  CloseOverlays();
  Cwindow* chooser = form->open(this, row);
  // The number and the window are recorded together, because StreamState saves a chooser when it
  // is this very window and has a valid number.
  openSubForm = chooser ? id : 0;
  openSubFormWindow = chooser;
  return chooser;
}

void CPlotModel::ShowModelMessage(uint32_t titleId, uint32_t textId) {
  CloseOverlays();
  if (titleId)
    ShowMessageBoxTitled(titleId, textId, nullptr, nullptr, 0);
  else
    ShowMessageBox(textId, nullptr, nullptr, 0);
}

// The model owns the caption. The old one is deleted unless the same pointer comes back, and null
// leaves the model without a caption.
void CPlotModel::SetCaption(CBaseCaption* newCaption) {
  if (caption != newCaption) delete caption;
  caption = newCaption;
  if (caption) caption->Reveal();
}

// The new caption is built while the old one still exists; SetCaption deletes the old one after
// that.
void CPlotModel::RecreateCaption() { SetCaption(CreateCaption(DesktopPlacement(PLOT_CAPTION_RECT))); }

void CPlotModel::ShowViewMenu() {
  if (caption) {
    caption->flags &= ~CAPTION_DEFINITIONS;
    // Hidden, not deleted, so ShowCaption can bring it back.
    caption->Hide();
  }
  if (Cmenu* bar = MenuBar(); bar && viewMenu) bar->SetKeySet(viewMenu, 0);
}

void CPlotModel::ShowCaption() {
  if (!caption) return;
  caption->Reveal();
  caption->Raise();
  if (Cmenu* bar = MenuBar()) bar->SetKeySet(DefaultCaptionSoftKeys(), 0);
}

// Brings the plot to rest before a form, a chooser, a message or help covers it: the pattern
// strip, crosshair and overlay drawings are taken off and the caption is suspended.
void CPlotModel::CloseOverlays() {
  if (patternWindow) patternWindow->Hide();
  for (CSketch* window : {secondSketch, mainSketch}) {
    if (!window) continue;
    window->PaintPlot();
    if (!window->IsPictureValid()) window->HideCursor();
    if (CrosshairAnimated()) window->ShowCrosshair(0);
    if (WantsOverlay()) window->DrawOverlay(0);
  }
  if (caption) SuspendCaption(caption);
}

const PlotModeHandler* CPlotModel::CurrentModeHandler() const {
  // Without a tool, the default table of the trace state (free cursor, trace, trace with table).
  if (modeHandler) return modeHandler;
  // The result is used without a null test, for example in StreamState, so this must not answer
  // null.
  return mainSketch ? DefaultModeHandler(mainSketch) : &kDefaultPlotModeHandler;
}

void CPlotModel::SetTracePointValues(const BcdReal& x, const BcdReal& y, CSketch* window, int32_t notify) {
  // Stored first, because the table and the windows told below work from the model's trace point.
  traceX = x;
  traceY = y;
  if (notify) PublishTrace();
  if (notify && table) table->FollowCursor(0);
  // The window passed in is the one that already shows the point, so it is left out; with null
  // both are redrawn.
  for (CSketch* other : {mainSketch, secondSketch})
    if (other && other != window) other->MarkForRedraw();
  if (caption) caption->MarkForRedraw();
}

// A value the model does not accept leaves the last x unchanged and answers 0; the error flash is
// the caller's choice.
int32_t CPlotModel::SetLastTracedX(const BcdReal& value, int32_t flash) {
  if (AcceptsValue(value)) {
    if (gCalcState) gCalcState->lastTracedX = value;
    return 1;
  }
  if (flash) FlashUiError();
  return 0;
}

void CPlotModel::RestartAnimation() {
  if (!gTimerList) return;
  // Drops a running timer first, so that two never advance the phase at once.
  if (timer) TimerList::KillAndClear(gTimerList, &timer);
  if (animationFlags == 0) return;
  phaseStep = (animationFlags & (ANIMATION_CROSSHAIR | ANIMATION_CAPTION)) ? 1 : 3;
  // The first tick comes almost at once; after that AnimationTick's answer sets the pace.
  timer = TimerList::Arm(gTimerList, 1, AnimationTick, reinterpret_cast<uintptr_t>(this));
}

void CPlotModel::ToggleAnimation() {
  animationFlags ^= ANIMATION_CROSSHAIR;
  // SetBlink takes the opposite sense: 1 when the crosshair is no longer animated.
  const int32_t off = CrosshairAnimated() ? 0 : 1;
  for (CSketch* window : {mainSketch, secondSketch})
    if (window) window->SetBlink(off);
  RestartAnimation();
}

void CPlotModel::ExitTool() {
  // Emptied before the caption is made anew, so the trace state's default table applies from here
  // on. The tool's endTool is not called.
  modeHandler = nullptr;
  RecreateCaption();
  ShowViewMenu();
  // The split-screen table follows the trace, so tracing is switched on again when there is
  // something to trace.
  if (table && list.count > 0) SetTracing(1, 0);
}

void CPlotModel::CancelTool() {
  // The tool area holds box records only while the box zoom is the tool; another tool's state
  // there would draw a box of whatever its bytes say.
  if (modeHandler == &kPlotModeHandlers[MODE_BOX_ZOOM]) {
    // The box is taken off while toolArea still holds it; ExitTool afterwards gives up the tool.
    auto* box = reinterpret_cast<ZoomBox*>(toolArea);
    for (CSketch* window : {mainSketch, secondSketch})
      if (window) window->ShowBox(0, box);
  }
  ExitTool();
}

void CPlotModel::CursorColours(uint16_t* background, uint16_t* foreground, uint32_t* flagWord) {
  // Setting 1 keeps a white foreground. Setting 2 swaps the two colours from phase 3 on, so phases
  // 0 to 2 look normal; a slow step goes straight from 0 to 3 and swaps them in one tick. The
  // remaining settings do not change with the phase.
  const uint32_t setting = (PlotFlags() >> 4) & 0x3;
  const uint16_t theme = GetThemeColor(), label = DesktopThemeColour(305);
  if (setting == 1) {
    *background = theme;
    *foreground = 0xFFFF;
  } else if (setting == 2 && phase >= 3) {
    *background = label;
    *foreground = theme;
  } else {
    *background = theme;
    *foreground = label;
  }
  *flagWord = 0x80000000u;
}

Utf16TextWriter* CPlotModel::OtherItemTitle(Utf16TextWriter* sink, int32_t n) {
  const int32_t items = list.count >> list.PairShift();
  // n counts the items without the current one. With item 1 current, n of 0, 1 and 2 mean items 0,
  // 2 and 3; if there are just three items, the last is out of range and stands for the x axis.
  int32_t index = n >= CurrentItem() ? n + 1 : n;
  if (uint32_t(index) >= uint32_t(items)) {
    sink->AppendString(GetLangString(PLOT_TEXT_X_AXIS));
    return sink;
  }
  ItemName(index, sink);
  sink->AppendChar(u' ');
  sink->AppendString(ItemDefinitionText(index));
  return sink;
}

void CPlotModel::ItemStyle(uint32_t style) {
  list.SetStyle(CurrentItem(), style);
  for (CSketch* window : {mainSketch, secondSketch})
    if (window) window->RefreshColours();
}

void CPlotModel::ShowBoxOnWindows(int32_t on) {
  // toolArea must hold box records when this is called; its bytes are used as they are.
  auto* box = reinterpret_cast<ZoomBox*>(toolArea);
  for (CSketch* window : {mainSketch, secondSketch})
    if (window) window->ShowBox(on, box);
}

void CPlotModel::RefreshCaptionItem() {
  const int32_t index = CurrentItem();
  if (uint32_t(index) >= uint32_t(list.count) || !caption) return;
  // The choice state gets the last x before the caption is told, so the caption's update finds it
  // there.
  if (gCalcState) ItemChoiceState(this)->tracedX = gCalcState->lastTracedX;
  caption->OnValueChanged(CurrentItemWithPartner(this));
}

// Add and Replace pass definitions through here. It answers the same object and takes no
// reference, so the caller's reference count is not changed.
CalcValue* CPlotModel::CompileDefinition(CalcValue* definition) {
  // The names stay as they are: the evaluator binds X and Y by name.
  return definition;
}

void CPlotModel::TraceXRange(PlotRange* out) {
  if (mainSketch)
    mainSketch->XRange(out);
  else
    SetupXRange(out);
}

void CPlotModel::TraceXStep(BcdReal* out) {
  if (mainSketch)
    mainSketch->XStep(out);
  else
    SetupXStep(out);
}

const char16_t* CPlotModel::ItemDefinitionText(int32_t n) {
  // The text belongs to the model and is freed by the next call, so a caller must use or copy it
  // at once. The empty text answered on failure is a constant and is not stored.
  MemFree(definitionText);
  definitionText = nullptr;
  if (uint32_t(n) >= uint32_t(list.count) || !list.operations || !list.operations->definition) return u"";
  CalcValue* definition = list.operations->definition(list.FunctionNumber(n), n & list.PairShift());
  if (definition) definitionText = ValueToShortText(definition);
  return definitionText ? definitionText : u"";
}

void CPlotModel::GoToPoint(const BcdReal& x, const BcdReal& y) {
  if (BcdIsUndefined(&x) || BcdIsUndefined(&y)) return;
  // While tracing, the point goes to the current mode's tap handler as if it had been tapped; a
  // mode without one does nothing. Otherwise just the point is set, without publishing it.
  if (gCalcState && (gCalcState->traceWord & TRACE_ON) && mainSketch) {
    TapPoint point;
    point.x = x;
    point.y = y;
    mainSketch->PointPixels(x, y, &point.column, &point.row);
    if (const auto* handler = CurrentModeHandler(); handler->tap) handler->tap(mainSketch, &point);
    return;
  }
  SetTracePointValues(x, y, nullptr, 0);
}

// Answers 1 when the holder received a new value. Text that does not parse or that evaluates to an
// error leaves the holder's old value in place.
int32_t CPlotModel::ParseValueInto(CalcValue** holder, const char16_t* text) {
  CalcValue* parsed = ParseText(text, nullptr, nullptr, nullptr, nullptr, 0);
  if (!parsed) return 0;
  // This reference keeps the parsed object alive through the evaluation, whose result may be that
  // same object.
  ValueAddRef(parsed);
  CalcValue* result = EvaluateObject(parsed);
  int32_t stored = 0;
  if (result && !ValueIsError(result)) {
    AssignValueRef(holder, result);
    stored = 1;
  } else if (result && result != parsed) {
    // Taking a reference and dropping it frees an error object that nothing else holds. If the
    // result is the parsed object, the release below deals with it.
    ValueAddRef(result);
    ValueRelease(result);
  }
  ValueRelease(parsed);
  return stored;
}

void CPlotModel::ParseValueOrEmpty(CalcValue** holder, const char16_t* text) {
  // Emptied first, so a failed parse leaves the empty value instead of the old one.
  AssignValueRef(holder, EmptyValue());
  ParseValueInto(holder, text);
}

void CPlotModel::ValueFromReal(CalcValue** holder, const BcdReal& real) { AssignValueRef(holder, BcdToObject(&real, 0, 1)); }

// Answers 1 for a key that was used up and 0 for one that is left to others.
int32_t CPlotModel::ModelKeys(WindowEvent* event) {
  if (!event) return 0;
  const uint32_t key = EventKeyCode(*event);
  if (key == KEY_HELP) {
    CloseOverlays();
    if (gCalcState) gCalcState->plotInputHook = nullptr;
    if (mainSketch) Cwindow::ShowHelp(mainSketch);
    return 1;
  }
  // On an unsplit screen the key resumes a drawing that was interrupted or still waits to be
  // cleared. Otherwise it is used up without effect, so a finished picture is not drawn again. On
  // a split screen it is passed on.
  if (key == KEY_PLOT && !IsSplit() && mainSketch) {
    if (mainSketch->flags & (SKETCH_CLEAR_BEFORE_PAINT | SKETCH_DRAWING_BROKEN)) {
      mainSketch->CursorMoveTo(mainSketch->cursor.x, mainSketch->cursor.y, 0);
      mainSketch->MarkForRedraw();
    }
    return 1;
  }
  if (key == KEY_VIEWS) {
    OpenSubForm(11, 6);
    return 1;
  }
  if (key == KEY_ANIMATE) {
    ToggleAnimation();
    return 1;
  }
  if (key == KEY_REDRAW) {
    if (mainSketch) mainSketch->ClearPicture();
    return 1;
  }
  if (key == KEY_COPY) {
    char16_t text[PLOT_STATE_TEXT_UNITS];
    Utf16TextWriter sink;
    sink.Init(text, PLOT_STATE_TEXT_UNITS);
    PlotStateText(&sink);
    if (gCalcState) ClipboardSetText(gCalcState, text, 0, 0);
    return 1;
  }
  return 0;
}

// Starts with a plus sign per plot window and a number sign for the table, so one window with a
// table and two entries begins "+# #EQ:2 V:".
void CPlotModel::PlotStateText(Utf16TextWriter* sink) {
  for (CSketch* window : {mainSketch, secondSketch})
    if (window) sink->AppendChar(u'+');
  if (table) sink->AppendChar(u'#');
  sink->AppendString(u" #EQ:");
  sink->WriteInt(list.count);
  sink->AppendString(u" V:");
  PlotRange range;
  TraceXRange(&range);
  char16_t text[40];
  // The buffer is used again for the upper limit, so the lower one must be appended first. A
  // question mark stands for a limit that could not be formatted.
  sink->AppendString(gCalcState && CalcState::FormatReal(gCalcState, &range.min, text, 40) ? text : u"?");
  sink->AppendChar(u',');
  sink->AppendString(gCalcState && CalcState::FormatReal(gCalcState, &range.max, text, 40) ? text : u"?");
  AppendTraceTitle(sink);
  if (mainSketch) {
    sink->AppendString(u" /PRI/ ");
    mainSketch->DebugDump(sink);
  }
  if (secondSketch) {
    sink->AppendString(u" /SEC/ ");
    secondSketch->DebugDump(sink);
  }
  if (table) {
    sink->AppendString(u" /TBL/ ");
    char16_t title[52] = {};
    if (table->view) Cwindow::GetTitleText(table->view, title, 52);
    sink->AppendString(title);
  }
  if (caption && !(caption->flags & WINDOW_HIDDEN)) {
    sink->AppendString(u" /CAP/ ");
    caption->DrawContent(sink);
  } else {
    sink->AppendString(u" /MENUS/");
  }
}

void CPlotModel::DrawItem(PlotTarget* target, int32_t index) {
  if (uint32_t(index) >= uint32_t(list.count)) return;
  FunctionEvaluator evaluator(list.definitions[index], IndependentVariable());
  // Bits 6 and 7 of the plot flags choose the sampling: 0 is adaptive, the others use a fixed
  // step. Flags of 0x40 give method 1, which differs from 2 and 3 just in the last argument.
  const uint32_t method = (PlotFlags() >> 6) & 0x3;
  if (method == 0) {
    SampleAdaptiveByPixels(target, &evaluator, 1, 4);
  } else {
    // One sample per pixel column: the window's own step keeps t on the columns.
    SampleColumns(target, &evaluator, target->Step(), method == 1);
  }
}

void CPlotModel::AutoscaleAction() {
  int32_t grouping[3];
  AutoscaleGrouping(grouping);
  // Asks which group to scale when there is more than one and the model has sub-form 4. This
  // class's SubForm does not know 4, so without an override the autoscale runs directly.
  if (grouping[0] != 0 && list.count > grouping[2] && SubForm(4)) {
    // The chooser opens on the current item's group: with three entries per group, entry 5 gives
    // row 1.
    OpenSubForm(4, (CurrentItem() < list.count ? CurrentItem() : list.count) / (grouping[2] ? grouping[2] : 1));
    return;
  }
  RunAutoscale(-1);
}

void CPlotModel::OpenView15Action() {
  if (caption) caption->Hide();
  if (!OpenModelView(15)) FlashUiError();
}

void CPlotModel::OpenGoToAction() {
  if (!OpenModelView(14)) FlashUiError();
}

void CPlotModel::CopySecondWindowAction() {
  if (!secondSketch || !mainSketch) {
    FlashUiError();
    return;
  }
  PlotWindowRecord record;
  secondSketch->BothWindows(&record.window);
  record.flags = RANGE_FORGET_PREVIOUS;
  mainSketch->SetRange(record);
}

// Results above 12 are model views and the rest are sub-forms. Choosing the sub-form that is
// already open does not open it again.
void CPlotModel::DispatchChooserResult(int32_t result, int32_t openId) {
  if (result > 12) {
    if (!OpenModelView(result)) FlashUiError();
  } else if (result != openId) {
    OpenSubForm(result, 6);
  }
}

void CPlotModel::EndOverlay(int32_t a, int32_t b) {
  (void)a, (void)b;
  if (!overlay) return;
  Cwindow* old = overlay;
  // Cleared before the delete, so code run by the overlay's destructor no longer finds it in the
  // model.
  overlay = nullptr;
  delete old;
}

// ---- The plot view's state ----

namespace {

// These bits make up the record's first byte; a main window with a table is 0xA.
constexpr uint8_t CONFIG_CURTAIN = 0x1, CONFIG_MAIN = 0x2, CONFIG_SECOND = 0x4, CONFIG_TABLE = 0x8;

uint8_t Configuration(CPlotModel* model) {
  // An overlay that is not a message curtain does not count, and a null overlay gives a null cast.
  return uint8_t((dynamic_cast<CMsgCurtain*>(model->overlay) ? CONFIG_CURTAIN : 0) |
                 (model->mainSketch ? CONFIG_MAIN : 0) | (model->secondSketch ? CONFIG_SECOND : 0) |
                 (model->table ? CONFIG_TABLE : 0));
}

}  // namespace

void CPlotModel::StreamState(RecordStream* stream) {
  const bool reading = stream->mode == STREAM_READ;
  const uint8_t now = Configuration(this);
  // In writing, this goes out as it is; in reading, the record's byte replaces it.
  uint8_t stored = now;
  RecordStream::Transfer(stream, 1, &stored);
  if (reading) {
    if (RecordStreamFailed(*stream)) return;
    // The record was made without a curtain, so one that is up now must be dismissed first. If it
    // refuses, nothing more is read.
    if (!(stored & CONFIG_CURTAIN)) {
      if (auto* curtain = dynamic_cast<CMsgCurtain*>(overlay)) {
        if (!curtain->OnDismiss()) return;
        EndOverlay(0, 0);
      }
    }
    // Asked again, since dismissing the curtain may have changed what is open. The rest of the
    // record depends on which windows exist, so a different layout would put bytes into the wrong
    // fields.
    if (Configuration(this) != stored) return;
  }
  SaveState(stream);
  if (mainSketch) mainSketch->SaveState(stream);
  if (secondSketch) secondSketch->SaveState(stream);
  // The split-screen table's own state comes with its view.
  const PlotModeHandler* handler = CurrentModeHandler();
  uint8_t tool = handler->index;
  RecordStream::Transfer(stream, 1, &tool);
  // The number comes from the record and is used as an index, so it is checked against the table
  // count first.
  if (reading && !RecordStreamFailed(*stream) && tool < PLOT_MODE_COUNT) {
    // A tool's table comes back with its view; 0-2 are the trace state's own defaults.
    modeHandler = tool > MODE_TRACE_TABLE ? &kPlotModeHandlers[tool] : nullptr;
    // Taken again so that the tool's own bytes are read by the table just restored, not by the one
    // active before.
    handler = CurrentModeHandler();
  }
  if (handler->streamState) handler->streamState(this, stream);
  if (caption) caption->StreamState(stream);
  if (table) table->StreamState(stream);

  // In writing, the open form or chooser gives the id; in reading, the id comes from the record.
  Cwindow* open = reading ? nullptr : OpenAbovePlot(this);
  uint8_t id = 0, row = PLOT_SUBFORM_NO_ROW;
  auto* dialog = dynamic_cast<Cdialog*>(open);
  auto* chooser = dynamic_cast<CChoose2*>(open);
  if (dialog) {
    int32_t kind = OpenFormKind(dialog->page);
    if (kind == 0 && IsGoToForm(dialog->page)) kind = 14;
    // Just the zoom's form and the go-to form are recorded; another dialog leaves the id at 0.
    if (kind >= 13 && kind <= 14) id = uint8_t(kind);
  } else if (chooser && chooser == openSubFormWindow && openSubForm > 0 && openSubForm < 13) {
    id = uint8_t(openSubForm);
    // A row from 0 to 254 fits the byte; otherwise the value for no row stays.
    if (chooser->Selection() >= 0 && chooser->Selection() < 255) row = uint8_t(chooser->Selection());
  }
  RecordStream::Transfer(stream, 1, &id);
  // The row byte exists for sub-forms alone. Both directions test the id the same way, or the
  // bytes after it would shift.
  if (id != 0 && id < 13) RecordStream::Transfer(stream, 1, &row);
  if (reading && !RecordStreamFailed(*stream)) {
    if (id > 12) {
      // An id this model does not know (another firmware's record) opens nothing.
      if (ModelView(id)) dialog = dynamic_cast<Cdialog*>(OpenModelView(id));
    } else if (id != 0) {
      // A chooser that is already open with this id is used again instead of being opened a second
      // time.
      Cwindow* already = OpenAbovePlot(this);
      if (already && already == openSubFormWindow && openSubForm == id)
        chooser = dynamic_cast<CChoose2*>(already);
      else if (SubForm(id))
        chooser = dynamic_cast<CChoose2*>(OpenSubForm(id, row));
    }
  }
  // The chooser or dialog keeps its own state after the id.
  if (id > 12 && dialog)
    dialog->SerializeState(stream);
  else if (id != 0 && id < 13 && chooser)
    chooser->ExchangeState(stream);
  if (reading && !RecordStreamFailed(*stream)) {
    // With nothing above the plot and the focus on the main window, the caption's suspension is
    // lifted; it reappears if it was visible before.
    if (id == 0 && caption && gDesktop && gDesktop->GetFocus(0) == mainSketch) {
      const uint32_t was = caption->flags;
      caption->flags &= ~CAPTION_SUSPENDED;
      if ((was & CAPTION_SUSPENDED) && (was & CAPTION_WAS_VISIBLE)) caption->Reveal();
    }
    // Redraws the caption and the second window with the restored point. Without notifying, so
    // reading a state does not publish the trace or move the table.
    if (caption) SetTracePointValues(traceX, traceY, mainSketch, 0);
  }
}

// ---- The input hook ----

int32_t PlotViewInputHook(Cwindow* window, WindowEvent* event) {
  (void)window;
  CPlotModel* model = gCalcState ? gCalcState->plotModel : nullptr;
  // Events that are not keys, and keys that arrive without a model, answer 0 and are left to the
  // window.
  if (!model || !event || event->type != EVENT_KEY) return 0;
  return model->ModelKeys(event);
}

int32_t CPlotModel::OpenFormKind(const FormPage* page) {
  // The comparison goes by the first page, so a form is recognised whichever of its pages is
  // showing. An answer of 0 means none of the known kinds.
  const FormPage* first = FormFirstPage(page);
  if (!first) return 0;
  for (int32_t kind = PLOT_FORM_FIRST_KIND; kind <= PLOT_FORM_LAST_KIND; ++kind) {
    const FormPage* own = FormDescription(kind);
    if (own && FormPageMatch(first, own)) return kind;
  }
  return 0;
}

}  // namespace Grapher

// Follows the links back to the start; null in gives null out.
const FormPage* FormFirstPage(const FormPage* page) {
  while (page && page->previousPage) page = page->previousPage;
  return page;
}

// Two page records count as the same form when both handlers agree, whatever their addresses.
// Neither may be null.
int32_t FormPageMatch(const FormPage* a, const FormPage* b) {
  return a->close == b->close && a->event == b->event ? 1 : 0;
}
