// The views tables' shared hooks, the numeric view and form openers, the plot-view template and the
// views' formatting helpers.
#include "apps/framework/viewhooks.h"

#include <algorithm>
#include <cstring>

#include "apps/framework/appvars.h"
#include "apps/framework/equationtemplate.h"
#include "apps/framework/plot/descriptoritems.h"
#include "apps/framework/plotsetup.h"
#include "core/calcstate.h"
#include "core/memory.h"
#include "core/programs/appinstance.h"
#include "eqw/views/equationlist.h"
#include "home/commandline.h"
#include "home/settings/homesettings.h"
#include "numbers/numbertext.h"
#include "ui/display/desktop.h"
#include "ui/fonts/drawtext.h"
#include "ui/fonts/textstyle.h"
#include "ui/choosers/chooser.h"
#include "ui/forms/dialog.h"
#include "ui/messagebox/messagebox.h"
#include "ui/forms/formservices.h"
#include "ui/plotviews/numviewcreate.h"
#include "ui/plotviews/plotmodel.h"
#include "ui/services/uilinks.h"
#include "ui/services/viewposition.h"
#include "ui/windows/viewstaterecord.h"

namespace {

// Carries each view through its life using the pointers registered in gCalcState: an opener or
// CreatePlotModelBase registers a form, numeric window or plot model, the save and restore hooks
// act on it, and the leave hook unregisters and deletes it. Registration overwrites a pointer
// without deleting what it held, so the previous view's leave hook has to run before the next view
// opens. Saved state goes through one stream operation that first measures, then writes, and later
// reads the same fields. An app's numeric view works on the single g_numSetup, loaded from the
// state block on opening and stored back on leaving.
constexpr uint32_t HELP_NONE = 1257;
// In the plot setup layout this is the high bit of the two-bit cursor field at PLOT_CURSOR_SHIFT,
// so it is set for cursor value 2. The default flags 0x10D leave it clear; 0x12D has it set.
constexpr uint32_t PLOT_ANIMATION_BIT = 5;

// Writes byte by byte, low byte first, so the record has the same layout on any host and the
// address needs no alignment.
void PutWord(uint8_t* at, uint32_t v) {
  for (int k = 0; k < 4; ++k) at[k] = uint8_t(v >> (8 * k));
}
uint32_t GetWord(const uint8_t* at) {
  return uint32_t{at[0]} | uint32_t{at[1]} << 8 | uint32_t{at[2]} << 16 | uint32_t{at[3]} << 24;
}

// A static_cast from void* neither checks nor adjusts the pointer, so the object handed over must
// have been converted from exactly a Cdialog*. The setup hooks ensure this with their
// dynamic_cast.
void ExchangeFormState(void* form, RecordStream* stream) { static_cast<Cdialog*>(form)->SerializeState(stream); }
void ExchangePlotState(void* model, RecordStream* stream) {
  static_cast<Grapher::CPlotModel*>(model)->StreamState(stream);
}

CCommandLine* SharedEntryLine() { return gCalcState ? gCalcState->entryLine : nullptr; }

// Past choosers, the character chooser and message boxes from the focus down:
// the entry line when it is next, else null.
CCommandLine* EntryLineOverView() {
  // The walk stops after 16 windows, so a long or circular focus chain ends with null instead of
  // looping on.
  Cwindow* w = gDesktop ? gDesktop->GetFocus(0) : nullptr;
  const FormServices& forms = GetFormServices();
  for (int32_t guard = 0; w && guard < 16; ++guard) {
    if (w == SharedEntryLine()) return SharedEntryLine();
    const bool serves = dynamic_cast<CChoose2*>(w) || dynamic_cast<CMessageBox*>(w) ||
                        (forms.isCharChooser && forms.isCharChooser(w));
    if (!serves) return nullptr;
    w = w->PreviousFocus();
  }
  return nullptr;
}

// The setup the current Num view works on, loaded from and stored back into the app's state.
NumSetup g_numSetup{};
// The start word the open view was loaded from; LeaveNumView needs it to write the settings back
// to the same place.
uint32_t g_numSetupWord = 0;
// Set while g_numSetup mirrors an app's state. A view opened directly through OpenNumView has its
// own settings and does not set it, so leaving such a view does not overwrite the state.
bool g_numSetupFromState = false;

}  // namespace

