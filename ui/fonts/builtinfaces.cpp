/*
 * Embeds four font files in the read-only data when the program is assembled and returns the
 * address and length of each. Every face lies between a start and an end label, so its size
 * follows the file without a constant to maintain.
 */
#include "ui/fonts/builtinfaces.h"

// The build passes the folder of the faces; the object is rebuilt whenever one of them changes.
#define DEVICEFW_FACE(n, file)                                  \
  ".pushsection .rodata.devicefw_faces, \"a\"\n"                \
  ".balign 16\n"                                                \
  ".globl devicefw_face" #n "\n"                                \
  ".hidden devicefw_face" #n "\n"                               \
  "devicefw_face" #n ":\n"                                      \
  ".incbin \"" DEVICEFW_FACES_DIR "/" file "\"\n"               \
  ".globl devicefw_face" #n "_end\n"                            \
  ".hidden devicefw_face" #n "_end\n"                           \
  "devicefw_face" #n "_end:\n"                                  \
  ".popsection\n"

// The label names must match the declarations below, whose C linkage keeps them unmangled. Each
// block restores the previous section, so code that follows is not placed among the fonts.
asm(DEVICEFW_FACE(1, "face1-sans.ttf") DEVICEFW_FACE(2, "face2-sans-bold.ttf") DEVICEFW_FACE(3, "face3-mono.ttf")
        DEVICEFW_FACE(4, "face4-mini.bdf"));

extern "C" {
// Declared as arrays so that the name itself is the label's address; a pointer would take the
// font's first bytes for an address.
extern const unsigned char devicefw_face1[], devicefw_face1_end[];
extern const unsigned char devicefw_face2[], devicefw_face2_end[];
extern const unsigned char devicefw_face3[], devicefw_face3_end[];
extern const unsigned char devicefw_face4[], devicefw_face4_end[];
}

BuiltinFace GetBuiltinFace(int32_t faceId) {
  switch (faceId) {
    case 1: return {devicefw_face1, size_t(devicefw_face1_end - devicefw_face1)};
    case 2: return {devicefw_face2, size_t(devicefw_face2_end - devicefw_face2)};
    case 3: return {devicefw_face3, size_t(devicefw_face3_end - devicefw_face3)};
    case 4: return {devicefw_face4, size_t(devicefw_face4_end - devicefw_face4)};
    default: return {nullptr, 0};
  }
}
