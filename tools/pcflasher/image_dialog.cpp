/*
 * Runs the dialog that generates NAND images from up to IMAGE_ROWS files. The rows start from the
 * current update items, and the vendor, ECC and writer buttons start from the settings file.
 * Generate reads the controls, packs the choices into one code and starts a worker, which gets
 * this dialog as the receiver of its progress and its stop request. `generating_` keeps the dialog
 * open while that worker uses it, and `break_` carries the Break button's request.
 */
#include "tools/pcflasher/image_dialog.h"

#include <cstdio>
#include <cstdlib>

#include "tools/pcflasher/nand/nandecc.h"
#include "tools/pcflasher/platform/win32.h"
#include "tools/pcflasher/result_codes.h"
#include "tools/pcflasher/tool_dialogs.h"
#include "tools/pcflasher/update_set.h"

using winhost::ControlKind;
using winhost::MessageButtons;
using winhost::MessageIcon;

namespace {

constexpr int IDD_IMAGE_SETTING = 147;
constexpr int IDC_PROGRESS = 1000, IDC_STATUS = 1066;
constexpr int IDC_GENERATE = 1090, IDC_BREAK = 1091, IDC_EXIT = 1057, IDC_SPLIT = 1108;
constexpr int IDC_HILO = 1096, IDC_DATAMAN = 1097;

// The control ids of one row. The entry at index r belongs to `rows_[r]`.
struct Row {
  int file, drive, address, chip;
};
constexpr Row ROWS[IMAGE_ROWS] = {
    {1051, 1033, 1079, 1070}, {1020, 1052, 1080, 1071}, {1021, 1053, 1081, 1072},
    {1022, 1054, 1023, 1073}, {1027, 1055, 1024, 1074},
};

// One radio button and the byte it stands for in the run code and in the ECC setting. The first
// entry of each table is the fallback when no button is checked or the setting is unknown.
struct Choice {
  int button;
  uint8_t value;
  const char* text;
};
constexpr Choice VENDORS[] = {{1094, VENDOR_TOSHIBA, "Toshiba"}, {1095, VENDOR_SAMSUNG, "Samsung"},
                              {1102, VENDOR_WINBOND, "Winbond"}, {1106, VENDOR_SIGMATEL, "Sigmatel"}};
constexpr Choice ECCS[] = {{1098, ECC_2BIT, "2 Bit ECC"}, {1099, ECC_4BIT, "4 Bit ECC"},
                           {1101, ECC_8BIT, "8 Bit ECC"}, {1100, ECC_4BIT_ECC2, "4 Bit ECC2"}};

winhost::DialogTemplate ImageTemplate() {
  // The columns are headed as in Update Settings, the chip's column by what it chooses.
  winhost::DialogTemplate t{IDD_IMAGE_SETTING,
                            "Image Settings",
                            {{IDC_STATIC, ControlKind::Static, "Files ", {0, 1}},
                             {IDC_STATIC, ControlKind::Static, "Drive", {0, 2}},
                             {IDC_STATIC, ControlKind::Static, "Address", {0, 3}},
                             {IDC_STATIC, ControlKind::Static, "NAND Chip", {0, 4}}}};
  // Grid row 0 holds the headings, so file r sits in row r + 1.
  for (int r = 0; r < IMAGE_ROWS; ++r) {
    t.controls.push_back({IDC_STATIC, ControlKind::Static, "File" + std::to_string(r + 1) + ":", {r + 1, 0}});
    t.controls.push_back({ROWS[r].file, ControlKind::Edit, "", {r + 1, 1}});
    t.controls.push_back({ROWS[r].drive, ControlKind::Edit, "", {r + 1, 2, DRIVE_FIELD_WIDTH}});
    t.controls.push_back({ROWS[r].address, ControlKind::Edit, "", {r + 1, 3, ADDRESS_FIELD_WIDTH}});
    t.controls.push_back({ROWS[r].chip, ControlKind::DropList, "", {r + 1, 4}});
  }
  // Each group of buttons on a row of its own.
  int column = 0;
  for (const Choice& c : VENDORS) t.controls.push_back({c.button, ControlKind::RadioButton, c.text, {0, column++}});
  column = 0;
  for (const Choice& c : ECCS) t.controls.push_back({c.button, ControlKind::RadioButton, c.text, {1, column++}});
  t.controls.push_back({IDC_HILO, ControlKind::RadioButton, "HILO", {2, 0}});
  t.controls.push_back({IDC_DATAMAN, ControlKind::RadioButton, "DATAMAN", {2, 1}});
  t.controls.push_back({IDC_SPLIT, ControlKind::CheckBox, "Split Image Files", {3, 0}});
  t.controls.push_back({IDC_STATUS, ControlKind::Static, ""});
  t.controls.push_back({IDC_PROGRESS, ControlKind::ProgressBar, ""});
  t.controls.push_back({IDC_GENERATE, ControlKind::Button, "Generate Image"});
  t.controls.push_back({IDC_BREAK, ControlKind::Button, "Break"});
  t.controls.push_back({IDC_EXIT, ControlKind::Button, "Exit"});
  return t;
}

// Never returns null: with no button checked it gives the first entry, so callers can use the
// result directly.
template <size_t N>
const Choice* Checked(const winhost::CDialog& d, const Choice (&choices)[N]) {
  for (const Choice& c : choices)
    if (d.GetCheck(c.button)) return &c;
  return &choices[0];
}

}  // namespace

