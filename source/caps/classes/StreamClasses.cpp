// Per-capability classes of streams, cameras and pixel types: they keep the
// data source's camera and stream tables in step with the capabilities that
// describe them, translate the GUI's multi-image choice, and give the
// settings GUI the lists of the current virtual stream.
#include "source/caps/classes/CapabilityClasses.h"
#include "source/caps/classes/ClassSupport.h"

#include "source/caps/CapabilityContainerHelpers.h"
#include "source/caps/Refdat.h"
#include "source/core/ConditionCode.h"
#include "source/core/CustomVocabulary.h"
#include "source/core/DsmMemory.h"

#include <algorithm>
#include <cstring>

using namespace twsource::classes;

namespace {

constexpr TW_UINT16 kNotUsed = 0x9000;

// Side index of a side-level container: 0 for the front stream, else 1.
int SideOf(TARGET_STREAM stream) { return stream == TARGET_FRONT ? 0 : 1; }

bool IsVStreamId(TW_UINT32 id) {
    return id <= 2 || (id >= 0x8000 && id <= 0x8002) || (id >= 0x8100 && id <= 0x8102);
}

// An array of 16-bit items as a capability (null handle when memory fails).
TW_HANDLE ArrayOf16(const std::vector<TW_UINT32>& items) {
    NewReply r;
    uint8_t* p = r.Open(6 + 2 * items.size());
    if (!p) return nullptr;
    Put16(p, TWTY_UINT16);
    Put32(p + 2, static_cast<TW_UINT32>(items.size()));
    for (size_t i = 0; i < items.size(); ++i) Put16(p + 6 + 2 * i, static_cast<TW_UINT16>(items[i]));
    return r.Close();
}

}  // namespace

// ---- CAP_CAMERAENABLED ----

CTWAIN_CAP_CAMERAENABLED::CTWAIN_CAP_CAMERAENABLED(CTWAINDS_Vondra* ds, TW_UINT16 capId, bool enumerated,
                                                   TARGET_STREAM stream, TW_UINT16 pixelTypeMask, TW_UINT16 flags,
                                                   TW_UINT32 twqcMask)
    : CTWAINContainerBool(capId, enumerated, stream, pixelTypeMask, flags, twqcMask), m_pDS(ds) {}

void CTWAIN_CAP_CAMERAENABLED::Mirror() {
    bool value = false;
    GetCurrent(value);
    if (m_Stream >= TARGET_STREAM_FIRST && m_Stream <= TARGET_STREAM_LAST)
        m_pDS->m_CameraEnabled[m_Stream - TARGET_STREAM_FIRST] = value ? 1 : 0;
}

TW_UINT16 CTWAIN_CAP_CAMERAENABLED::Set(TW_CAPABILITY* capability, TW_UINT16* cc, int callMode) {
    const TW_UINT16 rc = CTWAINContainerBool::Set(capability, cc, callMode);
    Mirror();
    return rc;
}

bool CTWAIN_CAP_CAMERAENABLED::SetCurrent(bool value) {
    const bool ok = CTWAINContainerBool::SetCurrent(value);
    Mirror();
    return ok;
}

bool CTWAIN_CAP_CAMERAENABLED::Reset() {
    const bool ok = CTWAINContainerBool::Reset();
    Mirror();
    return ok;
}

bool CTWAIN_CAP_CAMERAENABLED::CopyTo(CTWAINContainer* other) {
    const bool ok = CTWAINContainerBool::CopyTo(other);
    if (auto* o = dynamic_cast<CTWAIN_CAP_CAMERAENABLED*>(other)) o->Mirror();
    return ok;
}

bool CTWAIN_CAP_CAMERAENABLED::Swap(CTWAINContainer* other) {
    auto flagOf = [this](TARGET_STREAM s) -> uint8_t* {
        if (s < TARGET_STREAM_FIRST || s > TARGET_STREAM_LAST) return nullptr;
        return &m_pDS->m_CameraEnabled[s - TARGET_STREAM_FIRST];
    };
    uint8_t* mine = flagOf(m_Stream);
    uint8_t* theirs = other ? flagOf(other->GetStream()) : nullptr;
    const uint8_t mineBefore = mine ? *mine : 0, theirsBefore = theirs ? *theirs : 0;
    if (!CTWAINContainerBool::Swap(other)) return false;
    // The flags follow their values (the base swap copies through CopyTo).
    if (mine && theirs) {
        *mine = theirsBefore;
        *theirs = mineBefore;
    }
    return true;
}

