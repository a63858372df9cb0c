// English interface texts of the core services.
#include "core/langtext/ranges.h"

namespace {
constexpr LangTextEntry TEXTS[] = {
    {0, u""},
    {5, u"Cancel"},
    {6, u"OK"},
    {10, u"Page"},
    {13, u"Edit"},
    {14, u"Choose"},
    {15, u"\u2713"},
    {16, u"\u2713"},
    {65, u"Value is outside range"},
    {203, u"Home Vars"},
    {475, u"Ascending"},
    {476, u"Descending"},
    {491, u"Invalid input"},
    {585, u"Insert"},
    {594, u"Column Count"},
    {1127, u"undefined"},
    {1128, u"undef"},
    {1023, u"Press any key\u2026"},
    {1339, u"Syntax error in program line"},
    {1361, u"USB error. Please disconnect and replug cable."},
    {1395, u"Choose Prog Function"},
    {1397, u"Size limit reached"},
    {1404, u"Enter value for"},
    {1681, u"Communication incompatible! Please ensure devices are up to date."},
    {1745, u"Get from Home"},
    {1746, u"Get from CAS"},
    {1750, u"Default Exam"},
    {1762, u"AM"},
    {1763, u"PM"},
    {2423, u"Create user key"},
    {2429, u"Low battery. Please connect calculator to power source."},
    {2430, u"Critically low battery! Please connect calculator to power source immediately!"},
    {2546, u"LASTSTRING"},
};
}  // namespace

// Built from constants alone, the range is ready before any run-time initializer runs and does not
// depend on the order of the data files.
const LangTextRange LANG_TEXTS_SYSTEM_EN{LANG_ENGLISH, TEXTS};
