// The monkey: seeded random input for the script player. Each event is a few script lines, so that
// any stretch of a run can be printed and played again as an ordinary script.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace devicefw_host {

class Monkey {
 public:
  explicit Monkey(uint64_t seed);
  // The script lines of the next event: a key (alone, in a Shift, Alpha or Shift+Alpha chord, or
  // held long), a tap, a drag or a long touch, and the virtual time that goes by after it.
  std::vector<std::string> Next();

 private:
  uint64_t Below(uint64_t n);  // uniform enough in 0..n-1
  uint64_t state_;
};

// The event the running monkey is at, for the report of a run that dies in it (a sanitizer report,
// a fatal signal): "monkey SEED event N". Set by the script player.
void MonkeyAt(uint64_t seed, uint64_t event);
void MonkeyDone();

}  // namespace devicefw_host
