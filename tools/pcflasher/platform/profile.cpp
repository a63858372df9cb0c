/*
 * Reads and edits INI-style text files line by line, keeping nothing in memory between calls, so
 * each call resolves the name and opens the file again. Both getters take their text from
 * ReadProfileValue() and differ in how they convert it and fall back to the default. The writer
 * loads all lines, replaces or adds one, and then rewrites the whole file.
 */
#include "tools/pcflasher/platform/profile.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <vector>

#include "tools/pcflasher/platform/handles.h"

namespace winhost {
namespace {

namespace fs = std::filesystem;

// Folds ASCII letters only, whatever the locale; other bytes must match exactly.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

std::string Trim(const std::string& s) {
  // '\r' counts as a blank, so lines of a CR LF file compare like those of an LF file.
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = Lower(c);
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

}  // namespace

std::string ResolvePathIgnoringCase(const char* path) {
  std::string host = HostPath(path);
  fs::path p(host);
  // Empty for a relative path, so that the result stays relative to the working directory.
  fs::path current = p.is_absolute() ? p.root_path() : fs::path();
  for (const auto& part : p.relative_path()) {
    fs::path next = current / part;
    std::error_code ec;
    std::string name = part.string();
    // The exact name wins, and the directory is searched only without it. When no entry matches,
    // the name stays as written, so a file still to be created keeps the caller's spelling.
    if (!fs::exists(next, ec) && name != "." && name != "..") {
      fs::path dir = current.empty() ? fs::path(".") : current;
      for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (SameIgnoringCase(it->path().filename().string(), name)) {
          next = current / it->path().filename();
          break;
        }
    }
    current = next;
  }
  return current.string();
}

std::optional<std::string> ReadProfileValue(const char* section, const char* key, const char* file) {
  if (!section || !key || !file) return std::nullopt;
  std::ifstream in(ResolvePathIgnoringCase(file), std::ios::binary);
  if (!in) return std::nullopt;
  std::string line;
  bool inSection = false;
  while (std::getline(in, line)) {
    std::string t = Trim(line);
    if (t.empty() || t[0] == ';') continue;
    if (t[0] == '[') {
      size_t close = t.find(']');
      // For "[Main]" the bracket is at 5 and the name is the 4 characters from 1. Without a ']'
      // the rest of the line is the name.
      inSection = SameIgnoringCase(Trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1)), section);
      continue;
    }
    size_t eq = t.find('=');
    // The first match wins. A section that appears again later in the file is searched too.
    if (inSection && eq != std::string::npos && SameIgnoringCase(Trim(t.substr(0, eq)), key))
      return Trim(t.substr(eq + 1));
  }
  return std::nullopt;
}

int64_t ParseProfileInteger(const std::string& value) {
  size_t i = 0;
  bool negative = false;
  if (i < value.size() && (value[i] == '-' || value[i] == '+')) negative = value[i++] == '-';
  unsigned base = 10;
  // The prefix counts only with a hexadecimal digit behind it: "0x1F" gives 31, while "0xg" is
  // read as decimal and stops at the x with 0.
  if (value.size() > i + 2 && value[i] == '0' && Lower(value[i + 1]) == 'x' && HexDigit(value[i + 2]) >= 0) {
    base = 16;
    i += 2;
  }
  // Accumulate the magnitude up to 2^63; larger values are held at the ends of the range.
  const uint64_t limit = uint64_t(std::numeric_limits<int64_t>::max()) + 1;
  uint64_t magnitude = 0;
  for (; i < value.size(); ++i) {
    int d = HexDigit(value[i]);
    if (d < 0 || unsigned(d) >= base) break;
    // Compared before multiplying, so the product can't wrap. Once at the limit, the magnitude
    // stays there however many digits follow.
    magnitude = magnitude > (limit - unsigned(d)) / base ? limit : magnitude * base + unsigned(d);
  }
  // The magnitude 2^63 has no positive int64_t, so it is mapped to the minimum rather than
  // negated.
  if (negative) return magnitude >= limit ? std::numeric_limits<int64_t>::min() : -int64_t(magnitude);
  return magnitude >= limit ? std::numeric_limits<int64_t>::max() : int64_t(magnitude);
}

}  // namespace winhost

int64_t GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR file) {
  auto value = winhost::ReadProfileValue(section, key, file);
  return value ? winhost::ParseProfileInteger(*value) : defaultValue;
}

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR out, DWORD size, LPCSTR file) {
  if (!out || size == 0) return 0;
  auto value = winhost::ReadProfileValue(section, key, file);
  std::string text = value ? *value : (defaultValue ? defaultValue : "");
  size_t n = std::min<size_t>(std::strlen(text.c_str()), size - 1);  // a stray NUL ends the text
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
  return DWORD(n);
}

BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file) {
  if (!section || !key || !value || !file) return FALSE;
  std::string path = winhost::ResolvePathIgnoringCase(file);
  std::vector<std::string> lines;
  {
    std::ifstream in(path, std::ios::binary);
    std::error_code ec;
    // A file that exists but can't be opened must stop the call here; going on with no lines would
    // replace its content with the new entry alone.
    if (!in && std::filesystem::exists(path, ec)) return FALSE;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
  }
  // The '\r' belongs to the line because getline leaves it on the lines read, and the final loop
  // adds only '\n'.
  const std::string entry = std::string(key) + "=" + value + "\r";
  // The key's line in the section, and where the section's last non-blank line is.
  bool inSection = false, sectionSeen = false;
  size_t insertAt = lines.size();
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string t = winhost::Trim(lines[i]);
    if (!t.empty() && t[0] == '[') {
      size_t close = t.find(']');
      inSection = winhost::SameIgnoringCase(
          winhost::Trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1)), section);
      if (inSection) {
        sectionSeen = true;
        insertAt = i + 1;
      }
      continue;
    }
    if (!inSection) continue;
    // Blank lines don't move the point, so a new key goes after the section's last text and before
    // the gap that follows it.
    if (!t.empty()) insertAt = i + 1;
    size_t eq = t.find('=');
    if (!t.empty() && t[0] != ';' && eq != std::string::npos && winhost::SameIgnoringCase(winhost::Trim(t.substr(0, eq)), key)) {
      lines[i] = entry;
      // Marks the key as replaced, so that nothing is inserted below.
      insertAt = std::string::npos;
      break;
    }
  }
  if (!sectionSeen) {
    lines.push_back("[" + std::string(section) + "]\r");
    lines.push_back(entry);
  } else if (insertAt != std::string::npos) {
    lines.insert(lines.begin() + std::ptrdiff_t(insertAt), entry);
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (const std::string& line : lines) out << line << '\n';
  // Flushed before the test, so that an error in writing buffered text still gives FALSE.
  out.flush();
  return out ? TRUE : FALSE;
}
