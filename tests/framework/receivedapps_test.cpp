// Apps received over the link as whole file messages: three parts with big-endian lengths. A copy
// joins the list, a built-in app takes a file of its own app only, and a stream that is cut short,
// holds no app, or cannot be written changes nothing.
#include <cstring>
#include <map>

#include "applist_fixture.h"
#include "core/linkobjects/filemessage.h"
#include "core/linkobjects/receiveobject.h"
#include "core/programs/programstore.h"
#include "core/stringutil.h"
#include "language/program/program.h"

namespace applisttest {
namespace {

void PutBe(std::vector<uint8_t>& out, uint32_t n) {
  for (int i = 3; i >= 0; --i) out.push_back(uint8_t(n >> (8 * i)));
}

// Parts as given; lengths as given when stated (else each part's size).
std::vector<uint8_t> Stream(const std::vector<std::vector<uint8_t>>& parts, std::vector<uint32_t> lengths = {}) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i < parts.size(); ++i) {
    PutBe(out, i < lengths.size() ? lengths[i] : uint32_t(parts[i].size()));
    out.insert(out.end(), parts[i].begin(), parts[i].end());
  }
  return out;
}

std::vector<uint8_t> Utf16(const std::u16string& text) {
  std::vector<uint8_t> out;
  for (char16_t u : text) out.push_back(uint8_t(u)), out.push_back(uint8_t(u >> 8));
  return out;
}

class ReceivedApps : public AppListTest {
 protected:
  // The payload sent as an app file message under that name → ReceiveObject's answer.
  int32_t Receive(const std::u16string& name, const std::vector<uint8_t>& payload) {
    size_t size = 0;
    uint8_t* message = BuildFileMessage(name.c_str(), uint8_t(FILE_APP), uint32_t(payload.size()), &size);
    EXPECT_NE(message, nullptr);
    if (!message) return -1;
    if (!payload.empty()) std::memcpy(message + size - payload.size(), payload.data(), payload.size());
    StoreCheckWord(message);
    const int32_t answer = ReceiveObject(core_.get(), message, size);
    MemFree(message);
    return answer;
  }
  // Every file of the data folder with its bytes.
  std::map<std::string, std::vector<uint8_t>> Files() const {
    std::map<std::string, std::vector<uint8_t>> out;
    for (const auto& entry : std::filesystem::directory_iterator(HostFile("").parent_path()))
      if (entry.is_regular_file()) out[entry.path().filename().string()] = FileBytes(entry.path().filename().string());
    return out;
  }
  // The app file as Function writes it, with one byte of the plot window changed.
  std::vector<uint8_t> FunctionFile(uint8_t mark) const {
    std::vector<uint8_t> file = FileBytes("&Function.kvapp");
    file.at(APP_FILE_HEADER_BYTES + 4 + 5) = mark;
    return file;
  }
};

TEST_F(ReceivedApps, ACopyJoinsTheListAndABuiltInAppTakesItsOwnAppsFile) {
  RebuildAppList();
  CAppInstance* function = BuiltIn(u"Function");
  CAppInstance::State(function);
  const std::vector<uint8_t> note = Utf16(std::u16string(u"hi") + u'\0');
  const std::vector<uint8_t> copy = FunctionFile(0x31);
  // A new name: appended with the last key, its files the parts as sent, its program compiled.
  ASSERT_EQ(Receive(u"MyFn", Stream({copy, note, Utf16(u"EXPORT G()\nBEGIN\n RETURN 1;\nEND;")})), 1);
  ASSERT_EQ(Count(), 19);
  CAppInstance* mine = At(18);
  EXPECT_EQ(std::u16string(mine->name), u"MyFn");
  EXPECT_EQ(Keys()[18], 18u);
  EXPECT_EQ(FileBytes("MyFn.kvapp"), copy);
  EXPECT_EQ(FileBytes("MyFn.kvappnote"), note);
  EXPECT_NE(ProgramFindExport(&mine->program, u"G"), nullptr);
  EXPECT_EQ(static_cast<uint8_t*>(CAppInstance::State(mine))[5], 0x31);
  // Function's own file under "&Function": the same instance shows what came at its next State.
  ASSERT_EQ(Receive(u"&Function", Stream({FunctionFile(0x42), {}, {}})), 1);
  EXPECT_EQ(Count(), 19);
  EXPECT_EQ(FindAppInstance(core_.get(), u"Function"), function);
  EXPECT_EQ(FileBytes("&Function.kvapp"), FunctionFile(0x42));
  EXPECT_EQ(static_cast<uint8_t*>(CAppInstance::State(function))[5], 0x42);
  EXPECT_EQ(function->header.appIndex, 0u);
  // The copy sent again replaces the first one, which leaves the list.
  ASSERT_EQ(Receive(u"MyFn", Stream({FunctionFile(0x33), note, {}})), 1);
  ASSERT_EQ(Count(), 19);
  EXPECT_EQ(static_cast<uint8_t*>(CAppInstance::State(FindAppInstance(core_.get(), u"MyFn")))[5], 0x33);
  EXPECT_EQ(Keys()[18], 18u);
}