const AppViewEntry* CurrentViewRow() { return gCalcState ? gCalcState->viewAction : nullptr; }

int32_t CurrentViewTitle(Cwindow* window, char16_t* buffer, int32_t capacity) {
  if (!buffer || capacity <= 0) return 0;
  // Terminated before the row is looked up, so a return of 0 still leaves an empty string.
  buffer[0] = 0;
  const AppViewEntry* row = CurrentViewRow();
  if (!row || !row->captionTextId) return 0;
  char16_t built[TITLE_WRITER_UNITS];
  Utf16TextWriter writer;
  writer.Init(built, TITLE_WRITER_UNITS);
  Utf16TextWriter out;
  out.Init(buffer, capacity);
  // The title is composed in the local buffer and then copied through a second writer set up with
  // the caller's capacity. The result is how far that writer's cursor moved.
  out.AppendString(BuildViewTitle(window, row->captionTextId, &writer));
  return int32_t(out.cursor - out.begin);
}

// ---- Opening ----

Cwindow* OpenViewForm(const FormPage* firstPage, uintptr_t userData) {
  if (!firstPage) return nullptr;
  Cdialog* form = CreateForm(firstPage, userData);
  if (form && gCalcState) gCalcState->viewWindow = form;
  return form;
}

int32_t OpenSymbolicSetup(const AppViewEntry*) {
  Cdialog* form = HomeScreen::OpenSymbolicSetup();
  if (!form) return 0;
  if (gCalcState) gCalcState->viewWindow = form;
  return 1;
}

void InstallNumView(Cwindow* window, uint32_t helpTopic) {
  if (!window) return;
  if (gCalcState) gCalcState->numWindow = window;
  // The reference is odd for every topic, so even topic 0 gives 1 and stays distinct from 0, which
  // means no help.
  window->help = helpTopic == HELP_NONE ? 0 : uintptr_t(2 * helpTopic + 1);
  if (gDesktop) gDesktop->SetFocus(window);
}

ABCNumView* OpenNumView(NumSetup* settings, const char16_t* letter, uint32_t descriptionId, uint32_t helpTopic) {
  if (!settings || !gDesktop) return nullptr;
  // The template takes the address of this pointer, not its value. Static storage keeps that
  // address valid after the call, and the value is refreshed on each opening.
  static Cbitmap* parent = nullptr;
  parent = gDesktop;
  BitmapTemplate placement{&parent, 0, 0, gDesktop->width, Grapher::PLOT_FULL_RECT.height};
  CNumView* view = CNumView::Create(placement, settings, letter, descriptionId, NUM_VIEW_WINDOW_FLAGS);
  if (!view) return nullptr;
  InstallNumView(view, helpTopic);
  return view;
}

// ---- The app's Num settings ----

bool LoadNumSetup(const void* state, uint32_t numStartWord, NumSetup* setup) {
  // Each real fills four words, hence the steps of 4 up to word 20, after which single words
  // follow. With Function's start word 86, step is at 90, type at 106 and the own count at 109.
  if (!state || !setup) return false;
  const uint32_t w = numStartWord;
  setup->start = StateReal(state, w);
  setup->step = StateReal(state, w + 4);
  setup->zoomFactor = StateReal(state, w + 8);
  setup->undoStart = StateReal(state, w + 12);
  setup->undoStep = StateReal(state, w + 16);
  setup->type = int32_t(StateWord(state, w + 20));
  setup->firstColumn = int32_t(StateWord(state, w + 21));
  // A stored 0 comes out as 1 here, so a caller that must tell "never chosen" from 1 has to read
  // the word itself, as OpenAppNumView does.
  setup->visibleColumns = std::clamp(int32_t(StateWord(state, w + 22)), 1, 4);
  setup->ownCount = int32_t(StateWord(state, w + 23));
  // StatePointer takes a byte offset, hence 4 * w. The setup holds the state's own pointer, not a
  // copy of the values.
  setup->ownValues = static_cast<PackedReal*>(StatePointer(state, 4 * w + NUM_INDEP_ARRAY_OFFSET));
  // Without an array the count is forced to 0, so no reader walks a null pointer.
  if (!setup->ownValues) setup->ownCount = 0;
  return true;
}

