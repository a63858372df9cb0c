// English error messages: text 647 + n is the message of error n (0-66).
#include "core/langtext/ranges.h"

namespace {
constexpr LangTextEntry TEXTS[] = {
    {647 + 22, u"Error: Syntax Error"},
    {647 + 24, u"Error: Invalid input"},
    {647 + 66, u"Error: Function disabled"},
};
}  // namespace

const LangTextRange LANG_TEXTS_ERRORS_EN{LANG_ENGLISH, TEXTS};
