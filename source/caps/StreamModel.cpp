// The stream and side model of CTWAINDS_Vondra: which side and stream the
// mode fields address, the group and target stream of a capability, virtual
// stream ids, and the maintenance of the container maps (erasing resolution
// entries, deleting all containers, the background-colour list, frames saved
// around a preview).
#include "source/caps/StreamModel.h"

#include "source/caps/CapabilityContainer.h"
#include "source/caps/CapabilityContainerRange.h"
#include "source/caps/CapabilityLookupLock.h"
#include "source/caps/Refdat.h"
#include "source/core/CTWAINDS_Vondra.h"
#include "source/core/ConditionCode.h"
#include "source/core/CustomVocabulary.h"

#include <algorithm>
#include <set>

namespace {

using CapMultimap = std::multimap<TW_UINT16, CTWAINContainer*>;

// Writes value into the per-side field(s) the individual mode addresses:
// 0 both sides, 1 front, 2 back, any other value nothing.
void WriteBySide(int32_t individualMode, int32_t (&field)[2], int32_t value) {
    switch (individualMode) {
    case INDIVIDUAL_BOTH:
        field[0] = field[1] = value;
        break;
    case INDIVIDUAL_FRONT:
        field[0] = value;
        break;
    case INDIVIDUAL_BACK:
        field[1] = value;
        break;
    default:
        break;
    }
}

// Colour index of a stored colour mode: 0, 1, or 2 for any other value.
unsigned ColourIndex(int32_t colourMode) { return std::min(static_cast<uint32_t>(colourMode), 2u); }

// Base of a capability set in a virtual stream id.
TW_UINT16 CapsetBase(int32_t capset) {
    // A value other than the first two modes falls to the third set, matching the way
    // getCurrentStream treats larger values.
    if (capset == CAPSET_MODE_0) return VSTREAM_CAPSET0;
    return capset == CAPSET_MODE_1 ? VSTREAM_CAPSET1 : VSTREAM_CAPSET2;
}

// An absent id gives null and leaves the condition code alone, so getCapGroup can try one map
// after the other.
CTWAINContainer* FirstEntry(const CapMultimap& map, TW_UINT16 capId) {
    const auto it = map.find(capId);  // the first entry of the id in insertion order
    return it == map.end() ? nullptr : it->second;
}

}  // namespace

// ---- mode fields by side ----

int CTWAINDS_Vondra::getCurrentSide() const {
    // The individual mode decides first. Only when both sides are addressed does the setting mode
    // matter, and then the front is used unless it is SETTING_BACK.
    if (m_IndividualMode == INDIVIDUAL_FRONT) return 0;
    if (m_IndividualMode != INDIVIDUAL_BOTH) return 1;
    return m_SettingMode == SETTING_BACK ? 1 : 0;
}

// The getters report one side only. With both sides addressed that is normally the front, even if
// the two sides hold different values.
COLOR_MODE CTWAINDS_Vondra::getColorMode() const { return static_cast<COLOR_MODE>(m_ColorMode[getCurrentSide()]); }

CAPSET_MODE CTWAINDS_Vondra::getCapsetMode() const {
    return static_cast<CAPSET_MODE>(m_CapsetMode[getCurrentSide()]);
}

MULTIIMAGE_MODE CTWAINDS_Vondra::getMultiImageMode() const {
    return static_cast<MULTIIMAGE_MODE>(m_MultiImageMode[getCurrentSide()]);
}

CAMERAFIRSTENABLED_STATE CTWAINDS_Vondra::getCameraFirstEnabledState() const {
    return static_cast<CAMERAFIRSTENABLED_STATE>(m_CameraFirstEnabledState[getCurrentSide()]);
}

// The setters write to both sides when both are addressed, while the getters read just one, so a
// get followed by a set can overwrite a different value on the other side.
void CTWAINDS_Vondra::setColorMode(COLOR_MODE mode) { WriteBySide(m_IndividualMode, m_ColorMode, mode); }
void CTWAINDS_Vondra::setCapsetMode(CAPSET_MODE mode) { WriteBySide(m_IndividualMode, m_CapsetMode, mode); }

void CTWAINDS_Vondra::setCameraFirstEnabledState(CAMERAFIRSTENABLED_STATE state) {
    WriteBySide(m_IndividualMode, m_CameraFirstEnabledState, state);
}

