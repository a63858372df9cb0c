#include "ui/windows/windowgone.h"

namespace {

// Constant-initialised, so listeners of static storage may register in any order.
WindowGoneListener* g_first = nullptr;

}  // namespace

WindowGoneListener::WindowGoneListener() : next_(g_first) {
  if (g_first) g_first->previous_ = this;
  g_first = this;
}

WindowGoneListener::WindowGoneListener(const WindowGoneListener&) : WindowGoneListener() {}

WindowGoneListener::~WindowGoneListener() {
  if (previous_) previous_->next_ = next_;
  else g_first = next_;
  if (next_) next_->previous_ = previous_;
}

void TellWindowGone(Cwindow* window) {
  if (!window) return;
  // The next one is taken before each call: a listener may stop listening while it hears (those
  // that start meanwhile sit at the front and have nothing to hear).
  for (WindowGoneListener* l = g_first; l;) {
    WindowGoneListener* next = l->next_;
    l->WindowGone(window);
    l = next;
  }
}
