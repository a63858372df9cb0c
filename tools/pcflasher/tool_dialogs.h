// The full tool's small dialogs: Auto Run properties, Update Settings, Disk Scan and Read.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

#include "tools/pcflasher/platform/window.h"

inline constexpr int IDC_STATIC = -1;  // labels nothing refers to
// Fields narrower than a path's, in the terminal's characters: a drive number, a 32-bit address.
inline constexpr int DRIVE_FIELD_WIDTH = 8;
inline constexpr int ADDRESS_FIELD_WIDTH = 14;

class CAutoRunDlg : public winhost::CDialog {
 public:
  CAutoRunDlg();
  std::string markerText, outputFile, markerOffset, markerDrive, codeVersion;

 protected:
  void DoDataExchange(winhost::DataExchange& dx) override;
  void OnCommand(int id) override;
};

class CSettingsDlg : public winhost::CDialog {
 public:
  static constexpr int ROWS = 5;
  CSettingsDlg();
  std::array<std::string, ROWS> addresses, files, drives;

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(winhost::DataExchange& dx) override;
  void OnCommand(int id) override;

 private:
  void TakeRows();
};

class CScanDlg : public winhost::CDialog {
 public:
  CScanDlg();

 protected:
  bool OnInitDialog() override;
  void OnCommand(int id) override;
};

class CReadData : public winhost::CDialog {
 public:
  CReadData();
  ~CReadData() override;
  std::string fileName = "temp.dat", drive = "0", offset = "0x00000000", length = "0x00100000";
  bool Reading() const { return reading_.load(); }

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(winhost::DataExchange& dx) override;
  void OnCommand(int id) override;
  void OnCancel() override;

 private:
  void StartRead();
  std::atomic<bool> reading_{false};
};

// The Read dialog's progress bar and Break flag as the drive read reaches them.
void SetReadDialogProgress(int percent);
bool ReadBreakFlag();
void RequestReadBreak();

// Update item i as a dialog row shows it: its file, its drive group as "%d" and its address in
// `addressFormat` (given the address as unsigned long long); false when there is no such item.
bool UpdateItemRowTexts(int i, const char* addressFormat, uint64_t addressMask, std::string* file, std::string* drive,
                        std::string* address);

// A browse: a file-open dialog whose chosen path is added to combo box `combo` unless listed, and
// selected; the current directory is put back afterwards when `restoreDirectory`.
bool BrowseIntoCombo(winhost::CDialog* dialog, int combo, const std::string& defaultExtension, int filterString,
                     bool mustExist, bool restoreDirectory);
