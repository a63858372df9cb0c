/*
 * Edits the text of one user program, app program or CAS function in a single full-screen window
 * kept in g_window. EditProgram writes the kind and name into the core and switches the view; the
 * view's open callback reads them back, fetches the source and builds the editor, and the leave
 * callback stores the text before deleting the window. The soft keys find the editor through the
 * focus. Opening drops an editor that is still there without storing it, so a replacement has to
 * run the leave callback first, as EditProgram does.
 */
#include "home/programeditor.h"

#include <cstring>
#include <string>
#include <string_view>

#include "apps/framework/apprecord.h"
#include "core/calcstate.h"
#include "core/eventloop/corelinks.h"
#include "core/exammode.h"
#include "core/langtext.h"
#include "core/memory.h"
#include "core/programs/appinstance.h"
#include "core/programs/programstore.h"
#include "core/startup/startupservices.h"
#include "core/stringutil.h"
#include "eqw/formula/formula.h"
#include "eqw/views/eqw5.h"
#include "home/hometexts.h"
#include "language/cas/casbridge.h"
#include "language/parser/parser.h"
#include "language/program/program.h"
#include "numbers/errorobject.h"
#include "ui/catalogues/programcatalog.h"
#include "ui/catalogues/programrun.h"
#include "ui/choosers/choosers.h"
#include "ui/display/desktop.h"
#include "ui/gfx/icons.h"
#include "ui/gfx/imageset.h"
#include "ui/menubar/keyfaces.h"
#include "ui/menubar/menubar.h"
#include "ui/menubar/softkeys.h"
#include "ui/menus/editormenus.h"
#include "ui/menus/programcommands.h"
#include "ui/menus/toolboxpopup.h"
#include "ui/messagebox/messagebox.h"
#include "ui/services/viewswitch.h"

using HomeScreen::HomeText;
using HomeScreen::HomeTextId;

