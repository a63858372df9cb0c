// The Write mNand dialog: the removable disks, the selected one's sizes and partition entries,
// and the writer that lays out and writes the disk.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "tools/pcflasher/mnand_disk.h"
#include "tools/pcflasher/platform/window.h"

inline constexpr int IDD_WRITE_MNAND = 152;
inline constexpr int IDC_MNAND_DRIVES = 1110;
inline constexpr int IDC_MNAND_DISK_SIZE = 1112;
inline constexpr int IDC_MNAND_START_HEAD = 1113;
inline constexpr int IDC_MNAND_BOOT_SIGNAL = 1114;
inline constexpr int IDC_MNAND_START_CYLINDER_SECTOR = 1115;
inline constexpr int IDC_MNAND_SYSTEM_ID = 1116;
inline constexpr int IDC_MNAND_PARTITIONS = 1117;
inline constexpr int IDC_MNAND_WRITE_FILE = 1118;
inline constexpr int IDC_MNAND_RESERVED = 1119;
inline constexpr int IDC_MNAND_CODE_SIZE = 1120;
inline constexpr int IDC_MNAND_END_CYLINDER_SECTOR = 1121;
inline constexpr int IDC_MNAND_END_HEAD = 1122;
inline constexpr int IDC_MNAND_LOGICAL_START = 1123;
inline constexpr int IDC_MNAND_SECTOR_COUNT = 1124;
inline constexpr int IDC_MNAND_WRITE_ALL = 1125;
inline constexpr int IDC_MNAND_PROGRESS = 1127;
inline constexpr int IDC_MNAND_STATUS = 1128;
inline constexpr int IDC_MNAND_SETTING = 1011;
inline constexpr int IDC_MNAND_BREAK = 1091;

// The dialog passes itself to the writer as its MnandWindow, so it must outlive the worker.
class CWritemNand : public winhost::CDialog, public MnandWindow {
 public:
  CWritemNand();

  // The writer's side, from its worker.
  bool AskYesNo(int id, const std::string& text) override;
  // Called by PrepareMnandDisk, which StartWriting runs before it starts the worker; the writers
  // return result codes instead.
  void ShowError(int id) override;
  void ShowFirstSector(const FirstSector& sector) override;
  void SetStatus(const std::string& text) override;
  void SetProgress(uint32_t percent) override;
  bool BreakRequested() override { return break_.load() != 0; }

 protected:
  bool OnInitDialog() override;
  void OnCommand(int id) override;
  void OnCancel() override;
  void OnSelChange(int id) override;
  void OnDeviceChange(bool arrival) override;

 private:
  void BuildDiskList();
  void ReadSelectedDisk();
  void ShowEntry();
  void StartWriting(bool allItems);

  // Set by the Break button, cleared at each start and read by the worker, hence atomic.
  std::atomic<int> break_{0};
  // True from a successful preparation until the call posted at the worker's end has run.
  std::atomic<bool> writing_{false};
  // Size in bytes of the selected disk, kept for display; 0 with no disk or a failed query.
  uint64_t diskSize_ = 0;
  // The sector ShowEntry decodes, filled by ReadSelectedDisk or ShowFirstSector. All zeros means
  // no valid table.
  FirstSector sector_{};
};
