/*
 * Clears the font file path of each face, counted from 1, before restarting the font engine.
 */
#include "ui/uiglobals.h"

#include "ui/display/display.h"
#include "ui/fonts/fontengine.h"
#include "ui/fonts/fonthost.h"

void ResetUiGlobals() {
  ReleaseDisplay();
  for (int32_t face = 1; face <= FONT_FACE_COUNT; ++face) SetFontFilePath(face, nullptr);
  RestartFontEngine();
}