void StoreNumSetup(void* state, uint32_t numStartWord, const NumSetup& setup) {
  if (!state) return;
  const uint32_t w = numStartWord;
  SetStateReal(state, w, setup.start);
  SetStateReal(state, w + 4, setup.step);
  SetStateReal(state, w + 8, setup.zoomFactor);
  SetStateReal(state, w + 12, setup.undoStart);
  SetStateReal(state, w + 16, setup.undoStep);
  SetStateWord(state, w + 20, uint32_t(setup.type));
  SetStateWord(state, w + 21, uint32_t(setup.firstColumn));
  SetStateWord(state, w + 22, uint32_t(setup.visibleColumns));
  // The count is written only when the pointer was accepted, so the state does not pair a new
  // count with an old array.
  if (SetStatePointer(state, 4 * w + NUM_INDEP_ARRAY_OFFSET, setup.ownValues))
    SetStateWord(state, w + 23, uint32_t(setup.ownCount));
}

ABCNumView* OpenAppNumView(uint32_t numStartWord, const char16_t* letter, uint32_t descriptionId, uint32_t helpTopic,
                           const DefinitionDescriptor* columns) {
  CAppInstance* app = gCalcState ? gCalcState->currentApp : nullptr;
  const void* state = app ? CAppInstance::State(app) : nullptr;
  // Loading fails on a null state, so this also covers the case without a current app; the lines
  // below rely on both being present.
  if (!LoadNumSetup(state, numStartWord, &g_numSetup)) return nullptr;
  // Read from the raw word because LoadNumSetup has already clamped the copy to at least 1.
  const bool countChosen = StateWord(state, numStartWord + 22) != 0;
  g_numSetupWord = numStartWord;
  g_numSetupFromState = true;
  ABCNumView* view = OpenNumView(&g_numSetup, letter, descriptionId, helpTopic);
  if (!view) {
    // No view will be left to clear the flag, and a later LeaveNumView must not store this setup.
    g_numSetupFromState = false;
    return nullptr;
  }
  if (auto* table = dynamic_cast<CNumView*>(view)) {
    const DefinitionDescriptor* descriptor = columns ? columns : EquationDescriptor(app->header.appIndex);
    CalcValue* variable = nullptr;
    InitFunctionList(&table->columns, descriptor, variable, StateWordAt(state, EQ_CHECK_WORD));
    // A count the user never chose (a zero word: the default of the apps whose block reserves it)
    // shows the checked definitions side by side, up to four, and stays unchosen when left.
    if (!countChosen) {
      table->SetVisibleColumns(table->DataColumnCount());
      // Zeroed after the view has its count, so that StoreNumSetup writes 0 back and the next
      // opening again follows the number of checked definitions.
      g_numSetup.visibleColumns = 0;
    }
    table->ClampColumnToVisible();
  }
  return view;
}

// ---- State records ----

void SaveViewState(const AppViewEntry* row, uint32_t* length, const void** buffer, StateExchange operation,
                   void* object) {
  *length = 0;
  *buffer = nullptr;
  // The outputs are cleared before this test, so every early return reports an empty record.
  if (!row || !operation || !object) return;
  int32_t app = row->appIndex, view = row->viewIndex;
  // The first pass has no buffer and only adds up the size; the second writes into a block of
  // exactly that size. The operation must therefore stream the same fields in both passes.
  RecordStream measure = MakeRecordStream(STREAM_MEASURE, nullptr, 0);
  TransferViewStateHeader(&measure, &app, &view);
  operation(object, &measure);
  if (measure.size == 0) return;
  auto* block = static_cast<uint8_t*>(MemAlloc(measure.size));
  if (!block) return;
  RecordStream write = MakeRecordStream(STREAM_WRITE, block, measure.size);
  TransferViewStateHeader(&write, &app, &view);
  operation(object, &write);
  // A failed write frees the block and leaves the outputs empty, so the caller never receives a
  // partial record. On success the caller owns the block.
  if (RecordStreamFailed(write)) {
    MemFree(block);
    return;
  }
  *length = measure.size;
  *buffer = block;
}

