/*
 * Runs the window that shows a removable disk's first sector and starts the writing. BuildDiskList
 * fills the drive list and ends in ReadSelectedDisk, which loads the selected disk's size and
 * first sector into the dialog and hands over to ShowEntry for display. StartWriting prepares the
 * disk on the calling thread, then leaves the long write to a worker that reports through the
 * MnandWindow overrides at the end. The flag writing_ holds off closing, a second start and list
 * rebuilding during a run, and break_ carries the Break button to the worker.
 */
#include "tools/pcflasher/mnand_dialog.h"

#include <cstdio>

#include "tools/pcflasher/result_codes.h"
#include "tools/pcflasher/string_table.h"
#include "tools/pcflasher/tool_dialogs.h"

using winhost::ControlKind;
using winhost::DialogTemplate;
using winhost::MessageButtons;
using winhost::MessageIcon;

namespace {

// The tab order is the table order, since ShowEntry passes the selected tab's index straight to
// DecodePartitionEntry.
constexpr const char* PARTITION_TABS[PARTITION_ENTRIES] = {"Partition 1", "Partition 2", "Partition 3", "Partition 4"};
// ShowEntry sets these to "0" when the sector holds no valid table, so a field added to the entry
// display belongs here too, or it would keep the previous disk's value.
constexpr int ENTRY_FIELDS[] = {IDC_MNAND_BOOT_SIGNAL,  IDC_MNAND_START_HEAD,          IDC_MNAND_START_CYLINDER_SECTOR,
                                IDC_MNAND_SYSTEM_ID,    IDC_MNAND_END_HEAD,            IDC_MNAND_END_CYLINDER_SECTOR,
                                IDC_MNAND_LOGICAL_START, IDC_MNAND_SECTOR_COUNT};
// Disabled while the writer runs.
constexpr int WRITE_STARTERS[] = {IDC_MNAND_WRITE_FILE, IDC_MNAND_WRITE_ALL, winhost::IDCANCEL, IDC_MNAND_SETTING};

// The partition entry's fields beside their labels, two to a row.
struct LabelledField {
  int id;
  const char* label;
};
constexpr LabelledField ENTRY_LAYOUT[4][2] = {
    {{IDC_MNAND_BOOT_SIGNAL, "Boot Signal:"}, {IDC_MNAND_SYSTEM_ID, "System ID:"}},
    {{IDC_MNAND_START_HEAD, "Start Head:"}, {IDC_MNAND_END_HEAD, "End Head:"}},
    {{IDC_MNAND_START_CYLINDER_SECTOR, "Start Cylinder/Sector:"}, {IDC_MNAND_END_CYLINDER_SECTOR, "End Cylinder/Sector:"}},
    {{IDC_MNAND_LOGICAL_START, "Logical Start Sector:"}, {IDC_MNAND_SECTOR_COUNT, "Number of Sectors:"}},
};
// Ten characters hold the widest entry value: "0x" and eight hex digits.
constexpr int ENTRY_VALUE_WIDTH = 10;  // "0x%08lx"

DialogTemplate WriteMnandTemplate() {
  DialogTemplate t{IDD_WRITE_MNAND,
                   "Write mNand",
                   {{IDC_STATIC, ControlKind::Static, "Select a physical driver:", {0, 0}},
                    {IDC_MNAND_DRIVES, ControlKind::DropList, "", {0, 1}},
                    {IDC_STATIC, ControlKind::Static, "Disk Size:", {1, 0}},
                    {IDC_MNAND_DISK_SIZE, ControlKind::Static, "", {1, 1}},
                    {IDC_STATIC, ControlKind::Static, "Code Size:", {2, 0}},
                    {IDC_MNAND_CODE_SIZE, ControlKind::Static, "", {2, 1}},
                    {IDC_STATIC, ControlKind::Static, "Reserved Space:", {3, 0}},
                    {IDC_MNAND_RESERVED, ControlKind::Static, "", {3, 1}},
                    {IDC_MNAND_PARTITIONS, ControlKind::TabControl, ""}}};
  for (int row = 0; row < 4; ++row)
    for (int pair = 0; pair < 2; ++pair) {
      const LabelledField& f = ENTRY_LAYOUT[row][pair];
      // Each pair takes two columns: pair 0 puts its label in column 0 and its value in column 1,
      // pair 1 uses columns 2 and 3.
      t.controls.push_back({IDC_STATIC, ControlKind::Static, f.label, {row, 2 * pair}});
      t.controls.push_back({f.id, ControlKind::Static, "", {row, 2 * pair + 1, ENTRY_VALUE_WIDTH}});
    }
  for (const winhost::ControlTemplate& c :
       std::initializer_list<winhost::ControlTemplate>{{IDC_MNAND_STATUS, ControlKind::Static, ""},
                                                       {IDC_MNAND_PROGRESS, ControlKind::ProgressBar, ""},
                                                       {IDC_MNAND_WRITE_FILE, ControlKind::Button, "Write File"},
                                                       {IDC_MNAND_WRITE_ALL, ControlKind::Button, "Write All"},
                                                       {IDC_MNAND_SETTING, ControlKind::Button, "Setting"},
                                                       {IDC_MNAND_BREAK, ControlKind::Button, "Break"},
                                                       {winhost::IDCANCEL, ControlKind::Button, "Exit"}})
    t.controls.push_back(c);
  return t;
}

// The format must take exactly one value. The longest one used here, "0x%016llx", gives 18
// characters and a terminator, well within the 32 bytes.
std::string Hex(const char* format, unsigned long long value) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

CWritemNand::CWritemNand() : CDialog(WriteMnandTemplate()) {}

bool CWritemNand::OnInitDialog() {
  CDialog::OnInitDialog();
  // The tabs are filled and the first one selected before BuildDiskList, because that call ends in
  // ShowEntry, which looks up the selected tab.
  for (const char* tab : PARTITION_TABS) AddString(IDC_MNAND_PARTITIONS, tab);
  SetCurSel(IDC_MNAND_PARTITIONS, 0);
  EnableControl(IDC_MNAND_BREAK, false);
  BuildDiskList();
  return true;
}

// Tries PHYSICALDRIVE0 to PHYSICALDRIVE9 and keeps those that open and report removable media. The
// selection returns to the first entry on each rebuild.
void CWritemNand::BuildDiskList() {
  ResetContent(IDC_MNAND_DRIVES);
  for (int n = 0; n < MNAND_DRIVES; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, MNAND_DRIVE_NAME_FORMAT, n);
    if (IsRemovableMnandDrive(name)) AddString(IDC_MNAND_DRIVES, name);
  }
  SetCurSel(IDC_MNAND_DRIVES, 0);  // refused when the list is empty
  // Called for an empty list as well, so that the values of a disk that has gone are cleared.
  ReadSelectedDisk();
}

