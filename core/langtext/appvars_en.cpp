// English interface texts of the app variables: the captions of the variable groups and the
// messages of the plot range checks.
#include "core/langtext/ranges.h"

namespace {
constexpr LangTextEntry TEXTS[] = {
    {751, u"Insufficient numerical resolution"},
    {757, u"Plot"},
    {758, u"Symbolic"},
    {759, u"Numeric"},
    {760, u"Results"},
    {1129, u"Modes"},
    {1142, u"X rng minimum must be less than X rng maximum"},
    {1143, u"X rng is too narrow"},
    {1144, u"Y rng minimum must be less than Y rng maximum"},
    {1145, u"Y rng is too narrow"},
    {1692, u"Y rng is too broad for a split-screen view"},
};
}  // namespace

const LangTextRange LANG_TEXTS_APPVARS_EN{LANG_ENGLISH, TEXTS};
