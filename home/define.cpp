/*
 * Runs a form that turns a name, a function text and a set of ticked variables into a stored user
 * function. Each change of the text is parsed to list its names in g_names, and position i in that
 * list is also check box i and bit i of the form's checked word. On OK the text is parsed again
 * with the ticked names as locals, and the resulting tree is stored under the name. Errors found
 * inside a form callback are queued and shown later from the per-turn hook. Because g_names is
 * shared, only one such form can be served at a time.
 */
#include "home/define.h"

#include <string>
#include <vector>

#include "core/calcstate.h"
#include "core/langtext.h"
#include "core/memory.h"
#include "home/homelist.h"
#include "home/hometexts.h"
#include "home/titledchooser.h"
#include "language/parser/parser.h"
#include "language/printer/printer.h"
#include "numbers/containers.h"
#include "numbers/errorobject.h"
#include "numbers/valuetree.h"
#include "numbers/vars.h"
#include "ui/choosers/chooser.h"
#include "ui/choosers/choosers.h"
#include "ui/display/desktop.h"
#include "ui/forms/dialog.h"
#include "ui/gfx/icons.h"
#include "ui/gfx/imageset.h"
#include "ui/menubar/menubar.h"
#include "ui/menubar/softkeys.h"
#include "ui/messagebox/messagebox.h"
#include "ui/services/uilinks.h"
#include "ui/windows/keycodes.h"

