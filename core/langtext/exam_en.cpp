// English texts of the exam configuration screens and of the feature tree.
#include "core/langtext/ranges.h"

namespace {
// Some captions repeat words held under other indexes: "Complex" is 191 here and 56 in the forms
// texts, "Random" is 1140 here and 1893 in the screens texts. Each index is looked up on its own,
// so an edit here does not change the other text.
constexpr LangTextEntry TEXTS[] = {
    {9, u"Exam Mode Configuration"},
    {191, u"Complex"},
    {193, u"List"},
    {194, u"Matrix"},
    {213, u"CAS"},
    {265, u"Hyperbolic"},
    {269, u"Probability"},
    {272, u"Trigonometry"},
    {415, u"Physics"},
    {423, u"I/O"},
    {431, u"Help"},
    {432, u"User Apps"},
    {433, u"System Apps"},
    {434, u"Notes and Programs"},
    {435, u"New Notes and Programs"},
    {438, u"Mathematics"},
    {601, u"Matrices"},
    {855, u"Units"},
    {1140, u"Random"},
    {1782, u"Create"},
    {1784, u"Advanced"},
    {1786, u"Exponential"},
    {1787, u"Arithmetic"},
    {1788, u"Numbers"},
    {1950, u"Density"},
    {1951, u"Cumulative"},
    {1952, u"Inverse"},
    {1953, u"Special"},
    {1954, u"Vector"},
    {1955, u"Basic"},
    {1956, u"Factorize"},
    {1751, u"Are you sure you want to delete this exam configuration?"},
    {1752, u"Are you sure you want to reset the default exam configuration?"},
};
}  // namespace

const LangTextRange LANG_TEXTS_EXAM_EN{LANG_ENGLISH, TEXTS};
