#include "apps/graphing/function/functionmenu.h"

#include "apps/framework/plotsetup.h"
#include "apps/graphing/function/functioncommands.h"
#include "apps/graphing/function/functionplotmodel.h"
#include "apps/graphing/function/functionservices.h"
#include "core/calcstate.h"
#include "core/langtext.h"
#include "core/programs/appinstance.h"
#include "core/textwriter.h"
#include "language/cmds/commandtable.h"
#include "language/compiledform.h"
#include "numbers/errorobject.h"
#include "numbers/valueconversions.h"
#include "numbers/values.h"
#include "ui/choosers/chooser.h"
#include "ui/choosers/chooserflags.h"
#include "ui/choosers/choosers.h"
#include "ui/plotviews/plotmodelmenu.h"
#include "ui/plotviews/sketch.h"
#include "ui/services/uilinks.h"

namespace functionapp {

namespace {

constexpr uint32_t TEXT_INTERSECTION_OF = 1386;
constexpr char16_t ITEM_NAME_MARK = u'\u25C7';
constexpr int32_t FCN_SOFT_KEY = 3;  // the menu opens above "Fcn"
constexpr int32_t CENTRED_CHOOSER = 6;
constexpr int32_t TEXT_UNITS = 64;
// The results the tools keep, as words of the Function state block.
constexpr uint32_t WORD_EXTREMUM = 70, WORD_ISECT = 74, WORD_ROOT = 78, WORD_SLOPE = 82;

constexpr uint32_t kItemTexts[6] = {1096, 1097, 1098, 1099, 1103, 1803};

char16_t gTitle[TEXT_UNITS];
char16_t gRow[TEXT_UNITS];

CFunctionPlotModel* Model() {
  return gCalcState ? static_cast<CFunctionPlotModel*>(gCalcState->plotModel) : nullptr;
}

int32_t TracedIndex(const Grapher::CPlotModel* model) {
  const int32_t index = const_cast<Grapher::CPlotModel*>(model)->CurrentItem();
  return index >= 0 && index < model->list.count ? index : (model->list.count > 0 ? 0 : -1);
}

BcdReal Guess(Grapher::CPlotModel* model) {
  BcdReal x = kBcdUndefined;
  model->LastTracedX(&x);
  if (!BcdIsUndefined(&x)) return x;
  PlotRange range;
  model->SetupXRange(&range);
  BcdReal sum, two = IntToBcdValue(2);
  BcdAddRound(&range.min, &range.max, &sum);
  BcdDivRound(&sum, &two, &x);
  return x;
}

void Keep(uint32_t word, const BcdReal& value) {
  if (gCalcState && gCalcState->currentApp)
    if (void* state = CAppInstance::StateForWrite(gCalcState->currentApp)) SetStateReal(state, word, value);
}

// The trace cursor on the traced curve at x.
void TraceTo(CFunctionPlotModel* model, const BcdReal& x) {
  if (!gCalcState) return;
  if (!(gCalcState->traceWord & Grapher::TRACE_ON)) model->SetTracing(1, 1);
  model->SetLastTracedX(x, 0);
  if (model->mainSketch) model->mainSketch->TraceToCurrentX();
}

// The search of mode on f near the trace x; the x found, or undefined (the error icon flashed).
BcdReal Search(CFunctionPlotModel* model, int32_t mode, int32_t exact, CalcValue* f) {
  BcdReal x = kBcdUndefined;
  if (!f) return x;
  CalcValue* answer = FunctionSolve(mode, exact, f, Guess(model));
  if (ValueIsError(answer) || !ArgAsReal(answer, &x)) x = kBcdUndefined;
  if (!ValueIsError(answer)) ValueDestroyIfUnused(answer);
  if (BcdIsUndefined(&x)) FlashUiError();
  return x;
}

void SearchTraced(CFunctionPlotModel* model, int32_t mode, uint32_t word) {
  const int32_t index = TracedIndex(model);
  if (index < 0) {
    FlashUiError();
    return;
  }
  if (index != model->CurrentItem()) model->SelectItem(index);
  const BcdReal x = Search(model, mode, 0, model->list.definitions[index]);
  if (BcdIsUndefined(&x)) return;
  Keep(word, x);
  TraceTo(model, x);
}

void SlopeAtTrace(CFunctionPlotModel* model) {
  if (TracedIndex(model) < 0) {
    FlashUiError();
    return;
  }
  if (!(gCalcState->traceWord & Grapher::TRACE_ON)) model->SetTracing(1, 1);
  const BcdReal slope = TangentSlope(model);
  if (BcdIsUndefined(&slope)) {
    FlashUiError();
    return;
  }
  Keep(WORD_SLOPE, slope);
}

// ---- The function menu ----

const char16_t* MenuRowText(CChoose2*, int32_t row, int32_t) {
  CFunctionPlotModel* model = Model();
  const char16_t* text = model ? GetLangString(FunctionMenuText(FunctionMenuItem(model, row))) : nullptr;
  return text ? text : u"";
}

TChooseItem gMenuRow = [] {
  TChooseItem e;
  e.item = ITEM_TEXT;
  e.entryText = MenuRowText;
  return e;
}();

const TChooseItem kFunctionMenu = [] {
  TChooseItem e;
  e.item = ITEM_LIST;
  e.getEntry = [](CChoose2*, int32_t) -> TChooseItem* { return &gMenuRow; };
  e.getCount = [](CChoose2*, const TChooseItem*) -> int32_t {
    CFunctionPlotModel* model = Model();
    return model ? FunctionMenuRowCount(model) : 0;
  };
  return e;
}();

int32_t MenuChosen(CChoose2* chooser, int32_t code, intptr_t) {
  if (code == CHOOSE_PICK)
    if (CFunctionPlotModel* model = Model()) RunFunctionMenuItem(model, FunctionMenuItem(model, chooser->Selection()));
  return 1;
}

Cwindow* OpenFunctionMenu(Grapher::CPlotModel*, int32_t row) {
  return CreateMenuChooser(&kFunctionMenu, FCN_SOFT_KEY, MenuChosen, row == Grapher::PLOT_SUBFORM_NO_ROW ? -1 : row,
                           nullptr, 0);
}

// ---- The intersection chooser ----

const char16_t* IntersectionRow(CChoose2*, int32_t row, int32_t) {
  Utf16TextWriter sink;
  sink.Init(gRow, TEXT_UNITS);
  if (CFunctionPlotModel* model = Model()) model->OtherItemTitle(&sink, row);
  return gRow;
}

TChooseItem gIntersectionRow = [] {
  TChooseItem e;
  e.item = ITEM_TEXT;
  e.entryText = IntersectionRow;
  return e;
}();

const TChooseItem kIntersectionChooser = [] {
  TChooseItem e;
  e.item = ITEM_LIST | ITEM_HAS_TITLE;
  e.getEntry = [](CChoose2*, int32_t) -> TChooseItem* { return &gIntersectionRow; };
  e.getCount = [](CChoose2*, const TChooseItem*) -> int32_t {
    CFunctionPlotModel* model = Model();
    return model ? IntersectionRowCount(model) : 0;
  };
  e.text = [](CChoose2*, int32_t, int32_t) -> const char16_t* {
    CFunctionPlotModel* model = Model();
    return model ? IntersectionChooserTitle(model) : u"";
  };
  return e;
}();

int32_t IntersectionChosen(CChoose2* chooser, int32_t code, intptr_t) {
  if (code == CHOOSE_PICK)
    if (CFunctionPlotModel* model = Model()) RunIntersection(model, PartnerOfRow(model, chooser->Selection()));
  return 1;
}

Cwindow* OpenIntersectionChooser(Grapher::CPlotModel*, int32_t row) {
  return CreateMenuChooser(&kIntersectionChooser, CENTRED_CHOOSER, IntersectionChosen,
                           row == Grapher::PLOT_SUBFORM_NO_ROW ? -1 : row, nullptr, 0);
}

const Grapher::PlotSubForm kFunctionMenuForm{FUNCTION_MENU_KIND, nullptr, OpenFunctionMenu};
const Grapher::PlotSubForm kIntersectionForm{INTERSECTION_CHOOSER_KIND, nullptr, OpenIntersectionChooser};

}  // namespace

const Grapher::PlotSubForm* FunctionSubForm(int32_t kind) {
  if (kind == FUNCTION_MENU_KIND) return &kFunctionMenuForm;
  if (kind == INTERSECTION_CHOOSER_KIND) return &kIntersectionForm;
  // The signed-area chooser: the plotter's partner chooser, "Below F1, above", rows skipping the
  // traced curve.
  if (kind == SIGNED_AREA_CHOOSER_KIND) return &Grapher::kPartnerSubForm;
  return nullptr;
}

int32_t FunctionMenuRowCount(const Grapher::CPlotModel* model) { return model->list.count > 1 ? 6 : 5; }

int32_t FunctionMenuItem(const Grapher::CPlotModel* model, int32_t row) {
  return model->list.count > 1 || row <= 0 ? row : row + 1;
}

uint32_t FunctionMenuText(int32_t item) { return item >= 0 && item < 6 ? kItemTexts[item] : 0; }

void RunFunctionMenuItem(CFunctionPlotModel* model, int32_t item) {
  switch (item) {
    case FUNCTION_ITEM_ROOT:
      SearchTraced(model, 0, WORD_ROOT);
      break;
    case FUNCTION_ITEM_INTERSECTION:
      model->OpenSubForm(INTERSECTION_CHOOSER_KIND, Grapher::PLOT_SUBFORM_NO_ROW);
      break;
    case FUNCTION_ITEM_SLOPE:
      SlopeAtTrace(model);
      break;
    case FUNCTION_ITEM_SIGNED_AREA:
      model->OpenSubForm(SIGNED_AREA_CHOOSER_KIND, Grapher::PLOT_SUBFORM_NO_ROW);
      break;
    case FUNCTION_ITEM_EXTREMUM:
      SearchTraced(model, 1, WORD_EXTREMUM);
      break;
    case FUNCTION_ITEM_TANGENT:
      ToggleTangent(model);
      break;
    default:
      break;
  }
}

int32_t PartnerOfRow(Grapher::CPlotModel* model, int32_t row) { return row >= TracedIndex(model) ? row + 1 : row; }

int32_t IntersectionRowCount(const Grapher::CPlotModel* model) {
  return model->list.count > 0 ? model->list.count - 1 : 0;
}

const char16_t* IntersectionChooserTitle(Grapher::CPlotModel* model) {
  Utf16TextWriter sink;
  sink.Init(gTitle, TEXT_UNITS);
  const char16_t* text = GetLangString(TEXT_INTERSECTION_OF);
  for (const char16_t* c = text ? text : u""; *c; ++c) {
    if (*c == ITEM_NAME_MARK)
      model->ItemName(TracedIndex(model), &sink);
    else
      sink.AppendChar(*c);
  }
  return gTitle;
}

bool RunIntersection(CFunctionPlotModel* model, int32_t partner) {
  const int32_t index = TracedIndex(model);
  if (index < 0 || partner < 0 || partner >= model->list.count || partner == index) return false;
  CalcValue* difference =
      MakeCallNode2(BuiltinEntry(CMD_MINUS), model->list.definitions[index], model->list.definitions[partner]);
  if (ValueIsError(difference)) return false;
  ValueAddRef(difference);
  const BcdReal x = Search(model, 0, 1, difference);
  ValueRelease(difference);
  if (BcdIsUndefined(&x)) return false;
  Keep(WORD_ISECT, x);
  if (index != model->CurrentItem()) model->SelectItem(index);
  TraceTo(model, x);
  return true;
}

}  // namespace functionapp
