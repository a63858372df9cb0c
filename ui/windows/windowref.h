// A weak reference to a window: the handle that some owner keeps while the window lives.
#pragma once

class Cwindow;

struct WindowRef {
  Cwindow* window = nullptr;
  void* handle = nullptr;
};

// The handle becomes null when it and the window are set and the window is the one given.
void ClearWindowRef(WindowRef* reference, const Cwindow* window);
