// The scan engine's part of the assisted scan: step values, the pipeline
// parameters of images made from files, and queuing page files.
#include "source/engine/AssistContext.h"
#include "source/caps/CapabilityLookupLock.h"
#include "source/engine/ExtImageInfo.h"
#include "source/engine/PipelineBinding.h"
#include "source/engine/ScanEngine.h"

#include "platform/kernel/Wait.h"
#include "source/core/CTWAINDS_Vondra.h"
#include "source/core/CustomVocabulary.h"

#include <fstream>
#include <mutex>

namespace {

// The capabilities of assistValues, in their order.
constexpr TW_UINT16 kAssistCaps[11] = {ICAP_BRIGHTNESS,         ICAP_CONTRAST, ICAP_HIGHLIGHT, ICAP_SHADOW,
                                       ICAP_GAMMA,              ICAP_EXT_TVQSENSITIVITY, 0xA003, 0xA002,
                                       0xA004,                  0xA04E,        ICAP_EXT_ATVQTHRESHOLD};

constexpr uint32_t kBinary = 0x10, kGray = 0x08, kColour = 0x04;

}  // namespace

void CScanEngine::SetAssistValue(TW_UINT16 capId, TW_UINT16 value) {
    for (int i = 0; i < 11; ++i)
        if (kAssistCaps[i] == capId) assistValues[i] = value;
}

bool CScanEngine::PrepareImageFromFile(const AS_OUTPUTIMAGE* request, int32_t kind) {
    if (plat::WaitForSingleObject(assistPipelineDone, assistPrepareWaitMs) != plat::WAIT_OBJECT_0) return false;
    if (assistPipelineEnded || !owner) return false;
    scanKind = kind;
    const int mode = owner->getSettingMode();
    if (mode < SETTING_FRONT || mode > SETTING_BOTH) return true;
    uint32_t individualValue = 0;
    const bool individual =
        owner->getCurrentCapValue(ICAP_EXT_INDIVIDUALSETTING, CALLMODE_SOURCE, &individualValue) && individualValue;
    // The side and colour switched below are the source's context, which
    // other threads look capabilities up in: they change under the lookup lock.
    std::lock_guard<std::recursive_mutex> hold(CapabilityLookupLock());
    const COLOR_MODE savedColour = owner->getColorMode();
    const INDIVIDUAL_MODE savedIndividual = owner->getIndividualMode();
    bool ok = true;
    for (int side = 0; side < 2 && ok; ++side) {
        if ((mode == SETTING_FRONT && side != 0) || (mode == SETTING_BACK && side != 1)) continue;
        if (mode == SETTING_BOTH && individual) owner->setIndividualMode(side == 0 ? INDIVIDUAL_FRONT : INDIVIDUAL_BACK);
        const uint32_t mask =
            side == 0 ? assistPipelineParam.streams[0].frontKindMask : assistPipelineParam.streams[0].backKindMask;
        for (uint32_t outputKind : {kBinary, kGray, kColour}) {
            if (!(mask & outputKind)) continue;
            OnxipExtInfo ext{};
            ext.size = sizeof ext;
            ext.side = static_cast<int8_t>(side);
            ext.outputKindMask = outputKind;
            if (OnxipEntries().SetParamExtInfo) OnxipEntries().SetParamExtInfo(assistPipeline, &ext);
            owner->setColorMode(outputKind == kBinary ? COLOR_MODE_BW : outputKind == kGray ? COLOR_MODE_GRAY
                                                                                             : COLOR_MODE_RGB);
            // The request's block tells the unit which variants to make.
            uint32_t c = 0, k = 0, l = 0;
            ok = outputKind == kBinary ? SetAssistScanBinaryParams(assistPipeline, request, &c, &k, &l)
                                       : SetAssistScanToneParams(assistPipeline, request, &c, &k, &l);
            if (!ok) break;
        }
    }
    owner->setColorMode(savedColour);
    owner->setIndividualMode(savedIndividual);
    return ok;
}

bool CScanEngine::PrepareImageFromFileSides() {
    if (plat::WaitForSingleObject(assistPipelineDone, assistPrepareWaitMs) != plat::WAIT_OBJECT_0) return false;
    if (assistPipelineEnded || !owner) return false;
    const int mode = owner->getSettingMode();
    if (mode < SETTING_FRONT || mode > SETTING_BOTH) return true;
    for (int side = 0; side < 2; ++side) {
        if ((mode == SETTING_FRONT && side != 0) || (mode == SETTING_BACK && side != 1)) continue;
        OnxipExtInfo ext{};
        ext.size = sizeof ext;
        ext.side = static_cast<int8_t>(side);
        ext.outputKindMask = kBinary | kGray | kColour;
        if (OnxipEntries().SetParamExtInfo) OnxipEntries().SetParamExtInfo(assistPipeline, &ext);
        uint32_t c = 0, k = 0, l = 0;
        if (!CopyEndorserCounterParam(assistPipeline, &c, &k, &l)) return false;
    }
    return true;
}

int CScanEngine::QueueFilePages(const char* const files[2], const TW_PENDINGXFERS& pending,
                                const TW_IMAGEINFO infos[2], TW_EXTIMAGEINFO* extInfos[2],
                                const uint32_t pageValues[3], int mode, uint32_t value1, uint32_t value2) {
    const OnxipEntryTable& api = OnxipEntries();
    bool failed = false;
    int taken = 0;  // ext-info blocks handed to a queue
    for (int i = 0; i < 2 && !failed; ++i) {
        if (!files[i] || !files[i][0]) break;
        std::ifstream in(files[i], std::ios::binary | std::ios::ate);
        const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
        void* buffer = nullptr;
        if (size < 0 || !api.AllocMem || api.AllocMem(&buffer, static_cast<uint32_t>(size)) != ONXIP_OK || !buffer) {
            failed = true;
            break;
        }
        in.seekg(0);
        if (!in.read(static_cast<char*>(buffer), size)) {
            api.FreeMem(buffer);
            failed = true;
            break;
        }
        const uint32_t length = static_cast<uint32_t>(size);
        DeviceXferRecord x{};
        x.pending = pending;
        const bool second = i == 1 || !files[1] || !files[1][0];
        if (!second) {
            PushRawPage(length, buffer, nullptr, infos[i], extInfos[i], pageValues[0], pageValues[1], pageValues[2]);
            x.pending.Count = static_cast<TW_UINT16>(-1);
            PushRawXfer(x);
        } else if (mode == 0) {
            PushRawPage(length, buffer, nullptr, infos[i], extInfos[i], pageValues[0], pageValues[1], pageValues[2]);
            x.pending.Count = 0;
            PushRawXfer(x);
            PushRawEnd();
        } else if (mode == 2) {
            PushRawPage(length, buffer, nullptr, infos[i], extInfos[i], pageValues[0], value1, value2);
            PushRawXfer(x);
        } else {
            PushAssistInputPage(length, buffer, infos[i], extInfos[i], value1, pageValues[1]);
            x.pending.Count = static_cast<TW_UINT16>(-1);
            PushAssistInputXfer(x);
        }
        extInfos[i] = nullptr;
        ++taken;
    }
    if (!failed) return 0;
    for (int i = taken; i < 2; ++i) clearExtImageInfo(&extInfos[i]);
    PushRawXferChecked(pending);
    PushRawEnd();
    ClearRawQueue(false);
    ClearXferQueues(false);
    return 1;
}
