// The four faces built from the system's font packages (ui/fonts/make_faces.py) and linked into
// the firmware's read-only data.
#pragma once

#include <cstddef>
#include <cstdint>

struct BuiltinFace {
  const unsigned char* bytes;
  size_t size;
};

// The data of face faceId (1-4); an empty record for any other id.
BuiltinFace GetBuiltinFace(int32_t faceId);
