// Camera order and stream exchange: CAP_CAMERAORDER derived from the enabled
// cameras before a scan, the settings window's virtual stream numbering
// normalised so that capability sets fill in order, the exchange of two
// physical or virtual streams, and the largest resolution of the streams
// the next scan reads.
#include "source/caps/CapabilityRecords.h"
#include "source/caps/RuleSupport.h"
#include "source/core/CustomVocabulary.h"

#include <algorithm>
#include <vector>

using namespace twsource::rules;

namespace {

// Indexed by capability set number; adding a pixel type of 0 to 2 gives the virtual stream id, so
// set 1 with pixel type 2 is VSTREAM_CAPSET1 + 2.
constexpr TW_UINT16 kCapsetBase[3] = {VSTREAM_CAPSET0, VSTREAM_CAPSET1, VSTREAM_CAPSET2};

// The list of all supported capability ids; null when there is none.
CTWAINContainerInt* SupportedIds(CTWAINDS_Vondra* ds) {
    const auto it = ds->m_InternalCapMap.find(INTERNAL_CAP_SUPPORTEDCAPS);
    if (it == ds->m_InternalCapMap.end() || !it->second || it->second->GetContainerKind() != CONTAINER_KIND_INT)
        return nullptr;
    return static_cast<CTWAINContainerInt*>(it->second);
}

// The image stream of a virtual stream id's capability set on a side, with
// the given pixel type.
TARGET_STREAM StreamOf(TW_UINT16 id, int pixel, int side) {
    CAPSET_MODE capset = CAPSET_MODE_0;
    CTWAINDS_Vondra::getCapsetPixeltype(id, &capset, nullptr);
    // Image streams are numbered from 3, six to a capability set: three for the front, then three
    // for the back. Set 1, back, pixel type 2 gives 3 + 6 + 3 + 2 = 14. The same layout without
    // the leading 3 indexes m_CameraEnabled.
    return static_cast<TARGET_STREAM>(3 + 6 * capset + 3 * side + pixel);
}

// Exchanges the values of every supported id's containers of two streams.
// False with condition code 2 when an exchange fails.
bool SwapStreams(CTWAINDS_Vondra* ds, const std::vector<TW_UINT32>& ids, TARGET_STREAM a, TARGET_STREAM b) {
    for (TW_UINT32 id : ids) {
        CTWAINContainer* x = ds->findCapfromMultimap(static_cast<TW_UINT16>(id), a, FEEDMEDIA_CURRENT);
        CTWAINContainer* y = ds->findCapfromMultimap(static_cast<TW_UINT16>(id), b, FEEDMEDIA_CURRENT);
        if (x && y && !x->Swap(y)) return Record(TWCC_LOWMEMORY);
    }
    return true;
}

}  // namespace

TW_INT16 CTWAINDS_Vondra::adjustCameraOrder(bool) {
    for (int side = 0; side < 2; ++side) {
        if (m_MultiImageMode[side] != 1 && m_MultiImageMode[side] != 2) continue;
        std::vector<TW_UINT16> enabled;
        for (int capset = 0; capset < 3; ++capset)
            for (int pixel = 0; pixel < 3; ++pixel)
                if (m_CameraEnabled[capset * 6 + side * 3 + pixel])
                    enabled.push_back(static_cast<TW_UINT16>(kCapsetBase[capset] + pixel));
        // Enabled cameras named in m_CameraOrder come first, in that order, and the rest follow by
        // capability set and pixel type. With A, B, C enabled and an order of C, A the result is
        // C, A, B. Erasing a match keeps a repeated id from being sent twice.
        std::vector<TW_UINT16> order;
        for (int i = 0; i < std::min<int>(m_CameraOrderCount[side], 3); ++i) {
            const auto it = std::find(enabled.begin(), enabled.end(), m_CameraOrder[side][i]);
            if (it == enabled.end()) continue;
            order.push_back(*it);
            enabled.erase(it);
        }
        order.insert(order.end(), enabled.begin(), enabled.end());
        if (order.empty()) continue;
        const int32_t savedIndividual = m_IndividualMode;
        // m_IndividualMode addresses one side for the send and is put back before the outcome is
        // examined, so the failure returns leave the caller's setting intact.
        m_IndividualMode = side == 0 ? INDIVIDUAL_FRONT : INDIVIDUAL_BACK;
        TW_INT16 rc = TWRC_SUCCESS;
        const bool sent = SendArrayUint16(this, CAP_CAMERAORDER, order.data(), static_cast<uint32_t>(order.size()),
                                          CALLMODE_GUI, rc);
        m_IndividualMode = savedIndividual;
        if (!sent) return TWRC_FAILURE;
        if (rc != TWRC_SUCCESS) return rc;
    }
    return TWRC_SUCCESS;
}

