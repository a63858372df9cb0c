/*
 * Keeps the point marks as constant pixel tables and hands out pointers into them, so a caller
 * neither copies nor frees a mark.
 */
#include "ui/plotviews/statmarks.h"

namespace Grapher {

namespace {

constexpr uint16_t K = 0x0000, W = 0x7FFF, G = 0x7BDE;

// The second table puts G for K and K for W, except that the centre of shape 1 stays W.
constexpr uint16_t kMarks[2][7][9] = {
    {{K, K, K, K, W, K, K, K, K},
     {W, K, W, K, W, K, W, K, W},
     {W, K, W, K, K, K, W, K, W},
     {K, W, K, W, W, W, K, W, K},
     {K, W, K, W, K, W, K, W, K},
     {W, W, W, W, K, W, W, W, W},
     {K, K, K, K, K, K, K, K, K}},
    {{G, G, G, G, K, G, G, G, G},
     {K, G, K, G, W, G, K, G, K},
     {K, G, K, G, G, G, K, G, K},
     {G, K, G, K, K, K, G, K, G},
     {G, K, G, K, G, K, G, K, G},
     {K, K, K, K, G, K, K, K, K},
     {G, G, G, G, G, G, G, G, G}},
};

}  // namespace

const uint16_t* StatMark(int32_t shape, bool second) { return kMarks[second ? 1 : 0][shape]; }

}  // namespace Grapher
