// The home matrices M0-M9 as files: the value image is the 16-byte head (value header, shape,
// rows, columns) and the packed elements in row order, real then imaginary for a complex matrix.
#pragma once

#include <cstdint>

#include "core/calcsettings.h"

struct CalcValue;

// A new matrix (count 0) from a valid image; an empty 1 × 1 matrix for anything else (a missing
// or empty file, a head whose size does not match, an element no real can hold). Null only when
// the heap is full.
CalcValue* MatrixFromFileImage(const Blob& image);
// The image of a matrix value, in a new heap blob; an empty blob when m is not a matrix or the
// heap is full.
Blob MatrixFileImage(const CalcValue* m);
// "Mi" read and rebuilt as above.
CalcValue* LoadMatrixFile(uint32_t i);
// Writes "Mi" from the matrix; 0, or −1 with the old file kept.
int32_t SaveMatrixFile(uint32_t i, const CalcValue* m);
