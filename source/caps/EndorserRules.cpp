// The imprinter (endorser) described twice, by its capabilities and by the
// vendor endorser record: the record checked and converted into the
// capabilities and back, the counter mirrors taken at enable, the record
// scanctl needs before a scan, and the imprinter and digital-endorser rules
// that keep the two counters and the synchronised digital endorser in step.
#include "source/caps/CapabilityContainerHelpers.h"
#include "source/caps/CapabilityContainerInternal.h"
#include "source/caps/RuleSupport.h"
#include "source/core/CustomVocabulary.h"
#include "source/engine/ScanEngine.h"
#include "source/engine/ScanctlBridge.h"

#include "companions/twqtwrap/EndorserString.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace twsource::rules;

namespace {

constexpr uint32_t kMaxEndorserCount = 99999999;
constexpr size_t kMaxEndorserText = 80;
constexpr size_t kTemplateBuffer = 1024;
constexpr size_t kEndorserRecordSize = 104;  // the 16-bit counter record exchanged with scanctl
constexpr TW_UINT32 kCompoundString = 2;     // TWPM_COMPOUNDSTRING

// Byte offsets of the fields used here in the two endorser records.
struct EndorserLayout {
    size_t enable, frontSide, count, countBytes, descr, ctstep, upperLeftY, font, dirs, strlen, strs;
};
constexpr EndorserLayout kEndorser16{0, 2, 4, 2, 8, 9, 14, 18, 21, 22, 23};
constexpr EndorserLayout kEndorser32{0, 2, 4, 4, 10, 11, 19, 23, 27, 28, 29};
const EndorserLayout& LayoutOf(TW_UINT16 dat) { return dat == DAT_EXT_ENDORSER ? kEndorser16 : kEndorser32; }

// Little accessors of a packed record.
struct RecordView {
    uint8_t* p;
    const EndorserLayout& at;
    uint32_t U8(size_t o) const { return p[o]; }
    uint32_t U16(size_t o) const { return p[o] | p[o + 1] << 8; }
    void Put8(size_t o, uint32_t v) const { p[o] = static_cast<uint8_t>(v); }
    void Put16(size_t o, uint32_t v) const { std::memcpy(p + o, &v, 2); }
    uint32_t Count() const {
        uint32_t v = 0;
        std::memcpy(&v, p + at.count, at.countBytes);
        return v;
    }
    void PutCount(uint32_t v) const { std::memcpy(p + at.count, &v, at.countBytes); }
    TW_FIX32 UpperLeftY() const {
        TW_FIX32 f{};
        std::memcpy(&f, p + at.upperLeftY, sizeof f);
        return f;
    }
    void PutUpperLeftY(TW_FIX32 f) const { std::memcpy(p + at.upperLeftY, &f, sizeof f); }
    // Strs cut to kMaxEndorserText characters and terminated; Strlen its length.
    void PutText(const char* text) const {
        const size_t n = std::min(std::strlen(text), kMaxEndorserText);
        std::memset(p + at.strs, 0, kMaxEndorserText + 1);
        std::memcpy(p + at.strs, text, n);
        Put8(at.strlen, static_cast<uint32_t>(n));
    }
};

bool InList(CTWAINContainer* list, TW_UINT16 capId) {
    return list && list->GetContainerKind() == CONTAINER_KIND_INT &&
           static_cast<CTWAINContainerInt*>(list)->FindIntItem(capId) >= 0;
}

CTWAINContainer* Internal(CTWAINDS_Vondra* ds, TW_UINT16 key) {
    const auto it = ds->m_InternalCapMap.find(key);
    return it == ds->m_InternalCapMap.end() ? nullptr : it->second;
}

bool ReadText(CTWAINContainer* c, std::string& text) {
    return c && c->GetContainerKind() == CONTAINER_KIND_STRING && static_cast<CTWAINContainerString*>(c)->GetCurrent(text);
}
bool SetText(CTWAINContainer* c, const std::string& text) {
    return c && c->GetContainerKind() == CONTAINER_KIND_STRING && static_cast<CTWAINContainerString*>(c)->SetCurrent(text);
}

// Imprinter position of the record, by model family and CAP_PRINTER.
// frontToScanctl < 0 leaves scanctl's FrontSide unchanged.
struct EnableMapping {
    uint32_t enable, frontToApp;
    int frontToScanctl;
};
EnableMapping MapEnable(int scannerType, TW_UINT32 printer) {
    if (scannerType == 2) {
        if (printer == 1) return {1, 0, 1};
        if (printer == 3) return {2, 0, 0};
        return {0, 0, -1};
    }
    if (scannerType == 5) {
        if (printer == 0) return {2, 1, 1};
        if (printer == 3) return {1, 0, 0};
        return {0, 0, -1};
    }
    if (printer == 0) return {2, 0, -1};
    if (printer == 1 || printer == 3) return {1, 0, -1};
    return {0, 0, -1};
}

// The record's Font bits from the font and bold-font values, and back.
uint32_t FontBits(TW_UINT32 font, TW_UINT32 bold) { return (font ? 1u : 0u) | (bold == 1 ? 0x80u : bold == 2 ? 0x10u : 0u); }
TW_UINT32 BoldOf(uint32_t bits) { return (bits & 0x10) ? 2 : (bits & 0x80) ? 1 : 0; }

// A signed counter step as stored by the capability.
int32_t StepOf(TW_UINT32 stored) { return static_cast<int32_t>(static_cast<int16_t>(stored & 0xFFFF)); }

}  // namespace

