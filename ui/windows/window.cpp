/*
 * Gives the windows of the bitmap tree their base behaviour: teardown, painting, event dispatch,
 * help, cancelling and flags. An event enters at HandleEvent, which picks the key, pointer or text
 * handler by type; the handler runs the window's hook around a built-in part that can pass the
 * event to the parent when the matching flag is set. Hooks are optional and tested for null before
 * use. Focus and redraw requests go through gDesktop, while help and soft keys are reached through
 * the links from GetUiLinks. Destruction depends on its order: covered pixels first, then
 * messages, focus links and buffers.
 */
#include "ui/windows/window.h"

#include "apps/framework/apprecord.h"
#include "core/calcstate.h"
#include "core/eventloop/corelinks.h"
#include "core/eventloop/messagequeue.h"
#include "core/exammode.h"
#include "core/keyboard/keystate.h"
#include "core/keyboard/touch.h"
#include "core/memory.h"
#include "core/programs/appinstance.h"
#include "core/textwriter.h"
#include "ui/display/desktop.h"
#include "ui/services/uilinks.h"
#include "ui/services/viewswitch.h"
#include "ui/windows/windowgone.h"

namespace {

constexpr uint32_t COLOUR_TEXT = 305;
constexpr uint32_t COLOUR_BACKGROUND = 307;

// A hook's two calls around the built-in handling: phase 1 may end it, phase 0 has the last word.
template <class Builtin>
int32_t AroundHook(Cwindow* w, WindowEventHook hook, WindowEvent* e, Builtin builtin) {
  // Any non-zero answer ends the handling, so phase 0 runs only when neither phase 1 nor the
  // built-in part took the event.
  if (hook && hook(w, e, 1)) return 1;
  if (builtin()) return 1;
  return hook && hook(w, e, 0) ? 1 : 0;
}

// Replaces every previous-focus link to `gone` in the tree under root by `replacement`.
void UnlinkPreviousFocus(Cbitmap* root, Cwindow* gone, Cwindow* replacement) {
  for (Cbitmap* c = root->firstChild; c; c = c->nextSibling) {
    if (Cwindow* w = AsWindow(c); w && w->previousFocus == gone) w->previousFocus = replacement;
    UnlinkPreviousFocus(c, gone, replacement);
  }
}

// The save-under pointer can also hold the value -1, which is no block and must not be freed.
bool IsSaveUnderBlock(const void* p) { return p && p != reinterpret_cast<void*>(intptr_t(-1)); }

}  // namespace

uint16_t GetThemeColor() { return DesktopThemeColour(COLOUR_BACKGROUND); }
uint16_t GetThemeTextColour() { return DesktopThemeColour(COLOUR_TEXT); }

Cwindow* AsWindow(Cbitmap* bitmap) { return dynamic_cast<Cwindow*>(bitmap); }

Cwindow::Cwindow(const BitmapTemplate& placement, uint32_t f) : Cbitmap(placement, f) {
  // The theme is asked only once the core state exists; a window made earlier gets white.
  backgroundColour = gCalcState ? GetThemeColor() : DESKTOP_WHITE;
  flags |= WINDOW_NO_TEXT;
}

Cwindow::Cwindow(Cbitmap* p, int32_t px, int32_t py, int32_t w, int32_t h) : Cbitmap(p, px, py, w, h) {
  backgroundColour = gCalcState ? GetThemeColor() : DESKTOP_WHITE;
  flags |= WINDOW_NO_TEXT;
}

Cwindow::~Cwindow() {
  // 1. The pixels beneath go back while the window still covers them.
  RestoreSaveUnder();
  // 2. Nothing queued, in flight or tracked may reach the window any more.
  if (gMessageQueue) {
    MessageQueue::VoidTarget(gMessageQueue, this);
    MessageQueue::RemoveModal(gMessageQueue, this);
  }
  TouchForget(this);
  // 3. The focus and every previous-focus link. The links are mended also when the window had the
  // focus: a hidden pop-up may still name it.
  if (gDesktop && gDesktop != this) {
    if (gDesktop->GetFocus(0) == this) {
      gDesktop->SetFocus(nullptr);
      if (gDesktop->focusWindow == this) {  // a refusing hook must not leave a dangling focus
        gDesktop->DropCaret();
        gDesktop->StopKeyRepeat();
        gDesktop->focusWindow = nullptr;
      }
    }
    // Links to this window inherit its own link, so the chain stays whole: if C points back to B
    // and B to A, deleting B makes C point to A.
    UnlinkPreviousFocus(gDesktop, this, previousFocus);
  }
  // Addresses kept outside the tree.
  TellWindowGone(this);
  // 4. and 5.
  if (flags & WINDOW_OWNS_BUFFER) MemFree(ownedBuffer);
  ownedBuffer = nullptr;
  if (IsSaveUnderBlock(saveUnder)) MemFree(saveUnder);
  saveUnder = nullptr;
}

