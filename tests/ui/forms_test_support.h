// Forms over a desktop with the soft-key bar and a stand-in entry line: doubles behind the form
// services record loans and field edits and answer the evaluation of what was "typed".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "numbers/values.h"
#include "ui/forms/dialog.h"
#include "ui/forms/formservices.h"
#include "ui/menubar/menubar.h"
#include "window_fixture.h"

struct FormDoubles {
  int32_t loans = 0, loansEnded = 0;
  int32_t editsBegun = 0, editsEnded = 0;
  Cwindow* editOwner = nullptr;
  std::u16string typed;         // the entry line's text
  std::u16string requestText;  // the text the last field edit started with
  int32_t editY = 0, linearFlag = -1;
  int32_t cursor = 0;  // where the caret is (setEntryText puts it at the end)
  int32_t setCursor = -1;
  CalcValue* (*evaluate)() = nullptr;  // the evaluation's answer (owned by the caller)
  int32_t nameValid = 1;
  uint8_t nameKind = 0;
  int32_t recentPushes = 0;
  std::u16string clipboard;
};
FormDoubles& FormLog();

// A list description of count text rows whose texts come from one callback.
struct TextRows {
  TChooseItem row;
  const TChooseItem* rows[8] = {};
  TChooseItem list;
  TextRows(ChooseTextCallback text, uint32_t count);
  TextRows(const TextRows&) = delete;
};

class FormTest : public WindowTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  static WindowEvent Key(uint8_t code);
  int32_t Press(uint8_t code) {
    WindowEvent e = Key(code);
    Cwindow* focus = desktop->GetFocus(0);
    return focus ? focus->OnKey(&e) : 0;
  }
  // The focused window when it is a message box, its text; else "".
  std::u16string MessageShown() const;
  void CloseMessages();

  Cmenu* bar = nullptr;
  Cwindow* view = nullptr;  // the view under the forms
  Cwindow* line = nullptr;  // the stand-in entry line
};