// ---- CAP_CAMERAORDER ----

CTWAIN_CAP_CAMERAORDER::CTWAIN_CAP_CAMERAORDER(CTWAINDS_Vondra* ds, TW_UINT16 capId, TW_UINT16 itemType,
                                               TW_UINT16 conType, TARGET_STREAM stream, TW_UINT16 pixelTypeMask,
                                               TW_UINT16 flags, TW_UINT32 twqcMask)
    : CTWAINContainerInt(capId, itemType, conType, stream, pixelTypeMask, flags, twqcMask), m_pDS(ds) {}

void CTWAIN_CAP_CAMERAORDER::Mirror() {
    const int side = SideOf(m_Stream);
    const size_t n = std::min<size_t>(m_CurrentList.size(), 3);
    m_pDS->m_CameraOrderCount[side] = static_cast<TW_UINT16>(n);
    for (size_t i = 0; i < n; ++i) m_pDS->m_CameraOrder[side][i] = static_cast<TW_UINT16>(m_CurrentList[i]);
}

TW_UINT16 CTWAIN_CAP_CAMERAORDER::Set(TW_CAPABILITY* capability, TW_UINT16* cc, int callMode) {
    if (cc) *cc = TWCC_SUCCESS;
    if (!capability) return Refuse(cc, TWCC_BADVALUE);
    if (capability->ConType != TWON_ARRAY) return Refuse(cc, TWCC_CAPBADOPERATION);
    std::vector<TW_UINT32> items;
    {
        const AppContainer app(*capability);
        if (!app.data) return Refuse(cc, TWCC_BUMMER);
        TW_UINT16 itemType = 0;
        if (!ReadItems(app, TWON_ARRAY, itemType, items) || !IsItemTypeAccepted(itemType) || items.empty())
            return Refuse(cc, TWCC_BADVALUE);
    }
    std::vector<TW_UINT32> kept;
    bool dropped = false;
    for (TW_UINT32 id : items) {
        if (!IsVStreamId(id) || std::find(kept.begin(), kept.end(), id) != kept.end()) {
            dropped = true;
            continue;
        }
        kept.push_back(id);
    }
    if (kept.empty() || kept.size() > 3) return Refuse(cc, TWCC_BADVALUE);
    OwnedCapability order(capability->Cap, TWON_ARRAY, ArrayOf16(kept));
    if (!order.cap.hContainer) return Refuse(cc, TWCC_LOWMEMORY);
    const TW_UINT16 rc = CTWAINContainerInt::Set(&order.cap, cc, callMode);
    Mirror();
    if (rc == TWRC_SUCCESS && dropped) {
        if (cc) *cc = TWCC_BADVALUE;
        return TWRC_CHECKSTATUS;
    }
    return rc;
}

bool CTWAIN_CAP_CAMERAORDER::Reset() {
    const bool ok = CTWAINContainerInt::Reset();
    Mirror();
    return ok;
}

// ---- ICAP_EXT_MULTIIMAGESETTING ----

CTWAIN_ICAP_EXT_MULTIIMAGESETTING::CTWAIN_ICAP_EXT_MULTIIMAGESETTING(CTWAINDS_Vondra* ds, TW_UINT16 capId,
                                                                     TW_UINT16 itemType, TW_UINT16 conType,
                                                                     TARGET_STREAM stream, TW_UINT16 pixelTypeMask,
                                                                     TW_UINT16 flags, TW_UINT32 twqcMask)
    : CTWAINContainerInt(capId, itemType, conType, stream, pixelTypeMask, flags, twqcMask), m_pDS(ds) {}

bool CTWAIN_ICAP_EXT_MULTIIMAGESETTING::GetCurrent(TW_UINT32& value) {
    const int side = m_pDS->getCurrentSide();
    switch (m_pDS->m_MultiImageMode[side]) {
    case 0: value = 0; return true;
    case 1: value = 256; return true;
    case 3: value = 3; return true;
    case 4:
    case 6: value = 257; return true;
    case 5: value = 4; return true;
    case 7: value = 258; return true;
    default: break;
    }
    // Two cameras of capability set 0, one of them bitonal: colour or grey.
    int count = 0, other = -1;
    bool bitonal = false, onlySet0 = true;
    for (int capset = 0; capset < 3; ++capset)
        for (int pixel = 0; pixel < 3; ++pixel) {
            if (!m_pDS->m_CameraEnabled[capset * 6 + side * 3 + pixel]) continue;
            ++count;
            if (capset != 0) onlySet0 = false;
            if (pixel == 0) bitonal = true;
            else other = pixel;
        }
    value = 256;
    if (count == 2 && onlySet0 && bitonal && other > 0) value = other == 2 ? 1 : 2;
    return true;
}

