// The three words a view window reports to its view's query, so that the view comes back where it
// was (the equation list: its entry, cell and scroll).
#pragma once

#include <cstdint>

class ViewWordsSource {
 public:
  virtual void ViewWords(uint32_t (&words)[3]) const = 0;

 protected:
  ~ViewWordsSource() = default;
};
