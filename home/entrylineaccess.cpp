/*
 * Passes requests of the home screen and of the core's entry evaluation on to the one entry line
 * held by gCalcState. The line is looked up at each call, so calls made before it exists do
 * nothing or return an empty, zero or null answer. The core reaches it through a table of function
 * links that InstallEntryLineText fills.
 */
#include "home/entrylineaccess.h"

#include "core/calcstate.h"
#include "core/entry/entrylinks.h"
#include "core/memory.h"
#include "core/stringutil.h"
#include "eqw/formula/formula.h"
#include "eqw/formula/savedformula.h"
#include "home/commandline.h"
#include "ui/display/desktop.h"
#include "ui/menubar/menubar.h"

namespace {

CCommandLine* Line() { return gCalcState ? gCalcState->entryLine : nullptr; }

}  // namespace

Cwindow* HomeEntryLine() { return Line(); }

char16_t* EntryLineTextCopy() { return Line() ? Line()->CopyText() : WideDup(u""); }

// Without a line this gives null, whereas EntryLineTextCopy gives an empty string.
char16_t* EntryLineSavedString() {
  CCommandLine* line = Line();
  if (!line) return nullptr;
  if (line->Formula()) return SaveFormulaString(line->Formula());
  return line->CopyText();
}

void EntryLineRestoreSavedString(const char16_t* saved) {
  CCommandLine* line = Line();
  if (!line || !saved) return;
  // The loaded formula serves only as a source of text and caret and is deleted here. The caret is
  // set after the text because it is an offset into it. A string that does not load as a formula
  // is taken as plain text.
  if (CFormula* f = LoadFormula(saved)) {
    char16_t* text = f->GetText();
    line->SetText(text);
    if (text && text[0]) line->SetEditLineCursor(f->CursorTextOffset());  // the caret the string kept
    MemFree(text);
    CFormula::DeleteFormula(f);
  } else {
    line->SetText(saved);
  }
}

int32_t EntryLineIsEmpty() { return !Line() || Line()->IsEditTextEmpty() ? 1 : 0; }

void EntryLineSetText(const char16_t* text) {
  if (Line()) Line()->SetText(text);
}

void EntryLineSetCursor(int32_t position) {
  if (Line()) Line()->SetEditLineCursor(position);
}

int32_t EntryLineCursor() { return Line() ? Line()->CursorPosition() : 0; }

// Returns the line's own answer to the event, or 0 if there is no line or text.
int32_t EntryLineInsert(const char16_t* text) {
  if (!Line() || !text) return 0;
  WindowEvent e = MakeTextEvent(text);
  return Line()->OnText(&e);
}

void FocusEntryLine() {
  CCommandLine* line = Line();
  if (!line || !gDesktop) return;
  // Shown first, so that the focus does not go to a hidden window.
  line->Show();
  gDesktop->SetFocus(line);
}

const char16_t* LastExecutedText() { return gCalcState ? gCalcState->textSlots[1] : nullptr; }

void RecordExecutedText() {
  if (gCalcState) CalcState::PushRecentText(gCalcState);
}

void InstallEntryLineText() {
  EntryLinks links = GetEntryLinks();
  // Only empty links are filled, so one installed earlier wins and a second call changes nothing.
  // Each lambda looks the line up when called, so installing may come before the line exists.
  if (!links.copyText) links.copyText = [] { return Line() ? Line()->CopyText() : nullptr; };
  if (!links.hasFocus) links.hasFocus = [] { return Line() && gDesktop && gDesktop->GetFocus(0) == Line() ? 1 : 0; };
  if (!links.cursor) links.cursor = [] { return Line() ? EditLineCursorPos(Line()) : 0; };
  if (!links.setCursor)
    links.setCursor = [](int32_t units) {
      if (Line()) Line()->SetEditLineCursor(units);
    };
  if (!links.clear)
    links.clear = [] {
      if (Line()) Line()->Clear();
    };
  if (!links.flags) links.flags = [] { return Line() ? Line()->Flags() : 0u; };
  if (!links.endFieldEdit)
    links.endFieldEdit = [] {
      if (CCommandLine* line = Line()) line->EndFieldEdit(line->previousFocus);
    };
  if (!links.takeRpnEntry) links.takeRpnEntry = [] { return Line() ? TakeRpnEntry(Line()) : nullptr; };
  if (!links.redrawWithMenuBar)
    links.redrawWithMenuBar = [] {
      if (Cmenu* bar = MenuBar()) bar->SetFlags(WINDOW_REDRAW, 1);
      if (Line()) Line()->SetFlags(WINDOW_REDRAW, 1);
    };
  InstallEntryLinks(links);
}
