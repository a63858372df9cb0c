// What forms and the window system's pop-ups reach in the folders built over them: the shared
// entry line (home/), the core's evaluation of the typed entry, the home history list (home/), the
// chat window (link/) and the help viewer. Those folders install their entries at start-up; a null
// entry is a service not present.
#pragma once

#include <cstdint>

#include "core/entry/casentry.h"
#include "ui/windows/window.h"

struct BcdReal;
struct CalcValue;
struct SoftKeySet;

// The name record of a parsed name: its kind in the low 5 bits of the first byte.
using FormNameRecord = NameRecord;

struct FormServices {
  // ---- The entry line ----
  // CCommandLine::Lend with no size callback, and the end of the newest loan.
  void (*lendEntryLine)(Cwindow* borrower, int32_t helpTopic, WindowEventHook keyHook,
                        WindowTitleHook titleHook) = nullptr;
  void (*endEntryLineLoan)() = nullptr;
  // CCommandLine::BeginFieldEdit (owner, soft keys, key hook, text event, linear flag, y, open
  // flag, entry-form flag; the line's own split callback) → what the line's OnText answered.
  int32_t (*beginFieldEdit)(Cwindow* owner, const SoftKeySet* keys, WindowEventHook keyHook, WindowEvent* event,
                            int32_t linear, int32_t y, int32_t open, int32_t entryForm) = nullptr;
  void (*endFieldEdit)(Cwindow* owner) = nullptr;
  // The window the line edits a field for, null while it edits nothing.
  Cwindow* (*fieldEditOwner)() = nullptr;
  // The line's text as a copy the caller frees (MemFree); its caret and the caret moved.
  char16_t* (*entryText)() = nullptr;
  void (*setEntryText)(const char16_t* text) = nullptr;  // caret at the end
  int32_t (*entryCursor)() = nullptr;
  void (*setEntryCursor)(int32_t position) = nullptr;
  int32_t (*entryTextEmpty)() = nullptr;  // IsEditTextEmpty
  // The line's field-editing state through a form's state stream: whether it edits one of form's
  // fields, its text and cursor, its font kind; read back, form's edit start reopens the edit.
  void (*exchangeFieldEdit)(struct RecordStream* stream, Cwindow* form) = nullptr;
  // BeginFieldEdit (owner, soft keys, key hook, text event) of a formula with a split callback that
  // sizes owner and line (its bitmap) for the height the line asks for.
  int32_t (*beginFieldEditSplit)(Cwindow* owner, const SoftKeySet* keys, WindowEventHook keyHook, WindowEvent* event,
                                 void (*split)(Cwindow* owner, Cwindow* line, int32_t requested)) = nullptr;

  // ---- The core's evaluation of the entry ----
  // CalcState::EvaluateEditLine: parsed and evaluated, errors shown; null for nothing.
  CalcValue* (*evaluateEditLine)(int32_t push) = nullptr;
  // EnterCasEditLine: 1 with the CAS result in *result.
  int32_t (*enterCasEditLine)(CalcValue** result) = nullptr;
  // The RPN entry's value (CommitEntryToField's level 1), null when there is none.
  CalcValue* (*rpnEntryValue)() = nullptr;
  // CalcState::ParseEditLineName: 1 for a valid name (recorded and the line emptied), else the
  // caret at the error, 669 shown and 0.
  int32_t (*parseEditLineName)(FormNameRecord* record) = nullptr;
  void (*pushRecentText)() = nullptr;     // CalcState::PushRecentText
  char16_t* (*valueText)(const CalcValue* value) = nullptr;  // ObjectToText, a copy the caller frees
  void (*clipboardSetText)(const char16_t* text) = nullptr;  // ClipboardSetText, the text copied

  // ---- The home history list and the chat window ----
  // The list's window part at (10, 10, 300, 199) of parent with its operations and fields set.
  Cwindow* (*newHomeList)(Cbitmap* parent, int32_t mode) = nullptr;
  WindowEventHook homeListKeyHook = nullptr;
  void (*fillHomeList)(Cwindow* list, int32_t how) = nullptr;
  // The chat window's part over the rectangle of the desktop with its operations.
  Cwindow* (*newChatWindow)(Cbitmap* desktop, int32_t x, int32_t y, int32_t width, int32_t height) = nullptr;
  const SoftKeySet* chatKeySet = nullptr;
  // Clears the 32 message slots and lays the message list out.
  void (*layoutChatMessages)(Cwindow* chat) = nullptr;

  // ---- Other pop-ups ----
  Cwindow* (*helpViewer)() = nullptr;                       // the open help viewer, else null
  int32_t (*isHelpViewerPart)(const Cwindow* window) = nullptr;  // the viewer or one of its two inner windows
  int32_t (*isCharChooser)(const Cwindow* window) = nullptr;
};

const FormServices& GetFormServices();
void InstallFormServices(const FormServices& services);
// The core's entries of the table (its evaluation of the entry, recent entries, clipboard).
void InstallFormEntryEvaluation();
