// Steps, step history and image files of an assisted scan.
#include "source/engine/AssistContext.h"

#include "platform/base/Errors.h"
#include "platform/base/GlobalMemory.h"
#include "platform/base/Paths.h"
#include "source/core/CustomVocabulary.h"
#include "source/engine/ExtImageInfo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace {

constexpr uint32_t kOk = 0;
constexpr uint32_t kBadEnvironment = plat::ERROR_BAD_ENVIRONMENT;
constexpr uint32_t kBadArgument = plat::ERROR_INVALID_PARAMETER;
constexpr uint32_t kNoMemory = plat::ERROR_NOT_ENOUGH_MEMORY;
constexpr uint32_t kNotSupported = plat::ERROR_NOT_SUPPORTED;
constexpr uint32_t kInternal = plat::ERROR_INTERNAL_ERROR;

constexpr TW_UINT16 kBackgroundThreshold = 0xA04E;
constexpr TW_UINT16 kCharacterWidth = 0xA002;
constexpr TW_UINT16 kFadingCompensation = 0xA003;

// The capabilities of each (kind, tab) row; 0 ends a row.
struct StepRow {
    int kind, tab;
    TW_UINT16 caps[2];
};
constexpr StepRow kStepRows[] = {
    {0, 0, {ICAP_BRIGHTNESS, ICAP_CONTRAST}},
    {1, 0, {ICAP_BRIGHTNESS, ICAP_CONTRAST}},
    {2, 0, {ICAP_EXT_TVQSENSITIVITY, kBackgroundThreshold}},
    {2, 1, {kCharacterWidth, kFadingCompensation}},
    {3, 0, {ICAP_BRIGHTNESS, ICAP_CONTRAST}},
    {4, 0, {ICAP_EXT_ATVQTHRESHOLD, 0}},
    {5, 0, {ICAP_BRIGHTNESS, ICAP_CONTRAST}},
    {6, 0, {ICAP_BRIGHTNESS, ICAP_CONTRAST}},
};

const StepRow* FindRow(int kind, int tab) {
    for (const StepRow& r : kStepRows)
        if (r.kind == kind && r.tab == tab) return &r;
    return nullptr;
}

// Swap pairs per chosen variant, applied in order; {-1,-1} ends a list.
constexpr int kSwaps9[9][6][2] = {
    {{4, 8}, {3, 7}, {1, 5}, {0, 4}, {-1, -1}},
    {{5, 8}, {4, 7}, {3, 6}, {2, 5}, {1, 4}, {0, 3}},
    {{5, 7}, {4, 6}, {2, 4}, {1, 3}, {-1, -1}},
    {{7, 8}, {6, 7}, {4, 5}, {3, 4}, {1, 2}, {0, 1}},
    {{-1, -1}},
    {{7, 6}, {8, 7}, {4, 3}, {5, 4}, {1, 0}, {2, 1}},
    {{4, 2}, {3, 1}, {6, 4}, {7, 5}, {-1, -1}},
    {{3, 0}, {4, 1}, {5, 2}, {6, 3}, {7, 4}, {8, 5}},
    {{4, 0}, {5, 1}, {7, 3}, {8, 4}, {-1, -1}},
};
constexpr int kSwaps3[3][2][2] = {{{1, 2}, {0, 1}}, {{-1, -1}}, {{1, 0}, {2, 1}}};

// Variants computed anew after a choice; -1 ends a list.
constexpr int kRecompute9[9][6] = {
    {0, 1, 2, 3, 6, -1}, {0, 1, 2, -1}, {0, 1, 2, 5, 8, -1}, {0, 3, 6, -1}, {-1},
    {2, 5, 8, -1},       {0, 3, 6, 7, 8, -1}, {6, 7, 8, -1}, {2, 5, 6, 7, 8, -1},
};
constexpr int kRecompute3[3][2] = {{0, -1}, {-1}, {2, -1}};

constexpr const char* kTempPrefixes[] = {"KVT", "KVL", "KVL", "KVA", "KVA", "KVA", "KVA", "KVA",
                                         "KVA", "KVA", "KVA", "KVA", "KVO"};
constexpr int kProfileBaseFile = 0;
constexpr int kPageFile = 1;
constexpr int kFirstVariantFile = 3;
constexpr int kUnadjustedFile = 12;

