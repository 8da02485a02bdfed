// Switching cameras on and off, copying the cameras of one side to the
// other, the expanded resolution ranges and the custom-resolution state that
// the validation and the dependency rules use.
#include "source/caps/RuleSupport.h"
#include "source/caps/classes/CapabilityClasses.h"
#include "source/core/CustomVocabulary.h"

#include <vector>

using namespace twsource::rules;

namespace {

// The camera-enabled container of the addressed stream.
CTWAINContainer* CameraContainer(CTWAINDS_Vondra* ds) { return ds->findCapability(CAP_CAMERAENABLED, false, CALLMODE_GUI); }

// Writes a per-side mode field through the individual mode (0 both, 1 front, 2 back).
void WriteBySide(int32_t individual, int32_t (&field)[2], int32_t value) {
    if (individual == 0) field[0] = field[1] = value;
    else if (individual == 1) field[0] = value;
    else if (individual == 2) field[1] = value;
}

}  // namespace

bool CTWAINDS_Vondra::setFalseAllCameraCore(int selector, bool feeder) {
    const int side = selector == 0 ? 0 : selector == 2 ? getCurrentSide() : 1;
    const int32_t savedCapset = m_CapsetMode[side], savedColour = m_ColorMode[side], savedIndividual = m_IndividualMode;
    m_IndividualMode = selector == 2 ? 0 : side == 0 ? 1 : 2;
    auto restore = [&] {
        m_CapsetMode[side] = savedCapset;
        m_ColorMode[side] = savedColour;
        m_IndividualMode = savedIndividual;
    };
    for (int capset = 0; capset < 3; ++capset) {
        for (int pixel = 0; pixel < 3; ++pixel) {
            if (!m_CameraEnabled[capset * 6 + side * 3 + pixel]) continue;
            m_CapsetMode[side] = capset;
            m_ColorMode[side] = pixel;
            CTWAINContainer* c = CameraContainer(this);
            const bool ok = c && (Offers(c, 0) || MultiStreamCapResetCore(c, nullptr, CALLMODE_APPLICATION, feeder)) &&
                            MultiStreamIntCapSetCurrentCore(c, 0, CALLMODE_APPLICATION, feeder);
            if (!ok) {
                restore();
                return Record();
            }
        }
    }
    restore();
    return true;
}

bool CTWAINDS_Vondra::setFalseAllCamera(int selector) {
    TW_UINT32 feeder = 0;
    if (!Read(this, CAP_FEEDERENABLED, feeder)) return false;
    return setFalseAllCameraCore(selector, feeder != 0);
}

bool CTWAINDS_Vondra::setValueOneCameraCore(int capset, int side, int colorMode, bool on, bool feeder) {
    const int32_t savedIndividual = m_IndividualMode;
    const bool oneSide = side == 0 || side == 1;
    if (oneSide) m_IndividualMode = side == 0 ? 1 : 2;
    const int mode = oneSide ? CALLMODE_APPLICATION : CALLMODE_GUI;
    const int addressed = getCurrentSide();
    const int32_t savedCapset = m_CapsetMode[addressed], savedColour = m_ColorMode[addressed];
    WriteBySide(m_IndividualMode, m_CapsetMode, capset);
    WriteBySide(m_IndividualMode, m_ColorMode, colorMode);
    CTWAINContainer* c = CameraContainer(this);
    bool ok = true;
    if (c) {
        ok = (Offers(c, on ? 1 : 0) || MultiStreamCapResetCore(c, nullptr, mode, feeder)) &&
             MultiStreamIntCapSetCurrentCore(c, on ? 1 : 0, mode, feeder);
    } else {
        twsource::setConditionCode(TWCC_SUCCESS);
    }
    WriteBySide(m_IndividualMode, m_CapsetMode, savedCapset);
    WriteBySide(m_IndividualMode, m_ColorMode, savedColour);
    m_IndividualMode = savedIndividual;
    return ok ? true : Record();
}

bool CTWAINDS_Vondra::setValueOneCamera(int capset, int side, int colorMode, bool on) {
    TW_UINT32 feeder = 0;
    if (!Read(this, CAP_FEEDERENABLED, feeder)) return false;
    return setValueOneCameraCore(capset, side, colorMode, on, feeder != 0);
}

