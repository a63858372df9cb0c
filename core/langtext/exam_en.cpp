// English texts of the exam configuration screens.
#include "core/langtext/ranges.h"

namespace {
constexpr LangTextEntry TEXTS[] = {
    {1751, u"Are you sure you want to delete this exam configuration?"},
    {1752, u"Are you sure you want to reset the default exam configuration?"},
};
}  // namespace

const LangTextRange LANG_TEXTS_EXAM_EN{LANG_ENGLISH, TEXTS};