// A new empty file "<prefix>XXXX.tmp" in folder, as GetTempFileName makes.
bool MakeTempFile(const std::string& folder, const char* prefix, std::string* out) {
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 0x10000; ++attempt) {
        char name[32];
        std::snprintf(name, sizeof name, "%s%04X.tmp", prefix, (++counter + attempt) & 0xFFFF);
        const std::string path = plat::JoinPath(folder, name);
        if (std::FILE* f = std::fopen(path.c_str(), "wx")) {
            std::fclose(f);
            *out = path;
            return true;
        }
    }
    return false;
}

bool IsIntegerType(TW_UINT16 type) { return type <= TWTY_BOOL; }

// The inline value of an entry (at most 4 bytes), or fallback.
uint32_t InlineValue(const TW_EXTIMAGEINFO* record, TW_UINT16 id, uint32_t fallback) {
    const int i = FindExtImageInfo(id, record);
    if (i < 0 || record->Info[i].ReturnCode != TWRC_SUCCESS || IsExtImageInfoByHandle(record->Info[i]))
        return fallback;
    const TW_INFO& info = record->Info[i];
    const size_t bytes = TwainItemSize(info.ItemType);
    uint32_t v = static_cast<uint32_t>(info.Item);
    if (bytes == 1) v &= 0xFF;
    if (bytes == 2) v &= 0xFFFF;
    return v;
}

// The bytes of a by-handle entry; false when absent or failed. An entry of
// no items without a handle is an empty list.
bool HandleBytes(const TW_EXTIMAGEINFO* record, TW_UINT16 id, std::string* out) {
    const int i = FindExtImageInfo(id, record);
    if (i < 0) return false;
    const TW_INFO& info = record->Info[i];
    if (info.ReturnCode != TWRC_SUCCESS || !IsExtImageInfoByHandle(info)) return false;
    if (!info.Item) {
        out->clear();
        return info.NumItems == 0;
    }
    auto h = reinterpret_cast<plat::HGLOBAL>(info.Item);
    const void* p = plat::GlobalLock(h);
    if (!p) return false;
    out->assign(static_cast<const char*>(p), plat::GlobalSize(h));
    plat::GlobalUnlock(h);
    return true;
}

int Mirror(int kind, int v) { return kind == 4 ? 2 - v : 8 - v; }

}  // namespace

uint32_t TwainResultToWindowsError(TW_UINT16 rc, TW_UINT16 cc) {
    if (rc == TWRC_SUCCESS || rc == TWRC_XFERDONE) return kOk;
    switch (cc) {
        case TWCC_LOWMEMORY: return kNoMemory;
        case TWCC_CAPUNSUPPORTED: return kNotSupported;
        case TWCC_BADVALUE: return kBadArgument;
        default: return kInternal;
    }
}

int AssistStepValue(int level, TW_UINT16 capId) {
    if (capId == ICAP_BRIGHTNESS || capId == ICAP_CONTRAST)
        return static_cast<int>(std::trunc(std::pow(2.0, level + 1))) * 100 / 255;
    if (capId == ICAP_EXT_ATVQTHRESHOLD) return 2 * level * level;
    if (capId == ICAP_EXT_TVQSENSITIVITY || capId == kBackgroundThreshold) return level * level;
    return level;
}

AssistContext::~AssistContext() { Cleanup(); }

uint32_t AssistContext::Fail(uint32_t error) {
    if (error) assistError = error;
    return error;
}

uint32_t AssistContext::Init(AssistSourcePort* source, const std::string& tempFolder) {
    port = source;
    stepType = 0;
    stepLevel = 3;
    stepVariant = 4;
    history.clear();
    historyPos = -1;
    historyStart = 0;
    firstPage = true;
    const std::string folder = tempFolder.empty() ? plat::GetTempPath() : tempFolder;
    tempFiles.clear();
    for (const char* prefix : kTempPrefixes) {
        std::string path;
        if (!MakeTempFile(folder, prefix, &path)) return Fail(plat::ERROR_PATH_NOT_FOUND);
        tempFiles.push_back(path);
    }
    for (int i = 0; i < 9; ++i) variantFiles[i] = tempFiles[kFirstVariantFile + i];
    return kOk;
}

void AssistContext::FreeExtInfo() { clearExtImageInfo(&extInfo); }

TW_EXTIMAGEINFO* AssistContext::CopyPageExtInfo() {
    TW_EXTIMAGEINFO* copy = nullptr;
    if (extInfo) CopyExtImageInfo(extInfo, &copy);
    return copy;
}