TW_HANDLE CTWAIN_ICAP_EXT_MULTIIMAGESETTING::GetContainer(TW_UINT16 msg, int callMode) {
    TW_UINT32 current = 0;
    GetCurrent(current);
    if (current == 258 && callMode != CALLMODE_GUI) current = 0;
    if (m_ConType == TWON_ONEVALUE || msg == MSG_GETCURRENT || msg == MSG_GETDEFAULT) {
        TW_UINT32 deflt = 0;
        GetDefault(deflt);
        return ReplyOneValue(m_ItemType, msg == MSG_GETDEFAULT ? deflt : current);
    }
    std::vector<TW_UINT32> items = m_CurrentList;
    TW_UINT32 at = IndexIn(items, current, static_cast<TW_UINT32>(items.size()));
    if (at == items.size()) items.push_back(current);
    TW_UINT32 deflt = 0;
    const TW_UINT32 defaultAt = GetDefault(deflt) ? IndexIn(m_CurrentList, deflt) : 0;
    return ReplyList(TWON_ENUMERATION, m_ItemType, items, at, defaultAt);
}

TW_UINT16 CTWAIN_ICAP_EXT_MULTIIMAGESETTING::Set(TW_CAPABILITY* capability, TW_UINT16* cc, int callMode) {
    if (cc) *cc = TWCC_SUCCESS;
    if (!capability) return Refuse(cc, TWCC_BADVALUE);
    const TW_UINT16 conType = capability->ConType;
    if (conType != TWON_ONEVALUE && conType != TWON_ENUMERATION) return Refuse(cc, TWCC_CAPBADOPERATION);
    TW_UINT32 value = 0;
    {
        const AppContainer app(*capability);
        if (!app.data) return Refuse(cc, TWCC_BUMMER);
        TW_UINT16 itemType = 0;
        if (!ReadSelected(conType, app, itemType, value) || !IsItemTypeAccepted(itemType))
            return Refuse(cc, TWCC_BADVALUE);
    }
    if (value == 256 || value == 257) return Refuse(cc, TWCC_BADVALUE);
    return CTWAINContainerInt::Set(capability, cc, callMode);
}

// ---- INTERNAL_ICAP_MULTIIMAGESETTING ----

CTWAIN_INTERNAL_ICAP_MULTIIMAGESETTING::CTWAIN_INTERNAL_ICAP_MULTIIMAGESETTING(CTWAINDS_Vondra* ds, TW_UINT16 capId,
                                                                               bool enumerated, TARGET_STREAM stream,
                                                                               TW_UINT16 pixelTypeMask,
                                                                               TW_UINT16 flags, TW_UINT32 twqcMask)
    : CTWAINContainerBool(capId, enumerated, stream, pixelTypeMask, flags, twqcMask), m_pDS(ds) {}

TW_UINT16 CTWAIN_INTERNAL_ICAP_MULTIIMAGESETTING::GetConType(TW_UINT16) { return TWON_ONEVALUE; }

TW_HANDLE CTWAIN_INTERNAL_ICAP_MULTIIMAGESETTING::GetContainer(TW_UINT16 msg, int) {
    if (msg != MSG_GET) return nullptr;
    const int mode = m_pDS->getMultiImageMode();
    return ReplyOneValue(TWTY_BOOL, mode == 1 || mode == 2 ? 1 : 0);
}

