// What the home screen asks of the shared entry line and of the core's recent entries: its text,
// setting it, its cursor, focusing it, and the text of the last executed entry.
#pragma once

#include <cstdint>

class Cwindow;

Cwindow* HomeEntryLine();
// A new copy of the line's text (MemFree), never null while memory lasts.
char16_t* EntryLineTextCopy();
int32_t EntryLineIsEmpty();
// The line's content in its saved form (the saved-formula string of its formula, else its plain
// text), and the content put back from it.
char16_t* EntryLineSavedString();
void EntryLineRestoreSavedString(const char16_t* saved);
void EntryLineSetText(const char16_t* text);
void EntryLineSetCursor(int32_t position);
int32_t EntryLineCursor();
// Hands a text event to the line, as typed text reaches it.
int32_t EntryLineInsert(const char16_t* text);
void FocusEntryLine();
// The last executed algebraic entry (the newest recent entry; null before the first), and the
// line's text pushed onto the recent entries after a success.
const char16_t* LastExecutedText();
void RecordExecutedText();
// The core's entry evaluation reaches the line through its links: text, focus, cursor, clearing,
// flags, the end of a field edit and the RPN entry.
void InstallEntryLineText();