namespace {

// An error's message is the language text at ERROR_MESSAGE_BASE plus its code, the same sum
// StoreCasText forms from an error result.
constexpr uint32_t TEXT_SYNTAX_ERROR = ERROR_MESSAGE_BASE + 22;  // "Error: Syntax Error"
constexpr uint32_t TEXT_INVALID_INPUT = ERROR_MESSAGE_BASE + 24;  // "Error: Invalid input"
constexpr uint32_t TEXT_CMDS = 1394;
// Slots in ProgramEditorKeySet, also handed to the menu openers as the key, so a key and its menu
// move together when the constant changes.
constexpr int32_t CMDS_KEY = 0, TEMPLATES_KEY = 1;
// Linear text in a document: the program's lines as typed, with the caret and selection.
constexpr LayoutContext PROGRAM_TEXT_CONTEXT = {1, 1, 1, 1, 1, 0, -1};

// A null editor means the view is closed; kind and name keep their last values after closing and
// mean nothing then.
ProgramEditorWindow g_window;

CalcState* Core() { return gCalcState; }

// Cuts the name to PROGRAM_NAME_UNITS - 1 units and always terminates it; a null source gives an
// empty name. The target must hold PROGRAM_NAME_UNITS units.
void CopyName(char16_t* to, const char16_t* from) {
  size_t i = 0;
  for (; from && from[i] && i + 1 < PROGRAM_NAME_UNITS; ++i) to[i] = from[i];
  to[i] = 0;
}

// The text the editor starts with (MemFree it), or null when the program is not there.
char16_t* SourceOf(CalcState* core, int32_t kind, const char16_t* name) {
  switch (kind) {
    case PROGRAM_EDITOR_KIND_USER: {
      // A missing program answers null, which refuses the view, while a program without source
      // answers an empty text and opens blank.
      ProgramRecord* program = CalcState::FindProgram(core, name);
      if (!program) return nullptr;
      const char16_t* source = ProgramGetSource(program);
      return WideDup(source ? source : u"");
    }
    case PROGRAM_EDITOR_KIND_APP: {
      if (!core->currentApp) return nullptr;
      const char16_t* source = ProgramGetSource(&core->currentApp->program);
      return WideDup(source ? source : u"");
    }
    case PROGRAM_EDITOR_KIND_CAS: {
      // The definition is got by evaluating the bare name and printing the result. A name that
      // yields nothing printable opens as an empty text rather than as a refusal.
      CalcValue* definition = CasEvaluateText(name, true);
      char16_t* text = definition ? CasExpressionText(definition, nullptr) : nullptr;
      if (definition) ValueDestroyIfUnused(definition);
      return text ? text : WideDup(u"");
    }
    default:
      return nullptr;
  }
}

// The program record the editor's text goes to; a user program that is gone is made again.
ProgramRecord* TargetProgram(CalcState* core, const ProgramEditorWindow& w) {
  if (w.kind == PROGRAM_EDITOR_KIND_APP) return core->currentApp ? &core->currentApp->program : nullptr;
  if (w.kind != PROGRAM_EDITOR_KIND_USER) return nullptr;
  if (ProgramRecord* program = CalcState::FindProgram(core, w.name)) return program;
  auto* program = static_cast<ProgramRecord*>(MemAlloc(sizeof(ProgramRecord)));
  if (!program) return nullptr;
  ProgramInitFromFile(program, w.name, 0);
  CalcState::AddProgram(core, program);
  // Looked up again after adding, so the caller gets the record that the core answers for this
  // name.
  return CalcState::FindProgram(core, w.name);
}

void StoreCasText(const char16_t* name, const char16_t* text) {
  // Storing is an assignment evaluated by the CAS: the name f with the text x^2 becomes f:=x^2.
  // The error code must be read before the result is released.
  const std::u16string assignment = std::u16string(name) + u":=" + text;
  CalcValue* result = CasEvaluateText(assignment.c_str(), true);
  if (result && ValueIsError(result)) ShowMessageBox(ERROR_MESSAGE_BASE + ErrorCodeOf(result), &IMAGE_ERROR_ICON, nullptr, 0);
  if (result) ValueDestroyIfUnused(result);
}

void CloseEditorWindow() {
  // The global is cleared before the delete, so code that runs during the destruction already sees
  // the editor as closed.
  CEqw5* editor = g_window.editor;
  g_window.editor = nullptr;
  delete editor;
}

// Escape goes back to the program catalogue; leaving the view stores the text.
int32_t BackToCatalogue(Cwindow*) {
  // Without the link the row is null and the switch is asked for with null, as
  // ProgramEditorViewOpen does when it cannot open.
  const auto* catalogue = static_cast<const AppViewEntry*>(
      Startup().specialViewRecord ? Startup().specialViewRecord(VIEW_CODE_PROGRAM_CATALOG) : nullptr);
  CalcState::SwitchViewAction(Core(), catalogue);
  return 1;
}

// ---- Soft keys ----

void CmdsAction(const SoftKey*, int32_t) { OpenCmdsMenu(CMDS_KEY); }
void TemplatesAction(const SoftKey*, int32_t) { OpenProgramCommandsMenu(TEMPLATES_KEY); }
// The focused editor may be null here; CheckProgramEditor answers that with the error icon.
void CheckAction(const SoftKey*, int32_t) { CheckProgramEditor(FocusedProgramEditor()); }
const char16_t* TemplatesLabel(const SoftKey*) { return HomeText(HomeTextId::Templates); }
const char16_t* CheckLabel(const SoftKey*) { return HomeText(HomeTextId::Check); }

// The editor's own entry of the toolbox pop-up: "Create user key" asks for a key and types the
// template of its definition.
constexpr uint32_t TEXT_CREATE_USER_KEY = 2423;
const char16_t* UserKeyText(CChoose2*, int32_t, int32_t) { return GetLangString(TEXT_CREATE_USER_KEY); }
TChooseItem* UserKeyItem(CChoose2*, int32_t) {
  if (!gCalcState) return nullptr;
  // The entry is built in the core's one shared menuItem, so the pointer must not be kept past the
  // next list that fills it.
  TChooseItem& e = gCalcState->menuItem;
  e.InitText();
  e.entryText = UserKeyText;
  return &e;
}
int32_t UserKeyItemCount(CChoose2*, const TChooseItem*) { return 1; }
const TChooseItem EDITOR_TOOLBOX_ITEMS = [] {
  TChooseItem d;
  d.item = ITEM_LIST;
  d.getEntry = UserKeyItem;
  d.getCount = UserKeyItemCount;
  return d;
}();
int32_t EditorToolboxItem(CChoose2* chooser, int32_t code, int32_t) { return TemplateMenuChoice(chooser, code, 0); }

// Cmds is labelled by a text number; the other two leave the number 0 and give a label callback.
// The two keys that open menus share DrawMenuKey.
const SoftKey KEY_CMDS{nullptr, TEXT_CMDS, {}, CmdsAction, DrawMenuKey};
const SoftKey KEY_TEMPLATES{TemplatesLabel, 0, {}, TemplatesAction, DrawMenuKey};
const SoftKey KEY_CHECK{CheckLabel, 0, {}, CheckAction, nullptr};

}  // namespace

