// Multi-stream set and reset: a value set or reset on one capability
// container travels to the containers that share it. A per-side capability
// goes to the other side; a per-stream capability goes to every stream of
// the addressed side(s) (multi-image output off) or only to the mirror
// stream, the unsupported siblings and the carrier-sheet twin (multi-image
// output on). Every operation has the same shape; the members differ in what
// they do to each container, so the shape lives once in Spread below.
#include "source/caps/CapabilityContainer.h"
#include "source/caps/CapabilityContainerInternal.h"
#include "source/caps/CapabilityContainerRange.h"
#include "source/core/CTWAINDS_Vondra.h"
#include "source/core/ConditionCode.h"
#include "source/core/CustomVocabulary.h"
#include "source/engine/ScanctlBridge.h"

#include <algorithm>
#include <cstddef>
#include <string>

namespace {

using CapMultimap = std::multimap<TW_UINT16, CTWAINContainer*>;

constexpr TW_UINT16 kCustomResolutionY = 0xC500;

// TWRC_CHECKSTATUS counts as success: the container took a value, though not exactly the one asked
// for, so its counterparts still have to follow.
bool Succeeded(TW_UINT16 rc) { return rc == TWRC_SUCCESS || rc == TWRC_CHECKSTATUS; }
// Turns the yes/no answer of a setter into the code that Spread and WalkUnsupported compare. An
// action wrapped this way can report success or failure, but not TWRC_CHECKSTATUS.
TW_UINT16 FromBool(bool ok) { return ok ? TWRC_SUCCESS : TWRC_FAILURE; }

bool IsResolution(TW_UINT16 id) { return id == ICAP_XRESOLUTION || id == ICAP_YRESOLUTION; }
bool IsCustomResolution(TW_UINT16 id) { return id == INTERNAL_ICAP_CUSTOMRESOLUTION || id == kCustomResolutionY; }

// Puts m_IndividualMode and m_FeedmediaType back when it goes out of scope:
// the temporary modes of a lookup or a carrier pass never outlive it.
class ModeGuard {
public:
    // Copies both modes at construction, so code inside the scope may change them freely, even
    // through the functions it calls. The guard holds a reference, so the data source has to
    // outlive it.
    explicit ModeGuard(CTWAINDS_Vondra& ds)
        : ds_(ds), individual_(ds.m_IndividualMode), medium_(ds.m_FeedmediaType) {}
    // Runs on every way out of the scope, early returns included. Without it a failed carrier pass
    // would leave the source switched to the carrier sheet.
    ~ModeGuard() {
        ds_.m_IndividualMode = individual_;
        ds_.m_FeedmediaType = medium_;
    }
    // A copied guard would write the old modes back a second time, at the end of its own life, and
    // could undo a later change.
    ModeGuard(const ModeGuard&) = delete;
    ModeGuard& operator=(const ModeGuard&) = delete;

private:
    CTWAINDS_Vondra& ds_;
    int32_t individual_;
    int32_t medium_;
};

// The container of a stream for a spread: the internal custom-resolution
// container of the stream for 0xC400/0xC500, else the stream's container in
// the map of the current feed medium.
CTWAINContainer* StreamContainer(CTWAINDS_Vondra& ds, TW_UINT16 id, int stream) {
    if (IsCustomResolution(id)) {
        // The stream number is the offset into the id run: stream 3 gives
        // INTERNAL_ICAP_CUSTOMRESOLUTION itself, stream 7 the id four above it. A missing entry
        // gives null, which Spread treats as a missing counterpart.
        const auto it = ds.m_InternalCapMap.find(static_cast<TW_UINT16>(INTERNAL_ICAP_CUSTOMRESOLUTION + (stream - 3)));
        return it == ds.m_InternalCapMap.end() ? nullptr : it->second;
    }
    // FEEDMEDIA_CURRENT lets the lookup follow m_FeedmediaType. The carrier pass of Spread relies
    // on this: it switches that member and then reaches the carrier containers through the same
    // call.
    return ds.findCapfromMultimap(id, static_cast<TARGET_STREAM>(stream), FEEDMEDIA_CURRENT);
}

// The stream on the other side with the addressed side's capability set and
// colour (used with individual mode 0 only).
int MirrorStream(const CTWAINDS_Vondra& ds) {
    // Colour and capability set come from the addressed side, while the stream number built from
    // them belongs to the opposite side.
    const int side = ds.getCurrentSide();
    const int32_t colour = ds.m_ColorMode[side];
    const int32_t capset = ds.m_CapsetMode[side];
    // The unsigned cast makes a negative colour very large, so it is limited to 2 just like a
    // colour above 2.
    int stream = 6 + static_cast<int>(std::min<uint32_t>(static_cast<uint32_t>(colour), 2u));
    // Each capability set covers six streams, three front and three back. Colour 1 in
    // CAPSET_MODE_1 gives 6 + 1 + 6 = 13.
    if (capset == CAPSET_MODE_1)
        stream += 6;
    else if (capset > CAPSET_MODE_1)
        stream += 12;
    // The sum so far names a back stream. When the back is being set, its mirror lies on the
    // front, three streams lower: 13 becomes 10.
    if (ds.m_SettingMode == SETTING_BACK) stream -= 3;
    return stream;
}

// The current CAP_FEEDERENABLED; false when it cannot be read.
bool ReadFeederEnabled(CTWAINDS_Vondra& ds, int callMode, bool& enabled) {
    // The enabled flag is meaningful only when this returns true; callers give up on false instead
    // of assuming a feeder.
    return ReadFlag(ds.findCapability(CAP_FEEDERENABLED, false, callMode), enabled);
}

// Walks the nine streams of one side (0 front, 1 back) in the map the medium
// selects and applies act to each stream's first container when that
// container does not serve the stream's pixel type. Stops at a TWRC_FAILURE
// of act; otherwise the last result (TWRC_SUCCESS when nothing was done).
template <class Act>
TW_UINT16 WalkUnsupported(CTWAINDS_Vondra& ds, TW_UINT16 id, int side, FEEDMEDIA_TYPE medium, Act act) {
    // FEEDMEDIA_NORMAL stays with the plain-paper map, whatever medium is current.
    CapMultimap* map = &ds.m_CapMap;
    // An explicit request for the carrier sheet has no fallback: an id that the carrier map lacks
    // ends in the empty-range case below.
    if (medium == FEEDMEDIA_CARRIERSHEET) {
        map = &ds.m_CarriersheetCapMap;
    } else if (medium == FEEDMEDIA_CURRENT && ds.m_FeedmediaType == FEEDMEDIA_CARRIERSHEET) {
        // With the current medium, the carrier map is used only if it knows the id; otherwise the
        // plain-paper container serves the carrier sheet too.
        map = &ds.m_CarriersheetCapMap;
        if (map->find(id) == map->end()) map = &ds.m_CapMap;
    }
    const auto range = map->equal_range(id);
    // An unknown id leaves a condition code behind but returns success, so the spread that called
    // this goes on with its next step.
    if (range.first == range.second) {
        twsource::setConditionCode(TWCC_CAPUNSUPPORTED);
        return TWRC_SUCCESS;
    }
    // Both tables must hold at least nine streams, because the loop below runs over a fixed count.
    const int32_t* streams = side == 0 ? kFrontStreams : kBackStreams;
    TW_UINT16 last = TWRC_SUCCESS;
    for (int i = 0; i < 9; ++i) {
        const int stream = streams[i];
        CTWAINContainer* first = nullptr;
        // Several containers can share one id and stream. The first non-null one in map order is
        // taken and later duplicates are left alone.
        for (auto it = range.first; it != range.second && !first; ++it)
            if (it->second && it->second->GetStream() == stream) first = it->second;
        // Containers that do serve their pixel type are skipped, since they hold a setting of
        // their own that a spread in multi-image mode must not overwrite.
        if (!first || first->IsPixelTypeEnabled(PixelBitOfStream(stream))) continue;
        last = act(first);
        // TWRC_CHECKSTATUS does not stop the walk, and a later success replaces it. The caller
        // therefore learns the result of the last container acted on, not the worst one.
        if (last == TWRC_FAILURE) return last;
    }
    return last;
}

// What one member of the family does, beyond the common shape.
struct SpreadRules {
    // Passed on to the container lookups. It also matters for the camera rule, where any mode but
    // CALLMODE_APPLICATION can keep the change on its own container.
    int callMode = CALLMODE_APPLICATION;
    bool keepBitDepth = false;      // ICAP_BITDEPTH stays on its own container
    bool cameraRule = false;        // CAP_CAMERAENABLED spreads as the feeder allows
    // Spread reads through this pointer while it runs, so the flag it points to must live until
    // Spread returns. The callers point it at their own parameter.
    const bool* feederEnabled = nullptr;  // for the camera rule; null: read CAP_FEEDERENABLED now
    bool copyCustomResolution = false;  // 0xC400/0xC500 are copied rather than acted on
    bool copyResolution = false;        // ICAP_X/YRESOLUTION are copied rather than acted on
};

// The common shape after the own container was handled with ownResult.
//   apply(c)                -> TWRC_* of the action on counterpart c
//   unsupported(side, med)  -> TWRC_* of the action on a side's unsupported containers
//   missing()               records the failure of a missing counterpart or a failed copy
template <class Apply, class Unsupported, class Missing>
TW_UINT16 Spread(CTWAINDS_Vondra& ds, CTWAINContainer* own, TW_UINT16 ownResult, const SpreadRules& rules,
                 Apply apply, Unsupported unsupported, Missing missing) {
    const TW_UINT16 id = own->GetCapId();
    const int ownStream = own->GetStream();
    // Runs the caller's missing() before the failure is returned, so each member decides for
    // itself which condition code, if any, a missing counterpart leaves.
    auto fail = [&] {
        missing();
        return static_cast<TW_UINT16>(TWRC_FAILURE);
    };
    // A copying rule takes effect only for its own pair of ids; any other capability goes through
    // apply even when both flags are set.
    const bool copies = (rules.copyResolution && IsResolution(id)) ||
                        (rules.copyCustomResolution && IsCustomResolution(id));
    // The action on one counterpart: a copy of the own values or the action itself.
    auto actOn = [&](CTWAINContainer* target) -> TW_UINT16 {
        // The copy takes what the own container holds after its own action, so the counterpart
        // ends with the same values even if the request was adjusted on the way.
        if (copies) return own->CopyTo(target) ? TWRC_SUCCESS : fail();
        return apply(target);
    };

    // The bit depth stays where it was set, for the members that ask for it. The reset does not
    // set this rule, so a bit-depth reset does spread.
    if (rules.keepBitDepth && id == ICAP_BITDEPTH) return ownResult;

    const CAP_GOURP group = ds.getCapGroup(id);
    if (group == CAP_GROUP_SIDE) {
        // With one side addressed on its own, the other side keeps its value. Only the mode for
        // both sides makes them move together.
        if (ds.m_IndividualMode != INDIVIDUAL_BOTH) return ownResult;
        CTWAINContainer* other =
            ds.findCapfromMultimap(id, ownStream == TARGET_FRONT ? TARGET_BACK : TARGET_FRONT, FEEDMEDIA_CURRENT);
        // apply is called directly here, not through actOn, so the copying rules have no influence
        // on per-side capabilities.
        if (!other) return fail();
        return apply(other);
    }
    // Capabilities that belong neither to a side nor to a stream have a single container, which
    // the caller has already handled.
    if (group != CAP_GROUP_STREAM) return ownResult;

    const bool camera = rules.cameraRule && id == CAP_CAMERAENABLED;
    if (camera) {
        // Outside application calls, a camera change made for one side alone is final and does not
        // reach the other streams.
        if (rules.callMode != CALLMODE_APPLICATION && ds.m_SettingMode != SETTING_BOTH) return ownResult;
        bool feeder = true;
        // A caller that read the feeder state before changing anything passes it in. Otherwise it
        // is read now, after the own container has changed, and an unreadable feeder fails the
        // spread at this point.
        if (rules.feederEnabled)
            feeder = *rules.feederEnabled;
        else if (!ReadFeederEnabled(ds, rules.callMode, feeder))
            return fail();
        bool enabling = false;
        // Reads the own container after the action, so this is the new state. Disabling a camera
        // skips the test below and spreads without a feeder or duplex.
        ReadFlag(own, enabling);
        // Enabling a camera reaches the other streams only on a duplex feeder.
        if (enabling && (!feeder || !ds.isScanctlSupportedCap(CAP_DUPLEX))) return ownResult;
    }

    const bool carrierCap = ds.isCarriersheetCap(own);

    // A camera change takes this branch even with multi-image output off, so it reaches the mirror
    // stream and the unsupported siblings rather than all streams.
    if (camera || ds.getMultiImageMode() != MULTIIMAGE_OFF) {
        // While the carrier sheet is the current medium, the containers just changed are carrier
        // containers, and these are handled as front streams only.
        const bool onCarrier = ds.m_FeedmediaType == FEEDMEDIA_CARRIERSHEET && carrierCap;
        TW_UINT16 rc = onCarrier ? unsupported(0, FEEDMEDIA_CARRIERSHEET)
                                 : unsupported(ds.getCurrentSide(), FEEDMEDIA_NORMAL);
        // Only TWRC_FAILURE ends the spread here. An adjusted sibling reports TWRC_CHECKSTATUS and
        // the remaining steps still run.
        if (rc == TWRC_FAILURE) return rc;

        // On plain paper the carrier sheet has its own copy of the setting, which must follow. It
        // counts as front, so a change made for the back alone leaves it untouched.
        if (ds.m_FeedmediaType == 0 && carrierCap && ds.m_IndividualMode != INDIVIDUAL_BACK) {
            CTWAINContainer* twin = nullptr;
            {
                // findCapability chooses its container by the current modes, so they are switched
                // for the lookup alone. The guard's block ends before actOn, which must run under
                // the caller's modes.
                ModeGuard lookupOnly(ds);
                ds.m_IndividualMode = INDIVIDUAL_FRONT;
                ds.m_FeedmediaType = FEEDMEDIA_CARRIERSHEET;
                twin = ds.findCapability(id, true, rules.callMode);
            }
            if (!twin) return fail();
            rc = actOn(twin);
            if (rc == TWRC_FAILURE) return rc;
            // The twin has unsupported siblings of its own in the carrier map; they follow once
            // the twin itself has accepted the change.
            rc = unsupported(0, FEEDMEDIA_CARRIERSHEET);
            if (rc == TWRC_FAILURE) return rc;
        }

        // A mirror stream exists only while both sides are addressed together, and carrier
        // containers have none. MirrorStream relies on this test coming first.
        if (ds.m_IndividualMode != INDIVIDUAL_BOTH || onCarrier) return TWRC_SUCCESS;

        CTWAINContainer* mirror = StreamContainer(ds, id, MirrorStream(ds));
        if (!mirror) return fail();
        rc = actOn(mirror);
        // Stricter than the other steps: even TWRC_CHECKSTATUS from the mirror is returned at
        // once, and its unsupported siblings are then not visited.
        if (rc != TWRC_SUCCESS) return rc;
        // Picks the mirror's side, the opposite of the one being set: front (0) when the back is
        // set, otherwise back (1).
        rc = unsupported(ds.m_SettingMode == SETTING_BACK ? 0 : 1, FEEDMEDIA_NORMAL);
        if (rc == TWRC_FAILURE) return rc;
        // Returning the own result keeps a TWRC_CHECKSTATUS from the first container visible to
        // the application.
        return ownResult;
    }

    // Multi-image output off: every other stream of the sides the filter keeps.
    auto pass = [&](int32_t filter) -> TW_UINT16 {
        TW_UINT16 last = TWRC_SUCCESS;
        for (int stream = TARGET_STREAM_FIRST; stream <= TARGET_STREAM_LAST; ++stream) {
            // The own container was handled by the caller before Spread began; acting on it again
            // would repeat the set or reset.
            if (stream == ownStream) continue;
            // Streams come in groups of six, three front and then three back. Offset 10 gives 10 %
            // 6 = 4, a back stream; offset 7 gives 1, a front stream.
            const bool back = (stream - TARGET_STREAM_FIRST) % 6 >= 3;
            if ((filter == INDIVIDUAL_FRONT && back) || (filter == INDIVIDUAL_BACK && !back)) continue;
            CTWAINContainer* target = StreamContainer(ds, id, stream);
            // A gap in the streams is an error, not something to step over. Streams already
            // handled in this pass keep their new value; nothing is rolled back.
            if (!target) return fail();
            last = actOn(target);
            if (!Succeeded(last)) return last;
        }
        return last;
    };

    int32_t filter = ds.m_IndividualMode;
    // A container that belongs to the carrier sheet spreads over front streams only, whichever
    // sides are addressed.
    if (ds.m_FeedmediaType == FEEDMEDIA_CARRIERSHEET && ds.isCarriersheetCapInstance(own)) filter = INDIVIDUAL_FRONT;
    // Kept because an action in the first pass may itself change the feed medium. The carrier pass
    // below runs only if the medium was plain paper both before and after.
    const int32_t mediumBefore = ds.m_FeedmediaType;
    TW_UINT16 last = pass(filter);
    if (Succeeded(last) && mediumBefore == 0 && ds.m_FeedmediaType == 0 && carrierCap) {
        // From here StreamContainer finds the carrier containers. The guard puts the medium back
        // even when the pass stops early.
        ModeGuard carrierPass(ds);
        ds.m_FeedmediaType = FEEDMEDIA_CARRIERSHEET;
        last = pass(INDIVIDUAL_FRONT);
    }
    // Any result other than plain success wins over the own one. If all counterparts took the
    // value, a TWRC_CHECKSTATUS of the own container still gets through.
    return last != TWRC_SUCCESS ? last : ownResult;
}

// Current-value actions by container kind.
bool SetIntCurrent(CTWAINContainer* c, unsigned long value) {
    // The container kind decides how the number is read: 5 becomes true in a bool container, and
    // 0xFFFFFFFF becomes -1 in a signed range. Any other kind returns false, which fails the
    // spread.
    switch (c->GetContainerKind()) {
    case CONTAINER_KIND_BOOL: return static_cast<CTWAINContainerBool*>(c)->SetCurrent(value != 0);
    case CONTAINER_KIND_INT: return static_cast<CTWAINContainerInt*>(c)->SetCurrent(static_cast<TW_UINT32>(value));
    case CONTAINER_KIND_INTRANGE:
        return static_cast<CTWAINContainerIntRange*>(c)->SetCurrent(static_cast<TW_INT32>(value));
    default: return false;
    }
}

bool SetFloatCurrent(CTWAINContainer* c, float value) {
    // Covers the two fixed-point kinds, list and range. An integer container is refused rather
    // than given a rounded value.
    switch (c->GetContainerKind()) {
    case CONTAINER_KIND_FIX32: return static_cast<CTWAINContainerFix32*>(c)->SetCurrent(value);
    case CONTAINER_KIND_FIX32RANGE: return static_cast<CTWAINContainerFix32Range*>(c)->SetCurrent(value);
    default: return false;
    }
}

bool SetStringCurrent(CTWAINContainer* c, const char* value) {
    // The kind is checked before the cast, which itself checks nothing. A null string is stored as
    // an empty one.
    if (c->GetContainerKind() != CONTAINER_KIND_STRING) return false;
    return static_cast<CTWAINContainerString*>(c)->SetCurrent(value ? std::string(value) : std::string());
}

// The current float of a resolution container; false when it has none.
bool ReadFloat(CTWAINContainer* c, float& value) {
    // Accepts a null container, so a lookup can be passed in directly. With no container or
    // another kind, value stays as the caller initialised it.
    if (!c) return false;
    if (c->GetContainerKind() == CONTAINER_KIND_FIX32RANGE)
        return static_cast<CTWAINContainerFix32Range*>(c)->GetCurrent(value);
    if (c->GetContainerKind() == CONTAINER_KIND_FIX32) return static_cast<CTWAINContainerFix32*>(c)->GetCurrent(value);
    return false;
}

}  // namespace

