#include "ui/fonts/fontengine.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_CACHE_H

#include "core/calcstate.h"
#include "core/persistentblock.h"
#include "ui/fonts/builtinfaces.h"
#include "ui/fonts/fonthost.h"
#include "ui/fonts/textstyle.h"

namespace {

// Italic is a shear to the right by about 12.4 degrees, in 16.16 fixed point.
const FT_Matrix ITALIC_SHEAR = {0x10000, 14417, 0, 0x10000};
constexpr FT_UInt CACHE_FACES = 4;
constexpr FT_UInt CACHE_SIZES = 24;
constexpr FT_ULong CACHE_BYTES = 0x100000;
constexpr FT_UInt DOTS_PER_INCH = 72;

// A face's data: the built face in the read-only data, or a test's replacement file read whole at
// first use and kept, since the cache may close the face and open it again from the same bytes.
struct FaceData {
  const unsigned char* bytes;
  long size;
  bool owned;  // read from a file into the C heap
  bool tried;  // a file that could not be read is not tried again
};

struct FontEngine {
  FT_Library library;
  FTC_Manager manager;
  FTC_SBitCache sbitCache;
  Glyph lastGlyph;
  FTC_CMapCache cmapCache;
  FT_Face faces[FONT_FACE_COUNT];  // by face id − 1, as last looked up
};

FontEngine g_engine;
FaceData g_faceData[FONT_FACE_COUNT];
std::string g_pathOverride[FONT_FACE_COUNT];
FontSpec g_specs[FONT_SPEC_COUNT];  // a record with face id 0 is not made yet
int32_t g_facesOpened = 0;

FTC_FaceID FaceKey(int32_t faceId) { return reinterpret_cast<FTC_FaceID>(static_cast<uintptr_t>(faceId)); }

// A replacement file stands for read-only memory, so it comes from the C heap, not the firmware's.
bool LoadFaceData(int32_t faceId) {
  FaceData& d = g_faceData[faceId - 1];
  if (d.bytes) return true;
  if (d.tried) return false;
  d.tried = true;
  const std::string& path = g_pathOverride[faceId - 1];
  if (path.empty()) {
    BuiltinFace face = GetBuiltinFace(faceId);
    d.bytes = face.bytes;
    d.size = static_cast<long>(face.size);
    return d.bytes && d.size > 0;
  }
  FILE* fp = std::fopen(path.c_str(), "rb");
  if (!fp) return false;
  long size = -1;
  if (std::fseek(fp, 0, SEEK_END) == 0) size = std::ftell(fp);
  unsigned char* bytes = nullptr;
  if (size > 0 && std::fseek(fp, 0, SEEK_SET) == 0) {
    bytes = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(size)));
    if (bytes && std::fread(bytes, 1, static_cast<size_t>(size), fp) != static_cast<size_t>(size)) {
      std::free(bytes);
      bytes = nullptr;
    }
  }
  std::fclose(fp);
  if (!bytes) return false;
  d.bytes = bytes;
  d.size = size;
  d.owned = true;
  return true;
}

// The cache's face requester: opens face faceId from its data, with the italic shear set on it.
FT_Error RequestFontFace(FTC_FaceID faceKey, FT_Library library, FT_Pointer /*requestData*/, FT_Face* face) {
  auto faceId = static_cast<int32_t>(reinterpret_cast<uintptr_t>(faceKey));
  if (faceId < 1 || faceId > FONT_FACE_COUNT) return FT_Err_Invalid_Argument;
  if (!LoadFaceData(faceId)) return FT_Err_Cannot_Open_Resource;
  const FaceData& d = g_faceData[faceId - 1];
  FT_Error error = FT_New_Memory_Face(library, d.bytes, d.size, 0, face);
  if (error) return error;
  ++g_facesOpened;
  FT_Matrix shear = ITALIC_SHEAR;
  FT_Vector offset = {0, 0};
  FT_Set_Transform(*face, &shear, &offset);
  return 0;
}

