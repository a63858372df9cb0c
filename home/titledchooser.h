// The descriptions of the home screen's titled choosers whose rows come from callbacks.
#pragma once

#include "core/uishared/chooseitem.h"

namespace HomeScreen {

// A row whose text the callback gives.
inline TChooseItem TextRow(ChooseTextCallback text) {
  TChooseItem e;
  e.item = ITEM_TEXT;
  e.entryText = text;
  return e;
}

// A list with a title, its rows and their count from the callbacks.
inline TChooseItem TitledList(ChooseEntryCallback row, ChooseCountCallback count, ChooseTextCallback title) {
  TChooseItem d;
  d.item = ITEM_LIST | ITEM_HAS_TITLE;
  d.getEntry = row;
  d.getCount = count;
  d.text = title;
  return d;
}

}  // namespace HomeScreen
