/*
 * Backs the plot view's zoom menu and the tools that work on a chosen item, optionally paired with
 * a partner. Both keep their data in the model's toolArea, so setting up one overwrites what the
 * other left there. Starting an item tool resets that area, records the last traced x with its
 * pixel columns, then either reveals the caption or opens the partner chooser. The chooser's pick
 * is stored as a partner index, from which the difference of the two definitions is later built.
 * Separate helpers find a dialog or chooser that holds the focus above the plot and pass keys to
 * it.
 */
#include "ui/plotviews/plotmodelmenu.h"

#include <cstring>

#include "core/calcstate.h"
#include "core/langtext.h"
#include "core/textwriter.h"
#include "language/cmds/commandtable.h"
#include "language/compiledform.h"
#include "numbers/bcdcheck.h"
#include "numbers/errorobject.h"
#include "numbers/plotpixels.h"
#include "numbers/values.h"
#include "ui/choosers/chooser.h"
#include "ui/choosers/chooserflags.h"
#include "ui/choosers/choosers.h"
#include "ui/display/desktop.h"
#include "ui/forms/dialog.h"
#include "ui/menubar/menubar.h"
#include "ui/menubar/softkeys.h"
#include "ui/plotviews/caption.h"
#include "ui/plotviews/sketch.h"

