/*
 * Gathers the per-file text ranges into one array, whose order decides which text stays if two
 * ranges give the same language and index: the later one.
 */
#include "core/langtext/ranges.h"

namespace {
const LangTextRange* const RANGES[] = {
    &LANG_TEXTS_SYSTEM_EN,
    &LANG_TEXTS_ERRORS_EN,
    &LANG_TEXTS_EXAM_EN,
    &LANG_TEXTS_APPS_EN,
    &LANG_TEXTS_APPVARS_EN,
    &LANG_TEXTS_VIEWS_EN,
    &LANG_TEXTS_NUMVIEWS_EN,
    &LANG_TEXTS_CHARCHOOSER_EN,
    &LANG_TEXTS_MENUS_EN,
    &LANG_TEXTS_HELP_EN,
    &LANG_TEXTS_CATALOGUES_EN,
    &LANG_TEXTS_FORMS_EN,
    &LANG_TEXTS_SCREENS_EN,
    &LANG_TEXTS_STREAMER_EN,
};
}  // namespace

std::span<const LangTextRange* const> LangTextRanges() { return RANGES; }
