/*
 * Turns the Solve app's single checked equation into a plot list and supplies the texts, caption
 * and soft keys around it. RebuildList compiles each side into its own list slot, and the naming
 * and autoscale methods use TwoSides to tell an equation from a lone expression. The callbacks in
 * kSides forward to the app's equation descriptor and pass on only the entry number, so both
 * curves get the same colour, name and text. InstallSolvePlotModel creates the model's base first
 * and then hands the model to Grapher.
 */
#include "apps/graphing/solveapp/solveplotmodel.h"

#include "apps/framework/equationtemplate.h"
#include "apps/framework/plot/analysiscaptions.h"
#include "apps/framework/viewhooks.h"
#include "apps/graphing/solveapp/solveequations.h"
#include "apps/graphing/solveapp/solvenumview.h"
#include "core/calcstate.h"
#include "core/langtext.h"
#include "core/programs/appinstance.h"
#include "core/textwriter.h"
#include "numbers/values.h"
#include "numbers/valuetree.h"
#include "ui/menubar/softkeys.h"

namespace solveapp {

namespace {

constexpr char16_t NO_BREAK_SPACE = u'\u00A0';

// The two sides share the equation's slot: its colour, name and text.
const DefinitionDescriptor* Descriptor() { return EquationDescriptor(SOLVE_APP_INDEX); }
// Without a descriptor or the matching hook, this returns null, and the other readers return 0 or
// an empty string.
CalcValue* Definition(int32_t function, int32_t) {
  return Descriptor() && Descriptor()->entryValue ? Descriptor()->entryValue(function, 0) : nullptr;
}
uint32_t Colour(int32_t function) { return Descriptor() && Descriptor()->entryColour ? Descriptor()->entryColour(function) : 0; }
const char16_t* Name(int32_t function) {
  return Descriptor() && Descriptor()->entryName ? Descriptor()->entryName(function, 0, nullptr) : u"";
}
void SetStyle(int32_t function, int32_t, uint32_t style) {
  if (Descriptor() && Descriptor()->setEntryColour) Descriptor()->setEntryColour(function, style);
}
const char16_t* Text(int32_t function, int32_t) {
  return Descriptor() && Descriptor()->entryText ? Descriptor()->entryText(function, 0, 0) : u"";
}
const Grapher::PlotItemOperations kSides{0, Definition, Colour, Name, SetStyle, Text};

// The caption's value read-out follows the trace point of the side shown.
class CTracingSolveCaption : public Grapher::CSolveCaption {
 public:
  using CSolveCaption::CSolveCaption;
  void DrawTracedReadout(Utf16TextWriter* textContext) override {
    // Set before the base call, so that the base draws the value of the current trace point.
    value = model->traceY;
    CSolveCaption::DrawTracedReadout(textContext);
  }
};

// The Function app's rows without its function menu, and with flag word 0.
struct CaptionSets {
  SoftKeySet sets[4];
  CaptionSets() {
    for (uint32_t mode = 0; mode < 2; ++mode)
      for (int curves = 0; curves < 2; ++curves) {
        // Layout of the four sets: mode 0 with curves is 0, without is 1, mode 1 with curves is 2,
        // without is 3. SolveCaptionSet indexes the same way, so change both together.
        SoftKeySet& set = sets[2 * mode + (curves ? 0 : 1)];
        // Taken by value, so blanking the fourth key and the mask below leaves the Function app's
        // own row as it was.
        set = *functionapp::FunctionCaptionSet(mode, curves != 0);
        set.keys[3] = &EMPTY_SOFT_KEY;
        set.stateMask = 0;
      }
  }
};

}  // namespace

const char16_t* CSolvePlotModel::IndependentVariable() {
  CAppInstance* app = gCalcState ? gCalcState->currentApp : nullptr;
  const uint8_t* state = app ? static_cast<const uint8_t*>(CAppInstance::State(app)) : nullptr;
  // With no running app or no state the loop is skipped and the name comes out empty.
  uint32_t k = 0;
  for (; state && k < SOLVE_NAME_UNITS; ++k) {
    // The name is stored as little-endian 16-bit units: bytes 0x58, 0x00 give u'X'. Joining single
    // bytes works at whatever alignment the state has.
    const char16_t c = char16_t(state[SOLVE_SELECTED_NAME + 2 * k] | state[SOLVE_SELECTED_NAME + 2 * k + 1] << 8);
    if (!c) break;
    independent_[k] = c;
  }
  // The terminator needs one unit beyond the name, so SOLVE_NAME_UNITS may be at most 65 for this
  // 66-unit buffer.
  independent_[k] = 0;
  return independent_;
}

const char16_t* CSolvePlotModel::VerticalName() {
  if (list.count == 0) return u"Y";
  Utf16TextWriter sink;
  // The capacity is given in 16-bit units, not bytes: 40 here.
  sink.Init(legend_, int32_t(sizeof legend_ / sizeof legend_[0]));
  sink.AppendString(Name(list.FunctionNumber(0)));
  if (TwoSides()) sink.AppendString(u" LHS, RHS");
  return legend_;
}

Grapher::CBaseCaption* CSolvePlotModel::CreateCaption(const BitmapTemplate& placement) {
  auto* caption = new CTracingSolveCaption(placement, this);
  caption->variableName = IndependentVariable();
  const int32_t entry = SingleCheckedEntry(CurrentSolveApp());
  // SingleCheckedEntry is negative when there is no single checked entry; the caption then names
  // entry 0 and its text is left alone.
  caption->equation = entry < 0 ? 0 : entry;
  if (entry >= 0)
    if (const char16_t* text = Text(entry, 0)) caption->firstCheckedText = text;
  return caption;
}

void CSolvePlotModel::RebuildList(const void*, uint32_t) {
  // Comes before every early return, so a failed rebuild doesn't keep the previous equation's
  // curves. The slots below are filled from list.count upwards, which relies on the count being
  // back at 0.
  list.Release();
  list.operations = &kSides;
  CAppInstance* app = CurrentSolveApp();
  const int32_t entry = SingleCheckedEntry(app);
  if (entry < 0) {
    list.capacity = 0;
    return;
  }
  CalcValue* definition = EntryValue(app, entry, 0);
  if (!definition) return;
  CalcValue *left = nullptr, *right = nullptr;
  const bool equation = GetEquationSides(definition, &left, &right);
  list.capacity = equation ? 2 : 1;
  // The entry number goes into both halves of the byte, one for each side: entry 3 gives 0x33.
  list.functionNumbers[0] = uint8_t(entry & 0xF) | uint8_t((entry & 0xF) << 4);
  if (!equation) {
    ValueSlotSet(&list.definitions[list.count++], CompileDefinition(definition));
    return;
  }
  for (int32_t side = 0; side < 2; ++side) {
    CalcValue* part = EquationSide(app, entry, side);
    ValueSlotSet(&list.definitions[list.count++], CompileDefinition(part));
    // The side was only needed for compiling; the list slot holds the compiled form.
    ValueRelease(part);
  }
}

Utf16TextWriter* CSolvePlotModel::ItemTitle(Utf16TextWriter* sink, int32_t index) {
  if (!TwoSides()) return CFunctionPlotModel::ItemTitle(sink, index);
  sink->AppendString(GetLangString(index == 0 ? TEXT_LEFT_SIDE_OF : TEXT_RIGHT_SIDE_OF));
  sink->AppendChar(NO_BREAK_SPACE);
  sink->AppendString(Name(list.FunctionNumber(index)));
  return sink;
}

void CSolvePlotModel::AutoscaleGrouping(int32_t out[3]) {
  // Two sides give 2 here; a lone expression or an empty list gives 1.
  out[0] = TwoSides() ? 2 : 1;
  out[1] = 1;
  out[2] = 1;
}

bool CSolvePlotModel::ItemGridPosition(int32_t entry, int32_t* row, int32_t* column) {
  *row = entry;
  *column = 0;
  return true;
}

Utf16TextWriter* CSolvePlotModel::ItemName(int32_t index, Utf16TextWriter* sink) {
  if (!TwoSides()) return CFunctionPlotModel::ItemName(index, sink);
  sink->AppendString(GetLangString(index == 0 ? TEXT_LHS : TEXT_RHS));
  return sink;
}

const SoftKeySet* SolveCaptionSet(uint32_t mode, bool curves) {
  // Built on the first call, so the Function app's rows are not read at load time. A mode other
  // than 1 gets the mode 0 rows.
  static const CaptionSets sets;
  return &sets.sets[(mode == 1 ? 2 : 0) + (curves ? 0 : 1)];
}

void InstallSolvePlotModel(CalcState* state, CSolvePlotModel* model, uint32_t mode) {
  const SoftKeySet* const pair[2] = {SolveCaptionSet(mode, true), SolveCaptionSet(mode, false)};
  CreatePlotModelBase(model);
  const void* block = state && state->currentApp ? CAppInstance::State(state->currentApp) : nullptr;
  Grapher::InstallPlotModel(block, model, pair, mode);
}

}  // namespace solveapp