void CTWAINDS_Vondra::setMultiImageMode(MULTIIMAGE_MODE mode) {
    // Only camera-order output for both sides needs the special handling below; other requests
    // write the mode to the addressed sides directly.
    if (m_IndividualMode != INDIVIDUAL_BOTH || mode != MULTIIMAGE_CAMERAORDER) {
        WriteBySide(m_IndividualMode, m_MultiImageMode, mode);
        return;
    }
    // Camera-order output for both sides: only the sides scanned deliver several images.
    if (m_SettingMode == SETTING_BOTH) {
        m_MultiImageMode[0] = m_MultiImageMode[1] = MULTIIMAGE_CAMERAORDER;
        return;
    }
    // With SETTING_FRONT the front gets camera order and the back is reset to a single image;
    // otherwise it is the reverse.
    const int scanned = m_SettingMode == SETTING_FRONT ? 0 : 1;
    m_MultiImageMode[scanned] = MULTIIMAGE_CAMERAORDER;
    m_MultiImageMode[1 - scanned] = MULTIIMAGE_SINGLE;
}

// ---- streams ----

TARGET_STREAM CTWAINDS_Vondra::getCurrentStream() const {
    const int side = getCurrentSide();
    const int32_t capset = m_CapsetMode[side];
    // Streams are numbered from 3 in blocks of three colours per side and six per capability set.
    // Back side, second set, colour index 1 gives 3 + 3 + 1 + 6 = 13. getSideCapsetPixeltype
    // undoes this arithmetic and the camera table uses the same order, so the three must change
    // together.
    int stream = 3 + 3 * side + static_cast<int>(ColourIndex(m_ColorMode[side]));
    if (capset == CAPSET_MODE_1)
        stream += 6;
    else if (capset > CAPSET_MODE_1)
        stream += 12;
    return static_cast<TARGET_STREAM>(stream);
}

TW_UINT16 CTWAINDS_Vondra::getCurrentVStreamNo() const {
    // The result is a 1-based position in the side's output order; 0 means the current set and
    // colour are not part of it.
    const int side = getCurrentSide();
    const int32_t capset = m_CapsetMode[side];
    const int32_t colour = m_ColorMode[side];
    // Colour by length has two fixed places: the first set's stream is number 1 and the second
    // set's is number 2, the same order getScanStreams delivers.
    if (m_MultiImageMode[side] == MULTIIMAGE_COLORBYLENGTH) {
        if (capset == CAPSET_MODE_0) return colour == m_ColorByLengthStreams[side][0] ? 1 : 0;
        if (capset == CAPSET_MODE_1) return colour == m_ColorByLengthStreams[side][1] ? 2 : 0;
        return 0;
    }
    const TW_UINT16 id = static_cast<TW_UINT16>(CapsetBase(capset) + ColourIndex(colour));
    for (int i = 0; i < 3; ++i)
        if (m_VStream[side][i] == id) return static_cast<TW_UINT16>(i + 1);
    return 0;
}

// Points the mode fields at a virtual stream and then makes its pixel type current.
bool CTWAINDS_Vondra::setCurrentVStream(TW_UINT16 vstreamId) {
    int32_t capset = CAPSET_MODE_2;
    // Ids 0 to 2 belong to the first set and three ids from VSTREAM_CAPSET1 to the second; the
    // rest count as the third.
    if (vstreamId <= 2)
        capset = CAPSET_MODE_0;
    else if (vstreamId >= VSTREAM_CAPSET1 && vstreamId <= VSTREAM_CAPSET1 + 2)
        capset = CAPSET_MODE_1;
    const TW_UINT16 pixel = vstreamId & VSTREAM_PIXELMASK;
    const int32_t colour = pixel == 0 ? COLOR_MODE_BW : (pixel == 1 ? COLOR_MODE_GRAY : COLOR_MODE_RGB);
    // The modes are written before the pixel type is looked up, because the current stream is
    // derived from them. If the pixel type step fails, they keep their new values.
    WriteBySide(m_IndividualMode, m_CapsetMode, capset);
    WriteBySide(m_IndividualMode, m_ColorMode, colour);

    CTWAINContainer* pixelType = findCapability(ICAP_PIXELTYPE, false, CALLMODE_GUI);
    if (!pixelType || pixelType->GetContainerKind() != CONTAINER_KIND_INT) return false;
    return MultiStreamIntCapSetCurrent(pixelType, pixel, CALLMODE_APPLICATION);
}

