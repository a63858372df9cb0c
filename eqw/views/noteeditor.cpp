// The note command of an app: the app instance's note in a full-screen editor.
#include "core/calcstate.h"
#include "core/exammode.h"
#include "core/programs/appinstance.h"
#include "eqw/formula/formatstate.h"
#include "eqw/formula/richclipboard.h"
#include "eqw/views/editorviews.h"
#include "eqw/views/eqw5.h"
#include "ui/display/desktop.h"
#include "ui/menubar/menubar.h"

// The format shared by a newly opened note and a note emptied by EmptyNote, so both start from the
// same layout context and wrap width.
FormatState NoteFormatState() {
  FormatState state = DefaultDocumentFormatState();
  state.context = LayoutContext{1, 1, 1, RICH_CLIPBOARD_DOCUMENT_MODE, 0, 0, -1};
  state.wrapWidth = -1;
  return state;
}

// Registered as the editor's reset callback in OpenNoteEditor.
void EmptyNote(CEqw5* editor) { editor->ReplaceFormula(NoteFormatState()); }

// The key set goes in first and the exam blanks are then applied to single keys of it, so the
// order matters. Without a menu bar there is nothing to do.
void InstallNoteEditorKeys(int32_t push) {
  Cmenu* bar = MenuBar();
  if (!bar) return;
  bar->SetKeySet(&EQW5_READ_KEYS, push);
  if (IsDisabledByExamMode(EXAM_FEATURE_NEW_NOTES_PROGRAMS))
    for (int32_t key : NOTE_KEYS_BLANKED_BY_EXAM) bar->SetKey(key, nullptr);
}

namespace {

// Searches the desktop's direct children only; a CEqw5 without a record is some other editor and
// is passed over.
CEqw5* OpenNoteEditorOnDesktop() {
  for (Cbitmap* c = gDesktop ? gDesktop->firstChild : nullptr; c; c = c->nextSibling) {
    auto* editor = dynamic_cast<CEqw5*>(c);
    if (editor && editor->Record()) return editor;
  }
  return nullptr;
}

// The instance's name as the user reads it: without the built-in mark.
const char16_t* NoteTitle(const CAppInstance* instance) {
  // Points into the instance's own name, one unit further on when the mark leads it; nothing is
  // copied.
  return instance->name[0] == APP_BUILT_IN_MARK ? instance->name + 1 : instance->name;
}

}  // namespace

// Reuses a note editor already on the desktop, so a second one is not created; in both cases the
// editor state is then restored from query. Null when the desktop, the current app or its note is
// missing, which is tested before the menu keys are touched.
CEqw5* OpenNoteEditor(const EditQueryRecord* query) {
  CEqw5* editor = OpenNoteEditorOnDesktop();
  if (!editor) {
    CalcState* core = gCalcState;
    CAppInstance* instance = core ? core->currentApp : nullptr;
    AppNote* note = instance ? CAppInstance::Note(instance) : nullptr;
    if (!gDesktop || !note) return nullptr;
    InstallNoteEditorKeys(0);
    Cmenu* bar = MenuBar();
    const int32_t height = gDesktop->Height() - (bar ? MENU_BAR_HEIGHT : 0);
    editor = CEqw5::CreateWithRecord(nullptr, gDesktop, 0, 0, gDesktop->Width(), height, NoteFormatState(), note,
                                     NoteTitle(instance), EQW5_NOTE_WORD_A, 1);
    if (!editor) return nullptr;
    editor->cancelHook = CloseEditorOnCancel;
    editor->SetResetCallback(EmptyNote);
    gDesktop->SetFocus(editor);
  }
  CEqw5::RestoreEditorState(editor, query);
  return editor;
}
