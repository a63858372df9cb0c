// Files, store files, directory search, paths and profile files over the flash folder.
// "X:\a\b" lives in <flash>/X/a/b; each part of a name is found whatever its letter case.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/hw/devices.h"
#include "platform/mirel/mirel_host.h"
#include "platform/mirel/mirel_internal.h"

namespace mirel {
namespace {

// Calls hold the file through a shared pointer, so it outlives its table entry while one of them
// is still at work. The mutex keeps calls on the same handle apart.
struct OpenFile {
  std::mutex mutex;
  FILE* fp = nullptr;
  bool window = false;  // a read view of [base, base + length)
  bool written = false;  // bytes went out through StoreWrite
  bool failed = false;   // a flush failed: what was written may not be on the flash
  // These serve windows only, with position counted from base; for other files the C library keeps
  // the position.
  uint32_t base = 0, length = 0, position = 0;
  ~OpenFile() {
    // Closes the streams that CloseFile did not finish itself: files never written to, and those
    // dropped by ResetFiles.
    if (fp) std::fclose(fp);
  }
};

// A snapshot: FindFirst collects every match at once, so files added or removed later do not
// change a running search.
struct Search {
  std::vector<std::pair<std::string, uint32_t>> found;  // name, size
  size_t next = 0;
};

// The mutex guards the strings, the maps and the handle counter; the atomics are used without it.
// Files and searches draw from one counter, so a search handle never equals a file handle.
struct Files {
  std::mutex mutex;
  std::string flash;
  std::string flashReal;  // the flash folder with every link resolved
  std::string current = "C:\\";
  std::map<Handle, std::shared_ptr<OpenFile>> files;
  std::map<Handle, std::shared_ptr<Search>> searches;
  Handle nextHandle = 0x1000;  // apart from the scheduler's handles, so mix-ups fail
  // Bytes StoreWrite may still take, or -1 for no limit.
  std::atomic<int64_t> storeBudget{-1};
  // Injected: flushes of store files that still succeed (−1 = all), then what they fail with.
  std::atomic<int64_t> flushesLeft{-1};
  std::atomic<int> flushError{0};
};

// Created at first use and never destroyed, so calls made late in the program's exit still find
// it.
Files& F() {
  static Files* f = new Files;
  return *f;
}

// Folds a to z only; bytes of other letters must match exactly.
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

bool SameNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Upper(a[i]) != Upper(b[i])) return false;
  return true;
}

// Glob with * and ?, letter case ignored; "*.*" matches every name.
bool Matches(const char* p, const char* n) {
  if (*p == 0) return *n == 0;
  if (*p == '*') {
    // The star tries every tail of the name, the empty one included: "A*.TXT" finds "a1.txt" once
    // the star has taken "1". A star at the end of the pattern succeeds at the end of the name.
    for (const char* k = n;; ++k) {
      if (Matches(p + 1, k)) return true;
      if (*k == 0) return false;
    }
  }
  if (*n == 0) return false;
  if (*p == '?' || Upper(*p) == Upper(*n)) return Matches(p + 1, n + 1);
  return false;
}

bool PatternMatches(const std::string& pattern, const std::string& name) {
  // The glob alone would demand a dot for "*.*" and so miss a name such as "README".
  if (pattern == "*.*" || pattern == "*") return true;
  return Matches(pattern.c_str(), name.c_str());
}

std::vector<std::string> SplitParts(const std::string& path) {
  std::vector<std::string> parts;
  std::string cur;
  for (char c : path) {
    // Empty parts are dropped, so doubled, leading and trailing separators make no difference.
    if (c == '\\' || c == '/') {
      if (!cur.empty()) parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) parts.push_back(cur);
  return parts;
}

bool IsDriveName(const std::string& name) {
  return name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]));
}

// The device path of a name: a drive path as it is, anything else below the current folder.
std::string AbsoluteDevicePath(const std::string& name, const std::string& current) {
  // With "C:\DATA" as the current folder, "X" becomes "C:\DATA\X" and "\X" becomes "C:\X", since a
  // leading separator keeps only the drive.
  if (IsDriveName(name)) return name;
  if (!name.empty() && (name[0] == '\\' || name[0] == '/')) return current.substr(0, 2) + name;
  std::string base = current;
  if (!base.empty() && base.back() != '\\') base += '\\';
  return base + name;
}

