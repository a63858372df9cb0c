// The hooks that the apps' views tables share: opening a view's form or numeric table and
// registering it with the core, leaving it, saving and restoring its state in a view state record,
// and the template with which the graphing apps install their plot model when the Plot view (or a
// split-screen view) opens. Also the small formatting and drawing helpers the views share.
#pragma once

#include <cstdint>

#include "apps/framework/apprecord.h"
#include "numbers/dcboperationsc.h"
#include "ui/windows/recordstream.h"

class ABCNumView;
class Cwindow;
struct FormPage;
struct NumSetup;
struct SoftKeySet;
struct DefinitionDescriptor;
struct CalcValue;
namespace Grapher {
class CPlotModel;
struct PlotFunctionList;
}  // namespace Grapher

// The open view's row (null before any).
const AppViewEntry* CurrentViewRow();
// A window title hook: the open view row's caption with the app's name ("Function Symbolic View");
// the units written, 0 without a row.
int32_t CurrentViewTitle(Cwindow* window, char16_t* buffer, int32_t capacity);

// The form of firstPage made the current view window (its user data given); null when it could not
// be made.
Cwindow* OpenViewForm(const FormPage* firstPage, uintptr_t userData = 0);
// The names other parts of the system give the openers.
inline Cwindow* OpenSymbolicView(const FormPage* firstPage, uintptr_t userData = 0) {
  return OpenViewForm(firstPage, userData);
}
inline Cwindow* OpenSetupForm(const FormPage* firstPage, uintptr_t userData = 0) {
  return OpenViewForm(firstPage, userData);
}
// View 3 of the graphing apps and Geometry: the app-modes page of the current app as the current
// view window → 1, or 0 without a current app.
int32_t OpenSymbolicSetup(const AppViewEntry* row);

// The system's numeric views' window flags: whole-row selection off, zoom keys and shared font.
constexpr uint32_t NUM_VIEW_WINDOW_FLAGS = 0x404000;
// The numeric view of an app's Num settings (NumStart onwards) with its independent letter, the
// description text id and help topic, installed with InstallNumView; null when it could not be made.
ABCNumView* OpenNumView(NumSetup* settings, const char16_t* letter, uint32_t descriptionId, uint32_t helpTopic);
inline ABCNumView* OpenAppPopup(NumSetup* settings, const char16_t* letter, uint32_t descriptionId,
                                uint32_t helpTopic) {
  return OpenNumView(settings, letter, descriptionId, helpTopic);
}
// The state word of NumStart in the equation apps' state blocks.
constexpr uint32_t NUM_START_WORD_FUNCTION = 86, NUM_START_WORD_PARAMETRIC = 98, NUM_START_WORD_POLAR = 78,
                   NUM_START_WORD_SEQUENCE = 132;
// The same over the current app's Num settings at state word numStartWord (the view's setup is
// loaded from them and stored back when the view is left), with the columns of the app's checked
// definitions (through columns, or the app's own definitions when null).
ABCNumView* OpenAppNumView(uint32_t numStartWord, const char16_t* letter, uint32_t descriptionId, uint32_t helpTopic,
                           const DefinitionDescriptor* columns = nullptr);
// The Num settings of a state block at that word (start, step, zoom, the undo pair, type, first and
// visible columns, own count and own values) and back.
bool LoadNumSetup(const void* state, uint32_t numStartWord, NumSetup* setup);
void StoreNumSetup(void* state, uint32_t numStartWord, const NumSetup& setup);
// The window made the current numeric window with help reference 2 × topic + 1 (none for 1257),
// and given the focus.
void InstallNumView(Cwindow* window, uint32_t helpTopic);

// A view state record: {app index, view index, marker 36} from the row, then the operation's
// fields. Save: a new heap block (MemFree), length 0 and null without memory or object. Restore: a
// record that ends after its header, or of another marker, restores nothing more.
void SaveViewState(const AppViewEntry* row, uint32_t* length, const void** buffer, StateExchange operation,
                   void* object);
void RestoreViewState(const AppViewEntry* row, const void* buffer, uint32_t length, StateExchange operation,
                      void* object);

// The symbolic view's record: 40 bytes, or 42 + 2n with the entry line's text of n characters
// while the line is open over the equation list.
constexpr uint32_t SYMBOLIC_STATE_BYTES = 40;
void SaveSymbolicViewState(const AppViewEntry* row, uint32_t* length, const void** buffer);
void RestoreSymbolicViewState(const AppViewEntry* row, const void* buffer, uint32_t length);

