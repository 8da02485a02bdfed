// OnxipBarcode: the patch-code and barcode units, their black-and-white
// images, the recognition requests (in this process or through the runner
// ZorqIpProcOnxa) and the binding of the barcode engine barreader.
#pragma once

#include "pipeline/include/OnxipRecords.h"
#include "plugins/OnxipBarcode/BarcodeResultList.h"

#include <cstddef>
#include <cstdint>

// ---- The image mapping of one recognition attempt.

struct MonoMapping {
    char name[64];
    void* handle;
    void* view;
    uint32_t size;
};

// Lists of codes: u32 size 40, i32 count, up to 32 one-byte codes.
struct CodeList {
    uint32_t size;
    int32_t count;
    uint8_t codes[32];
};
static_assert(sizeof(CodeList) == 40);

namespace Barcode {

// ---- Engine binding (EngineBinding.cpp).

// Binds barreader when the setup key is present: 0, 1793 (no key), 55
// (engine file missing), 60 (entry point missing).
int32_t LoadEnginePatchCode();
// Binds the engine and then, once, the optional two-dimensional library;
// returns the engine's status.
int32_t LoadEngineBarcode();
void UnloadEngine();
void UnloadEnginePT();
// The engine's 96-byte request (BAR_RECOG_PARAM) for one patch-code
// recognition, written to `param`: the packet's image, the patch-code type,
// the packet's direction and one code at most.
void PatchCodeEngineRequest(const OnxipPatchCodeCall& request, void* param);
// The engine calls, made under the engine lock. The engine's return code.
uint32_t CallRecog(const void* param, void* result);
uint32_t CallRecogEx(const void* param, void* result);
// The optional library's entry, or null when it is not bound.
typedef int32_t (*DetectBarcodePTProc)(const OnxipImageInfo* image2, const void* symbologies, const void* directions,
                                       const int32_t area[4], int32_t v1D009, int32_t v1D00A, int32_t v1D00B,
                                       BarcodeResultList** list, int32_t* remaining);
DetectBarcodePTProc DetectBarcodePT();
// The process-wide barcode tone curve (256 bytes), built once under the
// engine lock from the given values.
const uint8_t* ToneCurve(uint8_t shadow, uint8_t highlight, uint16_t gamma);
// Tells whether the engine is bound (tests of the binding's states).
bool EngineBound();

// ---- Images, requests and answers (MonoImages.cpp, Recognition.cpp).

int32_t CreateMonoImages(int32_t right, int32_t bottom, OnxipImageInfo* image1, const OnxipImageInfo* source,
                         OnxipImageInfo* image2, uint8_t want1, uint8_t want2, MonoMapping* mapping, int32_t top,
                         int32_t left);
void ReleaseMonoImages(OnxipImageInfo* image2, MonoMapping* mapping, OnxipImageInfo* image1);
int32_t BinarizeArea(const OnxipImageInfo* grey, OnxipImageInfo* target, int32_t threshold, int32_t top,
                     int32_t bottom, int32_t left, int32_t right);
// The pixel kernel of BinarizeArea: bits set where grey < threshold.
void BinarizeRows(const uint8_t* grey, int32_t greyStep, uint8_t* mono, int32_t monoStep, int32_t width,
                  int32_t height, int32_t threshold);
void ResultLog(const char* path, const char* format, ...) __attribute__((format(printf, 2, 3)));

int32_t ExchangePatchCode(uint32_t pipeline, int32_t* code);
int32_t ExchangeBarcode(BarcodeResultList** list, uint32_t pipeline, const OnxipBarcodeCall* request);
int32_t DetectBarcode1D(const OnxipBarcodeCall* request, BarcodeResultList** list, int32_t* remaining);

// The position (from 1) of the first one- and two-dimensional symbology in a
// list; 0 when none is listed.
void SymbologyPositions(const CodeList& list, uint8_t* p1, uint8_t* p2);

// Name tables of logs and the result file (out-of-range values give "*").
const char* KindName(int32_t kind);
const char* DirectionName(int32_t direction);
const char* PatchCodeName(int32_t code);

// ---- Units (PatchCodeUnit.cpp, BarcodeUnit.cpp).

int32_t AreaToPixels(int32_t length, int32_t dpi, int32_t* nearValue, int32_t* farValue);
int32_t Process_PatchCode(uint32_t pipeline, uint32_t page, const OnxipIpunitEntry* unit,
                          const OnxipIpunitExtInfo* ext);
int32_t DetectPatchCode(uint32_t pipeline, int32_t threshold, int32_t direction, int32_t top, int32_t bottom,
                        int32_t left, int32_t right, int32_t offset, int32_t useRunner, int32_t* code,
                        const OnxipImageInfo* grey);
int32_t Process_Barcode(uint32_t pipeline, uint32_t page, const OnxipIpunitEntry* unit,
                        const OnxipIpunitExtInfo* ext);

}  // namespace Barcode

namespace OnxipBarcode {
// The descriptor's shutdown callback: unloads the optional library, then the engine.
int32_t Shutdown(OnxipIpunitInfo* info);
}

// ---- The runner exports (C calling convention).
#define ONXIP_BARCODE_EXPORT extern "C" __attribute__((visibility("default")))
ONXIP_BARCODE_EXPORT int32_t PatchCodeNotUseIpProc(uint32_t pipeline, const OnxipPatchCodeCall* request,
                                                   int32_t* code);
ONXIP_BARCODE_EXPORT int32_t BarcodeNotUseIpProc(uint32_t pipeline, const OnxipBarcodeCall* request, void** list);

// Status codes of the plug-in.
inline constexpr int32_t kBarcodeNoSetupKey = 1793;
inline constexpr int32_t kBarcodeEntryMissing = 60;
inline constexpr int32_t kBarcodeEngineFailure = 54;
inline constexpr int32_t kBarcodeMappingFailure = 152;