TW_UINT16 CTWAIN_INTERNAL_ICAP_MULTIIMAGESETTING::Set(TW_CAPABILITY* capability, TW_UINT16* cc, int) {
    if (cc) *cc = TWCC_SUCCESS;
    if (!capability) return Refuse(cc, TWCC_BADVALUE);
    if (capability->ConType != TWON_ONEVALUE) return Refuse(cc, TWCC_CAPBADOPERATION);
    bool on = false;
    {
        const AppContainer app(*capability);
        if (!app.data) return Refuse(cc, TWCC_BUMMER);
        if (app.size < 6 || !IsItemTypeAccepted(Get16(app.data))) return Refuse(cc, TWCC_BADVALUE);
        on = Get16(app.data + 2) != 0;
    }
    CTWAINDS_Vondra* ds = m_pDS;
    const int mode = ds->getMultiImageMode();
    if (mode == 1 || mode == 2) {
        if (on) return TWRC_SUCCESS;
        if (!copyCapsFromCurrentStreamToOtherStreams(ds)) return Refuse(cc, TWCC_BUMMER);
    } else {
        if (!on) return TWRC_SUCCESS;
        CTWAINContainerInt* pixel = FindInt(ds, ICAP_PIXELTYPE);
        if (!pixel) return Refuse(cc, TWCC_BUMMER);
        const auto& list = pixel->GetValueList();
        static constexpr TW_UINT32 kTypes[] = {TWPT_BW, TWPT_GRAY, TWPT_RGB};
        const bool all = std::all_of(std::begin(kTypes), std::end(kTypes), [&](TW_UINT32 p) {
            return std::find(list.begin(), list.end(), p) != list.end();
        });
        if (!all) {
            TW_CAPABILITY record{ICAP_PIXELTYPE, TWON_ONEVALUE, nullptr};
            if (!ds->MultiStreamCapReset(pixel, nullptr, CALLMODE_GUI) ||
                ds->updatePostDependencies(MSG_RESET, ICAP_PIXELTYPE, &record, CALLMODE_GUI) != TWRC_SUCCESS)
                return Refuse(cc, TWCC_BUMMER);
        }
    }
    if (!updateCameraForMultiimageSetting(ds, 0, on)) return Refuse(cc, TWCC_BUMMER);
    auto offerFalse = [ds](TW_UINT16 id) {
        CTWAINContainer* c = Find(ds, id);
        if (!c || c->GetContainerKind() != CONTAINER_KIND_BOOL) return false;
        if (static_cast<CTWAINContainerBool*>(c)->FindItem(false) < 0 &&
            !ds->MultiStreamCapReset(c, nullptr, CALLMODE_GUI))
            return false;
        return ds->MultiStreamIntCapSetCurrent(c, 0, CALLMODE_GUI);
    };
    if (!offerFalse(ICAP_AUTOMATICCOLORENABLED)) return Refuse(cc, TWCC_BUMMER);
    if (ds->m_Refdat && ds->m_Refdat->getScannerType() == 8 && !offerFalse(ICAP_EXT_AUTOMATICCOLORBYLENGTH_ENABLED))
        return Refuse(cc, TWCC_BUMMER);
    if (!on) {
        ds->setMultiImageMode(static_cast<MULTIIMAGE_MODE>(0));
        return TWRC_SUCCESS;
    }
    return SwitchOn(cc);
}

TW_UINT16 CTWAIN_INTERNAL_ICAP_MULTIIMAGESETTING::SwitchOn(TW_UINT16* cc) {
    CTWAINDS_Vondra* ds = m_pDS;
    const int side = ds->getCurrentSide();
    int switched = 0;
    for (int i = 0; i < 3; ++i) {
        const TW_UINT16 id = ds->m_UsedVStream[side][i];
        if (id == kNotUsed) continue;
        CAPSET_MODE capset{};
        int pixel = 0;
        CTWAINDS_Vondra::getCapsetPixeltype(id, &capset, &pixel);
        const TW_UINT16 colour = ds->m_CameraOrder[side][i] & 0x7EFF;
        if (!setValueOneCamera(ds, capset, 99, colour <= 1 ? colour : 2, true)) return Refuse(cc, TWCC_BUMMER);
        ++switched;
    }
    auto setSide = [ds](int s, int mode) { ds->m_MultiImageMode[s] = mode; };
    if (switched < 2) {
        ds->setMultiImageMode(static_cast<MULTIIMAGE_MODE>(1));
    } else if (ds->m_SettingMode == SETTING_BOTH) {
        ds->setMultiImageMode(static_cast<MULTIIMAGE_MODE>(2));
    } else if (ds->m_SettingMode == SETTING_FRONT) {
        setSide(0, 2);
        if (ds->m_IndividualMode == 0) setSide(1, 1);
    } else {
        setSide(1, 2);
        if (ds->m_IndividualMode == 0) setSide(0, 1);
    }
    if (!ds->setCurrentVStream(ds->m_VStream[side][0])) return Refuse(cc, TWCC_BUMMER);
    return TWRC_SUCCESS;
}

// ---- INTERNAL_ICAP_STREAMNUMBER ----

