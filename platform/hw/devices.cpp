/*
 * Answers control requests for a set of simulated devices and lets the host change or inspect the
 * same state from outside. A caller finds a device by name and passes a request code to its
 * Control, which reads or changes that device's own state. The factory record, its open flag and
 * the archive list share one mutex, the registered devices have another, and the back light,
 * battery and indicator use atomics instead. Registered devices are held as plain pointers and not
 * owned, so whoever registers one must keep it alive until it is taken away.
 */
#include "platform/hw/devices.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

namespace hw {
namespace {

std::mutex g_mutex;  // guards the folder, the factory state and the archive list
std::string g_folder;

// All or nothing: a buffer that is too small fails before a byte is written, and a larger one
// keeps its bytes past size. The count is optional.
int32_t Give(const void* data, uint32_t size, void* out, uint32_t outSize, uint32_t* returned) {
  if (!out || outSize < size) return -1;
  std::memcpy(out, data, size);
  if (returned) *returned = size;
  return 0;
}

// Reads and writes are refused until FACTORY_OPEN has set the flag. The record itself is not
// cached: each read loads the file, so a change of folder shows at the next request.
class Factory final : public Device {
 public:
  int32_t Control(uint32_t code, const void* in, uint32_t inSize, void* out, uint32_t outSize,
                  uint32_t* returned) override {
    std::lock_guard<std::mutex> guard(g_mutex);
    switch (code) {
      case FACTORY_OPEN: open_ = true; return 0;
      case FACTORY_CLOSE: open_ = false; return 0;
      case FACTORY_READ: {
        if (!open_ || !out || outSize > FACTORY_CAPACITY) return -1;
        std::vector<uint8_t> record = Load();
        // The fill comes first and the record is laid over it: a 3-byte record read into 16 bytes
        // gives those 3 and then thirteen 0xFF. A missing file reads as 0xFF throughout, and the
        // count is the size asked for, not the record's.
        std::memset(out, 0xFF, outSize);
        if (!record.empty()) std::memcpy(out, record.data(), std::min<size_t>(record.size(), outSize));
        if (returned) *returned = outSize;
        return 0;
      }
      case FACTORY_WRITE: {
        // The record takes the size of the latest write: after 8 bytes over an older 100, bytes 8
        // to 99 read 0xFF again.
        if (!open_ || !in || inSize > FACTORY_CAPACITY) return -1;
        return Store(static_cast<const uint8_t*>(in), inSize) ? 0 : -1;
      }
      default: return -1;
    }
  }
  // Takes no lock itself; DevicesReset calls it with g_mutex held, and that mutex cannot be locked
  // twice by one thread.
  void Reset() { open_ = false; }

