// Host controls of the font engine for tests: where a face's data comes from, and a fresh engine.
#pragma once

#include <cstdint>

// The host file that stands in for face faceId's data (1-4); null restores the built face.
// Takes effect when the face is next opened (after RestartFontEngine for a face already open).
void SetFontFilePath(int32_t faceId, const char* path);
// Tears the engine down and sets it up again: faces, cached glyphs, face data and every FontSpec
// are dropped.
void RestartFontEngine();
// Has the cache manager close every face and drop its sizes and glyphs, as it does under pressure;
// the next lookups reopen the faces from their data.
void CloseFontFaces();
// How often a face has been opened from its data since the program started.
int32_t FontFacesOpened();