// Walks a side's in-use positions and exchanges ids so that, within one pixel type, set 0 comes
// before set 1 and set 1 before set 2. If a list holds set 1 and then set 0, position 0 is
// exchanged with the set 0 id; position 1 then holds set 1, finds set 0 before it and stays.
TW_INT16 CTWAINDS_Vondra::adjustCameraOrderForGUI(bool useOrder) {
    TW_INT16 rc = TWRC_SUCCESS;
    for (int side = 0; side < 2; ++side) {
        TW_UINT16* list = useOrder ? m_CameraOrder[side] : m_VStream[side];
        const int count = useOrder ? std::min<int>(m_CameraOrderCount[side], 3) : 3;
        auto inUse = [&](int i) { return useOrder || m_UsedVStream[side][i] != VSTREAM_NONE; };
        // Whether an in-use position in [from, to) holds id; the position or -1.
        auto held = [&](TW_UINT16 id, int from, int to) {
            for (int j = from; j < to; ++j)
                if (inUse(j) && list[j] == id) return j;
            return -1;
        };
        for (int i = 0; i < count; ++i) {
            if (!inUse(i)) continue;
            // Read afresh at each position, because exchangePStream rewrites this same list and an
            // earlier step may have changed the entry.
            const TW_UINT16 id = list[i];
            CAPSET_MODE capset = CAPSET_MODE_0;
            int pixel = 0;
            getCapsetPixeltype(id, &capset, &pixel);
            const auto first = static_cast<TW_UINT16>(pixel), second = static_cast<TW_UINT16>(pixel | VSTREAM_CAPSET1);
            if (capset == CAPSET_MODE_1) {
                if (held(first, 0, i) < 0) exchangePStream(id, first, side, useOrder);
            } else if (capset == CAPSET_MODE_2) {
                // A set 2 id needs both lower sets ahead of it: if set 0 is missing it takes that
                // place, otherwise set 1 is looked for from the position of set 0 onwards.
                const int at = held(first, 0, i);
                if (at < 0) exchangePStream(id, first, side, useOrder);
                else if (held(second, at, i) < 0) exchangePStream(id, second, side, useOrder);
            }
        }
        if (!useOrder) continue;
        const int32_t savedIndividual = m_IndividualMode;
        m_IndividualMode = side == 0 ? INDIVIDUAL_FRONT : INDIVIDUAL_BACK;
        const bool sent = SendArrayUint16(this, CAP_CAMERAORDER, m_CameraOrder[side], m_CameraOrderCount[side],
                                          CALLMODE_GUI, rc);
        m_IndividualMode = savedIndividual;
        if (!sent) return TWRC_FAILURE;
        if (rc != TWRC_SUCCESS) break;
    }
    return rc;
}

bool CTWAINDS_Vondra::exchangePStream(TW_UINT16 first, TW_UINT16 second, int side, bool useOrder) {
    CTWAINContainerInt* list = SupportedIds(this);
    if (!list) return Record(TWCC_BADCAP);
    // When both sides are addressed together, the mode of the current side decides, not that of
    // the side passed in.
    const int mode = m_IndividualMode != INDIVIDUAL_BOTH ? m_MultiImageMode[side] : m_MultiImageMode[getCurrentSide()];
    if (mode == 1 || mode == 2) {
        const int pixel = first & VSTREAM_PIXELMASK;
        // Containers are exchanged before the id list is touched, so a failure here leaves the
        // list unchanged. The pixel type of first serves both streams; second contributes its
        // capability set.
        if (!SwapStreams(this, list->GetValueList(), StreamOf(first, pixel, side), StreamOf(second, pixel, side)))
            return false;
    }
    TW_UINT16* ids = useOrder ? m_CameraOrder[side] : m_VStream[side];
    const int count = useOrder ? std::min<int>(m_CameraOrderCount[side], 3) : 3;
    // Both searches run before the first write, since looking for second afterwards would find the
    // entry just overwritten. When second is not in the list, first is simply replaced by it; when
    // first is absent, nothing changes.
    TW_UINT16* a = std::find(ids, ids + count, first);
    TW_UINT16* b = std::find(ids, ids + count, second);
    if (a != ids + count) {
        *a = second;
        if (b != ids + count) *b = first;
    }
    return true;
}

