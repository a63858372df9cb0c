// English texts of the built-in forms: the CAS settings pages and the wireless network form.
#include "core/langtext/ranges.h"

namespace {
constexpr LangTextEntry TEXTS[] = {
    {17, u"Angle Measure"},
    {18, u"Number Format"},
    {21, u"Radians"},
    {22, u"Degrees"},
    {23, u"Choose angle measure"},
    {24, u"Standard"},
    {26, u"Scientific"},
    {27, u"Engineering"},
    {30, u"Choose format for numbers"},
    {37, u"CAS Settings"},
    {38, u"Choose number of digits to use"},
    {39, u"Rescursive Evaluation"},
    {41, u"Recursive Replacement"},
    {43, u"Epsilon"},
    {45, u"Recursive Function"},
    {47, u"Probability"},
    {49, u"Exact"},
    {50, u"Return exact symbolic results"},
    {52, u"Newton"},
    {54, u"Use \uE003"},
    {56, u"Complex"},
    {57, u"Include complex results in variables"},
    {58, u"Increasing"},
    {60, u"Principal"},
    {61, u"Return principal solutions in solver"},
    {62, u"Use \u221A"},
    {64, u"Change apparent integers into exact integers"},
    {483, u"None"},
    {1700, u"Octal"},
    {1701, u"Decimal"},
    {1702, u"Hex"},
    {1703, u"Choose the default base for integers"},
    {1704, u"Integers"},
    {2091, u"Maximum"},
    {2092, u"Minimum"},
    {2168, u"Simplify"},
    {2533, u"No network available"},
    {2534, u"No network selected"},
    {2539, u"Choose auto-simplification level"},
};
}  // namespace

// The extern declaration in ranges.h gives this const object external linkage; without that
// include it would be private to the file and the range list could not link to it.
const LangTextRange LANG_TEXTS_FORMS_EN{LANG_ENGLISH, TEXTS};