CTWAIN_INTERNAL_ICAP_STREAMNUMBER::CTWAIN_INTERNAL_ICAP_STREAMNUMBER(CTWAINDS_Vondra* ds, TW_UINT16 capId,
                                                                     TW_UINT16 itemType, TW_UINT16 conType,
                                                                     TARGET_STREAM stream, TW_UINT16 pixelTypeMask,
                                                                     TW_UINT16 flags, TW_UINT32 twqcMask)
    : CTWAINContainerInt(capId, itemType, conType, stream, pixelTypeMask, flags, twqcMask), m_pDS(ds) {}

TW_HANDLE CTWAIN_INTERNAL_ICAP_STREAMNUMBER::GetContainer(TW_UINT16 msg, int) {
    if (msg != MSG_GET) return nullptr;
    const TW_UINT16 n = m_pDS->getCurrentVStreamNo();
    return n == 0 ? nullptr : ReplyOneValue(TWTY_UINT16, n);
}

TW_UINT16 CTWAIN_INTERNAL_ICAP_STREAMNUMBER::Set(TW_CAPABILITY* capability, TW_UINT16* cc, int) {
    if (cc) *cc = TWCC_SUCCESS;
    if (!capability) return Refuse(cc, TWCC_BADVALUE);
    if (capability->ConType != TWON_ONEVALUE) return Refuse(cc, TWCC_CAPBADOPERATION);
    TW_UINT32 number = 0;
    {
        const AppContainer app(*capability);
        if (!app.data) return Refuse(cc, TWCC_BUMMER);
        TW_UINT16 itemType = 0;
        if (!ReadSelected(TWON_ONEVALUE, app, itemType, number) || !IsItemTypeAccepted(itemType))
            return Refuse(cc, TWCC_BADVALUE);
    }
    const int side = m_pDS->getCurrentSide();
    TW_UINT16 id = 0;
    if (m_pDS->m_MultiImageMode[side] == 7) {
        if (number == 1) id = m_pDS->m_ColorByLengthStreams[side][0];
        else if (number == 2) id = static_cast<TW_UINT16>(m_pDS->m_ColorByLengthStreams[side][1] + 0x8000);
        else return Refuse(cc, TWCC_BADVALUE);
    } else {
        if (number < 1 || number > 3) return Refuse(cc, TWCC_BADVALUE);
        id = m_pDS->m_VStream[side][number - 1];
    }
    return m_pDS->setCurrentVStream(id) ? static_cast<TW_UINT16>(TWRC_SUCCESS) : Refuse(cc, TWCC_BUMMER);
}

// ---- INTERNAL_ICAP_MULTIPIXELTYPE ----

CTWAIN_INTERNAL_ICAP_MULTIPIXELTYPE::CTWAIN_INTERNAL_ICAP_MULTIPIXELTYPE(CTWAINDS_Vondra* ds, TW_UINT16 capId,
                                                                         TW_UINT16 itemType, TW_UINT16 conType,
                                                                         TARGET_STREAM stream,
                                                                         TW_UINT16 pixelTypeMask, TW_UINT16 flags,
                                                                         TW_UINT32 twqcMask)
    : CTWAINContainerInt(capId, itemType, conType, stream, pixelTypeMask, flags, twqcMask), m_pDS(ds) {}

TW_HANDLE CTWAIN_INTERNAL_ICAP_MULTIPIXELTYPE::GetContainer(TW_UINT16 msg, int) {
    if (msg != MSG_GET) return nullptr;
    CTWAINContainer* pixelCap = Find(m_pDS, ICAP_PIXELTYPE);
    if (m_pDS->getMultiImageMode() == 7) return pixelCap ? pixelCap->GetContainer(MSG_GET, CALLMODE_APPLICATION) : nullptr;
    const TW_UINT16 n = m_pDS->getCurrentVStreamNo();
    if (n == 0 || !pixelCap || pixelCap->GetContainerKind() != CONTAINER_KIND_INT) return nullptr;
    TW_UINT32 camera = 0, pixel = 0;
    if (!CurrentInt(m_pDS, CAP_CAMERAENABLED, camera) || !CurrentOf(pixelCap, pixel)) return nullptr;
    if (camera == 0) pixel = kNotUsed;
    std::vector<TW_UINT32> items = static_cast<CTWAINContainerInt*>(pixelCap)->GetValueList();
    // Stream number 1 is always in use: it has no "not used" item, and its
    // indexes name the first item when the current one is not listed.
    const TW_UINT32 fallback = n == 1 ? 0 : static_cast<TW_UINT32>(items.size());
    if (n != 1) items.push_back(kNotUsed);
    const TW_UINT32 defaultAt = n == 1 ? 0 : static_cast<TW_UINT32>(items.size() - 1);
    const TW_UINT32 at = IndexIn(items, pixel, fallback);
    return ReplyList(TWON_ENUMERATION, TWTY_UINT16, items, at, defaultAt);
}