// Turns a device name into a host path, or an empty string when it is refused. The caller must
// hold the table's mutex, since the current folder and the flash folder are read here. The file
// need not exist.
std::string ResolveLocked(const std::string& name) {
  Files& f = F();
  // Names that start with two backslashes are device paths, not files.
  if (name.empty() || f.flash.empty() || name.rfind("\\\\", 0) == 0) return "";
  std::string device = AbsoluteDevicePath(name, f.current);
  std::string host = f.flash + "/" + std::string(1, Upper(device[0]));
  // Splitting starts behind the drive's two characters, so "C:a" and "C:\a" reach the same file.
  for (const std::string& part : SplitParts(device.substr(2))) {
    if (part == "." ) continue;
    // Refused wherever it stands, even in "C:\a\..\b", which would end inside the drive.
    if (part == "..") return "";  // never above the drive
    std::string chosen = part;
    struct stat st;
    // The exact spelling wins; the folder is scanned only when that is missing. If no entry
    // matches either, the part stays as it was given, which lets a new file be created under that
    // name.
    if (::stat((host + "/" + part).c_str(), &st) != 0) {
      if (DIR* dir = ::opendir(host.c_str())) {
        while (dirent* e = ::readdir(dir)) {
          if (SameNoCase(e->d_name, part)) {
            chosen = e->d_name;
            break;
          }
        }
        ::closedir(dir);
      }
    }
    host += "/" + chosen;
  }
  // Nothing the flash folder links to elsewhere is reached through it.
  std::error_code ec;
  // Links are resolved in the part of the path that exists, and the rest is appended. The added
  // "/" in the comparison keeps a neighbour such as "/data/flash2" from passing as a path below
  // "/data/flash".
  std::string real = std::filesystem::weakly_canonical(host, ec).string();
  if (ec || (real != f.flashReal && real.rfind(f.flashReal + "/", 0) != 0)) return "";
  return host;
}

// Locks the table itself, so it must not be called with that mutex held.
Handle AddFile(std::shared_ptr<OpenFile> file) {
  std::lock_guard<std::mutex> guard(F().mutex);
  Handle h = F().nextHandle++;
  F().files[h] = std::move(file);
  return h;
}

std::shared_ptr<OpenFile> FileOf(Handle h) {
  std::lock_guard<std::mutex> guard(F().mutex);
  auto it = F().files.find(h);
  return it == F().files.end() ? nullptr : it->second;
}

bool ValidMode(const char* mode) {
  // The test for an empty mode matters, because strchr also finds the closing zero and would
  // accept it as a letter.
  if (!mode || !*mode || !std::strchr("rwa", mode[0])) return false;
  for (const char* m = mode + 1; *m; ++m)
    if (!std::strchr("b+t", *m)) return false;
  return true;
}

// Shared by the open calls; 0 means failure. The service number is used only for the trace.
Handle OpenByName(uint32_t service, const std::string& name, const char* mode) {
  std::string host;
  if (!name.empty() && name[0] == '/') {
    // The only host paths the OS opens: the program's own files, for reading.
    if (detail::IsProgramFile(name) && mode && mode[0] == 'r' && !std::strchr(mode, '+')) host = name;
  } else {
    std::lock_guard<std::mutex> guard(F().mutex);
    host = ResolveLocked(name);
  }
  Handle result = 0;
  if (!host.empty() && ValidMode(mode)) {
    struct stat st;
    // Folders are ruled out first, because fopen can succeed on a folder in read mode.
    bool isDir = ::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    if (!isDir) {
      if (FILE* fp = std::fopen(host.c_str(), mode)) {
        auto file = std::make_shared<OpenFile>();
        file->fp = fp;
        result = AddFile(file);
      }
    }
  }
  if (detail::Tracing()) detail::Trace(service, "open \"" + name + "\" " + (mode ? mode : "") + " -> " + std::to_string(result));
  return result;
}

// Hands the C library's buffer to the file system; false with errno set when it refused.
bool FlushOut(FILE* fp) {
  // Counts down the injected flushes. After FailStoreFlushesAfter(2, e) two flushes go through,
  // and the third and later ones fail with errno e. At -1 the loop is skipped.
  int64_t left = F().flushesLeft.load();
  while (left >= 0) {
    if (left == 0) {
      errno = F().flushError.load();
      return false;
    }
    // A failed exchange reloads left, so two threads cannot use up the same count.
    if (F().flushesLeft.compare_exchange_weak(left, left - 1)) break;
  }
  return std::fflush(fp) == 0;
}

