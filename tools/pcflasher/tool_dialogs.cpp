/*
 * Builds four dialogs from control templates and connects them to the update set and the engine.
 * Text moves between the controls and public string members through DoDataExchange, and OnCommand
 * turns button identifiers into actions. Update Settings fills its rows from the update set and
 * writes them back on OK, while Disk Scan calls the engine directly. Read hands the copy to a
 * worker thread and must stay open until that worker has finished. Two process-wide atomics, the
 * open Read dialog and the break flag, let code outside the dialog report progress and notice a
 * break request.
 */
#include "tools/pcflasher/tool_dialogs.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "tools/pcflasher/result_codes.h"
#include "tools/pcflasher/string_table.h"
#include "tools/pcflasher/update_engine.h"
#include "tools/pcflasher/update_set.h"

using winhost::ControlKind;
using winhost::DialogTemplate;
using winhost::MessageButtons;
using winhost::MessageIcon;

namespace {

constexpr int IDC_PROGRESS = 1000;
// Identifiers need to be unique only within one dialog: 1017, 1020 and 1045 also serve the first
// row of Update Settings.
constexpr int IDC_READ_FILE = 1050, IDC_READ_DRIVE = 1017, IDC_READ_OFFSET = 1051, IDC_READ_LENGTH = 1020;
constexpr int IDC_READ_BROWSE = 1045, IDC_READ_START = 1049, IDC_READ_CANCEL = 1052, IDC_READ_BREAK = 1053;
constexpr int IDC_MARKER_TEXT = 1059, IDC_OUTPUT_FILE = 1054, IDC_MARKER_OFFSET = 1055, IDC_MARKER_DRIVE = 1060;
constexpr int IDC_CODE_VERSION = 1061, IDC_OUTPUT_BROWSE = 1058, IDC_AUTO_RUN_OK = 1056, IDC_AUTO_RUN_CANCEL = 1057;
constexpr int IDC_SCAN_DRIVE = 1047, IDC_SCAN = 1046;
constexpr int IDC_SETTINGS_OK = 1043, IDC_SETTINGS_CANCEL = 1044;

// The controls of one row, kept together so that the template, the data exchange and the browse
// buttons all work from the same table.
struct SettingsRow {
  int file, browse, drive, address;
};
// The numbers follow no regular step (the file boxes run 1017, 1018, 1019, 1023, 1032), so they
// have to be looked up, never computed. The index in this table is also the index of the update
// item.
constexpr SettingsRow SETTINGS_ROWS[CSettingsDlg::ROWS] = {
    {1017, 1045, 1025, 1020}, {1018, 1039, 1026, 1021}, {1019, 1040, 1028, 1022},
    {1023, 1041, 1029, 1027}, {1032, 1042, 1030, 1033},
};

// The number pairs are grid row and column: labels stand in column 0, fields in column 1, the
// browse button in column 2.
DialogTemplate AutoRunTemplate() {
  return {146,
          "Set Auto Run Properties",
          {{IDC_STATIC, ControlKind::Static, "Marker String", {0, 0}},
           {IDC_MARKER_TEXT, ControlKind::Edit, "", {0, 1}},
           {IDC_STATIC, ControlKind::Static, "Output file:", {1, 0}},
           {IDC_OUTPUT_FILE, ControlKind::ComboBox, "", {1, 1}},
           {IDC_OUTPUT_BROWSE, ControlKind::Button, "", {1, 2}},
           {IDC_STATIC, ControlKind::Static, "Marker Offset", {2, 0}},
           {IDC_MARKER_OFFSET, ControlKind::Edit, "", {2, 1}},
           {IDC_STATIC, ControlKind::Static, "Marker Drive", {3, 0}},
           {IDC_MARKER_DRIVE, ControlKind::Edit, "", {3, 1}},
           {IDC_STATIC, ControlKind::Static, "Code Version", {4, 0}},
           {IDC_CODE_VERSION, ControlKind::Edit, "", {4, 1}},
           {IDC_AUTO_RUN_OK, ControlKind::Button, "OK"},
           {IDC_AUTO_RUN_CANCEL, ControlKind::Button, "Cancel"}}};
}

// Grid row 0 holds the headings, so item r sits in grid row r + 1. For r = 0 that gives the label
// "File1:" and the controls 1017, 1045, 1025 and 1020 in grid row 1.
DialogTemplate SettingsTemplate() {
  DialogTemplate t{129,
                   "Update Settings",
                   {{IDC_STATIC, ControlKind::Static, "Files ", {0, 1}},
                    {IDC_STATIC, ControlKind::Static, "Drive", {0, 3}},
                    {IDC_STATIC, ControlKind::Static, "Address", {0, 4}}}};
  for (int r = 0; r < CSettingsDlg::ROWS; ++r) {
    const SettingsRow& row = SETTINGS_ROWS[r];
    t.controls.push_back({IDC_STATIC, ControlKind::Static, "File" + std::to_string(r + 1) + ":", {r + 1, 0}});
    t.controls.push_back({row.file, ControlKind::ComboBox, "", {r + 1, 1}});
    t.controls.push_back({row.browse, ControlKind::Button, "", {r + 1, 2}});
    t.controls.push_back({row.drive, ControlKind::ComboBox, "", {r + 1, 3, DRIVE_FIELD_WIDTH}});
    t.controls.push_back({row.address, ControlKind::Edit, "", {r + 1, 4}});
  }
  t.controls.push_back({IDC_SETTINGS_OK, ControlKind::Button, "OK"});
  t.controls.push_back({IDC_SETTINGS_CANCEL, ControlKind::Button, "Cancel"});
  return t;
}

// Exit carries the framework's own IDCANCEL, because CScanDlg::OnCommand ignores every identifier
// but Scan.
DialogTemplate ScanTemplate() {
  return {134,
          "Disk Scan",
          {{IDC_STATIC, ControlKind::Static, "Select Drive:"},
           {IDC_SCAN_DRIVE, ControlKind::DropList, ""},
           {IDC_SCAN, ControlKind::Button, "Scan"},
           {winhost::IDCANCEL, ControlKind::Button, "Exit"}}};
}

DialogTemplate ReadTemplate() {
  return {144,
          "Read ",
          {{IDC_STATIC, ControlKind::Static, "File Name", {0, 0}},
           {IDC_READ_FILE, ControlKind::ComboBox, "", {0, 1}},
           {IDC_READ_BROWSE, ControlKind::Button, "", {0, 2}},
           {IDC_STATIC, ControlKind::Static, "Driver", {1, 0}},
           {IDC_READ_DRIVE, ControlKind::ComboBox, "", {1, 1}},
           {IDC_STATIC, ControlKind::Static, "Offset", {2, 0}},
           {IDC_READ_OFFSET, ControlKind::Edit, "", {2, 1}},
           {IDC_STATIC, ControlKind::Static, "Length", {3, 0}},
           {IDC_READ_LENGTH, ControlKind::Edit, "", {3, 1}},
           {IDC_STATIC, ControlKind::Static, "Progress", {4, 0}},
           {IDC_PROGRESS, ControlKind::ProgressBar, "", {4, 1}},
           {IDC_READ_START, ControlKind::Button, "Read"},
           {IDC_READ_CANCEL, ControlKind::Button, "Cancel"},
           {IDC_READ_BREAK, ControlKind::Button, "Break"}}};
}

// sscanf with one conversion; 0 when the text doesn't parse.
unsigned long long ParseHex(const std::string& text) {
  unsigned long long v = 0;
  // The 0x prefix is optional and reading stops at the first character that is no hex digit:
  // "0x10z" gives 16. A typed 0 and an unreadable text look the same to the caller.
  return std::sscanf(text.c_str(), "%llx", &v) == 1 ? v : 0;
}

// Keeps the sign and ignores trailing characters: "12abc" gives 12, "-1" gives -1, and an empty
// field gives 0, which is a valid drive group.
int ParseDecimal(const std::string& text) {
  int v = 0;
  return std::sscanf(text.c_str(), "%d", &v) == 1 ? v : 0;
}

// The Read dialog initialised last, or null. It is atomic because progress may be reported from a
// thread other than the one that opens and destroys the dialog.
std::atomic<CReadData*> open_read_dialog{nullptr};
// Stays set after a break until the next StartRead clears it.
std::atomic<bool> read_break{false};

}  // namespace

