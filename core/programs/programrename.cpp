/*
 * Replaces a name in a program's source where it stands as a whole word outside strings and
 * comments, then compiles the program from the changed text.
 */
#include "core/programs/programrename.h"

#include <string_view>

#include "core/stringutil.h"
#include "language/program/program.h"

namespace {

// Letters and units above 127 continue a word; everything else, digits included, ends it.
bool WordUnit(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c > 127; }

}  // namespace

// Renaming F to G turns F+AF+"F" into G+AF+"F": the second F follows a letter and the third is in
// a string. An empty old name copies the text unchanged.
std::u16string RenamedProgramSource(const char16_t* source, const char16_t* oldName, const char16_t* newName) {
  const std::u16string_view text(source ? source : u"");
  const std::u16string_view from(oldName ? oldName : u"");
  const std::u16string_view to(newName ? newName : u"");
  std::u16string out;
  out.reserve(text.size());
  bool inString = false, inComment = false;
  for (size_t i = 0; i < text.size();) {
    const char16_t c = text[i];
    if (inComment) {
      out += c;
      ++i;
      if (c == u'\n') inComment = false;
      continue;
    }
    if (inString) {
      out += c;
      ++i;
      if (c == u'"') inString = false;
      continue;
    }
    if (c == u'"') {
      inString = true;
    } else if (c == u'/' && i + 1 < text.size() && text[i + 1] == u'/') {
      inComment = true;
    } else if (!from.empty() && text.substr(i, from.size()) == from && (i == 0 || !WordUnit(text[i - 1])) &&
               (i + from.size() == text.size() || !WordUnit(text[i + from.size()]))) {
      out += to;
      // Moves past the old name in the source, so the inserted name is never searched itself.
      i += from.size();
      continue;
    }
    out += c;
    ++i;
  }
  return out;
}

int32_t RenameInProgramSource(ProgramRecord* program, const char16_t* source, const char16_t* oldName,
                              const char16_t* newName) {
  if (!program) return 0;
  const std::u16string renamed = RenamedProgramSource(source, oldName, newName);
  // The new text is complete before compiling starts, so source may be the program's own.
  char16_t* text = WideDup(renamed.c_str());
  if (!text) return 0;
  return CompileProgram(program, text, 0, 1, 0);
}
