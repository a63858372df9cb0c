/*
 * Converts exam configurations and exam blocks between structs and fixed byte images, and answers
 * from the core's block images whether a feature is locked. The codecs go field by field through
 * small little-endian helpers, so an image depends on neither the struct's padding nor the host's
 * byte order. The queries read the images in place, without decoding a whole block, and treat a
 * missing core object as no exam.
 */
#include "core/exammode.h"

#include "core/calcstate.h"
#include "core/testmode.h"

static_assert(sizeof(ExamConfig) == EXAM_CONFIG_BYTES, "a configuration is one 216-byte record");
static_assert(EXAM_CONFIG_ZERO + 1 == EXAM_CONFIG_BYTES);
static_assert(EXAM_CONFIG_BITMAP + EXAM_BITMAP_BYTES == EXAM_CONFIG_PASSWORD);
static_assert(EXAM_CONFIG_PASSWORD + 2 * EXAM_PASSWORD_UNITS == EXAM_CONFIG_DURATION);
// The core object's array size is defined separately from the image size used here; the queries
// index that array with the image offsets, so both must agree.
static_assert(EXAM_BLOCK_IMAGE_BYTES == EXAM_BLOCK_BYTES, "the core object holds the block image");
static_assert(EXAM_BLOCK_PASSWORD + 2 * EXAM_PASSWORD_UNITS == EXAM_BLOCK_BITMAP);
static_assert(EXAM_BLOCK_BITMAP + EXAM_BITMAP_BYTES == EXAM_BLOCK_RESERVED);
static_assert(EXAM_BLOCK_RESERVED + 4 == EXAM_BLOCK_IMAGE_BYTES);