bool CTWAINDS_Vondra::setTrueBasicOneCamera() {
    CTWAINContainer* pt = Find(this, ICAP_PIXELTYPE);
    TW_UINT32 pixel = 0;
    if (!pt || pt->GetContainerKind() != CONTAINER_KIND_INT || !CurrentOf(pt, pixel)) return Record();
    WriteBySide(m_IndividualMode, m_CapsetMode, 0);
    WriteBySide(m_IndividualMode, m_ColorMode, pixel == 0 ? 0 : pixel == 1 ? 1 : 2);
    CTWAINContainer* c = CameraContainer(this);
    if (!c) {
        twsource::setConditionCode(TWCC_SUCCESS);
        return true;
    }
    const bool ok = (Offers(c, 1) || MultiStreamCapReset(c, nullptr, CALLMODE_GUI)) &&
                    MultiStreamIntCapSetCurrent(c, 1, CALLMODE_GUI);
    return ok ? true : Record();
}

bool CTWAINDS_Vondra::copyCameraFromOneSideToAnotherSide(int fromSide) {
    const int32_t saved[2] = {m_MultiImageMode[0], m_MultiImageMode[1]};
    WriteBySide(m_IndividualMode, m_MultiImageMode, 0);
    const int from = fromSide == 0 ? 0 : 1, to = 1 - from;
    for (int capset = 0; capset < 3; ++capset) {
        for (int pixel = 0; pixel < 3; ++pixel) {
            const int offset = 6 * capset + pixel;
            CTWAINContainer* a = findCapfromMultimap(CAP_CAMERAENABLED,
                                                     static_cast<TARGET_STREAM>(3 + offset + 3 * from), FEEDMEDIA_NORMAL);
            CTWAINContainer* b = findCapfromMultimap(CAP_CAMERAENABLED,
                                                     static_cast<TARGET_STREAM>(3 + offset + 3 * to), FEEDMEDIA_NORMAL);
            if (!a || !b) continue;
            a->CopyTo(b);
            m_CameraEnabled[capset * 6 + to * 3 + pixel] = m_CameraEnabled[capset * 6 + from * 3 + pixel];
        }
    }
    m_MultiImageMode[0] = saved[0];
    m_MultiImageMode[1] = saved[1];
    twsource::setConditionCode(TWCC_SUCCESS);
    return true;
}

bool CTWAINDS_Vondra::updateExpandresolution(bool expand) {
    for (int s = TARGET_STREAM_FIRST; s <= TARGET_STREAM_LAST; ++s) {
        for (TW_UINT16 key : {TW_UINT16{0xC000}, TW_UINT16{0xC200}}) {
            const auto it = m_InternalCapMap.find(static_cast<TW_UINT16>(key + (s - TARGET_STREAM_FIRST)));
            auto* range = it == m_InternalCapMap.end() ? nullptr : dynamic_cast<CTWAIN_ICAP_RESOLUTION_RANGE*>(it->second);
            if (!range) return false;
            range->SetExpandResolution(expand);
        }
    }
    return true;
}

bool CTWAINDS_Vondra::SetCustomResolutionDesignatedState(bool designated) {
    auto custom = [this](int stream) -> CTWAIN_INTERNAL_ICAP_CUSTOMRESOLUTION* {
        const auto it =
            m_InternalCapMap.find(static_cast<TW_UINT16>(INTERNAL_ICAP_CUSTOMRESOLUTION + (stream - TARGET_STREAM_FIRST)));
        return it == m_InternalCapMap.end() ? nullptr : dynamic_cast<CTWAIN_INTERNAL_ICAP_CUSTOMRESOLUTION*>(it->second);
    };
    const int stream = getCurrentStream();
    CTWAIN_INTERNAL_ICAP_CUSTOMRESOLUTION* own = custom(stream);
    if (!own) return Record();
    own->m_CustomSet = designated ? 1 : 0;
    if (getMultiImageMode() != MULTIIMAGE_OFF) {
        if (m_IndividualMode != 0) return true;
        const int side = (stream - TARGET_STREAM_FIRST) / 3 % 2;
        CTWAIN_INTERNAL_ICAP_CUSTOMRESOLUTION* mirror = custom(side == 0 ? stream + 3 : stream - 3);
        if (!mirror) return Record();
        mirror->m_CustomSet = own->m_CustomSet;
        return true;
    }
    for (int s = TARGET_STREAM_FIRST; s <= TARGET_STREAM_LAST; ++s) {
        const int side = (s - TARGET_STREAM_FIRST) / 3 % 2;
        if ((m_IndividualMode == 1 && side == 1) || (m_IndividualMode == 2 && side == 0)) continue;
        CTWAIN_INTERNAL_ICAP_CUSTOMRESOLUTION* c = custom(s);
        if (!c) return Record();
        c->m_CustomSet = own->m_CustomSet;
    }
    return true;
}

