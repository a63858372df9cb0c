// The devices behind the OS device paths "\\?\NAME": FACTORY, BACK, BAT, INDICATOR and ARCH, and
// those that the layers above register (the USB endpoints of platform/usb).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hw {

// FACTORY: the factory record, kept across runs in a file of the device folder.
constexpr uint32_t FACTORY_OPEN = 0x100;
constexpr uint32_t FACTORY_CLOSE = 0x101;
constexpr uint32_t FACTORY_READ = 0x102;   // out: the record; bytes never written read 0xFF
constexpr uint32_t FACTORY_WRITE = 0x103;  // in: the new record
constexpr uint32_t FACTORY_CAPACITY = 4096;
// BACK: the back light.
constexpr uint32_t BACK_MAX_LEVEL = 0x109;  // out: u32 highest level
// BAT: the battery.
constexpr uint32_t BAT_STATUS = 0x100;  // out: 16-byte status record
constexpr uint32_t BAT_STATUS_SIZE = 16;
constexpr uint32_t BAT_CHARGE_OFFSET = 10;    // i16 charge in quarters of a full charge
constexpr uint32_t BAT_EXTERNAL_OFFSET = 14;  // 1 = external power
// INDICATOR: the three exam lights as bits 4, 2 and 1 of a u32 state.
constexpr uint32_t INDICATOR_READ = 0x100;   // out: u32 state
constexpr uint32_t INDICATOR_WRITE = 0x101;  // in: u32 state
// ARCH: the storage archive requests.
constexpr uint32_t ARCH_REQUEST_102 = 0x102;
constexpr uint32_t ARCH_REQUEST_103 = 0x103;

class Device {
 public:
  virtual ~Device() = default;
  // The OS's open and close of the device, called outside the OS's lock; a failed open gives the
  // caller no handle.
  virtual bool Open() { return true; }
  virtual void Close() {}
  // Back to the start state (DevicesReset).
  virtual void Reset() {}
  // −1 on failure; otherwise 0, with the bytes given back in *returned.
  virtual int32_t Control(uint32_t code, const void* in, uint32_t inSize, void* out, uint32_t outSize,
                          uint32_t* returned) = 0;
};

// The device of a name such as "FACTORY" (letter case ignored); null when there is none.
Device* DeviceByName(const std::string& name);
// Adds a device under a name that none of the fixed ones has (false otherwise), or takes it away.
bool RegisterDevice(const std::string& name, Device* device);
void UnregisterDevice(const std::string& name);

// Host controls.
void DevicesSetFolder(const std::string& folder);  // where the factory record is kept
void BatterySet(int16_t quarters, bool external);
void BatterySetReadable(bool readable);
void BacklightSetMaximum(uint32_t level);
uint32_t IndicatorState();
std::vector<uint32_t> ArchiveRequests();
void DevicesReset();  // every device back to its start state (registered ones too); the folder is kept

}  // namespace hw