TW_UINT16 CTWAIN_INTERNAL_ICAP_MULTIPIXELTYPE::Set(TW_CAPABILITY* capability, TW_UINT16* cc, int) {
    if (cc) *cc = TWCC_SUCCESS;
    if (!capability) return Refuse(cc, TWCC_BADVALUE);
    if (capability->ConType != TWON_ONEVALUE) return Refuse(cc, TWCC_CAPBADOPERATION);
    TW_UINT32 pixel = 0;
    {
        const AppContainer app(*capability);
        if (!app.data) return Refuse(cc, TWCC_BUMMER);
        TW_UINT16 itemType = 0;
        if (!ReadSelected(TWON_ONEVALUE, app, itemType, pixel) || !IsItemTypeAccepted(itemType))
            return Refuse(cc, TWCC_BADVALUE);
    }
    if (pixel > 2 && pixel != kNotUsed) return Refuse(cc, TWCC_BADVALUE);
    if (pixel == kNotUsed && m_pDS->getMultiImageMode() == 7) return Refuse(cc, TWCC_BADVALUE);
    const TW_UINT16 n = m_pDS->getCurrentVStreamNo();
    if (n == 0) return Refuse(cc, TWCC_BUMMER);
    return SetStream(pixel, n, cc);
}

TW_UINT16 CTWAIN_INTERNAL_ICAP_MULTIPIXELTYPE::SetStream(TW_UINT32 pixel, TW_UINT16 n, TW_UINT16* cc) {
    CTWAINDS_Vondra* ds = m_pDS;
    const int side = ds->getCurrentSide();
    const auto p = static_cast<TW_UINT16>(pixel);
    if (ds->getMultiImageMode() == 7) {
        if (!ds->setCurrentVStream(static_cast<TW_UINT16>(p + (n == 2 ? 0x8000 : 0)))) return Refuse(cc, TWCC_BUMMER);
        std::vector<TW_UINT32> pair = {ds->m_ColorByLengthStreams[side][0], ds->m_ColorByLengthStreams[side][1]};
        pair[n - 1] = p;
        OwnedCapability types(ICAP_EXT_AUTOMATICCOLORBYLENGTH_PIXELTYPES, TWON_ARRAY, ArrayOf16(pair));
        if (!types.cap.hContainer) return Refuse(cc, TWCC_LOWMEMORY);
        if (ds->dat_capability(MSG_SET, &types.cap, CALLMODE_GUI) == TWRC_FAILURE) return Refuse(cc, TWCC_BUMMER);
        return TWRC_SUCCESS;
    }
    const int k = n - 1;
    const TW_UINT16 used = ds->m_UsedVStream[side][k];
    if (p == kNotUsed && n == 1) return Refuse(cc, TWCC_BADVALUE);
    if ((used != kNotUsed && p == (used & 0x7EFF)) || (p == kNotUsed && used == kNotUsed)) return TWRC_SUCCESS;
    const bool bothSides = ds->m_IndividualMode == 0;
    if (used != kNotUsed) {
        CTWAINContainer* camera = Find(ds, CAP_CAMERAENABLED);
        if (!camera || !ds->MultiStreamIntCapSetCurrent(camera, 0, CALLMODE_GUI)) return Refuse(cc, TWCC_BUMMER);
        ds->m_UsedVStream[side][k] = kNotUsed;
        if (bothSides) ds->m_UsedVStream[1 - side][k] = kNotUsed;
    }
    if (p != kNotUsed) {
        const TW_UINT16 g = ds->getNotusedStream(n, side, p);
        if (g == kNotUsed || !ds->setCurrentVStream(g)) return Refuse(cc, TWCC_BUMMER);
        CTWAINContainer* camera = Find(ds, CAP_CAMERAENABLED);
        if (!camera || !ds->MultiStreamIntCapSetCurrent(camera, 1, CALLMODE_GUI)) return Refuse(cc, TWCC_BUMMER);
        for (int s : {side, 1 - side}) {
            if (s != side && !bothSides) continue;
            ds->m_UsedVStream[s][k] = ds->m_VStream[s][k] = g;
        }
    }
    const TW_INT16 adjusted = adjustCameraOrderForGUI(ds, false);
    if (adjusted != TWRC_SUCCESS) return static_cast<TW_UINT16>(adjusted);
    std::vector<TW_UINT32> order;
    for (int i = 0; i < 3; ++i)
        if (ds->m_UsedVStream[side][i] != kNotUsed) {
            ds->m_UsedVStream[side][i] = ds->m_VStream[side][i];
            order.push_back(ds->m_UsedVStream[side][i]);
        }
    if (!ds->setCurrentVStream(ds->m_VStream[side][k])) return Refuse(cc, TWCC_BUMMER);
    OwnedCapability camOrder(CAP_CAMERAORDER, TWON_ARRAY, ArrayOf16(order));
    if (!camOrder.cap.hContainer) return Refuse(cc, TWCC_LOWMEMORY);
    if (ds->dat_capability(MSG_SET, &camOrder.cap, CALLMODE_GUI) == TWRC_FAILURE) return Refuse(cc, TWCC_BUMMER);
    ds->setMultiImageMode(static_cast<MULTIIMAGE_MODE>(order.size() <= 1 ? 1 : 2));
    return TWRC_SUCCESS;
}

