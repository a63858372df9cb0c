// The toolbox pop-up (key 13): "Get from Home", "Get from CAS", "Messages", the exam entry when
// the file menus show four fixed rows, then the focused window's own toolbox items.
#pragma once

#include <cstdint>

#include "ui/choosers/chooser.h"

constexpr int32_t TOOLBOX_GET_FROM_HOME = 0;
constexpr int32_t TOOLBOX_GET_FROM_CAS = 1;
constexpr int32_t TOOLBOX_MESSAGES = 2;
constexpr int32_t TOOLBOX_EXAM = 3;
constexpr int32_t TOOLBOX_DEFAULT_X = 5, TOOLBOX_DEFAULT_Y = 5;
constexpr uint32_t TOOLBOX_OWNER_NO_GET = 0x40;  // owner flag: the two "Get from" entries are disabled

// What the pop-up reaches beyond the window system; null entries: the service is absent.
struct ToolboxPopupLinks {
  const char16_t* (*examName)() = nullptr;     // the name held by the core's exam record
  void (*openExamView)() = nullptr;
  int32_t (*casHistoryEntries)() = nullptr;    // entries of the CAS history; absent: none
};
const ToolboxPopupLinks& GetToolboxPopupLinks();
void InstallToolboxPopupLinks(const ToolboxPopupLinks& links);

// The pop-up's count: the fixed rows + the owner's toolbox items.
int32_t ChooserCountWithExtra(CChoose2* chooser, const TChooseItem* description);
// 1 when fixed entry index is disabled for owner now.
int32_t ToolboxEntryDisabled(const Cwindow* owner, int32_t index);
// The owner callback of the template pop-up (help topic 1186): a pick closes the menu, and a pick of
// the first of the owner's own items (index = the fixed rows' count) asks for a key to define.
int32_t TemplateMenuChoice(CChoose2* chooser, int32_t code, intptr_t argument);
// The pop-up for owner at (x, y), or null.
CChoose2* OpenToolboxPopup(Cwindow* owner, int32_t x, int32_t y);
// The anchor of owner's pop-up: its hook's point → 1, else 0 (the default 5, 5).
int32_t ToolboxAnchor(Cwindow* owner, int32_t* x, int32_t* y);
// The chat window brought up: refreshed when it exists, else every pop-up closed and it is created.
Cwindow* OpenChat();
