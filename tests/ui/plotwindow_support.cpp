/*
 * Supplies the plot window tests with an app whose state lives in a plain array of the fixture,
 * and with list items whose definitions are numbers. The window ends and flags are written
 * straight into that array, where the code under test finds them through core->currentApp, and
 * Stored reads them back. A test's model is deleted by TearDown through core->plotModel, while the
 * app is still current.
 */
#include "plotwindow_support.h"

#include "core/calcstate.h"
#include "core/plotwindow.h"
#include "numbers/valueconversions.h"
#include "numbers/values.h"
#include "tests/numbers/bcd_test_util.h"

namespace plotwindow_support {

CalcValue* TestDefinition(int32_t function, int32_t) {
  // The app keeps its definitions: one value per function, held for the program's life.
  static CalcValue* kept[10] = {};
  // A reference to the slot, so the assignment below fills the cache. Functions 0 and 10 share
  // slot 0.
  CalcValue*& v = kept[function % 10];
  if (!v) {
    const BcdReal n = IntToBcdValue(function);
    v = BcdToObject(&n, 0, 1);
    // This reference belongs to the cache and keeps the value alive when a caller releases its
    // own.
    ValueAddRef(v);
  }
  return v;
}

const char16_t* TestItemName(int32_t function) {
  static const char16_t* const kNames[] = {u"F0", u"F1", u"F2", u"F3", u"F4", u"F5", u"F6", u"F7", u"F8", u"F9"};
  return kNames[function % 10];
}

const Grapher::PlotItemOperations kTestItems{0, TestDefinition, nullptr, TestItemName, nullptr};

void TestModel::SetupXRange(PlotRange* out) { PlotSetupXRange(out); }
void TestModel::SetupXStep(BcdReal* out) { PlotSetupXStep(out); }

void TestModel::FillList(int32_t n) {
  list.operations = &kTestItems;
  for (int32_t i = 1; i <= n; ++i) list.Add(i);
}

void PlotWindowBase::SetUp() {
  PlotWindowTest::SetUp();
  app_.header.appIndex = 0;
  app_.header.state = block_;
  core->currentApp = &app_;
  SetWindow("-10", "10", "-10", "10");
  SetPlotFlags(0x10D);
  app_.flags = 0;
}

void PlotWindowBase::TearDown() {
  delete core->plotModel;
  app_.header.state = nullptr;
  core->currentApp = nullptr;
  PlotWindowTest::TearDown();
}

void PlotWindowBase::SetWindow(const char* xmin, const char* xmax, const char* ymin, const char* ymax) {
  const char* texts[4] = {xmin, xmax, ymin, ymax};
  for (int i = 0; i < 4; ++i) {
    // The ends lie one after the other: Xmin, Xmax, Ymin, Ymax.
    const BcdReal r = bcdtest::Num(texts[i]);
    std::memcpy(block_ + i * sizeof(BcdReal), &r, sizeof r);
  }
}

BcdReal PlotWindowBase::Stored(int32_t i) const {
  BcdReal r;
  std::memcpy(&r, block_ + i * sizeof(BcdReal), sizeof r);
  return r;
}

void PlotWindowBase::SetPlotFlags(uint32_t flags) {
  // The flags follow at byte 128, low byte first: 0x10D becomes 0D 01 00 00.
  for (int i = 0; i < 4; ++i) block_[128 + i] = uint8_t(flags >> (8 * i));
}

}  // namespace plotwindow_support