TW_INT16 CTWAINDS_Vondra::EndorserDatErrChk(TW_UINT16 dat, void* record) {
    if (!record) return Fail(TWCC_BADVALUE);
    const RecordView r{static_cast<uint8_t*>(record), LayoutOf(dat)};
    const uint32_t font = r.U8(r.at.font), dirs = r.U8(r.at.dirs);
    const bool fields = r.U16(r.at.enable) <= 2 && r.Count() <= kMaxEndorserCount && r.U8(r.at.descr) <= 1 &&
                        r.U8(r.at.ctstep) <= 2 &&
                        (font == 0x00 || font == 0x01 || font == 0x10 || font == 0x80 || font == 0x81) &&
                        (dirs == 1 || dirs == 3) && r.U8(r.at.strlen) <= kMaxEndorserText;
    if (!fields) return Fail(TWCC_BADVALUE);
    uint8_t one[6] = {};
    twsource::caps::Put16(one, TWTY_FIX32);
    const TW_FIX32 y = r.UpperLeftY();
    std::memcpy(one + 2, &y, sizeof y);
    if (validatePrinterVerticalOffset(TWON_ONEVALUE, one, false, CALLMODE_APPLICATION) != TWRC_SUCCESS)
        return Fail(TWCC_BADVALUE);
    return TWRC_SUCCESS;
}