// The settings of the current stream copied into the other streams of its
// side (and of the other side unless one side is set individually), when
// multi-image output is switched off or changed.
bool CTWAINDS_Vondra::copyCapsFromCurrentStreamToOtherStreams() {
    const auto list = m_InternalCapMap.find(INTERNAL_CAP_SUPPORTEDCAPS);
    if (list == m_InternalCapMap.end() || !list->second || list->second->GetContainerKind() != CONTAINER_KIND_INT)
        return false;
    const std::vector<TW_UINT32> ids = static_cast<CTWAINContainerInt*>(list->second)->GetValueList();
    const int32_t saved[2] = {m_MultiImageMode[0], m_MultiImageMode[1]};
    auto restore = [&] {
        m_MultiImageMode[0] = saved[0];
        m_MultiImageMode[1] = saved[1];
    };
    auto skipped = [](TW_UINT32 id, bool bitDepthToo) {
        return id == CAP_CAMERAENABLED || id == ICAP_GAMMA || id == ICAP_HIGHLIGHT || id == ICAP_SHADOW ||
               (bitDepthToo && id == ICAP_BITDEPTH);
    };
    // Copies every per-stream id from source into the other streams of its side in medium.
    auto copySide = [&](int source, FEEDMEDIA_TYPE medium, bool bitDepthToo, bool customToo) {
        const int side = (source - TARGET_STREAM_FIRST) / 3 % 2;
        for (TW_UINT32 id32 : ids) {
            const auto id = static_cast<TW_UINT16>(id32);
            if (skipped(id, bitDepthToo) || getCapGroup(id) != CAP_GROUP_STREAM) continue;
            CTWAINContainer* from = findCapfromMultimap(id, static_cast<TARGET_STREAM>(source), medium);
            if (!from) {
                if (medium == FEEDMEDIA_CARRIERSHEET) continue;
                return false;
            }
            for (int s = TARGET_STREAM_FIRST; s <= TARGET_STREAM_LAST; ++s) {
                if (s == source || (s - TARGET_STREAM_FIRST) / 3 % 2 != side) continue;
                CTWAINContainer* to = findCapfromMultimap(id, static_cast<TARGET_STREAM>(s), medium);
                if (!to || !from->CopyTo(to)) return false;
            }
        }
        if (!customToo) return true;
        const auto own = m_InternalCapMap.find(
            static_cast<TW_UINT16>(INTERNAL_ICAP_CUSTOMRESOLUTION + (source - TARGET_STREAM_FIRST)));
        if (own == m_InternalCapMap.end() || !own->second) return false;
        for (int s = TARGET_STREAM_FIRST; s <= TARGET_STREAM_LAST; ++s) {
            if (s == source || (s - TARGET_STREAM_FIRST) / 3 % 2 != side) continue;
            const auto other =
                m_InternalCapMap.find(static_cast<TW_UINT16>(INTERNAL_ICAP_CUSTOMRESOLUTION + (s - TARGET_STREAM_FIRST)));
            if (other != m_InternalCapMap.end() && other->second) own->second->CopyTo(other->second);
        }
        return true;
    };
    const int source = getCurrentStream();
    m_MultiImageMode[0] = m_MultiImageMode[1] = 0;
    const int side = (source - TARGET_STREAM_FIRST) / 3 % 2;
    bool ok = copySide(source, FEEDMEDIA_NORMAL, true, true);
    if (ok && m_IndividualMode == 0) ok = copySide(side == 0 ? source + 3 : source - 3, FEEDMEDIA_NORMAL, true, true);
    restore();
    if (!ok || m_IndividualMode == 2) {
        if (!ok) twsource::setConditionCode(TWCC_BUMMER);
        return ok;
    }
    m_MultiImageMode[0] = m_MultiImageMode[1] = 0;
    ok = copySide(getCurrentStream(), FEEDMEDIA_CARRIERSHEET, false, false);
    restore();
    if (!ok) twsource::setConditionCode(TWCC_BUMMER);
    return ok;
}