// Buffered bytes out, on the medium, and the file closed: a full disk often shows only here.
bool FinishWrite(FILE* fp) {
  bool ok = FlushOut(fp) && ::fsync(::fileno(fp)) == 0;
  // The stream is closed before ok is looked at, so it is released even when the flush or the sync
  // failed.
  return (std::fclose(fp) == 0) && ok;
}

int32_t CloseFile(Handle h) {
  std::shared_ptr<OpenFile> file;
  {
    std::lock_guard<std::mutex> guard(F().mutex);
    auto it = F().files.find(h);
    if (it == F().files.end()) return -1;
    file = it->second;
    // The handle is gone from here on, whatever the result, so a second close gives -1.
    F().files.erase(it);
  }
  std::lock_guard<std::mutex> guard(file->mutex);
  // Without writes nothing can be lost: the destructor closes the stream when the last holder lets
  // go.
  if (!file->written) return 0;
  // FinishWrite stands first so that it runs even after an earlier failed flush, which still makes
  // the close report -1.
  bool ok = FinishWrite(file->fp) && !file->failed;
  // Keeps the destructor from closing the stream a second time.
  file->fp = nullptr;
  return ok ? 0 : -1;
}

int32_t LengthOf(Handle h) {
  auto file = FileOf(h);
  if (!file) return -1;
  std::lock_guard<std::mutex> guard(file->mutex);
  if (file->window) return static_cast<int32_t>(file->length);
  // Without this, bytes still in the C library's buffer would be missing from the size. It does
  // not use up an injected flush.
  std::fflush(file->fp);
  struct stat st;
  if (::fstat(::fileno(file->fp), &st) != 0) return -1;
  return static_cast<int32_t>(st.st_size);
}

size_t ReadFrom(OpenFile& file, void* buffer, size_t bytes) {
  if (!file.window) return std::fread(buffer, 1, bytes, file.fp);
  // In a window of length 10 at position 8, a request for 5 bytes is cut to 2; at the end it
  // becomes 0.
  size_t left = file.length - std::min(file.position, file.length);
  bytes = std::min(bytes, left);
  // The seek comes before each window read because a duplicated descriptor shares its file offset
  // with the parent's.
  if (bytes == 0 || std::fseek(file.fp, static_cast<long>(file.base + file.position), SEEK_SET) != 0) return 0;
  size_t got = std::fread(buffer, 1, bytes, file.fp);
  file.position += static_cast<uint32_t>(got);
  return got;
}

