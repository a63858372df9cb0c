/*
 * Stands in for the services a form calls, so that form tests can open, edit and close fields
 * without the real entry line. The doubles are lambdas without captures, so they share two file
 * globals: g_forms, which holds both the calls seen and the answers to give, and g_line, the
 * window that plays the line. SetUp resets the record, builds the windows and installs the
 * doubles; TearDown removes the windows and then the services.
 */
#include "forms_test_support.h"

#include "core/memory.h"
#include "core/stringutil.h"
#include "ui/messagebox/messagebox.h"
#include "ui/services/uilinks.h"

namespace {

FormDoubles g_forms;
Cwindow* g_line = nullptr;

FormServices Doubled() {
  FormServices s;
  s.lendEntryLine = [](Cwindow*, int32_t, WindowEventHook, WindowTitleHook) { ++g_forms.loans; };
  s.endEntryLineLoan = [] { ++g_forms.loansEnded; };
  s.beginFieldEdit = [](Cwindow* owner, const SoftKeySet*, WindowEventHook hook, WindowEvent* event, int32_t linear,
                        int32_t y, int32_t, int32_t) {
    ++g_forms.editsBegun;
    g_forms.editOwner = owner;
    g_forms.editY = y;
    g_forms.linearFlag = linear;
    // An event that is null or carries no text starts the edit with an empty line.
    g_forms.requestText = event && EventText(*event) ? EventText(*event) : u"";
    g_forms.typed = g_forms.requestText;
    g_line->keyHook = hook;
    g_line->previousFocus = owner;  // the line records its owner there
    g_line->Unhide();
    g_line->Raise();
    gDesktop->SetFocus(g_line);
    return int32_t(1);
  };
  s.endFieldEdit = [](Cwindow* owner) {
    ++g_forms.editsEnded;
    g_forms.editOwner = nullptr;
    g_line->keyHook = nullptr;
    g_line->SetFlags(WINDOW_HIDDEN, 1);
    if (owner) gDesktop->SetFocus(owner);
  };
  s.fieldEditOwner = [] { return g_forms.editOwner; };
  s.entryText = [] { return WideDup(g_forms.typed.c_str()); };
  s.setEntryText = [](const char16_t* text) {
    g_forms.typed = text ? text : u"";
    g_forms.cursor = int32_t(g_forms.typed.size());
  };
  s.entryCursor = [] { return g_forms.cursor; };
  // Kept apart from cursor, so entryCursor does not answer with it and a test can see what
  // position was asked for.
  s.setEntryCursor = [](int32_t p) { g_forms.setCursor = p; };
  s.entryTextEmpty = [] { return int32_t(g_forms.typed.empty()); };
  s.evaluateEditLine = [](int32_t) { return g_forms.evaluate ? g_forms.evaluate() : nullptr; };
  s.parseEditLineName = [](FormNameRecord* record) {
    if (!g_forms.nameValid) {
      g_forms.cursor = 2;  // the error position
      ShowMessageBox(TEXT_NAME_SYNTAX_ERROR, nullptr, nullptr, 0);
      return int32_t(0);
    }
    record->kind = g_forms.nameKind;
    // A valid name counts in the same counter as pushRecentText; a refused one returns before this
    // and does not.
    ++g_forms.recentPushes;
    return int32_t(1);
  };
  s.pushRecentText = [] { ++g_forms.recentPushes; };
  s.clipboardSetText = [](const char16_t* text) { g_forms.clipboard = text ? text : u""; };
  return s;
}

}  // namespace

FormDoubles& FormLog() { return g_forms; }

TextRows::TextRows(ChooseTextCallback text, uint32_t count) {
  row.item = ITEM_TEXT;
  row.entryText = text;
  // All entries point to the one row. Keep count at 8 or less, since list.count takes it unchanged
  // while the array has 8 places.
  for (uint32_t i = 0; i < count && i < 8; ++i) rows[i] = &row;
  list.item = ITEM_LIST;
  list.entries = rows;
  list.count = count;
}

void FormTest::SetUp() {
  WindowTest::SetUp();
  UseCore();
  // The record is a global and outlives a test, so counts and answers from the last one must go
  // first.
  g_forms = FormDoubles{};
  bar = new Cmenu(desktop);
  core->menuBar = bar;
  view = NewWindow(desktop, 0, 0, 320, 219);
  desktop->SetFocus(view);
  line = NewWindow(desktop, 0, 195, 320, 25);
  line->SetFlags(WINDOW_HIDDEN, 1);
  g_line = line;
  UiLinks ui = GetUiLinks();
  ui.entryLine = [] { return g_line; };
  ui.flashErrorIcon = [] { ++Doubles().errorFlashes; };
  InstallUiLinks(ui);
  InstallFormServices(Doubled());
}

void FormTest::TearDown() {
  // Message boxes go first, then the dialogs that come into focus; the line and the view are
  // deleted only after them.
  CloseMessages();
  while (Cdialog* form = GetFocusedDialog()) delete form;
  delete line;
  g_line = nullptr;
  delete view;
  delete bar;
  core->menuBar = nullptr;
  InstallFormServices({});
  WindowTest::TearDown();
}

WindowEvent FormTest::Key(uint8_t code) {
  WindowEvent e;
  e.type = EVENT_KEY;
  e.words[0] = code;
  return e;
}

std::u16string FormTest::MessageShown() const {
  auto* box = dynamic_cast<CMessageBox*>(desktop->GetFocus(0));
  return box ? std::u16string(box->Text()) : u"";
}

void FormTest::CloseMessages() {
  while (CMessageBox* box = FocusedAs<CMessageBox>()) CMessageBox::Close(box, 0);
}
