// Text into windows: single glyphs through the clipping walk, and DrawText, which fits a string
// into a field (ellipsis, clip or stop), aligns it, paints its background, underline and strike
// and draws it glyph by glyph, or appends it to a writer instead of drawing.
#pragma once

#include <cstdint>

#include "core/textwriter.h"
#include "ui/fonts/fontengine.h"
#include "ui/gfx/bitmap.h"

// packed: colour in bits 16-31, a column limit in bits 0-8. The glyph's box starts at column
// x + left bearing and row baseline − top bearing; → x + the glyph's advance (x for a null glyph).
int32_t DrawGlyph(Cbitmap* window, const Glyph* glyph, int32_t x, int32_t baseline, uint32_t packed);
// → the x at which a following text would start, never beyond the field's right end. A text that
// nothing of the field shows draws nothing and answers x plus its width at the font-size setting
// (upright, regular). text may be null; with a writer no pixel changes.
int32_t DrawText(Cbitmap* window, const char16_t* text, int32_t x, int32_t y, uint32_t attributes, uint32_t colours,
                 Utf16TextWriter* writer = nullptr);

// The title text id with the current app's display name in place of its first "◇", the name cut
// to what fits in the window's title (size 3); a text without the mark comes back as it is, else
// the writer's text.
const char16_t* BuildViewTitle(Cbitmap* window, uint32_t textId, Utf16TextWriter* writer);

// The entry line's font: size 3 under its flag ENTRY_FONT_SMALL, 4 under ENTRY_FONT_LARGE, else the
// font-size setting; the line's top is desktop height − line height − 22 and it is line height + 1
// tall.
constexpr uint32_t ENTRY_FONT_SMALL = 0x8000;
constexpr uint32_t ENTRY_FONT_LARGE = 0x10000;
int32_t EntryLineFontSize(uint32_t entryLineFlags);
void EntryLineGeometry(uint32_t entryLineFlags, int32_t desktopHeight, int32_t* top, int32_t* height);
