/*
 * Turns matrix values into file images and back. Loading reads the image, checks it, builds a new
 * matrix and unpacks the elements into it; saving packs head and elements into one heap blob,
 * writes it and frees it. Head words are assembled byte by byte, lowest first, so the layout does
 * not depend on the processor's byte order.
 */
#include "core/matrixfiles.h"

#include "core/memory.h"
#include "numbers/matrixvalues.h"

namespace {

uint32_t Get32(const uint8_t* b) {
  return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}
void Put32(uint8_t* b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[i] = uint8_t(v >> (8 * i));
}

CalcValue* EmptyMatrix() { return NewMatrixValue(MATRIX_SHAPE_MATRIX, 1, 1, 1, false); }

}  // namespace

CalcValue* MatrixFromFileImage(const Blob& image) {
  // The element loop below never compares its offsets with image.size, so it relies on this check
  // having passed.
  if (!MatrixImageValid(image.bytes, image.size)) return EmptyMatrix();
  const uint8_t* b = image.bytes;
  bool complex = (b[2] & MATRIX_IMAGE_COMPLEX_FLAG) != 0;
  uint32_t shape = Get32(b + 4), rows = Get32(b + 8), columns = Get32(b + 12);
  CalcValue* m = NewMatrixValue(shape, rows, columns, 0, complex);
  if (!m) return EmptyMatrix();
  MatrixValue* mv = AsMatrix(m);
  // The head's other type flags are kept; the count and the heap flag are the new value's.
  m->typeByte = uint8_t((b[2] & VALUE_FLAGS_MASK) | VALUE_HEAP_FLAG | MATRIX_IMAGE_TYPE);
  m->count = b[3];
  // A complex element takes two words: 2 rows by 3 columns give 12 words, 96 bytes after the head.
  // The product is formed in 64 bits so that it cannot wrap at 32.
  uint64_t words = uint64_t(rows) * columns * (complex ? 2 : 1);
  for (uint64_t i = 0; i < words; ++i) mv->elements[i] = PackedRealFromBytes(b + MATRIX_IMAGE_HEAD_BYTES + 8 * i);
  return m;
}

Blob MatrixFileImage(const CalcValue* m) {
  Blob blob{nullptr, 0};
  if (!m || ValueTypeOf(m) != VALUE_MATRIX) return blob;
  const MatrixValue* mv = AsMatrix(m);
  bool complex = MatrixIsComplex(m);
  uint64_t words = uint64_t(mv->rows) * mv->columns * (complex ? 2 : 1);
  uint64_t size = MATRIX_IMAGE_HEAD_BYTES + words * 8;
  // The blob's size field holds 32 bits; a larger image is refused, not cut short.
  if (size > UINT32_MAX) return blob;
  uint8_t head[MATRIX_IMAGE_HEAD_BYTES];
  head[0] = uint8_t(m->refCount);
  head[1] = uint8_t(m->refCount >> 8);
  head[2] = m->typeByte;
  head[3] = m->count;
  Put32(head + 4, mv->shape);
  Put32(head + 8, mv->rows);
  Put32(head + 12, mv->columns);
  if (!BlobFromBytes(&blob, head, MATRIX_IMAGE_HEAD_BYTES)) return blob;
  uint8_t* grown = static_cast<uint8_t*>(MemRealloc(blob.bytes, size_t(size)));
  if (!grown) {
    // The blob still holds the head alone here; freeing it means a caller gets a whole image or
    // none.
    BlobFree(&blob);
    return blob;
  }
  blob.bytes = grown;
  blob.size = uint32_t(size);
  for (uint64_t i = 0; i < words; ++i) PackedRealToBytes(mv->elements[i], grown + MATRIX_IMAGE_HEAD_BYTES + 8 * i);
  return blob;
}

CalcValue* LoadMatrixFile(uint32_t i) {
  Blob image = ReadMatrixFileImage(i);
  CalcValue* m = MatrixFromFileImage(image);
  BlobFree(&image);
  return m;
}

int32_t SaveMatrixFile(uint32_t i, const CalcValue* m) {
  Blob image = MatrixFileImage(m);
  if (!image.bytes) return -1;
  int32_t r = WriteMatrixFileImage(i, image);
  BlobFree(&image);
  return r;
}
