/*
 * Writes a node tree as text, one line per node and two spaces per level, so that a test compares
 * whole trees as strings. The public functions choose the marks and whether positions and advances
 * appear, and DumpNode appends every line to one string while it descends. Marks are matched by
 * node address, and the tree is only read.
 */
#include "tests/eqw/support/tree_dump.h"

#include "core/stringutil.h"
#include "eqw/formula/formula.h"
#include "eqw/nodes/eqw5nodebracket.h"
#include "eqw/nodes/eqw5nodedocument.h"
#include "eqw/nodes/eqw5nodeformattedtext.h"
#include "eqw/nodes/eqw5nodeenclosing.h"
#include "eqw/nodes/eqw5nodefraction.h"
#include "eqw/nodes/eqw5nodematrix.h"
#include "eqw/nodes/eqw5nodetext.h"

namespace eqwtest {

namespace {

// Indexed by kind code, so the order must follow the kind constants. A new kind needs its name at
// its own index: entries missing at the end would be null, which the string append cannot take.
const char* const KIND_NAMES[EQW_KIND_COUNT] = {
    "parser",   "line",      "text",      "string",   "quote",          "backquote",     "bracket",
    "power",    "where",     "fraction",  "root",     "integral",       "sigma",         "derivative",
    "abs",      "piecewise", "matrix",    "handle",   "logb",           "limit",         "bitmap",
    "document", "paragraph", "paragraphline", "run",  "powertext",      "container",     "unit",
};

std::string Utf8(const char16_t* text, uint32_t n) {
  std::string out(3 * n + 1, '\0');
  out.resize(Utf8Encode(text, text + n, out.data(), out.size(), 1));
  return out;
}

// AsText is asked before the kind codes, so a node of the text family takes the first branch
// whichever kind it answers. The placeholder number is written even without geometry, so two
// shapes agree only if their layout states agree as well.
void DumpNode(const CEqw5Node* n, int depth, const DumpMarks& m, bool advances, bool geometry, std::string* out) {
  out->append(size_t(depth) * 2, ' ');
  out->append(KindName(n->KindCode()));
  if (const CEqw5NodeText* t = AsText(n)) {
    *out += " \"" + MarkedChars(t, m) + "\"";
    if (t->placeholderKind) *out += " p" + std::to_string(t->placeholderKind);
    if (auto* run = dynamic_cast<const CEqw5NodeFormattedText*>(t))
      *out += " sp=" + std::to_string(run->spaceAfter) + " ls=" + std::to_string(run->format.lineSpacing) +
              " sz=" + std::to_string(EffectiveSize(run->format));
    if (advances && geometry) {
      *out += " adv=";
      // Runs over the stored widths and not the characters, so a list of widths that is too short
      // or too long shows in the dump.
      for (uint32_t i = 0; i < t->widthCount; ++i) *out += (i ? "," : "") + std::to_string(t->widths[i]);
    }
  } else if (n->KindCode() == EQW_KIND_BRACKET) {
    char16_t c = BracketChar(static_cast<const CEqw5NodeBracket*>(n)->type);
    *out += " " + Utf8(&c, 1);
  } else if (n->KindCode() == EQW_KIND_PARAGRAPH) {
    auto* p = static_cast<const CEqw5NodeParagraph*>(n);
    *out += " l=" + std::to_string(p->format.listLevel) + " a=" + std::to_string(p->format.alignment);
  } else if (n->KindCode() == EQW_KIND_DOCUMENT) {
    *out += " w=" + std::to_string(static_cast<const CEqw5NodeDocument*>(n)->wrapWidth);
  } else if (n->KindCode() == EQW_KIND_POWER_TEXT) {
    const EqwTextBuffer& chars = static_cast<const CEqw5NodePowerText*>(n)->characters;
    *out += " \"" + Utf8(chars.Data(), chars.length) + "\"";
  } else if (n->KindCode() == EQW_KIND_MATRIX) {
    auto* k = static_cast<const CEqw5NodeMatrix*>(n);
    *out += std::string(k->editable ? " E" : " R") + " c=" + std::to_string(k->columns) + " r=" + std::to_string(k->rows);
  } else if (n->KindCode() == EQW_KIND_CONTAINER) {
    // Character codes, so that a missing character (0) and a space both show.
    auto* k = static_cast<const CEqw5NodeContainer*>(n);
    *out += " o" + std::to_string(k->opening) + " c" + std::to_string(k->closing);
  }
  if (geometry) {
    *out += " @" + std::to_string(n->x) + "," + std::to_string(n->y) + " " + std::to_string(n->width) + "x" +
            std::to_string(n->height) + " b" + std::to_string(n->baseline);
  }
  *out += "\n";
  for (const CEqw5Node* c = n->firstChild; c; c = c->next) DumpNode(c, depth + 1, m, advances, geometry, out);
}

}  // namespace

std::string Utf8Text(const std::u16string& text) { return Utf8(text.data(), static_cast<uint32_t>(text.size())); }

std::string MarkedChars(const CEqw5NodeText* t, const DumpMarks& m) {
  std::string out;
  // The loop goes one past the last character to reach a mark at the end. With the anchor at 0 and
  // both the end and the caret at 1, "ab" becomes "[a]|b".
  for (uint32_t i = 0; i <= t->Count(); ++i) {
    if (m.anchorNode == t && m.anchorOffset == i) out += '[';
    if (m.endNode == t && m.endOffset == i) out += ']';
    if (m.caretNode == t && m.caretOffset == i) out += '|';
    if (i < t->Count()) out += Utf8(t->text.Data() + i, 1);
  }
  // Offsets past the characters show as such rather than vanish.
  if (m.caretNode == t && m.caretOffset > t->Count()) out += "|!" + std::to_string(m.caretOffset);
  return out;
}

// A code outside the table gives "?", so a damaged node can still be named in a message.
const char* KindName(int32_t kind) { return kind >= 0 && kind < EQW_KIND_COUNT ? KIND_NAMES[kind] : "?"; }

std::string DumpTree(const CEqw5Node* root, const DumpMarks& marks, bool advances) {
  std::string out;
  if (root) DumpNode(root, 0, marks, advances, true, &out);
  return out;
}

std::string DumpFormula(const CFormula& f, bool advances) {
  // Without a selection the anchor and end nodes stay null and match no text.
  DumpMarks m;
  m.caretNode = f.cursor.node;
  m.caretOffset = f.cursor.offset;
  if (f.selection) {
    m.anchorNode = f.selection->anchor.node;
    m.anchorOffset = f.selection->anchor.offset;
    m.endNode = f.selection->end.node;
    m.endOffset = f.selection->end.offset;
  }
  return DumpTree(f.root, m, advances);
}

std::string DumpShape(const CEqw5Node* root) {
  std::string out;
  // Empty marks keep the caret out, so a formula's tree can equal a copy that has none.
  if (root) DumpNode(root, 0, DumpMarks{}, false, false, &out);
  return out;
}

}  // namespace eqwtest