CAP_GOURP CTWAINDS_Vondra::getCapGroup(TW_UINT16 capId) {
    CTWAINContainer* first = nullptr;
    // Ids from 0xB000 up are looked for in the internal map, lower ones in the capability maps.
    // With a carrier sheet its own map goes first, and the normal map serves ids it does not hold.
    if (capId < 0xB000) {
        if (m_FeedmediaType == FEEDMEDIA_CARRIERSHEET) first = FirstEntry(m_CarriersheetCapMap, capId);
        if (!first) first = FirstEntry(m_CapMap, capId);
    } else {
        const auto it = m_InternalCapMap.find(capId);
        if (it != m_InternalCapMap.end()) first = it->second;
    }
    if (!first) return CAP_GROUP_DEVICE;
    // The group is read from the first entry alone, so the entries of one id must all belong to
    // the same group. An id without an entry counts as a device capability.
    const TARGET_STREAM stream = first->GetStream();
    if (stream == TARGET_DEVICE) return CAP_GROUP_DEVICE;
    return stream <= TARGET_BACK ? CAP_GROUP_SIDE : CAP_GROUP_STREAM;
}

TARGET_STREAM CTWAINDS_Vondra::getTargetStream(TW_UINT16 capId) {
    // Side capabilities follow the current side and stream capabilities the current stream; the
    // rest go to the device.
    switch (getCapGroup(capId)) {
    case CAP_GROUP_SIDE: return getCurrentSide() == 0 ? TARGET_FRONT : TARGET_BACK;
    case CAP_GROUP_STREAM: return getCurrentStream();
    default: return TARGET_DEVICE;
    }
}

void CTWAINDS_Vondra::getScanStreams(TW_UINT16 side, TW_UINT16* count, TW_UINT16* streams) const {
    // The caller's array must have room for three entries. The count is zeroed before the side is
    // checked, so an invalid side reads as no streams.
    if (!count || !streams) return;
    *count = 0;
    if (side > 1) return;
    switch (m_MultiImageMode[side]) {
    case MULTIIMAGE_CAMERAORDER: {
        // The stored count is capped at three so that a larger one cannot run past the order table
        // or the caller's array.
        const TW_UINT16 n = std::min<TW_UINT16>(m_CameraOrderCount[side], 3);
        for (TW_UINT16 i = 0; i < n; ++i) streams[i] = m_CameraOrder[side][i];
        *count = n;
        return;
    }
    case MULTIIMAGE_COLORBYLENGTH:
        // The first entry is a plain colour index, which serves as the id in the first set. The
        // second is moved into the second set by adding its base.
        streams[0] = m_ColorByLengthStreams[side][0];
        streams[1] = static_cast<TW_UINT16>(VSTREAM_CAPSET1 + m_ColorByLengthStreams[side][1]);
        *count = 2;
        return;
    default:
        // In the other modes a single stream is delivered: the lowest enabled pixel type of the
        // first set. If none is enabled, the count stays 0.
        for (int pixel = 0; pixel < 3; ++pixel) {
            if (m_CameraEnabled[StreamOf(0, side, pixel) - TARGET_STREAM_FIRST]) {
                streams[0] = static_cast<TW_UINT16>(pixel);
                *count = 1;
                return;
            }
        }
        return;
    }
}

TW_UINT16 CTWAINDS_Vondra::getNotusedStream(int count, int side, TW_UINT16 pixel) const {
    // Finds an id for this pixel type that no other slot of the side uses, trying the sets in
    // order. An id already in slot number count is also returned, so a slot may keep its own. If
    // slots 1 and 2 hold the pixel's first and second set ids, count 2 returns the second set's id
    // and count 3 goes on to the third.
    if (side < 0 || side > 1) return VSTREAM_NONE;
    for (int capset = 0; capset < 3; ++capset) {
        const TW_UINT16 candidate = static_cast<TW_UINT16>(pixel + CapsetBase(capset));
        int firstAt = 0;  // 1-based position of the first occurrence; 0 when absent
        for (int i = 0; i < 3 && !firstAt; ++i)
            if (m_VStream[side][i] == candidate) firstAt = i + 1;
        if (firstAt == 0 || firstAt == count) return candidate;
    }
    return VSTREAM_NONE;
}