namespace HomeScreen {
namespace {

constexpr uint32_t MOST_VARIABLES = FORM_ITEMS_PER_KIND;
constexpr int32_t CHECK_BOXES_PER_ROW = 6;
constexpr int32_t CENTRED_CHOOSER = 6;
constexpr int32_t LOCAL_NAME = 2 << 8;  // the parser's class of a local taking 0 to 2 arguments

enum QueuedMessage : uintptr_t { QUEUED_INVALID_INPUT = 1, QUEUED_FUNCTION_EXISTS = 2 };

// The order matters: the form's check box bits, the parse callback and the stored name list all
// refer to a name by its index here.
std::vector<std::u16string> g_names;  // the variables of the form's function

// Gives the lowest n bits, so 3 names give 7. From 32 on it answers all ones directly, because
// shifting a 32-bit value by 32 is undefined.
uint32_t MaskOf(uint32_t n) { return n >= 32 ? 0xFFFFFFFFu : (1u << n) - 1; }

// An index out of range, such as the −1 of a failed search, gives null just like an entry that
// holds no function, so callers need only one test.
const FunctionValue* UserFunctionAt(const CalcState* core, int32_t i) {
  if (!core || i < 0 || i >= core->userVariableCount) return nullptr;
  const CalcValue* v = core->userVariables[i].value;
  return v && ValueTypeOf(v) == VALUE_FUNCTION ? reinterpret_cast<const FunctionValue*>(v) : nullptr;
}

// The table index of the n-th user function, −1 past the last.
int32_t UserFunctionIndex(const CalcState* core, int32_t n) {
  // n is counted down only at entries that hold a function, since && skips the decrement
  // elsewhere. With the entries number, f, number, g, n = 1 gives index 3.
  for (int32_t i = 0; core && i < core->userVariableCount; ++i)
    if (UserFunctionAt(core, i) && n-- == 0) return i;
  return -1;
}

// ---- Queued messages, shown by the per-turn hook once the form's callback has returned ----

int32_t BackToFunctionField(Cwindow* previousFocus, int32_t, void*) {
  // The cast gives null if the focus was on no form, and then nothing is selected.
  if (auto* form = dynamic_cast<Cdialog*>(previousFocus)) form->SelectItem(FORM_ITEM_EDIT, DEFINE_FUNCTION_FIELD);
  return 1;
}

void ShowQueuedMessage(uintptr_t message) {
  // The hook is cleared before the box opens, so one queued message is shown once and not on every
  // turn.
  if (gCalcState) gCalcState->perTurnHook = nullptr;
  if (message == QUEUED_FUNCTION_EXISTS)
    CMessageBox::ShowText(HomeText(HomeTextId::FunctionExists), &IMAGE_INFORMATION_ICON, BackToFunctionField, 0);
  else
    CMessageBox::ShowText(GetLangString(TEXT_INVALID_INPUT_MESSAGE), nullptr, BackToFunctionField, 0);
}

// There is one slot: a message queued before the last one was shown replaces it.
void Queue(QueuedMessage message) {
  if (!gCalcState) return;
  gCalcState->perTurnHook = ShowQueuedMessage;
  gCalcState->hookArgument = message;
}

// ---- The variables of the function text ----

CalcValue* ParseFunction(const char16_t* text, IdentifierCallback callback, void* data) {
  // Empty text, a syntax error and an error value all end as null, with any partial tree
  // destroyed. A tree that is returned must be destroyed or referenced by the caller.
  if (!text || !*text) return nullptr;
  const char16_t* error = nullptr;
  CalcValue* tree = ParseText(text, &error, nullptr, callback, data, PARSE_ALGEBRAIC);
  if (error || !tree || ValueIsError(tree)) {
    if (tree) ValueDestroyIfUnused(tree);
    return nullptr;
  }
  return tree;
}

// Rebuilds the list from the text. A text that does not parse leaves it empty, so the check boxes
// disappear while an expression is half typed.
void ListNames(const char16_t* text) {
  g_names.clear();
  CalcValue* tree = ParseFunction(text, nullptr, nullptr);
  if (!tree) return;
  char16_t* buffer = nullptr;
  uint32_t used = 0, capacity = 0, count = 0;
  CollectNames(tree, &buffer, &used, &capacity, &count, 0, nullptr, 0);
  // The buffer holds the names back to back, each ended by a zero, so the step is the name's
  // length plus one: in x, 0, a, b, 0 the second name starts at offset 2.
  const char16_t* p = buffer;
  for (uint32_t i = 0; p && i < count; ++i) {
    std::u16string name(p);
    p += name.size() + 1;
    if (g_names.size() < MOST_VARIABLES) g_names.push_back(std::move(name));  // the rest stay global names
  }
  MemFree(buffer);
  ValueDestroyIfUnused(tree);
}

// With 3 names the visible mask is 7, and a request to tick everything is cut to 7, so no bit is
// ever set for a box without a name.
void ShowNames(Cdialog* form, uint32_t checked) {
  form->state->visibleCheckBoxes = MaskOf(uint32_t(g_names.size()));
  form->state->checked = checked & form->state->visibleCheckBoxes;
  form->flags |= WINDOW_REDRAW;
}

// Any change of the text ticks every name again; choices made before the change are not carried
// over.
void FunctionChanged(Cdialog* form, const char16_t* text) {
  ListNames(text);
  ShowNames(form, 0xFFFFFFFFu);
}

// Fills both fields from a stored function and ticks exactly those listed names that are its
// parameters. An entry without a function leaves the form as it is.
void LoadUserFunction(Cdialog* form, int32_t entry) {
  const FunctionValue* f = UserFunctionAt(gCalcState, entry);
  if (!f) return;
  const CalcValue* body = f->body;
  // A block with a single item is shown as that item alone, so the field holds the plain
  // expression.
  if (body && ValueTypeOf(body) == VALUE_BLOCK && AsList(body)->itemCount == 1) body = AsList(body)->items[0];
  char16_t* text = ObjectToText(body, -1, -1, -1);
  form->SetTextField(DEFINE_NAME_FIELD, gCalcState->userVariables[entry].name);
  form->SetTextField(DEFINE_FUNCTION_FIELD, text);
  // The names are listed here without FunctionChanged, which would tick them all instead of only
  // the parameters.
  ListNames(text);
  MemFree(text);
  // The parameters follow the function's name in its name list.
  uint32_t checked = 0;
  const char16_t* p = f->names;
  p += std::char_traits<char16_t>::length(p) + 1;
  // For a function f of x and y the list reads f, x, y, each ended by a zero, and p starts at x. A
  // parameter that the body does not use matches no listed name and gets no box.
  for (uint32_t k = 0; k < f->head.count; ++k) {
    for (size_t i = 0; i < g_names.size(); ++i)
      if (g_names[i] == p) checked |= 1u << i;
    p += std::char_traits<char16_t>::length(p) + 1;
  }
  ShowNames(form, checked);
}

// Reacts once the name field has changed: bad and built-in names queue a message, and the name of
// an existing user function loads that function. A free name, or a variable that holds something
// else, changes nothing.
void NameLeft(Cdialog* form, const char16_t* name) {
  const int32_t kind = ClassifyFunctionName(gCalcState, name);
  if (kind == DEFINE_NAME_INVALID)
    Queue(QUEUED_INVALID_INPUT);
  else if (kind == DEFINE_NAME_EXISTS)
    Queue(QUEUED_FUNCTION_EXISTS);
  else if (kind >= 2 && UserFunctionAt(gCalcState, kind - 2))
    LoadUserFunction(form, kind - 2);
}

// ---- The parse of OK: the checked names become parameters ----

struct Parameters {
  uint32_t mask;
};

// The name comes with a length and is copied by it, not read up to a zero. Unticked and unlisted
// names answer −1 and are not claimed as locals.
int32_t ParameterClass(const char16_t* name, uint32_t length, void* data) {
  const auto* parameters = static_cast<const Parameters*>(data);
  const std::u16string text(name, length);
  for (size_t i = 0; i < g_names.size(); ++i)
    if ((parameters->mask >> i & 1u) && g_names[i] == text) return LOCAL_NAME;
  return -1;
}

// ---- The form ----

const char16_t* NameLabel(Cdialog*, int32_t) { return HomeText(HomeTextId::Name); }
const char16_t* FunctionLabel(Cdialog*, int32_t) { return HomeText(HomeTextId::Function); }
const char16_t* CheckLabel(Cdialog*, int32_t index) { return DefineVariableName(uint32_t(index)); }
const char16_t* Title(Cdialog*, uint32_t, FormTitleRequest*) { return HomeText(HomeTextId::Define); }

const char16_t* ChooseLabel(const SoftKey*) {
  return UserFunctionCount(gCalcState) > 0 ? GetLangString(TEXT_FORM_CHOOSE) : nullptr;
}
void ChooseAction(const SoftKey*, int32_t) { DefineChooseUserFunction(); }
const SoftKey CHOOSE_SOFT_KEY{ChooseLabel, 0, {}, ChooseAction, nullptr};

// Keeps the standard form keys and puts "Choose" in slot 2; slot 3 is not filled from the form's
// set. The set is built on the first call and lives on, as the menu bar is given a pointer to it.
const SoftKeySet* DefineKeys() {
  static const SoftKeySet keys = [] {
    const SoftKeySet* form = FormSoftKeys();
    SoftKeySet s;
    s.keys[0] = form->keys[0];
    s.keys[1] = form->keys[1];
    s.keys[2] = &CHOOSE_SOFT_KEY;
    s.keys[4] = form->keys[4];
    s.keys[5] = form->keys[5];
    return s;
  }();
  return &keys;
}

// For a change, b names the item as field number plus the edit-field bits, and a points to its new
// text. Building and clearing the form both empty the name list and hide all boxes.
int32_t DefineEvent(Cdialog* form, int32_t event, intptr_t a, intptr_t b) {
  switch (event) {
    case FORM_EVENT_BUILT:
    case FORM_EVENT_CLEARED:
      g_names.clear();
      ShowNames(form, 0);
      return 0;
    case FORM_EVENT_SOFT_KEYS: SetSoftKeys(DefineKeys()); return 1;
    case FORM_EVENT_CHANGED: {
      const auto* text = reinterpret_cast<const char16_t*>(a);
      if (b == intptr_t(DEFINE_NAME_FIELD | FORM_INDEX_EDIT)) NameLeft(form, text);
      if (b == intptr_t(DEFINE_FUNCTION_FIELD | FORM_INDEX_EDIT)) FunctionChanged(form, text);
      return 0;
    }
    default: return 0;
  }
}

// Leaving without OK stores nothing and answers 1. With OK the answer is DefineStore's, which is 0
// if the name or the text was refused.
int32_t DefineClose(Cdialog* form, int32_t accepted) { return accepted ? DefineStore(form) : 1; }

struct DefinePage {
  FormEditField fields[2];
  FormCheckBox boxes[MOST_VARIABLES];
  FormPage page;
};

const FormPage* Page() {
  static const DefinePage description = [] {
    DefinePage d{};
    FormEditField& name = d.fields[DEFINE_NAME_FIELD];
    name.x = 90;
    name.y = 30;
    name.width = 220;
    name.label.callback = NameLabel;
    name.helpText = HomeText(HomeTextId::NameHelp);
    FormEditField& function = d.fields[DEFINE_FUNCTION_FIELD];
    // Copies position, width and the rest from the name field; the lines below replace only what
    // differs.
    function = name;
    function.y = 55;
    function.label.callback = FunctionLabel;
    function.helpText = HomeText(HomeTextId::FunctionHelp);
    for (uint32_t i = 0; i < MOST_VARIABLES; ++i) {
      FormCheckBox& box = d.boxes[i];
      // Six boxes fill a row. Box 7 is in column 1 of row 1, so it stands at x = 40 + 48 = 88 and
      // y = 85 + 22 = 107.
      box.x = 40 + int32_t(i % CHECK_BOXES_PER_ROW) * 48;  // the name stands left of its box
      box.y = 85 + int32_t(i / CHECK_BOXES_PER_ROW) * 22;
      box.defaultState = 1;
      box.label.callback = CheckLabel;
      box.helpText = HomeText(HomeTextId::InputVariableHelp);
    }
    d.page.flags = FORM_PAGE_POPUP;
    d.page.editFieldCount = 2;
    d.page.checkBoxCount = MOST_VARIABLES;
    d.page.initialItemKind = FORM_ITEM_EDIT;
    d.page.initialItemIndex = DEFINE_NAME_FIELD;
    d.page.close = DefineClose;
    d.page.event = DefineEvent;
    d.page.title = Title;
    return d;
  }();
  // The pointers into the static block are set once it has its place.
  static FormPage page = [] {
    FormPage p = description.page;
    p.editFields = description.fields;
    p.checkBoxes = description.boxes;
    return p;
  }();
  return &page;
}

// ---- "User Functions" ----

const char16_t* UserFunctionRowText(CChoose2*, int32_t row, int32_t) {
  // The row is looked up in the variable table at each call, so rows stay right after a deletion
  // without a list to update.
  const int32_t i = UserFunctionIndex(gCalcState, row);
  return i >= 0 ? gCalcState->userVariables[i].name : nullptr;
}

TChooseItem g_userFunctionRow = TextRow(UserFunctionRowText);

TChooseItem* UserFunctionRow(CChoose2*, int32_t row) {
  return UserFunctionIndex(gCalcState, row) >= 0 ? &g_userFunctionRow : nullptr;
}
int32_t UserFunctionRows(CChoose2*, const TChooseItem*) { return UserFunctionCount(gCalcState); }
const char16_t* UserFunctionsTitle(CChoose2*, int32_t, int32_t) { return HomeText(HomeTextId::UserFunctions); }

TChooseItem g_userFunctions = TitledList(UserFunctionRow, UserFunctionRows, UserFunctionsTitle);

int32_t UserFunctionsOwner(CChoose2* chooser, int32_t code, intptr_t argument) {
  if (code == CHOOSE_PICK) {
    // The entry is resolved before the choosers close, because the selection is read from the
    // chooser.
    const int32_t entry = UserFunctionIndex(gCalcState, chooser->Selection());
    auto* form = dynamic_cast<Cdialog*>(CloseChoosers(chooser));
    if (form && entry >= 0) LoadUserFunction(form, entry);
    return 0;
  }
  if (code != CHOOSE_KEY) return 1;
  const auto* event = reinterpret_cast<const WindowEvent*>(argument);
  const uint8_t key = event ? EventKeyCode(*event) : 0;
  if (key != K_BKSP && key != KS_BKSP) return 1;
  const int32_t entry = UserFunctionIndex(gCalcState, chooser->Selection());
  if (entry >= 0) DeleteUserVariable(gCalcState, entry);
  // Deleting the last function closes the chooser, as an empty list has nothing to pick; otherwise
  // the rows are reloaded.
  if (UserFunctionCount(gCalcState) == 0) {
    Cwindow* form = CloseChoosers(chooser);
    if (form) form->flags |= WINDOW_REDRAW;
    if (Cmenu* bar = MenuBar()) bar->flags |= WINDOW_REDRAW;  // "Choose" goes
  } else {
    chooser->Reload();
  }
  return 0;
}

Cdialog* OpenForm() {
  if (!gDesktop || !gCalcState) return nullptr;
  // The box labels read this list, so names from an earlier form must be gone before the new one
  // is built.
  g_names.clear();
  return CreateForm(Page(), 0);
}

}  // namespace

// User variables are looked up first, then reserved names, then the spelling is checked. Entry 0
// answers 2, which keeps table entries apart from the codes −1, 0 and 1.
int32_t ClassifyFunctionName(CalcState* core, const char16_t* name) {
  if (!name || !*name) return DEFINE_NAME_INVALID;
  if (core) {
    const int32_t i = FindUserVariable(core, name);
    if (i >= 0) return i + 2;
  }
  if (const CommandEntry* entry = IsReservedName(name)) return (entry->kindFlags & 4) ? DEFINE_NAME_INVALID : DEFINE_NAME_EXISTS;
  return IsValidVariableName(name) ? DEFINE_NAME_FREE : DEFINE_NAME_INVALID;
}

int32_t UserFunctionCount(const CalcState* core) {
  int32_t n = 0;
  for (int32_t i = 0; core && i < core->userVariableCount; ++i)
    if (UserFunctionAt(core, i)) ++n;
  return n;
}

// The pointer is into g_names and holds only until the list is next rebuilt or cleared.
const char16_t* DefineVariableName(uint32_t index) { return index < g_names.size() ? g_names[index].c_str() : nullptr; }

uint32_t DefineVariableCount() { return uint32_t(g_names.size()); }

int32_t DefineStore(Cdialog* form) {
  const char16_t* name = form->GetTextField(DEFINE_NAME_FIELD);
  const int32_t kind = ClassifyFunctionName(gCalcState, name);
  if (kind == DEFINE_NAME_INVALID || kind == DEFINE_NAME_EXISTS) {
    Queue(kind == DEFINE_NAME_EXISTS ? QUEUED_FUNCTION_EXISTS : QUEUED_INVALID_INPUT);
    return 0;
  }
  Parameters parameters{form->state->checked & MaskOf(uint32_t(g_names.size()))};
  // Unlike the parse in ListNames, this one has the callback, so the ticked names enter the tree
  // as locals and the others stay global.
  CalcValue* tree = ParseFunction(form->GetTextField(DEFINE_FUNCTION_FIELD), ParameterClass, &parameters);
  if (!tree) {
    Queue(QUEUED_INVALID_INPUT);
    return 0;
  }
  // All names go into the list, ticked or not, and the mask tells which are parameters: names x
  // and a with mask 1 make x the only one.
  std::u16string list;
  for (const std::u16string& n : g_names) list += n + u'\0';
  // Our own reference keeps the tree alive during the call. Releasing it afterwards leaves the
  // tree to the function, or frees it if nothing took it.
  ValueAddRef(tree);
  CalcValue* function = NewFunctionValue(name, uint32_t(g_names.size()), list.c_str(), parameters.mask, tree);
  ValueRelease(tree);
  if (ValueIsError(function) || !StoreUserVariable(gCalcState, name, function)) {
    if (!ValueIsError(function)) ValueDestroyIfUnused(function);
    Queue(QUEUED_INVALID_INPUT);
    return 0;
  }
  return 1;
}

void DefineChooseUserFunction() {
  if (UserFunctionCount(gCalcState) == 0) {
    FlashUiError();
    return;
  }
  CreateMenuChooser(&g_userFunctions, CENTRED_CHOOSER, UserFunctionsOwner, 0, nullptr, 0);
}

int32_t OpenDefineForm() { return OpenForm() ? 1 : 0; }

int32_t OpenDefineFormFor(const char16_t* name) {
  const int32_t entry = gCalcState && name ? FindUserVariable(gCalcState, name) : -1;
  if (!UserFunctionAt(gCalcState, entry)) return 0;
  // The form must be open before it is filled, since opening it clears the name list.
  Cdialog* form = OpenForm();
  if (!form) return 0;
  LoadUserFunction(form, entry);
  return 1;
}

}  // namespace HomeScreen
