/*
 * Builds the constant tables of app variables that the app records point to. Small constexpr
 * helpers turn a name and a position in the app's state block into a command-table row, pairing a
 * recall handler with the store handler whose range check fits. PlotEntries strings together the
 * rows of the shared plot block behind an app's own extras, and Group wraps a row array with its
 * caption. The exported arrays then line the groups up per app, Modes last. Positions are plain
 * numbers, so a changed state block layout has to be followed here by hand.
 */
#include "apps/framework/appvargroups.h"

#include <array>
#include <cstddef>
#include <initializer_list>

#include "apps/framework/appvars.h"
#include "apps/framework/equationtemplate.h"
#include "apps/framework/plotsetup.h"

namespace {

// Exam-mode feature numbers of the apps whose entries carry them.
constexpr uint16_t FEATURE_FUNCTION = 11;
constexpr uint16_t FEATURE_SOLVE = 33;
constexpr uint16_t FEATURE_ONE_VAR = 44;
constexpr uint16_t FEATURE_TWO_VAR = 75;
constexpr uint16_t FEATURE_PARAMETRIC = 117;
constexpr uint16_t FEATURE_POLAR = 128;
constexpr uint16_t FEATURE_SEQUENCE = 139;
constexpr uint16_t FEATURE_RAZEDEVI = 22;

constexpr CommandEntry Var(const char16_t* name, RunHandler run, StoreHandler store, int32_t parameter,
                           uint16_t feature) {
  return AppVarEntry(name, run, store, parameter, feature);
}

// `word` becomes the entry's parameter, which RecallAppVar and StoreAppVar use as the position of
// the real in the state block. Any real is accepted on store.
constexpr CommandEntry Real(const char16_t* name, uint32_t word, uint16_t feature) {
  return Var(name, RecallAppVar, StoreAppVar, static_cast<int32_t>(word), feature);
}
// Recalls like Real, but a store of zero or a negative number is refused; used for ticks, steps
// and widths.
constexpr CommandEntry Positive(const char16_t* name, uint32_t word, uint16_t feature) {
  return Var(name, RecallAppVar, StoreAppVarPositive, static_cast<int32_t>(word), feature);
}
// A zoom factor has to exceed 1 to be stored: 1.5 passes, 1 itself is refused.
constexpr CommandEntry Zoom(const char16_t* name, uint32_t word, uint16_t feature) {
  return Var(name, RecallAppVar, StoreAppVarAboveOne, static_cast<int32_t>(word), feature);
}
// Stores positive integers only, so 0 and 2.5 are both refused.
constexpr CommandEntry Index(const char16_t* name, uint32_t word, uint16_t feature) {
  return Var(name, RecallAppVar, StoreAppVarPositiveInteger, static_cast<int32_t>(word), feature);
}
// The parameter packs the word and the bit, which the handlers take apart again. The variable's
// value is not the raw bit: it tells whether the bit differs from the app's default.
constexpr CommandEntry Flag(const char16_t* name, uint32_t bit, uint16_t feature) {
  return Var(name, RecallAppFlag, StoreAppFlag, AppFlagParameter(PLOT_FLAGS, bit), feature);
}
// `maximum` is the largest choice a store accepts, and 0 would admit any 32-bit integer. The
// groups below pass 1, so their NumType takes 0 or 1.
constexpr CommandEntry NumType(uint32_t word, uint32_t maximum, uint16_t feature) {
  return Var(u"NumType", RecallNumType, StoreNumType, NumTypeParameter(word, maximum), feature);
}
// The handlers expect a byte offset here, not a word index, hence the factor 4: NumStart at word
// 86 gives 344. The list's count and array are found at fixed distances from that offset.
constexpr CommandEntry NumIndep(uint32_t numStartWord, uint16_t feature) {
  return Var(u"NumIndep", RecallNumIndep, StoreNumIndep, static_cast<int32_t>(4 * numStartWord), feature);
}

// `selector` is the index into the mode words taken from the app header: 0 angle, 1 number format,
// 2 digits, 3 complex. These rows therefore name no position in the state block.
constexpr CommandEntry Mode(const char16_t* name, int32_t selector) {
  CommandEntry e{};
  e.name = name;
  e.run = RecallAppMode;
  e.store = StoreAppMode;
  e.parameter = selector;
  e.kindFlags = APP_MODES_KIND_FLAGS;
  e.syntaxClass = SYNTAX_FUNCTION;
  return e;
}

// The Modes group is the same in every app: its entries carry no feature.
constexpr CommandEntry MODES_ENTRIES[] = {Mode(u"AAngle", 0), Mode(u"AFormat", 1), Mode(u"ADigits", 2),
                                          Mode(u"AComplex", 3)};
// Copied by value into every app's table; the copies all point to the same four rows.
constexpr AppVarGroup MODES_GROUP = {APP_GROUP_MODES, 4, MODES_ENTRIES, 0};

// The plot setup block's variables after the app's own extras; some apps have no Method.
constexpr size_t PlotEntryCount(size_t extras, bool method) { return extras + (method ? 15 : 14); }

// N has to equal PlotEntryCount for the same extras and `method`: three extras with Method make 18
// rows. Too small an N does not compile in these constexpr tables, because the index leaves the
// array. Too large an N does compile, but leaves blank rows at the end that Group would count.
template <size_t N>
constexpr std::array<CommandEntry, N> PlotEntries(uint16_t feature, bool method,
                                                  std::initializer_list<CommandEntry> extras = {}) {
  std::array<CommandEntry, N> a{};
  size_t k = 0;
  for (const CommandEntry& e : extras) a[k++] = e;
  a[k++] = Real(u"Xmin", PLOT_XMIN, feature);
  a[k++] = Real(u"Xmax", PLOT_XMAX, feature);
  a[k++] = Real(u"Ymin", PLOT_YMIN, feature);
  a[k++] = Real(u"Ymax", PLOT_YMAX, feature);
  a[k++] = Zoom(u"Xzoom", PLOT_XZOOM, feature);
  a[k++] = Zoom(u"Yzoom", PLOT_YZOOM, feature);
  a[k++] = Positive(u"Xtick", PLOT_XTICK, feature);
  a[k++] = Positive(u"Ytick", PLOT_YTICK, feature);
  a[k++] = Flag(u"Axes", 0, feature);
  a[k++] = Flag(u"Labels", 1, feature);
  a[k++] = Flag(u"GridDots", 2, feature);
  a[k++] = Flag(u"GridLines", 3, feature);
  // Cursor and Method are two-bit fields of the flags word, so Flag cannot serve them. Their
  // handlers know the word and the shift themselves and do not read the parameter.
  a[k++] = Var(u"Cursor", RecallPlotCursor, StorePlotCursor, PLOT_FLAGS, feature);
  if (method) a[k++] = Var(u"Method", RecallPlotMethod, StorePlotMethod, PLOT_FLAGS, feature);
  a[k++] = Flag(u"Recenter", 8, feature);
  return a;
}

// Packs to 0x1E1E0403: 3 columns by 4 rows, twelve cells for ten definitions.
constexpr uint32_t GRID_KEYPAD = AppMenuGrid(3, 4);
// Ten cells, half the number of the Parametric definitions.
constexpr uint32_t GRID_PAIRS = AppMenuGrid(2, 5);

// Only the address of the rows is kept, so `entries` must have static lifetime and never be a
// temporary. The count follows from the array type, and menu grid 0 asks for a plain list.
template <size_t N>
constexpr AppVarGroup Group(uint32_t caption, const std::array<CommandEntry, N>& entries) {
  return AppVarGroup{caption, static_cast<uint32_t>(N), entries.data(), 0};
}
// A bare pointer carries no length: the table passed in must hold at least the three rows counted
// here.
constexpr AppVarGroup Commands(const CommandEntry* entries) { return AppVarGroup{APP_GROUP_COMMANDS, 3, entries, 0}; }

// ---- Function ----
constexpr auto FUNCTION_PLOT = PlotEntries<PlotEntryCount(0, true)>(FEATURE_FUNCTION, true);
// Rows stand in name order, not storage order: the reals lie four words apart, from SignedArea at
// 66 to Slope at 82.
constexpr std::array<CommandEntry, 5> FUNCTION_RESULTS = {
    Real(u"Extremum", 70, FEATURE_FUNCTION), Real(u"Isect", 74, FEATURE_FUNCTION), Real(u"Root", 78, FEATURE_FUNCTION),
    Real(u"SignedArea", 66, FEATURE_FUNCTION), Real(u"Slope", 82, FEATURE_FUNCTION)};
// The Numeric groups share one spacing, counted from NumStart: NumStep 4 words on, NumZoom 8 and
// NumType 20, here 90, 94 and 106. NumIndep must be given the same word as NumStart.
constexpr std::array<CommandEntry, 5> FUNCTION_NUMERIC = {
    Real(u"NumStart", 86, FEATURE_FUNCTION), Positive(u"NumStep", 90, FEATURE_FUNCTION),
    NumType(106, 1, FEATURE_FUNCTION), NumIndep(86, FEATURE_FUNCTION), Zoom(u"NumZoom", 94, FEATURE_FUNCTION)};

// ---- Solve ----
constexpr auto SOLVE_PLOT = PlotEntries<PlotEntryCount(0, true)>(FEATURE_SOLVE, true);

// ---- Statistics: the plot group; their results, columns and definitions are the apps' own ----
constexpr auto ONEVAR_PLOT =
    PlotEntries<PlotEntryCount(3, false)>(FEATURE_ONE_VAR, false,
                                          {Real(u"Hmin", 84, FEATURE_ONE_VAR), Real(u"Hmax", 88, FEATURE_ONE_VAR),
                                           Positive(u"Hwidth", 80, FEATURE_ONE_VAR)});
constexpr auto TWOVAR_PLOT = PlotEntries<PlotEntryCount(0, true)>(FEATURE_TWO_VAR, true);

// ---- Parametric ----
constexpr auto PARAMETRIC_PLOT = PlotEntries<PlotEntryCount(3, true)>(
    FEATURE_PARAMETRIC, true,
    {Real(u"Tmin", 86, FEATURE_PARAMETRIC), Real(u"Tmax", 90, FEATURE_PARAMETRIC),
     Positive(u"Tstep", 94, FEATURE_PARAMETRIC)});
// The same spacing from word 98: 102, 106 and 118.
constexpr std::array<CommandEntry, 5> PARAMETRIC_NUMERIC = {
    Real(u"NumStart", 98, FEATURE_PARAMETRIC), Positive(u"NumStep", 102, FEATURE_PARAMETRIC),
    NumType(118, 1, FEATURE_PARAMETRIC), NumIndep(98, FEATURE_PARAMETRIC),
    Zoom(u"NumZoom", 106, FEATURE_PARAMETRIC)};

// ---- Polar ----
constexpr auto POLAR_PLOT = PlotEntries<PlotEntryCount(3, true)>(
    FEATURE_POLAR, true,
    {Real(u"θmin", 66, FEATURE_POLAR), Real(u"θmax", 70, FEATURE_POLAR), Positive(u"θstep", 74, FEATURE_POLAR)});
constexpr std::array<CommandEntry, 5> POLAR_NUMERIC = {
    Real(u"NumStart", 78, FEATURE_POLAR), Positive(u"NumStep", 82, FEATURE_POLAR), NumType(98, 1, FEATURE_POLAR),
    NumIndep(78, FEATURE_POLAR), Zoom(u"NumZoom", 86, FEATURE_POLAR)};

// ---- Sequence (its U definitions are the app's own) ----
constexpr auto SEQUENCE_PLOT = PlotEntries<PlotEntryCount(2, false)>(
    FEATURE_SEQUENCE, false, {Index(u"Nmin", 108, FEATURE_SEQUENCE), Index(u"Nmax", 112, FEATURE_SEQUENCE)});
constexpr std::array<CommandEntry, 5> SEQUENCE_NUMERIC = {
    Real(u"NumStart", 132, FEATURE_SEQUENCE), Positive(u"NumStep", 136, FEATURE_SEQUENCE),
    NumType(152, 1, FEATURE_SEQUENCE), NumIndep(132, FEATURE_SEQUENCE), Zoom(u"NumZoom", 140, FEATURE_SEQUENCE)};

// ---- Razedevi Vivoduzo (its NumIndep list of pairs is the app's own) ----
constexpr auto RAZEDEVI_PLOT = PlotEntries<PlotEntryCount(0, true)>(FEATURE_RAZEDEVI, true);
// The X settings keep the usual spacing from word 66, while the Y settings form a second run from
// word 92. NumIndep takes the point handlers because its list holds [x, y] vectors; its base is
// still a byte offset, 4 * 66 = 264.
constexpr std::array<CommandEntry, 8> RAZEDEVI_NUMERIC = {
    Real(u"NumXStart", 66, FEATURE_RAZEDEVI),  Real(u"NumYStart", 92, FEATURE_RAZEDEVI),
    Positive(u"NumXStep", 70, FEATURE_RAZEDEVI), Positive(u"NumYStep", 96, FEATURE_RAZEDEVI),
    NumType(86, 1, FEATURE_RAZEDEVI),
    Var(u"NumIndep", RecallNumPoints, StoreNumPoints, static_cast<int32_t>(4 * 66), FEATURE_RAZEDEVI),
    Zoom(u"NumXZoom", 74, FEATURE_RAZEDEVI),   Zoom(u"NumYZoom", 100, FEATURE_RAZEDEVI)};

}  // namespace

