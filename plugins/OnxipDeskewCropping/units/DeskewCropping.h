// The unit "Deskew-Crop" (ip code 0x002, order 0x12000): straightens and
// crops one page image at a time with one of the plug-in's two engines,
// writes the page's crop state and the over/under length applied, and maps
// engine results to unit results.
#pragma once

#include "pipeline/include/OnxipRecords.h"

#include <cstdint>

namespace DeskewCropping {

// The unit body: 0, 1 (nothing done, or an engine failure the settings do
// not report), 34, 51, a page-data error, or an engine-mapped error when
// CropErrorReport is 2.
int32_t Process(const OnxipIpunitExtInfo* ext, uint32_t pl, uint32_t page);

// The GorbCrop crop of one page (also the cropping-library path and the
// fixed-window cut after it); updates and stores the page record. The caller
// holds GorbCropLock.
int32_t CropPage(const OnxipIpunitExtInfo* ext, const char* model, uint32_t pl, uint32_t page,
                 OnxipPageInfo* record, int32_t cropMode, int32_t sensorOffset, int32_t secondOffset);

// The pair crop of the duplex unit: crops the front and the back page of
// a sheet with one geometry, updates and stores both records (phase,
// order position, crop state, error code). The caller holds GorbCropLock.
int32_t CropPageDuplex(OnxipPageInfo* frontRecord, const char* model, uint32_t pl, uint32_t frontPage,
                       uint32_t backPage, OnxipPageInfo* backRecord, int32_t cropMode, int32_t cropSides,
                       int32_t sensorOffset, const OnxipIpunitEntry* unit, const OnxipIpunitExtInfo* ext);

// The advanced engine's crop, fixed-window cut or torn-edge filling of one
// page; stores the page record when it changed it. No lock held.
int32_t AdvancedCropPage(uint32_t pl, OnxipPageInfo* record, int32_t cropMode, int32_t sensorOffset,
                         const OnxipIpunitExtInfo* ext);

}  // namespace DeskewCropping
