// The detailed settings window's paper-size and area fields: the custom
// paper sizes, the scanning area and the barcode region within their
// valid ranges and units. Not built yet: each leaves its fields as the
// items' handlers show them.
#include "gui/twsourcegui/mainwindow/AddHookMode.h"

void AddHookMode::RefreshScanningAreaField() {}
void AddHookMode::RefreshCustomPaperSize() {}
void AddHookMode::RefreshCarrierCustomPaperSize() {}
void AddHookMode::ShowScanningAreaFrame() {}
void AddHookMode::RefreshScanningArea() {}
void AddHookMode::RefreshBarcodeArea() {}
void AddHookMode::RefreshBarcodeAreaField() {}