// Splits a virtual stream id into set and pixel type; either output may be null. The upper range
// is tested first, because an id above the second set's three could also carry the VSTREAM_CAPSET1
// bit.
void CTWAINDS_Vondra::getCapsetPixeltype(TW_UINT16 vstreamId, CAPSET_MODE* capset, int* pixel) {
    if (pixel) *pixel = vstreamId & VSTREAM_PIXELMASK;
    if (!capset) return;
    if (vstreamId > VSTREAM_CAPSET1 + 2)
        *capset = CAPSET_MODE_2;
    else if (vstreamId & VSTREAM_CAPSET1)
        *capset = CAPSET_MODE_1;
    else
        *capset = vstreamId > 2 ? CAPSET_MODE_2 : CAPSET_MODE_0;
}

// For front or back only the side is written, and for the device or a number outside the stream
// range nothing is, so callers must initialise their variables. For a stream at distance 10 from
// the first, the side is (10 % 6) / 3 = 1, the set 10 / 6 = 1 and the pixel 10 % 3 = 1.
void CTWAINDS_Vondra::getSideCapsetPixeltype(TARGET_STREAM stream, int* side, CAPSET_MODE* capset, int* pixel) {
    if (stream == TARGET_FRONT || stream == TARGET_BACK) {
        if (side) *side = stream == TARGET_FRONT ? 0 : 1;
        return;
    }
    if (stream < TARGET_STREAM_FIRST || stream > TARGET_STREAM_LAST) return;
    const int k = stream - TARGET_STREAM_FIRST;
    if (side) *side = (k % 6) / 3;
    if (capset) *capset = static_cast<CAPSET_MODE>(k / 6);
    if (pixel) *pixel = k % 3;
}

// ---- lookups in the maps ----

CTWAINContainer* CTWAINDS_Vondra::findCapfromMultimap(TW_UINT16 capId, TARGET_STREAM stream, FEEDMEDIA_TYPE medium) {
    // The medium and side read here are the source's context, which the scan
    // thread's parameter passes and the transfer's image context switch
    // under the lookup lock while the read thread and the pipeline's
    // workers look capabilities up directly.
    std::lock_guard<std::recursive_mutex> hold(CapabilityLookupLock());
    // For the current medium, side and device capabilities come from the normal map even with a
    // carrier sheet; only stream capabilities switch to the carrier sheet map.
    const bool sideOrDevice = stream >= TARGET_DEVICE && stream <= TARGET_BACK;
    CapMultimap* map = &m_CapMap;
    if (medium == FEEDMEDIA_CARRIERSHEET ||
        (medium == FEEDMEDIA_CURRENT && !sideOrDevice && m_FeedmediaType == FEEDMEDIA_CARRIERSHEET))
        map = &m_CarriersheetCapMap;

    auto range = map->equal_range(capId);
    // The fallback to the normal map applies to the current medium only. An explicit request for
    // the carrier sheet fails if its map lacks the id.
    if (range.first == range.second && medium == FEEDMEDIA_CURRENT && map == &m_CarriersheetCapMap) {
        map = &m_CapMap;
        range = map->equal_range(capId);
    }
    if (range.first == range.second) {
        twsource::setConditionCode(TWCC_CAPUNSUPPORTED);
        return nullptr;
    }

    // With multi-image output on, a stream container counts only if its pixel type is enabled.
    // Side and device containers are exempt.
    const bool multiImage = m_MultiImageMode[getCurrentSide()] != MULTIIMAGE_OFF;
    for (auto it = range.first; it != range.second; ++it) {
        CTWAINContainer* c = it->second;
        if (!c || c->GetStream() != stream) continue;
        if (sideOrDevice || !multiImage || c->IsPixelTypeEnabled(PixelBitOfStream(stream))) return c;
    }
    // The id exists but has no usable container for this stream. No condition code is set here, so
    // callers that report the failure set their own.
    return nullptr;
}

