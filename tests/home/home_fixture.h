// A home screen over the test desktop: the core object, the soft-key bar, the entry line and an
// algebraic list above it, on the synthetic box font; the services the list calls are recorded.
#pragma once

#include <string>
#include <vector>

#include "home/homealg.h"
#include "home/homelist.h"
#include "window_fixture.h"

class CCommandLine;
class Cmenu;

struct HomeRecords {
  std::vector<std::u16string> clipboard;
  std::vector<int32_t> shown;
  std::vector<int32_t> integerEditors;
};
HomeRecords& Recorded();

class HomeTest : public WindowTest {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  static WindowEvent Key(uint8_t code);
  int32_t PressKey(uint8_t code);  // to the focused window, as the queue delivers it
  // Types the text on the entry line and presses Enter on it.
  void Enter(const std::u16string& text);
  // The printed value of entry i of list 0.
  std::u16string EntryValueText(int32_t i);
  std::u16string AnsText();
  std::u16string LineText();  // the entry line's text
  std::u16string Text(int32_t i);  // the list's EntryText
  uint32_t Id(int32_t i);

  Cmenu* bar = nullptr;
  CCommandLine* line = nullptr;
  HomeScreen::CHomeAlg* list = nullptr;
  static std::string font_;
};

std::u16string U16(const char* s);
std::string Narrow(const std::u16string& s);
std::string Utf8(const std::u16string& s);
