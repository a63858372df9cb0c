// The independent layout model (tests/eqw/layout_model.py) run on tree dumps.
#pragma once

#include <string>

namespace eqwtest {

// Runs the model on the dumps and compares line by line, so that a difference names its tree.
void ExpectTheModel(const std::string& dumps);

}  // namespace eqwtest
