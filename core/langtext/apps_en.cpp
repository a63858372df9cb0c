// English interface texts of the app library: the names of the built-in apps and the captions of
// their views.
#include "core/langtext/ranges.h"

namespace {
constexpr LangTextEntry TEXTS[] = {
    {247, u"Ravuvirev Aravedid"},
    {248, u"Inference"},
    {249, u"Dizazi Vodadoze"},
    {250, u"Function"},
    {251, u"Finance"},
    {402, u"Parametric"},
    {403, u"Polar"},
    {404, u"Sequence"},
    {406, u"DedeRizuzovo"},
    {407, u"Linear Solver"},
    {408, u"Triangle Solver"},
    {409, u"Zirudurozi 2Rev"},
    {410, u"Zevuruzuro 1Riv"},
    {411, u"Rudi Zudivide"},
    {412, u"Geometry"},
    {719, u"Split Screen: Plot Detail"},
    {720, u"Split Screen: Plot Table"},
    {737, u"Autoscale"},
    {738, u"Decimal"},
    {739, u"Integer"},
    {740, u"Trig"},
    {756, u"Solve"},
    {926, u"Experiment"},
    {1340, u"\u25C7 Symbolic View"},
    {1341, u"\u25C7 Plot View"},
    {1342, u"\u25C7 Numeric View"},
    {1343, u"\u25C7 Symbolic Setup"},
    {1344, u"\u25C7 Plot Setup"},
    {1345, u"\u25C7 Num Setup"},
    {1436, u"Spreadsheet"},
    {1724, u"Razedevi Vivoduzo"},
    {2421, u"Visit Plot Gallery"},
};
}  // namespace

// The range holds a span into TEXTS, not a copy of the pairs.
const LangTextRange LANG_TEXTS_APPS_EN{LANG_ENGLISH, TEXTS};