// ---- MSG_SET ----

TW_UINT16 CTWAINDS_Vondra::MultiStreamCapSet(CTWAINContainer* container, TW_CAPABILITY* cap, short& conditionCode,
                                             int callMode) {
    if (!container || !cap) {
        conditionCode = TWCC_BUMMER;
        return TWRC_FAILURE;
    }
    TW_UINT16 own;
    // A pass-through capability is set through KvrtwainSetCap instead of the container's own Set.
    // The counterparts below are set through their containers in either case.
    if (isKvrtwainPassThruCaps(container)) {
        own = static_cast<TW_UINT16>(KvrtwainSetCap(cap, conditionCode));
    } else {
        // Set takes an unsigned code while the caller's is a short. The local copy carries the old
        // value in and the new one out.
        TW_UINT16 cc = static_cast<TW_UINT16>(conditionCode);
        own = container->Set(cap, &cc, callMode);
        conditionCode = static_cast<short>(cc);
    }
    // If the own container refuses the value, nothing is spread and the other containers keep
    // theirs.
    if (!Succeeded(own)) return own;

    SpreadRules rules;
    rules.callMode = callMode;
    rules.keepBitDepth = true;
    rules.cameraRule = true;
    // Counterparts of a resolution receive a copy of the own container instead of a second Set
    // with the application's data.
    rules.copyResolution = true;
    // The same capability structure is set again on each counterpart, so its data must stay valid
    // until Spread returns. The condition code is that of the latest call.
    auto apply = [&](CTWAINContainer* c) {
        TW_UINT16 cc = static_cast<TW_UINT16>(conditionCode);
        const TW_UINT16 rc = c->Set(cap, &cc, callMode);
        conditionCode = static_cast<short>(cc);
        return rc;
    };
    auto unsupported = [&](int side, FEEDMEDIA_TYPE medium) {
        return MultiStreamUnsupportedCapSet(container, cap, conditionCode, side, medium, callMode);
    };
    auto missing = [&] { conditionCode = TWCC_BUMMER; };
    return Spread(*this, container, own, rules, apply, unsupported, missing);
}