// Fetches the unit and both resolutions together, as a value in pixels cannot be converted without
// a resolution. It therefore fails when a resolution is unreadable, even if the caller only needs
// the unit.
TW_INT16 CTWAINDS_Vondra::getCurrentUnits(TW_UINT16 unitsCapId, int* units, float* xResolution, float* yResolution) {
    // The current float of a resolution container, range or list.
    auto readFloat = [](CTWAINContainer* c, float& value) {
        if (c->GetContainerKind() == CONTAINER_KIND_FIX32RANGE)
            return static_cast<CTWAINContainerFix32Range*>(c)->GetCurrent(value);
        if (c->GetContainerKind() == CONTAINER_KIND_FIX32)
            return static_cast<CTWAINContainerFix32*>(c)->GetCurrent(value);
        return false;
    };
    auto fail = [](TW_UINT16 code) {
        twsource::setConditionCode(code);
        return static_cast<TW_INT16>(TWRC_FAILURE);
    };

    float x = 0.0f, y = 0.0f;
    CTWAINContainer* xc = findCapfromMultimap(ICAP_XRESOLUTION, getTargetStream(ICAP_XRESOLUTION), FEEDMEDIA_CURRENT);
    if (!xc || !readFloat(xc, x)) return fail(TWCC_BUMMER);
    CTWAINContainer* yc = findCapfromMultimap(ICAP_YRESOLUTION, getTargetStream(ICAP_YRESOLUTION), FEEDMEDIA_CURRENT);
    // A missing Y container answers an operation error, whereas the other failures here answer
    // TWCC_BUMMER.
    if (!yc) return fail(TWCC_OPERATIONERROR);
    if (!readFloat(yc, y)) return fail(TWCC_BUMMER);

    CTWAINContainer* uc = findCapfromMultimap(unitsCapId, getTargetStream(unitsCapId), FEEDMEDIA_CURRENT);
    if (!uc) return fail(TWCC_BUMMER);
    int u = 0;
    // The unit may be kept as a list or as an integer range. The kind is tested before each cast
    // because the two classes have different accessors.
    if (uc->GetContainerKind() == CONTAINER_KIND_INT) {
        TW_UINT32 v = 0;
        if (!static_cast<CTWAINContainerInt*>(uc)->GetCurrent(v)) return fail(TWCC_BUMMER);
        u = static_cast<int>(v);
    } else if (uc->GetContainerKind() == CONTAINER_KIND_INTRANGE) {
        TW_INT32 v = 0;
        if (!static_cast<CTWAINContainerIntRange*>(uc)->GetCurrent(v)) return fail(TWCC_BUMMER);
        u = v;
    } else {
        return fail(TWCC_BUMMER);
    }
    // The outputs are written only once all three reads have succeeded, so a failed call leaves
    // the caller's variables unchanged. Null outputs are skipped.
    if (units) *units = u;
    if (xResolution) *xResolution = x;
    if (yResolution) *yResolution = y;
    return TWRC_SUCCESS;
}

bool CTWAINDS_Vondra::eraseResolutionCap(TW_UINT16 capId, TARGET_STREAM stream) {
    // The carrier sheet map is searched only while that medium is active and the map has the id;
    // otherwise the normal map is used.
    CapMultimap* map = m_FeedmediaType == FEEDMEDIA_CARRIERSHEET ? &m_CarriersheetCapMap : &m_CapMap;
    if (map->find(capId) == map->end()) map = &m_CapMap;
    auto range = map->equal_range(capId);
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second && it->second->GetStream() == stream) {
            // Returning straight after the erase matters, since the iterator is no longer valid
            // for the loop's increment.
            map->erase(it);  // the container belongs to the internal map
            return true;
        }
    }
    return false;
}

// Compares pointers, so it tells whether this very container sits in the carrier sheet map.
// isCarriersheetCap looks only at the container's flag.
bool CTWAINDS_Vondra::isCarriersheetCapInstance(CTWAINContainer* container) {
    if (!container) return false;
    auto range = m_CarriersheetCapMap.equal_range(container->GetCapId());
    for (auto it = range.first; it != range.second; ++it)
        if (it->second == container) return true;
    return false;
}

bool CTWAINDS_Vondra::isCarriersheetCap(CTWAINContainer* container) const {
    return container && (container->GetFlags() & CONTAINER_FLAG_CARRIERSHEET) != 0;
}

bool CTWAINDS_Vondra::isKvrtwainPassThruCaps(CTWAINContainer* container) const {
    return container && (container->GetFlags() & CONTAINER_FLAG_PASSTHRU) != 0;
}

// Without the device's list, or with one of another kind, a capability counts as not supported.
bool CTWAINDS_Vondra::isScanctlSupportedCap(TW_UINT16 capId) const {
    CTWAINContainer* list = m_DeviceSupportedCaps;
    return list && list->GetContainerKind() == CONTAINER_KIND_INT &&
           static_cast<CTWAINContainerInt*>(list)->FindInFullList(capId) >= 0;
}

// ---- maintenance ----

