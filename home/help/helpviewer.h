// The help viewer: one window at a time over the desktop above the soft-key bar, showing a help
// topic's text, the tree of all topics, a search over titles and texts, the topic of the next key
// pressed, and the topic's related topics and examples.
#pragma once

#include <cstdint>

#include "home/help/helptopicreaders.h"
#include "ui/windows/window.h"

class CEqw5;
class CTreeControl;
struct SoftKey;
struct TreeItem;

namespace _help {

enum HelpMode : int32_t { HELP_MODE_TREE = 0, HELP_MODE_TEXT = 1, HELP_MODE_KEY = 2 };

constexpr int32_t HELP_SEARCH_CHARACTERS = 20;
constexpr int32_t HELP_SEARCH_UNITS = HELP_SEARCH_CHARACTERS + 1;  // and the terminator
constexpr int32_t HELP_LAST_TOPIC = 1257;  // "no help topic": never in the tree, but searched
constexpr int32_t HELP_KEY_PROMPT_Y = 99;
constexpr int32_t HELP_RELATED_TITLE_UNITS = 33;
constexpr int32_t HELP_TREE_DEPTH_LIMIT = 32;  // a child list that loops ends here

class CHelp : public Cwindow {
 public:
  int32_t currentTopic = -1;
  char16_t title[HELP_TITLE_UNITS] = {};
  CTreeControl* tree = nullptr;
  CEqw5* textView = nullptr;
  const SoftKey* savedKeys[2] = {};  // the text view's soft keys 3 and 4
  char16_t* titleCopy = nullptr;
  int32_t shownLanguage = 0;
  int32_t mode = HELP_MODE_TEXT;
  int32_t previousMode = HELP_MODE_TEXT;
  char16_t searchText[HELP_SEARCH_UNITS] = {};
  uint8_t searchContent = 0;
  int32_t barPlace = -1;

  // Builds the viewer over the parent above the soft-key bar and registers it as the one viewer;
  // memory is the caller's word (the viewer comes from the heap).
  CHelp(void* memory, Cbitmap* parent, int32_t topic);
  ~CHelp() override;

  // The open viewer, or null.
  static CHelp* Instance();
  // Opens the viewer on the topic over the desktop; null while one is open.
  static CHelp* Open(int32_t topic);
  // Shows the topic's text (−1: the current topic again) with the text mode's soft keys.
  static void ShowTopic(CHelp* viewer, int32_t topic);
  // The key hook of the text view: a dialog navigation key closes the viewer and is posted again;
  // the ON key closes it.
  static int32_t TextKeyHandler(Cwindow* window, WindowEvent* event, int32_t phase);

  int32_t GetTitle(char16_t* buffer, int32_t capacity) override;
  void Paint() override;
  int32_t OnKey(WindowEvent* event) override;
  void RefreshTitleArea() override;

  void ShowTree();
  void ShowKeyHelp();
  // The search from the topic after the tree's selected node; 1 when a topic matched.
  int32_t SearchNext();
  // Stores the search text (at most 20 characters) and the content flag, then searches.
  int32_t Search(const char16_t* text, int32_t inContent);
  // The topic the tree has selected (the current topic without a tree).
  int32_t SelectedTopic() const;
  // "OK" on the text: every window above the viewer closes first, then the viewer.
  static void Close();
  // The example chosen: the viewer closes and the example goes to the window focused then.
  static void InsertExample(int32_t topic, int32_t n);

 private:
  void SetTreeKeys();
  void ReturnFromKeyHelp();
  TreeItem* BuildNode(int32_t topic, TreeItem* parent, int32_t depth);
};

// Whether the window is the viewer, its text view or its tree.
int32_t IsHelpViewerPart(const Cwindow* window);
// Whether the topic's title (or with inContent its body) holds text, A-Z folded to a-z only.
int32_t TopicMatches(int32_t topic, const char16_t* text, int32_t inContent);
// The help key's opener, the viewer queries of the window system and of the forms.
void InstallHelpViewer();

}  // namespace _help