CImageSetting::CImageSetting() : CDialog(ImageTemplate()) {}

CImageSetting::~CImageSetting() = default;

// The chip lists are filled first, because the selections further down are looked up in them by
// name.
bool CImageSetting::OnInitDialog() {
  chips_ = ReadNandChipList();
  for (const Row& row : ROWS)
    for (const NandChip& chip : chips_) AddString(row.chip, chip.name);
  int shown = std::min(GetUpdateItemCount(), IMAGE_ROWS);
  for (int i = 0; i < shown; ++i) {
    ImageRow& row = rows_[size_t(i)];
    if (!UpdateItemRowTexts(i, "0x%08llx", 0xFFFFFFFFull, &row.file, &row.drive, &row.address)) continue;
    // A drive text that is not a number counts as drive 0 here. A default index past the end of
    // the chip list leaves the row without a chip name.
    int chip = DefaultNandChip(std::atoi(row.drive.c_str()));
    if (chip < int(chips_.size())) row.chip = chips_[size_t(chip)].name;
  }
  CDialog::OnInitDialog();
  // DoDataExchange moves the chip only from control to row, so the initial selection is made here.
  for (int r = 0; r < IMAGE_ROWS; ++r) SetCurSel(ROWS[r].chip, FindStringExact(ROWS[r].chip, rows_[size_t(r)].chip));
  // The setting holds the vendor in the second byte and the ECC kind in the lowest: 0x0201 would
  // be vendor 2, kind 1. A missing entry reads as 0.
  int64_t ecc = GetPrivateProfileIntA("Image Generation", "ECC", 0, SETTINGS_FILE);
  int vendor = int((ecc >> 8) & 0xFF), kind = int(ecc & 0xFF);
  // A byte that names no button selects Toshiba or "2 Bit ECC".
  int vendorButton = VENDORS[0].button, eccButton = ECCS[0].button;
  for (const Choice& c : VENDORS)
    if (c.value == vendor) vendorButton = c.button;
  for (const Choice& c : ECCS)
    if (c.value == kind) eccButton = c.button;
  // The ECC button is set before the vendor, because ChooseVendor keeps the checked strength if
  // the vendor offers it and otherwise replaces it.
  SetCheck(eccButton, true);
  ChooseVendor(vendorButton);
  ChooseWriter(GetPrivateProfileIntA("Image Generation", "FlashWriter", 0, SETTINGS_FILE) == 0 ? IDC_HILO : IDC_DATAMAN);
  SetProgressRange(IDC_PROGRESS, 0, 100);
  EnableControl(IDC_BREAK, false);
  return true;
}

// On saving, the chip rule runs downward and compares neighbours only. Drives 0, 0, 0 all end with
// the first row's chip, while in 0, 1, 0 the third row keeps its own.
void CImageSetting::DoDataExchange(winhost::DataExchange& dx) {
  for (int r = 0; r < IMAGE_ROWS; ++r) {
    ImageRow& row = rows_[size_t(r)];
    dx.Text(ROWS[r].file, &row.file);
    dx.Text(ROWS[r].drive, &row.drive);
    dx.Text(ROWS[r].address, &row.address);
    if (dx.Saving()) row.chip = GetDlgItemText(ROWS[r].chip);
  }
  // A row on the same drive as the row before uses that row's chip.
  if (dx.Saving())
    for (int r = 1; r < IMAGE_ROWS; ++r)
      if (rows_[size_t(r)].drive == rows_[size_t(r - 1)].drive) rows_[size_t(r)].chip = rows_[size_t(r - 1)].chip;
}