uint32_t AssistContext::StorePage(uint32_t bytes, const void* data, const TW_IMAGEINFO& info, TW_EXTIMAGEINFO* ext,
                                  TW_UINT16 pendingCount, TW_UINT32 pendingEoj, const uint32_t values[3]) {
    if (tempFiles.size() != std::size(kTempPrefixes) || (!data && bytes)) {
        clearExtImageInfo(&ext);
        return Fail(kBadEnvironment);
    }
    {
        std::ofstream out(tempFiles[kPageFile], std::ios::binary | std::ios::trunc);
        if (!out || !out.write(static_cast<const char*>(data), bytes) || !out.flush()) {
            clearExtImageInfo(&ext);
            return Fail(plat::ERROR_WRITE_FAULT);
        }
    }
    imageInfo = info;
    pending.Count = pendingCount;
    pending.EOJ = pendingEoj;
    std::copy(values, values + 3, pageValues);
    FreeExtInfo();
    extInfo = ext;
    prepared = false;
    std::string camera;
    if (!HandleBytes(extInfo, TWEI_CAMERA, &camera)) return Fail(kInternal);
    camera = camera.c_str();  // up to the terminator
    if (camera.find("Front") != std::string::npos) side = 0;
    else if (camera.find("Rear") != std::string::npos) side = 1;
    else return Fail(kInternal);
    pagePath = tempFiles[kPageFile];
    lastPage = pendingCount == 0;
    return kOk;
}

void AssistContext::VariantOffset(int index, int* x, int* y) const {
    if (kind == 4) {
        *x = index - 1;
        *y = 0;
    } else {
        *x = index % 3 - 1;
        *y = index / 3 - 1;
    }
}

void AssistContext::BuildOutputImage(AS_OUTPUTIMAGE* out) const {
    std::memset(out, 0, sizeof *out);
    out->centreValue1 = centreX;
    out->centreValue2 = centreY;
    auto add = [&](int index) {
        int x = 0, y = 0;
        VariantOffset(index, &x, &y);
        out->offsets[out->count][0] = x;
        out->offsets[out->count][1] = y;
        ++out->count;
    };
    if (stepType == 0 || stepType == 1) {
        for (int i = 0; i < VariantCount(); ++i)
            if (i != CentreIndex()) add(i);
        out->includeCentre = stepType == 0 ? 1 : 0;
        return;
    }
    const int* list = kind == 4 ? kRecompute3[stepVariant] : kRecompute9[stepVariant];
    for (; *list >= 0; ++list) add(*list);
}

uint32_t AssistContext::DetermineKind(int forSide, int* outKind) {
    if (individual) {
        if (uint32_t e = port->SetCapValue(CAP_CAMERASIDE, forSide == 0 ? TWCS_TOP : TWCS_BOTTOM)) return e;
    }
    uint32_t pixel = 0;
    if (uint32_t e = port->GetCapValue(ICAP_PIXELTYPE, &pixel)) return e;
    if (pixel == TWPT_RGB) *outKind = 0;
    else if (pixel == TWPT_GRAY) *outKind = 1;
    else if (pixel == TWPT_BW) {
        uint32_t reduction = 0;
        if (uint32_t e = port->GetCapValue(ICAP_BITDEPTHREDUCTION, &reduction)) return e;
        switch (reduction) {
            case TWBR_DYNAMICTHRESHOLD: *outKind = 2; break;
            case TWBR_THRESHOLD: *outKind = 3; break;
            case 0x8002: *outKind = 4; break;
            case 0x8001: *outKind = 5; break;
            case TWBR_HALFTONE: case TWBR_CUSTHALFTONE: case TWBR_DIFFUSION:
            case 0x8101: case 0x8102: case 0x8103: *outKind = 6; break;
            default: return kNotSupported;
        }
    } else {
        return kNotSupported;
    }
    return kOk;
}

uint32_t AssistContext::DetermineAdjustable() {
    if (individual && side == 0) adjustable[1] = false;
    adjustable[side] = true;
    uint32_t result = kOk;
    if (individual) result = port->SetCapValue(CAP_CAMERASIDE, side == 0 ? TWCS_TOP : TWCS_BOTTOM);
    if (!result && kind == 4) {
        if (port->GetDsType() == 1) adjustable[side] = false;
    } else if (!result && kind != 2) {
        uint32_t preset = 0;
        result = port->GetCapValue(ICAP_EXT_PRESET, &preset);
        if (!result && preset > 5) result = kNotSupported;
        if (!result && (preset == 1 || preset == 2 || preset == 4)) adjustable[side] = false;
    }
    if (cameraSideKnown) {
        const uint32_t e = port->SetCapValue(CAP_CAMERASIDE, cameraSide);
        if (!result && e && e != kNotSupported) result = e;
    }
    return result;
}