TW_INT16 CTWAINDS_Vondra::EndorserDatToCaps(TW_UINT16 dat, void* record) {
    if (!record) return Fail(TWCC_BADVALUE);
    if (!isScanctlSupportedCap(CAP_PRINTER)) return TWRC_SUCCESS;
    CTWAINContainer *printer = Find(this, CAP_PRINTER), *enabled = Find(this, CAP_PRINTERENABLED),
                    *counter = Find(this, CAP_ENDORSER), *step = Find(this, ICAP_EXT_ENDORSERCOUNTERSTEP),
                    *offset = Find(this, CAP_PRINTERVERTICALOFFSET), *font = Find(this, ICAP_EXT_ENDORSEFONT),
                    *bold = Find(this, ICAP_EXT_ENDORSEBOLDFONT), *direction = Find(this, ICAP_EXT_ENDORSEDIRECT),
                    *text = Find(this, CAP_PRINTERSTRING), *digital = Find(this, ICAP_EXT_DIGITALENDORSER),
                    *digitalStep = Find(this, ICAP_EXT_DIGITALENDORSERCOUNTERSTEP),
                    *digitalText = Find(this, ICAP_EXT_DIGITALENDORSERSTRING);
    for (CTWAINContainer* c : {printer, enabled, counter, step, offset, font, bold, direction, text, digital,
                               digitalStep, digitalText})
        if (!c) return Fail();
    const RecordView r{static_cast<uint8_t*>(record), LayoutOf(dat)};

    const uint32_t enable = r.U16(r.at.enable);
    SetDirect(enabled, enable == 1 || enable == 2);
    if (enable == 1) {
        SetDirect(printer, Offers(printer, TWPR_IMPRINTERTOPAFTER) ? TWPR_IMPRINTERTOPAFTER : TWPR_IMPRINTERBOTTOMAFTER);
    } else if (enable == 2) {
        if (Offers(printer, TWPR_IMPRINTERTOPBEFORE)) SetDirect(printer, TWPR_IMPRINTERTOPBEFORE);
        if (Offers(printer, TWPR_IMPRINTERBOTTOMAFTER)) SetDirect(printer, TWPR_IMPRINTERBOTTOMAFTER);
    }
    const uint32_t count = r.Count();
    const int32_t stepValue = r.U8(r.at.descr) == 1 ? -static_cast<int32_t>(r.U8(r.at.ctstep)) : r.U8(r.at.ctstep);
    SetDirect(counter, count);
    SetDirect(step, static_cast<TW_UINT32>(stepValue));

    int units = 0;
    float xResolution = 0.0f, yResolution = 0.0f;
    if (getCurrentUnits(ICAP_UNITS, &units, &xResolution, &yResolution) != TWRC_SUCCESS) return TWRC_FAILURE;
    SetDirectFloat(offset, ConvertUnits(FIX32ToFloat(r.UpperLeftY()), units, UNITS_1200DPI, yResolution));

    const uint32_t bits = r.U8(r.at.font);
    SetDirect(font, bits & 1);
    SetDirect(bold, BoldOf(bits));
    SetDirect(direction, r.U8(r.at.dirs) == 1 ? 0 : 1);
    const size_t length = std::min<size_t>(r.U8(r.at.strlen), kMaxEndorserText);
    const auto* strs = reinterpret_cast<const char*>(r.p + r.at.strs);
    const std::string templateText(strs, strnlen(strs, length));
    SetText(text, templateText);

    TW_UINT32 sync = 0, on = 0;
    if (!Read(this, ICAP_EXT_ENDORSERSYNCHRONIZATION, sync)) sync = 0;
    CurrentOf(enabled, on);
    if (sync && on) {
        SetDirect(digital, count);
        SetDirect(digitalStep, static_cast<TW_UINT32>(stepValue));
        SetText(digitalText, templateText);
    }
    twsource::setConditionCode(TWCC_SUCCESS);
    return TWRC_SUCCESS;
}

TW_INT16 CTWAINDS_Vondra::EndorserCapsToDat(TW_UINT16 dat, void* record) {
    if (!record) return Fail(TWCC_BADVALUE);
    if (!isScanctlSupportedCap(CAP_PRINTER)) return TWRC_SUCCESS;
    TW_UINT32 printer = 0, enabled = 0, counter = 0, step = 0, font = 0, bold = 0, direction = 0;
    float offset = 0.0f;
    std::string text;
    if (!Read(this, CAP_PRINTER, printer) || !Read(this, CAP_PRINTERENABLED, enabled) ||
        !Read(this, CAP_ENDORSER, counter) || !Read(this, ICAP_EXT_ENDORSERCOUNTERSTEP, step) ||
        !CurrentFloat(Find(this, CAP_PRINTERVERTICALOFFSET), offset) || !Read(this, ICAP_EXT_ENDORSEFONT, font) ||
        !Read(this, ICAP_EXT_ENDORSEBOLDFONT, bold) || !Read(this, ICAP_EXT_ENDORSEDIRECT, direction) ||
        !ReadText(Find(this, CAP_PRINTERSTRING), text))
        return Fail();
    int units = 0;
    float xResolution = 0.0f, yResolution = 0.0f;
    if (getCurrentUnits(ICAP_UNITS, &units, &xResolution, &yResolution) != TWRC_SUCCESS) return Fail();

    const RecordView r{static_cast<uint8_t*>(record), LayoutOf(dat)};
    const EnableMapping m = enabled ? MapEnable(ScannerType(this), printer) : EnableMapping{0, 0, -1};
    r.Put16(r.at.enable, m.enable);
    r.Put16(r.at.frontSide, m.frontToApp);
    r.PutCount(counter);
    const int32_t s = StepOf(step);
    r.Put8(r.at.descr, s < 0 ? 1 : 0);
    r.Put8(r.at.ctstep, static_cast<uint32_t>(std::abs(s)));
    r.PutUpperLeftY(FloatToFIX32(ConvertUnits(offset, UNITS_1200DPI, units, yResolution)));
    r.Put8(r.at.font, FontBits(font, bold));
    r.Put8(r.at.dirs, direction ? 3 : 1);
    r.PutText(text.c_str());
    twsource::setConditionCode(TWCC_SUCCESS);
    return TWRC_SUCCESS;
}