TEST_F(ReceivedApps, WhatCannotBeInstalledChangesNothing) {
  RebuildAppList();
  const std::vector<uint8_t> note = Utf16(std::u16string(u"n") + u'\0');
  const std::vector<uint8_t> otherNote = Utf16(std::u16string(u"m") + u'\0');
  ASSERT_EQ(Receive(u"MyFn", Stream({FunctionFile(0x31), note, {}})), 1);
  CAppInstance::Flush(BuiltIn(u"Solve"));
  const std::vector<uint8_t> solve = FileBytes("&Solve.kvapp");
  ASSERT_EQ(solve.at(0), 1);  // its app index
  struct Case {
    const char* what;
    std::u16string name;
    std::vector<uint8_t> payload;
    int64_t storeBytes;  // bytes the flash still takes (-1 any)
    bool filesKept = true;  // false: the flash has no room left even to put the old app file back
  };
  const std::vector<uint8_t> good = FunctionFile(0x55);
  std::vector<uint8_t> cut = Stream({good, note, {}});
  cut.resize(cut.size() - 1);
  const std::vector<Case> cases = {
      {"a Solve file for the built-in Function", u"&Function", Stream({solve, {}, {}}), -1},
      {"the same without the mark", u"Function", Stream({solve, {}, {}}), -1},
      {"a part longer than what is left", u"&Function", Stream({good, note, {}}, {uint32_t(good.size() + 1)}), -1},
      {"the last part cut short", u"MyFn", cut, -1},
      {"an app part shorter than its header", u"Other", Stream({std::vector<uint8_t>(good.begin(), good.begin() + 23), {}, {}}), -1},
      {"an empty app part", u"&Function", Stream({{}, note, {}}), -1},
      {"an empty stream", u"Other", {}, -1},
      {"two parts only", u"Other", Stream({good, note}), -1},
      {"a full flash under the built-in app", u"&Function", Stream({good, note, {}}), 10},
      {"a full flash under the copy", u"MyFn", Stream({good, note, {}}), 10},
      // A note other than the stored one, so that it has to be written.
      {"a flash that takes the app file but not the note", u"MyFn", Stream({good, otherNote, {}}), int64_t(good.size() + 1), false},
      {"a full flash for a new name", u"Other", Stream({good, note, {}}), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto files = Files();
    const std::vector<std::u16string> names = Names();
    const std::vector<uint32_t> keys = Keys();
    CAppInstance* function = BuiltIn(u"Function");
    const uint8_t before = static_cast<uint8_t*>(CAppInstance::State(function))[5];
    mirel::host::FailStoreWritesAfter(c.storeBytes);
    EXPECT_EQ(Receive(c.name, c.payload), 0);
    mirel::host::FailStoreWritesAfter(-1);
    if (c.filesKept) EXPECT_EQ(Files() == files, true);
    EXPECT_EQ(Names(), names);
    EXPECT_EQ(Keys(), keys);
    EXPECT_EQ(BuiltIn(u"Function"), function);
    EXPECT_EQ(static_cast<uint8_t*>(CAppInstance::State(function))[5], before);
    EXPECT_EQ(function->header.appIndex, 0u);
  }
}

}  // namespace
}  // namespace applisttest
