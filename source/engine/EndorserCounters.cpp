// The digital endorser's and the imprinter's counters after each image the
// application received, when the source drives the batch itself.
#include "source/engine/EndorserCounters.h"

#include "companions/twqtwrap/EndorserString.h"

#include "source/caps/CapabilityContainer.h"
#include "source/core/CTWAINDS_Vondra.h"
#include "source/core/CustomVocabulary.h"
#include "source/engine/EngineCaps.h"
#include "source/engine/ExtImageInfo.h"
#include "source/engine/ScanEngine.h"

#include <cstring>
#include <string>

namespace {

// The custom extended image information with the device's imprinter counter.
constexpr TW_UINT16 kExtInfoDeviceImprinterCounter = 0x8007;

struct CounterFormat {
    const char* text;
    uint32_t width;
};
constexpr CounterFormat kCounterFormats[] = {{"%08ud", 100000000}, {"%07ud", 10000000}, {"%06ud", 1000000},
                                             {"%05ud", 100000},    {"%04ud", 10000},    {"%03ud", 1000}};

CTWAINContainerInt* InternalInt(CTWAINDS_Vondra* ds, TW_UINT16 key) {
    const auto it = ds->m_InternalCapMap.find(key);
    if (it == ds->m_InternalCapMap.end() || !it->second || it->second->GetContainerKind() != CONTAINER_KIND_INT)
        return nullptr;
    return static_cast<CTWAINContainerInt*>(it->second);
}

// A successful entry's inline value.
bool ExtInfoValue(const TW_EXTIMAGEINFO* ext, TW_UINT16 id, uint32_t& value) {
    const int at = FindExtImageInfo(id, ext);
    if (at < 0 || ext->Info[at].ReturnCode != TWRC_SUCCESS) return false;
    value = static_cast<uint32_t>(ext->Info[at].Item);
    return true;
}

// An ISIS template in the source's own grammar, and the step it sets when it
// sets one (the step stays as it is otherwise).
void ReadIsisTemplate(std::string& text, int32_t& step) {
    IsisEndorserStringWrapper isis;
    isis.Parse(text);
    if (isis.IsChangeIncrementValue()) step = isis.GetIncrementValue();
    char intermediate[1024] = {};
    isis.GetIntermediateString(intermediate, sizeof intermediate);
    text = intermediate;
}

bool ReadFlag(CTWAINDS_Vondra* ds, TW_UINT16 capId) {
    int32_t value = 0;
    return engine_caps::ReadNumber(ds, capId, value) && value != 0;
}

}  // namespace

uint32_t EndorserCounterWidth(const char* templateText) {
    if (!templateText) return 0;
    for (const CounterFormat& f : kCounterFormats)
        if (std::strstr(templateText, f.text)) return f.width;
    return 0;
}

uint32_t StepEndorserCounter(uint32_t counter, int32_t step, uint32_t width) {
    // The remainder keeps a counter that stood outside the width (or a step
    // wider than it) inside the width too; within range it is one wrap.
    int64_t next = (static_cast<int64_t>(counter) + step) % static_cast<int64_t>(width);
    if (next < 0) next += width;
    return static_cast<uint32_t>(next);
}

int CScanEngine::AdvanceEndorserCounters(const _VD_IMAGEDATAVIP* record) {
    CTWAINDS_Vondra* ds = owner;
    if (!ds || !record) return 0;
    const bool isis = ds->getDsType() == DS_TYPE_ISIS;
    if (!ds->m_ShowUI && !isis && !ReadFlag(ds, CAP_EXT_CONTINUEREADENABLED)) return 0;

    uint32_t pageSide = 0;
    ExtInfoValue(record->extInfo, TWEI_PAGESIDE, pageSide);
    uint32_t deviceCounter = 0;
    const bool counted = ExtInfoValue(record->extInfo, kExtInfoDeviceImprinterCounter, deviceCounter);
    const bool sheetEnd = record->sheetEnd != 0;
    const bool imprinterOn = ReadFlag(ds, CAP_PRINTERENABLED);

    if (ReadFlag(ds, ICAP_EXT_DIGITALENDORSERENABLED)) {
        // Synchronisation only matters beside the imprinter: a model without
        // the capability counts as unsynchronised.
        const bool sync = ReadFlag(ds, ICAP_EXT_ENDORSERSYNCHRONIZATION);
        std::string text;
        int32_t step = 0;
        CTWAINContainerInt* store = InternalInt(ds, INTERNAL_CAP_DIGITALENDORSER);
        TW_UINT32 counter = 0;
        if (!engine_caps::ReadString(ds, ICAP_EXT_DIGITALENDORSERSTRING, text) ||
            !engine_caps::ReadNumber(ds, ICAP_EXT_DIGITALENDORSERCOUNTERSTEP, step) || !store ||
            !store->GetCurrent(counter))
            return 1;
        const TW_UINT16 scanner = CTWAINDS_Vondra::m_ScannerID;
        if (scanner >= 36 && scanner <= 39) counter = record->counterWord;
        if (isis) ReadIsisTemplate(text, step);
        if (const uint32_t width = EndorserCounterWidth(text.c_str())) {
            const uint32_t next = StepEndorserCounter(counter, step, width);
            const bool store1 = imprinterOn && sync ? pageSide == 1 && (step != 0 || counted) && sheetEnd : step != 0;
            if (store1) store->SetCurrent(next);
        }
    }

    if (imprinterOn && sheetEnd) {
        std::string text;
        int32_t step = 0;
        CTWAINContainerInt* store = InternalInt(ds, INTERNAL_CAP_ENDORSER);
        TW_UINT32 counter = 0;
        if (!engine_caps::ReadString(ds, CAP_PRINTERSTRING, text) ||
            !engine_caps::ReadNumber(ds, ICAP_EXT_ENDORSERCOUNTERSTEP, step) || !store || !store->GetCurrent(counter))
            return 1;
        if (counted) counter = deviceCounter;
        if (isis) ReadIsisTemplate(text, step);
        if (const uint32_t width = EndorserCounterWidth(text.c_str())) {
            const uint32_t next = StepEndorserCounter(counter, step, width);
            const int mode = static_cast<int>(ds->getSettingMode());
            const bool sideMatches = mode == 0 ? pageSide == 1 : (mode == 1 || mode == 2) && pageSide == 2;
            if ((step != 0 || counted) && sideMatches) store->SetCurrent(next);
        }
    }
    return 0;
}