void Cwindow::Hide() {
  // The focus is given up before the window is hidden, so that keys do not keep going to a window
  // nobody sees.
  if (gDesktop && gDesktop->GetFocus(0) == this) gDesktop->SetFocus(nullptr);
  Cbitmap::Hide();
}

int32_t Cwindow::OnFocus(int32_t gaining) { return CallFocusHook(this, this, gaining); }

int32_t Cwindow::GetTitle(char16_t* buffer, int32_t capacity) {
  if (buffer && capacity > 0) buffer[0] = 0;
  return 1;
}

int32_t Cwindow::ChildIndex(const Cbitmap* parent, const Cbitmap* window) {
  // Testing the parent first spares the walk through the siblings for a window that lives
  // elsewhere.
  if (!parent || !window || window->parent != parent) return -1;
  int32_t i = 0;
  for (const Cbitmap* c = parent->firstChild; c; c = c->nextSibling, ++i)
    if (c == window) return i;
  return -1;
}

int32_t Cwindow::GetHelpTopic() { return HELP_TOPIC_GENERAL; }

// Event types other than key, pointer and text answer 0, meaning not handled.
int32_t Cwindow::HandleEvent(QueueMessage* message) {
  WindowEvent* e = &message->event;
  if (e->type == EVENT_KEY) return OnKey(e);
  if (IsPointerEvent(e->type)) return OnPointer(e, 0);
  if (e->type == EVENT_TEXT) return OnText(e);
  return 0;
}

void Cwindow::Paint() {
  // A non-zero phase 1 replaces only the background fill; unlike the event hooks, phase 0 still
  // runs afterwards.
  if (!paintHook || !paintHook(this, 1)) {
    uint16_t c = GetThemeColor();
    DrawRect(0, 0, width, height, c, c);
  }
  if (paintHook) paintHook(this, 0);
}

int32_t Cwindow::PaintTree() {
  if (IsHidden()) return 0;
  Paint();
  // Children are painted from first to last after the window itself, so later siblings end up on
  // top. The walk ends at the first child that is not a window.
  for (Cbitmap* c = firstChild; c; c = c->nextSibling) {
    Cwindow* w = AsWindow(c);
    if (!w) break;
    if (!w->IsHidden()) w->PaintTree();
  }
  return 1;
}

int32_t Cwindow::OnPointer(WindowEvent* event, int32_t grabbed) {
  return AroundHook(this, pointerHook, event, [&] {
    Cwindow* p = AsWindow(parent);
    // The parent gets the same event through its own OnPointer, so its hook runs too and may pass
    // the event further up; the coordinates are not converted here.
    return (flags & WINDOW_PASS_POINTER) && p && p->OnPointer(event, grabbed);
  });
}

int32_t Cwindow::OnKey(WindowEvent* event) {
  return AroundHook(this, keyHook, event, [&] {
    uint8_t code = EventKeyCode(*event);
    const UiLinks& ui = GetUiLinks();
    // While a temporary soft key set is showing, ON and ESCAPE only close it: the key is consumed
    // here and does not reach the parent. The edit state is reset before the set is popped.
    if ((code == KEY_ON || code == KEY_ESCAPE) && ui.softKeysTemporary && ui.softKeysTemporary()) {
      if (ui.resetEntryEditState) ui.resetEntryEditState();
      if (ui.popSoftKeySet) ui.popSoftKeySet(1);
      return true;
    }
    if (code == KEY_HELP) {
      // Help is about the focused window, which may differ from this one when the key was passed
      // up from a child.
      Cwindow* focus = gDesktop ? gDesktop->GetFocus(0) : nullptr;
      ShowHelp(focus ? focus : this);
      return true;
    }
    Cwindow* p = AsWindow(parent);
    return (flags & WINDOW_PASS_KEYS) && p && p->OnKey(event);
  });
}

