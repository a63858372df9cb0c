/*
 * Runs the one help viewer window from its opening to its deletion. The window switches between
 * topic text, topic tree and key prompt, and changes the soft keys with them; key actions and
 * callbacks reach it through g_viewer. The constructor saves the focus and the bar's keys and
 * place, and the destructor puts them back. Search and key help work by setting currentTopic and
 * then showing the tree or the text from it. Closing deletes the window, so code that closes it
 * must take what it still needs beforehand.
 */
#include "home/help/helpviewer.h"

#include <algorithm>
#include <new>
#include <string>

#include "core/eventloop/messagequeue.h"
#include "core/keyboard/keyhelp.h"
#include "core/keyboard/keystate.h"
#include "core/langtext.h"
#include "core/memory.h"
#include "core/stringutil.h"
#include "eqw/views/eqw5.h"
#include "home/help/helppopups.h"
#include "home/hometexts.h"
#include "ui/display/desktop.h"
#include "ui/fonts/drawtext.h"
#include "ui/fonts/textstyle.h"
#include "ui/forms/formservices.h"
#include "ui/forms/popups.h"
#include "ui/menubar/menubar.h"
#include "ui/services/helpstore.h"
#include "ui/services/helptopickeys.h"
#include "ui/services/uilinks.h"
#include "ui/titlebar/titlestrip.h"
#include "ui/tree/treecontrol.h"

