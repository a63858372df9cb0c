/*
 * Holds the program's single transfer record; clearing stores 0 atomically.
 */
#include "ui/services/screentransfer.h"

namespace {
ScreenTransferState g_transfer;
}  // namespace

ScreenTransferState& CurrentScreenTransfer() { return g_transfer; }

void ClearScreenTransferByte() { g_transfer.active.store(0); }
