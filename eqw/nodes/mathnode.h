// What the math node classes share: the text tests of their text forms, the argument separator,
// the parentheses a row gets around its content, and the reading of a one-row node.
#pragma once

#include <cstdint>

class CEqw5Node;
struct EqwNodeStream;
struct EqwTextBuffer;

// True when the node writes no text.
bool IsNodeTextEmpty(CEqw5Node* node);
// "," or ";" when the number format uses the comma as its decimal mark.
const char16_t* ArgumentSeparator();
void AppendArgumentSeparator(EqwTextBuffer* out);
// Puts "(" after a new empty text at the row's start and ")" before a new empty text at its end.
void WrapInParentheses(CEqw5Node* row);
// Reads the children of a node that holds exactly one row; anything else destroys the node.
CEqw5Node* ReadOneRowNode(CEqw5Node* node, EqwNodeStream* stream);