int32_t Cwindow::OnText(WindowEvent* event) {
  return AroundHook(this, textHook, event, [&] {
    Cwindow* p = AsWindow(parent);
    return (flags & WINDOW_PASS_TEXT) && p && p->OnText(event);
  });
}

int32_t Cwindow::InsertObject(void*) { return 0; }

int32_t Cwindow::Cancel(Cwindow* origin) {
  // The hook gets the window the cancel came from, not necessarily this one; answering 0 leaves
  // the default to run.
  if (cancelHook && cancelHook(origin)) return 1;
  return CancelToView();
}

int32_t Cwindow::CancelToView() {
  CalcState* core = gCalcState;
  if (!core) return 1;
  // Escape from an app's set-up view goes back to the view it sets up.
  static const char16_t* const VIEW_NAMES[3] = {u"Symb", u"Plot", u"Num"};
  const AppViewEntry* current = core->viewAction;
  if (current && current->appIndex != -1 && current->viewIndex >= APP_VIEW_SYMBOLIC_SETUP &&
      current->viewIndex <= APP_VIEW_NUM_SETUP && core->currentApp) {
    // Gives 0, 1 or 2 for the set-up views, which indexes both VIEW_NAMES and the app's own view
    // table.
    int32_t view = current->viewIndex - APP_VIEW_SYMBOLIC_SETUP;
    const AppRecord* record = core->currentApp->header.record;
    // A view without an open hook, or beyond the app's view count, cannot be returned to, so the
    // code falls through to home.
    if (record && record->views && uint32_t(view) < record->viewCount && record->views[view].openHook) {
      CalcState::RunAppAction(core, view, VIEW_NAMES[view]);
      // Answers 0 for the plot and numeric views although the action has run, so 0 does not mean
      // that nothing happened.
      return view == APP_VIEW_SYMBOLIC ? 1 : 0;
    }
  }
  // Otherwise home: the CAS home when it was the last one, unless the exam forbids the CAS.
  if (core->persistent.casFlag)
    ShowCasHome(core);
  else
    ShowHome(core);
  return 1;
}

void Cwindow::RefreshTitleArea() {}

int32_t Cwindow::BeginEdit(void*) { return 0; }

int32_t Cwindow::HasFlag(uint32_t mask) const { return (flags & mask) ? 1 : 0; }

void Cwindow::SetFlags(uint32_t mask, int32_t on) { flags = on ? flags | mask : flags & ~mask; }

// Answers 1 only when the flag really changed, which tells a caller whether it has something to
// undo: SaveUnder clears the hidden flag again only if it had set it.
int32_t Cwindow::ToggleFlags(uint32_t mask, int32_t wanted) {
  if (HasFlag(mask) == (wanted ? 1 : 0)) return 0;
  flags ^= mask;
  return 1;
}

// The list ends with a zero, and bit 0 belongs to its first flag: with three flags, bits 5 (binary
// 101) sets the first and third and clears the second.
void Cwindow::ApplyFlagList(const uint32_t* list, uint32_t bits) {
  for (; list && *list; ++list, bits >>= 1) {
    int32_t on = bits & 1;
    // Hiding goes through the virtual Hide so that the focus is given up too; showing only clears
    // the flag, without a repaint.
    if (*list != WINDOW_HIDDEN)
      SetFlags(*list, on);
    else if (on)
      Hide();
    else
      flags &= ~WINDOW_HIDDEN;
  }
}

uint32_t Cwindow::CollectFlagList(const uint32_t* list) const {
  uint32_t bits = 0;
  // The limit of 32 keeps the shift defined, since shifting a 32-bit word by 32 is not.
  for (uint32_t k = 0; list && *list && k < 32; ++list, ++k)
    if (flags & *list) bits |= 1u << k;
  return bits;
}

int32_t Cwindow::CallFocusHook(Cwindow* owner, Cwindow* window, int32_t flag) {
  // Without a hook the focus change is accepted.
  if (!owner || !owner->focusHook) return 1;
  return owner->focusHook(window, flag) ? 1 : 0;
}

int32_t Cwindow::GetTitleText(Cwindow* window, char16_t* buffer, int32_t capacity) {
  if (window->titleHook) return window->titleHook(window, buffer, capacity);
  return window->GetTitle(buffer, capacity);
}

