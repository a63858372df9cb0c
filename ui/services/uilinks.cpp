/*
 * Keeps one link table; an install replaces all its entries.
 */
#include "ui/services/uilinks.h"

namespace {
UiLinks g_links;
}

const UiLinks& GetUiLinks() { return g_links; }
void InstallUiLinks(const UiLinks& links) { g_links = links; }
