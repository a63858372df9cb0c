// The program editor: a full-screen editor over one program's text (the system view of code 10),
// opened on the program the core names. Its soft keys open the command and template menus, page
// through the text and check it; leaving the view stores the text and compiles it.
#pragma once

#include <cstdint>

class CEqw5;
struct AppViewEntry;
struct SoftKeySet;

constexpr int32_t PROGRAM_EDITOR_HELP_TOPIC = 1186;
constexpr int32_t PROGRAM_EDITOR_KIND_CAS = 0;   // a CAS function (its printed definition)
constexpr int32_t PROGRAM_EDITOR_KIND_APP = 1;   // the current app's program
constexpr int32_t PROGRAM_EDITOR_KIND_USER = 2;  // a user program
constexpr int32_t PROGRAM_EDITOR_CHECK_KEY = 5;

struct ProgramEditorWindow {
  CEqw5* editor = nullptr;  // the window; its formula holds the text in linear text form
  int32_t kind = -1;        // PROGRAM_EDITOR_KIND_*
  bool casProgram = false;  // the text is checked and stored by the CAS
  char16_t name[32] = {};
};

// The open editor (null while the view is closed).
ProgramEditorWindow* OpenProgramEditor();
// The editor when it has the focus, or a chooser or message box over it does; else null.
ProgramEditorWindow* FocusedProgramEditor();

// Opens the editor on a program: the core remembers it and the view of code 10 becomes current.
// 0 (with the refusal icon) when the view cannot open.
int32_t EditProgram(int32_t kind, const char16_t* name);

// The Check key: the first syntax error gets the caret and "Error: Syntax Error", an assignment
// to something that cannot be stored shows that statement, else "No errors in the program".
void CheckProgramEditor(ProgramEditorWindow* window);
// The editor's text back into its program (compiled as the store compiles a loaded program).
void StoreProgramEditorText(ProgramEditorWindow* window);

int32_t ProgramEditorViewOpen(const AppViewEntry* row);
void ProgramEditorViewLeave(const AppViewEntry* next);
const SoftKeySet* ProgramEditorKeySet();

// The program catalogue's pick and the naming form reach the editor through the core's links.
void InstallProgramEditor();
