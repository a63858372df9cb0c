// The live-preview chooser of one display setting of the entry line: each move up or down sets
// the setting at once and the chooser is rebuilt around the new entry; a pick keeps the value and
// writes the settings file; cancelling restores it.
#pragma once

#include <cstdint>

struct TChooseItem;

constexpr int32_t PREVIEW_VALUE_COUNT = 7;
constexpr uint32_t PREVIEW_CHOOSER_FLAGS = 0x80000;

// The list the home screen hands in and how the entry line takes a previewed value.
struct LivePreview {
  const TChooseItem* list = nullptr;
  void (*setPreview)(int32_t value) = nullptr;
  int32_t index = 0;
  int32_t savedIndex = 0;
};
LivePreview& GetLivePreview();
// Position of value in the preview table 4, 1, 5, 3, 6, 7, 2; 0 when it is not there.
int32_t PreviewValueIndex(int32_t value);
// The per-turn callback that (re)builds the chooser.
void StartLivePreviewChooser(uintptr_t argument);