// The shared hooks of the rows (none does anything when nothing is registered).
// Symbolic and setup rows: the current view window deleted.
void LeaveViewWindow(const AppViewEntry* next);
// Plot and split-screen rows: the model stores the last traced x into its independent variable and
// the trace point into X and Y, then is deleted.
void LeavePlotView(const AppViewEntry* next);
void SavePlotViewState(const AppViewEntry* row, uint32_t* length, const void** buffer);
void RestorePlotViewState(const AppViewEntry* row, const void* buffer, uint32_t length);
// Numeric rows: the current numeric window deleted; its state through its SaveOrLoadState with the
// numeric rows' option list.
void LeaveNumView(const AppViewEntry* next);
void SaveNumViewState(const AppViewEntry* row, uint32_t* length, const void** buffer);
void RestoreNumViewState(const AppViewEntry* row, const void* buffer, uint32_t length);
// The numeric rows' state operation: the current numeric view's SaveOrLoadState with
// NUMVIEW_POSITION_FLAGS.
void NumViewStateHandler(void* view, RecordStream* stream);
// Setup rows (3, 4, 5): the form's own state stream.
void SaveSetupViewState(const AppViewEntry* row, uint32_t* length, const void** buffer);
void RestoreSetupViewState(const AppViewEntry* row, const void* buffer, uint32_t length);

// The shared Symbolic Setup row of an app's views table.
constexpr AppViewEntry SymbolicSetupRow(int32_t app, uint32_t caption, uint32_t help = VIEW_HELP_NONE) {
  return {OpenSymbolicSetup, LeaveViewWindow, SaveSetupViewState, app, APP_VIEW_SYMBOLIC_SETUP,
          RestoreSetupViewState, caption, help, nullptr, 0};
}

// The plot-view template: the model's list rebuilt from the app's descriptor and the check bits
// 0-9 of state block's check word, the first menu of the pair (the second when nothing is
// checked), then StartPlot(start flags): 0 Plot view, 1 "Split Screen: Plot Detail", 2 "Split
// Screen: Plot Table".
constexpr uint32_t PLOT_START_FULL = 0, PLOT_START_DETAIL = 1, PLOT_START_TABLE = 2;
void InstallPlotView(const void* stateBlock, Grapher::CPlotModel* model, const SoftKeySet* const menuPair[2],
                     uint32_t startFlags);
// The same template under the name the models' code uses.
namespace Grapher {
inline void InstallPlotModel(const void* stateBlock, CPlotModel* model, const SoftKeySet* const menuPair[2],
                             uint32_t startFlags) {
  InstallPlotView(stateBlock, model, menuPair, startFlags);
}
}  // namespace Grapher

// The list holds a counted reference to value and one member per set check bit in bit order from
// the descriptor; its capacity is the number of set bits, doubled for descriptors of pairs.
void InitFunctionList(Grapher::PlotFunctionList* list, const DefinitionDescriptor* descriptor, CalcValue* value,
                      uint32_t checkBits);

// The base part of every app's model: registered as the current plot model, the desktop's idle
// hook set to the plot's, and the animation bit taken from bit 5 of the app's plot flags.
Grapher::CPlotModel* CreatePlotModelBase(Grapher::CPlotModel* model);
// The plot's idle hook: always 1.
int32_t PlotIdleHook();

// A real in the current app's number format and digits (raw: format and digits 0), cut to
// capacity units with its terminator; → out.
char16_t* FormatAppReal(char16_t* out, const BcdReal* value, int32_t capacity, int32_t raw);
// The app's format (0-3) and digits as FormatAppReal uses them.
void AppRealFormat(int32_t raw, uint32_t* format, uint32_t* digits);
// The value formatted so into text and handed to the caption field's set-text operation with byte 1
// of the packed position.
using CaptionFieldSetText = void (*)(void* field, const char16_t* text, uint8_t position);
void SetCaptionReal(char16_t* text, int32_t capacity, void* field, CaptionFieldSetText setText, const BcdReal* value,
                    uint32_t packedPosition);

// Key callbacks of the numeric views: n rows or columns; a refused move flashes and answers 0.
int32_t NumViewRowKey(ABCNumView* view, int32_t n);
int32_t NumViewColumnKey(ABCNumView* view, int32_t n);

// A text into the view's bitmap in the system's style (the style bits of mask 511, the current
// font size, the theme's text colour); → the x after it.
int32_t DrawViewText(Cwindow* view, const char16_t* text, int32_t x, int32_t y, uint32_t styleBits);