void AssistContext::SwapVariants(int a, int b) {
    std::swap(variantFiles[a], variantFiles[b]);
    std::swap(variantValues[a], variantValues[b]);
}

void AssistContext::MoveValueLists(int chosen) {
    auto& lists = valueLists;
    if (kind == 4) {
        for (const auto& p : kSwaps3[chosen]) {
            if (p[0] < 0) break;
            std::swap(lists[p[0]][side], lists[p[1]][side]);
        }
        for (const int* r = kRecompute3[chosen]; *r >= 0; ++r) lists[*r][side].clear();
        return;
    }
    for (const auto& p : kSwaps9[chosen]) {
        if (p[0] < 0) break;
        std::swap(lists[p[0]][side], lists[p[1]][side]);
    }
    for (const int* r = kRecompute9[chosen]; *r >= 0; ++r) lists[*r][side].clear();
}

void AssistContext::ResetKind2Steps() {
    for (TW_UINT16 cap : {ICAP_EXT_TVQSENSITIVITY, kBackgroundThreshold, kCharacterWidth, kFadingCompensation})
        port->SetAssistStep(cap, 0);
}

void AssistContext::PushHistory(const HistoryEntry& entry) {
    if (historyPos + 1 < static_cast<int>(history.size())) history.resize(historyPos + 1);
    if (history.size() > 200) {
        history.erase(history.begin());
        historyStart = std::max(0, historyStart - 1);
    }
    history.push_back(entry);
    historyPos = static_cast<int>(history.size()) - 1;
    if (entry.type == 0) historyStart = historyPos;
}

uint32_t AssistContext::SelectStep(int type, int variant, int movedVariant, int tab, int level, int* kindOut,
                                   bool* adjustableOut) {
    // Every step belongs to a stored page; a variant choice needs a grid.
    if (!HasPage() || (type != 0 && !prepared)) return Fail(kBadEnvironment);
    if (type < 0 || type > 2 || level < 1 || level > 5) return Fail(kBadArgument);
    if (type == 2 && (variant < 0 || variant >= VariantCount() || movedVariant < 0 ||
                      movedVariant >= VariantCount()))
        return Fail(kBadArgument);
    if (tab < 0 || tab > 1) return Fail(kBadArgument);

    if (type == 0) {
        std::memset(variantValues, 0, sizeof variantValues);
        if (!prepared) {
            blankMark = false;
            separatorMark = false;
            if (uint32_t e = PrepareUnadjustedImage()) return Fail(e);
            uint32_t duplex = 0, indiv = 0;
            individual = port->GetCapValue(CAP_DUPLEXENABLED, &duplex) == 0 && duplex == 1 &&
                         port->GetCapValue(ICAP_EXT_INDIVIDUALSETTING, &indiv) == 0 && indiv == 1;
            const uint32_t e = port->GetCapValue(CAP_CAMERASIDE, &cameraSide);
            if (e && e != kNotSupported) return Fail(e);
            cameraSideKnown = e == 0;
            if (uint32_t k = DetermineKind(0, &kinds[0])) return Fail(k);
            if (individual) {
                if (uint32_t k = DetermineKind(1, &kinds[1])) return Fail(k);
                if (cameraSideKnown) port->SetCapValue(CAP_CAMERASIDE, cameraSide);
            } else {
                kinds[1] = kinds[0];
            }
            kind = kinds[side];
            if (individual && side == 0)
                for (auto& l : valueLists) l[1].clear();
            if (uint32_t a = DetermineAdjustable()) return Fail(a);
            prepared = true;
        }
        for (auto& l : valueLists) l[side].clear();
        if (kind == 2) {
            stepTab = tab;
            ResetKind2Steps();
        } else {
            stepTab = 0;
        }
        centreX = centreY = 0;
        history.clear();
        historyPos = -1;
        historyStart = 0;
        pendingVariants = 0;
    } else if (type == 1) {
        const int newTab = kind == 2 ? tab : 0;
        if (newTab != stepTab) {
            centreX = centreY = 0;
            if (kind == 2) ResetKind2Steps();
        }
        stepTab = newTab;
        pendingVariants = 0;
    } else {
        if (kind != 2) stepTab = 0;
        int x = 0, y = 0;
        VariantOffset(variant, &x, &y);
        centreX += x;
        centreY += y;
        if (kind == 4) {
            for (const auto& p : kSwaps3[variant]) {
                if (p[0] < 0) break;
                SwapVariants(p[0], p[1]);
            }
        } else {
            for (const auto& p : kSwaps9[variant]) {
                if (p[0] < 0) break;
                SwapVariants(p[0], p[1]);
            }
        }
        MoveValueLists(movedVariant);
        pendingVariants = 0;
    }
    stepType = type;
    stepVariant = type == 2 ? variant : CentreIndex();

    const StepRow* row = FindRow(kind, stepTab);
    if (!row) return Fail(kBadArgument);
    stepLevel = level;
    for (TW_UINT16 cap : row->caps)
        if (cap) port->SetAssistStep(cap, static_cast<TW_UINT16>(AssistStepValue(level, cap)));

    if (!inHistory) PushHistory({type, variant, movedVariant, stepTab, level});
    else inHistory = false;
    if (kindOut) *kindOut = kind;
    if (adjustableOut) *adjustableOut = adjustable[side];
    return kOk;
}

