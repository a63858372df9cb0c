/*
 * Holds the one shared table of window-system hooks; its entries are null until
 * InstallGraphicsLinks replaces the whole table by copy.
 */
#include "language/cmds/graphicslinks.h"

namespace {
GraphicsLinks g_graphicsLinks;
}  // namespace

const GraphicsLinks& GetGraphicsLinks() { return g_graphicsLinks; }

void InstallGraphicsLinks(const GraphicsLinks& links) { g_graphicsLinks = links; }
