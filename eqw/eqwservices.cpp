/*
 * Points the number engine's node hooks at the integer compiler and the interval-tree builders,
 * then installs the menu, format and equation-list links. Nodes made through these hooks are
 * released with ReleaseIntervalTree.
 */
#include "eqw/eqwservices.h"

#include "eqw/build/intervalnode.h"
#include "eqw/views/eqw5formatlinks.h"
#include "eqw/views/equationlist.h"
#include "eqw/views/menuformulas.h"
#include "numbers/eqwnodehooks.h"

void InstallEqwServices() {
  EqwNodeHooks* hooks = MutableEqwNodeHooks();
  hooks->NewEqwInteger = CompileIntegerConstant;
  hooks->NewEqwLeaf = NewIntervalConst;
  hooks->NewEqwNode1 = NewIntervalOp1;
  hooks->NewEqwNode2 = NewIntervalOp2;
  hooks->ReleaseEqwNode = ReleaseIntervalTree;
  InstallMenuFormulas();
  InstallEqw5FormatMenuLinks();
  InstallEquationListLinks();
}