TW_UINT16 CTWAINDS_Vondra::MultiStreamUnsupportedCapSet(CTWAINContainer* container, TW_CAPABILITY* cap,
                                                        short& conditionCode, int side, FEEDMEDIA_TYPE medium,
                                                        int callMode) {
    // Nothing to act on is not an error here, so the spread that called this goes on.
    if (!container || !cap) return TWRC_SUCCESS;
    return WalkUnsupported(*this, container->GetCapId(), side, medium, [&](CTWAINContainer* c) {
        TW_UINT16 cc = static_cast<TW_UINT16>(conditionCode);
        const TW_UINT16 rc = c->Set(cap, &cc, callMode);
        conditionCode = static_cast<short>(cc);
        return rc;
    });
}

// ---- reset ----

bool CTWAINDS_Vondra::MultiStreamCapReset(CTWAINContainer* container, TW_CAPABILITY* cap, int callMode) {
    bool feeder = true;
    // The feeder is read before anything is reset, so an unreadable feeder leaves all containers
    // as they were. For other capabilities the flag stays true and is not looked at.
    if (container && container->GetCapId() == CAP_CAMERAENABLED && !ReadFeederEnabled(*this, callMode, feeder)) {
        twsource::setConditionCode(TWCC_BUMMER);
        return false;
    }
    return MultiStreamCapResetCore(container, cap, callMode, feeder);
}

