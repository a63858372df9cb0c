// The editor as view 8 of the system view table and as a modal run, and its saved state.
#include <algorithm>
#include <vector>

#include "apps/framework/apprecord.h"
#include "core/calcstate.h"
#include "core/eventloop/eventloop.h"
#include "core/memory.h"
#include "home/commandline.h"
#include "home/listedit/listedit.h"
#include "language/cas/casbridge.h"
#include "language/cmds/handlers_list.h"
#include "ui/display/desktop.h"
#include "ui/windows/windowgone.h"

namespace listview {
namespace {

using matedit::GetStateWord;
using matedit::PutStateWord;

// The view's editor; null again when anything closes it.
WindowLink<CListEdit> g_viewEditor;

// The first word of a saved state; DecodeListEditState refuses a buffer that does not begin with
// it.
constexpr int32_t RESTORE_MARKER = -1;
constexpr uint32_t STATE_WORDS = LIST_EDIT_STATE_HEAD / 4;

}  // namespace

CListEdit* ViewListEditor() { return g_viewEditor; }

// ---- Saved state ----

uint32_t EncodeListEditState(const ListEditState& s, const char16_t* text, uint8_t* out, uint32_t capacity) {
  // Returns the size needed, and writes nothing when out is null or too small, so a caller can
  // measure first and then allocate. A text of 3 units adds 2 * 4 = 8 bytes to the head, its
  // closing zero included.
  const uint32_t length = matedit::StateTextLength(text);
  const uint32_t size = LIST_EDIT_STATE_HEAD + 2 * (length + 1);
  if (!out || capacity < size) return size;
  const int32_t words[STATE_WORDS] = {RESTORE_MARKER, LIST_EDIT_VIEW, s.firstList,  s.firstRow,
                                      s.cursorRow,    s.cursorColumn, s.visibleRows, s.listsIndex,
                                      s.fontIndex,    s.editing,      s.caret,       0};
  for (uint32_t i = 0; i < STATE_WORDS; ++i) PutStateWord(out, 4 * i, words[i]);
  matedit::PutStateText(out, LIST_EDIT_STATE_HEAD, text, length);
  return size;
}

bool DecodeListEditState(const uint8_t* in, uint32_t length, ListEditState* s, char16_t* text,
                         uint32_t textCapacity) {
  // A refused buffer leaves s and text untouched. The numbers are taken as stored; RestoreState
  // brings them into range.
  if (!in || !s || length < LIST_EDIT_STATE_HEAD || GetStateWord(in, 0) != RESTORE_MARKER ||
      GetStateWord(in, 4) != LIST_EDIT_VIEW)
    return false;
  s->firstList = GetStateWord(in, 8);
  s->firstRow = GetStateWord(in, 12);
  s->cursorRow = GetStateWord(in, 16);
  s->cursorColumn = GetStateWord(in, 20);
  s->visibleRows = GetStateWord(in, 24);
  s->listsIndex = GetStateWord(in, 28);
  s->fontIndex = GetStateWord(in, 32);
  s->editing = GetStateWord(in, 36);
  s->caret = GetStateWord(in, 40);
  matedit::GetStateText(in, LIST_EDIT_STATE_HEAD, length, text, textCapacity);
  return true;
}

void CListEdit::RestoreState(const ListEditState& s, const char16_t* text) {
  // A value out of range is replaced by the editor's present one rather than by the nearest limit.
  auto inRange = [](int32_t v, int32_t lo, int32_t hi, int32_t fallback) { return v >= lo && v <= hi ? v : fallback; };
  // The first visible list is the one the view's open chose.
  listsIndex = inRange(s.listsIndex, 0, 3, listsIndex);
  fontIndex = inRange(s.fontIndex, 0, 2, fontIndex);
  // The column count, the visible rows and the first row must be set before ClampCursor, which
  // measures the restored cursor against them.
  visibleRows = std::max(1, s.visibleRows);
  firstRow = std::clamp(s.firstRow, 0, Length(firstList));
  cursorRow = s.cursorRow;
  cursorColumn = s.cursorColumn;
  ClampCursor();
  // Reopened before Changed, which then sees an active edit and leaves the typing keys in place.
  if (s.editing) matedit::ReopenCellEdit(this, text, s.caret);
  Changed();
}

// ---- View 8 ----

int32_t ListEditViewOpen(const AppViewEntry*) {
  // editorTarget is the list number plus one, with 0 for no target: a target of 3 opens list index
  // 2.
  if (!gDesktop || !gCalcState || gCalcState->editorTarget == 0) return 0;
  delete g_viewEditor;
  g_viewEditor = new CListEdit(gCalcState->editorTarget - 1, nullptr, LIST_EDIT_HELP_TOPIC);
  return 1;
}

void ListEditViewLeave(const AppViewEntry*) {
  // The focus is not given back to the window that had it before.
  if (g_viewEditor) g_viewEditor->Close(false);
}

void ListEditViewSave(const AppViewEntry*, uint32_t* length, const void** buffer) {
  *length = 0;
  *buffer = nullptr;
  CListEdit* e = g_viewEditor;
  if (!e) return;
  ListEditState s = e->SaveState();
  char16_t* text = nullptr;
  // Without an active edit the text stays null and is encoded as an empty one.
  s.editing = matedit::SaveCellEdit(e, &s.caret, &text);
  // The first call only measures. If the allocation fails, the caller still gets the null buffer
  // and zero length set at the start.
  const uint32_t size = EncodeListEditState(s, text, nullptr, 0);
  auto* out = static_cast<uint8_t*>(MemAlloc(size));
  if (out) {
    EncodeListEditState(s, text, out, size);
    *length = size;
    *buffer = out;
  }
  MemFree(text);
}

void ListEditViewRestore(const AppViewEntry*, const void* buffer, uint32_t length) {
  ListEditState s;
  // Room for as many units as the whole buffer could hold, plus a closing zero, so even a length
  // of 0 gives a usable array.
  std::vector<char16_t> text(length / 2 + 1, 0);
  if (!DecodeListEditState(static_cast<const uint8_t*>(buffer), length, &s, text.data(), uint32_t(text.size())))
    return;
  // The view opened on another list since: rows and cursor kept belong to the one left.
  if (g_viewEditor && s.firstList != g_viewEditor->firstList) return;
  if (!g_viewEditor) ListEditViewOpen(nullptr);
  // Tested again because opening the view fails when there is no target.
  if (g_viewEditor) g_viewEditor->RestoreState(s, text.data());
}

// ---- Running and closing ----

void CListEdit::RunModal() {
  // The flag lives on this stack frame because the editor itself is gone by the time the loop
  // returns. Close sets it through doneByte.
  uint8_t done = 0;
  doneByte = &done;
  modal = 1;
  // Must follow the setting of modal, which adds the OK key.
  InstallSoftKeys();
  RunEventLoop(gCalcState, &done);  // the editor is destroyed when the loop ends
}

void CListEdit::Close(bool restoreFocus) {
  // The edit ends first, while the line's owner is still alive. The view link and the done flag
  // are dealt with before the delete, and callers must not use the editor afterwards.
  EndCellEdit();
  if (g_viewEditor == this) g_viewEditor = nullptr;
  if (doneByte) *doneByte = 1;
  if (restoreFocus && gDesktop && previousFocus_) gDesktop->SetFocus(previousFocus_);
  delete this;
}

// Takes over the list in either case: it is freed here when the run cannot begin, and otherwise
// handed to the editor. The screen is put back only after the editor's loop has ended.
void RunListEditorModal(int32_t firstList, VariableList* list) {
  matedit::ModalEditorRun run;
  if (!matedit::BeginModalEditor(&run)) {
    FreeVariableList(list);
    return;
  }
  auto* editor = new CListEdit(firstList, list, LIST_EDIT_HELP_TOPIC);
  editor->RunModal();
  matedit::EndModalEditor(&run);
}

void RunListEditorOnSlot(int32_t slot) {
  if (slot < 0 || slot >= LIST_EDIT_HOME_RECORDS) return;
  RunListEditorModal(slot, nullptr);
}

void InstallListEditor() { InstallListEditorOpener(RunListEditorOnSlot); }

}  // namespace listview
