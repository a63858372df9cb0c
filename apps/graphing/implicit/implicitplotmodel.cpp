/*
 * Backs the relation app's plot view: its trace menus, soft-key rows, the check that refuses
 * undrawable relations, and the model that ties them together. A soft key opens a menu through the
 * model's sub-forms. The menu's rows and picks come from one table entry held in gOpenMenu, and a
 * pick ends in TraceKind, SetTracing or SelectRelationAndTrace. Menu and key callbacks carry no
 * model, so each looks it up afresh through gCalcState. When a definition is replaced,
 * DependsOnRelation finds the other relations to recompile and a flag makes the next SetTracing
 * place the cursor again.
 */
#include "apps/graphing/implicit/implicitplotmodel.h"

#include <string>

#include "apps/framework/implicit/iaprogram.h"
#include "apps/framework/implicit/implicitsketch.h"
#include "apps/framework/numview/tableview.h"
#include "apps/framework/plot/plotmenu.h"
#include "apps/framework/plot/zoom.h"
#include "apps/framework/viewhooks.h"
#include "apps/graphing/implicit/gallery.h"
#include "apps/graphing/implicit/pointfinder.h"
#include "apps/graphing/implicit/relationchoices.h"
#include "core/calcstate.h"
#include "core/langtext.h"
#include "core/memory.h"
#include "core/programs/appinstance.h"
#include "core/textwriter.h"
#include "apps/framework/equationtemplate.h"
#include "numbers/vars.h"
#include "eqw/build/intervalcodes.h"
#include "ui/menubar/menubar.h"
#include "language/cmds/commandentry.h"
#include "language/printer/printer.h"
#include "numbers/values.h"
#include "ui/choosers/chooser.h"
#include "ui/choosers/choosers.h"
#include "ui/display/desktop.h"
#include "ui/fonts/drawtext.h"
#include "ui/fonts/textstyle.h"
#include "ui/menubar/softkeys.h"
#include "ui/plotviews/curtain.h"
#include "ui/plotviews/plotmodelmenu.h"
#include "ui/services/uilinks.h"

