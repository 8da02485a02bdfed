// The capability objects by family: each family's source file keeps its
// static objects and answers for its own ids (null for any other id).
// FindCapabilityObject asks them in turn.
#pragma once

#include "modelsupport/tamorcap/caps/Capability.h"

namespace tamorcap {

// Transfer mechanism, compression, file format, JPEG quality, CCITT,
// undefined image size, job control, extended image information list.
CCapability* TransferCapability(TW_UINT16 capId);
// Brightness, contrast, threshold, highlight, shadow, gamma.
CCapability* ToneCapability(TW_UINT16 capId);
// Page sizes, frames, orientation, rotation and the scaling capabilities.
CCapability* GeometryCapability(TW_UINT16 capId);
// Automatic switches, blank pages, noise filter, overscan, filter, light source.
CCapability* ImageSwitchCapability(TW_UINT16 capId);
// Feeder, duplex and paper path.
CCapability* FeederCapability(TW_UINT16 capId);
// Transfer count, buffers, device state and the capability lists.
CCapability* DeviceCapability(TW_UINT16 capId);
// Printer and endorser.
CCapability* PrinterCapability(TW_UINT16 capId);
// Custom paper sizes, long page, length detection, background, carrier sheet.
CCapability* PaperSizeCapability(TW_UINT16 capId);
// The other custom capabilities (feeding, tone, cropping, device control).
CCapability* CustomCapability(TW_UINT16 capId);

// Reloads the carrier-sheet capability from the list SetupCapabilityTables
// chose (count, items, both indexes 0).
void ReloadCarrierSheetList();

}  // namespace tamorcap
