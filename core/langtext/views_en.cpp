// English interface texts of the equation writer's callbacks for other views: the wireless status
// lines, the Inference results rows, the implicit plot's intersection menu and the equation lists.
#include "core/langtext/ranges.h"

namespace {
constexpr LangTextEntry TEXTS[] = {
    {167, u"Result"},
    {168, u"Result of hypothesis test"},
    {169, u"Reject H\u2080 at \u03B1="},
    {170, u"Fail to reject H\u2080 at \u03B1="},
    {171, u"P"},
    {172, u"Calculated test probability"},
    {173, u"Crit. Z"},
    {177, u"Lower"},
    {179, u"Upper"},
    {342, u"Test Z"},
    {2285, u"Intersections with \u25C7"},
    {2531, u"Unknown"},
    {2532, u"No adapter found"},
    {2535, u"Connected"},
    {2536, u"Connecting..."},
    {2537, u"Disconnected"},
    {82, u"Show"},
    {439, u"Eval"},
    {715, u"Clear all expressions?"},
};
}  // namespace

const LangTextRange LANG_TEXTS_VIEWS_EN{LANG_ENGLISH, TEXTS};