// ---- ICAP_PIXELTYPE ----

CTWAIN_ICAP_PIXELTYPE::CTWAIN_ICAP_PIXELTYPE(CTWAINDS_Vondra* ds, TW_UINT16 capId, TW_UINT16 itemType,
                                             TW_UINT16 conType, TARGET_STREAM stream, TW_UINT16 pixelTypeMask,
                                             TW_UINT16 flags, TW_UINT32 twqcMask)
    : CTWAINContainerInt(capId, itemType, conType, stream, pixelTypeMask, flags, twqcMask), m_pDS(ds) {}

// The GUI's list replaces the MSG_GET answer only: the one-value answers keep
// the form the handler announces for them.
TW_HANDLE CTWAIN_ICAP_PIXELTYPE::GetContainer(TW_UINT16 msg, int callMode) {
    if (callMode != CALLMODE_GUI || msg != MSG_GET) return CTWAINContainerInt::GetContainer(msg, callMode);
    const int side = SideOf(m_Stream);
    std::vector<TW_UINT32> items;
    for (int i = 0; i < m_pDS->m_ScanPixelTypeCount[side] && i < 3; ++i) items.push_back(m_pDS->m_ScanPixelTypes[side][i]);
    TW_UINT32 current = 0;
    GetCurrent(current);
    return ReplyList(TWON_ENUMERATION, m_ItemType, items, IndexIn(items, current), 0);
}

// ---- ICAP_BITDEPTH ----

CTWAIN_ICAP_BITDEPTH::CTWAIN_ICAP_BITDEPTH(CTWAINDS_Vondra* ds, TW_UINT16 capId, TW_UINT16 itemType,
                                           TW_UINT16 conType, TARGET_STREAM stream, TW_UINT16 pixelTypeMask,
                                           TW_UINT16 flags, TW_UINT32 twqcMask)
    : CTWAINContainerInt(capId, itemType, conType, stream, pixelTypeMask, flags, twqcMask), m_pDS(ds) {}

TW_UINT16 CTWAIN_ICAP_BITDEPTH::Set(TW_CAPABILITY* capability, TW_UINT16* cc, int callMode) {
    TW_UINT32 pixel = 0;
    if (!CurrentInt(m_pDS, ICAP_PIXELTYPE, pixel)) return Refuse(cc, TWCC_BUMMER);
    if (pixel == TWPT_BW || pixel == TWPT_GRAY) return CTWAINContainerInt::Set(capability, cc, callMode);
    if (cc) *cc = TWCC_SUCCESS;
    if (!capability) return Refuse(cc, TWCC_BADVALUE);
    const TW_UINT16 conType = capability->ConType;
    if (conType != TWON_ONEVALUE && conType != TWON_ENUMERATION) return Refuse(cc, TWCC_CAPBADOPERATION);
    const AppContainer app(*capability);
    if (!app.data) return Refuse(cc, TWCC_BUMMER);
    TW_UINT16 itemType = 0;
    TW_UINT32 depth = 0;
    if (!ReadSelected(conType, app, itemType, depth) || !IsItemTypeAccepted(itemType) || (depth != 8 && depth != 24))
        return Refuse(cc, TWCC_BADVALUE);
    m_CurrentList.assign(1, depth);
    m_CurrentIndex = 0;
    return TWRC_SUCCESS;
}

