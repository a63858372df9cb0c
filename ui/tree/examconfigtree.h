// The exam configuration screen: every feature that an exam can disable as a checkable item of a
// tree control, built from a configuration; a checked item is a disabled feature and is drawn
// struck through. Writing the states back is the exam mode's (ExamConfigSave).
#pragma once

#include <cstdint>

#include "ui/tree/treecontrol.h"

struct AppRecord;
struct CommandEntry;
struct ExamConfig;
struct SoftKeySet;

constexpr int16_t EXAM_TREE_ROOT_ID = -1;
constexpr int16_t EXAM_TREE_MATHEMATICS_ID = -2;
constexpr int16_t EXAM_TREE_SYSTEM_APPS_ID = 0;
constexpr uint32_t TEXT_EXAM_TREE_TITLE = 9;  // "Exam Mode Configuration"
constexpr int32_t COMMAND_CATEGORY_COUNT = 19;
constexpr uint32_t COMMAND_CATEGORY_LIMIT = 21;  // commands of categories 0-20 are listed

struct CommandCategory {
  uint16_t nameTextId;
  uint16_t groupTextId;  // always 438 "Mathematics"
  uint16_t number;
  uint16_t parent;  // 0: directly under "Mathematics"
  uint16_t unused[4];
};
extern const CommandCategory COMMAND_CATEGORIES[COMMAND_CATEGORY_COUNT];

// What the tree lists: the apps in list order and the built-in command table.
struct ExamTreeSources {
  const AppRecord* const* apps = nullptr;
  int32_t appCount = 0;
  const CommandEntry* commands = nullptr;
  int32_t commandCount = 0;
};
// The built-in apps and the built-in command table.
ExamTreeSources BuiltInExamTreeSources();

// The hidden root (id −1, depth −1) of the feature tree of config; null when memory runs out.
TreeItem* BuildExamConfigTree(const ExamConfig& config, const ExamTreeSources& sources);

// The screen's check hook: the upward walk stops at the first ancestor with a feature id.
int32_t ExamTreeCheckHook(TreeItem* ancestor, int32_t state);
// The screen's item callback: a tapped check box toggles the item.
int32_t ExamTreeItemCallback(TreeItem* item, int32_t kind);
// The row hook: a line through the text of every checked item.
void ExamTreeRowHook(CTreeControl* control, TreeItem* item, int32_t phase, int32_t expanderX, int32_t checkX,
                     int32_t textX, int32_t y, int32_t rowHeight);
// The soft key of the screen: toggles the selected item as a check-box tap does.
void ExamTreeToggleSelected();

// The screen over the focused window (the desktop when nothing has the focus), with the screen's
// soft-key set pushed when one is given; null when it cannot be built or one is open. Escape
// closes it: the previous soft-key set back, the control deleted.
CTreeControl* OpenExamConfigTree(const ExamConfig& config, const ExamTreeSources& sources, const SoftKeySet* keys);
// The open screen, or null.
CTreeControl* ExamConfigTreeScreen();
void CloseExamConfigTree();
// The core's entries: closing the screen and collapsing the focused tree.
void InstallTreeLinks();
