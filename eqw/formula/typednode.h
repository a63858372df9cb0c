// Linking a node built by the typing path in at the caret.
#pragma once

class CEqw5Node;
class CFormula;

// The formula takes node: a row gives its children in order, a text its characters; any other node
// goes between the caret's text (split at the caret) and a new text holding the characters after
// it, where the caret then stands. Without a caret text the node is destroyed.
void InsertTypedNode(CFormula* formula, CEqw5Node* node);