// Groups are searched from the last, so a name present in two groups would be found in the later
// one. The count of 10 definitions is written by hand and must match the table it stands beside.
const AppVarGroup FUNCTION_VAR_GROUPS[FUNCTION_VAR_GROUP_COUNT] = {
    Group(APP_GROUP_RESULTS, FUNCTION_RESULTS),
    {APP_GROUP_SYMBOLIC, 10, FUNCTION_DEFINITION_ENTRIES, GRID_KEYPAD},
    Group(APP_GROUP_PLOT, FUNCTION_PLOT),
    Group(APP_GROUP_NUMERIC, FUNCTION_NUMERIC),
    MODES_GROUP};
// Not const, unlike the command groups of the statistics apps, since its table is replaced at
// start-up.
AppVarGroup FUNCTION_COMMAND_GROUP = Commands(FUNCTION_CHECK_COMMANDS);

const AppVarGroup SOLVE_VAR_GROUPS[SOLVE_VAR_GROUP_COUNT] = {
    {APP_GROUP_SYMBOLIC, 10, SOLVE_DEFINITION_ENTRIES, GRID_KEYPAD}, Group(APP_GROUP_PLOT, SOLVE_PLOT), MODES_GROUP};
AppVarGroup SOLVE_COMMAND_GROUP = Commands(SOLVE_CHECK_COMMANDS);

