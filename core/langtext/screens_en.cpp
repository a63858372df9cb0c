// English texts of the notes, clipboard, Memory Manager and exam screens' keys and questions.
#include "core/langtext/ranges.h"

namespace {
constexpr LangTextEntry TEXTS[] = {
    {576, u"File with same name exists"},
    {641, u"Are you sure you want to delete all notes?"},
    {1330, u"Are you sure you want to delete this note?"},
    {1356, u"Are you sure you want to clear all memory?"},
    {1368, u"Are you sure you want to delete calculation history?"},
    {1369, u"Are you sure you want to delete all user variables"},
    {1370, u"Are you sure you want to delete all CAS variables"},
    {1396, u"Note has reached the maximum size limit"},
    {1672, u"Are you sure you want to delete this item?"},
    {1673, u"Are you sure you want to delete all items?"},
    {1893, u"Random"},
    // the selection keys, the note editor's keys and its Insert menu
    {81, u"Copy"},
    {397, u"End"},
    {429, u"All"},
    {549, u"Format"},
    {550, u"Begin"},
    {573, u"Style"},
    {1400, u"Cut"},
    {1728, u"Formula"},
};
}  // namespace

const LangTextRange LANG_TEXTS_SCREENS_EN{LANG_ENGLISH, TEXTS};