namespace Grapher {

namespace {

// Read and written with memcpy, because toolArea is a plain byte array.
constexpr size_t ZOOM_TRAILING_BYTE = 2;  // u16 after the count of the app's entries

void MenuKey(const SoftKey*, int32_t) {
  if (CPlotModel* model = gCalcState ? gCalcState->plotModel : nullptr) model->ShowViewMenu();
}

const SoftKey kMenuKey{nullptr, 0, {u'M', u'e', u'n', u'u'}, MenuKey, nullptr};
const SoftKeySet kCaptionKeys{{nullptr, nullptr, nullptr, nullptr, nullptr, &kMenuKey}, 0, nullptr};

// Both ends of the pair start on the same column; without a window they are 0.
void SetPixelPair(CSketch* window, const BcdReal& x, int32_t pair[2]) {
  const int32_t column = window ? ValueToPixel(&window->xAxis, x) : 0;
  pair[0] = pair[1] = column;
}

}  // namespace

ItemChoiceToolState* ItemChoiceState(CPlotModel* model) {
  return reinterpret_cast<ItemChoiceToolState*>(model->toolArea);
}

void PrepareZoomMenu(CPlotModel* model) {
  // The extra entry needs a defined previous window and no second plot window.
  const bool undo = !model->secondSketch && gCalcState && !BcdIsUndefined(&gCalcState->previousWindow.x.min);
  model->InitZoomMenu();
  const uint16_t trailing = undo ? 1 : 0;
  // Written after InitZoomMenu, so this count stands whatever that call leaves in these two bytes.
  std::memcpy(model->toolArea + ZOOM_TRAILING_BYTE, &trailing, sizeof trailing);
}

uint16_t ZoomMenuTrailingEntries(const CPlotModel* model) {
  uint16_t trailing = 0;
  std::memcpy(&trailing, model->toolArea + ZOOM_TRAILING_BYTE, sizeof trailing);
  return trailing;
}

void StartItemChoiceTool(CPlotModel* model, const SoftKeySet* toolKeys, bool choosePartner) {
  ItemChoiceToolState* state = ItemChoiceState(model);
  *state = ItemChoiceToolState{};
  BcdReal x{};
  model->LastTracedX(&x);
  state->startX = x;
  SetPixelPair(model->mainSketch, x, state->mainPixels);
  SetPixelPair(model->secondSketch, x, state->secondPixels);
  if (Cmenu* bar = MenuBar(); bar && toolKeys) bar->SetKeySet(toolKeys, 0);
  if (choosePartner && model->list.count > 1) {
    if (model->caption) model->caption->Hide();
    model->OpenSubForm(PLOT_PARTNER_SUBFORM, PLOT_SUBFORM_NO_ROW);
    return;
  }
  if (model->caption) model->caption->Reveal();
}

// Turns a chooser row into an item index by skipping the current item. With three items and item 1
// current, rows 0, 1 and 2 give 0, 2 and 3; 3 is past the last item and stands for the x axis.
void ChoosePartnerItem(CPlotModel* model, int32_t row) {
  const int32_t items = model->list.count >> model->list.PairShift();
  if (row < 0 || row > items - 1) return;  // the rows are the other items and the x axis
  const int32_t current = model->CurrentItem();
  ItemChoiceState(model)->partner = row >= current ? row + 1 : row;
  if (model->caption) model->caption->MarkForRedraw();
}

// Returns the current definition minus the partner's, or the current definition alone when no
// usable partner is set or the difference cannot be built. The result is null for an index outside
// the list. The model holds the difference in combinedDefinition, so the caller gets a borrowed
// pointer.
CalcValue* CurrentItemWithPartner(CPlotModel* model) {
  const int32_t index = model->CurrentItem();
  // The unsigned comparison also rejects a negative index.
  if (uint32_t(index) >= uint32_t(model->list.count)) return nullptr;
  CalcValue* definition = model->list.definitions[index];
  // Without a mode handler the partner field is ignored, as toolArea may then hold other data.
  const int32_t partner = model->modeHandler ? ItemChoiceState(model)->partner : -1;
  if (partner < 0 || partner >= model->list.count || partner == index || !definition ||
      !model->list.definitions[partner])
    return definition;
  CalcValue* difference = MakeCallNode2(BuiltinEntry(CMD_MINUS), definition, model->list.definitions[partner]);
  if (!difference || ValueIsError(difference)) {
    ValueDestroyIfUnused(difference);
    return definition;
  }
  AssignValueRef(&model->combinedDefinition, difference);
  return difference;
}

namespace {

constexpr int32_t PARTNER_TEXT_UNITS = 64;
constexpr int32_t CENTRED_CHOOSER = 6;
constexpr char16_t ITEM_NAME_MARK = u'\u25C7';
// Static because the chooser callbacks return pointers to these buffers; the next call overwrites
// the text.
char16_t gPartnerTitle[PARTNER_TEXT_UNITS];
char16_t gPartnerRow[PARTNER_TEXT_UNITS];

CPlotModel* Model() { return gCalcState ? gCalcState->plotModel : nullptr; }

const char16_t* PartnerTitle(CChoose2*, int32_t, int32_t) {
  Utf16TextWriter sink;
  sink.Init(gPartnerTitle, PARTNER_TEXT_UNITS);
  AppendWithCurrentItemName(&sink, Model(), PLOT_TEXT_BELOW_ABOVE);
  return gPartnerTitle;
}

const char16_t* PartnerRow(CChoose2*, int32_t index, int32_t) {
  Utf16TextWriter sink;
  sink.Init(gPartnerRow, PARTNER_TEXT_UNITS);
  if (CPlotModel* model = Model()) model->OtherItemTitle(&sink, index);
  return gPartnerRow;
}

// One entry serves every row, since PartnerRow makes its text from the row index.
TChooseItem gPartnerRowItem = [] {
  TChooseItem e;
  e.item = ITEM_TEXT;
  e.entryText = PartnerRow;
  return e;
}();

// The current item drops out and the x axis comes in, so the row count equals the item count. Four
// definitions in pairs give two rows.
int32_t PartnerCount(CChoose2*, const TChooseItem*) {
  CPlotModel* model = Model();
  return model ? model->list.count >> model->list.PairShift() : 0;
}

const TChooseItem kPartnerChooser = [] {
  TChooseItem e;
  e.item = ITEM_LIST | ITEM_HAS_TITLE;
  e.getEntry = [](CChoose2*, int32_t) -> TChooseItem* { return &gPartnerRowItem; };
  e.getCount = PartnerCount;
  e.text = PartnerTitle;
  return e;
}();

int32_t PartnerChosen(CChoose2* chooser, int32_t code, intptr_t) {
  if (code == CHOOSE_PICK)
    if (CPlotModel* model = Model()) ChoosePartnerItem(model, chooser->Selection());
  return 1;
}

Cwindow* OpenPartnerChooser(CPlotModel*, int32_t row) {
  return CreateMenuChooser(&kPartnerChooser, CENTRED_CHOOSER, PartnerChosen,
                           row == PLOT_SUBFORM_NO_ROW ? -1 : row, nullptr, 0);
}

}  // namespace

// Copies the text and puts the current item's name in place of each mark. Without a model the mark
// itself is copied, and a missing text appends nothing.
void AppendWithCurrentItemName(Utf16TextWriter* sink, CPlotModel* model, uint32_t textId) {
  const char16_t* text = GetLangString(textId);
  for (const char16_t* c = text ? text : u""; *c; ++c) {
    if (*c == ITEM_NAME_MARK && model)
      model->ItemName(model->CurrentItem(), sink);
    else
      sink->AppendChar(*c);
  }
}

const PlotSubForm kPartnerSubForm{PLOT_PARTNER_SUBFORM, nullptr, OpenPartnerChooser};

const SoftKeySet* DefaultCaptionSoftKeys() { return &kCaptionKeys; }

// Climbs from the focused window through its parents and returns the nearest dialog or chooser.
// Reaching a plot window or the overlay first means the plot itself has the focus, so the answer
// is null.
Cwindow* OpenAbovePlot(CPlotModel* model) {
  Cwindow* focus = gDesktop ? gDesktop->GetFocus(0) : nullptr;
  for (Cbitmap* w = focus; w && w != gDesktop; w = w->parent) {
    if (w == model->mainSketch || w == model->secondSketch || w == model->overlay) return nullptr;
    if (auto* dialog = dynamic_cast<Cdialog*>(w)) return dialog;
    if (auto* chooser = dynamic_cast<CChoose2*>(w)) return chooser;
  }
  return nullptr;
}

int32_t ForwardToOpenAbovePlot(CPlotModel* model, WindowEvent* event) {
  Cwindow* open = event ? OpenAbovePlot(model) : nullptr;
  return open ? open->OnKey(event) : 0;
}

}  // namespace Grapher
