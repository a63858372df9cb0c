/*
 * Runs the note editors from opening to leaving, answers state queries for them and for the
 * program view, and cycles the list level. A list note is edited in a private copy, g.noteRecord:
 * the two open functions fill it, the editor saves into it, and LeaveNoteView or KeepOpenNoteText
 * brings the text to the core's list. An app note is edited in place, so leaving it only raises a
 * flag on the app. Opening pushes a key set, which leaving pops if the editor is still there.
 */
#include "eqw/views/editorviews.h"

#include <cstring>
#include <string_view>

#include "apps/framework/apprecord.h"
#include "core/calcstate.h"
#include "core/eventloop/corelinks.h"
#include "core/exammode.h"
#include "core/memory.h"
#include "core/programs/appinstance.h"
#include "core/programs/notes.h"
#include "core/startup/startupservices.h"
#include "core/stringutil.h"
#include "eqw/formula/formula.h"
#include "eqw/nodes/eqw5nodedocument.h"
#include "eqw/views/eqw5.h"
#include "ui/catalogues/notecatalog.h"
#include "ui/choosers/chooser.h"
#include "ui/display/desktop.h"
#include "ui/menubar/menubar.h"
#include "ui/messagebox/messagebox.h"
#include "ui/services/uilinks.h"
#include "ui/services/viewswitch.h"