// Stops at the first error; the lookups then find no cache and give no glyphs.
void InitFontEngine() {
  g_engine.library = nullptr;
  if (FT_Init_FreeType(&g_engine.library)) {
    g_engine.library = nullptr;
    return;
  }
  if (FTC_Manager_New(g_engine.library, CACHE_FACES, CACHE_SIZES, CACHE_BYTES, RequestFontFace, nullptr,
                      &g_engine.manager)) {
    g_engine.manager = nullptr;
    return;
  }
  if (FTC_CMapCache_New(g_engine.manager, &g_engine.cmapCache)) {
    g_engine.cmapCache = nullptr;
    return;
  }
  if (FTC_SBitCache_New(g_engine.manager, &g_engine.sbitCache)) g_engine.sbitCache = nullptr;
}

void TeardownFontEngine() {
  if (g_engine.manager) FTC_Manager_Done(g_engine.manager);
  if (g_engine.library) FT_Done_FreeType(g_engine.library);
  g_engine = FontEngine{};
  for (FaceData& d : g_faceData) {
    if (d.owned) std::free(const_cast<unsigned char*>(d.bytes));
    d = FaceData{};
  }
  std::memset(g_specs, 0, sizeof g_specs);
}

struct FontEngineSetUp {
  FontEngineSetUp() {
    InitFontEngine();
    std::atexit(TeardownFontEngine);
  }
};
FontEngineSetUp g_setUp;

int32_t FaceOfSpecIndex(int32_t index) {
  if (index == 0) return FACE_BITMAP;
  if (index < 8) return FACE_REGULAR;
  return index < 16 ? FACE_BOLD : FACE_MONO;
}

// Line height and ascent by pixel size: a fixed table, so that layout does not depend on the face.
void TableMetrics(int32_t pixelSize, uint8_t* lineHeight, uint8_t* ascent) {
  switch (pixelSize) {
    case 8: *lineHeight = 8, *ascent = 7; break;
    case 10: *lineHeight = 10, *ascent = 8; break;
    case 12: *lineHeight = 12, *ascent = 10; break;
    case 16: *lineHeight = 20, *ascent = 16; break;
    case 18: *lineHeight = 22, *ascent = 18; break;
    case 20: *lineHeight = 24, *ascent = 20; break;
    case 22: *lineHeight = 26, *ascent = 22; break;
    default: *lineHeight = 16, *ascent = 13; break;
  }
}

// Glyph index of character in charmap 0 of the face; 0 when the face lacks it or cannot be had.
FT_UInt CharIndex(int32_t faceId, char16_t character) {
  if (!g_engine.cmapCache) return 0;
  return FTC_CMapCache_Lookup(g_engine.cmapCache, FaceKey(faceId), 0, character);
}

void SetOutputs(const Glyph* glyph, int32_t* advance, int32_t* advance2, int32_t* top) {
  if (advance) *advance = glyph ? glyph->xadvance : 0;
  if (advance2) *advance2 = glyph ? glyph->xadvance : 0;
  if (top) *top = glyph ? glyph->top : 0;
}

}  // namespace

FontSpec* GetFontSpec(int32_t size, int32_t bold, int32_t mono) {
  // −1 is the font-size setting; a stored setting outside 0-7 must not reach past the table.
  if (size == -1) size = GetDefaultFontSize();
  if (size < 0) size = 0;
  if (size >= FONT_SIZE_COUNT) size = FONT_SIZE_COUNT - 1;
  int32_t index = mono ? size + 16 : bold ? size + 8 : size;
  FontSpec& spec = g_specs[index];
  if (spec.faceId == 0) {
    spec.faceId = FaceOfSpecIndex(index);
    spec.pixelSize = 8 + 2 * size;
  }
  if (!spec.loaded) {
    FT_Face face = nullptr;
    if (g_engine.manager && FTC_Manager_LookupFace(g_engine.manager, FaceKey(spec.faceId), &face) == 0) {
      g_engine.faces[spec.faceId - 1] = face;
      LoadFontMetrics(&spec);
    }
    spec.loaded = 1;
  }
  return &spec;
}

void LoadFontMetrics(FontSpec* spec) {
  if (!g_engine.manager) return;
  FTC_ScalerRec scaler{};
  scaler.face_id = FaceKey(spec->faceId);
  scaler.width = 0;
  scaler.height = static_cast<FT_UInt>(spec->pixelSize * 64);
  scaler.pixel = 0;
  scaler.x_res = DOTS_PER_INCH;
  scaler.y_res = DOTS_PER_INCH;
  FT_Size size = nullptr;
  if (FTC_Manager_LookupSize(g_engine.manager, &scaler, &size)) return;
  TableMetrics(spec->pixelSize, &spec->lineHeight, &spec->ascent);
  spec->maxAdvance = static_cast<uint8_t>(size->metrics.max_advance >> 6);
  spec->faceLineHeight = static_cast<uint8_t>(size->metrics.height >> 6);
  spec->glyphCount = static_cast<uint16_t>(size->face->num_glyphs);
}

