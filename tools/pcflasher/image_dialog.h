// The Image Settings dialog: the rows, chips, vendor, ECC and writer of a NAND image run, and the
// worker that generates the images.
#pragma once

#include <array>
#include <atomic>
#include <string>
#include <vector>

#include "tools/pcflasher/nand_image.h"
#include "tools/pcflasher/platform/window.h"

class CImageSetting : public winhost::CDialog, private ImageProgress {
 public:
  CImageSetting();
  ~CImageSetting() override;
  bool Generating() const { return generating_.load(); }

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(winhost::DataExchange& dx) override;
  void OnCommand(int id) override;
  void OnSelChange(int id) override;
  void OnCancel() override;

 private:
  void Status(const std::string& text) override;
  void Progress(int percent) override;
  bool BreakRequested() override { return break_.load(); }
  void ChooseVendor(int button);
  void ChooseEcc(int button);
  void ChooseWriter(int button);
  uint32_t RunCode() const;
  void Generate();

  std::array<ImageRow, IMAGE_ROWS> rows_;
  std::vector<NandChip> chips_;
  std::atomic<bool> break_{false}, generating_{false};
};