bool UpdateItemRowTexts(int i, const char* addressFormat, uint64_t addressMask, std::string* file, std::string* drive,
                        std::string* address) {
  std::string path;
  uint32_t group = 0;
  uint64_t value = 0;
  // Leaves the three output strings untouched when there is no such item.
  if (!GetUpdateItem(i, &path, &group, &value)) return false;
  char text[32];
  *file = path;
  // Shown as a signed number, so a group stored as 0xFFFFFFFF reads "-1" and parses back to the
  // same value.
  std::snprintf(text, sizeof text, "%d", int(group));
  *drive = text;
  // The mask is applied before formatting: with 0xFFFFFFFF, address 0x123456789 appears as
  // 23456789 under "%llx". The format must consume exactly one unsigned long long, and longer
  // output is cut to 31 characters.
  std::snprintf(text, sizeof text, addressFormat, (unsigned long long)(value & addressMask));
  *address = text;
  return true;
}

bool BrowseIntoCombo(winhost::CDialog* dialog, int combo, const std::string& defaultExtension, int filterString,
                     bool mustExist, bool restoreDirectory) {
  std::error_code e;
  // Noted before the file dialog runs, since that can move the process's current directory. If it
  // can't be determined the path is empty, and nothing is restored.
  std::filesystem::path before = std::filesystem::current_path(e);
  std::string path;
  bool chosen = winhost::RunFileDialog({defaultExtension, LoadToolString(filterString), mustExist}, &path);
  // Comes before the test for a choice, so that a cancelled browse restores the directory too.
  if (restoreDirectory && !before.empty()) std::filesystem::current_path(before, e);
  if (!chosen) return false;
  // The index is looked up again after adding, so the selection doesn't depend on where the list
  // placed the new entry.
  int index = dialog->FindStringExact(combo, path);
  if (index < 0) {
    dialog->AddString(combo, path);
    index = dialog->FindStringExact(combo, path);
  }
  dialog->SetCurSel(combo, index);
  return true;
}