// Every setting of one side copied to the other side, when individual
// settings are switched off.
bool CTWAINDS_Vondra::copyCapsFromOneSideToAnotherSide(int fromSide) {
    const auto list = m_InternalCapMap.find(INTERNAL_CAP_SUPPORTEDCAPS);
    if (list == m_InternalCapMap.end() || !list->second || list->second->GetContainerKind() != CONTAINER_KIND_INT)
        return false;
    const std::vector<TW_UINT32> ids = static_cast<CTWAINContainerInt*>(list->second)->GetValueList();
    const int from = fromSide == 0 ? 0 : 1, to = 1 - from;
    const auto savedMode = static_cast<MULTIIMAGE_MODE>(getMultiImageMode());
    const int32_t savedMedium = m_FeedmediaType;
    WriteBySide(m_IndividualMode, m_MultiImageMode, 0);
    m_FeedmediaType = FEEDMEDIA_CURRENT;
    auto stream = [](int side, int position) { return 3 + 6 * (position / 3) + 3 * side + position % 3; };
    for (TW_UINT32 id32 : ids) {
        const auto id = static_cast<TW_UINT16>(id32);
        if (id == CAP_CAMERAENABLED && m_SettingMode != SETTING_BOTH) continue;
        const CAP_GOURP group = getCapGroup(id);
        if (group == CAP_GROUP_SIDE) {
            CTWAINContainer* a = findCapfromMultimap(id, from == 0 ? TARGET_FRONT : TARGET_BACK, FEEDMEDIA_CURRENT);
            CTWAINContainer* b = findCapfromMultimap(id, to == 0 ? TARGET_FRONT : TARGET_BACK, FEEDMEDIA_CURRENT);
            if (a && b) a->CopyTo(b);
        } else if (group == CAP_GROUP_STREAM) {
            for (int p = 0; p < 9; ++p) {
                CTWAINContainer* a = findCapfromMultimap(id, static_cast<TARGET_STREAM>(stream(from, p)), FEEDMEDIA_CURRENT);
                CTWAINContainer* b = findCapfromMultimap(id, static_cast<TARGET_STREAM>(stream(to, p)), FEEDMEDIA_CURRENT);
                if (a && b) a->CopyTo(b);
            }
        }
    }
    for (int p = 0; p < 9; ++p) {
        const auto a = m_InternalCapMap.find(
            static_cast<TW_UINT16>(INTERNAL_ICAP_CUSTOMRESOLUTION + (stream(from, p) - TARGET_STREAM_FIRST)));
        const auto b = m_InternalCapMap.find(
            static_cast<TW_UINT16>(INTERNAL_ICAP_CUSTOMRESOLUTION + (stream(to, p) - TARGET_STREAM_FIRST)));
        if (a != m_InternalCapMap.end() && b != m_InternalCapMap.end() && a->second && b->second)
            a->second->CopyTo(b->second);
    }
    twsource::setConditionCode(TWCC_SUCCESS);
    setMultiImageMode(savedMode);
    m_FeedmediaType = savedMedium;

    m_ColorByLengthStreams[to][0] = m_ColorByLengthStreams[from][0];
    m_ColorByLengthStreams[to][1] = m_ColorByLengthStreams[from][1];
    const int32_t mode = m_MultiImageMode[from];
    m_MultiImageMode[to] = mode == 2 && m_SettingMode != SETTING_BOTH ? 1 : mode;
    m_CapsetMode[to] = m_CapsetMode[from];
    m_ColorMode[to] = m_ColorMode[from];
    if (m_SettingMode == SETTING_BOTH)
        for (int capset = 0; capset < 3; ++capset)
            for (int pixel = 0; pixel < 3; ++pixel)
                m_CameraEnabled[capset * 6 + to * 3 + pixel] = m_CameraEnabled[capset * 6 + from * 3 + pixel];
    m_CameraOrderCount[to] = m_CameraOrderCount[from];
    for (int i = 0; i < 3; ++i) {
        if (i < m_CameraOrderCount[from]) m_CameraOrder[to][i] = m_CameraOrder[from][i];
        m_UsedVStream[to][i] = m_UsedVStream[from][i];
        m_VStream[to][i] = m_VStream[from][i];
    }
    m_CameraFirstEnabledState[to] = m_CameraFirstEnabledState[from];
    return true;
}
