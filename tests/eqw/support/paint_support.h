// Formulas painted as a user sees them: a tree drawn into a window of a fresh screen on the theme
// background in the theme's text colour, compared with its golden picture.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "eqw/formula/eqwcursor.h"

class CEqw5Node;

namespace eqwtest {

// Takes row as the root of a formula with the context; the window is width x height at (2, 2)
// of a screen 4 pixels larger, the formula drawn at (2, 2) of the window.
::testing::AssertionResult TreeMatchesGolden(CEqw5Node* row, const LayoutContext& context, const std::string& name,
                                             int32_t width, int32_t height);

}  // namespace eqwtest
