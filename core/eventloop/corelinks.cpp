#include "core/eventloop/corelinks.h"

namespace {
CoreLinks g_links;
}

const CoreLinks& Links() { return g_links; }

void InstallCoreLinks(const CoreLinks& links) { g_links = links; }