namespace {

constexpr uint8_t KEY_ENTER = 30, KEY_DELETE = 19, KEY_BACKSPACE = 70;

// The record's address also tells editors apart: one whose Record() is this one holds a list note,
// any other does not. There is a single copy, so one list note is edited at a time.
struct EditorViewsState {
  AppNote noteRecord{};  // the record the note view's editor edits: the pending note's text
};
EditorViewsState g;

CalcState* Core() { return gCalcState; }

// Null when the startup service is not installed.
const AppViewEntry* ViewRecord(int32_t code) {
  const StartupServices& s = Startup();
  return s.specialViewRecord ? static_cast<const AppViewEntry*>(s.specialViewRecord(code)) : nullptr;
}

int32_t ReturnToCatalogue(Cwindow*) {
  // An editor the link opened over another view stores its text here: no view leave runs for it.
  if (!CalcState::IsCurrentViewAction(Core(), VIEW_CODE_NOTE_EDITOR)) LeaveNoteView(nullptr);
  CalcState::SwitchViewAction(Core(), ViewRecord(VIEW_CODE_NOTES_CHOOSER));
  return 1;
}

// Keys that change a note's text: those that type, delete and break lines.
bool KeyChangesText(uint8_t code) {
  const UiLinks& ui = GetUiLinks();
  // Without the keyCharText link only the three fixed keys count as changes.
  return code == KEY_ENTER || code == KEY_DELETE || code == KEY_BACKSPACE || (ui.keyCharText && ui.keyCharText(code));
}

int32_t GuardKeys(Cwindow* window, WindowEvent* event, int32_t phase) {
  if (phase != 1 || !KeyChangesText(EventKeyCode(*event))) return 0;
  // A window that is no CEqw5 casts to null, which NoteSizeGuard lets through with 0.
  return NoteSizeGuard(dynamic_cast<CEqw5*>(window));
}

int32_t GuardText(Cwindow* window, WindowEvent*, int32_t phase) {
  return phase == 1 ? NoteSizeGuard(dynamic_cast<CEqw5*>(window)) : 0;
}

// wordB is the note's index in the core's list, or -1 for an app note; LeaveNoteView and
// KeepOpenNoteText find the list entry through it.
CEqw5* CreateNoteEditor(AppNote* record, const char16_t* title, int16_t wordB, WindowCancelHook cancel) {
  InstallNoteEditorKeys(1);
  Cmenu* bar = MenuBar();
  const int32_t height = gDesktop->Height() - (bar ? MENU_BAR_HEIGHT : 0);
  const int32_t readOnly = IsDisabledByExamMode(EXAM_FEATURE_NEW_NOTES_PROGRAMS);
  CEqw5* editor = CEqw5::CreateWithRecord(nullptr, gDesktop, 0, 0, gDesktop->Width(), height, NoteFormatState(),
                                          record, title, EQW5_NOTE_WORD_A, readOnly);
  if (!editor) return nullptr;
  gDesktop->SetFocus(editor);
  editor->SetResetCallback(EmptyNote);
  editor->cancelHook = cancel;
  editor->SetWords(editor->WordA(), wordB);
  editor->keyHook = GuardKeys;
  editor->textHook = GuardText;
  return editor;
}

// The edit query of the editor found (kind −1, the view's object kind), else the 8-byte record of
// the row's app and view index; a new block either way.
void EditorQuery(const AppViewEntry* row, int16_t objectKind, CEqw5* editor, uint32_t* outLength,
                 const void** outBuffer) {
  EditQueryRecord* record = editor ? CEqw5::EditQueryRecord(editor) : nullptr;
  if (!record) {
    // Two 32-bit words; a missing row is written as app -1, view 0. If the block cannot be
    // allocated, the reported length is 0.
    auto* words = static_cast<int32_t*>(MemAlloc(8));
    if (words) {
      words[0] = row ? row->appIndex : -1;
      words[1] = row ? row->viewIndex : 0;
    }
    *outLength = words ? 8 : 0;
    *outBuffer = words;
    return;
  }
  record->kind = EDIT_QUERY_WHOLE_TEXT;
  record->objectKind = objectKind;
  *outLength = EditQueryRecord::Size(record);
  *outBuffer = record;
}

// 1 when the editor's plain text is no longer the text it was opened on.
bool TextChanged(CEqw5* editor, const char16_t* opened) {
  CFormula* formula = editor->Formula();
  char16_t* now = formula ? formula->GetText() : nullptr;
  // A text missing on either side counts as a change, so the caller stores rather than drops.
  const bool changed = !now || !opened || std::u16string_view(now) != std::u16string_view(opened);
  MemFree(now);
  return changed;
}

// The note editor works on a copy of the note's record, so that its saves never free the text the
// list holds; the copy goes back to the list only when the text changed.
bool EditNoteCopy(CalcState* core, int32_t index) {
  uint32_t size = 0;
  char16_t* copy = NoteTextCopy(core, index, &size);
  if (!copy) return false;
  // The assignment overwrites the old pointer without freeing it, so an earlier copy must already
  // have been freed or handed to the list, as LeaveNoteView does.
  g.noteRecord = AppNote{size, copy, 0};
  return true;
}

void CloseFocusedPopups() {
  CloseFocusedChoosers();
  while (CMessageBox* box = FocusedAs<CMessageBox>()) CMessageBox::Close(box, MESSAGE_CANCEL);
}

void PopEditorKeys() {
  if (Cmenu* bar = MenuBar())
    if (bar->SavedSetCount() > 0) bar->PopKeySet(0);
}

int32_t EditorShowsNote(const char16_t* name) {
  CEqw5* editor = EditorOfFocus();
  CalcState* core = Core();
  if (!editor || !core || editor->Record() != &g.noteRecord) return 0;
  const int32_t index = editor->WordB();
  // The index alone is not enough: the name must still resolve to it, or a list that has changed
  // since the opening would match the wrong note.
  return index >= 0 && index < core->noteCount && CalcState::FindNote(core, name) == index ? 1 : 0;
}

void RefreshCatalogue() { NotesChanged(); }

}  // namespace

CEqw5* EditorOfFocus() {
  if (!gDesktop) return nullptr;
  Cwindow* focus = gDesktop->GetFocus(0);
  if (auto* editor = dynamic_cast<CEqw5*>(focus)) return editor;
  // Only one window back is tried, so a box over a chooser over an editor gives null;
  // KeepOpenNoteText walks further. A null focus fails both casts.
  if (dynamic_cast<CChoose2*>(focus) || dynamic_cast<CMessageBox*>(focus))
    return dynamic_cast<CEqw5*>(focus->PreviousFocus());
  return nullptr;
}

int32_t NoteSizeGuard(CEqw5* editor) {
  CFormula* formula = editor ? editor->Formula() : nullptr;
  // The length before the change counts: 9,999 characters still let it through, 10,000 refuse it.
  if (!formula || formula->FormulaTextLength() < NOTE_SIZE_LIMIT) return 0;
  ShowMessageBox(TEXT_NOTE_FULL, nullptr, nullptr, 0);
  return 1;
}

// ---- App note ----

int32_t OpenAppNoteView(const AppViewEntry*) {
  CalcState* core = Core();
  CAppInstance* app = core ? core->currentApp : nullptr;
  AppNote* note = app ? CAppInstance::Note(app) : nullptr;
  if (!gDesktop || !note) return 0;
  CEqw5* editor = CreateNoteEditor(note, AppInstanceDisplayName(app), -1, CloseEditorOnCancel);
  return editor ? 1 : 0;
}