// Removes a file atomically named by a host path; 0 when removed.
int32_t RemoveHost(const std::string& host) {
  struct stat st;
  // A missing file and a folder both give -1.
  if (host.empty() || ::stat(host.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return -1;
  return ::unlink(host.c_str()) == 0 ? 0 : -1;
}

// ---- Profile files ----

std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

// Carriage returns are dropped, so files with either line ending read alike. Blank lines are kept
// for rewriting, a last line needs no newline, and a missing file gives no lines.
std::vector<std::string> ReadLines(const std::string& host) {
  std::vector<std::string> lines;
  FILE* fp = std::fopen(host.c_str(), "rb");
  if (!fp) return lines;
  std::string cur;
  int c;
  while ((c = std::fgetc(fp)) != EOF) {
    if (c == '\n') {
      lines.push_back(cur);
      cur.clear();
    } else if (c != '\r') {
      cur += static_cast<char>(c);
    }
  }
  if (!cur.empty()) lines.push_back(cur);
  std::fclose(fp);
  return lines;
}

bool IsSection(const std::string& line, std::string* name) {
  std::string t = Trim(line);
  // The size test comes first, so front and back are not called on an empty string. "[ Boot ]"
  // gives the name "Boot".
  if (t.size() < 2 || t.front() != '[' || t.back() != ']') return false;
  *name = Trim(t.substr(1, t.size() - 2));
  return true;
}

bool IsKey(const std::string& line, std::string* key, std::string* value) {
  // The first "=" divides the line, so "path=a=b" gives the key "path" and the value "a=b". A line
  // starting with ";" is a remark, not a key.
  size_t eq = line.find('=');
  if (eq == std::string::npos || Trim(line)[0] == ';') return false;
  *key = Trim(line.substr(0, eq));
  *value = Trim(line.substr(eq + 1));
  return true;
}

// Held over a whole read or rewrite of a profile file, so two writers cannot lose each other's
// keys. It is taken before the table's mutex, never after it.
std::mutex g_profileMutex;

}  // namespace

namespace detail {

std::string ResolvePath(const std::string& name) {
  std::lock_guard<std::mutex> guard(F().mutex);
  return ResolveLocked(name);
}

std::string CurrentFolder() {
  std::lock_guard<std::mutex> guard(F().mutex);
  return F().current;
}

// Dropping the tables closes files that no call still holds. The flash folder stays, and so does
// the handle counter, so an old handle does not match a file opened later.
void ResetFiles() {
  std::lock_guard<std::mutex> guard(F().mutex);
  F().files.clear();
  F().searches.clear();
  F().current = "C:\\";
  F().storeBudget.store(-1);
  F().flushesLeft.store(-1);
}

std::string WideToUtf8(const char16_t* text) {
  std::string out;
  if (!text) return out;
  for (const char16_t* p = text; *p; ++p) {
    uint32_t c = *p;
    // A surrogate pair becomes one code point: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
    // 0x1F600. Looking at p[1] is within the text, since p is not on the closing zero.
    if (c >= 0xD800 && c < 0xDC00 && p[1] >= 0xDC00 && p[1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (p[1] - 0xDC00);
      ++p;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      // For θ, 0x3B8, the two bytes are 0xC0 | 0xE = 0xCE and 0x80 | 0x38 = 0xB8.
      out += static_cast<char>(0xC0 | c >> 6);
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | c >> 12);
      out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | c >> 18);
      out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
      out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::u16string Utf8ToWide(const std::string& text) {
  std::u16string out;
  for (size_t i = 0; i < text.size();) {
    unsigned char b = static_cast<unsigned char>(text[i]);
    uint32_t c;
    int n;
    if (b < 0x80) { c = b; n = 1; }
    else if ((b & 0xE0) == 0xC0) { c = b & 0x1F; n = 2; }
    else if ((b & 0xF0) == 0xE0) { c = b & 0x0F; n = 3; }
    else if ((b & 0xF8) == 0xF0) { c = b & 0x07; n = 4; }
    else { out += u'\uFFFD'; ++i; continue; }
    // A sequence cut off by the end of the text becomes one replacement character and ends the
    // conversion.
    if (i + n > text.size()) { out += u'\uFFFD'; break; }
    for (int k = 1; k < n; ++k) c = c << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    i += n;
    if (c >= 0x10000) {
      // The reverse of the pairing above: 0x1F600 leaves 0xF600, whose upper bits give D83D and
      // lower ten bits DE00.
      c -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (c >> 10));
      out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

}  // namespace detail

// ---- Files ----

Handle FileOpen(const char* name, const char* mode) { return OpenByName(0x100ec, name ? name : "", mode); }

Handle FileOpenWide(const char16_t* name, const char* mode) {
  return OpenByName(0x100ee, detail::WideToUtf8(name), mode);
}

int32_t FileClose(Handle file) { return CloseFile(file); }

int32_t FileRead(Handle h, void* buffer, uint32_t n) {
  auto file = FileOf(h);
  // A null buffer is accepted only for zero bytes. At the end of the file the result is 0, not -1.
  if (!file || (!buffer && n)) return -1;
  std::lock_guard<std::mutex> guard(file->mutex);
  return static_cast<int32_t>(ReadFrom(*file, buffer, n));
}

int32_t FileSeek(Handle h, int32_t offset, int32_t origin) {
  auto file = FileOf(h);
  // Negative offsets are refused for every origin, so going back means seeking from the start.
  if (!file || offset < 0 || origin < 0 || origin > 2) return -1;
  std::lock_guard<std::mutex> guard(file->mutex);
  if (file->window) {
    int64_t pos = origin == 0 ? offset : origin == 1 ? int64_t(file->position) + offset : int64_t(file->length) + offset;
    // The exact end is a valid position, where reads give 0. From origin 2 a window therefore
    // accepts offset 0 alone. The sum is made in 64 bits so that it cannot overflow.
    if (pos > file->length) return -1;
    file->position = static_cast<uint32_t>(pos);
    return 0;
  }
  static const int whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  return std::fseek(file->fp, offset, whence[origin]) == 0 ? 0 : -1;
}

int32_t FileLength(Handle file) { return LengthOf(file); }

Handle FileWindow(Handle h, uint32_t offset, uint32_t length) {
  auto file = FileOf(h);
  // Must run before the lock below, because LengthOf takes the same mutex.
  int32_t fileLength = LengthOf(h);
  if (!file || fileLength < 0) return 0;
  std::lock_guard<std::mutex> guard(file->mutex);
  // The window gets its own descriptor, so it stays usable after the parent's handle is closed.
  int fd = ::dup(::fileno(file->fp));
  if (fd < 0) return 0;
  FILE* fp = ::fdopen(fd, "rb");
  if (!fp) {
    ::close(fd);
    return 0;
  }
  auto view = std::make_shared<OpenFile>();
  view->fp = fp;
  view->window = true;
  // A window of a window counts from its parent: with parent base 100 and length 50, offset 20 and
  // length 60 give base 120 and length 30.
  uint32_t parentBase = file->window ? file->base : 0;
  uint32_t parentLength = file->window ? file->length : static_cast<uint32_t>(fileLength);
  // Clamped before the subtraction, which is unsigned and would wrap for an offset past the end.
  if (offset > parentLength) offset = parentLength;
  view->base = parentBase + offset;
  view->length = std::min(length, parentLength - offset);
  return AddFile(view);
}

// ---- Store files ----

Handle StoreOpen(const char16_t* name, const char* mode) {
  // Store files open in just two ways: reading an existing file, or starting an empty one.
  if (!mode || (std::strcmp(mode, "rb") != 0 && std::strcmp(mode, "wb+") != 0)) return 0;
  return OpenByName(0x1026f, detail::WideToUtf8(name), mode);
}

int32_t StoreClose(Handle file) { return CloseFile(file); }
int32_t StoreLength(Handle file) { return LengthOf(file); }

size_t StoreRead(void* buffer, size_t size, size_t count, Handle h) {
  auto file = FileOf(h);
  if (!file || !buffer || size == 0) return 0;
  std::lock_guard<std::mutex> guard(file->mutex);
  // Counts whole elements: 10 bytes read at size 4 give 2.
  return ReadFrom(*file, buffer, size * count) / size;
}

size_t StoreWrite(const void* buffer, size_t size, size_t count, Handle h) {
  auto file = FileOf(h);
  if (!file || file->window || !buffer || size == 0) return 0;
  size_t bytes = size * count;
  // A full flash takes what still fits, as the device does.
  int64_t budget = F().storeBudget.load();
  while (budget >= 0) {
    // The share is taken from the budget before writing: with 6 bytes left, a write of 10 takes 6
    // and later ones take 0. If the elements are 4 bytes long, that first write reports 1.
    int64_t take = std::min<int64_t>(budget, static_cast<int64_t>(bytes));
    if (F().storeBudget.compare_exchange_weak(budget, budget - take)) {
      bytes = static_cast<size_t>(take);
      break;
    }
  }
  std::lock_guard<std::mutex> guard(file->mutex);
  // Set before the write, so that CloseFile flushes, syncs and reports even when this write fails.
  file->written = true;
  size_t written = std::fwrite(buffer, 1, bytes, file->fp);
  // Counted only once the file system took the bytes: fwrite alone only fills a buffer.
  if (!FlushOut(file->fp)) {
    // Remembered for CloseFile: a later flush that succeeds does not clear it.
    file->failed = true;
    written = 0;
  }
  if (detail::Tracing()) detail::Trace(0x100d7, "write " + std::to_string(size * count) + " -> " + std::to_string(written));
  return written / size;
}

int32_t StoreRemove(const char16_t* name) {
  int32_t r = RemoveHost(detail::ResolvePath(detail::WideToUtf8(name)));
  if (detail::Tracing()) detail::Trace(0x10274, "remove \"" + detail::WideToUtf8(name) + "\" -> " + std::to_string(r));
  return r;
}

int32_t StoreRename(const char16_t* from, const char16_t* to) {
  std::string a = detail::ResolvePath(detail::WideToUtf8(from));
  std::string b = detail::ResolvePath(detail::WideToUtf8(to));
  if (a.empty() || b.empty()) return -1;
  struct stat st;
  if (::stat(a.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return -1;
  // An existing target under another letter case is replaced, not kept beside the new one.
  int32_t r = std::rename(a.c_str(), b.c_str()) == 0 ? 0 : -1;
  if (detail::Tracing())
    detail::Trace(0x1026f, "rename \"" + detail::WideToUtf8(from) + "\" \"" + detail::WideToUtf8(to) + "\" -> " + std::to_string(r));
  return r;
}

int32_t FolderCreate(const char16_t* name) {
  std::string host = detail::ResolvePath(detail::WideToUtf8(name));
  if (host.empty()) return -1;
  std::error_code ec;
  std::filesystem::create_directories(host, ec);
  // The final test decides, not the creation's error, so a folder that already exists counts as
  // success. Missing parent folders are created too.
  return std::filesystem::is_directory(host, ec) ? 0 : -1;
}

int32_t FolderSetCurrent(const char16_t* name) {
  std::string device = detail::WideToUtf8(name);
  std::lock_guard<std::mutex> guard(F().mutex);
  // Uses the variant without a lock, since the mutex is already held.
  std::string host = ResolveLocked(device);
  std::error_code ec;
  if (host.empty() || !std::filesystem::is_directory(host, ec)) return -1;
  // Stored as a device path that begins with its drive, which AbsoluteDevicePath relies on when it
  // takes the first two characters.
  F().current = AbsoluteDevicePath(device, F().current);
  return 0;
}

// ---- Directory search ----

static void FillFound(const Search& search, FindRecord* record) {
  // The caller must have checked that next is within the list. Longer names are cut to leave room
  // for the closing zero.
  const auto& [name, size] = search.found[search.next];
  std::u16string wide = detail::Utf8ToWide(name);
  size_t n = std::min<size_t>(wide.size(), FIND_NAME_UNITS - 1);
  std::copy(wide.begin(), wide.begin() + static_cast<long>(n), record->name);
  record->name[n] = 0;
  record->size = size;
  record->attributes = 0;
}

Handle FindFirst(const char16_t* pattern, FindRecord* record, int32_t) {
  if (!pattern || !record) return -1;
  std::string full = detail::WideToUtf8(pattern);
  // The folder part keeps its last separator and the rest is the pattern; without a separator the
  // current folder is searched.
  size_t cut = full.find_last_of("\\/");
  std::string folder = cut == std::string::npos ? "" : full.substr(0, cut + 1);
  std::string glob = cut == std::string::npos ? full : full.substr(cut + 1);
  if (folder.empty() && IsDriveName(full)) {  // "C:*.*"
    folder = full.substr(0, 2) + "\\";
    glob = full.substr(2);
  }
  auto search = std::make_shared<Search>();
  {
    std::lock_guard<std::mutex> guard(F().mutex);
    std::string host = ResolveLocked(folder.empty() ? F().current : folder);
    if (DIR* dir = host.empty() ? nullptr : ::opendir(host.c_str())) {
      while (dirent* e = ::readdir(dir)) {
        struct stat st;
        // Regular files only, which also leaves out the "." and ".." entries.
        if (::stat((host + "/" + e->d_name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (PatternMatches(glob, e->d_name)) search->found.emplace_back(e->d_name, static_cast<uint32_t>(st.st_size));
      }
      ::closedir(dir);
    }
    // The host lists a folder in no fixed order; sorting makes the results repeatable.
    std::sort(search->found.begin(), search->found.end());
    // Without a match no handle is made, so there is nothing to close.
    if (search->found.empty()) return -1;
  }
  FillFound(*search, record);
  // The first match has been delivered, so FindNext goes on with the second.
  search->next = 1;
  std::lock_guard<std::mutex> guard(F().mutex);
  Handle h = F().nextHandle++;
  F().searches[h] = search;
  return h;
}

int32_t FindNext(Handle h, FindRecord* record) {
  std::shared_ptr<Search> search;
  {
    std::lock_guard<std::mutex> guard(F().mutex);
    auto it = F().searches.find(h);
    if (it == F().searches.end()) return -1;
    search = it->second;
  }
  // Past the last match each call gives -1; the handle stays valid until FindClose.
  if (!record || search->next >= search->found.size()) return -1;
  FillFound(*search, record);
  ++search->next;
  return 0;
}

int32_t FindClose(Handle h) {
  std::lock_guard<std::mutex> guard(F().mutex);
  return F().searches.erase(h) ? 0 : -1;
}

// ---- Paths ----

template <typename C>
static void SplitAny(const C* path, C* drive, C* folder, C* name, C* ext) {
  // "C:\a\b.txt" is taken apart into "C:", "\a\", "b" and ".txt"; joined as they are, the parts
  // give the path again.
  std::basic_string<C> p = path ? path : std::basic_string<C>();
  std::basic_string<C> d, f, n, e;
  if (p.size() >= 2 && p[1] == C(':')) {
    d = p.substr(0, 2);
    p = p.substr(2);
  }
  size_t slash = p.find_last_of(std::basic_string<C>{C('\\'), C('/')});
  if (slash != std::basic_string<C>::npos) {
    f = p.substr(0, slash + 1);
    p = p.substr(slash + 1);
  }
  // Searched only after the folder is cut off, so the dot in "a.b\c" does not start an extension.
  // The last dot counts: "x.tar.gz" gives ".gz".
  size_t dot = p.find_last_of(C('.'));
  if (dot != std::basic_string<C>::npos) {
    e = p.substr(dot);
    p = p.substr(0, dot);
  }
  n = p;
  auto put = [](C* out, const std::basic_string<C>& s) {
    if (!out) return;
    // Null outputs are skipped; the others must have room for PATH_MAX_UNITS units, closing zero
    // included.
    size_t k = std::min<size_t>(s.size(), PATH_MAX_UNITS - 1);
    std::copy(s.begin(), s.begin() + static_cast<long>(k), out);
    out[k] = 0;
  };
  put(drive, d);
  put(folder, f);
  put(name, n);
  put(ext, e);
}

template <typename C>
static void JoinAny(C* out, const C* drive, const C* folder, const C* name, const C* ext) {
  if (!out) return;
  // Built aside and copied at the end, so out may be the same buffer as one of the parts.
  std::basic_string<C> s;
  if (drive && *drive) s += drive;
  if (folder && *folder) {
    // Missing separators are supplied: "C:", "a", "b" and "txt" give "C:a\b.txt", while a folder
    // ending in a separator or an extension with its dot is taken as it is.
    s += folder;
    if (s.back() != C('\\') && s.back() != C('/')) s += C('\\');
  }
  if (name) s += name;
  if (ext && *ext) {
    if (*ext != C('.')) s += C('.');
    s += ext;
  }
  size_t k = std::min<size_t>(s.size(), PATH_MAX_UNITS - 1);
  std::copy(s.begin(), s.begin() + static_cast<long>(k), out);
  out[k] = 0;
}

void PathSplit(const char* path, char* drive, char* folder, char* name, char* ext) {
  SplitAny(path, drive, folder, name, ext);
}
void PathSplitWide(const char16_t* path, char16_t* drive, char16_t* folder, char16_t* name, char16_t* ext) {
  SplitAny(path, drive, folder, name, ext);
}
void PathJoin(char* out, const char* drive, const char* folder, const char* name, const char* ext) {
  JoinAny(out, drive, folder, name, ext);
}
void PathJoinWide(char16_t* out, const char16_t* drive, const char16_t* folder, const char16_t* name,
                  const char16_t* ext) {
  JoinAny(out, drive, folder, name, ext);
}

// ---- Profile files ----

int32_t ProfileRead(const char* section, const char* key, const char* fallback, char* buffer, uint32_t size,
                    const char* file) {
  if (!buffer || size == 0) return 0;
  // Stays the result when the file, the section or the key is missing.
  std::string value = fallback ? fallback : "";
  if (section && key && file) {
    std::lock_guard<std::mutex> guard(g_profileMutex);
    std::string current;
    bool inSection = false;
    for (const std::string& line : ReadLines(detail::ResolvePath(file))) {
      std::string name, k, v;
      if (IsSection(line, &name)) {
        inSection = SameNoCase(name, section);
      } else if (inSection && IsKey(line, &k, &v) && SameNoCase(k, key)) {
        value = v;
        break;
      }
    }
  }
  // size is at least 1 here, so the subtraction cannot wrap. The result counts the characters
  // without the closing zero.
  size_t n = std::min<size_t>(value.size(), size - 1);
  std::memcpy(buffer, value.data(), n);
  buffer[n] = 0;
  if (detail::Tracing()) detail::Trace(0x10111, std::string("profile read ") + (key ? key : "") + " -> \"" + buffer + "\"");
  return static_cast<int32_t>(n);
}

// Reads all lines, changes one and writes them back; 1 on success. A null value removes the key,
// and removing one that is not there still succeeds.
int32_t ProfileWrite(const char* section, const char* key, const char* value, const char* file) {
  if (!section || !key || !file || !*key) return 0;
  std::lock_guard<std::mutex> guard(g_profileMutex);
  std::string host = detail::ResolvePath(file);
  if (host.empty()) return 0;
  std::vector<std::string> lines = ReadLines(host);
  std::string entry = std::string(key) + "=" + (value ? value : "");
  bool inSection = false, done = false;
  // The place behind the section's last line that is not blank. In "[A]", "x=1", "", "[B]" a new
  // key for A goes in at index 2, before the blank line that parts the sections.
  size_t sectionEnd = std::string::npos;
  for (size_t i = 0; i < lines.size() && !done; ++i) {
    std::string name, k, v;
    if (IsSection(lines[i], &name)) {
      if (inSection) break;
      inSection = SameNoCase(name, section);
      if (inSection) sectionEnd = i + 1;
    } else if (inSection) {
      if (IsKey(lines[i], &k, &v) && SameNoCase(k, key)) {
        if (value) lines[i] = entry;
        else lines.erase(lines.begin() + static_cast<long>(i));
        // Ends the loop, which matters after the erase, since the later lines have moved down by
        // one.
        done = true;
      } else if (!Trim(lines[i]).empty()) {
        sectionEnd = i + 1;
      }
    }
  }
  if (!done && value) {
    // The section does not exist yet, so it is added at the end together with its first key.
    if (sectionEnd == std::string::npos) {
      lines.push_back(std::string("[") + section + "]");
      lines.push_back(entry);
    } else {
      lines.insert(lines.begin() + static_cast<long>(sectionEnd), entry);
    }
  }
  // The new file replaces the old one whole, so a cut write never loses the other keys.
  std::string temp = host + ".new";
  FILE* fp = std::fopen(temp.c_str(), "wb");
  if (!fp) return 0;
  bool ok = true;
  for (const std::string& line : lines) ok = ok && std::fprintf(fp, "%s\r\n", line.c_str()) >= 0;
  // FinishWrite stands first so the stream is closed even after a failed line. On failure the
  // temporary file is removed and the old file stays as it was.
  ok = FinishWrite(fp) && ok;
  if (!ok || std::rename(temp.c_str(), host.c_str()) != 0) {
    ::unlink(temp.c_str());
    return 0;
  }
  if (detail::Tracing()) detail::Trace(0x10112, std::string("profile write ") + key + "=" + (value ? value : ""));
  return 1;
}

// ---- Host controls ----
namespace host {

std::string DefaultFlashFolder() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg) return std::string(xdg) + "/devicefw/flash";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : ".") + "/.local/share/devicefw/flash";
}

bool SetFlashFolder(const std::string& folder) {
  std::error_code ec;
  // C:\SYSTEM holds the profile file of the boot parameters, which a fresh flash must be able to take.
  std::filesystem::create_directories(folder + "/C/SYSTEM", ec);
  if (!std::filesystem::is_directory(folder + "/C", ec)) return false;
  // Made absolute so that a later change of the working folder has no effect, and stripped of
  // trailing slashes because ResolveLocked adds its own "/".
  std::string absolute = std::filesystem::absolute(folder, ec).lexically_normal().string();
  while (absolute.size() > 1 && absolute.back() == '/') absolute.pop_back();
  {
    // Resolved in the same way as the paths that ResolveLocked compares with it; a flash folder
    // that is itself reached through a link would otherwise match nothing.
    std::string real = std::filesystem::weakly_canonical(absolute, ec).string();
    std::lock_guard<std::mutex> guard(F().mutex);
    F().flash = absolute;
    F().flashReal = ec ? absolute : real;
  }
  // The factory record moves along: later reads and writes use the new folder.
  hw::DevicesSetFolder(absolute);
  return true;
}

std::string FlashFolder() {
  std::lock_guard<std::mutex> guard(F().mutex);
  return F().flash;
}

std::string HostPathOf(const std::string& devicePath) { return detail::ResolvePath(devicePath); }

void FailStoreWritesAfter(int64_t bytes) { F().storeBudget.store(bytes < 0 ? -1 : bytes); }
void FailStoreFlushesAfter(int64_t flushes, int error) {
  // The error is stored before the count, so a flush that finds the new count at zero also finds
  // its error.
  F().flushError.store(error);
  F().flushesLeft.store(flushes < 0 ? -1 : flushes);
}

}  // namespace host
}  // namespace mirel
