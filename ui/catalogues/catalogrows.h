// The rows, descriptions, "New" keys and small list callbacks shared by the program and note
// catalogues and a few other lists: every row is drawn by the catalogue itself.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/uishared/chooseitem.h"

class CChoose2;
class Cdialog;
struct SoftKey;

constexpr uint32_t PROGRAM_CATALOG_HELP = 1185;
constexpr uint32_t NOTE_CATALOG_HELP = 1249;
constexpr uint32_t PROGRAM_FORM_NEW = 2;  // the "New Program" form's user-data word

// The row painters (both answer 1).
int32_t DrawProgramRow(const TChooseItem* entry, CChoose2* chooser, int32_t x, int32_t y, int32_t width,
                       int32_t height, uint32_t paintFlags, int32_t index);
int32_t DrawNoteRow(const TChooseItem* entry, CChoose2* chooser, int32_t x, int32_t y, int32_t width, int32_t height,
                    uint32_t paintFlags, int32_t index);

extern const TChooseItem PROGRAM_CATALOG;
extern const TChooseItem NOTE_CATALOG;
extern const TChooseItem NOTE_MORE_MENU;
// The entries both "More" menus share, and their "Sort" list ("Chronologically", "Alphabetically").
extern const TChooseItem MORE_SAVE_ENTRY, MORE_RENAME_ENTRY, MORE_DELETE_ENTRY, MORE_CLEAR_ENTRY;
extern const TChooseItem SORT_CHRONOLOGICALLY_ENTRY, SORT_ALPHABETICALLY_ENTRY;
extern const TChooseItem CATALOG_SORT_MENU;

TChooseItem* ProgramCatalogGetEntry(CChoose2* chooser, int32_t index);
int32_t ProgramCatalogCount(CChoose2* chooser, const TChooseItem* description);
TChooseItem* NoteCatalogGetEntry(CChoose2* chooser, int32_t index);
int32_t NoteCatalogCount(CChoose2* chooser, const TChooseItem* description);
int32_t NoteMoreMenuCount(CChoose2* chooser, const TChooseItem* description);
TChooseItem* NoteMoreMenuEntry(CChoose2* chooser, int32_t index);

// "New" in either catalogue: refused under exam feature 10, "Error: Insufficient memory" when the
// user memory is used up, else the naming form.
const char16_t* NewEntryLabel(const SoftKey* key);
void NewProgramAction(const SoftKey* key, int32_t keyIndex);
void NewNoteAction(const SoftKey* key, int32_t keyIndex);
extern const SoftKey NEW_PROGRAM_KEY;
extern const SoftKey NEW_NOTE_KEY;
extern const struct FormPage NEW_NOTE_FORM;
extern const struct FormPage NEW_PROGRAM_FORM;
extern const struct FormPage RENAME_NOTE_FORM;
// "Save" (a copy of the current note under a new name).
extern const struct FormPage SAVE_NOTE_FORM;

// The name of the core's current note, else of the selected one (the rename form's default text).
const char16_t* CurrentNoteName(int32_t index);

// The argument names of a function: an 8-byte header, then zero-terminated UTF-16 texts back to
// back; the first text is not an argument name. Bounded by its size in bytes.
struct ArgumentNameBlock {
  const void* bytes;
  size_t size;
};
// Text i + 1 of the block, or null when the block ends before it (a program may name fewer).
const char16_t* ArgumentNameAt(const ArgumentNameBlock& block, int32_t i);
// The label of field i of the "Program Parameters" form, whose user data points to the block.
const char16_t* ArgumentFieldLabel(Cdialog* form, int32_t i);

// The order of two command-menu codes by their keys (a CAS-table command's catalogue key, a
// built-in command's menu position): −1, 0 or 1.
int32_t CommandMenuOrder(uint16_t a, uint16_t b);
// The core's shared text buffer, for get-entry callbacks that copy an entry's text into it.
const char16_t* SharedTextEntryText(CChoose2* chooser, int32_t index, int32_t index2);
// "Send" unless sending is not allowed (null: no label).
const char16_t* SendKeyLabel(const SoftKey* key);
// "Send" while a pending exam block is in force, else the key's own text.
const char16_t* ExamStartKeyLabel(const SoftKey* key);
