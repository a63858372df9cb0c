/*
 * Keeps the one hook table that installer and engine share; a single pointer still null makes the
 * installed test false.
 */
#include "numbers/eqwnodehooks.h"

namespace {

EqwNodeHooks g_eqwNodeHooks;

}  // namespace

const EqwNodeHooks& GetEqwNodeHooks() { return g_eqwNodeHooks; }

EqwNodeHooks* MutableEqwNodeHooks() { return &g_eqwNodeHooks; }

bool EqwNodeHooksInstalled() {
  const EqwNodeHooks& h = g_eqwNodeHooks;
  return h.NewEqwInteger && h.NewEqwLeaf && h.NewEqwNode1 && h.NewEqwNode2 && h.ReleaseEqwNode;
}