bool CTWAINDS_Vondra::exchangeVStream(TW_UINT16 a, TW_UINT16 b) {
    CTWAINContainerInt* list = SupportedIds(this);
    if (!list) return Record(TWCC_BADCAP);
    if (a < 1 || a > 3 || b < 1 || b > 3) return Record(TWCC_BADVALUE);
    const int addressed = getCurrentSide();
    // Copies of the ids, taken before anything moves: exchange swaps m_VStream, and the run for
    // the other side still has to work with the addressed side's ids.
    const TW_UINT16 idA = m_VStream[addressed][a - 1], idB = m_VStream[addressed][b - 1];
    const std::vector<TW_UINT32> ids = list->GetValueList();
    auto exchange = [&](int side) {
        const int pixel = idA & VSTREAM_PIXELMASK;
        if (!SwapStreams(this, ids, StreamOf(idA, pixel, side), StreamOf(idB, pixel, side))) return false;
        std::swap(m_VStream[side][a - 1], m_VStream[side][b - 1]);
        // Position a counts as in use after the exchange, while position b takes its new id only
        // if it was in use before.
        m_UsedVStream[side][a - 1] = m_VStream[side][a - 1];
        if (m_UsedVStream[side][b - 1] != VSTREAM_NONE) m_UsedVStream[side][b - 1] = m_VStream[side][b - 1];
        return true;
    };
    if (!exchange(addressed)) return false;
    return m_IndividualMode != INDIVIDUAL_BOTH || exchange(1 - addressed);
}

// The largest current Y resolution of the streams the next scan reads: the
// sides by the setting mode, the streams of a side by its multi-image mode.
// A missing container or value gives TWCC_BUMMER and leaves out alone.
short CTWAINDS_Vondra::getMaxResolution(float* out) {
    if (!out) return refuse(TWCC_BADVALUE);
    std::vector<int> streams;
    for (int side = 0; side < 2; ++side) {
        if ((m_SettingMode == SETTING_FRONT && side == 1) || (m_SettingMode == SETTING_BACK && side == 0)) continue;
        const int e = side * 3;
        const auto enabled = [&](int capset, int pixel) { return m_CameraEnabled[capset * 6 + e + pixel] != 0; };
        switch (m_MultiImageMode[side]) {
        case 2:
            for (int capset = 0; capset < 3; ++capset)
                for (int pixel = 0; pixel < 3; ++pixel)
                    if (enabled(capset, pixel)) streams.push_back(3 + 6 * capset + e + pixel);
            break;
        // Modes 3 to 6 read fixed combinations of set 0 streams without asking which cameras are
        // enabled. For the back e is 3, so mode 3 reads streams 6 and 8.
        case 3: streams.insert(streams.end(), {3 + e, 5 + e}); break;
        case 4: streams.insert(streams.end(), {4 + e, 5 + e}); break;
        case 5: streams.insert(streams.end(), {3 + e, 4 + e}); break;
        case 6: streams.insert(streams.end(), {3 + e, 4 + e, 5 + e}); break;
        case 7:
            // One stream from set 0 and one from set 1: the base 9 is 3 plus the six streams of
            // set 0.
            streams.push_back(3 + e + m_ColorByLengthStreams[side][0]);
            streams.push_back(9 + e + m_ColorByLengthStreams[side][1]);
            break;
        default: streams.push_back(enabled(0, 0) ? 3 + e : enabled(0, 1) ? 4 + e : 5 + e); break;
        }
    }
    // If no stream was collected, as when mode 2 finds no camera enabled, the result is 0 and the
    // call still succeeds.
    float best = 0.0f;
    for (int stream : streams) {
        CTWAINContainer* c = findCapfromMultimap(ICAP_YRESOLUTION, static_cast<TARGET_STREAM>(stream), FEEDMEDIA_CURRENT);
        float value = 0.0f;
        if (!CurrentFloat(c, value)) return refuse(TWCC_BUMMER);
        best = std::max(best, value);
    }
    *out = best;
    return TWRC_SUCCESS;
}