TW_INT16 CTWAINDS_Vondra::setEndorserCapsByDatToKvrtwain() {
    if (!InList(Internal(this, INTERNAL_CAP_SUPPORTEDCAPS), CAP_PRINTER)) return TWRC_SUCCESS;
    TW_UINT32 printer = 0, enabled = 0, counter = 0, step = 0, font = 0, bold = 0, direction = 0, mode = 0;
    float offset = 0.0f;
    std::string templ, suffix;
    if (!Read(this, CAP_PRINTER, printer) || !Read(this, CAP_PRINTERENABLED, enabled) ||
        !CurrentOf(Internal(this, INTERNAL_CAP_ENDORSER), counter) || !Read(this, ICAP_EXT_ENDORSERCOUNTERSTEP, step) ||
        !CurrentFloat(Find(this, CAP_PRINTERVERTICALOFFSET), offset) || !Read(this, ICAP_EXT_ENDORSEFONT, font) ||
        !Read(this, ICAP_EXT_ENDORSEBOLDFONT, bold) || !Read(this, ICAP_EXT_ENDORSEDIRECT, direction) ||
        !ReadText(Find(this, CAP_PRINTERSTRING), templ))
        return Fail();
    if (enabled) {
        if (!Read(this, CAP_PRINTERMODE, mode)) return Fail();
        if (mode == kCompoundString && !ReadText(Find(this, CAP_PRINTERSUFFIX), suffix)) return Fail();
    }
    auto scanctlFailure = [this] {
        TW_UINT16 cc = TWCC_BUMMER;
        if (m_Bridge) m_Bridge->GetLastConditionCode(&cc);
        return Fail(cc);
    };
    uint8_t buffer[kEndorserRecordSize] = {};
    if (!m_Bridge || m_Bridge->CallDSEntry(DG_CONTROL, DAT_EXT_ENDORSER, MSG_GET, buffer) != TWRC_SUCCESS)
        return scanctlFailure();

    const RecordView r{buffer, kEndorser16};
    TW_UINT32 sheet = 0;
    if (!Read(this, ICAP_EXT_CARRIERSHEET, sheet)) sheet = 0;
    const EnableMapping m = MapEnable(ScannerType(this), printer);
    r.Put16(r.at.enable, sheet != 0 || !enabled ? 0 : m.enable);
    if (m.frontToScanctl >= 0) r.Put16(r.at.frontSide, static_cast<uint32_t>(m.frontToScanctl));
    r.PutCount(counter);
    int32_t s = StepOf(step);
    r.Put8(r.at.descr, s < 0 ? 1 : 0);
    r.Put8(r.at.ctstep, static_cast<uint32_t>(std::abs(s)));

    int units = 0;
    float resolution = 0.0f;
    if (getUnitAndMaxResolution(ICAP_UNITS, &units, &resolution) != TWRC_SUCCESS) return TWRC_FAILURE;
    resolution = std::min(resolution, 600.0f);
    r.PutUpperLeftY(FloatToFIX32(ConvertUnits(offset, UNITS_1200DPI, units, resolution)));
    r.Put8(r.at.font, FontBits(font, bold));
    r.Put8(r.at.dirs, direction ? 3 : 1);

    char text[kTemplateBuffer] = {};
    std::snprintf(text, sizeof text, "%s%s", templ.c_str(), suffix.c_str());
    if (getDsType() == DS_TYPE_ISIS) {
        IsisEndorserStringWrapper isis;
        isis.Parse(text);
        if (isis.IsChangeIncrementValue()) {
            s = isis.GetIncrementValue();
            r.Put8(r.at.descr, s < 0 ? 1 : 0);
            r.Put8(r.at.ctstep, static_cast<uint32_t>(std::abs(s)));
        }
        char intermediate[kTemplateBuffer] = {};
        if (!isis.GetIntermediateString(intermediate, sizeof intermediate)) return Fail();
        std::memcpy(text, intermediate, sizeof text);
    }
    char expanded[kTemplateBuffer] = {};
    {
        EndorserStringWrapper imprinter;
        imprinter.Parse(text);
        if (!imprinter.GetExpandJulianString(0, expanded, sizeof expanded)) return Fail();
    }
    r.PutText(expanded);
    {
        EndorserStringWrapper digital;
        digital.Parse(text);
        char digitalText[kTemplateBuffer] = {};
        digital.GetDigitalEndorserString(0, digitalText, sizeof digitalText);
        if (m_ScanEngine) std::snprintf(m_ScanEngine->endorserText, sizeof m_ScanEngine->endorserText, "%s", digitalText);
    }

    const TW_UINT16 rc = m_Bridge->CallDSEntry(DG_CONTROL, DAT_EXT_ENDORSER, MSG_SET, buffer);
    TW_UINT16 cc = TWCC_SUCCESS;
    m_Bridge->GetLastConditionCode(&cc);
    twsource::setConditionCode(static_cast<short>(cc));
    if (!m_Bridge->SetOneValueCap(CAP_ENDORSER, TWTY_UINT32, counter)) return scanctlFailure();
    return static_cast<TW_INT16>(rc);
}

