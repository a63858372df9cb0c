#include "core/filetype.h"

#include "core/stringutil.h"

namespace {
const char16_t* const EXTENSIONS[FILE_TYPE_COUNT] = {
    u"",          u".kvgraph",   u".kvapp",    u".kvlist", u".kvmat",  u".kvnote",
    u".kvprgm",   u".kvappnote", u".kvappprgm", nullptr,   nullptr,    u".kvtestmodes",
};
}  // namespace

const char16_t* FileExtensionText(uint32_t type) { return type < FILE_TYPE_COUNT ? EXTENSIONS[type] : nullptr; }

bool FileNameUnitReserved(char16_t unit) {
  switch (unit) {
    case u'"': case u'\\': case u'/': case u':': case u'*': case u'?': case u'<': case u'>': case u'|': return true;
    default: return false;
  }
}

int TypedFileName(uint32_t type, const char16_t* baseName, char16_t* name) {
  for (size_t i = 0; i < FILE_NAME_BUFFER; ++i) name[i] = 0;
  const char16_t* extension = FileExtensionText(type);
  if (!baseName || !extension) return 0;
  size_t keep = FILE_NAME_MAX - WideLength(extension);
  WideCopyN(name, baseName, keep + 1);  // at most keep units of the base name
  // A base name names a file of the current folder and nothing else: no folder, drive or device
  // part, no wildcard, no control character, whoever supplied it (a file, the link, the user).
  for (size_t i = 0; name[i]; ++i) {
    if (name[i] < 32 || FileNameUnitReserved(name[i])) {
      name[0] = 0;
      return 0;
    }
  }
  WideAppend(name, extension);
  return 1;
}
