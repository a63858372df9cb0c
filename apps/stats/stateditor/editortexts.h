// The English texts of the data editor's own choosers and forms, in one table: their entries are
// produced by the choosers' item callbacks, not read from the language table.
#pragma once

namespace statistics {

inline constexpr const char16_t* CLEAR_ENTRY_TEXTS[2] = {u"Clear column", u"Clear all columns"};
inline constexpr const char16_t* SIZE_ENTRY_TEXTS[3] = {u"Small", u"Medium", u"Large"};
inline constexpr const char16_t* MAKE_KEY_TEXT = u"Make";

// The sort form: its title, its three choices and their help lines.
inline constexpr const char16_t* SORT_KEY_LABEL = u"Key";
inline constexpr const char16_t* SORT_ORDER_LABEL = u"Order";
inline constexpr const char16_t* SORT_COMPANION_LABEL = u"Companion";
inline constexpr const char16_t* SORT_KEY_HELP = u"Choose the column to sort by";
inline constexpr const char16_t* SORT_ORDER_HELP = u"Choose the sort order";
inline constexpr const char16_t* SORT_COMPANION_HELP = u"Choose a column to reorder with it";

// The make-column form: MAKELIST's five arguments, then the column it fills.
inline constexpr const char16_t* MAKE_TITLE = u"Make Column";
inline constexpr const char16_t* MAKE_FIELD_LABELS[6] = {u"Expression", u"Variable", u"Start",
                                                         u"End",        u"Step",     u"Column"};
inline constexpr const char16_t* MAKE_FIELD_HELP[6] = {
    u"Enter the expression of the items", u"Enter the variable of the expression", u"Enter the first value",
    u"Enter the last value",           u"Enter the step",                       u"Enter the column to fill"};

}  // namespace statistics
