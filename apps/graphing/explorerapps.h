// The three explorers (lines, sine and cosine, parabolas) put their start hooks, commands, default
// blocks and their Plot and Symbolic Setup rows into the framework's tables at start-up.
#pragma once

void InstallExplorerApps();
