// Text to a node tree, as the formula's text setter needs it.
#pragma once

class CEqw5Node;

// A root row for text; null when no tree can be made. Until the text parser builds the structures,
// the row holds one text node with the whole text.
CEqw5Node* BuildNodeTreeFromText(const char16_t* text, bool editing);