TW_INT16 CTWAINDS_Vondra::adjustInternalEndorser() {
    CTWAINContainer* list = Internal(this, INTERNAL_CAP_SUPPORTEDCAPS);
    if (!list) return Fail();
    TW_UINT32 v = 0;
    if (InList(list, CAP_PRINTER) && (!Read(this, CAP_ENDORSER, v) || !SetDirect(Internal(this, INTERNAL_CAP_ENDORSER), v)))
        return Fail();
    if (!Read(this, ICAP_EXT_DIGITALENDORSER, v) || !SetDirect(Internal(this, INTERNAL_CAP_DIGITALENDORSER), v))
        return Fail();
    return TWRC_SUCCESS;
}

TW_INT16 CTWAINDS_Vondra::EndorserConvertUnit(TW_UINT16 dat, void* record) {
    if (!record) return TWRC_FAILURE;
    int from = 0, to = 0;
    float x = 0.0f, y = 0.0f, ignored = 0.0f;
    if (getCurrentUnits(ICAP_EXT_PRINTPOSITIONUNIT, &from, &ignored, &y) != TWRC_SUCCESS ||
        getCurrentUnits(ICAP_UNITS, &to, &x, &ignored) != TWRC_SUCCESS)
        return TWRC_FAILURE;
    const RecordView r{static_cast<uint8_t*>(record), LayoutOf(dat)};
    r.PutUpperLeftY(FloatToFIX32(ConvertUnits(FIX32ToFloat(r.UpperLeftY()), from, to, y)));
    return TWRC_SUCCESS;
}

// ---- imprinter, digital endorser and error-message rules ----