bool CTWAINDS_Vondra::MultiStreamCapResetCore(CTWAINContainer* container, TW_CAPABILITY* cap, int callMode,
                                              bool feederEnabled) {
    auto failed = [] {
        twsource::setConditionCode(TWCC_BUMMER);
        return false;
    };
    if (!container) return failed();
    if (isKvrtwainPassThruCaps(container)) {
        // Only a pass-through reset needs the capability structure. For other containers cap may
        // be null, and adjustCapabilitySet does pass null.
        if (!cap) return failed();
        short cc = TWCC_SUCCESS;
        // Only plain success counts here. Any other answer, TWRC_CHECKSTATUS included, hands its
        // condition code on and stops before the spread.
        if (KvrtwainResetCap(cap, cc) != TWRC_SUCCESS) {
            twsource::setConditionCode(cc);
            return false;
        }
    } else if (!container->Reset()) {
        return failed();
    }

    SpreadRules rules;
    rules.callMode = callMode;
    rules.cameraRule = true;
    // Points at this function's parameter, which outlives the Spread call below.
    rules.feederEnabled = &feederEnabled;
    // Resolutions and custom resolutions are reset once, on the own container, and the result is
    // copied to the others. The counterparts are not reset to defaults of their own.
    rules.copyResolution = true;
    rules.copyCustomResolution = true;
    // The comma expression records TWCC_BUMMER first and then yields the failure code.
    auto apply = [&](CTWAINContainer* c) { return c->Reset() ? TWRC_SUCCESS : (failed(), TWRC_FAILURE); };
    auto unsupported = [&](int side, FEEDMEDIA_TYPE medium) {
        return MultiStreamUnsupportedCapReset(container, side, medium) ? TWRC_SUCCESS : (failed(), TWRC_FAILURE);
    };
    auto missing = [] { twsource::setConditionCode(TWCC_BUMMER); };
    return Succeeded(Spread(*this, container, TWRC_SUCCESS, rules, apply, unsupported, missing));
}

