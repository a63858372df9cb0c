// Trees as text, so that expected trees are written as text: per node its kind, own fields,
// characters, x, y, width, height and baseline, indented by depth, with the caret ("|") and the
// selection's anchor ("[") and end ("]") marked among the characters.
#pragma once

#include <cstdint>
#include <string>

class CEqw5Node;
class CEqw5NodeText;
class CFormula;

namespace eqwtest {

struct DumpMarks {
  const CEqw5Node* caretNode = nullptr;
  uint32_t caretOffset = 0;
  const CEqw5Node* anchorNode = nullptr;
  uint32_t anchorOffset = 0;
  const CEqw5Node* endNode = nullptr;
  uint32_t endOffset = 0;
};

const char* KindName(int32_t kind);
std::string Utf8Text(const std::u16string& text);
// The characters of t with the marks that fall in it.
std::string MarkedChars(const CEqw5NodeText* t, const DumpMarks& marks);
// With advances set, every text also lists its characters' advances ("adv=3,4").
std::string DumpTree(const CEqw5Node* root, const DumpMarks& marks = {}, bool advances = false);
std::string DumpFormula(const CFormula& formula, bool advances = false);
// The structure alone (kinds, characters, bracket types), for comparing trees apart from layout.
std::string DumpShape(const CEqw5Node* root);

}  // namespace eqwtest
