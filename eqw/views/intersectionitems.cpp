/*
 * Turns menu item numbers into plotted relation indices, builds their labels, and carries out the
 * choices by storing an option word in the core state and then calling the redraw hook. The
 * intersection items leave out the traced relation, so label and action both go through
 * SkippingTraced and must keep doing so to agree on the relation. Texts go to the one shared
 * buffer, so a returned label lasts only until the next text is written there.
 */
#include "eqw/views/intersectionitems.h"

#include <string>

#include "core/calcstate.h"
#include "core/langtext.h"
#include "eqw/views/sharedtext.h"

namespace {

PlotSketchHooks g_sketchHooks;

void* Sketch() { return gCalcState ? gCalcState->plotSketch : nullptr; }

// 0 without a hook or a sketch, which makes RelationName refuse every index.
int32_t RelationCount() {
  return g_sketchHooks.relationCount && Sketch() ? g_sketchHooks.relationCount(Sketch()) : 0;
}

// The index as an unsigned number, so that the traced index none (−1) lies past every item.
uint32_t Unsigned(int32_t index) { return static_cast<uint32_t>(index); }

int32_t TracedRelation() { return gCalcState ? gCalcState->tracedRelation : -1; }

// The plotted relation of an item when the traced one is left out.
int32_t SkippingTraced(int32_t item) { return Unsigned(item) >= Unsigned(TracedRelation()) ? item + 1 : item; }

// "V" and the relation's digit; empty when the index names no plotted relation.
std::u16string RelationName(int32_t index) {
  // A negative index turns into a huge unsigned one, so this single comparison rejects both ends
  // of the range before the digit hook is called.
  if (Unsigned(index) >= Unsigned(RelationCount()) || !g_sketchHooks.relationDigit) return u"";
  int32_t digit = g_sketchHooks.relationDigit(Sketch(), index);
  return std::u16string(u"V") + static_cast<char16_t>(u'0' + digit % 10);
}

const char16_t* RelationText(int32_t index) {
  std::u16string name = RelationName(index);
  return name.empty() ? nullptr : SetSharedText(name);
}

void Redraw(int32_t withIntersections) {
  if (g_sketchHooks.redraw && Sketch()) g_sketchHooks.redraw(Sketch(), withIntersections);
}

}  // namespace

const PlotSketchHooks& GetPlotSketchHooks() { return g_sketchHooks; }
PlotSketchHooks* MutablePlotSketchHooks() { return &g_sketchHooks; }

// With relation 1 traced, items 0, 1 and 2 name relations 0, 2 and 3. With none traced (−1, the
// largest unsigned number) the items pass unchanged.
const char16_t* IntersectionItemText(int32_t item) { return RelationText(SkippingTraced(item)); }

const char16_t* RelationItemText(int32_t item) { return RelationText(item); }

const char16_t* IntersectionMenuTitle() {
  const char16_t* title = GetLangString(INTERSECTION_TITLE_TEXT);
  std::u16string text = title ? title : u"";
  std::u16string name = RelationName(TracedRelation());
  size_t mark = text.find(u'\u25C7');
  if (!name.empty() && mark != std::u16string::npos) text.replace(mark, 1, name);
  return SetSharedText(text);
}

void SetIntersectionOption(uint32_t word) {
  if (gCalcState) gCalcState->intersectionOption = word;
}

void ChooseIntersectionWith(int32_t item) {
  // With relation 1 traced, item 1 means relation 2 and stores 0x802. The word is stored before
  // the redraw, which is passed only the sketch and the flag.
  SetIntersectionOption(INTERSECTION_OPTION_WITH + static_cast<uint32_t>(SkippingTraced(item)));
  Redraw(1);
}

void ChooseIntersectionMode(int32_t item) {
  switch (item) {
    case 0: Redraw(0); break;
    case 1:
      SetIntersectionOption(INTERSECTION_OPTION_NONE);
      Redraw(1);
      break;
    case 2:
      SetIntersectionOption(INTERSECTION_OPTION_MODE);
      Redraw(1);
      break;
    default: break;
  }
}

// An unset hook counts as level 0 or no selection, so the count falls back to 5. Level 2 with a
// selection also gives 5.
int32_t PlotMenuItemCount(const void* menu) {
  uint8_t level = g_sketchHooks.menuLevel ? g_sketchHooks.menuLevel(menu) : 0;
  uint8_t selection = g_sketchHooks.selectionByte && Sketch() ? g_sketchHooks.selectionByte(Sketch()) : 0;
  return (level > 1 ? 6 : 5) - (selection ? 1 : 0);
}
