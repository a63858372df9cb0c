// Block devices: their geometry from ioctls and /sys, and the SCSI pass-through as SG_IO on the
// disk's own descriptor (no sg driver needed).
#include <dirent.h>
#include <linux/fs.h>
#include <scsi/sg.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "tools/pcflasher/platform/drive_state.h"

namespace winhost {
namespace {

// Guards injected_ops, and is held only while the set is replaced or copied. The operations
// themselves run on the copy without the lock, so a slow ioctl holds up no other thread.
std::mutex ops_lock;
BlockDeviceOps injected_ops;

BlockDeviceOps SystemOps() {
  BlockDeviceOps ops;
  ops.ioctl = [](int fd, unsigned long request, void* argument) { return ::ioctl(fd, request, argument); };
  // A file that can't be opened gives nullopt, an empty one an empty string.
  ops.readSysFile = [](const std::string& path) -> std::optional<std::string> {
    std::ifstream in(path);
    if (!in) return std::nullopt;
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  ops.listSysBlock = [] {
    std::vector<std::string> names;
    if (DIR* d = ::opendir("/sys/block")) {
      while (dirent* e = ::readdir(d))
        if (e->d_name[0] != '.') names.emplace_back(e->d_name);
      ::closedir(d);
    }
    return names;
  };
  return ops;
}

// The file's first character decides: "1\n" is removable; "0\n", an empty or an unreadable file is
// not.
bool SysRemovable(const BlockDeviceOps& ops, const std::string& name) {
  auto text = ops.readSysFile("/sys/block/" + name + "/removable");
  return text && !text->empty() && (*text)[0] == '1';
}

}  // namespace

// Replaces the whole set: a member left empty goes back to the system's function, not to one
// injected earlier.
void SetBlockDeviceOps(const BlockDeviceOps& ops) {
  std::lock_guard<std::mutex> guard(ops_lock);
  injected_ops = ops;
}

void ResetBlockDeviceOps() { SetBlockDeviceOps({}); }

BlockDeviceOps CurrentBlockDeviceOps() {
  BlockDeviceOps ops = SystemOps();
  std::lock_guard<std::mutex> guard(ops_lock);
  if (injected_ops.ioctl) ops.ioctl = injected_ops.ioctl;
  if (injected_ops.readSysFile) ops.readSysFile = injected_ops.readSysFile;
  if (injected_ops.listSysBlock) ops.listSysBlock = injected_ops.listSysBlock;
  return ops;
}

std::vector<std::string> RemovableBlockDevices() {
  BlockDeviceOps ops = CurrentBlockDeviceOps();
  std::vector<std::string> names;
  for (const auto& name : ops.listSysBlock())
    if (SysRemovable(ops, name)) names.push_back(name);
  // Directory order isn't defined, so sorting gives callers a stable order.
  std::sort(names.begin(), names.end());
  return names;
}

bool BlockDeviceGeometry(int fd, const std::string& name, std::optional<bool> mapRemovable, DISK_GEOMETRY_EX* out) {
  BlockDeviceOps ops = CurrentBlockDeviceOps();
  int sector = 0;
  uint64_t size = 0;
  // The sector size is a divisor below, so 0 must be refused here. On failure *out is left
  // untouched.
  if (ops.ioctl(fd, BLKSSZGET, &sector) != 0 || sector <= 0 || ops.ioctl(fd, BLKGETSIZE64, &size) != 0) return false;
  // A loop device's /sys flag is always 0, so a map that names the device decides.
  bool removable = mapRemovable ? *mapRemovable : SysRemovable(ops, name);
  *out = {};
  out->Geometry.MediaType = removable ? RemovableMedia : FixedMedia;
  out->Geometry.BytesPerSector = DWORD(sector);
  out->Geometry.TracksPerCylinder = 255;
  out->Geometry.SectorsPerTrack = 63;
  // Rounded down: 1 GiB with 512-byte sectors gives 1073741824 / 8225280 = 130 cylinders, which
  // leaves out the last 4455424 bytes. DiskSize holds the exact size.
  out->Geometry.Cylinders.QuadPart = LONGLONG(size / (255ull * 63ull * uint64_t(sector)));
  out->DiskSize.QuadPart = LONGLONG(size);
  return true;
}

// Sends one command and waits for it. True means that it was carried, not that the device accepted
// it: the caller must look at ScsiStatus. On false the request is unchanged.
bool SgIoPhase(int fd, SCSI_PASS_THROUGH_DIRECT* request) {
  if (request->CdbLength == 0 || request->CdbLength > 16) return false;
  unsigned char sense[32] = {};  // the sense data is not looked at
  sg_io_hdr_t hdr = {};
  hdr.interface_id = 'S';
  hdr.dxfer_direction = request->DataIn == SCSI_IOCTL_DATA_IN ? SG_DXFER_FROM_DEV : SG_DXFER_TO_DEV;
  hdr.cmd_len = request->CdbLength;
  hdr.cmdp = request->Cdb;
  hdr.mx_sb_len = std::min<unsigned char>(request->SenseInfoLength, sizeof sense);
  hdr.sbp = sense;
  hdr.dxfer_len = request->DataTransferLength;
  hdr.dxferp = request->DataBuffer;
  // Seconds in the request, milliseconds in SG_IO: 10 becomes 10000.
  hdr.timeout = request->TimeOutValue * 1000;
  if (CurrentBlockDeviceOps().ioctl(fd, SG_IO, &hdr) != 0) return false;
  // A transport error (time-out, lost device) fails the phase; the SCSI status does not.
  if (hdr.host_status != 0) return false;
  request->ScsiStatus = hdr.status;
  // resid is the part not transferred: 4096 asked with 512 left over reports 3584. The comparison
  // keeps the unsigned length from wrapping below zero.
  if (hdr.resid > 0 && ULONG(hdr.resid) <= request->DataTransferLength) request->DataTransferLength -= ULONG(hdr.resid);
  return true;
}

}  // namespace winhost
