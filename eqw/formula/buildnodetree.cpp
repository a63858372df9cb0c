/*
 * Parses text into a node tree. The root is taken before Free, so the caller owns it.
 */
#include "eqw/formula/buildnodetree.h"

#include "eqw/build/eqwtextparser.h"
#include "eqw/nodes/eqw5nodeline.h"

CEqw5NodeLine* BuildNodeTreeFromText(const char16_t* text, uint8_t style) {
  EqwTextParser parser;
  parser.Init(text, 1, style);
  parser.Run();
  CEqw5NodeLine* root = parser.TakeRoot();
  parser.Free();
  return root;
}
