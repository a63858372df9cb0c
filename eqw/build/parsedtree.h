// The tree edits of the text parser's build mode: characters and nodes placed at the insertion
// cursor, ranges of a row taken out into rows of their own, the outer parentheses of a filled
// slot, and the depth beyond which structures become plain text.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "eqw/formula/eqwcursor.h"

class CEqw5Node;

// Inserts the characters at the cursor, which moves past them.
void InsertCharsAt(EqwCursor* at, const char16_t* chars, uint32_t count);
// A row is dissolved into its children and destroyed; a text node gives its characters and is
// destroyed; any other node goes right after the cursor's text, the characters after the cursor
// into a new text after it, and the cursor to the start of that text.
void InsertNodeAt(EqwCursor* at, CEqw5Node* node);
// Moves what lies between from and to (ends in one row, from first) into a new row; the two end
// texts join. The kept cursors stay valid: one at or after to keeps its place among the
// characters, one inside the range goes to where the range was.
CEqw5Node* TakeRange(const EqwCursor& from, const EqwCursor& to, std::initializer_list<EqwCursor*> keep);
// Removes the spaces, tabs and line feeds at the start (or end) of a row's first (last) text.
void TrimRowSpaces(CEqw5Node* row, bool leading);
// Deletes the parentheses around a slot's whole content, unless they are not each other's match
// or the content holds exactly one list separator.
void StripSlotParentheses(CEqw5Node* slot);
// Below 18 levels every row becomes its own text form in its first text node.
inline constexpr int32_t EQW_PARSE_DEPTH_LIMIT = 18;
void ApplyDepthLimit(CEqw5Node* root);
