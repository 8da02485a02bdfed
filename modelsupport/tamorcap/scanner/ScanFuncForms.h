// The device-generation pieces of the command layer that every build of the
// support library brings in its own form: the page bytes of the automatic
// deskew and size-detection MODE SELECT pages (before the model's mask), and
// the capability-table setup after a model or compliance change.
#pragma once

#include "modelsupport/tamorcap/caps/ScannerTableEntry.h"

namespace tamorcap {

// Page bytes 6..11 of the deskew page from its arguments P1..P8.
void BuildAutoDeskewPage(const int a[8], BYTE p[6]);

// Page bytes 6..11 of the size-detection page from its arguments P1..P12.
void BuildAutoSizePage(const int b[12], const ScannerTableEntry& model, BYTE p[6]);

}  // namespace tamorcap
