// A core object behind gCalcState with a stand-in entry line, message boxes, icons and focus, for
// the entry evaluation, clipboard and chooser callback tests. Every value block a test takes is
// back when it ends.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/calcstate.h"
#include "core/entry/entrylinks.h"
#include "core/eventloop/corelinks.h"
#include "core/memory.h"
#include "core/startup/startupservices.h"
#include "core/stringutil.h"
#include "numbers/values.h"
#include "platform/mirel/mirel_host.h"

namespace coretest {

// The links that SetUp installs capture nothing and reach this one record through Entry(), so a
// test sets the inputs here and reads the counters and logs after the call under test.
struct EntryDouble {
  std::u16string text;
  int32_t cursor = -1;
  uint32_t flags = 0;
  int clears = 0, endEdits = 0, redraws = 0, selections = 0;
  int copyIcons = 0, refusals = 0;
  CalcValue* rpnEntry = nullptr;  // what TakeRpnEntry hands over (once)
  int takes = 0;
  std::vector<std::u16string> boxes;
  std::vector<std::u16string> typed;  // text events the focus received
  std::vector<uint32_t> typedFlags;
  bool focus = true;
  int32_t lineFocused = 1;  // the focused window is the entry line
  // The stand-in paste chooser: the texts it was opened with.
  std::vector<std::u16string> chooser;
  int32_t chooserAnswer = 1;
  // While this is null, the clipboardBlockText link answers null for every block.
  char16_t* (*blockText)(const void* block) = nullptr;
};
inline EntryDouble& Entry() {
  static EntryDouble d;
  return d;
}

class EntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mirel::host::Reset();
    // The record is a static that outlives each test, so a fresh one is assigned here; otherwise
    // counts and texts of an earlier test would carry over.
    Entry() = EntryDouble{};
    ResetStartupServices();
    MutableStartupServices()->showTextMessageBox = [](const char16_t* t) { Entry().boxes.emplace_back(t); };
    InstallCoreLinks(CoreLinks{});
    CoreLinks links;
    // Only the address matters: it gives getFocus a non-null window to return, and the handler
    // below never looks at the window it is passed.
    static int focusWindow;
    links.getFocus = []() { return Entry().focus ? reinterpret_cast<Cwindow*>(&focusWindow) : nullptr; };
    // Events other than text answer 0 and leave no trace. A text event adds one entry to typed and
    // one to typedFlags, so the same index in both belongs to the same event.
    links.handleEvent = [](Cwindow*, QueueMessage* m) -> int32_t {
      if (m->event.type != EVENT_TEXT) return 0;
      Entry().typed.emplace_back(EventText(m->event));
      Entry().typedFlags.push_back(m->event.words[1]);
      return 1;
    };
    links.flashRefusalIcon = []() { ++Entry().refusals; };
    InstallCoreLinks(links);
    EntryLinks e;
    e.text = []() -> const char16_t* { return Entry().text.c_str(); };
    e.hasFocus = []() -> int32_t { return Entry().lineFocused; };
    e.cursor = []() { return Entry().cursor; };
    e.setCursor = [](int32_t at) { Entry().cursor = at; };
    e.clear = []() {
      Entry().text.clear();
      ++Entry().clears;
    };
    e.flags = []() { return Entry().flags; };
    e.endFieldEdit = []() { ++Entry().endEdits; };
    // Hands the value over and empties the slot in one step: a second take gets null, and TearDown
    // no longer releases a value that now belongs to the caller.
    e.takeRpnEntry = []() -> CalcValue* {
      ++Entry().takes;
      CalcValue* v = Entry().rpnEntry;
      Entry().rpnEntry = nullptr;
      return v;
    };
    e.redrawWithMenuBar = []() { ++Entry().redraws; };
    e.restoreListSelection = []() { ++Entry().selections; };
    e.isDialogNavKey = [](const WindowEvent* k) -> int32_t {
      uint8_t c = EventKeyCode(*k);
      return c == 0 || c == 5 || c == 9 || c == 10;
    };
    e.clipboardBlockText = [](const void* b) { return Entry().blockText ? Entry().blockText(b) : nullptr; };
    e.flashCopyIcon = []() { ++Entry().copyIcons; };
    // Copies each text, so a test can still compare them after the caller has freed its array.
    e.openPasteChooser = [](const char16_t* const* texts, int32_t n) {
      for (int32_t i = 0; i < n; ++i) Entry().chooser.emplace_back(texts[i]);
      return Entry().chooserAnswer;
    };
    InstallEntryLinks(e);
    core_ = std::make_unique<CalcState>();
    gCalcState = core_.get();
    // The baseline is read once the core exists, so anything its constructor takes is not counted
    // as left behind.
    start_ = GetValuePoolCounts();
  }
  void TearDown() override {
    // A value that no call took still belongs to the record and has to go back before the counts
    // are compared.
    ValueSlotRelease(&Entry().rpnEntry);
    // The loop variable is a reference, so the null lands in the slot itself and the core is not
    // destroyed with freed pointers in it.
    for (char16_t*& t : core_->textSlots) {
      MemFree(t);
      t = nullptr;
    }
    MemFree(core_->clipboard);
    core_->clipboard = nullptr;
    // Read while the core is still alive, as the baseline was, so both counts cover the same
    // state.
    ValuePoolCounts end = GetValuePoolCounts();
    EXPECT_EQ(end.pool16InUse, start_.pool16InUse) << "16-byte blocks left behind";
    EXPECT_EQ(end.heapValues, start_.heapValues) << "heap values left behind";
    gCalcState = nullptr;
    core_.reset();
    InstallEntryLinks(EntryLinks{});
    InstallCoreLinks(CoreLinks{});
    ResetStartupServices();
    mirel::host::Reset();
  }

  // An unset slot reads as "<null>", which keeps it apart from a slot holding an empty string.
  std::u16string Slot(int i) const { return core_->textSlots[i] ? core_->textSlots[i] : u"<null>"; }
  // Puts the entry line in RPN entry (flag-word bits 7-8 = 2).
  void SetRpnEntry() { core_->persistent.flags = (core_->persistent.flags & ~FLAGS_ENTRY_MASK) | 2u << FLAGS_ENTRY_SHIFT; }

  std::unique_ptr<CalcState> core_;
  ValuePoolCounts start_{};
};

}  // namespace coretest