void CWritemNand::ReadSelectedDisk() {
  std::string name = GetDlgItemText(IDC_MNAND_DRIVES);
  if (name.empty()) {
    diskSize_ = 0;
    // A zeroed sector lacks the signature, so ShowEntry takes it as having no table and shows
    // zeros.
    sector_.fill(0);
    SetDlgItemText(IDC_MNAND_DISK_SIZE, "0");
  } else {
    MnandDiskInfo disk = ReadMnandDisk(name);
    diskSize_ = disk.size;
    sector_ = disk.firstSector;
    SetDlgItemText(IDC_MNAND_DISK_SIZE, Hex("0x%016llx", diskSize_));
  }
  // Comes from the current update set and not from the disk, so it is shown even with no disk
  // selected.
  SetDlgItemText(IDC_MNAND_CODE_SIZE, Hex("0x%016llx", MnandCodeSize()));
  ShowEntry();
}

void CWritemNand::ShowEntry() {
  if (!IsValidMnandSector(sector_)) {
    for (int id : ENTRY_FIELDS) SetDlgItemText(id, "0");
    SetDlgItemText(IDC_MNAND_RESERVED, "0");
    return;
  }
  // Taken from partition 1 whichever tab is selected, as the code area lies in front of that
  // partition.
  SetDlgItemText(IDC_MNAND_RESERVED, Hex("0x%016llx", ReservedSpace(sector_)));
  // Tab 0 stands in when the control is not found or reports no positive selection, which keeps a
  // negative index away from DecodePartitionEntry.
  int tab = 0;
  for (const winhost::Control& c : Controls())
    if (c.id == IDC_MNAND_PARTITIONS && c.selected > 0) tab = c.selected;
  PartitionEntry e = DecodePartitionEntry(sector_, tab);
  SetDlgItemText(IDC_MNAND_BOOT_SIGNAL, Hex("0x%02x", e.bootIndicator));
  SetDlgItemText(IDC_MNAND_START_HEAD, Hex("0x%02x", e.startHead));
  SetDlgItemText(IDC_MNAND_START_CYLINDER_SECTOR, Hex("0x%04x", e.startCylinderSector));
  SetDlgItemText(IDC_MNAND_SYSTEM_ID, Hex("0x%02x", e.systemId));
  SetDlgItemText(IDC_MNAND_END_HEAD, Hex("0x%02x", e.endHead));
  SetDlgItemText(IDC_MNAND_END_CYLINDER_SECTOR, Hex("0x%04x", e.endCylinderSector));
  SetDlgItemText(IDC_MNAND_LOGICAL_START, Hex("0x%08lx", e.logicalStart));
  SetDlgItemText(IDC_MNAND_SECTOR_COUNT, Hex("0x%08lx", e.sectorCount));
}

