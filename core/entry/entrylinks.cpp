/*
 * Holds one shared table; each install replaces it whole, null entries included.
 */
#include "core/entry/entrylinks.h"

namespace {
EntryLinks g_entryLinks;
}

const EntryLinks& GetEntryLinks() { return g_entryLinks; }

void InstallEntryLinks(const EntryLinks& links) { g_entryLinks = links; }
