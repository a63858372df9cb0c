#include "ui/plotviews/graphicscommands.h"

#include "language/cmds/graphicslinks.h"
#include "ui/plotviews/drawmenu.h"
#include "ui/plotviews/grobtargets.h"
#include "ui/plotviews/pointarguments.h"

void InstallGraphicsCommandLinks() {
  GraphicsLinks links = GetGraphicsLinks();
  links.drawMenu = RunDrawMenuCommand;
  links.resolveGrob = ResolveGrobArgument;
  links.readPoint = ReadPointArgument;
  InstallGraphicsLinks(links);
}