void CWritemNand::OnSelChange(int id) {
  if (id != IDC_MNAND_DRIVES && id != IDC_MNAND_PARTITIONS) return;
  // With no disk in the list, a selection change serves as a new search for disks.
  if (GetDlgItemText(IDC_MNAND_DRIVES).empty()) {
    BuildDiskList();
    return;
  }
  // A change of tab also reads the disk again, so the entry shown reflects what the disk holds
  // now.
  ReadSelectedDisk();
}

void CWritemNand::OnDeviceChange(bool) {
  // During a run a rebuild would reset the selection and replace the sector on display, so device
  // changes are ignored until writing_ clears.
  if (!writing_.load()) BuildDiskList();
}

void CWritemNand::OnCommand(int id) {
  switch (id) {
    case IDC_MNAND_WRITE_FILE: StartWriting(false); break;
    case IDC_MNAND_WRITE_ALL: StartWriting(true); break;
    case IDC_MNAND_SETTING: CSettingsDlg().DoModal(); break;
    // Only raises the flag. The writer polls it between chunks, so a chunk already under way is
    // completed first.
    case IDC_MNAND_BREAK: break_.store(1); break;
    default: break;
  }
}

// The writer uses the dialog's controls until it ends: the dialog stays until then.
void CWritemNand::OnCancel() {
  if (!writing_.load()) CDialog::OnCancel();
}

// Preparation comes first and may ask questions or fail; nothing is disabled until it returns
// true. The worker gets its own copy of the drive name, so a later change in the list cannot
// redirect the run.
void CWritemNand::StartWriting(bool allItems) {
  std::string name = GetDlgItemText(IDC_MNAND_DRIVES);
  if (name.empty()) {
    winhost::MessageById(MESSAGE_NO_MNAND, MessageIcon::Error, MessageButtons::Ok);
    return;
  }
  if (writing_.load()) return;
  // Clears a Break left from an earlier run, which would otherwise stop this one after its first
  // chunk.
  break_.store(0);
  if (!PrepareMnandDisk(name, MnandCodeSize(), *this)) return;
  writing_.store(true);
  // Before the worker starts, so that Break can be pressed as soon as the writing runs.
  SetProgressRange(IDC_MNAND_PROGRESS, 0, 100);
  SetProgressPosition(IDC_MNAND_PROGRESS, 0);
  for (int starter : WRITE_STARTERS) EnableControl(starter, false);
  EnableControl(IDC_MNAND_BREAK, true);
  winhost::StartWorker([this, name, allItems] {
    int result = allItems ? WriteAllMnandItems(name, *this) : WriteChosenMnandFile(name, *this);
    if (result != RESULT_OK) winhost::MessageById(result, MessageIcon::Error, MessageButtons::Ok);
    SetDlgItemText(IDC_MNAND_STATUS, result == RESULT_OK ? "Update OK." : "Update abort.");
    for (int starter : WRITE_STARTERS) EnableControl(starter, true);
    EnableControl(IDC_MNAND_BREAK, false);
    SetProgressPosition(IDC_MNAND_PROGRESS, 0);
    // Cleared last and through the UI queue, after the worker's final use of the controls. Until
    // then OnCancel refuses to close and StartWriting returns early, even though the buttons are
    // already enabled again.
    winhost::PostToUi([this] { writing_.store(false); });
  });
}

bool CWritemNand::AskYesNo(int id, const std::string& text) {
  // Any answer other than Yes counts as a refusal.
  return winhost::MessageWithText(id, text, MessageIcon::Question, MessageButtons::YesNo) == winhost::IDYES;
}

void CWritemNand::ShowError(int id) { winhost::MessageById(id, MessageIcon::Error, MessageButtons::Ok); }

void CWritemNand::ShowFirstSector(const FirstSector& sector) {
  // Replaces the cached sector with the one just written, so the new table appears without another
  // read of the disk.
  sector_ = sector;
  ShowEntry();
}

void CWritemNand::SetStatus(const std::string& text) { SetDlgItemText(IDC_MNAND_STATUS, text); }

void CWritemNand::SetProgress(uint32_t percent) { SetProgressPosition(IDC_MNAND_PROGRESS, int(percent)); }