void CTWAINDS_Vondra::destroyCap() {
    // Every container is deleted once, whichever maps refer to it: the
    // resolution entries of the normal map point at containers of the
    // internal map, and a container must never be deleted twice.
    std::set<CTWAINContainer*> owned;
    for (const auto& entry : m_CapMap) owned.insert(entry.second);
    for (const auto& entry : m_CarriersheetCapMap) owned.insert(entry.second);
    for (const auto& entry : m_InternalCapMap) owned.insert(entry.second);
    owned.insert(m_DeviceSupportedCaps);
    owned.insert(m_DeviceSupportedSizes);
    owned.erase(nullptr);
    // The maps and list pointers are emptied before the deletes, so none of them refers to a freed
    // container and a second call finds nothing to delete.
    m_CapMap.clear();
    m_CarriersheetCapMap.clear();
    m_InternalCapMap.clear();
    m_DeviceSupportedCaps = nullptr;
    m_DeviceSupportedSizes = nullptr;
    for (CTWAINContainer* c : owned) delete c;
}

bool CTWAINDS_Vondra::createBackgroundcolorlist() {
    CTWAINContainer* list = nullptr;
    // Only the device-level entry is used; entries of the same id for other targets are passed
    // over.
    auto range = m_CapMap.equal_range(ICAP_EXT_BACKGROUNDCOLORLIST);
    for (auto it = range.first; it != range.second && !list; ++it)
        if (it->second && it->second->GetStream() == TARGET_DEVICE) list = it->second;
    if (!list) {
        twsource::setConditionCode(TWCC_CAPUNSUPPORTED);
        return false;
    }
    if (list->GetContainerKind() != CONTAINER_KIND_INT || !m_Refdat) {
        twsource::setConditionCode(TWCC_BUMMER);
        return false;
    }
    auto* values = static_cast<CTWAINContainerInt*>(list);
    // The list is rebuilt from scratch, so calling this again does not add duplicates. If an
    // AddItem fails, the earlier contents are already gone.
    values->Clear();
    bool ok;
    // The model's setting decides the contents: value 1 alone, both 1 and 2, or for anything else
    // value 2 alone.
    switch (m_Refdat->getBackgroundColor()) {
    case BACKGROUNDCOLOR_FIRST: ok = values->AddItem(1, false); break;
    case BACKGROUNDCOLOR_BOTH: ok = values->AddItem(1, false) && values->AddItem(2, false); break;
    default: ok = values->AddItem(2, false); break;
    }
    if (!ok) twsource::setConditionCode(TWCC_BUMMER);
    return ok;
}

namespace {

// The ICAP_FRAMES container of a stream as a frame container; null with the
// condition code set (13 first when the id has no entry at all, then 1).
CTWAINContainerFrame* FramesOfStream(CTWAINDS_Vondra* ds, int stream) {
    CTWAINContainer* c = ds->findCapfromMultimap(ICAP_FRAMES, static_cast<TARGET_STREAM>(stream), FEEDMEDIA_CURRENT);
    if (!c || c->GetContainerKind() != CONTAINER_KIND_FRAME) {
        twsource::setConditionCode(TWCC_BUMMER);
        return nullptr;
    }
    return static_cast<CTWAINContainerFrame*>(c);
}

}  // namespace

// Copies the current frame of each stream into the slot at its distance from the first stream. It
// stops at the first failure, with the earlier slots already overwritten, so the backup is
// complete only when it returns true.
bool CTWAINDS_Vondra::backupFramesForPreview() {
    for (int stream = TARGET_STREAM_FIRST; stream <= TARGET_STREAM_LAST; ++stream) {
        CTWAINContainerFrame* frames = FramesOfStream(this, stream);
        if (!frames) return false;
        if (!frames->GetCurrent(m_PreviewFrameBackup[stream - TARGET_STREAM_FIRST])) {
            twsource::setConditionCode(TWCC_BUMMER);
            return false;
        }
    }
    return true;
}

// Needs a successful backupFramesForPreview first, as it writes back whatever the slots hold. A
// failure partway leaves the earlier streams restored and the later ones unchanged.
bool CTWAINDS_Vondra::restoreFramesForPreview() {
    for (int stream = TARGET_STREAM_FIRST; stream <= TARGET_STREAM_LAST; ++stream) {
        CTWAINContainerFrame* frames = FramesOfStream(this, stream);
        if (!frames) return false;
        if (!frames->ReplaceWithFrame(m_PreviewFrameBackup[stream - TARGET_STREAM_FIRST])) {
            twsource::setConditionCode(TWCC_BUMMER);
            return false;
        }
    }
    return true;
}