const AppVarGroup ONEVAR_VAR_GROUPS[ONEVAR_VAR_GROUP_COUNT] = {Group(APP_GROUP_PLOT, ONEVAR_PLOT), MODES_GROUP};
const AppVarGroup ONEVAR_COMMAND_GROUP = Commands(ONEVAR_CHECK_COMMANDS);

const AppVarGroup TWOVAR_VAR_GROUPS[TWOVAR_VAR_GROUP_COUNT] = {Group(APP_GROUP_PLOT, TWOVAR_PLOT), MODES_GROUP};
const AppVarGroup TWOVAR_COMMAND_GROUP = Commands(TWOVAR_CHECK_COMMANDS);

const AppVarGroup PARAMETRIC_VAR_GROUPS[PARAMETRIC_VAR_GROUP_COUNT] = {
    {APP_GROUP_SYMBOLIC, 20, PARAMETRIC_DEFINITION_ENTRIES, GRID_PAIRS},
    Group(APP_GROUP_PLOT, PARAMETRIC_PLOT),
    Group(APP_GROUP_NUMERIC, PARAMETRIC_NUMERIC),
    MODES_GROUP};
const AppVarGroup PARAMETRIC_COMMAND_GROUP = Commands(PARAMETRIC_CHECK_COMMANDS);