bool CTWAINDS_Vondra::MultiStreamUnsupportedCapReset(CTWAINContainer* container, int side, FEEDMEDIA_TYPE medium) {
    // No container means nothing to reset, which counts as done. The reset above compares against
    // TWRC_FAILURE, so an unknown id passes as well.
    if (!container) return true;
    return WalkUnsupported(*this, container->GetCapId(), side, medium,
                           [](CTWAINContainer* c) { return FromBool(c->Reset()); }) != TWRC_FAILURE;
}

bool CTWAINDS_Vondra::AllStreamCapReset(CTWAINContainer* container) {
    if (!container) {
        twsource::setConditionCode(TWCC_BUMMER);
        return false;
    }
    const TW_UINT16 id = container->GetCapId();
    // Pass-through capabilities are reset by one direct call to scanctl, and the containers in the
    // maps are not touched on this path.
    if (isKvrtwainPassThruCaps(container)) {
        TW_CAPABILITY cap{};
        cap.Cap = id;
        cap.ConType = 0xFFFF;
        cap.hContainer = nullptr;
        // The starting values describe a missing bridge: the reset then fails with TWCC_BUMMER
        // without any call being made.
        TW_UINT16 rc = TWRC_FAILURE;
        TW_UINT16 cc = TWCC_BUMMER;
        if (m_Bridge) {
            rc = m_Bridge->CallDSEntry(DG_CONTROL, DAT_CAPABILITY, MSG_RESET, &cap);
            m_Bridge->GetLastConditionCode(&cc);
        }
        // Freed before the result is looked at, so none of the returns below can leak it.
        if (cap.hContainer) _DSM_Free(cap.hContainer);  // scanctl's answer is not used
        if (rc == TWRC_SUCCESS) return true;
        // The printer index and mode cannot be reset on every imprinter; that is no failure here.
        if (id == CAP_PRINTERINDEX || id == CAP_PRINTERMODE) return true;
        twsource::setConditionCode(static_cast<short>(cc));
        return false;
    }

    // The plain-paper map decides whether the id is supported. An id absent from the carrier map
    // just gives an empty range below.
    if (m_CapMap.find(id) == m_CapMap.end()) {
        twsource::setConditionCode(TWCC_CAPUNSUPPORTED);
        return false;
    }
    // A failure in either map fails the whole reset, even when later resets succeed.
    bool ok = true;
    for (CapMultimap* map : {&m_CapMap, &m_CarriersheetCapMap}) {
        const auto range = map->equal_range(id);
        for (auto it = range.first; it != range.second; ++it) {
            if (it->second && !it->second->Reset()) {
                twsource::setConditionCode(TWCC_BUMMER);
                ok = false;
                // Leaves only the loop over the current map: after a failure on plain paper, the
                // carrier containers are still reset.
                break;
            }
        }
    }
    return ok;
}