// Checks the vendor's button, enables the ECC buttons it offers and settles on one of them. The
// strength already checked stays if it is offered; otherwise the first offered one in table order
// is taken. With none offered, 0 is passed on, which matches no button and clears them all.
void CImageSetting::ChooseVendor(int button) {
  for (const Choice& c : VENDORS) SetCheck(c.button, c.button == button);
  uint8_t vendor = Checked(*this, VENDORS)->value;
  // Only the strengths this vendor's controller has an encoder for can be chosen.
  int current = 0, firstOffered = 0;
  for (const Choice& c : ECCS) {
    bool offered = NandEccOffered(uint16_t(vendor << 8 | c.value));
    EnableControl(c.button, offered);
    if (offered && !firstOffered) firstOffered = c.button;
    if (offered && GetCheck(c.button)) current = c.button;
  }
  ChooseEcc(current ? current : firstOffered);
}

void CImageSetting::ChooseEcc(int button) {
  for (const Choice& c : ECCS) SetCheck(c.button, c.button == button);
}

void CImageSetting::ChooseWriter(int button) {
  SetCheck(IDC_HILO, button == IDC_HILO);
  SetCheck(IDC_DATAMAN, button == IDC_DATAMAN);
}

// Packs the choices as the ECC setting does, vendor in bits 8 to 15 and ECC kind in bits 0 to 7,
// then adds the writer and split flags. HILO has no flag: it is the absence of IMAGE_DATAMAN.
uint32_t CImageSetting::RunCode() const {
  uint32_t code = uint32_t(Checked(*this, VENDORS)->value) << 8 | Checked(*this, ECCS)->value;
  if (GetCheck(IDC_DATAMAN)) code |= IMAGE_DATAMAN;
  if (GetCheck(IDC_SPLIT)) code |= IMAGE_SPLIT;
  return code;
}

// Copies a newly chosen chip to every other row with the same drive text, adjacent or not. The
// texts are compared as typed, so "1" and "01" count as different drives.
void CImageSetting::OnSelChange(int id) {
  for (int r = 0; r < IMAGE_ROWS; ++r) {
    if (ROWS[r].chip != id) continue;
    std::string drive = GetDlgItemText(ROWS[r].drive), chip = GetDlgItemText(id);
    for (int o = 0; o < IMAGE_ROWS; ++o)
      if (o != r && GetDlgItemText(ROWS[o].drive) == drive) SetCurSel(ROWS[o].chip, FindStringExact(ROWS[o].chip, chip));
  }
}

void CImageSetting::OnCommand(int id) {
  for (const Choice& c : VENDORS)
    if (id == c.button) ChooseVendor(id);
  for (const Choice& c : ECCS)
    if (id == c.button) ChooseEcc(id);
  if (id == IDC_HILO || id == IDC_DATAMAN) ChooseWriter(id);
  if (id == IDC_GENERATE) Generate();
  // Only raises the flag; the dialog stays busy until the worker has returned.
  if (id == IDC_BREAK) break_.store(true);
  if (id == IDC_EXIT) OnCancel();
}

// The worker uses the dialog's controls until it ends: the dialog stays until then.
void CImageSetting::OnCancel() {
  if (!generating_.load()) CDialog::OnCancel();
}

void CImageSetting::Status(const std::string& text) { SetDlgItemText(IDC_STATUS, text); }

void CImageSetting::Progress(int percent) { SetProgressPosition(IDC_PROGRESS, percent); }

void CImageSetting::Generate() {
  if (generating_.load()) return;
  UpdateData(true);
  // Cleared before the worker starts, so that a Break from an earlier run cannot stop this one.
  break_.store(false);
  generating_.store(true);
  EnableControl(IDC_GENERATE, false);
  EnableControl(IDC_EXIT, false);
  EnableControl(IDC_BREAK, true);
  // The worker gets copies of the rows and the code, so changes made in the dialog during the run
  // don't affect it. `chips_` is read through the dialog itself and must not change meanwhile.
  std::array<ImageRow, IMAGE_ROWS> rows = rows_;
  uint32_t code = RunCode();
  winhost::StartWorker([this, rows, code] {
    int result = GenerateNandImages(rows, chips_, code, *this);
    EnableControl(IDC_GENERATE, true);
    EnableControl(IDC_EXIT, true);
    EnableControl(IDC_BREAK, false);
    if (result == RESULT_OK) {
      Status("Generated image OK.");
    } else {
      winhost::MessageById(result, MessageIcon::Error, MessageButtons::Ok);
      Status("Generate image process abort.");
    }
    SetProgressPosition(IDC_PROGRESS, 0);
    // Comes last and runs on the UI thread. Cleared any earlier, the flag would let OnCancel close
    // the dialog while the worker still sets its controls.
    winhost::PostToUi([this] { generating_.store(false); });
  });
}
