// Telling those who keep a window's address that it is gone. The window tree mends its own
// previous-focus links when a window is destroyed; an address kept anywhere else (a menu's owner,
// the loans saved by the entry line, a view's own window) is mended by its keeper, which listens.
#pragma once

class Cwindow;

// Listens for as long as it lives; copies listen on their own.
class WindowGoneListener {
 public:
  WindowGoneListener();
  WindowGoneListener(const WindowGoneListener&);
  WindowGoneListener& operator=(const WindowGoneListener&) { return *this; }
  virtual ~WindowGoneListener();

  // The window is being destroyed: its address must not be kept. Its own destructor has run;
  // only the address may be compared. No other listener may be destroyed from here.
  virtual void WindowGone(Cwindow* window) = 0;

 private:
  friend void TellWindowGone(Cwindow* window);
  WindowGoneListener* previous_ = nullptr;
  WindowGoneListener* next_ = nullptr;
};

// Called by the window's destructor: every listener hears of it once.
void TellWindowGone(Cwindow* window);

// A window's address that becomes null as the window is destroyed.
template <class T>
class WindowLink final : public WindowGoneListener {
 public:
  WindowLink(T* window = nullptr) : window_(window) {}  // NOLINT: stands in for a plain pointer
  WindowLink& operator=(T* window) {
    window_ = window;
    return *this;
  }
  WindowLink& operator=(const WindowLink& other) {
    window_ = other.window_;
    return *this;
  }
  WindowLink(const WindowLink& other) : WindowGoneListener(other), window_(other.window_) {}
  operator T*() const { return window_; }  // NOLINT
  T* operator->() const { return window_; }
  T* get() const { return window_; }

  void WindowGone(Cwindow* window) override {
    if (window_ && static_cast<Cwindow*>(window_) == window) window_ = nullptr;
  }

 private:
  T* window_;
};