namespace {

void Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void Put64(uint8_t* p, uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Get32(const uint8_t* p) {
  // The top byte is widened before its shift, since a promoted int would take a byte of 0x80 or
  // more into its sign bit.
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint64_t Get64(const uint8_t* p) {
  uint64_t v = 0;
  // Runs from the highest byte down, so p[0] ends lowest: bytes 1, 2 and six zeros give 0x0201, or
  // 513.
  for (int i = 7; i >= 0; --i) v = v << 8 | p[i];
  return v;
}

// The last unit is written as 0 whatever the source holds, so the text in the image is always
// terminated. With n = 32, that is bytes 62 and 63 of the field.
void PutUnits(uint8_t* p, const char16_t* units, size_t n) {
  for (size_t i = 0; i < n; ++i) Put16(p + 2 * i, i + 1 == n ? 0 : units[i]);
}
// Forces the terminator again on reading, so an image whose last unit is not 0 still yields a
// terminated string.
void GetUnits(const uint8_t* p, char16_t* units, size_t n) {
  for (size_t i = 0; i < n; ++i) units[i] = i + 1 == n ? 0 : Get16(p + 2 * i);
}
void PutBitmap(uint8_t* p, const uint32_t* words) {
  for (size_t i = 0; i < EXAM_BITMAP_WORDS; ++i) Put32(p + 4 * i, words[i]);
}
void GetBitmap(const uint8_t* p, uint32_t* words) {
  for (size_t i = 0; i < EXAM_BITMAP_WORDS; ++i) words[i] = Get32(p + 4 * i);
}

}  // namespace

// Writes all 216 bytes, so the caller need not clear the image first.
void EncodeExamConfig(const ExamConfig& config, uint8_t* image) {
  PutUnits(image + EXAM_CONFIG_NAME, config.name, EXAM_NAME_UNITS);
  PutBitmap(image + EXAM_CONFIG_BITMAP, config.bitmap);
  PutUnits(image + EXAM_CONFIG_PASSWORD, config.password, EXAM_PASSWORD_UNITS);
  Put16(image + EXAM_CONFIG_DURATION, config.duration);
  image[EXAM_CONFIG_OPTIONS] = config.options;
  image[EXAM_CONFIG_ZERO] = 0;
}

void DecodeExamConfig(const uint8_t* image, ExamConfig* config) {
  GetUnits(image + EXAM_CONFIG_NAME, config->name, EXAM_NAME_UNITS);
  GetBitmap(image + EXAM_CONFIG_BITMAP, config->bitmap);
  GetUnits(image + EXAM_CONFIG_PASSWORD, config->password, EXAM_PASSWORD_UNITS);
  config->duration = Get16(image + EXAM_CONFIG_DURATION);
  config->options = image[EXAM_CONFIG_OPTIONS];
  config->zero = 0;
}

void EncodeExamBlock(const ExamBlock& block, uint8_t* image) {
  image[EXAM_BLOCK_IN_FORCE] = block.inForce;
  image[EXAM_BLOCK_OPTIONS] = block.options;
  // The reserved bytes, 2 to 7 here and 172 to 175 below, are carried over unchanged, so decoding
  // and encoding a block gives back the same image.
  for (int i = 0; i < 6; ++i) image[2 + i] = block.reserved[i];
  Put64(image + EXAM_BLOCK_END_TIME, block.endTime);
  Put64(image + EXAM_BLOCK_SECOND_TIME, block.secondTime);
  // The block's password field is copied as it stands: its last unit is kept.
  for (size_t i = 0; i < EXAM_PASSWORD_UNITS; ++i) Put16(image + EXAM_BLOCK_PASSWORD + 2 * i, block.password[i]);
  PutBitmap(image + EXAM_BLOCK_BITMAP, block.bitmap);
  for (int i = 0; i < 4; ++i) image[EXAM_BLOCK_RESERVED + i] = block.reserved2[i];
}

void DecodeExamBlock(const uint8_t* image, ExamBlock* block) {
  block->inForce = image[EXAM_BLOCK_IN_FORCE];
  block->options = image[EXAM_BLOCK_OPTIONS];
  for (int i = 0; i < 6; ++i) block->reserved[i] = image[2 + i];
  block->endTime = Get64(image + EXAM_BLOCK_END_TIME);
  block->secondTime = Get64(image + EXAM_BLOCK_SECOND_TIME);
  for (size_t i = 0; i < EXAM_PASSWORD_UNITS; ++i) block->password[i] = Get16(image + EXAM_BLOCK_PASSWORD + 2 * i);
  GetBitmap(image + EXAM_BLOCK_BITMAP, block->bitmap);
  for (int i = 0; i < 4; ++i) block->reserved2[i] = image[EXAM_BLOCK_RESERVED + i];
}

uint64_t ExamBlockEndTime(const uint8_t* image) { return Get64(image + EXAM_BLOCK_END_TIME); }
void SetExamBlockEndTime(uint8_t* image, uint64_t seconds) { Put64(image + EXAM_BLOCK_END_TIME, seconds); }

int32_t ExamConfigBit(const uint8_t* block, uint32_t n) {
  // Feature numbers past the bitmap name nothing an exam can lock.
  if (!block || n >= EXAM_FEATURE_BITS) return 0;
  // Bit 0 is the lowest bit of the first word. For n = 40 the word is number 1, at bytes 92 to 95,
  // and the bit is 8, which is the low bit of byte 93.
  return (Get32(block + EXAM_BLOCK_BITMAP + 4 * (n / 32)) >> (n % 32)) & 1;
}

int32_t IsDisabledByExamMode(uint32_t n) {
  if (!gCalcState || n >= EXAM_FEATURE_BITS) return 0;
  const uint8_t* active = gCalcState->examBlock;
  const uint8_t* pending = gCalcState->pendingExamBlock;
  // ExamConfigBit does not look at the in-force byte, so it is tested here first: bits left in a
  // block that is out of force lock nothing.
  if (active[EXAM_BLOCK_IN_FORCE] && ExamConfigBit(active, n)) return 1;
  if (pending[EXAM_BLOCK_IN_FORCE] && ExamConfigBit(pending, n)) return 1;
  return 0;
}

int32_t PendingExamBlockInForce() { return gCalcState && gCalcState->pendingExamBlock[EXAM_BLOCK_IN_FORCE] ? 1 : 0; }

// The exam lock is checked first, so the adapter is not asked while I/O is locked. With no adapter
// check registered the answer is 0.
int32_t SendingAllowed() {
  if (IsDisabledByExamMode(EXAM_FEATURE_IO)) return 0;
  const auto check = ExamServices().checkLinkAdapter;
  return check && check() ? 1 : 0;
}
