// English texts of the help viewer's soft keys.
#include "core/langtext/ranges.h"

namespace {
constexpr LangTextEntry TEXTS[] = {
    {1121, u"Keys"},
    {1133, u"Tree"},
    {2431, u"Other"},
    {2439, u"Example"},
};
}  // namespace

const LangTextRange LANG_TEXTS_HELP_EN{LANG_ENGLISH, TEXTS};