void LeaveAppNoteView(const AppViewEntry*) {
  CEqw5* editor = EditorOfFocus();
  if (!editor) return;
  CalcState* core = Core();
  const AppNote* note = editor->Record();
  // Compared while the editor still exists and before its last save replaces the opened text in
  // the record.
  if (TextChanged(editor, note ? note->text : nullptr) && core && core->currentApp)
    core->currentApp->flags |= APP_FLAG_NOTE_CHANGED;
  delete editor;
  PopEditorKeys();
}

void QueryAppNoteView(const AppViewEntry* row, uint32_t* outLength, const void** outBuffer) {
  EditorQuery(row, QUERY_KIND_APP_NOTE, EditorOfFocus(), outLength, outBuffer);
}

// ---- Note ----

int32_t OpenNoteView(const AppViewEntry*) {
  CalcState* core = Core();
  if (!gDesktop || !core || !core->viewData.entry) return 0;
  const CurrentViewData& v = core->viewData;
  if (v.index < 0 || v.index >= core->noteCount) return 0;
  if (!EditNoteCopy(core, v.index)) return 0;
  if (CreateNoteEditor(&g.noteRecord, core->notes[v.index].name, int16_t(v.index), ReturnToCatalogue)) return 1;
  // No editor means no leave to release the copy, so it is freed here.
  MemFree(g.noteRecord.text);
  g.noteRecord = AppNote{};
  return 0;
}

void LeaveNoteView(const AppViewEntry*) {
  CEqw5* editor = EditorOfFocus();
  CalcState* core = Core();
  if (!core) return;
  if (!editor) {
    // The editor went before its view (all pop-ups closed): its last save is in the copy, which
    // goes to the note it was opened on when it changed, else is freed.
    const int32_t index = core->viewData.index;
    NoteEntry* e = core->viewData.entry && index >= 0 && index < core->noteCount ? &core->notes[index] : nullptr;
    // A list entry without text compares as empty, so an untouched empty note is not marked dirty.
    if (e && g.noteRecord.text && std::u16string_view(g.noteRecord.text) != std::u16string_view(e->text ? e->text : u"")) {
      MemFree(e->text);
      // The pointer itself moves to the list; resetting g.noteRecord below keeps the same block
      // from being freed twice.
      e->text = g.noteRecord.text;
      e->size = g.noteRecord.length;
      e->dirty = 1;
    } else {
      MemFree(g.noteRecord.text);
    }
    g.noteRecord = AppNote{};
    core->viewData = CurrentViewData{};
    return;
  }
  const int32_t index = editor->WordB();
  const bool copy = editor->Record() == &g.noteRecord;
  const bool mine = copy && index >= 0 && index < core->noteCount;
  // Must come before the delete, because the comparison reads the live editor's formula.
  const bool changed = mine && TextChanged(editor, core->notes[index].text);
  delete editor;  // its last save goes into the copy
  if (changed) {
    NoteEntry* e = &core->notes[index];
    MemFree(e->text);
    e->text = g.noteRecord.text;
    e->size = g.noteRecord.length;
    e->dirty = 1;
  } else if (copy) {
    MemFree(g.noteRecord.text);  // also the copy of an editor whose words name no note of the list
  }
  g.noteRecord = AppNote{};
  core->viewData = CurrentViewData{};
  PopEditorKeys();
}