int32_t GetLineHeight(int32_t size) { return GetFontSpec(size, 0, 0)->lineHeight; }

int32_t StyleFontHeight(uint32_t attributes) {
  return GetLineHeight(static_cast<int32_t>((attributes & TEXT_SIZE_MASK) >> TEXT_SIZE_SHIFT));
}

int32_t GetDefaultFontSize() {
  return gCalcState ? gCalcState->persistent.fontSize : DefaultPersistentBlock().fontSize;
}

const Glyph* LookupGlyph(const FontSpec* spec, char16_t character, int32_t italic) {
  if (!spec || !g_engine.sbitCache) return nullptr;
  FT_UInt index = CharIndex(spec->faceId, character);
  FTC_ImageTypeRec type{};
  type.face_id = FaceKey(spec->faceId);
  type.width = static_cast<FT_UInt>(spec->pixelSize);
  type.height = static_cast<FT_UInt>(spec->pixelSize);
  // Upright glyphs ignore the face's shear; the cache keeps the two kinds apart by these flags.
  type.flags = italic ? FT_LOAD_DEFAULT : FT_LOAD_IGNORE_TRANSFORM;
  FTC_SBit sbit = nullptr;
  if (FTC_SBitCache_Lookup(g_engine.sbitCache, &type, index, &sbit, nullptr) || !sbit) return nullptr;
  Glyph& g = g_engine.lastGlyph;
  g.width = sbit->width;
  g.height = sbit->height;
  g.left = sbit->left;
  g.top = sbit->top;
  g.format = sbit->format;
  g.pitch = sbit->pitch;
  g.xadvance = sbit->xadvance;
  g.yadvance = sbit->yadvance;
  g.buffer = sbit->buffer;
  return &g;
}

int32_t GetGlyphMetrics(const FontSpec* spec, char16_t character, int32_t italic, int32_t* advance, int32_t* advance2,
                        int32_t* top) {
  if (!spec || CharIndex(spec->faceId, character) == 0) {
    SetOutputs(nullptr, advance, advance2, top);
    return 0;
  }
  SetOutputs(LookupGlyph(spec, character, italic), advance, advance2, top);
  return 1;
}

void LookupFontGlyph(const FontSpec* spec, char16_t character, int32_t italic, int32_t* advance, int32_t* advance2,
                     int32_t* top) {
  SetOutputs(LookupGlyph(spec, character, italic), advance, advance2, top);
}

const Glyph* GetStyledGlyph(char16_t character, int32_t size, int32_t bold, int32_t italic, int32_t mono) {
  if (bold || mono) {
    const FontSpec* styled = GetFontSpec(size, bold, mono);
    if (CharIndex(styled->faceId, character)) return LookupGlyph(styled, character, italic);
  }
  return LookupGlyph(GetFontSpec(size, 0, 0), character, italic);
}

void GetGlyphWithFallback(char16_t character, int32_t size, int32_t bold, int32_t italic, int32_t mono,
                          int32_t* advance, int32_t* advance2, int32_t* top) {
  if (!GetGlyphMetrics(GetFontSpec(size, bold, mono), character, italic, advance, advance2, top))
    LookupFontGlyph(GetFontSpec(size, 0, 0), character, italic, advance, advance2, top);
}

int32_t RegularFaceHasGlyph(char16_t character) { return CharIndex(FACE_REGULAR, character) != 0 ? 1 : 0; }

void SetFontFilePath(int32_t faceId, const char* path) {
  if (faceId < 1 || faceId > FONT_FACE_COUNT) return;
  g_pathOverride[faceId - 1] = path ? path : "";
}

void CloseFontFaces() {
  if (g_engine.manager) FTC_Manager_Reset(g_engine.manager);
  for (FT_Face& face : g_engine.faces) face = nullptr;
}

int32_t FontFacesOpened() { return g_facesOpened; }

void RestartFontEngine() {
  TeardownFontEngine();
  InitFontEngine();
}