const AppVarGroup POLAR_VAR_GROUPS[POLAR_VAR_GROUP_COUNT] = {
    {APP_GROUP_SYMBOLIC, 10, POLAR_DEFINITION_ENTRIES, GRID_KEYPAD},
    Group(APP_GROUP_PLOT, POLAR_PLOT),
    Group(APP_GROUP_NUMERIC, POLAR_NUMERIC),
    MODES_GROUP};
const AppVarGroup POLAR_COMMAND_GROUP = Commands(POLAR_CHECK_COMMANDS);

// There is no Symbolic group here, so the array has three groups where Polar has four.
const AppVarGroup SEQUENCE_VAR_GROUPS[SEQUENCE_VAR_GROUP_COUNT] = {
    Group(APP_GROUP_PLOT, SEQUENCE_PLOT), Group(APP_GROUP_NUMERIC, SEQUENCE_NUMERIC), MODES_GROUP};
const AppVarGroup SEQUENCE_COMMAND_GROUP = Commands(SEQUENCE_CHECK_COMMANDS);

const AppVarGroup RAZEDEVI_VAR_GROUPS[RAZEDEVI_VAR_GROUP_COUNT] = {
    {APP_GROUP_SYMBOLIC, 10, RAZEDEVI_DEFINITION_ENTRIES, GRID_KEYPAD},
    Group(APP_GROUP_PLOT, RAZEDEVI_PLOT),
    Group(APP_GROUP_NUMERIC, RAZEDEVI_NUMERIC),
    MODES_GROUP};
