#include "apps/graphing/sequence/sequenceviews.h"

namespace sequenceapp {

void EnableSequenceRows(int32_t, bool, bool) {}

void InstallSequenceViews() {}

}  // namespace sequenceapp
