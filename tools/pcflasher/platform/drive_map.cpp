// The drive map: which image file or block device answers each physical drive number.
#include <fstream>
#include <sstream>

#include "tools/pcflasher/platform/drive_state.h"

namespace winhost {
namespace {

bool ParseCount(const std::string& text, uint32_t* out) {
  // Nine digits at most keep the value at or below 999999999, so stoul cannot throw and the cast
  // to 32 bits loses nothing.
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  *out = uint32_t(std::stoul(text));
  return true;
}

// Fills the entry as it reads, so after a false return it may be half set; ParseDriveMap then
// drops it.
bool ParseLine(const std::string& line, DriveMapEntry* entry, std::string* why) {
  std::istringstream in(line);
  std::string number, kind, option;
  in >> number >> entry->source >> kind;
  uint32_t n = 0;
  if (!ParseCount(number, &n) || n > 9) {
    *why = "drive number must be 0 to 9";
    return false;
  }
  entry->number = int(n);
  if (kind == "removable") entry->removable = true;
  else if (kind == "fixed") entry->removable = false;
  else {
    *why = "expected: NUMBER SOURCE removable|fixed [options]";
    return false;
  }
  // Options may come in any order, and a repeated one overwrites the earlier value. Each is split
  // at its first '=', so a value may itself contain that character.
  while (in >> option) {
    size_t eq = option.find('=');
    std::string key = option.substr(0, eq), value = eq == std::string::npos ? "" : option.substr(eq + 1);
    uint32_t v = 0;
    // A known key with a value out of range falls through to the final branch like an unknown key.
    // The sector test v & (v - 1) is zero only for powers of two: 1024 & 1023 is 0, but 1536 &
    // 1535 is 1024.
    if (key == "device" && !value.empty()) entry->device = value;
    else if (key == "sector" && ParseCount(value, &v) && v >= 512 && v <= 4096 && (v & (v - 1)) == 0)
      entry->sectorSize = v;
    else if (key == "index" && ParseCount(value, &v) && v <= 2) entry->deviceDrive = v;
    else if (key == "fail-reads" && ParseCount(value, &v)) entry->failReads = v;
    else if (key == "fail-writes" && ParseCount(value, &v)) entry->failWrites = v;
    else {
      *why = "bad option \"" + option + "\" (sector=512|1024|2048|4096, device=SOCKET, index=0-2, fail-reads=K, "
             "fail-writes=K)";
      return false;
    }
  }
  return true;
}

}  // namespace

// Collects into a local list and hands it over at the end, so a bad line leaves the caller's
// entries as they were.
bool ParseDriveMap(const std::string& text, std::vector<DriveMapEntry>* entries, std::string* error) {
  std::vector<DriveMapEntry> parsed;
  std::istringstream in(text);
  std::string line;
  for (int lineNumber = 1; std::getline(in, line); ++lineNumber) {
    // Without a '#', find returns npos and substr keeps the whole line.
    line = line.substr(0, line.find('#'));
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    DriveMapEntry entry;
    std::string why;
    if (!ParseLine(line, &entry, &why)) {
      *error = "drive map line " + std::to_string(lineNumber) + ": " + why;
      return false;
    }
    for (const auto& e : parsed)
      if (e.number == entry.number) {
        *error = "drive map line " + std::to_string(lineNumber) + ": drive " + std::to_string(entry.number) +
                 " is mapped twice";
        return false;
      }
    parsed.push_back(entry);
  }
  *entries = std::move(parsed);
  return true;
}

bool LoadDriveMap(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "cannot read the drive map " + path;
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::vector<DriveMapEntry> entries;
  // A map that does not parse returns here, before UseDriveMap, so the map in use stays in force.
  if (!ParseDriveMap(text.str(), &entries, error)) return false;
  UseDriveMap(entries);
  return true;
}

DriveMap& CurrentDriveMap() {
  static DriveMap map;
  return map;
}

// Makes a fresh MappedDrive for each entry, with its own fault counters and an empty write log.
// Handles opened earlier hold a shared pointer to their old drive and go on counting there. An
// empty list still makes the map active, so opens of physical drives are then refused.
void UseDriveMap(const std::vector<DriveMapEntry>& entries) {
  auto& map = CurrentDriveMap();
  std::lock_guard<std::mutex> guard(map.lock);
  map.active = true;
  map.drives.clear();
  for (const auto& e : entries) {
    auto drive = std::make_shared<MappedDrive>();
    drive->entry = e;
    drive->failReads = e.failReads;
    drive->failWrites = e.failWrites;
    map.drives[e.number] = drive;
  }
}

std::vector<int64_t> DriveWriteAttempts(int number) {
  std::shared_ptr<MappedDrive> drive;
  {
    auto& map = CurrentDriveMap();
    std::lock_guard<std::mutex> guard(map.lock);
    auto it = map.drives.find(number);
    if (it == map.drives.end()) return {};
    drive = it->second;
  }
  // The map lock is already released here; the shared pointer keeps the drive alive if the map is
  // replaced meanwhile.
  std::lock_guard<std::mutex> guard(drive->writeLogLock);
  return drive->writeAttempts;
}

void ClearDriveMap() {
  auto& map = CurrentDriveMap();
  std::lock_guard<std::mutex> guard(map.lock);
  map.active = false;
  map.drives.clear();
}

}  // namespace winhost