void RestoreViewState(const AppViewEntry* row, const void* buffer, uint32_t length, StateExchange operation,
                      void* object) {
  (void)row;
  if (!buffer || !operation || !object) return;
  RecordStream read = MakeRecordStream(STREAM_READ, static_cast<uint8_t*>(const_cast<void*>(buffer)), length);
  int32_t app = 0, view = 0;
  // The header has to be consumed first, so that the operation starts at its own first field.
  if (!TransferViewStateHeader(&read, &app, &view) || read.size == 0) return;
  operation(object, &read);
}

void SaveSymbolicViewState(const AppViewEntry* row, uint32_t* length, const void** buffer) {
  *length = 0;
  *buffer = nullptr;
  CCommandLine* line = EntryLineOverView();
  char16_t* text = line ? line->CopyText() : nullptr;
  const uint32_t n = text ? uint32_t(WideLengthSafe(text)) : 0;
  // Text starts at byte 36 and takes 2(n + 1) bytes with its terminator; four more zero bytes
  // follow. For n = 3 that is 48 bytes, with text in 36 to 41 and the terminator in 42 and 43.
  const uint32_t bytes = line ? 42 + 2 * n : SYMBOLIC_STATE_BYTES;
  auto* r = static_cast<uint8_t*>(MemAlloc(bytes));
  if (!r) {
    MemFree(text);
    return;
  }
  // The zero fill supplies the text's terminator, and it leaves the list fields and the text
  // marker at 0 when there is no equation list or no open line.
  std::memset(r, 0, bytes);
  PutWord(r, uint32_t(row ? row->appIndex : -1));
  PutWord(r + 4, uint32_t(row ? row->viewIndex : -1));
  if (auto* list = dynamic_cast<CEQList*>(gCalcState ? gCalcState->viewWindow : nullptr)) {
    const EquationListState state = list->SaveState();
    PutWord(r + 8, uint32_t(state.entry));
    PutWord(r + 12, uint32_t(state.cell));
    PutWord(r + 16, uint32_t(state.scroll));
  }
  if (line) {
    const FormServices& forms = GetFormServices();
    PutWord(r + 20, uint32_t(forms.entryCursor ? forms.entryCursor() : 0));
    // The count includes the terminator, so an open but empty line is stored as 1 and differs from
    // no line at all.
    PutWord(r + 24, n + 1);
    r[28] = 1;
    for (uint32_t i = 0; i < n; ++i) {
      r[36 + 2 * i] = uint8_t(text[i]);
      r[37 + 2 * i] = uint8_t(text[i] >> 8);
    }
  }
  MemFree(text);
  *length = bytes;
  *buffer = r;
}

void RestoreSymbolicViewState(const AppViewEntry*, const void* buffer, uint32_t length) {
  auto* list = dynamic_cast<CEQList*>(gCalcState ? gCalcState->viewWindow : nullptr);
  const auto* r = static_cast<const uint8_t*>(buffer);
  // Twenty bytes cover the five words up to the scroll position; the text fields beyond them are
  // optional and tested separately.
  if (!list || !r || length < 20) return;
  EquationListState state;
  state.entry = int32_t(GetWord(r + 8));
  state.cell = int32_t(GetWord(r + 12));
  state.scroll = int32_t(GetWord(r + 16));
  std::u16string text;
  const uint32_t units = length >= 28 ? GetWord(r + 24) : 0;
  // The sum is done in 64 bits because a count such as 0x80000000 would double to 0 in 32 bits and
  // pass the length test. The loop then copies one unit fewer than the count, leaving out the
  // terminator.
  if (length >= 29 && r[28] == 1 && units > 0 && 36 + 2 * uint64_t(units) <= length) {
    for (uint32_t i = 0; i + 1 < units; ++i) text.push_back(char16_t(r[36 + 2 * i] | r[37 + 2 * i] << 8));
    // This points into the local string, which must stay unchanged and alive until RestoreState
    // has returned.
    state.text = text.c_str();
  }
  list->RestoreState(state);
  if (state.text) {
    const FormServices& forms = GetFormServices();
    // Set after RestoreState has received the text, since the position refers to that text.
    // Reading byte 20 is in range because accepted text implies at least 38 bytes.
    if (forms.setEntryCursor) forms.setEntryCursor(int32_t(GetWord(r + 20)));
  }
}

