#include "core/entry/entrylinks.h"

#include "core/memory.h"

namespace {
EntryLinks g_entryLinks;
}

EntryLineText::EntryLineText() : copy_(g_entryLinks.copyText ? g_entryLinks.copyText() : nullptr) {}

EntryLineText::~EntryLineText() { MemFree(copy_); }

const EntryLinks& GetEntryLinks() { return g_entryLinks; }

void InstallEntryLinks(const EntryLinks& links) { g_entryLinks = links; }