namespace implicitapp {

namespace {

constexpr int32_t CENTRED_CHOOSER = 6;
constexpr int32_t TEXT_UNITS = 64;
constexpr uint32_t TEXT_VISIT_PLOT_GALLERY = 2421;
constexpr uint32_t COLOUR_LABEL = 306;
constexpr int32_t WIDE_KEY_FIRST = 3;  // the gallery key is keys 4 and 5
constexpr uint32_t WIDE_LABEL_LIMIT = 127;
constexpr uint32_t WIDE_LABEL_SIZE = 2;

// The cast yields null when the installed plot model belongs to another app, so callers must test
// the result even while a calculator state exists.
ImplicitPlotModel* Model() {
  return gCalcState ? dynamic_cast<ImplicitPlotModel*>(gCalcState->plotModel) : nullptr;
}

bool Tracing() { return gCalcState && (gCalcState->traceWord & Grapher::TRACE_ON); }

// The relation's name, "V" and its digit.
void AppendRelationName(Utf16TextWriter* sink, ImplicitPlotModel* model, int32_t index) {
  sink->AppendChar(u'V');
  // FunctionNumber counts slots from 0 while names run V1 to V9 and then V0: slot 0 gives (0 + 1)
  // % 10 = 1, slot 9 gives 10 % 10 = 0.
  sink->AppendChar(char16_t(u'0' + (model->list.FunctionNumber(index) + 1) % 10));
}

// ---- The menus ----

struct MenuRows {
  const char16_t* title;
  int32_t (*count)();
  const char16_t* (*row)(int32_t i);
  int32_t (*current)();
  void (*pick)(int32_t i);
};

// One buffer shared by the row functions: a returned text holds until the next row is asked for.
char16_t gRowText[TEXT_UNITS];

const char16_t* kTracingRows[5] = {u"Off", u"Inside", u"Edge", u"PoI", u"Selection"};

int32_t RelationsCount() {
  ImplicitPlotModel* m = Model();
  return m ? m->RelationCount() : 0;
}

int32_t PointsKind() { return RelationChoiceKind(RelationsCount()); }

// The other of exactly two relations.
int32_t OtherRelation(ImplicitPlotModel* m) { return m->CurrentItem() == 0 ? 1 : 0; }

const char16_t* PointsRow(int32_t i) {
  ImplicitPlotModel* m = Model();
  Utf16TextWriter sink;
  sink.Init(gRowText, TEXT_UNITS);
  // The partner's name is written even when the row turns out to be another one; RelationOperand
  // gets both intersection texts along with the row number.
  sink.AppendString(u"Intersections with ");
  if (m) AppendRelationName(&sink, m, OtherRelation(m));
  return RelationOperand(PointsKind(), i, gRowText, u"Intersections with\u2026");
}

// The other relations, the traced one left out.
int32_t PartnerOfRow(int32_t row) {
  ImplicitPlotModel* m = Model();
  return m && row >= m->CurrentItem() ? row + 1 : row;
}

const char16_t* NameRow(int32_t relation) {
  Utf16TextWriter sink;
  sink.Init(gRowText, TEXT_UNITS);
  if (ImplicitPlotModel* m = Model()) AppendRelationName(&sink, m, relation);
  return gRowText;
}

void OpenMenu(int32_t kind) {
  if (ImplicitPlotModel* m = Model()) m->OpenSubForm(kind, Grapher::PLOT_SUBFORM_NO_ROW);
}

// The plot view's menus, kinds 5 to 9 in turn.
const MenuRows AdvGraphPlotMenu[5] = {
    {u"Tracing", [] { return 5; }, [](int32_t i) { return kTracingRows[i]; },
     [] {
       ImplicitPlotModel* m = Model();
       return TracingRow(Tracing(), m ? m->GetTraceMode() : KIND_OFF);
     },
     [](int32_t i) {
       // Row order follows kTracingRows. The first three rows act at once; the last two open a
       // further menu, which replaces gOpenMenu while this pick is still running.
       ImplicitPlotModel* m = Model();
       if (!m) return;
       if (i == 0) m->SetTracing(0, 1);
       if (i == 1) m->TraceKind(KIND_INSIDE);
       if (i == 2) m->TraceKind(KIND_EDGE);
       if (i == 3) OpenMenu(MENU_POINTS);
       if (i == 4) OpenMenu(MENU_SELECTION);
     }},
    {u"Points of Interest", [] { return RelationChoiceCount(PointsKind()); }, PointsRow,
     [] {
       // Point kinds are multiples of 256, so the shift turns a kind into a small code: 1792 >> 8
       // = 7. A kind that is not in this menu falls back to the first row.
       const int32_t row = RelationIndex(PointsKind(), ImplicitPlotModel::GetTraceMode() >> 8);
       return row < RelationChoiceCount(PointsKind()) ? row : 0;
     },
     [](int32_t i) {
       ImplicitPlotModel* m = Model();
       if (!m) return;
       const uint16_t code = RelationCode(PointsKind(), i);
       // With more than two relations the partner must still be chosen, so a further menu opens.
       // With exactly two it is already known, and its index is added to the intersection base.
       if (code == RELATION_CODE_CHOOSE_INTERSECTION) return OpenMenu(MENU_INTERSECTIONS);
       if (code == RELATION_CODE_INTERSECTION_OF_TWO)
         return m->TraceKind(KIND_INTERSECTION + uint32_t(OtherRelation(m)));
       m->TraceKind(code);
     }},
    {u"Intersections with\u2026", [] { return RelationsCount() > 0 ? RelationsCount() - 1 : 0; },
     [](int32_t i) { return NameRow(PartnerOfRow(i)); },
     [] {
       ImplicitPlotModel* m = Model();
       const uint32_t kind = m ? m->GetTraceMode() : 0;
       // An intersection kind is 2048 plus the partner's index, and the next kind starts at 2560.
       // Any other kind marks row 0. For kind 2050 with relation 1 traced, the partner is 2 and
       // its row is 1, because the traced relation has no row.
       if (kind < KIND_INTERSECTION || kind >= KIND_HORIZONTAL_EXTREMA) return 0;
       const int32_t partner = int32_t(kind - KIND_INTERSECTION);
       return partner > m->CurrentItem() ? partner - 1 : partner;
     },
     [](int32_t i) {
       if (ImplicitPlotModel* m = Model()) m->TraceKind(KIND_INTERSECTION + uint32_t(PartnerOfRow(i)));
     }},
    {u"Selection", RelationsCount, NameRow,
     [] {
       ImplicitPlotModel* m = Model();
       // Nothing traced gives a negative index, which is no valid row, so the first row is marked
       // instead.
       return m && m->CurrentItem() >= 0 ? m->CurrentItem() : 0;
     },
     [](int32_t i) {
       if (ImplicitPlotModel* m = Model()) SelectRelationAndTrace(m, i);
     }},
    {nullptr, RelationsCount, NameRow,
     [] {
       ImplicitPlotModel* m = Model();
       return m && m->CurrentItem() >= 0 ? m->CurrentItem() : 0;
     },
     [](int32_t i) {
       if (ImplicitPlotModel* m = Model()) SelectRelationAndTrace(m, i);
     }},
};

// The menu on screen. The chooser callbacks receive no menu of their own, so OpenKind must set
// this before the chooser is created and asks for its rows.
const MenuRows* gOpenMenu = nullptr;

const char16_t* MenuTitle(CChoose2*, int32_t, int32_t) { return gOpenMenu && gOpenMenu->title ? gOpenMenu->title : u""; }
const char16_t* MenuRowText(CChoose2*, int32_t row, int32_t) { return gOpenMenu ? gOpenMenu->row(row) : u""; }

// A single item stands for every row of every menu: the row number passed to MenuRowText makes the
// difference. It is not const because getEntry has to return a plain pointer.
TChooseItem gRowItem = [] {
  TChooseItem e;
  e.item = ITEM_TEXT;
  e.entryText = MenuRowText;
  return e;
}();
TChooseItem MakeMenu(bool titled) {
  TChooseItem e;
  e.item = ITEM_LIST | (titled ? ITEM_HAS_TITLE : 0);
  e.getEntry = [](CChoose2*, int32_t) -> TChooseItem* { return &gRowItem; };
  e.getCount = [](CChoose2*, const TChooseItem*) -> int32_t { return gOpenMenu ? gOpenMenu->count() : 0; };
  e.text = MenuTitle;
  return e;
}
const TChooseItem kTitledMenu = MakeMenu(true);
const TChooseItem kUntitledMenu = MakeMenu(false);

// A pick closes the menu first, so that the chooser does not type the row into the plot.
int32_t MenuPicked(CChoose2* chooser, int32_t code, intptr_t) {
  if (code != CHOOSE_PICK) return 1;
  // Row and menu are read before closing, since the chooser may be gone afterwards, and pick may
  // open another menu that overwrites gOpenMenu. The row is checked against the count again
  // because it is used as an index.
  const int32_t row = chooser->Selection();
  const MenuRows* menu = gOpenMenu;
  CloseChoosers(chooser);
  if (menu && row >= 0 && row < menu->count()) menu->pick(row);
  return 0;
}

// The kind picks its table entry by offset: MENU_SELECTION is 8, so 8 - 5 = 3. AdvGraphPlotMenu
// must therefore keep the order of the MENU_ constants.
template <int32_t Kind>
Cwindow* OpenKind(Grapher::CPlotModel*, int32_t) {
  gOpenMenu = &AdvGraphPlotMenu[Kind - MENU_TRACING];
  // An empty menu flashes an error and returns no window. This happens, for example, for the
  // intersection partners when there is only one relation.
  if (gOpenMenu->count() == 0) {
    FlashUiError();
    return nullptr;
  }
  return CreateMenuChooser(gOpenMenu->title ? &kTitledMenu : &kUntitledMenu, CENTRED_CHOOSER, MenuPicked,
                           gOpenMenu->current(), nullptr, 0);
}

const Grapher::PlotSubForm kMenuForms[5] = {
    {MENU_TRACING, nullptr, OpenKind<MENU_TRACING>},
    {MENU_POINTS, nullptr, OpenKind<MENU_POINTS>},
    {MENU_INTERSECTIONS, nullptr, OpenKind<MENU_INTERSECTIONS>},
    {MENU_SELECTION, nullptr, OpenKind<MENU_SELECTION>},
    {MENU_CURVES, nullptr, OpenKind<MENU_CURVES>},
};

// ---- The soft keys ----

SoftKey MakeKey(const char16_t* text, void (*action)(const SoftKey*, int32_t)) {
  SoftKey k;
  // Copies at most SOFT_KEY_INLINE_UNITS - 1 characters and leaves the last unit alone for the
  // terminator; a longer label is cut.
  for (int32_t i = 0; text[i] && i < SOFT_KEY_INLINE_UNITS - 1; ++i) k.inlineLabel[i] = text[i];
  k.action = action;
  return k;
}

int32_t DrawWideKey(const SoftKey* key, int32_t index, Cmenu* bar, int32_t x, int32_t y, int32_t, int32_t) {
  if (index != WIDE_KEY_FIRST) return 1;  // the first key drew both
  // The face runs from this key's left edge to just before the key two places on, so it covers
  // keys 3 and 4, counted from 0.
  const int32_t width = bar->KeyLeft(WIDE_KEY_FIRST + 2) - 1 - x;
  const uint16_t accent = GetAccentColour(bar), background = GetThemeColor();
  DrawSoftKeyFace(bar, x, y, width, accent);
  // One size below the other keys' labels, so that the whole text fits the two keys.
  const uint32_t flags = (MENU_LABEL_STYLE & ~uint32_t(TEXT_SIZE_MASK)) | WIDE_LABEL_SIZE << TEXT_SIZE_SHIFT;
  const TextStyle style = MakeTextStyle(flags, uint32_t(width - 2), DesktopThemeColour(COLOUR_LABEL),
                                        background, WIDE_LABEL_LIMIT);
  DrawText(bar, SoftKey::Label(key), x + 1, y + 3, style.attributes, style.colours);
  return 1;
}

struct CaptionSets {
  // The third row: the trace menus behind "Menu", and "Menu" back to the view's keys.
  SoftKey tracing = MakeKey(u"Tracing", [](const SoftKey*, int32_t) { OpenMenu(MENU_TRACING); });
  SoftKey points = MakeKey(u"PoI", [](const SoftKey*, int32_t) {
    if (RelationsCount() > 0) OpenMenu(MENU_POINTS); else FlashUiError();
  });
  SoftKey selection = MakeKey(u"Select", [](const SoftKey*, int32_t) { OpenMenu(MENU_SELECTION); });
  SoftKey back = MakeKey(u"Menu", [](const SoftKey*, int32_t) {
    // Goes back to the row the view was installed with, or to the general plot menu when the model
    // holds none.
    if (ImplicitPlotModel* m = Model()) SetSoftKeys(m->viewMenu ? m->viewMenu : Grapher::PlotViewMenu());
  });
  SoftKey menu = MakeKey(u"Menu", [](const SoftKey*, int32_t) { SetSoftKeys(ImplicitCaptionSet(2, true)); });
  // "Visit Plot Gallery" is too long for one key: it spans keys 4 and 5, drawn once from key 4.
  SoftKey gallery = [] {
    SoftKey k;
    k.labelTextId = TEXT_VISIT_PLOT_GALLERY;
    k.action = [](const SoftKey*, int32_t) { Implicit::VisitPlotGallery(); };
    k.draw = DrawWideKey;
    return k;
  }();
  SoftKeySet sets[5];
  CaptionSets() {
    const SoftKeySet* main = Grapher::PlotViewMenu();
    const SoftKeySet* split = Grapher::PlotSplitMenu();
    const SoftKey* zoom = main->keys[0];
    const SoftKey* trace = main->keys[1];
    const SoftKey* goTo = main->keys[2];
    const SoftKey* defn = Grapher::PlotDefnPopupKey();  // edits the definition in place
    const SoftKey* toPlot = split->keys[2];
    const SoftKey* none = &EMPTY_SOFT_KEY;
    // The rows are: full view with and without relations, split view with and without, and the
    // trace menus. ImplicitCaptionSet computes its index from this order. Several entries point at
    // this object's own keys, so a copy of the object would still point into the original.
    const SoftKey* rows[5][6] = {
        {zoom, trace, goTo, none, defn, &menu},   {zoom, none, goTo, none, none, &menu},
        {zoom, trace, toPlot, none, defn, &menu}, {zoom, none, toPlot, none, none, &menu},
        {&tracing, &points, &selection, &gallery, &gallery, &back},
    };
    for (int i = 0; i < 5; ++i) {
      for (int k = 0; k < SOFT_KEY_COUNT; ++k) sets[i].keys[k] = rows[i][k];
      sets[i].stateMask = SOFT_KEYS_PAINT_MARKED_ONLY;
    }
  }
};

const CaptionSets& Sets() {
  // Built on the first call rather than at program start, because the constructor reads the
  // framework's menus, which must exist by then. The object then lives until exit, so the pointers
  // handed out stay valid.
  static const CaptionSets sets;
  return sets;
}

// ---- The acceptance check ----

void Append(char16_t* text, int32_t units, const char16_t* s, int32_t length) {
  // Null or zero-sized output is ignored, so callers of CheckRelation that want no text may pass
  // null. A null source writes nothing beyond what Init does.
  if (!text || units <= 0) return;
  Utf16TextWriter sink;
  sink.Init(text, units);
  for (int32_t i = 0; s && i < length && s[i]; ++i) sink.AppendChar(s[i]);
}

// The check's messages (the language table may not carry them).
const char16_t* MessageText(uint32_t id) {
  switch (id) {
    case 517: return u"Invalid syntax";
    case 2265: return u"Error: Not an open sentence";
    case 2266: return u"Error: Unsupported operation \u201C\u25C7\u201D";
    case 2267: return u"Error: Unsupported operation";
    case 2268: return u"Error: Unsupported term \u201C\u25C7\u201D";
    case 2269: return u"Error: Unsupported term";
    case 2270: return u"Error: Complex arithmetic is not supported";
    case 2271: return u"Error: Lists are not supported";
    case 2272: return u"Error: Matrices are not supported";
    // Also reached with id 0, when a relation has no program although CheckRelation finds nothing
    // to refuse.
    default: return u"Error: Invalid object";
  }
}

bool IsRelationDigitName(const char16_t* s, int32_t length) {
  return length == 2 && s[0] == u'V' && s[1] >= u'0' && s[1] <= u'9';
}

}  // namespace

uint32_t KindForTracedRelation(uint32_t kind, int32_t a, int32_t previous) {
  // Covers the Off range, 512 to 1023; the edge and point kinds pass through to the tests below.
  if (kind >= KIND_OFF && kind < KIND_EDGE) return KIND_INSIDE;
  // A relation cannot be intersected with itself. Tracing relation 0 against 1 is kind 2049; when
  // relation 1 is then selected, 2049 - 2048 equals a, and the result is 2048 + 0, the same pair
  // seen from the other side. With no previous relation, partner 0 is used.
  if (kind >= KIND_INTERSECTION && kind < KIND_HORIZONTAL_EXTREMA && int32_t(kind - KIND_INTERSECTION) == a)
    return KIND_INTERSECTION + uint32_t(previous < 0 ? 0 : previous);
  return kind;
}

int32_t TracingRow(bool tracing, uint32_t kind) {
  if (!tracing) return 0;
  // Kinds below 512 are Inside and 1024 to 1535 are Edge; what remains is shown as the points row.
  if (kind < KIND_OFF) return 1;
  if (kind >= KIND_EDGE && kind < KIND_X_INTERCEPTS) return 2;
  return 3;
}

void SelectRelationAndTrace(ImplicitPlotModel* model, int32_t index) {
  // The relation is selected first, because SelectItem also adjusts the trace kind that SetTracing
  // then starts with.
  model->SelectItem(index);
  if (model->IsBusy())
    model->plotFlags |= Grapher::IMPLICIT_RESTART_PENDING;
  else
    model->SetTracing(1, 1);
}

bool DependsOnRelation(int32_t slot, int32_t depth, const CalcValue* value) {
  // Running out of steps counts as a dependency. This also ends relations that refer to each other
  // in a circle: each definition followed costs one step, so the walk stops at depth 0 with true.
  // The price is at worst a needless recompile.
  if (depth <= 0 || !value) return true;
  const uint8_t type = ValueTypeOf(value);
  if (type == VALUE_REAL || type == VALUE_INTEGER) return false;
  const char16_t* name = nullptr;
  int32_t length = 0;
  const CommandEntry* entry = nullptr;
  if (type == VALUE_CALL) {
    const CallNodeValue* call = reinterpret_cast<const CallNodeValue*>(value);
    if (value->count > 0) {
      // Arguments keep the same depth, since they belong to the same expression; only following a
      // name into another definition or variable uses up a step.
      for (int32_t i = 0; i < value->count; ++i)
        if (DependsOnRelation(slot, depth, call->args[i])) return true;
      return false;
    }
    entry = call->entry;
    if (call->name && ValueTypeOf(call->name) == VALUE_NAME) {
      const NameValue* n = reinterpret_cast<const NameValue*>(call->name);
      name = n->text + call->name->count + 1, length = n->nameLength;
    } else if (entry && entry->name) {
      name = entry->name;
      while (name[length]) ++length;
    }
  } else if (type == VALUE_NAME) {
    const NameValue* n = reinterpret_cast<const NameValue*>(value);
    // The text holds a qualifier of count units, a terminator and then the name. With an empty
    // qualifier the name starts at text + 1.
    name = n->text + value->count + 1, length = n->nameLength;
  } else {
    return true;
  }
  if (!name || length == 0) return true;
  if (IsRelationDigitName(name, length)) {
    const int32_t other = (name[1] - u'0' + 9) % 10;  // V1 is slot 0, V0 slot 9
    // Example for slot 0 and V2 = V1 + X: the call's arguments are walked, V1 maps to slot 0, and
    // the answer is true without opening any further definition.
    if (other == slot) return true;
    // Another relation: its definition, one step further.
    CAppInstance* app = gCalcState ? gCalcState->currentApp : nullptr;
    const CalcValue* definition =
        app && app->header.appIndex == IMPLICIT_APP_INDEX ? EntryValue(app, other, 0) : nullptr;
    // An empty slot, or one read while another app is current, has no definition and so cannot
    // lead back to the relation.
    return definition && DependsOnRelation(slot, depth - 1, definition);
  }
  // A built-in variable (X, Y, A … Z) holds a number.
  if (entry) return false;
  // The lookup needs a terminated string, while the name is known by its length, hence the copy. A
  // name that is not found counts as a dependency.
  const std::u16string text(name, size_t(length));
  const int32_t found = gCalcState ? FindUserVariable(gCalcState, text.c_str()) : -1;
  if (found < 0) return true;
  return DependsOnRelation(slot, depth - 1, gCalcState->userVariables[found].value);
}

uint32_t CheckRelation(const CalcValue* relation, char16_t* text, int32_t units) {
  // Emptied first, so that a caller can test text[0] to learn whether a name or term was written.
  if (text && units > 0) text[0] = 0;
  const CalcValue* rejected = ValidateRelation(relation, INTERVAL_CONTEXT_RELATION);
  if (!rejected) return 0;
  // The validator returns the part it refuses. When that is the whole relation and it would pass
  // as a plain value, the fault is a missing comparison rather than a bad term, hence "Not an open
  // sentence".
  if (rejected == relation && relation && !ValidateRelation(relation, INTERVAL_CONTEXT_VALUE)) return 2265;
  if (rejected == kRelationRejected || !rejected) return 2269;
  switch (ValueTypeOf(rejected)) {
    case VALUE_MATRIX: return 2272;
    case VALUE_LIST: return 2271;
    case VALUE_COMPLEX: return 2270;
    case VALUE_UNITS: {
      // The term as it is written; without a text the plain message shows.
      char16_t* term = ObjectToText(rejected, -1, -1, -1);
      int32_t length = 0;
      while (term && term[length]) ++length;
      Append(text, units, term, length);
      MemFree(term);
      return 2268;
    }
    case VALUE_CALL: break;
    default: return 2269;
  }
  const CallNodeValue* call = reinterpret_cast<const CallNodeValue*>(rejected);
  const char16_t* name = nullptr;
  int32_t length = 0;
  if (call->name && ValueTypeOf(call->name) == VALUE_NAME) {
    // The name follows its qualifier and the qualifier's terminator.
    const NameValue* n = reinterpret_cast<const NameValue*>(call->name);
    name = n->text + call->name->count + 1, length = n->nameLength;
  } else if (call->entry && call->entry->name) {
    name = call->entry->name;
    while (name[length]) ++length;
  }
  if (!name || length == 0) return 2267;
  // Three names get a message of their own instead of the quoted operation: EVALLIST reports
  // lists, i reports complex arithmetic, and a relation name such as V3 reports invalid syntax.
  if (length == 8 && std::char_traits<char16_t>::compare(name, u"EVALLIST", 8) == 0) return 2271;
  if (length == 1 && name[0] == u'i') return 2270;
  if (IsRelationDigitName(name, length)) return 517;
  Append(text, units, name, length);
  return 2266;
}

ImplicitPlotModel::~ImplicitPlotModel() {
  // Stopped here, while the object is still a complete ImplicitPlotModel; the base destructors run
  // after this body.
  StopTraceTask();
}

Grapher::CSketch* ImplicitPlotModel::CreateSketch(const Grapher::SketchRect& placement) {
  auto* window = new Grapher::CImplicitSketch(placement, this);
  StartPlotTimer();  // the engine fills the new window's planes from the plot timer
  return window;
}

Grapher::CTable* ImplicitPlotModel::CreateTable(const BitmapTemplate& placement) {
  return Grapher::CreateSplitTable(IMPLICIT_APP_INDEX, this, placement);
}

// The windows may be made before the list: they take the new programs and start again.
void ImplicitPlotModel::RebuildList(const void* descriptor, uint32_t checkBits) {
  CImplicitPlotModel::RebuildList(descriptor, checkBits);
  for (Grapher::CImplicitSketch* w : plotWindows)
    if (w) {
      w->AttachRelations();
      w->ResetPlotter(false);
    }
  StartPlotTimer();
}

void ImplicitPlotModel::SetupXRange(PlotRange* out) { PlotSetupXRange(out); }
void ImplicitPlotModel::SetupXStep(BcdReal* out) { PlotSetupXStep(out); }

// Every plotted relation needs its program; the first that has none says why.
void ImplicitPlotModel::CheckPlottable(uint32_t startFlags) {
  if (list.count == 0) {
    const char16_t* text = GetLangString(NothingToPlotMessage());
    ShowStartPlotCurtain(this, startFlags | 0x0C, text && *text ? text : u"No open sentences checked.", nullptr);
    return;
  }
  for (int32_t i = 0; i < list.count && i < IMPLICIT_MAX_RELATIONS; ++i) {
    // A compiled program means the relation can be drawn. The first one without a program puts up
    // the curtain and ends the loop, so one message is shown at a time.
    if (programs[i]) continue;
    char16_t name[TEXT_UNITS];
    const uint32_t message = CheckRelation(list.definitions[i], name, TEXT_UNITS);
    // A unit's term without a text is the plain message.
    const uint32_t shownId = message == 2268 && !name[0] ? 2269 : message;
    const char16_t* text = MessageText(shownId);
    char16_t shown[2 * TEXT_UNITS];
    Utf16TextWriter sink;
    sink.Init(shown, 2 * TEXT_UNITS);
    for (const char16_t* c = text ? text : u""; *c; ++c)
      if (*c == u'\u25C7')
        sink.AppendString(name);
      else
        sink.AppendChar(*c);
    ShowStartPlotCurtain(this, startFlags | 0x0C, shown, nullptr);
    return;
  }
}

bool ImplicitPlotModel::AcceptsDefinition(CalcValue* definition) { return CheckRelation(definition, nullptr, 0) == 0; }

int32_t ImplicitPlotModel::SelectItem(int32_t index) {
  // Both are read before the base call, which changes the traced relation. With tracing off the
  // kind counts as Off, so KindForTracedRelation turns it into Inside.
  const int32_t previous = CurrentItem();
  const uint32_t kind = Tracing() ? GetTraceMode() : KIND_OFF;
  SetTraceMode(KindForTracedRelation(kind, index, previous));
  return CImplicitPlotModel::SelectItem(index);
}

void ImplicitPlotModel::SetTracing(int32_t on, int32_t showCaption) {
  if (!on) StopTraceTask();
  // Tracing needs a relation, so the first one is taken when none is traced yet. This has to
  // precede the base call, which starts the trace.
  if (on && CurrentItem() < 0 && list.count > 0 && gCalcState) gCalcState->tracedRelation = 0;
  CImplicitPlotModel::SetTracing(on, showCaption);
  traceFlags = uint8_t(on ? traceFlags | TRACE_FLAG_ON : traceFlags & ~TRACE_FLAG_ON);
  if (!on) return;
  StartPlotTimer();
  // A definition replaced since the cursor was placed leaves it at a point that may no longer fit.
  // The flag is cleared first, then the cursor is sent to its old coordinates again, provided the
  // base call really turned tracing on.
  if (!(traceFlags & TRACE_FLAG_DEFINITION_CHANGED)) return;
  traceFlags &= uint8_t(~TRACE_FLAG_DEFINITION_CHANGED);
  if (Tracing()) MoveTraceTo(TraceTarget{traceX, traceY});
}

void ImplicitPlotModel::ReplaceItem(int32_t i, CalcValue* definition) {
  CImplicitPlotModel::ReplaceItem(i, definition);
  if (i < 0 || i >= list.count) return;
  const int32_t slot = list.FunctionNumber(i);
  // Relations that use the changed one, directly or through others, have it built into their
  // programs and must be compiled again. If V2 uses V1, replacing V1 recompiles V2 as well. The
  // base call comes first so that the walk reads the new definition.
  for (int32_t j = 0; j < list.count && j < IMPLICIT_MAX_RELATIONS; ++j)
    if (j != i && DependsOnRelation(slot, RELATION_DEPENDENCY_DEPTH, list.definitions[j])) RecompileRelation(j);
  // A search in progress works on the old programs. The pointer is cleared so that the deleted
  // task is not used or deleted again.
  delete traceTask;
  traceTask = nullptr;
  traceFlags |= TRACE_FLAG_DEFINITION_CHANGED;
}

void ImplicitPlotModel::TraceKind(uint32_t kind) {
  if (list.count == 0) return FlashUiError();
  // The kind is stored before tracing starts, so that the start already works with the new one.
  SetTraceMode(kind);
  SetTracing(1, 1);
}

const Grapher::PlotSubForm* ImplicitPlotModel::SubForm(int32_t id) {
  // This model's menus are searched first, then zoom; any other id goes to the base class.
  for (const Grapher::PlotSubForm& f : kMenuForms)
    if (f.id == id) return &f;
  if (id == Grapher::ZOOM_SUBFORM) return &Grapher::kZoomSubForm;
  return CPlotModel::SubForm(id);
}

TraceTask* ImplicitPlotModel::CreateTraceTask(bool small) {
  if (small) return new LineFinder();
  return new BoxFinder();
}

void ImplicitPlotModel::OpenRelationChooser(Grapher::CImplicitSketch*, Grapher::SketchPoint) {
  OpenSubForm(MENU_CURVES, Grapher::PLOT_SUBFORM_NO_ROW);
}

const SoftKeySet* ImplicitCaptionSet(uint32_t mode, bool relations) {
  if (mode >= 2) return &Sets().sets[4];
  // Mode 0 uses sets 0 and 1, mode 1 uses sets 2 and 3, the even one being for a plot with
  // relations. Split view without relations is 1 * 2 + 1 = 3.
  return &Sets().sets[mode * 2 + (relations ? 0 : 1)];
}

void InstallImplicitPlotModel(CalcState* state, ImplicitPlotModel* model, uint32_t mode) {
  const SoftKeySet* const pair[2] = {ImplicitCaptionSet(mode, true), ImplicitCaptionSet(mode, false)};
  CreatePlotModelBase(model);
  // Without a current app there is no state block, and the view is installed with null.
  const void* block = state && state->currentApp ? CAppInstance::State(state->currentApp) : nullptr;
  InstallPlotView(block, model, pair, mode);
}

}  // namespace implicitapp