TW_INT16 CTWAINDS_Vondra::updatePostPrinter(TW_UINT16 capId) {
    TW_UINT32 e = 0;
    if (!Read(this, CAP_PRINTERENABLED, e)) {
        e = 0;
        twsource::setConditionCode(TWCC_SUCCESS);
    }
    // Copies the current value of one counter container into another (direct set).
    auto copy = [](CTWAINContainer* from, CTWAINContainer* to) {
        TW_UINT32 v = 0;
        return CurrentOf(from, v) && SetDirect(to, v);
    };
    auto cap = [this](TW_UINT16 id) { return Find(this, id); };
    auto internal = [this](TW_UINT16 id) { return Internal(this, id); };
    switch (capId) {
    case CAP_PRINTERENABLED:
        if (!m_Bridge || !m_Bridge->SetOneValueCap(CAP_PRINTERENABLED, TWTY_BOOL, e ? 1 : 0)) return Fail();
        break;
    case INTERNAL_CAP_ENDORSER:
        if (!copy(internal(INTERNAL_CAP_ENDORSER), cap(CAP_ENDORSER))) return Fail();
        break;
    case INTERNAL_CAP_DIGITALENDORSER:
        if (!copy(internal(INTERNAL_CAP_DIGITALENDORSER), cap(ICAP_EXT_DIGITALENDORSER))) return Fail();
        break;
    case CAP_ENDORSER:
        if (!copy(cap(CAP_ENDORSER), internal(INTERNAL_CAP_ENDORSER))) return Fail();
        break;
    case ICAP_EXT_DIGITALENDORSER:
        if (!copy(cap(ICAP_EXT_DIGITALENDORSER), internal(INTERNAL_CAP_DIGITALENDORSER))) return Fail();
        break;
    default: break;
    }
    TW_UINT32 s = 0;
    if (!Read(this, ICAP_EXT_ENDORSERSYNCHRONIZATION, s)) s = 0;
    twsource::setConditionCode(TWCC_SUCCESS);
    if (!e || !s) return TWRC_SUCCESS;

    auto copyText = [&]() {
        std::string text;
        return ReadText(cap(CAP_PRINTERSTRING), text) && SetText(cap(ICAP_EXT_DIGITALENDORSERSTRING), text);
    };
    auto copyStep = [&]() { return copy(cap(ICAP_EXT_ENDORSERCOUNTERSTEP), cap(ICAP_EXT_DIGITALENDORSERCOUNTERSTEP)); };
    switch (capId) {
    case CAP_ENDORSER:
        if (!copy(cap(CAP_ENDORSER), cap(ICAP_EXT_DIGITALENDORSER))) return Fail();
        break;
    case CAP_PRINTERENABLED:
    case ICAP_EXT_ENDORSERSYNCHRONIZATION:
        if (!copyText() || !copy(cap(CAP_ENDORSER), cap(ICAP_EXT_DIGITALENDORSER)) ||
            !copy(internal(INTERNAL_CAP_ENDORSER), internal(INTERNAL_CAP_DIGITALENDORSER)) || !copyStep())
            return Fail();
        break;
    case ICAP_EXT_ENDORSERCOUNTERSTEP:
        if (!copyStep()) return Fail();
        break;
    case CAP_PRINTERSTRING:
        if (!copyText()) return Fail();
        break;
    case INTERNAL_CAP_ENDORSER:
        if (!copy(internal(INTERNAL_CAP_ENDORSER), internal(INTERNAL_CAP_DIGITALENDORSER)) ||
            !copy(internal(INTERNAL_CAP_ENDORSER), cap(ICAP_EXT_DIGITALENDORSER)))
            return Fail();
        break;
    default: break;  // the digital counter and its mirror never change the imprinter
    }
    return TWRC_SUCCESS;
}

TW_INT16 CTWAINDS_Vondra::updatePostOuterrormsg(bool explicitSet) {
    if (explicitSet) m_ErrorMsgModeExplicit = true;
    TW_UINT32 v = 0;
    if (!Read(this, CAP_EXT_OUTERRORMSG, v)) return Fail();
    if (!m_Bridge || !m_Bridge->SetOneValueCap(CAP_EXT_OUTERRORMSG, TWTY_UINT16, v)) {
        TW_UINT16 cc = TWCC_BUMMER;
        if (m_Bridge) m_Bridge->GetLastConditionCode(&cc);
        return Fail(cc);
    }
    m_ErrorMsgMode = static_cast<int32_t>(v);
    return TWRC_SUCCESS;
}