// ---- Auto Run ----

CAutoRunDlg::CAutoRunDlg() : CDialog(AutoRunTemplate()) {}

// The members hold raw text; whoever reads the offset and the drive after the dialog closes has to
// parse them.
void CAutoRunDlg::DoDataExchange(winhost::DataExchange& dx) {
  dx.Text(IDC_MARKER_TEXT, &markerText);
  dx.Text(IDC_OUTPUT_FILE, &outputFile);
  dx.Text(IDC_MARKER_OFFSET, &markerOffset);
  dx.Text(IDC_MARKER_DRIVE, &markerDrive);
  dx.Text(IDC_CODE_VERSION, &codeVersion);
}

void CAutoRunDlg::OnCommand(int id) {
  if (id == IDC_AUTO_RUN_OK) OnOK();
  if (id == IDC_AUTO_RUN_CANCEL) OnCancel();
  // The package to be written usually doesn't exist yet.
  if (id == IDC_OUTPUT_BROWSE) BrowseIntoCombo(this, IDC_OUTPUT_FILE, ".EXE", IDS_EXE_FILE_FILTER, false, true);
}

// ---- Update Settings ----

CSettingsDlg::CSettingsDlg() : CDialog(SettingsTemplate()) {}

bool CSettingsDlg::OnInitDialog() {
  // There are five rows however many items are loaded: with 7 items the first five appear, with 2
  // the last three rows stay empty.
  int shown = std::min(GetUpdateItemCount(), ROWS);
  for (int i = 0; i < shown; ++i)
    UpdateItemRowTexts(i, "0x%llx", ~0ull, &files[size_t(i)], &drives[size_t(i)], &addresses[size_t(i)]);
  // Runs after the strings are filled, because nothing later in this class sends them to the
  // controls.
  return CDialog::OnInitDialog();
}

void CSettingsDlg::DoDataExchange(winhost::DataExchange& dx) {
  for (int r = 0; r < ROWS; ++r) {
    dx.Text(SETTINGS_ROWS[r].address, &addresses[size_t(r)]);
    dx.Text(SETTINGS_ROWS[r].file, &files[size_t(r)]);
    dx.Text(SETTINGS_ROWS[r].drive, &drives[size_t(r)]);
  }
}

// Copies the rows into the update set up to the first one without a file. With files in rows 1, 2
// and 4 the result is two items; row 4 is ignored, which keeps the items contiguous from index 0.
void CSettingsDlg::TakeRows() {
  // Without this the strings would still hold what they held when the dialog opened.
  UpdateData(true);
  int taken = 0;
  for (int r = 0; r < ROWS; ++r) {
    int drive = ParseDecimal(drives[size_t(r)]);
    unsigned long long address = ParseHex(addresses[size_t(r)]);
    if (files[size_t(r)].empty()) break;
    // A path too long for an item ends the list as an empty one does.
    if (!SetUpdateItem(r, files[size_t(r)].c_str(), uint32_t(drive), address)) break;
    ++taken;
  }
  // Set last, from the rows really stored. With no file in the first row the count becomes 0, and
  // RunUpdate then reports RESULT_NO_UPDATE_ITEM when it works from the item list.
  SetUpdateItemCount(taken);
  EndDialog(winhost::IDOK);
}

void CSettingsDlg::OnCommand(int id) {
  if (id == IDC_SETTINGS_OK) TakeRows();
  if (id == IDC_SETTINGS_CANCEL) OnCancel();
  for (const SettingsRow& row : SETTINGS_ROWS)
    if (id == row.browse) BrowseIntoCombo(this, row.file, ".rom", IDS_UPDATE_FILE_FILTER, true, true);
}

// ---- Disk Scan ----

CScanDlg::CScanDlg() : CDialog(ScanTemplate()) {}

bool CScanDlg::OnInitDialog() {
  for (const char* entry : {"0", "1", "2", "3", "4"}) AddString(IDC_SCAN_DRIVE, entry);
  SetCurSel(IDC_SCAN_DRIVE, 0);
  return CDialog::OnInitDialog();
}

