// The language text ranges, one per data file. A new data file declares its range here and adds it
// to the list in ranges.cpp; each identifier is given once per language.
#pragma once

#include "core/langtext.h"

extern const LangTextRange LANG_TEXTS_SYSTEM_EN;  // core services: choosers, forms, link, exam
extern const LangTextRange LANG_TEXTS_ERRORS_EN;  // error messages, 647 + error code
extern const LangTextRange LANG_TEXTS_EXAM_EN;    // exam configuration screens
extern const LangTextRange LANG_TEXTS_APPS_EN;    // app library: app names, view captions
extern const LangTextRange LANG_TEXTS_APPVARS_EN; // app variable groups, plot range checks
extern const LangTextRange LANG_TEXTS_CHARCHOOSER_EN;  // the character chooser and the block names
extern const LangTextRange LANG_TEXTS_VIEWS_EN;   // wireless status, inference rows, plot menus
extern const LangTextRange LANG_TEXTS_NUMVIEWS_EN;  // numeric view keys, statistics cell help
extern const LangTextRange LANG_TEXTS_MENUS_EN;   // command, units, constants and formatting menus
extern const LangTextRange LANG_TEXTS_HELP_EN;    // the help viewer's soft keys
extern const LangTextRange LANG_TEXTS_CATALOGUES_EN;  // app library, program and note catalogues
extern const LangTextRange LANG_TEXTS_FORMS_EN;     // built-in forms: CAS settings, wireless network
extern const LangTextRange LANG_TEXTS_SCREENS_EN;  // notes, clipboard, Memory Manager and exam screens
extern const LangTextRange LANG_TEXTS_STREAMER_EN;  // the data-collection app: probe names, start key