// ---- current-value setters ----

bool CTWAINDS_Vondra::MultiStreamIntCapSetCurrent(CTWAINContainer* container, unsigned long value, int callMode) {
    bool feeder = true;
    // As with the reset, the feeder is read first, so a failure here leaves the camera containers
    // unchanged.
    if (container && container->GetCapId() == CAP_CAMERAENABLED && !ReadFeederEnabled(*this, callMode, feeder)) {
        twsource::setConditionCode(TWCC_BUMMER);
        return false;
    }
    return MultiStreamIntCapSetCurrentCore(container, value, callMode, feeder);
}

bool CTWAINDS_Vondra::MultiStreamIntCapSetCurrentCore(CTWAINContainer* container, unsigned long value, int callMode,
                                                      bool feederEnabled) {
    // The own container goes first and decides: a wrong kind or a refused value ends the call with
    // nothing spread and no condition code set here.
    if (!container || !SetIntCurrent(container, value)) return false;
    SpreadRules rules;
    rules.callMode = callMode;
    rules.keepBitDepth = true;
    rules.cameraRule = true;
    rules.feederEnabled = &feederEnabled;
    auto apply = [&](CTWAINContainer* c) { return FromBool(SetIntCurrent(c, value)); };
    auto unsupported = [&](int side, FEEDMEDIA_TYPE medium) {
        return FromBool(MultiStreamIntUnsupportedCapSetCurrent(container, value, side, medium));
    };
    // The empty lambda means that a missing counterpart makes the call return false without
    // recording a condition code.
    return Succeeded(Spread(*this, container, TWRC_SUCCESS, rules, apply, unsupported, [] {}));
}