namespace _help {
namespace {

using HomeScreen::HomeText;
using HomeScreen::HomeTextId;

constexpr uint32_t TEXT_CANCEL = 5;
constexpr uint32_t TEXT_OK = 6;
constexpr int32_t PROMPT_FONT_SIZE = 3;

// Set by the constructor and cleared by the destructor, so a callback that runs after a close
// finds null.
CHelp* g_viewer = nullptr;

// The text view's topic rides in its state word, which the window core never reads.
int32_t TextViewTopic(const CEqw5* view) { return view ? int32_t(intptr_t(view->stateWord)) : -1; }

Cmenu* Bar() { return MenuBar(); }

int32_t ChildCount(const Cbitmap* parent) {
  int32_t n = 0;
  for (const Cbitmap* c = parent ? parent->firstChild : nullptr; c; c = c->nextSibling) ++n;
  return n;
}

// Puts the child back at index (0 the bottom-most) among its siblings.
void MoveToIndex(Cbitmap* parent, Cbitmap* child, int32_t index) {
  if (!parent || !child || index < 0) return;
  // Index counts from the bottom and depth from the top: with 5 children, index 1 becomes depth 5
  // − 1 − 1 = 3. If siblings have gone since the index was taken, the depth could be negative and
  // is held at 0.
  const int32_t depth = ChildCount(parent) - 1 - index;
  Cbitmap::MoveInZOrder(parent, child, uint32_t(std::max(depth, 0)));
}

char16_t Fold(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; }

int32_t Contains(const char16_t* haystack, const char16_t* needle) {
  // An empty needle matches nothing here; without this test it would match every non-empty text.
  if (!haystack || !needle || !*needle) return 0;
  for (const char16_t* h = haystack; *h; ++h) {
    const char16_t* a = h;
    const char16_t* b = needle;
    while (*a && *b && Fold(*a) == Fold(*b)) ++a, ++b;
    if (!*b) return 1;
  }
  return 0;
}

// ---- Soft keys ----

void TreeKeyAction(const SoftKey*, int32_t) {
  if (g_viewer) g_viewer->ShowTree();
}
void KeysKeyAction(const SoftKey*, int32_t) {
  if (g_viewer) g_viewer->ShowKeyHelp();
}
void OkKeyAction(const SoftKey*, int32_t) { CHelp::Close(); }
// Declared ahead because TEXT_ACTIONS needs their addresses; the bodies stand near the end.
void ExamplesKeyAction(const SoftKey*, int32_t);
void RelatedKeyAction(const SoftKey*, int32_t);

const TopicKeyActions TEXT_ACTIONS{TreeKeyAction, ExamplesKeyAction, KeysKeyAction, RelatedKeyAction, OkKeyAction};

void SearchKeyAction(const SoftKey*, int32_t);
void NextKeyAction(const SoftKey*, int32_t) {
  if (!g_viewer) return;
  if (!g_viewer->searchText[0]) {
    FlashUiError();
    return;
  }
  g_viewer->SearchNext();
}
void CancelKeyAction(const SoftKey*, int32_t) {
  if (g_viewer) CHelp::ShowTopic(g_viewer, g_viewer->currentTopic);
}
void TreeOkKeyAction(const SoftKey*, int32_t) {
  if (g_viewer) CHelp::ShowTopic(g_viewer, g_viewer->SelectedTopic());
}
void KeyHelpOkAction(const SoftKey*, int32_t) {
  if (g_viewer) g_viewer->OnKey(nullptr);
}

const char16_t* SearchLabel(const SoftKey*) { return HomeText(HomeTextId::Search); }
const char16_t* NextLabel(const SoftKey*) {
  // The key stays blank until a search text is stored; pressed before that, it just flashes an
  // error.
  return g_viewer && g_viewer->searchText[0] ? HomeText(HomeTextId::Next) : u"";
}

SoftKey MakeKey(uint32_t textId, void (*action)(const SoftKey*, int32_t),
                const char16_t* (*label)(const SoftKey*) = nullptr) {
  SoftKey k;
  k.labelTextId = textId;
  k.label = label;
  k.action = action;
  return k;
}

const SoftKey KEY_KEYS = MakeKey(HELP_KEY_KEYS_TEXT, KeysKeyAction);
const SoftKey KEY_SEARCH = MakeKey(0, SearchKeyAction, SearchLabel);
const SoftKey KEY_NEXT = MakeKey(0, NextKeyAction, NextLabel);
const SoftKey KEY_CANCEL = MakeKey(TEXT_CANCEL, CancelKeyAction);
const SoftKey KEY_TREE_OK = MakeKey(TEXT_OK, TreeOkKeyAction);
const SoftKey KEY_WAIT_OK = MakeKey(TEXT_OK, KeyHelpOkAction);

const SoftKeySet TREE_KEYS{{nullptr, &KEY_KEYS, &KEY_SEARCH, &KEY_NEXT, &KEY_CANCEL, &KEY_TREE_OK}, 0, nullptr};
const SoftKeySet KEY_HELP_KEYS{{nullptr, nullptr, nullptr, nullptr, nullptr, &KEY_WAIT_OK}, 0, nullptr};

int32_t TreeActivated(TreeItem* item, int32_t kind) {
  if (kind == TREE_CALLBACK_ACTIVATE && g_viewer && item) CHelp::ShowTopic(g_viewer, item->id);
  return 1;
}

int32_t DeleteViewer(Cwindow*) {
  // As the text view's cancel hook this deletes the viewer, and the view with it, so neither may
  // be used after the call.
  delete g_viewer;
  return 1;
}

}  // namespace

// ---- Opening and closing ----

CHelp::CHelp(void*, Cbitmap* parent, int32_t topic)
    : Cwindow(parent, 0, 0, parent ? parent->width : 0, parent ? std::max(0, parent->height - MENU_BAR_HEIGHT) : 0) {
  g_viewer = this;
  shownLanguage = HelpLanguage();
  // Must be read before the viewer takes the focus below, or the destructor would have no earlier
  // window to return to.
  previousFocus = gDesktop ? gDesktop->GetFocus(0) : nullptr;
  Raise();
  if (Cmenu* bar = Bar()) {
    // The place is taken before the bar is raised and the key set is pushed before it is replaced,
    // since the destructor restores both.
    barPlace = ChildIndex(bar->parent, bar);
    bar->PushKeySet();
    bar->SetKeySet(&TREE_KEYS, 0);
    if (bar->parent) Cbitmap::MoveInZOrder(bar->parent, bar, 0);
  }
  if (gDesktop) gDesktop->SetFocus(this);
  ShowTopic(this, topic);
}

CHelp::~CHelp() {
  if (g_viewer == this) g_viewer = nullptr;
  delete tree;
  tree = nullptr;
  delete textView;  // its confirm keys go with it
  textView = nullptr;
  // The bar is restored after the text view is gone, so that the view's own keys are off it before
  // the saved set is popped.
  if (Cmenu* bar = Bar()) {
    if (bar->SavedSetCount()) bar->PopKeySet(1);
    MoveToIndex(bar->parent, bar, barPlace);
    bar->MarkForRedraw();
  }
  if (gDesktop) {
    if (previousFocus) gDesktop->SetFocus(previousFocus);
    MarkWindowTreeForRedraw(gDesktop);
  }
  MemFree(titleCopy);
}

CHelp* CHelp::Instance() { return g_viewer; }

CHelp* CHelp::Open(int32_t topic) {
  if (g_viewer || !gDesktop) return nullptr;
  return new (std::nothrow) CHelp(nullptr, gDesktop, topic);
}

void CHelp::Close() {
  if (!g_viewer) return;
  // The forms' walk ends field edits and deletes the windows above the viewer, then the viewer.
  if (!ClosePopupChain()) delete g_viewer;
}

// ---- The topic text ----

namespace {

// A screen whose topic the store holds nothing for would open on a blank page; the general topic
// says so and points to the tree instead.
bool TopicHasText(int32_t topic) {
  char16_t title[HELP_TITLE_UNITS];
  // A title alone is enough; the body is fetched just for topics without one.
  if (TopicTitle(topic, title)) return true;
  char16_t* body = GetHelpText(topic, 0, 0, nullptr);
  const bool text = body && body[0];
  MemFree(body);
  return text;
}

}  // namespace

void CHelp::ShowTopic(CHelp* viewer, int32_t topic) {
  if (!viewer) return;
  viewer->mode = HELP_MODE_TEXT;
  if (topic < 0) topic = viewer->currentTopic;
  // The replacement happens before the comparison below, so an empty topic is treated as
  // HELP_LAST_TOPIC from here on.
  if (!TopicHasText(topic)) topic = HELP_LAST_TOPIC;
  // A view that already shows the topic is kept, so coming back from the tree or the key prompt
  // need not lay the text out again.
  if (!viewer->textView || TextViewTopic(viewer->textView) != topic) {
    viewer->currentTopic = topic;
    delete viewer->textView;
    viewer->textView = nullptr;
    TopicTitle(topic, viewer->title);
    // The old view was created with this copy, so the view is deleted first and the copy freed
    // after it. The destructor keeps the same order.
    MemFree(viewer->titleCopy);
    viewer->titleCopy = WideDup(viewer->title);
    char16_t* body = GetHelpText(topic, 0, 0, nullptr);
    FormatState state = DefaultDocumentFormatState();
    state.context = LayoutContext{0, 0, 0, 1, 4, 0, -1};
    state.wrapWidth = -1;
    CEqw5* view = CEqw5::CreateWithStyle(nullptr, viewer, 0, 0, viewer->width, viewer->height, state, body,
                                         viewer->titleCopy, 0);
    MemFree(body);
    if (view) {
      // Marks which topic the view shows; the test above reads it back through TextViewTopic.
      view->stateWord = uintptr_t(topic);
      view->keyHook = TextKeyHandler;
      view->cancelHook = DeleteViewer;
      view->previousFocus = viewer;
      view->Push();
      if (Cmenu* bar = Bar()) {
        // Kept because the tree and the key prompt put their own sets on the bar. A later call
        // that reuses the view passes these two on again.
        viewer->savedKeys[0] = bar->KeySet().keys[2];
        viewer->savedKeys[1] = bar->KeySet().keys[3];
      }
    }
    // Null when the view could not be made; the next call then tries again.
    viewer->textView = view;
  }
  if (CEqw5* view = viewer->textView) {
    view->Unhide();
    view->Raise();
    if (gDesktop) gDesktop->SetFocus(view);
    MarkWindowTreeForRedraw(view);
  }
  if (Cmenu* bar = Bar()) {
    SetTopicSoftKeys(bar, topic, viewer->savedKeys[0], viewer->savedKeys[1], TEXT_ACTIONS);
    bar->MarkForRedraw();
  }
}

int32_t CHelp::TextKeyHandler(Cwindow*, WindowEvent* event, int32_t phase) {
  if (phase != 1 || !event || event->type != EVENT_KEY || !g_viewer) return 0;
  const uint8_t code = EventKeyCode(*event);
  if (IsDialogNavKey(event)) {
    // Copied before the delete, so the posted event does not depend on what the closing leaves of
    // the original.
    const WindowEvent again = *event;
    delete g_viewer;
    // It takes effect in the window focused now.
    if (gMessageQueue) MessageQueue::PostEvent(gMessageQueue, nullptr, again);
    return 1;
  }
  if (code == KEY_ON) {
    delete g_viewer;
    return 1;
  }
  return 0;
}

// ---- The tree ----

TreeItem* CHelp::BuildNode(int32_t topic, TreeItem* parent, int32_t depth) {
  auto* item = static_cast<TreeItem*>(MemAlloc(sizeof(TreeItem)));
  if (!item) return nullptr;
  char16_t label[HELP_TITLE_UNITS];
  TopicLabel(topic, label);
  TreeItem::Init(item, label, parent, int16_t(topic), TREE_NO_CHECK_BOX);
  const HelpStore& store = CurrentHelpStore();
  const int32_t index = HelpTopicIndex(topic);
  // Children are read only where the topic's store index equals its number; otherwise the node
  // stays a leaf.
  const uint16_t* children = index >= 0 && index == topic ? store.topics[index].children : nullptr;
  // The child list starts with its count: {2, 10, 11} gives nodes 10 and 11. The root has depth 0,
  // and a node at depth 32 gets no children, which ends the recursion on a looping list.
  if (children && depth < HELP_TREE_DEPTH_LIMIT)
    for (int32_t k = 0; k < children[0]; ++k)
      if (children[1 + k] != HELP_LAST_TOPIC) BuildNode(children[1 + k], item, depth + 1);
  return item;
}

void CHelp::SetTreeKeys() {
  if (Cmenu* bar = Bar()) {
    bar->SetKeySet(&TREE_KEYS, 0);
    bar->MarkForRedraw();
  }
}

int32_t CHelp::SelectedTopic() const {
  const TreeItem* item = tree ? tree->Selected() : nullptr;
  return item ? item->id : currentTopic;
}

void CHelp::ShowTree() {
  mode = HELP_MODE_TREE;
  if (!tree) {
    // Topic 0 is the root. The tree is built on first use and kept until the viewer closes or the
    // language changes.
    TreeItem* root = BuildNode(0, nullptr, 0);
    if (root) root->flags &= ~TREE_ITEM_COLLAPSED;
    tree = root ? CTreeControl::Create(this, HomeText(HomeTextId::HelpTopics), TreeActivated, root, 1) : nullptr;
  }
  if (tree) {
    tree->Unhide();
    tree->Raise();
    if (gDesktop) gDesktop->SetFocus(tree);
    // Search and key help change currentTopic before the tree is shown, so the selection has to
    // follow it. A topic without a node leaves the selection alone.
    if (TreeItem* node = TreeItem::FindById(tree->Root(), int16_t(currentTopic))) tree->Select(node);
    MarkWindowTreeForRedraw(tree);
  }
  SetTreeKeys();
}

// ---- Search ----

int32_t TopicMatches(int32_t topic, const char16_t* text, int32_t inContent) {
  char16_t title[HELP_TITLE_UNITS];
  TopicTitle(topic, title);
  // The title is tried first, so the body is not fetched when the title already matches.
  if (Contains(title, text)) return 1;
  if (!inContent) return 0;
  char16_t* body = GetHelpText(topic, 0, 0, nullptr);
  const int32_t found = Contains(body, text);
  MemFree(body);
  return found;
}

int32_t CHelp::Search(const char16_t* text, int32_t inContent) {
  int32_t n = 0;
  // A text of 25 characters is cut to 20 and the zero goes to searchText[20]. Null text is stored
  // as empty, and SearchNext then flashes an error.
  for (; text && text[n] && n < HELP_SEARCH_CHARACTERS; ++n) searchText[n] = text[n];
  searchText[n] = 0;
  searchContent = inContent ? 1 : 0;
  return SearchNext();
}

int32_t CHelp::SearchNext() {
  if (!searchText[0]) {
    FlashUiError();
    return 0;
  }
  // The search goes upwards by topic number without wrapping: from topic 40 it tries 41 to 1257.
  // Starting one past the selection lets repeated calls move on. A miss leaves currentTopic
  // unchanged.
  for (int32_t topic = SelectedTopic() + 1; topic <= HELP_LAST_TOPIC; ++topic) {
    if (!TopicMatches(topic, searchText, searchContent)) continue;
    currentTopic = topic;
    ShowTree();
    return 1;
  }
  FlashUiError();
  return 0;
}

// ---- Key help ----

void CHelp::ShowKeyHelp() {
  // Asking for key help while the prompt is up must not record the prompt as the mode to return
  // to.
  if (mode != HELP_MODE_KEY) previousMode = mode;
  mode = HELP_MODE_KEY;
  if (tree) tree->Hide();
  if (textView) textView->Hide();
  // The focus moves from the hidden view to the viewer itself, so that the next key arrives in
  // OnKey.
  if (gDesktop) gDesktop->SetFocus(this);
  if (Cmenu* bar = Bar()) {
    bar->SetKeySet(&KEY_HELP_KEYS, 0);
    bar->MarkForRedraw();
  }
  MarkWindowTreeForRedraw(this);
}

void CHelp::ReturnFromKeyHelp() {
  if (previousMode == HELP_MODE_TREE)
    ShowTree();
  else
    ShowTopic(this, currentTopic);
}

int32_t CHelp::OnKey(WindowEvent* event) {
  if (mode != HELP_MODE_KEY) return Cwindow::OnKey(event);
  if (!event) {  // "OK": back without a key
    ReturnFromKeyHelp();
    return 1;
  }
  if (event->type != EVENT_KEY) return 0;
  const uint8_t code = EventKeyCode(*event);
  // These two keys are answered as not handled, and the prompt stays up.
  if (code == KEY_ON || code == KEY_ESCAPE) return 0;
  // A key without a record leaves currentTopic as it was, so the user returns to the earlier
  // topic.
  if (const KeyHelpRecord* record = FindKeyHelp(code)) currentTopic = record->topic;
  ReturnFromKeyHelp();
  return 1;
}

// ---- Painting ----

int32_t CHelp::GetTitle(char16_t* buffer, int32_t capacity) {
  if (!buffer || capacity <= 0) return 0;
  // Read afresh, so the title follows a language change. The capacity counts the zero and the
  // answer does not: capacity 10 gives at most 9 characters.
  TopicTitle(currentTopic, title);
  int32_t n = 0;
  for (; title[n] && n < capacity - 1; ++n) buffer[n] = title[n];
  buffer[n] = 0;
  return n;
}

void CHelp::Paint() {
  if (HelpLanguage() != shownLanguage) {
    // Stored before anything is rebuilt, so the next paint does not start the change again.
    shownLanguage = HelpLanguage();
    // The labels were copied into the nodes in the old language, so the tree is dropped and
    // ShowTree builds a new one. In key mode the rebuilding waits until the prompt ends.
    delete tree;
    tree = nullptr;
    if (textView) textView->stateWord = uintptr_t(-1);  // shown again in the new language
    if (mode == HELP_MODE_TREE)
      ShowTree();
    else if (mode == HELP_MODE_TEXT)
      ShowTopic(this, currentTopic);
  }
  const uint16_t background = GetThemeColor();
  FillRect(this, 0, 0, width, height, background);
  // Just the key prompt is drawn here; in the other modes the text view or the tree is a window of
  // its own.
  if (mode != HELP_MODE_KEY) return;
  DrawViewTitleBar(this, 0, 0, width, HomeText(HomeTextId::HelpTopics), nullptr, 1);
  const TextStyle style = MakeTextStyle(uint32_t(PROMPT_FONT_SIZE) << TEXT_SIZE_SHIFT | TEXT_CENTRE,
                                        uint32_t(std::min(width, 510)), GetThemeTextColour(), background, TEXT_NO_LIMIT);
  DrawText(this, HomeText(HomeTextId::PressKeyForHelp), 0, HELP_KEY_PROMPT_Y, style.attributes, style.colours);
}

void CHelp::RefreshTitleArea() {
  if (textView && !textView->IsHidden())
    textView->RefreshTitleArea();
  else if (tree)
    tree->RefreshTitleArea();
}

// ---- Related topics and examples ----

namespace {

void RelatedKeyAction(const SoftKey*, int32_t) { OpenRelatedChooser(); }
void ExamplesKeyAction(const SoftKey*, int32_t) { OpenExampleChooser(); }
void SearchKeyAction(const SoftKey*, int32_t) { OpenSearchForm(); }

}  // namespace

void CHelp::InsertExample(int32_t topic, int32_t n) {
  // Copied because Example answers a pointer into a shared buffer. The copy also has to live until
  // OnText below has returned.
  const std::u16string example = Example(topic, n);
  Close();
  // Asked after the close, since the destructor has by then given the focus back to the window
  // that had it before the viewer. Asked earlier, it would name a window of the viewer.
  Cwindow* focus = gDesktop ? gDesktop->GetFocus(0) : nullptr;
  if (!focus || focus == gDesktop) {
    FlashUiError();
    return;
  }
  WindowEvent e = MakeTextEvent(example.c_str());
  focus->OnText(&e);
}

// ---- Installing ----

int32_t IsHelpViewerPart(const Cwindow* window) {
  // The null test matters: textView and tree can be null, and a null window would otherwise count
  // as a part.
  return window && g_viewer &&
         (window == g_viewer || window == g_viewer->textView || window == static_cast<Cwindow*>(g_viewer->tree));
}

void InstallHelpViewer() {
  // The present set is fetched, changed and installed again, so that links set elsewhere are kept.
  // The forms' services below are handled the same way.
  UiLinks ui = GetUiLinks();
  ui.helpViewerOpen = [] { return g_viewer ? 1 : 0; };
  ui.openHelpViewer = [](int32_t topic) { CHelp::Open(topic); };
  InstallUiLinks(ui);
  FormServices forms = GetFormServices();
  forms.helpViewer = [] { return static_cast<Cwindow*>(g_viewer); };
  forms.isHelpViewerPart = IsHelpViewerPart;
  InstallFormServices(forms);
}

}  // namespace _help