const AppVarGroup RAZEDEVI_COMMAND_GROUP = Commands(RAZEDEVI_CHECK_COMMANDS);

// MODES_GROUP is local to this unit; this copy lets others end their own group lists with the same
// rows.
const AppVarGroup APP_MODES_GROUP = MODES_GROUP;

// The apps whose other variables and commands are their own have the Modes group only.
const AppVarGroup INFERENCE_VAR_GROUPS[INFERENCE_VAR_GROUP_COUNT] = {MODES_GROUP};
const AppVarGroup FINANCE_VAR_GROUPS[FINANCE_VAR_GROUP_COUNT] = {MODES_GROUP};
const AppVarGroup LINEAR_SOLVER_VAR_GROUPS[LINEAR_SOLVER_VAR_GROUP_COUNT] = {MODES_GROUP};
const AppVarGroup TRIANGLE_SOLVER_VAR_GROUPS[TRIANGLE_SOLVER_VAR_GROUP_COUNT] = {MODES_GROUP};
const AppVarGroup DIZAZI_VAR_GROUPS[DIZAZI_VAR_GROUP_COUNT] = {MODES_GROUP};
const AppVarGroup RAVUVIREV_VAR_GROUPS[RAVUVIREV_VAR_GROUP_COUNT] = {MODES_GROUP};
const AppVarGroup RUDI_VAR_GROUPS[RUDI_VAR_GROUP_COUNT] = {MODES_GROUP};
const AppVarGroup DEDERIZUZOVO_VAR_GROUPS[DEDERIZUZOVO_VAR_GROUP_COUNT] = {MODES_GROUP};
const AppVarGroup GEOMETRY_VAR_GROUPS[GEOMETRY_VAR_GROUP_COUNT] = {MODES_GROUP};
const AppVarGroup SPREADSHEET_VAR_GROUPS[SPREADSHEET_VAR_GROUP_COUNT] = {MODES_GROUP};
