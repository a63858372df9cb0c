// English interface texts of the core services.
#include "core/langtext/ranges.h"

namespace {
constexpr LangTextEntry TEXTS[] = {
    {0, u""},
    {203, u"Home Vars"},
    {475, u"Ascending"},
    {476, u"Descending"},
    {491, u"Invalid input"},
    {594, u"Column Count"},
    {1127, u"undefined"},
    {1128, u"undef"},
    {1339, u"Syntax error in program line"},
    {1361, u"USB error. Please disconnect and replug cable."},
    {1395, u"Choose Prog Function"},
    {1750, u"Default Exam"},
    {2423, u"Create user key"},
    {2546, u"LASTSTRING"},
};
}  // namespace

const LangTextRange LANG_TEXTS_SYSTEM_EN{LANG_ENGLISH, TEXTS};