void Cwindow::ShowHelp(Cwindow* window) {
  // The low bit tells the two uses of the word apart: topic 1257 is stored as 2515, and 2515 >> 1
  // gives 1257 back. A help function must therefore have an even address.
  if (window->help & 1) {
    OpenHelp(int32_t(window->help >> 1));
    return;
  }
  if (window->help) {
    auto function = reinterpret_cast<WindowHelpFunction>(window->help);
    // A function that answers 0 declined, and the window's own topic is opened instead.
    if (function(window)) return;
  }
  OpenHelp(window->GetHelpTopic());
}

void OpenHelp(int32_t topic) {
  const UiLinks& ui = GetUiLinks();
  CalcState* core = gCalcState;
  bool examRefuses = core && (ExamConfigBit(core->examBlock, EXAM_FEATURE_HELP) ||
                              ExamConfigBit(core->pendingExamBlock, EXAM_FEATURE_HELP));
  if (examRefuses || (ui.helpViewerOpen && ui.helpViewerOpen())) {
    FlashUiError();
    return;
  }
  if (ui.openHelpViewer) ui.openHelpViewer(topic);
}

void Cwindow::RestoreState(const WindowStateRecord& r, int32_t withFlags) {
  // Without flags, WINDOW_OWNS_BUFFER keeps its present value while ownedBuffer is still replaced
  // below, so the caller must keep the two in step.
  if (withFlags) flags = r.flags;
  focusHook = r.focusHook;
  titleHook = r.titleHook;
  help = r.help;
  paintHook = r.paintHook;
  stateWord = r.stateWord;
  pointerHook = r.pointerHook;
  keyHook = r.keyHook;
  textHook = r.textHook;
  previousFocus = r.previousFocus;
  // The previous pointer is overwritten, not freed; a buffer still needed or owned must be held in
  // a saved record.
  ownedBuffer = r.ownedBuffer;
}

Utf16TextWriter* Cwindow::TextWriter(Utf16TextWriter* writer) {
  // The buffer is allocated once and reused, so each new writer overwrites the text of the one
  // before. The ownership flag is set only when the allocation succeeded, and the destructor frees
  // by that flag.
  if (!ownedBuffer) {
    ownedBuffer = MemAlloc(TITLE_WRITER_UNITS * sizeof(char16_t));
    if (ownedBuffer) flags |= WINDOW_OWNS_BUFFER;
  }
  auto* text = static_cast<char16_t*>(ownedBuffer);
  if (!text) {  // no room: a writer that takes nothing
    static char16_t none[1];
    return &writer->Init(none, 1);
  }
  return &writer->Init(text, TITLE_WRITER_UNITS);
}

void Cwindow::update() { PaintTree(); }

int32_t Cwindow::CallHook(int32_t) { return 0; }

int32_t PaintWindowTreeNow(Cwindow* window) {
  if (!window || window->IsHidden()) return 0;
  window->RefreshTitleArea();
  // Only direct children are refreshed, and by their title area operation rather than Paint;
  // deeper levels are left to a child's own override.
  for (Cbitmap* c = window->firstChild; c; c = c->nextSibling) {
    Cwindow* w = AsWindow(c);
    if (!w) break;
    if (!w->IsHidden()) w->RefreshTitleArea();
  }
  // The refresh has just been done, so the desktop's pending clock and key requests are dropped.
  if (gDesktop) gDesktop->SetFlags(DESKTOP_CLOCK_REFRESH | DESKTOP_KEYS_REFRESH, 0);
  return 1;
}

int32_t TitleStripTap(const WindowEvent* event, int32_t windowX, int32_t windowY, int32_t stripX, int32_t stripY,
                      int32_t stripWidth) {
  if (!event || event->type != EVENT_TAP) return 0;
  int32_t x = EventX(*event), y = EventY(*event);
  // Both edges count as inside: a strip at y 0 takes taps from 0 to 20.
  if (x < stripX || x > stripX + stripWidth || y < stripY || y > stripY + TITLE_STRIP_HEIGHT) return 0;
  // For a strip at x 0 that is 320 wide, the status area begins at 320 - 39 = 281. The tap answers
  // 1 even when no link is installed to open the area.
  if (x >= stripX + stripWidth - TITLE_STATUS_WIDTH && GetUiLinks().openTitleDetailArea)
    GetUiLinks().openTitleDetailArea(windowX + stripX + stripWidth + 2, windowY + stripY);
  return 1;
}
