// The soft keys of the help viewer while it shows a topic: "Tree", "Example" or "Keys", the two
// keys the viewer saved, "Other" or nothing, and "OK".
#pragma once

#include <cstdint>

#include "ui/menubar/softkeys.h"

constexpr uint32_t HELP_KEY_TREE_TEXT = 1133;
constexpr uint32_t HELP_KEY_EXAMPLE_TEXT = 2439;
constexpr uint32_t HELP_KEY_KEYS_TEXT = 1121;
constexpr uint32_t HELP_KEY_OTHER_TEXT = 2431;
constexpr uint32_t HELP_KEY_OK_TEXT = 6;

namespace _help {

using HelpKeyAction = void (*)(const SoftKey* key, int32_t keyIndex);

// What the viewer does for each of its keys.
struct TopicKeyActions {
  HelpKeyAction tree = nullptr;      // the topic tree
  HelpKeyAction examples = nullptr;  // the topic's examples
  HelpKeyAction keys = nullptr;      // the help of the keys
  HelpKeyAction related = nullptr;   // the related topics
  HelpKeyAction ok = nullptr;
};

// Sets the six keys of bar for topic; saved3 and saved4 are the keys the viewer kept (null: none).
void SetTopicSoftKeys(Cmenu* bar, int32_t topic, const SoftKey* saved3, const SoftKey* saved4,
                      const TopicKeyActions& actions);

}  // namespace _help
