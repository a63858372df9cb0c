// The plot gallery's "Save": the scene in view made into a new copy of the relation app, under a
// name the user typed, which then opens in its Plot view with the scene's relations and window.
#pragma once

#include <cstdint>

namespace implicitapp {

constexpr uint32_t TEXT_GALLERY_INVALID_NAME = 491;  // "Invalid input"
constexpr uint32_t TEXT_GALLERY_NAME_IN_USE = 1351;  // "Name already in use"
// The longest name: an app name that must also name a variable.
constexpr int32_t GALLERY_NAME_UNITS = 29;

// The message that refuses name for a new app (0 when it may be used).
uint32_t SceneAppNameRefusal(const char16_t* name);
// The current relation app copied under name (SaveAs), the copy current with scene loaded into
// it, then opened in its Plot view: 0. Else the message that refuses the name, nothing changed.
uint32_t SaveSceneAsApp(const char16_t* name, int32_t scene);

}  // namespace implicitapp