// ---- Shared hooks ----

void LeaveViewWindow(const AppViewEntry*) {
  if (!gCalcState || !gCalcState->viewWindow) return;
  Cwindow* window = gCalcState->viewWindow;
  // Cleared before the delete, so code that runs during destruction does not find the dying window
  // still registered.
  gCalcState->viewWindow = nullptr;
  delete window;
}

void LeavePlotView(const AppViewEntry*) {
  Grapher::CPlotModel* model = gCalcState ? gCalcState->plotModel : nullptr;
  if (!model) return;
  // Both stores read from the model, so they must come before it is deleted.
  model->StoreIndependent();
  model->StoreTracePoint();
  // The idle hook goes first; the model itself stays registered until its destructor has finished.
  gCalcState->viewIdleHook = nullptr;
  delete model;
  gCalcState->plotModel = nullptr;
}

void SavePlotViewState(const AppViewEntry* row, uint32_t* length, const void** buffer) {
  SaveViewState(row, length, buffer, ExchangePlotState, gCalcState ? gCalcState->plotModel : nullptr);
}

void RestorePlotViewState(const AppViewEntry* row, const void* buffer, uint32_t length) {
  RestoreViewState(row, buffer, length, ExchangePlotState, gCalcState ? gCalcState->plotModel : nullptr);
}

void NumViewStateHandler(void* view, RecordStream* stream) {
  static_cast<ABCNumView*>(view)->SaveOrLoadState(stream, NUMVIEW_POSITION_FLAGS, 3);
}

void LeaveNumView(const AppViewEntry*) {
  if (!gCalcState || !gCalcState->numWindow) return;
  Cwindow* window = gCalcState->numWindow;
  gCalcState->numWindow = nullptr;
  delete window;
  // The settings live in g_numSetup, not in the window, so they can still be stored after the
  // delete. Without a current app nothing is stored.
  if (g_numSetupFromState && gCalcState->currentApp) {
    StoreNumSetup(CAppInstance::StateForChange(gCalcState->currentApp), g_numSetupWord, g_numSetup);
    g_numSetupFromState = false;
  }
}

void SaveNumViewState(const AppViewEntry* row, uint32_t* length, const void** buffer) {
  // The cast yields null for any other window, which SaveViewState answers with an empty record.
  // It also gives the void* the exact type that NumViewStateHandler casts back to.
  SaveViewState(row, length, buffer, NumViewStateHandler,
                dynamic_cast<ABCNumView*>(gCalcState ? gCalcState->numWindow : nullptr));
}

void RestoreNumViewState(const AppViewEntry* row, const void* buffer, uint32_t length) {
  RestoreViewState(row, buffer, length, NumViewStateHandler,
                   dynamic_cast<ABCNumView*>(gCalcState ? gCalcState->numWindow : nullptr));
}

void SaveSetupViewState(const AppViewEntry* row, uint32_t* length, const void** buffer) {
  SaveViewState(row, length, buffer, ExchangeFormState,
                dynamic_cast<Cdialog*>(gCalcState ? gCalcState->viewWindow : nullptr));
}

void RestoreSetupViewState(const AppViewEntry* row, const void* buffer, uint32_t length) {
  RestoreViewState(row, buffer, length, ExchangeFormState,
                   dynamic_cast<Cdialog*>(gCalcState ? gCalcState->viewWindow : nullptr));
}

// ---- Plot views ----

void InstallPlotView(const void* stateBlock, Grapher::CPlotModel* model, const SoftKeySet* const menuPair[2],
                     uint32_t startFlags) {
  if (!model) return;
  // Keeps definition bits 0 to 9 and drops the rest: 0x405 becomes 0x005, the first and third
  // definitions. A null block counts as nothing checked.
  const uint32_t checks = stateBlock ? StateWordAt(stateBlock, EQ_CHECK_WORD) & 0x3FF : 0;
  const CAppInstance* app = gCalcState ? gCalcState->currentApp : nullptr;
  // The list must be rebuilt before the menu is picked, because its count decides between the two
  // menus, and before the plot starts.
  model->RebuildList(app ? EquationDescriptor(app->header.appIndex) : nullptr, checks);
  if (menuPair) model->viewMenu = model->list.count != 0 ? menuPair[0] : menuPair[1];
  model->StartPlot(startFlags);
}