bool CTWAINDS_Vondra::MultiStreamFloatCapSetCurrent(CTWAINContainer* container, float value) {
    if (!container || !SetFloatCurrent(container, value)) return false;
    auto apply = [&](CTWAINContainer* c) { return FromBool(SetFloatCurrent(c, value)); };
    auto unsupported = [&](int side, FEEDMEDIA_TYPE medium) {
        return FromBool(MultiStreamFloatUnsupportedCapSetCurrent(container, value, side, medium));
    };
    // Default rules: a resolution set through here is written to each counterpart as a value
    // instead of being copied, and neither the camera nor the bit-depth rule applies.
    return Succeeded(Spread(*this, container, TWRC_SUCCESS, SpreadRules{}, apply, unsupported, [] {}));
}

bool CTWAINDS_Vondra::MultiStreamStringCapSetCurrent(CTWAINContainer* container, const char* value) {
    if (!container || !SetStringCurrent(container, value)) return false;
    // The caller's pointer is read again for each counterpart, so the string must stay valid and
    // unchanged until the call returns.
    auto apply = [&](CTWAINContainer* c) { return FromBool(SetStringCurrent(c, value)); };
    auto unsupported = [&](int side, FEEDMEDIA_TYPE medium) {
        return FromBool(MultiStreamStringUnsupportedCapSetCurrent(container, value, side, medium));
    };
    return Succeeded(Spread(*this, container, TWRC_SUCCESS, SpreadRules{}, apply, unsupported, [] {}));
}

bool CTWAINDS_Vondra::MultiStreamIntUnsupportedCapSetCurrent(CTWAINContainer* container, unsigned long value, int side,
                                                             FEEDMEDIA_TYPE medium) {
    // Returns true when there is nothing to do and also for an unknown id; false means that a
    // container refused the value.
    if (!container) return true;
    return WalkUnsupported(*this, container->GetCapId(), side, medium,
                           [&](CTWAINContainer* c) { return FromBool(SetIntCurrent(c, value)); }) != TWRC_FAILURE;
}

bool CTWAINDS_Vondra::MultiStreamFloatUnsupportedCapSetCurrent(CTWAINContainer* container, float value, int side,
                                                               FEEDMEDIA_TYPE medium) {
    if (!container) return true;
    return WalkUnsupported(*this, container->GetCapId(), side, medium,
                           [&](CTWAINContainer* c) { return FromBool(SetFloatCurrent(c, value)); }) != TWRC_FAILURE;
}

bool CTWAINDS_Vondra::MultiStreamStringUnsupportedCapSetCurrent(CTWAINContainer* container, const char* value,
                                                                int side, FEEDMEDIA_TYPE medium) {
    if (!container) return true;
    return WalkUnsupported(*this, container->GetCapId(), side, medium,
                           [&](CTWAINContainer* c) { return FromBool(SetStringCurrent(c, value)); }) != TWRC_FAILURE;
}

// ---- frames ----

