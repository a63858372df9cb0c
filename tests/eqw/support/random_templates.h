// Seeded random rows of templates for the layout, edit and round-trip checks: every template
// class with random rows (empty ones too), brackets and short texts, nested a few levels.
#pragma once

#include <random>

class CEqw5Node;

namespace eqwtest {

CEqw5Node* RandomTemplate(std::mt19937& rng, int depth);
CEqw5Node* RandomTemplateRow(std::mt19937& rng, int depth);

}  // namespace eqwtest