void InitFunctionList(Grapher::PlotFunctionList* list, const DefinitionDescriptor* descriptor, CalcValue* value,
                      uint32_t checkBits) {
  if (list) Grapher::FillItemsFromDescriptor(list, descriptor, value, checkBits);
}

int32_t PlotIdleHook() { return 1; }

Grapher::CPlotModel* CreatePlotModelBase(Grapher::CPlotModel* model) {
  if (!model) return nullptr;
  // Replaces only the animation bit: the old one is cleared, then bit 5 of the plot flags is moved
  // down to bit 0. The model's other animation flags are kept.
  model->animationFlags = uint8_t((model->animationFlags & ~Grapher::ANIMATION_SLOW) |
                                  ((Grapher::CPlotModel::PlotFlags() >> PLOT_ANIMATION_BIT) & 1));
  if (gCalcState) {
    gCalcState->plotModel = model;
    gCalcState->viewIdleHook = PlotIdleHook;
  }
  return model;
}

// ---- Formatting and drawing ----

void AppRealFormat(int32_t raw, uint32_t* format, uint32_t* digits) {
  *format = 0;
  *digits = 0;
  const CAppInstance* app = gCalcState ? gCalcState->currentApp : nullptr;
  // Raw keeps the zeros set above. Otherwise the current app's settings win over the home
  // settings, and digits outside 0 to 11 are pulled to the nearer end, so 15 becomes 11.
  if (raw) return;
  if (app) {
    *format = uint32_t(CAppInstance::ModeSetting(app)) & NUMBER_FORMAT_MASK;
    *digits = uint32_t(std::clamp(CAppInstance::ModeSetting2(app), 0, 11));
  } else if (gCalcState) {
    *format = uint32_t(gCalcState->persistent.homeFormat) & NUMBER_FORMAT_MASK;
    *digits = uint32_t(std::clamp(int32_t(gCalcState->persistent.homeDigits), 0, 11));
  }
}

char16_t* FormatAppReal(char16_t* out, const BcdReal* value, int32_t capacity, int32_t raw) {
  uint32_t format = 0, digits = 0;
  AppRealFormat(raw, &format, &digits);
  return FormatRealInFormat(value, out, capacity, format, digits);
}

void SetCaptionReal(char16_t* text, int32_t capacity, void* field, CaptionFieldSetText setText, const BcdReal* value,
                    uint32_t packedPosition) {
  FormatAppReal(text, value, capacity, 0);
  // Byte 1 is bits 8 to 15, so a packed position of 0x030201 passes 2. Without a setter the caller
  // still gets the formatted text.
  if (setText) setText(field, text, uint8_t(packedPosition >> 8));
}

int32_t NumViewRowKey(ABCNumView* view, int32_t n) {
  // A missing view takes the same path as a refused move: it flashes and answers 0.
  if (view && view->MoveRow(n)) return 1;
  FlashUiError();
  return 0;
}

int32_t NumViewColumnKey(ABCNumView* view, int32_t n) {
  if (view && view->MoveColumn(n)) return 1;
  FlashUiError();
  return 0;
}

int32_t DrawViewText(Cwindow* view, const char16_t* text, int32_t x, int32_t y, uint32_t styleBits) {
  // Without a view x comes back unchanged, so a caller chaining texts by the returned x keeps its
  // position.
  if (!view) return x;
  // The size is limited to 0 to 7 before it is shifted into the attributes, where a larger value
  // could spill into neighbouring bits. Without calculator state size 3 is used.
  const int32_t size = gCalcState ? std::clamp(gCalcState->persistent.fontSize, 0, 7) : 3;
  const uint32_t attributes = (styleBits & TEXT_WIDTH_MASK) | uint32_t(size) << TEXT_SIZE_SHIFT |
                              uint32_t(TEXT_NO_LIMIT) << TEXT_LIMIT_SHIFT;
  return DrawText(view, text, x, y, attributes, DesktopThemeColour(305));
}
