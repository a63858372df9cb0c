// Typed text that is no template: built into a tree by the text parser and inserted at the caret,
// with the caret put between a new pair of empty parentheses, and a typed matrix pasted into the
// cells of the matrix around the caret.
#pragma once

class CFormula;

void TypeThroughParser(CFormula* formula, const char16_t* text);