void KeepOpenNoteText() {
  CalcState* core = Core();
  if (!core || !gDesktop) return;
  // Menus and message boxes may stand over the editor.
  CEqw5* editor = nullptr;
  Cwindow* w = gDesktop->GetFocus(0);
  // Follows the focus chain back over at most 16 windows, passing over editors that have no record
  // to save into.
  for (int32_t depth = 0; w && !editor && depth < 16; ++depth, w = w->PreviousFocus()) {
    editor = dynamic_cast<CEqw5*>(w);
    if (editor && !editor->Record()) editor = nullptr;
  }
  if (!editor) return;
  editor->SaveToRecord();
  if (editor->Record() != &g.noteRecord) {
    // An app note's text is already saved in place; only the app needs the changed mark.
    if (editor->Record()->dirty && core->currentApp && editor->Record() == CAppInstance::Note(core->currentApp))
      core->currentApp->flags |= APP_FLAG_NOTE_CHANGED;
    return;
  }
  const int32_t index = editor->WordB();
  if (index < 0 || index >= core->noteCount || !g.noteRecord.text || !g.noteRecord.dirty) return;
  // The editor keeps its copy; the list gets one of its own, as leaving the editor would give it.
  auto* text = static_cast<char16_t*>(MemAlloc(g.noteRecord.length));
  // The list keeps its old text and the copy stays dirty, so a later call tries again.
  if (!text) return;
  std::memcpy(text, g.noteRecord.text, g.noteRecord.length);
  // Until another change is saved, a repeated call copies nothing, and LeaveNoteView, finding list
  // and editor alike, frees the copy.
  g.noteRecord.dirty = 0;
  NoteEntry* e = &core->notes[index];
  MemFree(e->text);
  e->text = text;
  e->size = g.noteRecord.length;
  e->dirty = 1;
}

void QueryNoteView(const AppViewEntry* row, uint32_t* outLength, const void** outBuffer) {
  // Closed first so that no chooser stands between the focus and the editor.
  CloseFocusedChoosers();
  CEqw5* editor = EditorOfFocus();
  // The focus may sit on a child window inside the editor, so its parents are searched too.
  for (Cbitmap* w = gDesktop ? gDesktop->GetFocus(0) : nullptr; w && !editor; w = w->parent)
    editor = dynamic_cast<CEqw5*>(w);
  EditorQuery(row, QUERY_KIND_NOTE, editor, outLength, outBuffer);
}

// ---- Program ----

void QueryProgramView(const AppViewEntry* row, uint32_t* outLength, const void** outBuffer) {
  CloseFocusedChoosers();
  EditorQuery(row, QUERY_KIND_PROGRAM, EditorOfFocus(), outLength, outBuffer);
}


// ---- The link's note ----

CEqw5* OpenNoteByName(const EditQueryRecord* query) {
  CalcState* core = Core();
  if (!core || !gDesktop || !query) return nullptr;
  const int32_t index = CalcState::FindNote(core, query->title);
  if (index < 0) {
    CalcState::SwitchViewAction(core, ViewRecord(VIEW_CODE_NOTES_CHOOSER));
    return nullptr;
  }
  NoteEntry* e = &core->notes[index];
  NoteText(core, index);
  // Recorded before the editor exists, so that LeaveNoteView can find the note by index even if
  // the editor goes first.
  core->viewData = CurrentViewData{e->size, e->text, e->dirty, e, 0, index};
  if (!EditNoteCopy(core, index)) return nullptr;
  CEqw5* editor = CreateNoteEditor(&g.noteRecord, e->name, int16_t(index), ReturnToCatalogue);
  if (!editor) {
    MemFree(g.noteRecord.text);
    g.noteRecord = AppNote{};
    return nullptr;
  }
  editor->SetWords(0, int16_t(index));
  CEqw5::RestoreEditorState(editor, query);
  return editor;
}

void InstallNoteEditorLinks() {
  // Starts from the links in force, so the others stay installed.
  CoreLinks links = Links();
  links.noteEditorShowsNote = EditorShowsNote;
  links.refreshNoteChooser = RefreshCatalogue;
  InstallCoreLinks(links);
}

// ---- The list-level key ----

int32_t NextListLevel() {
  CEqw5* editor = EditorOfFocus();
  CFormula* formula = editor ? editor->Formula() : nullptr;
  if (!formula) return -1;
  FormatState state{};
  formula->GetFormatState(&state);
  if (!(state.mask & FORMAT_LIST_LEVEL)) return 0;
  // The last level, and any number beyond it, goes back to 0.
  return state.paragraph.listLevel >= LIST_LEVEL_COUNT - 1 ? 0 : state.paragraph.listLevel + 1;
}

void CycleListLevel() {
  const int32_t level = NextListLevel();
  CEqw5* editor = EditorOfFocus();
  if (level < 0 || !editor) return;
  FormatState state = NoteFormatState();
  state.paragraph.listLevel = level;
  // Only the list-level bit is passed, so the other fields of the state serve as filler.
  editor->ApplyFormat(state, FORMAT_LIST_LEVEL);
}

const char16_t* ListLevelKeyLabel(const SoftKey*) {
  const int32_t level = NextListLevel();
  return level < 0 ? nullptr : LIST_BULLETS[level];
}