ProgramEditorWindow* OpenProgramEditor() { return g_window.editor ? &g_window : nullptr; }

ProgramEditorWindow* FocusedProgramEditor() {
  if (!g_window.editor || !gDesktop) return nullptr;
  // Follows previousFocus from the focused window through at most four windows, so the editor is
  // found with up to three windows above it; the limit also ends the walk on a longer chain.
  Cwindow* focus = gDesktop->GetFocus(0);
  // A menu or message box over the editor serves it.
  for (int32_t depth = 0; focus && depth < 4; ++depth, focus = focus->previousFocus)
    if (focus == g_window.editor) return &g_window;
  return nullptr;
}

int32_t EditProgram(int32_t kind, const char16_t* name) {
  CalcState* core = Core();
  const auto* row = static_cast<const AppViewEntry*>(
      Startup().specialViewRecord ? Startup().specialViewRecord(VIEW_CODE_PROGRAM_EDITOR) : nullptr);
  if (!core || !row) {
    FlashErrorIcon();
    return 0;
  }
  // Written before the switch because the open callback takes the program from the core, not from
  // arguments. The checks above come first, so a refusal leaves the remembered program as it was.
  core->editorProgramKind = kind;
  CopyName(core->editorProgramName, name);
  // Already in the editor: the other program replaces the one shown.
  if (core->viewAction == row) {
    // The view is already current, so its callbacks are run by hand. Leaving stores the old text
    // under g_window's own kind and name, which the new values in the core have not touched.
    ProgramEditorViewLeave(row);
    return ProgramEditorViewOpen(row);
  }
  return CalcState::SwitchViewAction(core, row);
}

void CheckProgramEditor(ProgramEditorWindow* w) {
  if (!w || !w->editor || !w->editor->Formula()) {
    FlashErrorIcon();
    return;
  }
  CFormula* formula = w->editor->Formula();
  // A copy of the text is checked and freed at once; the result carries an offset and a statement
  // string of its own, freed at the end. Nothing is stored by a check.
  char16_t* text = formula->GetText();
  ProgramCheckResult r = CheckProgramText(text ? text : u"", w->casProgram);
  MemFree(text);
  switch (r.outcome) {
    case ProgramCheck::NoErrors:
      CMessageBox::ShowText(HomeText(HomeTextId::NoProgramErrors), &IMAGE_INFORMATION_ICON, nullptr, 0);
      break;
    case ProgramCheck::SyntaxError:
      // The caret is moved and the layout redone before the message opens, so the error position
      // is in place when the user returns to the text.
      formula->SetCaretFromTextOffset(int32_t(r.errorOffset));
      formula->Relayout(w->editor);
      w->editor->flags |= WINDOW_REDRAW;
      ShowMessageBox(TEXT_SYNTAX_ERROR, &IMAGE_ERROR_ICON, nullptr, 0);
      break;
    case ProgramCheck::InvalidInput: {
      std::u16string message = GetLangString(TEXT_INVALID_INPUT);
      // The statement follows the message after a blank: 1:=2 gives "Error: Invalid input 1:=2".
      if (r.statement) message += std::u16string(u" ") + r.statement;
      CMessageBox::ShowText(message.c_str(), &IMAGE_ERROR_ICON, nullptr, 0);
      break;
    }
  }
  MemFree(r.statement);
}

void StoreProgramEditorText(ProgramEditorWindow* w) {
  CalcState* core = Core();
  if (!core || !w || !w->editor || !w->editor->Formula()) return;
  // This text belongs to the function until CompileProgram takes it, so the returns before that
  // point free it.
  char16_t* text = w->editor->Formula()->GetText();
  if (!text) return;
  if (w->kind == PROGRAM_EDITOR_KIND_CAS) {
    // An emptied CAS text is not assigned, so the definition stays as it was.
    if (text[0]) StoreCasText(w->name, text);
    MemFree(text);
    return;
  }
  ProgramRecord* program = TargetProgram(core, *w);
  if (!program) {
    MemFree(text);
    return;
  }
  // Loaded first so that the source is there to compare. A missing source counts as empty, and an
  // equal text returns before compiling, flagging or writing anything.
  ProgramLoad(program);
  const char16_t* old = program->source;
  if (std::u16string_view(old ? old : u"") == std::u16string_view(text)) {
    MemFree(text);
    return;
  }
  // The record takes the text; a text that does not compile is kept and written all the same.
  CompileProgram(program, text, 0, 0, 0);
  program->flags |= PROGRAM_FLAG_CHANGED | PROGRAM_FLAG_LOADED;
  ProgramSave(program);
  // The new text can have another length, so the size cached for the old one is given up.
  program->cachedSize = -1;
}

