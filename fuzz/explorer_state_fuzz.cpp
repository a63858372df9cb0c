// The explorers' state blocks as a file may hold them (any bytes), then keys, pointer gestures,
// the curve and the texts over them: nothing may overflow or read outside its tables.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "apps/graphing/linexplore/linexplore.h"
#include "apps/graphing/quadexplorer/quadexplorer.h"
#include "apps/graphing/trigexplorer/trigexplorer.h"

namespace {
// One counter serves both draws and runs on across inputs. Draw cycles through 0 to 19 and Draw14
// through 0 to 13, so levels come from a plain sequence and not from a random source.
int32_t g_draw = 0;
int32_t Draw() { return g_draw++ % 20; }
int32_t Draw14() { return g_draw++ % 14; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // At most 52 input bytes are copied; whatever a short input doesn't fill stays zero.
  uint8_t block[64] = {};
  if (size) std::memcpy(block, data, size < 52 ? size : 52);
  const uint8_t* keys = size > 52 ? data + 52 : data;
  // Only bytes past the first 52 are keys: 60 bytes give 8 keys. For shorter inputs the count is
  // 0, so the fallback pointer above is never read through.
  const size_t keyCount = size > 52 ? size - 52 : 0;
  int32_t term = 0, cursor = 0;

  linexapp::LinExpState l = linexapp::LoadLinExp(block);
  for (size_t i = 0; i < keyCount; ++i) linexapp::LinExpKeyAction(l, term, keys[i] % 96);
  linexapp::CheckLinExp(l);
  (void)linexapp::LinEquationText(l, term, u'.', nullptr, nullptr);
  for (int32_t x = -80; x < 160; x += 7) (void)linexapp::LineOffset(x, l.a, l.b);
  (void)linexapp::DragIntercept(l.a, l.b, int16_t(block[0] << 8 | block[1]), int16_t(block[2] << 8 | block[3]));
  (void)linexapp::RotatedSlope(l.a, int8_t(block[4]));

  // The same block is read again under this explorer's own layout, and the same keys are replayed
  // on it.
  trigex::TrigExpState t = trigex::LoadTrigExp(block);
  for (size_t i = 0; i < keyCount; ++i) trigex::TrigExpKeyAction(t, cursor, keys[i] % 96);
  trigex::CheckTrig(t);
  trigex::JudgeTrig(t);
  // Starts at -1, outside the 0 to 319 range, then steps 4, 9 and so on up to 319.
  for (int32_t x = -1; x < 320; x += 5) (void)trigex::TrigCurveY(x, t.a, t.b, t.c, t.d, t.sine);
  // Byte pairs are signed, high byte first: FF 9C is a move of -100. The braces capture the values
  // as they are just before the gesture.
  trigex::TrigDrag(t, {t.a, t.b, t.c, t.d}, int16_t(block[5] << 8 | block[6]), int16_t(block[7] << 8 | block[8]), 320);
  trigex::TrigTwoFinger(t, {t.a, t.b, t.c, t.d}, int16_t(block[9] << 8 | block[10]), int16_t(block[11] << 8 | block[12]));
  trigex::NextTrigLevel(t, cursor, Draw);

  quadexapp::QuadExpState q = quadexapp::LoadQuadExp(block);
  for (size_t i = 0; i < keyCount; ++i) quadexapp::QuadExpKeyAction(q, cursor, keys[i] % 96);
  quadexapp::CheckQuad(q);
  for (int32_t i = -80; i < 80; i += 3) (void)quadexapp::ParabolaRow(i, q.a, q.h, q.v);
  // Captured once, before the drag, so the pinch below also works from the values before the drag;
  // the trigonometric gestures above each take fresh ones.
  quadexapp::QuadDown down{q.a, q.h, q.v, -1};
  quadexapp::QuadDrag(q, down, int16_t(block[13] << 8 | block[14]), int16_t(block[15] << 8 | block[16]));
  quadexapp::QuadPinch(q, down, int16_t(block[17] << 8 | block[18]), int16_t(block[19] << 8 | block[20]));
  quadexapp::NextQuadLevel(q, cursor, Draw, Draw14);
  return 0;
}