uint32_t AssistContext::FetchProcessedImage(const std::string& path, int variant) {
    TW_UINT16 cc = 0;
    TW_UINT16 rc = port->InternalSetupFileXfer(path.c_str(), TWFF_BMP, &cc);
    if (rc != TWRC_SUCCESS) return TwainResultToWindowsError(rc, cc);
    rc = port->InternalImageFileXfer(&cc);
    uint32_t result = rc == TWRC_XFERDONE ? kOk : TwainResultToWindowsError(rc == TWRC_SUCCESS ? TWRC_FAILURE : rc, cc);
    TW_EXTIMAGEINFO* ext = nullptr;
    if (!result) {
        TW_IMAGEINFO info{};
        rc = port->InternalImageInfo(&info, &cc);
        result = TwainResultToWindowsError(rc, cc);
    }
    if (!result) {
        // Every id the source offers with a page, and the assisted ids.
        std::vector<TW_UINT16> ids;
        for (uint32_t i = 0; i < GetExtImageInfoTableSize(); ++i) {
            const TW_UINT16 id = GetExtImageInfoTableId(i);
            if (IsExtImageInfoInUse(id, EXTINFO_USE_PAGE)) ids.push_back(id);
        }
        for (TW_UINT16 id : {kExtInfoBlankMark, kExtInfoAssistValue1, kExtInfoAssistValue2, kExtInfoAssistValues})
            if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
        ext = static_cast<TW_EXTIMAGEINFO*>(
            plat::GlobalAlloc(plat::GPTR, ExtImageInfoRecordBytes(static_cast<uint32_t>(ids.size()))));
        if (!ext) {
            result = kNoMemory;
        } else {
            ext->NumInfos = static_cast<TW_UINT32>(ids.size());
            for (size_t i = 0; i < ids.size(); ++i) ext->Info[i].InfoID = ids[i];
            rc = port->InternalExtImageInfo(ext, &cc);
            result = TwainResultToWindowsError(rc, cc);
        }
    }
    if (!result) {
        if (variant < 0) {
            if (InlineValue(ext, kExtInfoBlankMark, 0) == 1) blankMark = true;
        } else {
            variantValues[variant][0] = InlineValue(ext, kExtInfoAssistValue1, 1);
            variantValues[variant][1] = InlineValue(ext, kExtInfoAssistValue2, 1);
            std::string bytes;
            if (!HandleBytes(ext, kExtInfoAssistValues, &bytes)) {
                result = kInternal;
            } else {
                auto& list = valueLists[variant][side];
                list.resize(bytes.size() / sizeof(AssistValueEntry));
                if (!list.empty()) std::memcpy(list.data(), bytes.data(), list.size() * sizeof(AssistValueEntry));
            }
        }
    }
    clearExtImageInfo(&ext);
    // The pending count is taken even after a failure, so the queue moves on.
    TW_PENDINGXFERS p{};
    rc = port->InternalPendingXfers(&p, &cc);
    if (!result) result = TwainResultToWindowsError(rc, cc);
    return result;
}