int32_t ProgramEditorViewOpen(const AppViewEntry*) {
  CalcState* core = Core();
  if (!core || !gDesktop) return 0;
  if (IsDisabledByExamMode(EXAM_FEATURE_NEW_NOTES_PROGRAMS)) {
    // Switching to null leaves the editor view again, here and below when there is no text; the
    // core's view would otherwise be one without a window.
    CalcState::SwitchViewAction(core, nullptr);
    return 0;
  }
  CloseEditorWindow();
  // Null means no such program; an empty text is a valid start. The text is freed below whether or
  // not the window could be made.
  char16_t* text = SourceOf(core, core->editorProgramKind, core->editorProgramName);
  if (!text) {
    FlashErrorIcon();
    CalcState::SwitchViewAction(core, nullptr);
    return 0;
  }
  g_window.kind = core->editorProgramKind;
  g_window.casProgram = g_window.kind == PROGRAM_EDITOR_KIND_CAS;
  CopyName(g_window.name, core->editorProgramName);
  if (Cmenu* bar = MenuBar()) bar->SetKeySet(ProgramEditorKeySet(), 0);
  FormatState state = DefaultDocumentFormatState();
  state.context = PROGRAM_TEXT_CONTEXT;
  state.wrapWidth = 0;
  Cmenu* bar = MenuBar();
  // The window ends where the menu bar begins, or takes the full height when there is no bar.
  const int32_t bottom = bar ? bar->Top() : gDesktop->height;
  const char16_t* title = g_window.kind == PROGRAM_EDITOR_KIND_APP && core->currentApp
                              ? AppInstanceDisplayName(core->currentApp)
                              : g_window.name;
  g_window.editor =
      CEqw5::CreateWithStyle(nullptr, gDesktop, 0, 0, gDesktop->width, bottom, state, text, title, int16_t(g_window.kind));
  MemFree(text);
  if (!g_window.editor) return 0;
  // The topic is stored doubled plus one: 1186 becomes 2373.
  g_window.editor->help = uintptr_t(PROGRAM_EDITOR_HELP_TOPIC) * 2 + 1;
  g_window.editor->cancelHook = BackToCatalogue;
  g_window.editor->toolboxItems = &EDITOR_TOOLBOX_ITEMS;
  g_window.editor->toolboxItemHandler = EditorToolboxItem;
  // What had the focus before (a naming form, the catalogue) is gone once the view is open.
  g_window.editor->previousFocus = nullptr;
  if (CFormula* f = g_window.editor->Formula()) {
    f->SetCaretFromTextOffset(0);
    f->Relayout(g_window.editor);
  }
  return 1;
}

void ProgramEditorViewLeave(const AppViewEntry*) {
  if (!g_window.editor) return;
  // Storing reads the window's formula, so it has to come before the close. With no editor open
  // the function does nothing, so a second call is harmless.
  StoreProgramEditorText(&g_window);
  CloseEditorWindow();
}

const SoftKeySet* ProgramEditorKeySet() {
  // The page keys are the full-screen editor's own.
  static const SoftKeySet keys = [] {
    // Built on the first call, when the slots for paging are copied from EQW5_EDIT_KEYS; later
    // calls return the same set.
    SoftKeySet s;
    s.keys[CMDS_KEY] = &KEY_CMDS;
    s.keys[TEMPLATES_KEY] = &KEY_TEMPLATES;
    s.keys[2] = EQW5_EDIT_KEYS.keys[2];
    s.keys[3] = EQW5_EDIT_KEYS.keys[3];
    s.keys[PROGRAM_EDITOR_CHECK_KEY] = &KEY_CHECK;
    return s;
  }();
  return &keys;
}

void InstallProgramEditor() { SetProgramFunctionRunner(RunProgramFunction); }
