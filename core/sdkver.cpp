/*
 * Finds the version of an OS library by walking the version resource in its file. GetSdkVersion
 * loads the library, copies the resource and has ParseVersionInfo collect the string values; the
 * FileVersion text then becomes a single number. The resource is a tree of nested blocks, and
 * ReadBlock checks each block against its parent's end before its content is used. The result is
 * kept in two globals until SdkVersionReset clears them.
 */
#include "core/sdkver.h"

#include <cstdio>
#include <cstring>

#include "core/memory.h"
#include "platform/mirel/mirel.h"

namespace {

// The order is fixed: a key's index here is also its index in VersionInfo::values, and
// SDK_KEY_FILE_VERSION relies on "FileVersion" being at 3.
constexpr const char* VERSION_KEYS[SDK_VERSION_KEY_COUNT] = {
    "Comments",    "CompanyName",    "FileDescription",  "FileVersion",   "InternalName",
    "LegalCopyright", "OriginalFilename", "ProductName", "ProductVersion",
};

// A separate flag, because 0 is itself a result worth keeping: the version could not be read.
bool g_known = false;
uint32_t g_version = 0;

uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t Get32(const uint8_t* p) { return uint32_t(Get16(p)) | uint32_t(Get16(p + 2)) << 16; }
// Rounds up to a multiple of 4: 13 becomes 16, and 16 stays.
size_t Align4(size_t n) { return (n + 3) & ~size_t(3); }

char16_t Lower(char16_t c) { return c >= 'A' && c <= 'Z' ? char16_t(c + 32) : c; }

// A block: u16 length, u16 value length, u16 type, the zero-terminated UTF-16 key, padding to 4,
// the value, padding to 4, then the children up to length.
struct Block {
  size_t start = 0, end = 0;      // offsets in the blob
  size_t keyAt = 0, keyUnits = 0;  // the key's units, without its zero
  size_t valueAt = 0, valueBytes = 0;
  size_t childrenAt = 0;
  uint16_t type = 0;
};

// Reads the block at `at`, which must lie wholly before `limit`.
bool ReadBlock(const uint8_t* data, size_t at, size_t limit, bool textValue, Block* b) {
  if (at + 6 > limit) return false;
  size_t length = Get16(data + at);
  uint16_t valueLength = Get16(data + at + 2);
  // A length below 6 could not hold the header. Refusing it also ensures that the loops over
  // children move forward.
  if (length < 6 || at + length > limit) return false;
  b->start = at;
  b->end = at + length;
  b->type = Get16(data + at + 4);
  b->keyAt = at + 6;
  size_t p = b->keyAt;
  while (true) {
    // The key must end inside its own block, so a missing terminator fails here and does not run
    // into the next block.
    if (p + 2 > b->end) return false;
    if (Get16(data + p) == 0) break;
    p += 2;
  }
  b->keyUnits = (p - b->keyAt) / 2;
  // Padding is counted from the start of the blob. A root key of 15 units starts at 6 and its
  // terminator ends at 38, so the value is at 40.
  b->valueAt = Align4(p + 2);
  // A text value counts units, a binary value bytes.
  b->valueBytes = textValue ? size_t(valueLength) * 2 : valueLength;
  if (b->valueBytes == 0) {
    // With no value the padding may reach past the block; holding the start to the end leaves an
    // empty range of children.
    b->childrenAt = b->valueAt > b->end ? b->end : b->valueAt;
    return true;
  }
  if (b->valueAt + b->valueBytes > b->end) return false;
  b->childrenAt = Align4(b->valueAt + b->valueBytes);
  if (b->childrenAt > b->end) b->childrenAt = b->end;
  return true;
}

bool KeyIs(const uint8_t* data, const Block& b, const char* key) {
  size_t n = std::strlen(key);
  if (b.keyUnits != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (Lower(char16_t(Get16(data + b.keyAt + 2 * i))) != Lower(char16_t(key[i]))) return false;
  return true;
}

void CopyValue(const uint8_t* data, const Block& b, char16_t* out) {
  size_t units = b.valueBytes / 2, i = 0;
  // The value ends at its first zero, at its stated length or at the last free place of out,
  // whichever comes first.
  for (; i < units && i + 1 < SDK_VERSION_VALUE_UNITS; ++i) {
    char16_t c = char16_t(Get16(data + b.valueAt + 2 * i));
    if (c == 0) break;
    out[i] = c;
  }
  out[i] = 0;
}

// The string tables of a StringFileInfo block; every entry matched against the standard keys.
bool ParseStringFileInfo(const uint8_t* data, const Block& info, VersionInfo* out) {
  for (size_t at = info.childrenAt; at < info.end; ) {
    Block table;
    if (!ReadBlock(data, at, info.end, true, &table)) return false;
    for (size_t s = table.childrenAt; s < table.end; ) {
      Block entry;
      if (!ReadBlock(data, s, table.end, true, &entry)) return false;
      for (size_t k = 0; k < SDK_VERSION_KEY_COUNT; ++k)
        if (KeyIs(data, entry, VERSION_KEYS[k])) CopyValue(data, entry, out->values[k]);
      // Entries start on 4-byte bounds, but their lengths need not include the padding.
      s = Align4(entry.end);
    }
    at = Align4(table.end);
  }
  return true;
}

}  // namespace

const char* const* SdkVersionKeys() { return VERSION_KEYS; }

// Clears out first, yet a failure further on can leave it partly filled, so its content counts
// only when the result is true. The root's value is binary and its children's are text, which
// decides how ReadBlock takes the value length. The four fixed words need 24 bytes: 8 before them
// and 16 of their own.
bool ParseVersionInfo(const uint8_t* data, size_t size, VersionInfo* out) {
  *out = VersionInfo{};
  Block root;
  if (!data || !ReadBlock(data, 0, size, false, &root) || !KeyIs(data, root, "VS_VERSION_INFO")) return false;
  // The fixed part: signature, structure version, then the four version words.
  if (root.valueBytes >= 24)
    for (int i = 0; i < 4; ++i) out->fixed[i] = Get32(data + root.valueAt + 8 + 4 * i);
  for (size_t at = root.childrenAt; at < root.end; ) {
    Block child;
    if (!ReadBlock(data, at, root.end, true, &child)) return false;
    if (KeyIs(data, child, "StringFileInfo")) {
      if (!ParseStringFileInfo(data, child, out)) return false;
    } else if (!KeyIs(data, child, "VarFileInfo")) {
      return false;
    }
    at = Align4(child.end);
  }
  return true;
}

uint32_t VersionFromText(const char* text) {
  int major = 0, minor = 0, third = 0, fourth = 0;
  if (!text || std::sscanf(text, "%i, %i, %i, %i", &major, &minor, &third, &fourth) != 4) return 0;
  // "1, 2, 3, 4" gives 65536 + 512 + 3 = 66051. The fourth number must be there but does not
  // count.
  return uint32_t(major) * 65536u + uint32_t(minor) * 256u + uint32_t(third);
}

void SdkVersionReset() {
  g_known = false;
  g_version = 0;
}

uint32_t GetSdkVersion() {
  if (g_known) return g_version;
  // Set before the attempt, so a failure is remembered as 0 and the library is not loaded again.
  g_known = true;
  g_version = 0;
  mirel::DebugPrint("check sdk version\n");
  mirel::Handle library = mirel::LibraryLoad(SDK_LIBRARY_NAME);
  if (!library) return 0;
  char path[mirel::PATH_MAX_UNITS] = {};
  char line[mirel::PATH_MAX_UNITS + 16];
  if (mirel::LibraryPath(library, path, sizeof path) == 0) {
    std::snprintf(line, sizeof line, "SDKLIB: %s\n", path);
    mirel::DebugPrint(line);
  }
  mirel::Handle file = mirel::FileOpen(path, "rb");
  uint32_t version = 0;
  if (file) {
    mirel::ResourceQuery query;
    query.file = file;
    mirel::Handle resource = mirel::ResourceFind(&query, mirel::RESOURCE_VERSION);
    int32_t size = resource ? mirel::ResourceSize(resource) : 0;
    const void* loaded = size > 0 ? mirel::ResourceLoad(resource) : nullptr;
    uint8_t* copy = loaded ? static_cast<uint8_t*>(MemAlloc(size_t(size))) : nullptr;
    VersionInfo info;
    if (copy) {
      std::memcpy(copy, loaded, size_t(size));
      if (ParseVersionInfo(copy, size_t(size), &info) && info.values[SDK_KEY_FILE_VERSION][0]) {
        // The converter comes from the library itself. If it is not exported, text stays all
        // zeros, no numbers are read and the version remains 0.
        auto convert = reinterpret_cast<mirel::WideToMultiByteFn>(mirel::LibraryExport(library, "_WideCharToMultiByte"));
        char text[SDK_VERSION_TEXT_BYTES] = {};
        if (convert) convert(info.values[SDK_KEY_FILE_VERSION], text, int32_t(sizeof text));
        text[sizeof text - 1] = 0;
        std::snprintf(line, sizeof line, "SDK Version: %s\n", text);
        mirel::DebugPrint(line);
        int a = 0, b = 0, c = 0, d = 0;
        if (std::sscanf(text, "%i, %i, %i, %i", &a, &b, &c, &d) == 4) {
          std::snprintf(line, sizeof line, "SDK Version: %i, %i, %i, %i\n", a, b, c, d);
          mirel::DebugPrint(line);
          version = VersionFromText(text);
        }
      }
    }
    MemFree(copy);
    if (resource) mirel::ResourceFree(resource);
    mirel::ResourceEnd(&query);
    mirel::FileClose(file);
  }
  // The library is released last because convert points into it.
  mirel::LibraryRelease(library);
  g_version = version;
  return version;
}