uint32_t AssistContext::PrepareUnadjustedImage() {
    AS_OUTPUTIMAGE request{};
    request.includeCentre = 1;
    TW_EXTIMAGEINFO* copy = CopyPageExtInfo();
    if (extInfo && !copy) return kNoMemory;
    if (!port->PrepareImageFromFile(1, request, pagePath.c_str(), imageInfo, copy, pageValues)) return kInternal;
    if (uint32_t e = FetchProcessedImage(tempFiles[kUnadjustedFile], -1)) return e;
    if (!firstPage) {
        uint32_t job = 0, mode = 0;
        if (port->GetCapValue(CAP_JOBCONTROL, &job) == 0 && (job == 3 || job == 4) &&
            port->GetCapValue(CAP_EXT_JOBCONTROLMODE, &mode) == 0 && mode == 2 && pending.EOJ != 0 &&
            pending.EOJ != 1)
            separatorMark = true;
    }
    return kOk;
}

uint32_t AssistContext::GetStepImage(int index, std::string* path, uint32_t* value1, uint32_t* value2) {
    if (!HasPage() || !prepared) return Fail(kBadEnvironment);
    if (index == -1 || (stepType == 0 && index == CentreIndex())) {
        *path = tempFiles[kUnadjustedFile];
        *value1 = *value2 = 1;
        return kOk;
    }
    if (index < 0 || index >= VariantCount()) return Fail(kBadArgument);
    // A variant that stayed on the grid keeps its image.
    AS_OUTPUTIMAGE request{};
    BuildOutputImage(&request);
    int x = 0, y = 0;
    VariantOffset(index, &x, &y);
    bool requested = false;
    for (int i = 0; i < request.count; ++i)
        requested = requested || (request.offsets[i][0] == x && request.offsets[i][1] == y);
    if (!requested) {
        *path = variantFiles[index];
        *value1 = variantValues[index][0];
        *value2 = variantValues[index][1];
        return kOk;
    }
    if (pendingVariants == 0) {
        TW_EXTIMAGEINFO* copy = CopyPageExtInfo();
        if (extInfo && !copy) return Fail(kNoMemory);
        if (!port->PrepareImageFromFile(3, request, pagePath.c_str(), imageInfo, copy, pageValues))
            return Fail(kInternal);
        pendingVariants = request.count;
    }
    const uint32_t e = FetchProcessedImage(variantFiles[index], index);
    --pendingVariants;
    if (e) return Fail(e);
    *path = variantFiles[index];
    *value1 = variantValues[index][0];
    *value2 = variantValues[index][1];
    return kOk;
}

uint32_t AssistContext::AcceptPage(bool* lastPageOut) {
    if (!HasPage() || !prepared) return Fail(kBadEnvironment);
    TW_EXTIMAGEINFO* copy = CopyPageExtInfo();
    if (!copy) return Fail(kNoMemory);
    TW_PENDINGXFERS p = pending;
    if (lastPageMark && (blankMark || separatorMark)) {
        p.Count = static_cast<TW_UINT16>(-1);
        lastPage = false;
        lastPageMark = false;
    }
    // The record grows by the two adjustment values of the centre variant.
    const uint32_t n = copy->NumInfos;
    auto* grown = static_cast<TW_EXTIMAGEINFO*>(plat::GlobalAlloc(plat::GPTR, ExtImageInfoRecordBytes(n + 2)));
    if (!grown) {
        clearExtImageInfo(&copy);
        return Fail(kNoMemory);
    }
    std::memcpy(grown, copy, ExtImageInfoRecordBytes(n));
    plat::GlobalFree(copy);  // the entries' handles now belong to grown
    const int centre = CentreIndex();
    const TW_UINT16 ids[2] = {kExtInfoAssistValue1, kExtInfoAssistValue2};
    for (int i = 0; i < 2; ++i) {
        TW_INFO& info = grown->Info[n + i];
        info.InfoID = ids[i];
        info.ItemType = TWTY_UINT16;
        info.NumItems = 1;
        info.ReturnCode = TWRC_SUCCESS;
        info.Item = variantValues[centre][i] & 0xFFFF;
    }
    grown->NumInfos = n + 2;
    if (!port->SaveAssistImageFromFile(pagePath.c_str(), p, imageInfo, grown, pageValues, variantValues[centre][0],
                                       variantValues[centre][1]))
        return Fail(kInternal);
    pagePath.clear();
    FreeExtInfo();
    if (lastPageOut) *lastPageOut = lastPage;
    firstPage = false;
    prepared = false;
    history.clear();
    historyPos = -1;
    historyStart = 0;
    inHistory = false;
    return kOk;
}