bool CTWAINDS_Vondra::MultiStreamFrameCapSet(CTWAINContainer* container, float left, float top, float right,
                                             float bottom) {
    if (!container || container->GetContainerKind() != CONTAINER_KIND_FRAME) return false;
    // The own frame is set first. If its container rejects the rectangle, no other stream is
    // touched.
    if (!static_cast<CTWAINContainerFrame*>(container)->SetFrame(left, top, right, bottom)) return false;

    const TW_UINT16 id = container->GetCapId();
    auto setOn = [&](int stream) {
        CTWAINContainer* c = findCapfromMultimap(id, static_cast<TARGET_STREAM>(stream), FEEDMEDIA_CURRENT);
        // A missing container, one of another kind and a refused rectangle all look the same to
        // the caller: false.
        return c && c->GetContainerKind() == CONTAINER_KIND_FRAME &&
               static_cast<CTWAINContainerFrame*>(c)->SetFrame(left, top, right, bottom);
    };
    // Bit 0 of m_FrameMode makes frames follow the addressed side. When it is clear, the frame
    // goes to all streams, whatever the individual mode or multi-image output says.
    const bool perSide = (m_FrameMode & 1u) != 0;
    if (perSide && getMultiImageMode() != MULTIIMAGE_OFF) {
        // MirrorStream holds only for both sides together; with a single side addressed the own
        // frame is all there is to set.
        if (m_IndividualMode != INDIVIDUAL_BOTH) return true;
        return setOn(MirrorStream(*this));
    }
    const int ownStream = container->GetStream();
    for (int stream = TARGET_STREAM_FIRST; stream <= TARGET_STREAM_LAST; ++stream) {
        if (stream == ownStream) continue;
        const bool back = (stream - TARGET_STREAM_FIRST) % 6 >= 3;
        if (perSide && ((m_IndividualMode == INDIVIDUAL_FRONT && back) || (m_IndividualMode == INDIVIDUAL_BACK && !back)))
            continue;
        // Stops at the first stream that fails; streams before it keep the new frame.
        if (!setOn(stream)) return false;
    }
    return true;
}

bool CTWAINDS_Vondra::MultiStreamFrameCapSetCurrentUnits() {
    // The unit is read once, from the stream that is the current target for ICAP_UNITS, and then
    // given to the frames of all streams.
    CTWAINContainer* unitsContainer = findCapfromMultimap(ICAP_UNITS, getTargetStream(ICAP_UNITS), FEEDMEDIA_CURRENT);
    TW_UINT32 units = 0;
    if (!unitsContainer) return false;
    if (unitsContainer->GetContainerKind() == CONTAINER_KIND_INT) {
        if (!static_cast<CTWAINContainerInt*>(unitsContainer)->GetCurrent(units)) return false;
    } else if (unitsContainer->GetContainerKind() == CONTAINER_KIND_INTRANGE) {
        TW_INT32 v = 0;
        if (!static_cast<CTWAINContainerIntRange*>(unitsContainer)->GetCurrent(v)) return false;
        // Frames take the unit unsigned, so the value of a signed range is converted here.
        units = static_cast<TW_UINT32>(v);
    } else {
        return false;
    }
    for (int stream = TARGET_STREAM_FIRST; stream <= TARGET_STREAM_LAST; ++stream) {
        const auto s = static_cast<TARGET_STREAM>(stream);
        float x = 0.0f, y = 0.0f;
        // Each stream brings its own resolution, so one unit can mean different scales on
        // different streams. A stream without a readable resolution ends the call, with earlier
        // streams already updated.
        if (!ReadFloat(findCapfromMultimap(ICAP_XRESOLUTION, s, FEEDMEDIA_CURRENT), x)) return false;
        if (!ReadFloat(findCapfromMultimap(ICAP_YRESOLUTION, s, FEEDMEDIA_CURRENT), y)) return false;
        CTWAINContainer* frames = findCapfromMultimap(ICAP_FRAMES, s, FEEDMEDIA_CURRENT);
        if (!frames || frames->GetContainerKind() != CONTAINER_KIND_FRAME) return false;
        static_cast<CTWAINContainerFrame*>(frames)->SetUnitInfo(units, x, y);
    }
    return true;
}

// ---- internal one-value set ----

TW_UINT16 CTWAINDS_Vondra::SetInternalCapValueInt(TW_UINT16 internalId, int value) {
    const auto it = m_InternalCapMap.find(internalId);
    // An entry with a null container is treated like a missing one, because the item type is read
    // from it below.
    if (it == m_InternalCapMap.end() || !it->second) {
        twsource::setConditionCode(TWCC_BUMMER);
        return TWRC_FAILURE;
    }
    twsource::caps::NewReply reply;
    uint8_t* p = reply.Open(sizeof(TW_ONEVALUE));
    if (!p) {
        twsource::setConditionCode(TWCC_LOWMEMORY);
        return TWRC_FAILURE;
    }
    // The fields are written at their offsets in TW_ONEVALUE. The item type comes from the
    // container, while the value is written as 32 bits whatever that type is.
    twsource::caps::Put16(p + offsetof(TW_ONEVALUE, ItemType), it->second->GetItemType());
    twsource::caps::Put32(p + offsetof(TW_ONEVALUE, Item), static_cast<TW_UINT32>(value));
    TW_CAPABILITY cap{};
    cap.Cap = internalId;
    cap.ConType = TWON_ONEVALUE;
    cap.hContainer = reply.Close();
    // The value takes the full MSG_SET route instead of being written into the container, so it is
    // handled like any other set, with CALLMODE_GUI as its origin.
    const TW_UINT16 rc = static_cast<TW_UINT16>(dat_capability(MSG_SET, &cap, CALLMODE_GUI));
    // The container was allocated here and is released here, whether or not the set succeeded.
    _DSM_Free(cap.hContainer);
    return rc;
}
