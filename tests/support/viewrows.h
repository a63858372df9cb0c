// A view row as the core sees the current view: its app index, its view index, and whether it can
// restore its state (and so be resumed at the next start).
#pragma once

#include <cstdint>

#include "apps/framework/apprecord.h"

namespace testviews {

inline void RestoreNothing(const AppViewEntry*, const void*, uint32_t) {}

inline AppViewEntry Row(int32_t app, int32_t view, bool resumable) {
  AppViewEntry row{};
  row.appIndex = app;
  row.viewIndex = view;
  row.restoreHook = resumable ? RestoreNothing : nullptr;
  return row;
}

}  // namespace testviews