// ---- ICAP_EXT_BINEMPHASIS ----

CTWAIN_ICAP_EXT_BINEMPHASIS::CTWAIN_ICAP_EXT_BINEMPHASIS(CTWAINDS_Vondra* ds, TW_UINT16 capId, TW_UINT16 itemType,
                                                         TW_UINT16 conType, TARGET_STREAM stream,
                                                         TW_UINT16 pixelTypeMask, TW_UINT16 flags, TW_UINT32 twqcMask)
    : CTWAINContainerInt(capId, itemType, conType, stream, pixelTypeMask, flags, twqcMask), m_pDS(ds) {}

TW_HANDLE CTWAIN_ICAP_EXT_BINEMPHASIS::GetContainer(TW_UINT16 msg, int callMode) {
    // The settings window never offers 4 beside a reduction that cannot use
    // it, whatever it asks for.
    if (callMode != CALLMODE_GUI || std::find(m_CurrentList.begin(), m_CurrentList.end(), 4u) == m_CurrentList.end())
        return CTWAINContainerInt::GetContainer(msg, callMode);
    TW_UINT32 reduction = 0;
    if (!CurrentInt(m_pDS, ICAP_BITDEPTHREDUCTION, reduction)) return nullptr;
    if (reduction == 0 || reduction == 4 || reduction == 0x8002) return CTWAINContainerInt::GetContainer(msg, callMode);
    std::vector<TW_UINT32> items;
    for (TW_UINT32 v : m_CurrentList)
        if (v != 4) items.push_back(v);
    TW_UINT32 current = 0;
    GetCurrent(current);
    return ReplyList(TWON_ENUMERATION, m_ItemType, items, IndexIn(items, current), 0);
}

// ---- ICAP_EXT_AUTOMATICCOLORBYLENGTH_PIXELTYPES ----

CTWAIN_ICAP_EXT_AUTOMATICCOLORBYLENGTH_PIXELTYPES::CTWAIN_ICAP_EXT_AUTOMATICCOLORBYLENGTH_PIXELTYPES(
    CTWAINDS_Vondra* ds, TW_UINT16 capId, TW_UINT16 itemType, TW_UINT16 conType, TARGET_STREAM stream,
    TW_UINT16 pixelTypeMask, TW_UINT16 flags, TW_UINT32 twqcMask)
    : CTWAINContainerInt(capId, itemType, conType, stream, pixelTypeMask, flags, twqcMask), m_pDS(ds) {}

void CTWAIN_ICAP_EXT_AUTOMATICCOLORBYLENGTH_PIXELTYPES::Mirror() {
    const int side = SideOf(m_Stream);
    for (size_t i = 0; i < 2 && i < m_CurrentList.size(); ++i)
        m_pDS->m_ColorByLengthStreams[side][i] = static_cast<TW_UINT16>(m_CurrentList[i]);
}

TW_UINT16 CTWAIN_ICAP_EXT_AUTOMATICCOLORBYLENGTH_PIXELTYPES::Set(TW_CAPABILITY* capability, TW_UINT16* cc,
                                                                 int callMode) {
    if (cc) *cc = TWCC_SUCCESS;
    if (!capability) return Refuse(cc, TWCC_BADVALUE);
    if (capability->ConType != TWON_ARRAY) return Refuse(cc, TWCC_CAPBADOPERATION);
    {
        const AppContainer app(*capability);
        if (!app.data) return Refuse(cc, TWCC_BUMMER);
        TW_UINT16 itemType = 0;
        std::vector<TW_UINT32> items;
        if (!ReadItems(app, TWON_ARRAY, itemType, items) || !IsItemTypeAccepted(itemType) || items.size() != 2 ||
            items[0] > 2 || items[1] > 2)
            return Refuse(cc, TWCC_BADVALUE);
    }
    const TW_UINT16 rc = CTWAINContainerInt::Set(capability, cc, callMode);
    if (rc != TWRC_SUCCESS) return rc;
    Mirror();
    return TWRC_SUCCESS;
}

bool CTWAIN_ICAP_EXT_AUTOMATICCOLORBYLENGTH_PIXELTYPES::Reset() {
    const bool ok = CTWAINContainerInt::Reset();
    Mirror();
    return ok;
}