void CScanDlg::OnCommand(int id) {
  if (id != IDC_SCAN) return;
  std::string text = GetDlgItemText(IDC_SCAN_DRIVE);
  char* end = nullptr;
  long disk = std::strtol(text.c_str(), &end, 10);
  // The whole text has to be a number: "3x" leaves end at the x and starts no scan. An empty text
  // also leaves end at a NUL, hence the separate test.
  if (!text.empty() && *end == '\0') DiskScan(uint32_t(disk));
}

// ---- Read ----

CReadData::CReadData() : CDialog(ReadTemplate()) {}

CReadData::~CReadData() {
  CReadData* self = this;
  // Clears the pointer only if it still names this dialog, so that destroying an older one doesn't
  // unregister a newer one. The exchange needs a variable it can overwrite, which is why `this` is
  // copied first.
  open_read_dialog.compare_exchange_strong(self, nullptr);
}

bool CReadData::OnInitDialog() {
  // From here on SetReadDialogProgress reaches this dialog's bar.
  open_read_dialog.store(this);
  EnableControl(IDC_READ_BREAK, false);
  return CDialog::OnInitDialog();
}

void CReadData::DoDataExchange(winhost::DataExchange& dx) {
  dx.Text(IDC_READ_FILE, &fileName);
  dx.Text(IDC_READ_DRIVE, &drive);
  dx.Text(IDC_READ_OFFSET, &offset);
  dx.Text(IDC_READ_LENGTH, &length);
}

void CReadData::OnCommand(int id) {
  if (id == IDC_READ_START) StartRead();
  if (id == IDC_READ_BREAK) RequestReadBreak();
  if (id == IDC_READ_CANCEL) OnCancel();
  // The file to be written, which may not exist yet.
  if (id == IDC_READ_BROWSE) BrowseIntoCombo(this, IDC_READ_FILE, ".rom", IDS_UPDATE_FILE_FILTER, false, false);
}

// The worker uses the dialog's controls until it ends: the dialog stays until then.
void CReadData::OnCancel() {
  if (!reading_.load()) CDialog::OnCancel();
}

// Takes the fields on the calling thread and gives the worker its own copies, so later edits in
// the dialog don't affect a running read.
void CReadData::StartRead() {
  UpdateData(true);
  // An empty file name or a read still in progress makes the button do nothing.
  if (fileName.empty() || reading_.load()) return;
  reading_.store(true);
  int driveIndex = ParseDecimal(drive);
  // The default length "0x00100000" gives 1,048,576 bytes; an unreadable one gives 0.
  uint64_t from = ParseHex(offset), count = ParseHex(length);
  std::string name = fileName;
  // Cleared before the worker exists; clearing it later could wipe out a break the user has just
  // asked for.
  read_break.store(false);
  // Before the worker starts, so that Break can be pressed as soon as the read runs.
  SetProgressRange(IDC_PROGRESS, 0, 100);
  SetProgressPosition(IDC_PROGRESS, 0);
  EnableControl(IDC_READ_START, false);
  EnableControl(IDC_READ_CANCEL, false);
  EnableControl(IDC_READ_BREAK, true);
  // The lambda owns `name`, which keeps the pointer passed to ReadDrive valid for the whole call.
  // It holds the dialog only by pointer, so the dialog must outlive it.
  winhost::StartWorker([this, driveIndex, from, count, name] {
    int result = ReadDrive(driveIndex, from, count, name.c_str());
    EnableControl(IDC_READ_START, true);
    EnableControl(IDC_READ_CANCEL, true);
    EnableControl(IDC_READ_BREAK, false);
    SetProgressPosition(IDC_PROGRESS, 0);
    if (result == RESULT_OK)
      winhost::MessageById(MESSAGE_READ_FINISHED, MessageIcon::Information, MessageButtons::Ok);
    else
      winhost::MessageById(result, MessageIcon::Error, MessageButtons::Ok);
    // The worker's last step, carried out on the UI thread. Clearing the flag earlier would let
    // OnCancel close the dialog while the worker still uses its controls. Until it runs, a press
    // of the re-enabled Read button is ignored by StartRead.
    winhost::PostToUi([this] { reading_.store(false); });
  });
}

void SetReadDialogProgress(int percent) {
  // Loaded once, so the test and the call use the same pointer; without a dialog the progress is
  // dropped.
  if (CReadData* d = open_read_dialog.load()) d->SetProgressPosition(IDC_PROGRESS, percent);
}

bool ReadBreakFlag() { return read_break.load(); }
// Stops nothing by itself: the read goes on until the code doing it polls ReadBreakFlag, and the
// dialog counts as reading until ReadDrive has returned.
void RequestReadBreak() { read_break.store(true); }
