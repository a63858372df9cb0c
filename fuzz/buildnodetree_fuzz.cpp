// Formula texts as they are typed, pasted, stored and received, turned into trees: whatever the
// text and the decimal mark, the parser answers a well-formed root row that serializes and reads
// back as itself, writes a text form and keeps no node behind.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/currentsettings.h"
#include "core/stringutil.h"
#include "eqw/formula/buildnodetree.h"
#include "eqw/formula/eqwtextbuffer.h"
#include "eqw/nodes/eqw5node.h"
#include "eqw/nodes/eqw5nodeline.h"
// The tests' invariant checker, built into this program of its own.
#include "tests/eqw/support/tree_checker.cpp"
#include "tests/eqw/support/tree_dump.cpp"

namespace {

// Pieces of formula text, so that random bytes spell texts full of structure.
const char16_t* const PIECES[] = {
    u"(",    u")",     u"[",         u"]",     u"{",      u"}",      u"/",     u"^",       u"\u221A", u" NTHROOT ",
    u"x",    u"2",     u"1.5",       u"1,5",   u",",      u";",      u"+",     u"-",       u"\u2212", u"*",
    u"abs(", u"ABS(",  u"PIECEWISE(", u"\u222B(", u"\u2211(", u"\u2202(", u"limit(", u"logb(",  u"sqrt(",  u"factorial(",
    u"\"",   u"_",     u"|",         u"\u00B2", u"!",      u"'",      u"=",     u"<",       u":=",     u" ",
    u"IF ",  u" THEN ", u" END",     u"NOT ",  u" AND ",  u".^",     u"\u25B6", u"2E-3",    u"f(",     u"\t\n",
};

std::string Dump(const CEqw5Node* n) { return eqwtest::DumpShape(n); }

// Says which text broke which rule before stopping.
[[noreturn]] void Fail(const char* what, const std::u16string& text, const std::string& detail) {
  std::string utf8(3 * text.size() + 1, '\0');
  utf8.resize(Utf8Encode(text.data(), text.data() + text.size(), utf8.data(), utf8.size(), 1));
  std::fprintf(stderr, "%s: %s\n%s\n", what, utf8.c_str(), detail.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // Byte 0: bit 0 the decimal comma, bits 1-2 how the rest spells the text (UTF-8, UTF-16
  // little-endian, or one piece a byte), bit 3 an edited formula.
  uint8_t control = data[0];
  ++data;
  --size;
  std::u16string text;
  switch ((control >> 1) & 3) {
    case 0: {
      std::vector<char16_t> units(size + 1);
      units.resize(Utf8Decode(reinterpret_cast<const char*>(data), reinterpret_cast<const char*>(data) + size,
                              units.data(), units.data() + size, 1));
      text.assign(units.begin(), units.end());
      break;
    }
    case 1:
      for (size_t i = 0; i + 1 < size; i += 2) text.push_back(static_cast<char16_t>(data[i] | data[i + 1] << 8));
      break;
    default:
      for (size_t i = 0; i < size; ++i) text += PIECES[data[i] % (sizeof(PIECES) / sizeof(PIECES[0]))];
  }
  // The parser reads up to the first 0.
  text.resize(std::u16string(text.c_str()).size());
  SetCurrentNumberFormatWord(control & 1);
  int64_t before = CEqw5Node::LiveNodeCount();
  CEqw5NodeLine* root = BuildNodeTreeFromText(text.c_str(), (control >> 3) & 1);
  if (!root) Fail("no tree", text, "");
  std::string problem = eqwtest::CheckTree(root);
  if (!problem.empty()) Fail("ill-formed tree", text, problem + "\n" + Dump(root));
  EqwTextBuffer units;
  units.Init();
  root->Serialize(&units);
  const char16_t* p = units.Data();
  CEqw5Node* again = ReadNode(&p, units.Data() + units.length);
  if (!again || p != units.Data() + units.length || Dump(again) != Dump(root))
    Fail("serialized form reads back otherwise", text, Dump(root));
  delete again;
  units.Free();
  EqwTextBuffer written;
  written.Init();
  root->AppendText(&written, nullptr);
  written.Free();
  delete root;
  if (CEqw5Node::LiveNodeCount() != before) Fail("nodes left behind", text, "");
  SetCurrentNumberFormatWord(0);
  return 0;
}
