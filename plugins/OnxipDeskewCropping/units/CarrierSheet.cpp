// The carrier-sheet unit asks the carrier-sheet engine whether a page shows
// a carrier sheet and has it rebuild the page: the document cut out of one
// side (crop modes) or the front and back joined into one page (join modes,
// which pair the two pages of a sheet across the unit). Rebuilt pages are
// marked so that the crop units leave them alone.
#include "plugins/OnxipDeskewCropping/units/CarrierSheet.h"

#include "imaging/include/Tz4ImageInfo.h"
#include "pipeline/include/OnxLog.h"
#include "pipeline/include/OnxipCommon.h"
#include "platform/base/Errors.h"
#include "platform/base/GlobalMemory.h"
#include "platform/base/Paths.h"
#include "platform/base/Time.h"
#include "platform/config/Ini.h"
#include "platform/module/Module.h"
#include "plugins/OnxipDeskewCropping/PageFields.h"
#include "plugins/OnxipDeskewCropping/PluginState.h"
#include "plugins/OnxipDeskewCropping/SysDep.h"
#include "plugins/OnxipDeskewCropping/SysDepFolders.h"
#include "plugins/OnxipDeskewCropping/UnitParams.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/ToneTable.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

namespace CarrierSheet {

namespace {

using namespace onxdc;

constexpr const char* kFn = "CarrierSheet::Process";
constexpr uint32_t kPollMs = 10;
constexpr int32_t kEngineNoMemory = -1002;
constexpr int32_t kCarrierSheetEntryMissing = 60;
constexpr int32_t kCarrierRequired = 64;
constexpr int32_t kJobFileFailed = 1793;
constexpr int32_t kNoImage = 61;
constexpr int32_t kBadOrder = 35;
constexpr int32_t kCustomSize = 100;
constexpr uint32_t kDumpLevel = 0x4000000;

// carrierState values.
constexpr uint8_t kCarrierNone = 1, kCarrierJoined = 2, kCarrierCropped = 3, kCarrierFailed = 4;

constexpr CarrierModeRow kModes[] = {
    {-14, 2, 0},    {-13, 110, 0}, {-12, 0, 0},    {-11, 1, 0},   {-1, 99, 0},   {1, 99, 1},    {2, 19, 1},
    {3, 100, 1},    {11, 4, 1},    {12, 12, 1},    {13, 3, 1},    {14, 5, 1},    {15, 114, 1},  {16, 6, 1},
    {17, 115, 1},   {18, 111, 1},  {19, 7, 1},     {20, 112, 1},  {21, 117, 1},  {22, 8, 1},    {23, 116, 1},
    {24, 13, 1},    {25, 14, 1},   {26, 15, 1},    {27, 16, 1},   {28, 17, 1},   {29, 18, 1},   {30, 9, 1},
    {31, 10, 1},    {32, 11, 1},   {33, 113, 1},
};

// The model groups of the engine's tone and parameter choices.
constexpr const char* kGroupA[] = {"Vemor 6090", "Vemor 6140", "Vemor 7160", "Vemor 7180"};
constexpr const char* kGroupS[] = {"Pirno", "Hesko"};

// The engine's entries.
using IsCarrierSheetFn = int32_t (*)(const Tz4ImageInfo* image, int32_t* out1, int32_t* out2, const int32_t window[4],
                                     int32_t level, int32_t zero);
using ProcessImageFn = int32_t (*)(Tz4ImageInfo* result, void** resultHandle, int32_t* out, Tz4ImageInfo front,
                                   Tz4ImageInfo back, int32_t side, int32_t join, int32_t zero, int32_t options,
                                   int32_t* proc, const uint32_t* const* parameterSets, int32_t outWords[3]);

struct Engine {
    void* module = nullptr;
    IsCarrierSheetFn isCarrierSheet = nullptr;
    ProcessImageFn processImage = nullptr;
    char jobFile[SysDep::kFormatBufferSize] = {};
};
Engine g_engine;

int32_t ReadRecord(uint32_t page, uint32_t stream, OnxipPageInfo* record) {
    *record = OnxipPageInfo{};
    record->size = kOnxipPageInfoSize;
    return OnxipCommonGetPageData(page, record, stream, ONXIP_KIND_NONE, nullptr);
}

void StoreRecord(uint32_t page, uint32_t stream, const OnxipPageInfo& record) {
    OnxipCommonSetPageData(page, &record, stream, ONXIP_KIND_NONE, nullptr);
}

bool Contains(const char* text, const char* part) { return std::strstr(text, part) != nullptr; }

template <size_t N>
bool AnyOf(const char* text, const char* const (&names)[N], bool prefix) {
    for (const char* name : names)
        if (prefix ? std::strncmp(text, name, std::strlen(name)) == 0 : Contains(text, name)) return true;
    return false;
}

// The front and back gamma tables of the model's group.
void GammaTables(const char* model, uint8_t front[256], uint8_t back[256]) {
    const bool z = Contains(model, "Z");
    const bool a = !z && AnyOf(model, kGroupA, false);
    const bool g = !z && Contains(model, "Galet");
    const bool s = !z && !a && !g && AnyOf(model, kGroupS, true);
    int32_t fb = 5, fw = 230, bb = 5, bw = 240;
    if (z) {
        fw = 225;
    } else if (g) {
        fw = 240;
        bw = 235;
    } else if (s) {
        fw = 235;
        bb = 10;
    }
    gorbcrop::BuildCarrierGammaTable(fb, fw, front, 1.1);
    gorbcrop::BuildCarrierGammaTable(bb, bw, back, 1.1);
}

// The engine's two parameter sets of three values.
void ParameterSets(const char* model, int32_t proc, uint32_t set1[3], uint32_t set2[3]) {
    if (proc == 0) {
        const uint32_t a[3] = {17, 20, 185}, b[3] = {18, 20, 205};
        std::copy(a, a + 3, set1);
        std::copy(b, b + 3, set2);
        return;
    }
    set1[0] = 18;
    set2[0] = Contains(model, "Z") ? 15 : Contains(model, "Galet") ? 18 : 17;
    set1[1] = set2[1] = 0;
    set1[2] = set2[2] = 255;
}

// The engine descriptor of the page's image of a kind.
int32_t SetImageToTZ4I(int32_t kind, OnxipImageInfo* image, Tz4ImageInfo* desc, const OnxipPageInfo& record,
                       uint32_t stream) {
    *image = OnxipImageInfo{};
    image->size = kOnxipImageInfoSize;
    if (int32_t rc = OnxipCommonGetPageData(record.pageId, nullptr, stream, kind, image)) return rc;
    if (!image->data) {
        OnxLog(ONXLOG_ERROR, "%s page=0x%08X stream=%d kind=%d ec=0x%08X", "CarrierSheet::SetImageToTZ4I",
               record.pageId, static_cast<int>(stream), kind, kNoImage);
        return kNoImage;
    }
    const auto w = static_cast<int32_t>(image->width), h = static_cast<int32_t>(image->height);
    const auto stride = static_cast<int32_t>(image->bytesPerLine);
    *desc = Tz4ImageInfo{static_cast<uint8_t*>(image->data), image->bitsPerPixel, 0, w, h, stride, stride * h,
                         image->dpi, image->dpi, 0, 0, w - 1, h - 1};
    return 0;
}

int32_t CutOvsArea(Tz4ImageInfo* desc, int32_t sensorOffset) {
    const int32_t s = OnxipCommonConvertToPixel(sensorOffset, desc->resY);
    const int32_t h = OnxipCommonConvertToPixel(33500, desc->resY);
    if (s >= h) return kBadOrder;
    const int32_t oldHeight = desc->height;
    desc->data += static_cast<ptrdiff_t>(s) * desc->stride;
    desc->height = std::min(oldHeight - s, h);
    desc->size = desc->stride * desc->height;
    desc->bottom = desc->height - 1;
    OnxLog(kLogDetail, "ProcessCarrierSheetImage CutOvsArea [sensor_offset=%d cs_height=%d nHeight=%d:%d Cut=%d]", s,
           h, oldHeight, desc->height, oldHeight - h);
    return 0;
}

// The result's rows replace the page's image of its kind.
void ReplaceCarrierImage(OnxipImageInfo* pageImage, const Tz4ImageInfo& result, uint32_t page, uint32_t stream,
                         void* handle) {
    const uint32_t bytes = static_cast<uint32_t>(result.bitsPerPixel / 8);
    const uint32_t stride = bytes * static_cast<uint32_t>(result.width);
    const uint32_t size = stride * static_cast<uint32_t>(result.height);
    const int32_t kind = result.bitsPerPixel == 8 ? ONXIP_KIND_GRAY : ONXIP_KIND_COLOR;
    if (size < pageImage->dataSize) {
        for (int32_t y = 0; y < result.height; ++y)
            std::memmove(static_cast<uint8_t*>(pageImage->data) + static_cast<size_t>(y) * stride,
                         result.data + static_cast<size_t>(y) * result.stride, stride);
        if (handle) {
            plat::GlobalUnlock(handle);
            plat::GlobalFree(handle);
        } else {
            OnxipCommonFreeMem(result.data);
        }
    } else {
        OnxipCommonSetPageData(page, nullptr, stream, kind, ONXIP_IMAGE_FREE);
        for (int32_t y = 1; y < result.height; ++y)
            std::memmove(result.data + static_cast<size_t>(y) * stride,
                         result.data + static_cast<size_t>(y) * result.stride, stride);
        OnxipCommonRegistMem(result.data, size, handle);
        pageImage->data = result.data;
    }
    pageImage->bitsPerPixel = static_cast<uint8_t>(result.bitsPerPixel);
    pageImage->width = static_cast<uint32_t>(result.width);
    pageImage->height = static_cast<uint32_t>(result.height);
    pageImage->bytesPerLine = stride;
    pageImage->alignment = 1;
    pageImage->margin = 0;
    pageImage->dataSize = size;
    OnxipCommonSetPageData(page, nullptr, stream, kind, pageImage);
}

int32_t OnxipIsCarrierSheet(const OnxipPageInfo& record, int32_t* result, int32_t sensorOffset,
                            const OnxipIpunitExtInfo* ext) {
    *result = 0;
    OnxipImageInfo grey{};
    Tz4ImageInfo desc{};
    if (int32_t rc = SetImageToTZ4I(ONXIP_KIND_GRAY, &grey, &desc, record, StreamOf(ext))) return rc;
    if (int32_t rc = LoadEngineCarrierSheet()) return rc;
    const int32_t res = std::max<int32_t>(desc.resY, 1);
    const int32_t height = desc.height * 254 / res, width = desc.width * 254 / res;
    const int32_t s = sensorOffset;
    const int32_t window[4] = {s / 10 + 15, std::min(height, s / 10 + 500), width > 2159 ? (width - 2159) / 2 : 0,
                               std::max(width, 2159)};
    OnxLog(ONXLOG_TRACE, "OnxipIsCarrierSheet Offset_Opt [sensor=%d:%d T=%d B=%d:%d L=%d:%d R=%d:%d]", s, s / 10,
           window[0], height, window[1], 0, window[2], width, window[3]);
    int32_t rc;
    {
        ScopedUnitLock lock(&CarrierEngineLock);
        OnxLog(ONXLOG_TRACE, "OnxipIsCarrierSheet tz4unite_isCarrierSheet2New start page=0x%08X", record.pageId);
        int32_t out1 = 0, out2 = 0;
        rc = g_engine.isCarrierSheet(&desc, &out1, &out2, window, 18, 0);
        OnxLog(ONXLOG_TRACE, "OnxipIsCarrierSheet tz4unite_isCarrierSheet2New end page=0x%08X rc=%d", record.pageId,
               rc);
    }
    if (rc == kEngineNoMemory) {
        OnxLog(ONXLOG_ERROR, "OnxipIsCarrierSheet tz4unite_isCarrierSheet2New rc=%d", rc);
        return ONXIP_ERR_NO_MEMORY;
    }
    *result = rc == 1 ? 1 : 0;
    return 0;
}

void Dump(const Tz4ImageInfo& d, const char* tag) {
    OnxLogImageRaw(kDumpLevel, static_cast<uint32_t>(d.height), static_cast<uint32_t>(d.width),
                   static_cast<uint32_t>(d.stride), static_cast<uint32_t>(d.bitsPerPixel),
                   static_cast<uint32_t>(d.resX), d.data, tag);
}

int32_t ProcessCarrierSheetImage(OnxipPageInfo* back, OnxipPageInfo* front, const CarrierModeRow& row,
                                 const char* model, const OnxipIpunitExtInfo* ext, const CarrierSheetJob& job,
                                 int32_t frontOffset, int32_t backOffset) {
    if (int32_t rc = LoadEngineCarrierSheet()) return rc;
    if (back && PageSide(*back) == 0) {
        if (front) return kBadOrder;
        std::swap(front, back);
    }
    if (front && PageSide(*front) == 1) {
        if (back) return kBadOrder;
        std::swap(front, back);
    }
    const uint32_t stream = StreamOf(ext);
    OnxipImageInfo frontImage{}, backImage{};
    Tz4ImageInfo frontDesc{}, backDesc{};
    if (front) {
        if (int32_t rc = SetImageToTZ4I(ONXIP_KIND_SOURCE, &frontImage, &frontDesc, *front, stream)) return rc;
        if (int32_t rc = CutOvsArea(&frontDesc, frontOffset)) return rc;
    }
    if (back) {
        if (int32_t rc = SetImageToTZ4I(ONXIP_KIND_SOURCE, &backImage, &backDesc, *back, stream)) return rc;
        if (int32_t rc = CutOvsArea(&backDesc, backOffset)) return rc;
    }
    uint8_t frontTable[256], backTable[256];
    GammaTables(model, frontTable, backTable);
    uint32_t set1[3], set2[3];
    ParameterSets(model, row.proc, set1, set2);
    const uint32_t* const sets[2] = {set1, set2};

    Tz4ImageInfo result{};
    void* handle = nullptr;
    int32_t proc = row.proc;
    int32_t rc;
    int32_t outWords[3] = {};
    {
        ScopedUnitLock lock(&CarrierEngineLock);
        const int32_t options = ((job.jobFlags >> 8) & 1) | ((job.jobFlags >> 8) & 2);
        const int32_t height = static_cast<int32_t>(job.customHeight), width = static_cast<int32_t>(job.customWidth);
        OnxLog(ONXLOG_TRACE, "ProcessCarrierSheetImage SetTz4unisetCfg proc=%d size=%d height=%d width=%d flags=0x%08X",
               row.proc, row.sizeCode, height, width, job.jobFlags);
        SetTz4unisetCfg(row.proc, row.sizeCode, height, width);
        int32_t out = 0;
        if (row.proc == 1 && front) {
            Dump(frontDesc, "cs-crop-fore");
            OnxLog(ONXLOG_TRACE, "ProcessCarrierSheetImage Process Crop-fore-start page=0x%08X", front->pageId);
            rc = g_engine.processImage(&result, &handle, &out, frontDesc, back ? backDesc : Tz4ImageInfo{}, 0, 0, 0,
                                       options, &proc, sets, outWords);
            OnxLog(ONXLOG_TRACE, "ProcessCarrierSheetImage Process Crop-fore-end page=0x%08X rc=%d", front->pageId, rc);
        } else if (row.proc == 1 && back) {
            Dump(backDesc, "cs-crop-back");
            OnxLog(ONXLOG_TRACE, "ProcessCarrierSheetImage Process Crop-back-start page=0x%08X", back->pageId);
            rc = g_engine.processImage(&result, &handle, &out, backDesc, backDesc, 1, 0, 0, options, &proc, sets,
                                       outWords);
            OnxLog(ONXLOG_TRACE, "ProcessCarrierSheetImage Process Crop-back-end page=0x%08X rc=%d", back->pageId, rc);
        } else if (row.proc == 1 || !front || !back) {
            OnxLog(ONXLOG_ERROR, "ProcessCarrierSheetImage both-pages-are-NULL");
            rc = 2000;
        } else {
            Dump(frontDesc, "cs-join-fore");
            Dump(backDesc, "cs-join-back");
            OnxLog(ONXLOG_TRACE, "ProcessCarrierSheetImage Process Join-start page=0x%08X-0x%08X", front->pageId,
                   back->pageId);
            rc = g_engine.processImage(&result, &handle, &out, frontDesc, backDesc, 1, 1, 0, options, &proc, sets,
                                       outWords);
            OnxLog(ONXLOG_TRACE, "ProcessCarrierSheetImage Process join-end page=0x%08X-0x%08X rc=%d", front->pageId,
                   back->pageId, rc);
        }
        if (rc == 0 && result.data && result.bitsPerPixel == 24) {
            if (row.proc == 1) {
                gorbcrop::ApplyToneTable(front ? frontTable : backTable, result.data, result.width, result.height,
                                         result.stride);
            } else {
                const gorbcrop::ToneSplit split{static_cast<uint8_t>(outWords[0] & 0xFF), outWords[1]};
                gorbcrop::ApplySplitToneTable(backTable, frontTable, split, result.data, result.width, result.height,
                                              result.stride);
            }
        }
    }
    if (rc != 0 || !result.data) {
        OnxLog(ONXLOG_ERROR, "ProcessCarrierSheetImage Process rc=%d", rc);
        for (OnxipPageInfo* r : {front, back}) {
            if (!r) continue;
            PageCarrierState(*r) = kCarrierFailed;
            PageCropState(*r) = kCropFailed;
            // The parked front of a join goes on; the page this thread
            // carries keeps its phase.
            if (row.proc == 0 && r->phase != ONXIP_PHASE_PROC) r->phase = ONXIP_PHASE_WAIT;
            StoreRecord(r->pageId, stream, *r);
        }
        return rc == kEngineNoMemory ? ONXIP_ERR_NO_MEMORY : 1;
    }
    Dump(result, "cs-result");
    OnxipPageInfo* target;
    if (proc == 1) {
        target = front ? front : back;
        OnxipImageInfo& image = front ? frontImage : backImage;
        ReplaceCarrierImage(&image, result, target->pageId, stream, handle);
        PageCarrierState(*target) = kCarrierCropped;
        PageCropState(*target) = kCropDone;
    } else {
        OnxipCommonSetPageData(front->pageId, nullptr, stream, ONXIP_KIND_SOURCE, ONXIP_IMAGE_FREE);
        ReplaceCarrierImage(&backImage, result, back->pageId, stream, handle);
        PageCarrierState(*front) = kCarrierJoined;
        PageCropState(*front) = kCropDone;
        front->phase = ONXIP_PHASE_GONE;
        StoreRecord(front->pageId, stream, *front);
        target = back;
        PageCarrierState(*back) = kCarrierJoined;
        PageCropState(*back) = kCropDone;
        back->twoTransfers = 1;
    }
    StoreRecord(target->pageId, stream, *target);
    OnxipCommonSetPageData(target->pageId, nullptr, stream, ONXIP_KIND_GRAY, ONXIP_IMAGE_FREE);
    return 0;
}

CarrierSheetJob ReadJob(uint32_t pl, const OnxipIpunitExtInfo* ext) {
    CarrierSheetJob job{};
    job.size = sizeof job;
    OnxipParamEntry entry{};
    entry.data = &job;
    OnxipCommonGetIpunitParam(pl, (ONXIP_PARAM_CROP_CS_JOB >> 12) & 0xFFF, ONXIP_PARAM_CROP_CS_JOB, &entry, ext);
    return job;
}

}  // namespace

const CarrierModeRow* FindCarrierMode(int32_t mode) {
    for (const CarrierModeRow& row : kModes)
        if (row.mode == mode) return &row;
    return nullptr;
}

const char* JobFilePath() { return g_engine.jobFile; }

int32_t LoadEngineCarrierSheet() {
    ScopedUnitLock lock(&CarrierEngineLock);
    Engine& e = g_engine;
    if (e.module && e.isCarrierSheet && e.processImage) return 0;
    if (!e.module) {
        const std::string path = SysDep::GetModuleDir() + "/CS/carrierip.dll";
        if (int32_t rc = SysDep::LoadLib(path.c_str(), &e.module)) return rc;
    }
    int32_t result = 0;
    const auto bind = [&](auto* fn, const char* name) {
        *fn = reinterpret_cast<std::remove_reference_t<decltype(*fn)>>(
            plat::GetProcAddress(static_cast<plat::HMODULE>(e.module), name));
        if (*fn || result) return;
        OnxLog(ONXLOG_ERROR, "LoadEngineCS %s=NULL LastError=0x%08X", name, plat::GetLastError());
        result = kCarrierSheetEntryMissing;
    };
    bind(&e.isCarrierSheet, "tz4unite_isCarrierSheet2New");
    bind(&e.processImage, "tz4unite_processCarrierSheetImageNew_StructureMode");
    const std::string temp = plat::GetTempPath();
    if (temp.empty()) OnxLog(ONXLOG_ERROR, "InitEngineCarrierSheet GetTempPath");
    // A temporary folder too long for the job file's path leaves the engine
    // unavailable.
    if (SysDep::FormatToBuffer(e.jobFile, "%stz4uniset.cfg", temp.c_str()) < 0 && result == 0) result = kCarrierSheetEntryMissing;
    OnxLog(ONXLOG_TRACE, "LoadEngineCarrierSheet cfg=%s", e.jobFile);
    if (result != 0) {
        plat::FreeLibrary(static_cast<plat::HMODULE>(e.module));
        e = Engine{};
    }
    return result;
}

int32_t SetTz4unisetCfg(int32_t proc, int32_t sizeCode, int32_t height, int32_t width) {
    const char* file = g_engine.jobFile;
    bool ok = true;
    char text[32];
    const auto write = [&](const char* section, const char* key, const char* value) {
        ok = plat::WritePrivateProfileStringA(section, key, value, file) && ok;
    };
    const int32_t size = sizeCode == kCustomSize ? 32771 : sizeCode;
    if (static_cast<int32_t>(plat::GetPrivateProfileIntA("TZ4UNISET", "PROC", -1, file)) != proc) {
        std::snprintf(text, sizeof text, "%d", proc);
        write("TZ4UNISET", "PROC", text);
    }
    if (static_cast<int32_t>(plat::GetPrivateProfileIntA("TZ4UNISET", "SIZE", -1, file)) != size) {
        std::snprintf(text, sizeof text, "%d", size);
        write("TZ4UNISET", "SIZE", text);
    }
    const int32_t count = static_cast<int32_t>(plat::GetPrivateProfileIntA("CUSTOMPAGESZ", "CPageCnt", 0, file));
    if (sizeCode == kCustomSize && count == 0) write("CUSTOMPAGESZ", "CPageCnt", "1");
    if (sizeCode != kCustomSize && count != 0) write("CUSTOMPAGESZ", "CPageCnt", "0");
    if (sizeCode == kCustomSize) {
        std::snprintf(text, sizeof text, "%d", height);
        write("CUSTOMPAGESZ", "CPageHeight_100", text);
        std::snprintf(text, sizeof text, "%d", width);
        write("CUSTOMPAGESZ", "CPageWidth_100", text);
        write("CUSTOMPAGESZ", "CPageName_100", "CustomSize1");
        write("CUSTOMPAGESZ", "CPageDisp_100", "1");
        write("CUSTOMPAGESZ", "CPageHeightMag_100", "2");
        write("CUSTOMPAGESZ", "CPageWidthMag_100", "2");
    }
    if (ok) return 0;
    OnxLog(ONXLOG_ERROR, "SetTz4unisetCfg file=\"%s\" LastError=%d", file, static_cast<int>(plat::GetLastError()));
    return kJobFileFailed;
}

int32_t Process(uint32_t pl, uint32_t page, const OnxipIpunitEntry* unit, const OnxipIpunitExtInfo* ext) {
    int32_t mode = ReadUnitParam(pl, ONXIP_PARAM_CROP_CS_MODE, ext);
    if (mode == 0) return 1;
    const CarrierModeRow* row = FindCarrierMode(mode);
    if (!row) {
        OnxLog(ONXLOG_ERROR, "%s cs_mode=%d", kFn, mode);
        return 1;
    }
    const uint32_t stream = StreamOf(ext);
    const uint32_t order = unit->order;
    OnxipPageInfo record{};
    if (int32_t rc = ReadRecord(page, stream, &record)) return rc;
    if (PageCarrierState(record) != 0) return 1;
    if (PageBackground(record) != kBackgroundWhite) {
        OnxLog(ONXLOG_ERROR, "%s page=0x%08X cs-mode=%d bg-color=%d", kFn, page, mode, PageBackground(record));
        mode = 0;
    }
    char model[kModelTextSize];
    ReadModelText(pl, ext, model);
    int32_t frontOffset = 0, backOffset = 0;
    if (PageCropState(record) == kCropToDo) {
        frontOffset = ReadDevParam(model, 1);
        backOffset = ReadDevParam(model, 2);
    }
    const int32_t ownOffset = PageSide(record) == 1 ? backOffset : frontOffset;
    const CarrierSheetJob job = mode != 0 ? ReadJob(pl, ext) : CarrierSheetJob{};

    int32_t seen = 0;
    const int32_t detected = OnxipIsCarrierSheet(record, &seen, ownOffset, ext);
    OnxLog(detected ? ONXLOG_ERROR : ONXLOG_TRACE, "%s IsCarrierSheet page=0x%08X ec=%d result=%d", kFn, page,
           detected, seen);
    PageCarrierState(record) = !seen ? kCarrierNone : mode >= 0 ? kCarrierCropped : kCarrierJoined;
    StoreRecord(page, stream, record);

    const bool pageAsks = (record.flags & 0xE) != 0;
    if (job.callback && (pageAsks || (job.jobFlags & 0x2))) {
        int32_t rc;
        {
            ScopedUnitLock lock(&CarrierJobLock);
            rc = job.callback(pl, page);
        }
        OnxLog(ONXLOG_TRACE, "%s cs_callback ec=0x%08X", kFn, static_cast<uint32_t>(rc));
        if (rc != 0) return rc;
    }
    if (detected != 0) return detected;
    if (!seen && (job.jobFlags & 0x1) && pageAsks) return kCarrierRequired;

    if (mode < 0 && PageSide(record) == 0) {
        if (PageStateFlags(record) & kStatePartnerMissing) return 1;
        const uint32_t partnerPage = PagePartner(record);
        OnxipPageInfo partner{};
        if (partnerPage) {
            if (int32_t rc = ReadRecord(partnerPage, stream, &partner)) {
                OnxLog(ONXLOG_ERROR, "%s pl=0x%08X page=0x%08X ec=0x%08X", kFn, pl, partnerPage,
                       static_cast<uint32_t>(rc));
            } else if (PageSide(partner) == 0 && partner.phase == ONXIP_PHASE_WAIT_NEXT) {
                if (PageCarrierState(partner) != kCarrierNone) PageCarrierState(partner) = kCarrierFailed;
                PageCropState(partner) = 0;
                partner.phase = ONXIP_PHASE_WAIT;
                PageOrderReached(partner) = order;
                StoreRecord(partnerPage, stream, partner);
            }
        }
        PageCarrierState(record) = seen ? kCarrierJoined : kCarrierNone;
        record.phase = ONXIP_PHASE_WAIT_NEXT;
        PageOrderReached(record) = order + 1;
        StoreRecord(page, stream, record);
        return 2;
    }
    if (mode < 0) {
        const uint32_t partnerPage = PagePartner(record);
        if (!partnerPage) return 0;
        OnxipPageInfo partner{};
        bool partnerCarrier = false;
        for (;;) {
            if (int32_t rc = ReadRecord(partnerPage, stream, &partner)) {
                OnxLog(ONXLOG_TRACE, "%s page=0x%08X pre-page=0x%08X ec=0x%08X", kFn, page, partnerPage,
                       static_cast<uint32_t>(rc));
                return 0;
            }
            if (PageSide(partner) != 0) {
                OnxLog(ONXLOG_WARNING, "%s page=0x%08X pre-page=0x%08X side=%d", kFn, page, partnerPage,
                       PageSide(partner));
                return 0;
            }
            if (PageCarrierState(partner) != 0 && PageOrderReached(partner) > order) {
                OnxLog(ONXLOG_TRACE, "%s page=0x%08X pre-page=0x%08X cs=%d", kFn, page, partnerPage,
                       PageCarrierState(partner));
                partnerCarrier = PageCarrierState(partner) == kCarrierJoined;
                break;
            }
            // A partner that finished elsewhere never reaches this unit.
            if (partner.phase >= ONXIP_PHASE_DONE) return 0;
            if (PageCarrierState(partner) != 0)
                OnxLog(ONXLOG_WARNING, "%s page=0x%08X pre-page=0x%08X order=0x%08X", kFn, page, partnerPage,
                       PageOrderReached(partner));
            plat::Sleep(kPollMs);
        }
        if (seen || partnerCarrier)
            return ProcessCarrierSheetImage(&record, &partner, *row, model, ext, job, frontOffset, backOffset);
        partner.phase = ONXIP_PHASE_WAIT;
        PageOrderReached(partner) = order + 1;
        StoreRecord(partnerPage, stream, partner);
        PageCarrierState(record) = kCarrierNone;
        StoreRecord(page, stream, record);
        return 0;
    }
    if (!seen || mode == 0) return 0;
    return ProcessCarrierSheetImage(nullptr, &record, *row, model, ext, job, ownOffset, ownOffset);
}

}  // namespace CarrierSheet

namespace onxdc::SysDep {

int32_t UnloadLib() {
    auto& e = CarrierSheet::g_engine;
    if (!e.module) return 0;
    e.isCarrierSheet = nullptr;
    e.processImage = nullptr;
    OnxLog(ONXLOG_TRACE, "%s handle=0x%p", "SysDep::UnloadLib", e.module);
    if (!plat::FreeLibrary(static_cast<plat::HMODULE>(e.module)))
        OnxLog(ONXLOG_ERROR, "%s handle=0x%p result=%d LastError=%u", "SysDep::UnloadLib", e.module, 0,
               static_cast<unsigned>(plat::GetLastError()));
    e.module = nullptr;
    return 0;
}

}  // namespace onxdc::SysDep