 private:
  std::string PathOf() const { return g_folder.empty() ? std::string() : g_folder + "/FACTORY"; }
  std::vector<uint8_t> Load() const {
    std::vector<uint8_t> bytes;
    std::ifstream file(PathOf(), std::ios::binary);
    if (file) bytes.assign(std::istreambuf_iterator<char>(file), {});
    return bytes;
  }
  bool Store(const uint8_t* data, uint32_t size) const {
    if (g_folder.empty()) return false;
    std::error_code ec;
    // The error is not looked at here: if the folder could not be made, opening the temporary file
    // fails and ends the call.
    std::filesystem::create_directories(g_folder, ec);
    std::string temp = PathOf() + ".new";
    {
      // The inner block closes the stream, which hands over its buffer, before the rename gives
      // the file its final name.
      std::ofstream file(temp, std::ios::binary | std::ios::trunc);
      if (!file.write(reinterpret_cast<const char*>(data), size)) return false;
    }
    std::filesystem::rename(temp, PathOf(), ec);  // the record is replaced whole or not at all
    return !ec;
  }
  bool open_ = false;
};

class Backlight final : public Device {
 public:
  int32_t Control(uint32_t code, const void*, uint32_t, void* out, uint32_t outSize, uint32_t* returned) override {
    if (code != BACK_MAX_LEVEL) return -1;
    uint32_t level = maximum.load();
    return Give(&level, 4, out, outSize, returned);
  }
  std::atomic<uint32_t> maximum{3};
};

class Battery final : public Device {
 public:
  int32_t Control(uint32_t code, const void*, uint32_t, void* out, uint32_t outSize, uint32_t* returned) override {
    // An unreadable battery answers just like an unknown request code.
    if (code != BAT_STATUS || !readable.load()) return -1;
    uint8_t status[BAT_STATUS_SIZE] = {};
    // The signed charge goes out as its 16-bit pattern, low byte first: 4 becomes 04 00 and -1
    // becomes FF FF at offsets 10 and 11. The bytes not set below stay zero.
    uint16_t q = static_cast<uint16_t>(quarters.load());
    status[BAT_CHARGE_OFFSET] = static_cast<uint8_t>(q & 0xFF);
    status[BAT_CHARGE_OFFSET + 1] = static_cast<uint8_t>(q >> 8);
    status[BAT_EXTERNAL_OFFSET] = external.load() ? 1 : 0;
    return Give(status, sizeof status, out, outSize, returned);
  }
  std::atomic<int16_t> quarters{4};
  std::atomic<bool> external{false};
  std::atomic<bool> readable{true};
};

class Indicator final : public Device {
 public:
  int32_t Control(uint32_t code, const void* in, uint32_t inSize, void* out, uint32_t outSize,
                  uint32_t* returned) override {
    if (code == INDICATOR_READ) {
      uint32_t v = state.load();
      return Give(&v, 4, out, outSize, returned);
    }
    if (code == INDICATOR_WRITE && in && inSize >= 4) {
      uint32_t v;
      std::memcpy(&v, in, 4);
      // Keeps the three light bits only, so writing 0xF reads back as 7.
      state.store(v & 0x7);
      return 0;
    }
    return -1;
  }
  std::atomic<uint32_t> state{0};
};

// Requests are merely recorded in their order, with the buffers ignored; the list grows until
// DevicesReset empties it.
class Archive final : public Device {
 public:
  int32_t Control(uint32_t code, const void*, uint32_t, void*, uint32_t, uint32_t*) override {
    if (code != ARCH_REQUEST_102 && code != ARCH_REQUEST_103) return -1;
    std::lock_guard<std::mutex> guard(g_mutex);
    requests.push_back(code);
    return 0;
  }
  std::vector<uint32_t> requests;
};

Factory g_factory;
Backlight g_backlight;
Battery g_battery;
Indicator g_indicator;
Archive g_archive;

// Separate from g_mutex, so looking up a registered device does not wait for the factory record's
// file access.
std::mutex g_registeredMutex;
std::map<std::string, Device*> g_registered;  // by upper-case name

std::string Upper(const std::string& name) {
  std::string out = name;
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Only a is folded, so b must already be upper case: "bat" matches "BAT", but nothing matches a
// lower-case b.
bool SameName(const std::string& a, const char* b) {
  if (a.size() != std::strlen(b)) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != b[i]) return false;
  return true;
}

}  // namespace

// The fixed names are tried first and need no lock. The lock covers the lookup alone, not the
// later use of the pointer.
Device* DeviceByName(const std::string& name) {
  if (SameName(name, "FACTORY")) return &g_factory;
  if (SameName(name, "BACK")) return &g_backlight;
  if (SameName(name, "BAT")) return &g_battery;
  if (SameName(name, "INDICATOR")) return &g_indicator;
  if (SameName(name, "ARCH")) return &g_archive;
  std::lock_guard<std::mutex> guard(g_registeredMutex);
  auto it = g_registered.find(Upper(name));
  return it == g_registered.end() ? nullptr : it->second;
}

bool RegisterDevice(const std::string& name, Device* device) {
  for (const char* fixed : {"FACTORY", "BACK", "BAT", "INDICATOR", "ARCH"})
    if (SameName(name, fixed)) return false;
  if (!device || name.empty()) return false;
  std::lock_guard<std::mutex> guard(g_registeredMutex);
  // A second registration under the same name, in whatever letter case, replaces the first
  // pointer.
  g_registered[Upper(name)] = device;
  return true;
}

void UnregisterDevice(const std::string& name) {
  std::lock_guard<std::mutex> guard(g_registeredMutex);
  g_registered.erase(Upper(name));
}

void DevicesSetFolder(const std::string& folder) {
  std::lock_guard<std::mutex> guard(g_mutex);
  g_folder = folder;
}
void BatterySet(int16_t quarters, bool external) {
  g_battery.quarters.store(quarters);
  g_battery.external.store(external);
}
void BatterySetReadable(bool readable) { g_battery.readable.store(readable); }
void BacklightSetMaximum(uint32_t level) { g_backlight.maximum.store(level); }
uint32_t IndicatorState() { return g_indicator.state.load(); }
std::vector<uint32_t> ArchiveRequests() {
  std::lock_guard<std::mutex> guard(g_mutex);
  return g_archive.requests;
}

void DevicesReset() {
  std::vector<Device*> registered;
  {
    std::lock_guard<std::mutex> guard(g_registeredMutex);
    for (auto& [name, device] : g_registered) registered.push_back(device);
  }
  // Outside the lock: a device's reset may take itself away.
  for (Device* device : registered) device->Reset();
  {
    std::lock_guard<std::mutex> guard(g_mutex);
    g_factory.Reset();
    g_archive.requests.clear();
  }
  // These devices have no Reset of their own, so their start values are repeated here and must
  // stay equal to the member initialisers.
  g_backlight.maximum.store(3);
  g_battery.quarters.store(4);
  g_battery.external.store(false);
  g_battery.readable.store(true);
  g_indicator.state.store(0);
}

}  // namespace hw
