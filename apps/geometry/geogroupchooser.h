// A two-level chooser of the Geometry app's entry lines: a titled list of groups, each opening
// the list of its entries. A picked entry goes to the pick callback; the groups go with the
// chooser when it closes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CChoose2;

namespace geometry {

struct GeoChooserGroup {
  uint32_t caption = 0;               // the group's text id
  std::vector<std::u16string> rows;   // what each entry shows
  std::vector<uint32_t> codes;        // one word per entry for the pick callback
};

// The chooser (closed by the callback when it types), the group and the entry chosen.
using GeoGroupPick = void (*)(CChoose2* chooser, const GeoChooserGroup& group, int32_t entry);
using GeoGroupClosed = void (*)();

// Opens above soft key softKey; null when it cannot. One chooser is open at a time.
CChoose2* GeoOpenGroupChooser(uint32_t title, std::vector<GeoChooserGroup> groups, int32_t softKey, GeoGroupPick pick,
                              GeoGroupClosed closed = nullptr);
// The groups and title of the chooser open now (for the tests); empty when none is.
const std::vector<GeoChooserGroup>& GeoOpenChooserGroups();
uint32_t GeoOpenChooserTitle();

}  // namespace geometry