uint32_t AssistContext::StepHistory(int direction, StepReply* reply) {
    if (historyPos < 0 || history.empty()) return Fail(kBadEnvironment);
    if (direction == 0) {
        const HistoryEntry& current = history[historyPos];
        HistoryEntry answer{};
        if (current.type == 1) {
            if (historyPos == 0) return Fail(kBadEnvironment);
            --historyPos;
            answer = history[historyPos];
        } else if (current.type == 2) {
            if (historyPos == 0) return Fail(kBadEnvironment);
            answer = current;
            --historyPos;
        } else {
            return Fail(kBadArgument);
        }
        // Undoing a move is the opposite move.
        if (current.type == 1 || current.type == 2) {
            answer.variant = Mirror(kind, answer.variant);
            answer.movedVariant = Mirror(kind, answer.movedVariant);
        }
        *reply = {answer.type, answer.variant, answer.movedVariant, answer.tab, answer.level, historyPos != historyStart};
    } else if (direction == 1) {
        if (historyPos + 1 >= static_cast<int>(history.size())) return Fail(kBadEnvironment);
        ++historyPos;
        const HistoryEntry& e = history[historyPos];
        *reply = {e.type, e.variant, e.movedVariant, e.tab, e.level,
                  historyPos != static_cast<int>(history.size()) - 1};
    } else {
        return Fail(kBadArgument);
    }
    inHistory = true;
    return kOk;
}

uint32_t AssistContext::EndHistory() {
    inHistory = false;
    return kOk;
}

uint32_t AssistContext::ApplyStepSettings() {
    if (!prepared) return Fail(kBadEnvironment);
    uint32_t result = kOk;
    const int centre = CentreIndex();
    for (int s = 0; s < 2 && !result; ++s) {
        if (!individual && s != side) continue;
        if (individual) {
            result = port->SetCapValue(CAP_CAMERASIDE, s == 0 ? TWCS_TOP : TWCS_BOTTOM);
            if (result) break;
        }
        if (!adjustable[s]) continue;
        for (const AssistValueEntry& entry : valueLists[centre][s]) {
            uint32_t error = 0;
            const TW_UINT16 type = port->GetCapItemType(entry.capId, &error);
            if (error) {
                result = error;
            } else if (IsIntegerType(type)) {
                result = port->SetCapValue(entry.capId, entry.value);
            } else if (type == TWTY_FIX32) {
                result = port->SetCapFix32(entry.capId, entry.fix32);
            } else {
                result = kInternal;
                break;
            }
            if (result == kNotSupported) result = kOk;
            if (result) break;
        }
    }
    if (cameraSideKnown) {
        const uint32_t e = port->SetCapValue(CAP_CAMERASIDE, cameraSide);
        if (e && e != kNotSupported) result = e;
    }
    return Fail(result);
}

uint32_t AssistContext::SaveCustomData() {
    if (tempFiles.empty()) return Fail(kBadEnvironment);
    return Fail(port->SaveCustomData(tempFiles[kProfileBaseFile].c_str()));
}

uint32_t AssistContext::RestoreCustomData() {
    if (tempFiles.empty()) return Fail(kBadEnvironment);
    return Fail(port->RestoreCustomData(tempFiles[kProfileBaseFile].c_str()));
}

uint32_t AssistContext::QueueLastPageAfterError() {
    if (!HasPage()) return Fail(kInternal);
    TW_EXTIMAGEINFO* copy = CopyPageExtInfo();
    if (!copy) return Fail(kNoMemory);
    if (!port->AddLastPageForAssistError(pagePath.c_str(), imageInfo, copy, pageValues)) return Fail(kInternal);
    pagePath.clear();
    FreeExtInfo();
    return kOk;
}

uint32_t AssistContext::GetParentWindow(uint32_t* window) {
    *window = port ? port->GetParentWindow() : 0;
    return kOk;
}

void AssistContext::Cleanup() {
    if (port) port->ClearAssistWindow();
    for (const std::string& f : tempFiles) std::remove(f.c_str());
    tempFiles.clear();
    FreeExtInfo();
    pagePath.clear();
    for (auto& l : valueLists) {
        l[0].clear();
        l[1].clear();
    }
    history.clear();
    historyPos = -1;
}
