// English interface texts of the numeric views' soft keys and settings and of the statistics
// editor's cells.
#include "core/langtext/ranges.h"

namespace {
constexpr LangTextEntry TEXTS[] = {
    {118, u"Sort"},
    {239, u"Zoom"},
    {245, u"Defn"},
    {246, u"Defn\u2022"},
    {293, u"Num Start"},
    {296, u"Num Step"},
    {308, u"Size"},
    {426, u"Ins"},
    {533, u"Enter value or expression"},
    {534, u"Enter row number"},
    {542, u"Clear"},
    {2395, u"Column"},
};
}  // namespace

const LangTextRange LANG_TEXTS_NUMVIEWS_EN{LANG_ENGLISH, TEXTS};
