// Pre-scan adjustment: values that were valid when they were set can disagree
// later (the feed changed, a paper size leaves no room for a frame, automatic
// medium sensing chose the flatbed, a counter outgrew its template).
// adjustCapabilitySet repairs the whole capability set in a fixed order before
// the source is enabled and before a scan, an assisted scan or a preview;
// the scan engine then refreshes the pass-through capabilities and gives
// scanctl the resolution, paper size, long-page and frame of the scan.
#include "source/caps/RuleSupport.h"
#include "source/caps/CapsHelpers.h"

#include "source/caps/CapabilityContainerHelpers.h"
#include "source/caps/CapabilityContainerInternal.h"
#include "source/caps/classes/CapabilityClasses.h"
#include "source/core/CustomVocabulary.h"
#include "source/core/DsmMemory.h"
#include "source/engine/ScanEngine.h"
#include "source/engine/ScanctlBridge.h"

#include "companions/twqtwrap/EndorserString.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string>
#include <tuple>

using namespace twsource::rules;

namespace {

// Frame edges are kept in 1/1200 inch, so 1200 is one inch.
constexpr float kMinFrameSide = 1200.0f;  // a frame is at least one inch each way
constexpr float kInch = 1200.0f;

// Model ids and families the operations single out.
constexpr TW_UINT16 kNoFeedSideOrderModels[] = {16, 28, 64, 65};
// On these models the flatbed is not switched to its whole area in
// setMaxResolutionAndPapersizeCapsToKvrtwain; the selected size is sent instead.
constexpr TW_UINT16 kFlatbedPaperSizeExempt[] = {21, 22, 23, 64, 65};

// The value is wider than the list entries, so anything above 0xFFFF matches nothing instead of
// being cut down to a wrong match.
template <size_t N>
bool OneOf(TW_UINT32 v, const TW_UINT16 (&list)[N]) {
    return std::find(std::begin(list), std::end(list), v) != std::end(list);
}

// Long-page paper codes and the other sizes named by the operations.
using twsource::caps_helpers::IsLongPageCode;
// Both bounds of each range belong to it. On the flatbed, adjustAutomaticsensemedium replaces
// these sizes with the full scan area.
bool IsFeederOnlySize(TW_UINT32 s) {
    return s == TWSS_MAXSIZE || (s >= 0x8001 && s <= 0x800A) || (s >= 0x8021 && s <= 0x8023);
}
// Sizes that are sent to scanctl as an explicit width and length instead of by their code. Code
// 0x8101 is treated this way for the ISIS bridge only.
bool IsFixedPaperCode(TW_UINT32 s, bool isis) {
    switch (s) {
    case 12:
    case 6:
    case 29:
    case 7:
    case 37:
    case 38:
    case 2:
    case 39: return true;
    default: break;
    }
    return (s >= 0x8001 && s <= 0x800A) || (s >= 0x8021 && s <= 0x8023) || (isis && s == 0x8101);
}

bool ReadFloat(CTWAINDS_Vondra* ds, TW_UINT16 capId, float& v) { return CurrentFloat(Find(ds, capId), v); }
// An unreadable capability counts as off. Steps that must tell the two apart use Read directly.
bool ReadBool(CTWAINDS_Vondra* ds, TW_UINT16 capId) {
    TW_UINT32 v = 0;
    return Read(ds, capId, v) && v != 0;
}

// Whether an id is in an integer list container.
bool Listed(CTWAINContainer* list, TW_UINT16 capId) {
    // The container kind is checked before the cast; a missing list or one of another kind holds
    // nothing.
    return list && list->GetContainerKind() == CONTAINER_KIND_INT &&
           static_cast<CTWAINContainerInt*>(list)->FindIntItem(capId) >= 0;
}
bool InternalListHolds(CTWAINDS_Vondra* ds, TW_UINT16 capId) {
    // The list of supported capabilities is itself an internal container. Without it, no
    // capability counts as supported.
    const auto it = ds->m_InternalCapMap.find(INTERNAL_CAP_SUPPORTEDCAPS);
    return it != ds->m_InternalCapMap.end() && Listed(it->second, capId);
}

// Keeps the mode members that a step switches and gives them back.
class ModeScope {
public:
    // Saves the individual mode, the feed medium and, per side, the multi-image, capability-set
    // and colour modes. Other members, m_SettingMode among them, are not covered and must not be
    // changed under this scope.
    explicit ModeScope(CTWAINDS_Vondra* ds)
        : ds_(ds), individual_(ds->m_IndividualMode), feedmedia_(ds->m_FeedmediaType) {
        for (int side = 0; side < 2; ++side) {
            multi_[side] = ds->m_MultiImageMode[side];
            capset_[side] = ds->m_CapsetMode[side];
            color_[side] = ds->m_ColorMode[side];
        }
    }
    // Runs on every exit from the block. Steps 9 and 16 close the block before they call Fail, so
    // a failure is reported with the original modes in place.
    ~ModeScope() {
        ds_->m_IndividualMode = individual_;
        ds_->m_FeedmediaType = feedmedia_;
        for (int side = 0; side < 2; ++side) {
            ds_->m_MultiImageMode[side] = multi_[side];
            ds_->m_CapsetMode[side] = capset_[side];
            ds_->m_ColorMode[side] = color_[side];
        }
    }
    ModeScope(const ModeScope&) = delete;
    ModeScope& operator=(const ModeScope&) = delete;

private:
    CTWAINDS_Vondra* ds_;
    int32_t individual_, feedmedia_;
    int32_t multi_[2], capset_[2], color_[2];
};

// scanctl's ICAP_UNITS set to inches while it lives, the source's unit back
// afterwards.
class ScanctlInches {
public:
    // The unit passed in must be the one the source uses now, as it is what the destructor sends
    // back. If that is already inches, neither end sends anything.
    ScanctlInches(CScanctlBridge* bridge, TW_UINT32 sourceUnit) : bridge_(bridge), unit_(sourceUnit) {
        if (bridge_ && unit_ != TWUN_INCHES) bridge_->SetOneValueCap(ICAP_UNITS, TWTY_UINT16, TWUN_INCHES);
    }
    // Early returns between the two calls need no clean-up of their own. The answer is not
    // checked, since a destructor has nobody to report it to.
    ~ScanctlInches() {
        if (bridge_ && unit_ != TWUN_INCHES) bridge_->SetOneValueCap(ICAP_UNITS, TWTY_UINT16, unit_);
    }
    ScanctlInches(const ScanctlInches&) = delete;
    ScanctlInches& operator=(const ScanctlInches&) = delete;

private:
    CScanctlBridge* bridge_;
    TW_UINT32 unit_;
};

// A length in 1/1200 inch as scanctl takes it: inches.
float Inches(float v) { return v / kInch; }

// Sends a length (1/1200 inch) as a FIX32 in inches; false when refused.
bool SendLength(CScanctlBridge* b, TW_UINT16 capId, float v) {
    // The missing bridge is handled here, so callers need to test only one result. 10200 is sent
    // as 8.5 inches.
    return b && b->SetOneValueFix32(capId, TWTY_FIX32, Inches(v));
}

// The frame container of a stream in a map; null when it is not a frame.
CTWAINContainerFrame* FrameOf(CTWAINDS_Vondra* ds, int stream, FEEDMEDIA_TYPE medium) {
    // The lookup goes by stream and medium; the kind test makes the cast valid, so callers only
    // have to check for null.
    CTWAINContainer* c = ds->findCapfromMultimap(ICAP_FRAMES, static_cast<TARGET_STREAM>(stream), medium);
    return c && c->GetContainerKind() == CONTAINER_KIND_FRAME ? static_cast<CTWAINContainerFrame*>(c) : nullptr;
}

}  // namespace

// ---- the whole set ----

TW_INT16 CTWAINDS_Vondra::adjustCapabilitySet(bool window) {
    // The steps depend on their order: sensing can change the feed and the size, the size bounds
    // the paper, and the paper bounds the frames and areas. A step that returns anything but
    // TWRC_SUCCESS ends the run, and earlier repairs stay in place.
    const bool isis = getDsType() == DS_TYPE_ISIS;
    const int type = ScannerType(this);

    // 1. Duplex and feed-side order reach scanctl with the feeder.
    if (!OneOf(m_ScannerID, kNoFeedSideOrderModels)) {
        TW_UINT32 order = 0, feeder = 0, duplex = 0;
        // These three are read even for the flatbed, so a source that cannot read them fails here
        // before anything is sent.
        if (!Read(this, CAP_EXT_FEEDSIDEORDER, order) || !Read(this, CAP_FEEDERENABLED, feeder) ||
            !Read(this, CAP_DUPLEXENABLED, duplex))
            return Fail();
        // Order 2 makes sense only for a single-sided scan from the feeder; with the flatbed or
        // with duplex on, it falls back to 0. The local value alone changes, not the container.
        if (order == 2 && (feeder == 0 || duplex != 0)) order = 0;
        if (feeder != 0) {
            // A model that cannot scan both sides (no duplex unit, or one
            // that only turns the sheet: CAP_DUPLEX is TWDX_NONE) refuses
            // every duplex setting; duplex stays off there and is not sent.
            TW_UINT32 kind = TWDX_NONE;
            const bool duplexModel = Read(this, CAP_DUPLEX, kind) && kind != TWDX_NONE;
            // Duplex is sent before the order, and a refusal ends the expression there, so the
            // order is not sent after a failed duplex.
            if (!m_Bridge || ((duplex != 0 || duplexModel) &&
                              !m_Bridge->SetOneValueCap(CAP_DUPLEXENABLED, TWTY_BOOL, duplex)) ||
                !m_Bridge->SetOneValueCap(CAP_EXT_FEEDSIDEORDER, TWTY_UINT16, order))
                return Fail();
        }
    }

    // 2. With the window, the maximum size gives way to a custom size.
    if (window) {
        CTWAINContainer* sizes = Find(this, ICAP_SUPPORTEDSIZES);
        TW_UINT32 size = 0;
        // The kind test protects the cast below. If the size cannot be read or is not a list, the
        // step is skipped without an error.
        if (CurrentOf(sizes, size) && size == TWSS_MAXSIZE && sizes->GetContainerKind() == CONTAINER_KIND_INT) {
            auto* list = static_cast<CTWAINContainerInt*>(sizes);
            // A list that does not offer TWSS_NONE gets it added before it is selected. This
            // changes the one container found here; nothing is spread to other streams.
            if (list->FindIntItem(TWSS_NONE) < 0) list->AppendCurrent(TWSS_NONE);
            if (!list->SetCurrent(TWSS_NONE)) return Fail();
        }
    }

    // 3. Automatic medium sensing.
    if (const TW_INT16 rc = adjustAutomaticsensemedium(window); rc != TWRC_SUCCESS) return rc;

    // 4. The ISIS bridge with border detection scans the device maximum.
    if (isis && ReadBool(this, ICAP_AUTOMATICBORDERDETECTION)) {
        CTWAINContainer* sizes = Find(this, ICAP_SUPPORTEDSIZES);
        TW_UINT32 size = 0;
        if (!CurrentOf(sizes, size)) return Fail();
        // When 0x8100 is already selected nothing is set, which also spares the dependency update
        // below.
        if (size != 0x8100) {
            // The size is first spread to the other containers and only then are the dependent
            // capabilities updated, so the update finds the new size.
            if (!MultiStreamIntCapSetCurrent(sizes, 0x8100, CALLMODE_APPLICATION)) return Fail();
            updatePostDependencies(MSG_SET, ICAP_SUPPORTEDSIZES, nullptr, CALLMODE_GUI);
        }
    }

    // 5. A custom size is scanned in portrait.
    {
        TW_UINT32 size = 0, orientation = 0;
        // An unreadable size or orientation skips this step silently; only a refused change counts
        // as a failure.
        if (Read(this, ICAP_SUPPORTEDSIZES, size) && size == TWSS_NONE && Read(this, ICAP_ORIENTATION, orientation) &&
            orientation == TWOR_LANDSCAPE) {
            // scanctl and the internal container both get 0 and have to agree. The
            // ICAP_ORIENTATION container itself is not written here.
            if (!m_Bridge || !m_Bridge->SetOneValueCap(ICAP_ORIENTATION, TWTY_UINT16, 0)) return Fail();
            const auto mirror = m_InternalCapMap.find(INTERNAL_CAP_B001);
            if (mirror == m_InternalCapMap.end() ||
                !MultiStreamIntCapSetCurrent(mirror->second, 0, CALLMODE_APPLICATION))
                return Fail();
        }
    }

    // 6. Overscan and the custom paper size.
    if (const TW_INT16 rc = adjustOverScan(window); rc != TWRC_SUCCESS) return rc;
    // Bounds a custom width and length before steps 7 and 8, which take their limits from the
    // resulting paper.
    if (const TW_INT16 rc = adjustFdRsPsCaps(); rc != TWRC_SUCCESS) return rc;

    // 7. After sensing switched the feed, the saved frames come back where they fit.
    if (m_AutoSenseSnapshot.valid) {
        float w = 0.0f, h = 0.0f;
        // A failure in this step records TWCC_BUMMER but returns TWRC_SUCCESS, so the caller goes
        // on while the steps below are left out.
        if (!getCurrentSettableFrameSize(&w, &h, false, true, true)) {
            twsource::setConditionCode(TWCC_BUMMER);
            return TWRC_SUCCESS;
        }
        for (int s = TARGET_STREAM_FIRST; s <= TARGET_STREAM_LAST; ++s) {
            CTWAINContainerFrame* frame = FrameOf(this, s, FEEDMEDIA_CURRENT);
            if (!frame) {
                twsource::setConditionCode(TWCC_BUMMER);
                return TWRC_SUCCESS;
            }
            const FrameValue& saved = m_AutoSenseSnapshot.frames[s - TARGET_STREAM_FIRST];
            // All four edges must lie within the new area. With w = 10200, a saved right edge of
            // 10201 already rejects the whole frame, and the full area 0, 0, w, h replaces it.
            const bool fits = saved.left <= w && saved.right <= w && saved.top <= h && saved.bottom <= h;
            frame->ReplaceWithFrame(fits ? saved : FrameValue{0.0f, 0.0f, w, h});
        }
    }

    // 8. Frames and the areas measured against the paper.
    for (TW_INT16 (CTWAINDS_Vondra::*step)() :
         {&CTWAINDS_Vondra::adjustFrames, &CTWAINDS_Vondra::adjustBarcodearea,
          &CTWAINDS_Vondra::adjustPageedgefillersize, &CTWAINDS_Vondra::adjustCarriersheetClippingSize}) {
        // The steps run in the listed order and the first that does not succeed decides the
        // result.
        if (const TW_INT16 rc = (this->*step)(); rc != TWRC_SUCCESS) return rc;
    }

    // 9. The shadow stays below the highlight, plain paper and carrier sheet.
    {
        // Declared outside the inner block so that Fail is called after ModeScope has restored the
        // modes.
        bool missing = false;
        {
            ModeScope keep(this);
            m_MultiImageMode[getCurrentSide()] = MULTIIMAGE_OFF;
            auto pass = [&](int32_t medium, const int32_t* streams, size_t count) {
                // The lookups below use FEEDMEDIA_CURRENT, so this assignment decides which set of
                // containers the pass repairs.
                m_FeedmediaType = medium;
                for (size_t i = 0; i < count; ++i) {
                    const int s = streams[i];
                    CTWAINContainer* hc =
                        findCapfromMultimap(ICAP_HIGHLIGHT, static_cast<TARGET_STREAM>(s), FEEDMEDIA_CURRENT);
                    CTWAINContainer* sc =
                        findCapfromMultimap(ICAP_SHADOW, static_cast<TARGET_STREAM>(s), FEEDMEDIA_CURRENT);
                    float highlight = 0.0f, shadow = 0.0f;
                    // One unreadable pair ends the pass and the step. Pairs repaired before it
                    // stay repaired.
                    if (!CurrentFloat(hc, highlight) || !CurrentFloat(sc, shadow)) {
                        missing = true;
                        return;
                    }
                    // Equal values count as wrong too: the shadow must be strictly below the
                    // highlight.
                    if (shadow < highlight) continue;
                    // Nothing fits below a highlight of 0, so the highlight itself moves up to 1
                    // and the shadow becomes 0.
                    if (highlight == 0.0f) {
                        SetDirectFloat(sc, 0.0f);
                        SetDirectFloat(hc, 1.0f);
                    } else {
                        // The highlight stays and the shadow gives way: highlight 100 with shadow
                        // 120 ends with shadow 99.
                        SetDirectFloat(sc, highlight - 1.0f);
                    }
                }
            };
            int32_t all[TARGET_STREAM_LAST - TARGET_STREAM_FIRST + 1];
            for (int s = TARGET_STREAM_FIRST; s <= TARGET_STREAM_LAST; ++s) all[s - TARGET_STREAM_FIRST] = s;
            pass(0, all, std::size(all));
            // The carrier sheet is repaired on the front streams alone, and only if the
            // plain-paper pass found all its containers.
            if (!missing) pass(FEEDMEDIA_CARRIERSHEET, kFrontStreams, std::size(kFrontStreams));
        }
        if (missing) return Fail();
    }

    // 10. The bold font is not offered with the first endorser font.
    if (InternalListHolds(this, CAP_PRINTER)) {
        TW_UINT32 font = 0, bold = 0;
        CTWAINContainer* boldContainer = Find(this, ICAP_EXT_ENDORSEBOLDFONT);
        // Both must hold: font 1 and bold setting 2. The bold setting then returns to its default;
        // an unreadable value leaves it as it is.
        if (Read(this, ICAP_EXT_ENDORSEFONT, font) && font == 1 && CurrentOf(boldContainer, bold) && bold == 2)
            boldContainer->Reset();
    }

    // 11. The digital-endorser counter fits the digits of its template.
    {
        TW_UINT32 enabled = 0;
        // Returns at once if the setting cannot be read; a disabled digital endorser skips the
        // whole block, including the counter check.
        if (!Read(this, ICAP_EXT_DIGITALENDORSERENABLED, enabled)) return TWRC_FAILURE;
        if (enabled != 0) {
            CTWAINContainer* textContainer = Find(this, ICAP_EXT_DIGITALENDORSERSTRING);
            CTWAINContainer* counter = Find(this, ICAP_EXT_DIGITALENDORSER);
            std::string text;
            TW_UINT32 count = 0;
            if (!textContainer || textContainer->GetContainerKind() != CONTAINER_KIND_STRING ||
                !static_cast<CTWAINContainerString*>(textContainer)->GetCurrent(text) || !CurrentOf(counter, count))
                return Fail();
            if (isis) {
                // The ISIS text is first turned into its intermediate form, because the number
                // formats searched for below appear there.
                IsisEndorserStringWrapper wrapper;
                wrapper.Parse(text.c_str());
                char intermediate[1024] = {};
                if (!wrapper.GetIntermediateString(intermediate, sizeof intermediate)) return Fail();
                text = intermediate;
            }
            struct Width {
                const char* format;
                TW_UINT32 limit;
            };
            // Ordered from the widest format to the narrowest, with the largest number that each
            // can print.
            static constexpr Width kWidths[] = {{"%08ud", 99999999}, {"%07ud", 9999999}, {"%06ud", 999999},
                                                {"%05ud", 99999},    {"%04ud", 9999},    {"%03ud", 999}};
            for (const Width& w : kWidths) {
                // The first format found decides and ends the search, so the widest one counts if
                // a text holds several. A text with none of them leaves the counter alone.
                if (text.find(w.format) == std::string::npos) continue;
                // The counter is lowered to the limit and does not wrap: 12345 with "%04ud"
                // becomes 9999.
                if (count > w.limit && !SetDirect(counter, w.limit)) return Fail();
                break;
            }
        }
    }

    // 12. The digital endorser follows the imprinter when synchronised.
    if (ReadBool(this, CAP_PRINTERENABLED) && ReadBool(this, ICAP_EXT_ENDORSERSYNCHRONIZATION)) {
        CTWAINContainer* printerString = Find(this, CAP_PRINTERSTRING);
        std::string text;
        TW_UINT32 counter = 0, step = 0;
        // The three values are copied independently. One that cannot be read is left out, and the
        // step as a whole cannot fail.
        if (printerString && printerString->GetContainerKind() == CONTAINER_KIND_STRING &&
            static_cast<CTWAINContainerString*>(printerString)->GetCurrent(text))
            MultiStreamStringCapSetCurrent(Find(this, ICAP_EXT_DIGITALENDORSERSTRING), text.c_str());
        // Counter and step go directly into their containers, while the string above is spread to
        // the other streams.
        if (Read(this, CAP_ENDORSER, counter)) SetDirect(Find(this, ICAP_EXT_DIGITALENDORSER), counter);
        if (Read(this, ICAP_EXT_ENDORSERCOUNTERSTEP, step))
            SetDirect(Find(this, ICAP_EXT_DIGITALENDORSERCOUNTERSTEP), step);
    }

    // 13. An imprinter offset beyond its maximum goes back to its default.
    if (isScanctlSupportedCap(CAP_PRINTER)) {
        CTWAINContainer* offset = DeviceContainer(this, CAP_PRINTERVERTICALOFFSET);
        uint32_t maximum = 0;
        float v = 0.0f;
        TW_UINT32 i = 0;
        // A missing container leaves a condition code but does not end the adjustment.
        if (!offset) {
            twsource::setConditionCode(TWCC_CAPUNSUPPORTED);
        } else if (getPrinterVerticalOffsetMax(&maximum)) {
            // The offset may be kept as a float or as an integer; the float reading is tried first
            // and the integer one is the fallback.
            const bool above =
                CurrentFloat(offset, v) ? v > static_cast<float>(maximum) : CurrentOf(offset, i) && i > maximum;
            // Goes back to the default instead of down to the maximum, unlike
            // adjustPrinterverticaloffset.
            if (above) offset->Reset();
        }
    }

    // 14. Digital-endorser offsets within their maxima.
    adjustDigitalendorseroffset();

    // 15. Sizes of the models with length-dependent modes.
    if (type == 8 && (!updateMultifeedModechangeSize() || !updateAutomaticcolorbylengthSize())) return Fail();

    // 16. Edge emphasis of binarisation needs a bit-depth reduction that allows it.
    {
        // Kept outside the block below so that the failure is reported after the modes are back.
        bool failed = false;
        {
            ModeScope keep(this);
            for (int side = 1; side <= 2 && !failed; ++side) {
                // Visits 2 sides, 3 capability sets and 3 colours, 18 combinations. The modes are
                // switched because Find picks its container by them.
                m_IndividualMode = side;
                // Multi-image output is turned off for the side during the visit; ModeScope brings
                // it back.
                m_MultiImageMode[side - 1] = MULTIIMAGE_OFF;
                for (int capset = 0; capset < 3 && !failed; ++capset) {
                    for (int color = 0; color < 3 && !failed; ++color) {
                        m_CapsetMode[side - 1] = capset;
                        m_ColorMode[side - 1] = color;
                        CTWAINContainer* emphasis = Find(this, ICAP_EXT_BINEMPHASIS);
                        TW_UINT32 e = 0, reduction = 0;
                        if (!CurrentOf(emphasis, e) || !Read(this, ICAP_BITDEPTHREDUCTION, reduction)) {
                            failed = true;
                            break;
                        }
                        // Only emphasis 4 is questioned, and it may stay with the reductions 0, 4
                        // and 0x8002.
                        if (e != 4 || reduction == 0 || reduction == 4 || reduction == 0x8002) continue;
                        // Emphasis 0 is preferred where the container offers it; otherwise its
                        // default is taken. A refusal ends all three loops through the flag.
                        failed = Offers(emphasis, 0) ? !SetDirect(emphasis, 0) : !emphasis->Reset();
                    }
                }
            }
        }
        if (failed) return Fail();
    }

    // 17. With the window: the pixel types each side can deliver.
    if (window) {
        // Saved and restored by hand in this step, so a return added between here and the restore
        // would leave the source on the wrong side.
        const int32_t savedIndividual = m_IndividualMode;
        for (int side = 1; side <= 2; ++side) {
            // Each side is addressed on its own so that Find gives the pixel-type container of
            // that side.
            m_IndividualMode = side;
            CTWAINContainer* pixel = Find(this, ICAP_PIXELTYPE);
            TW_UINT16 n = 0;
            for (TW_UINT16 t : {0, 1, 2})
                if (Offers(pixel, t) && pixel) m_ScanPixelTypes[side - 1][n++] = t;
            // At most three types are collected, in the order 0, 1, 2. If only 0 and 2 are
            // offered, the count is 2 and the third slot keeps its old content.
            m_ScanPixelTypeCount[side - 1] = n;
        }
        for (int side = 1; side <= 2; ++side) {
            if (m_MultiImageMode[side - 1] == MULTIIMAGE_OFF) continue;
            // With both sides addressed together, one reset already spreads to the back, so the
            // second round is not needed.
            if (savedIndividual == 0 && side == 2) continue;
            m_IndividualMode = savedIndividual == 0 ? 0 : side;
            // A side that delivers all three pixel types needs no reset.
            if (m_ScanPixelTypeCount[side - 1] >= 3) continue;
            CTWAINContainer* pixel = Find(this, ICAP_PIXELTYPE);
            // No capability structure is passed, which works only for a container that is not
            // pass-through. If the reset fails, the dependencies are not updated either.
            if (pixel && MultiStreamCapReset(pixel, nullptr, CALLMODE_GUI)) {
                TW_UINT32 current = 0;
                CurrentOf(pixel, current);
                TW_HANDLE h = _DSM_Alloc(sizeof(TW_ONEVALUE));
                auto* p = h ? static_cast<uint8_t*>(_DSM_LockMemory(h)) : nullptr;
                // A handle that could not be locked is freed here; p stays null and the update
                // below is skipped without an error.
                if (h && !p) _DSM_Free(h);
                if (p) {
                    // The type goes to byte 0 and the value to byte 2, as TWAIN structures are
                    // packed without padding.
                    twsource::caps::Put16(p, TWTY_UINT16);
                    twsource::caps::Put32(p + 2, current);
                    // Unlocked before it is handed on, so the receiver can lock it itself, and
                    // freed here once the call is over.
                    _DSM_UnlockMemory(h);
                    TW_CAPABILITY cap{ICAP_PIXELTYPE, TWON_ONEVALUE, h};
                    updatePostDependencies(MSG_RESET, ICAP_PIXELTYPE, &cap, CALLMODE_GUI);
                    _DSM_Free(h);
                }
            }
        }
        // Must come before step 18, which works with the individual mode the user chose.
        m_IndividualMode = savedIndividual;
    }

    // 18. The camera order, then the target streams for the window.
    if (const TW_INT16 rc = adjustCameraOrder(window); rc != TWRC_SUCCESS) return rc;
    // The argument is false because step 6 has already bounded the custom paper size.
    return window ? adjustTargetStream(false) : TWRC_SUCCESS;
}

// ---- automatic medium sensing ----

TW_INT16 CTWAINDS_Vondra::adjustAutomaticsensemedium(bool window) {
    // Cleared before anything else. Otherwise a snapshot from an earlier run would make step 7 of
    // adjustCapabilitySet put back outdated frames.
    m_AutoSenseSnapshot.valid = false;
    if (!ReadBool(this, CAP_AUTOMATICSENSEMEDIUM)) return TWRC_SUCCESS;
    const bool isis = getDsType() == DS_TYPE_ISIS;

    // With the window open the paper state is not asked for; the feeder is assumed to be in use.
    bool paper = true;
    bool snapshotTaken = false;
    if (!window) {
        paper = twsource::classes::getFeederLoaded(this);
        TW_UINT32 feeder = 0;
        if (!Read(this, CAP_FEEDERENABLED, feeder)) return Fail();
        // A snapshot is needed only if the feed is about to change: flatbed selected with paper in
        // the feeder, or feeder selected without paper. It must be taken before setFeedType alters
        // the values.
        if ((feeder != 0) != paper) {
            // Valid only once complete, so that a failed snapshot is never put back.
            if (!backupAutomaticsensemediumInfo(feeder != 0)) return TWRC_FAILURE;
            m_AutoSenseSnapshot.valid = snapshotTaken = true;
        }
    }
    // Tells the scan engine about the outcome, and also clears the flag again when paper was
    // found.
    if (m_ScanEngine) m_ScanEngine->flatbedSensed = !paper;

    // False in one case only: no paper, individual mode 2, and a source that is not ISIS.
    const bool applyRules = !(!paper && m_IndividualMode == 2 && !isis);
    if (!setFeedType(paper, applyRules)) return TWRC_FAILURE;

    if (paper) {
        if (isis && m_Bridge) {
            // With paper in the feeder, the ISIS source falls back to single-sided scanning and
            // feed order 0. Each value is followed by its own dependency update, and refusals by
            // scanctl are not checked.
            m_Bridge->SetOneValueCap(CAP_DUPLEXENABLED, TWTY_BOOL, 0);
            updatePostDependencies(MSG_SET, CAP_DUPLEXENABLED, nullptr, CALLMODE_APPLICATION);
            m_Bridge->SetOneValueCap(CAP_EXT_FEEDSIDEORDER, TWTY_UINT16, 0);
            updatePostDependencies(MSG_SET, CAP_EXT_FEEDSIDEORDER, nullptr, CALLMODE_APPLICATION);
        }
        return TWRC_SUCCESS;
    }

    // The flatbed: a size only the feeder offers becomes its full area. The
    // size is the one of the snapshot taken above; without one (the flatbed
    // was selected already) the current size.
    TW_UINT32 size = static_cast<TW_UINT32>(m_AutoSenseSnapshot.supportedSizes);
    // After a feed change the current size may no longer be the user's, so the one from the
    // snapshot is judged. It is read fresh only if no snapshot was taken in this call.
    if (!snapshotTaken && !Read(this, ICAP_SUPPORTEDSIZES, size)) return Fail();
    // US Legal is treated like a feeder-only size too, except on scanner type 1.
    if (IsFeederOnlySize(size) || (size == TWSS_USLEGAL && ScannerType(this) != 1)) {
        if (!SetDirect(Find(this, ICAP_SUPPORTEDSIZES), TWSS_NONE) || !m_Refdat) return Fail();
        uint32_t w = 0, l = 0;
        // The flatbed's own scan area becomes the custom paper, so size, width and length describe
        // the same sheet.
        m_Refdat->getScanSize(false, &w, &l);
        for (auto [id, indId, v] : {std::tuple{ICAP_EXT_PAPERWIDTH, ICAP_EXT_PAPERWIDTH_INDUNIT, w},
                                    std::tuple{ICAP_EXT_PAPERLENGTH, ICAP_EXT_PAPERLENGTH_INDUNIT, l}}) {
            if (!SetDirectFloat(DeviceContainer(this, id), static_cast<float>(v))) return Fail();
            // The INDUNIT container is kept equal to the value itself. A failure on this copy is
            // not treated as an error.
            SetDirectFloat(DeviceContainer(this, indId), static_cast<float>(v));
        }
        if (!SetDirect(Find(this, ICAP_EXT_LONGPAGE), 0)) return TWRC_SUCCESS;
    }
    // On the flatbed the ISIS source continues with individual mode 1 when only the back had been
    // addressed.
    if (isis && m_IndividualMode == 2) m_IndividualMode = 1;
    return TWRC_SUCCESS;
}

bool CTWAINDS_Vondra::backupAutomaticsensemediumInfo(bool feeder) {
    // Fills the shared snapshot in place and does not mark it valid. The caller does that after a
    // true result, so a half-filled snapshot is not used.
    AutoSenseMediumSnapshot& snap = m_AutoSenseSnapshot;
    snap.feederEnabled = feeder;
    snap.individualMode = m_IndividualMode;
    auto device = [this](TW_UINT16 id) -> CTWAINContainer* {
        CTWAINContainer* c = DeviceContainer(this, id);
        if (!c) twsource::setConditionCode(TWCC_CAPUNSUPPORTED);
        return c;
    };
    TW_UINT32 size = 0;
    if (!CurrentOf(device(ICAP_SUPPORTEDSIZES), size)) return Record();
    snap.supportedSizes = static_cast<int32_t>(size);
    // Width and length are saved only for the two sizes that do not imply them. For other sizes
    // these fields keep old content and must not be read.
    if (size == TWSS_NONE || size == TWSS_MAXSIZE) {
        if (!CurrentFloat(device(ICAP_EXT_PAPERWIDTH), snap.paperWidth) ||
            !CurrentFloat(device(ICAP_EXT_PAPERLENGTH), snap.paperLength))
            return false;
    }
    for (int s = TARGET_STREAM_FIRST; s <= TARGET_STREAM_LAST; ++s) {
        CTWAINContainerFrame* frame = FrameOf(this, s, FEEDMEDIA_CURRENT);
        // All streams must deliver a frame; a single missing one makes the snapshot fail.
        if (!frame || !frame->GetCurrent(snap.frames[s - TARGET_STREAM_FIRST])) return Record();
    }
    // The back's modes and cameras are recorded only while the sides are set separately.
    if (m_SettingMode != 0 && m_IndividualMode != 0) {
        snap.backMultiImageMode = m_MultiImageMode[1];
        snap.backCapsetMode = m_CapsetMode[1];
        snap.backColorMode = m_ColorMode[1];
        snap.backCameraCount = 0;
        // Collects up to three enabled back cameras; both loops end as soon as three are found.
        for (int capset = 0; capset < 3 && snap.backCameraCount < 3; ++capset) {
            for (int pixel = 0; pixel < 3 && snap.backCameraCount < 3; ++pixel) {
                // Six cameras per capability set, the back ones at offset 3. Set 1 with pixel type
                // 2 is index 1 * 6 + 3 + 2 = 11 and is stored as 0x8002.
                if (!m_CameraEnabled[capset * 6 + 3 + pixel]) continue;
                static constexpr int32_t kBase[] = {0, 0x8000, 0x8100};
                snap.backCameras[snap.backCameraCount++] = kBase[capset] + pixel;
            }
        }
    }
    snap.verticalLineReduction = ReadBool(this, ICAP_EXT_VERTICALLINEREDUCTION);
    // Only scanner type 8 has these two lengths; on other types they are not read and cannot make
    // the snapshot fail.
    if (ScannerType(this) == 8) {
        if (!ReadFloat(this, ICAP_EXT_AUTOMATICCOLORBYLENGTH_SIZE, snap.customA061) ||
            !ReadFloat(this, ICAP_EXT_MULTIFEED_MODECHANGE_SIZE, snap.customA05D))
            return false;
    }
    return CurrentFloat(device(ICAP_EXT_DIGITALENDORSERYOFFSET), snap.digitalEndorserYOffset);
}

// ---- the single adjustments ----

TW_INT16 CTWAINDS_Vondra::adjustOverScan(bool window) {
    // Applies to the window only; a scan without it keeps the overscan as set.
    if (!window) return TWRC_SUCCESS;
    CTWAINContainer* overscan = Find(this, ICAP_OVERSCAN);
    TW_UINT32 v = 0;
    // The two partial settings are widened to all edges. An unreadable overscan is passed over, so
    // this method has no failing path.
    if (CurrentOf(overscan, v) && (v == TWOV_TOPBOTTOM || v == TWOV_LEFTRIGHT)) SetDirect(overscan, TWOV_ALL);
    return TWRC_SUCCESS;
}

TW_INT16 CTWAINDS_Vondra::adjustFdRsPsCaps() {
    TW_UINT32 size = 0, feeder = 0;
    if (!Read(this, ICAP_SUPPORTEDSIZES, size)) return Fail();
    // Standard sizes bring their own dimensions; only a custom size has a width and length to
    // check.
    if (size != TWSS_NONE) return TWRC_SUCCESS;
    if (!Read(this, CAP_FEEDERENABLED, feeder) || !m_Refdat) return Fail();
    tagCUSTOMPAPER limits{};
    // The limits depend on the feed, which is why sensing has to be finished before this runs.
    m_Refdat->getCustumPaperSize(&limits, feeder != 0, 0.0f, true);
    struct Side {
        TW_UINT16 id, indUnit;
        uint32_t minimum, maximum;
    };
    for (const Side& s :
         {Side{ICAP_EXT_PAPERWIDTH, ICAP_EXT_PAPERWIDTH_INDUNIT, limits.MinWidth, limits.MaxWidth},
          Side{ICAP_EXT_PAPERLENGTH, ICAP_EXT_PAPERLENGTH_INDUNIT, limits.MinLength, limits.MaxLength}}) {
        CTWAINContainer* c = Find(this, s.id);
        float v = 0.0f;
        if (!CurrentFloat(c, v)) return Fail();
        // Works in both directions. With limits of 2400 and 10200, a width of 12000 becomes 10200
        // and one of 1000 becomes 2400. The minimum must not exceed the maximum.
        const float bounded = std::clamp(v, static_cast<float>(s.minimum), static_cast<float>(s.maximum));
        // A value within its limits causes no write and no dependency update.
        if (bounded == v) continue;
        if (!SetDirectFloat(c, bounded)) return Fail();
        // The INDUNIT copy is written before the dependency update, so the update sees both
        // containers with the same length.
        SetDirectFloat(Find(this, s.indUnit), bounded);
        updatePostDependencies(MSG_SET, s.id, nullptr, CALLMODE_APPLICATION);
    }
    return TWRC_SUCCESS;
}

TW_INT16 CTWAINDS_Vondra::adjustFrames() {
    float w = 0.0f, h = 0.0f;
    // The limits come from the current paper, so the size must already be repaired when this runs.
    if (!getCurrentSettableFrameSize(&w, &h, false, true, true)) return Fail();
    for (int s = TARGET_STREAM_FIRST; s <= TARGET_STREAM_LAST; ++s) {
        CTWAINContainerFrame* frame = FrameOf(this, s, FEEDMEDIA_NORMAL);
        FrameValue f;
        // A stream without a frame container is an error; frames already adjusted on earlier
        // streams stay adjusted.
        if (!frame || !frame->GetCurrent(f)) return Fail();
        FrameValue n = f;
        auto fit = [](float& low, float& high, float limit) {
            // Grows to the right first and then, if the limit cuts that off, moves the low edge
            // back. With limit 10200, edges 9600 and 10000 become 9600 and 10800, then 9600 and
            // 10200, and finally 9000 and 10200.
            if (high - low < kMinFrameSide) high = low + kMinFrameSide;
            high = std::min(high, limit);
            if (high - low < kMinFrameSide) low = high - kMinFrameSide;
            // An area shorter than an inch would push the low edge below 0. It stays at 0, and the
            // frame is then smaller than the minimum.
            low = std::max(low, 0.0f);
        };
        fit(n.left, n.right, w);
        fit(n.top, n.bottom, h);
        // Compares the bytes of the two frames, so an untouched frame is not written again.
        if (std::memcmp(&n, &f, sizeof n) == 0) continue;
        if (!frame->SetFrame(n.left, n.top, n.right, n.bottom)) return Fail();
    }
    return TWRC_SUCCESS;
}

TW_INT16 CTWAINDS_Vondra::adjustBarcodearea() {
    float w = 0.0f, h = 0.0f;
    if (!getCurrentSettableBarcodeAreaSize(&w, &h)) return Fail();
    // The larger of width and height limits both axes, so an area that fits the sheet turned by 90
    // degrees is kept.
    const float m = std::max(w, h);
    CTWAINContainer* c = Find(this, ICAP_EXT_BARCODEAREA);
    FrameValue f;
    if (!c || c->GetContainerKind() != CONTAINER_KIND_FRAME || !static_cast<CTWAINContainerFrame*>(c)->GetCurrent(f))
        return Fail();
    FrameValue n = f;
    for (float* v : {&n.left, &n.top, &n.right, &n.bottom}) *v = std::max(*v, 0.0f);
    // A left or top edge beyond the limit goes to 0 rather than to the limit, which would leave an
    // empty area. With m = 14000, edges 15000 and 16000 become 0 and 14000.
    if (n.left > m) n.left = 0.0f;
    if (n.top > m) n.top = 0.0f;
    n.right = std::min(n.right, m);
    n.bottom = std::min(n.bottom, m);
    // Leaves before any memory is allocated when the area was already valid.
    if (std::memcmp(&n, &f, sizeof n) == 0) return TWRC_SUCCESS;

    int units = 0;
    float x = 0.0f, y = 0.0f;
    // The area was computed in 1/1200 inch but Set expects it in the unit chosen for the barcode
    // area, so that unit is needed for the conversion.
    if (const TW_INT16 rc = getCurrentUnits(ICAP_EXT_BARCODEAREAUNIT, &units, &x, &y); rc != TWRC_SUCCESS) return rc;
    // Two bytes for the item type, then the frame with four edges of four bytes each.
    TW_HANDLE handle = _DSM_Alloc(2 + sizeof(TW_FRAME));
    auto* p = handle ? static_cast<uint8_t*>(_DSM_LockMemory(handle)) : nullptr;
    // Either the allocation or the lock failed; in the second case the handle exists and has to be
    // freed.
    if (!p) {
        if (handle) _DSM_Free(handle);
        return Fail(TWCC_LOWMEMORY);
    }
    twsource::caps::Put16(p, TWTY_FRAME);
    const float edges[4] = {n.left, n.top, n.right, n.bottom};
    for (int i = 0; i < 4; ++i) {
        const TW_FIX32 v = FloatToFIX32_Scaling(ConvertUnits(edges[i], UNITS_1200DPI, units, x), units, CALLMODE_GUI);
        // The edges land at bytes 2, 6, 10 and 14, in the order left, top, right, bottom. Copying
        // the bytes avoids writing through a pointer into the packed layout.
        std::memcpy(p + 2 + 4 * i, &v, sizeof v);
    }
    _DSM_UnlockMemory(handle);
    TW_CAPABILITY cap{ICAP_EXT_BARCODEAREA, TWON_ONEVALUE, handle};
    TW_UINT16 cc = TWCC_SUCCESS;
    // The new area goes through the container's Set, like a value from outside, so the checks made
    // there apply to it as well.
    const TW_UINT16 rc = c->Set(&cap, &cc, CALLMODE_GUI);
    // Freed before the result is examined, so the failure path does not leak.
    _DSM_Free(handle);
    if (rc != TWRC_SUCCESS) return Fail(cc);
    return TWRC_SUCCESS;
}

TW_INT16 CTWAINDS_Vondra::adjustPageedgefillersize() {
    // The cast gives null both for a missing container and for one of another class, and either
    // ends as a failure.
    auto* filler = dynamic_cast<CTWAIN_ICAP_EXT_PAGEEDGEFILLERSIZE*>(Find(this, ICAP_EXT_PAGEEDGEFILLERSIZE));
    if (!filler) return Fail();
    float v[4];
    filler->GetFillerSizes(v[0], v[1], v[2], v[3]);
    // The maximum is rounded down to a whole number: 5.9 would limit the sizes to 5.
    const float whole = std::floor(CRefdat::getMaxPageEdgeFillerSize());
    // Only the upper end is enforced; a size below the maximum passes unchanged.
    for (float& x : v) x = std::min(x, whole);
    filler->SetFillerSizes(v[0], v[1], v[2], v[3]);
    return TWRC_SUCCESS;
}

TW_INT16 CTWAINDS_Vondra::adjustCarriersheetClippingSize() {
    // A device without a carrier sheet has nothing to adjust, and the missing containers must not
    // count as a failure.
    if (!isScanctlSupportedCap(ICAP_EXT_CARRIERSHEET)) return TWRC_SUCCESS;
    tagCUSTOMPAPER limits{};
    CRefdat::getCarriersheetCustumPaperSize(&limits);
    for (auto [id, maximum] : {std::pair{ICAP_EXT_CARRIERSHEETCLIPPINGWIDTH, limits.MaxWidth},
                               std::pair{ICAP_EXT_CARRIERSHEETCLIPPINGLENGTH, limits.MaxLength}}) {
        CTWAINContainer* c = Find(this, id);
        float v = 0.0f;
        if (!CurrentFloat(c, v)) return Fail();
        // Only values above the maximum are lowered, and the new value is spread to the containers
        // that share it. The minimum is not checked.
        if (v > static_cast<float>(maximum) && !MultiStreamFloatCapSetCurrent(c, static_cast<float>(maximum)))
            return Fail();
    }
    return TWRC_SUCCESS;
}

// The device-wide container of capId lowered to maximum when above it; a
// missing container leaves TWCC_CAPUNSUPPORTED.
static void LowerDeviceValue(CTWAINDS_Vondra* ds, TW_UINT16 capId, uint32_t maximum) {
    // Device-wide means that one container serves all streams, so nothing has to be spread
    // afterwards.
    CTWAINContainer* c = DeviceContainer(ds, capId);
    if (!c) {
        twsource::setConditionCode(TWCC_CAPUNSUPPORTED);
        return;
    }
    float v = 0.0f;
    TW_UINT32 i = 0;
    // A float container is tried first, an integer one second. If neither can be read, the value
    // stays as it is and no error is recorded.
    if (CurrentFloat(c, v)) {
        if (v > static_cast<float>(maximum)) SetDirectFloat(c, static_cast<float>(maximum));
    } else if (CurrentOf(c, i) && i > maximum) {
        SetDirect(c, maximum);
    }
}

TW_INT16 CTWAINDS_Vondra::adjustDigitalendorseroffset() {
    uint32_t xMaximum = 0, yMaximum = 0;
    // Without known maxima the offsets are left alone. No path of this method fails, so
    // adjustCapabilitySet does not look at its result.
    if (!getDigitalEndorserOffsetMax(&xMaximum, &yMaximum)) return TWRC_SUCCESS;
    LowerDeviceValue(this, ICAP_EXT_DIGITALENDORSERXOFFSET, xMaximum);
    LowerDeviceValue(this, ICAP_EXT_DIGITALENDORSERYOFFSET, yMaximum);
    return TWRC_SUCCESS;
}

TW_INT16 CTWAINDS_Vondra::adjustPrinterverticaloffset() {
    if (!isScanctlSupportedCap(CAP_PRINTER)) return TWRC_SUCCESS;
    uint32_t maximum = 0;
    // No known maximum means no limit to apply, which is not an error.
    if (!getPrinterVerticalOffsetMax(&maximum)) return TWRC_SUCCESS;
    // Lowers the offset to the maximum, while step 13 of adjustCapabilitySet resets it to the
    // default.
    LowerDeviceValue(this, CAP_PRINTERVERTICALOFFSET, maximum);
    return TWRC_SUCCESS;
}

TW_INT16 CTWAINDS_Vondra::adjustTargetStream(bool checkCustomPaperFirst) {
    // For callers that have not just bounded the custom paper size; adjustCapabilitySet has and
    // passes false.
    if (checkCustomPaperFirst) {
        if (const TW_INT16 rc = adjustFdRsPsCaps(); rc != TWRC_SUCCESS) return rc;
    }
    m_CameraFirstEnabledState[0] = m_CameraFirstEnabledState[1] = 0;
    if (m_IndividualMode != 0) {
        // Setting mode 1 addresses the back (individual mode 2); other setting modes start with
        // the front (1).
        const int side = m_SettingMode == 1 ? 2 : 1;
        TW_UINT32 current = 0;
        // The capability is sent only if it differs or cannot be read, which avoids a needless
        // set.
        if (!Read(this, CAP_CAMERASIDE, current) || current != static_cast<TW_UINT32>(side))
            SetOneValueCapability(this, CAP_CAMERASIDE, side == 2 ? TWCS_BOTTOM : TWCS_TOP);
        // Assigned after the capability was set, so this value holds whatever the set did to the
        // mode.
        m_IndividualMode = side;
    }
    // Must come before the loop, which takes the first entry of the camera order as the stream to
    // show. Its failure is still returned as such.
    if (const TW_INT16 rc = twsource::classes::adjustCameraOrderForGUI(this, true); rc != TWRC_SUCCESS) return rc;

    // Steps that fail from here on end the adjustment as a success.
    const int32_t chosen = m_IndividualMode;
    bool failed = false;
    // With the sides set separately the chosen side goes first and the other second; with both
    // together one round is enough.
    const int sides = m_IndividualMode != 0 ? 2 : 1;
    for (int n = 0; n < sides; ++n) {
        // Switches to the other side for the second round; getCurrentSide is asked again below,
        // after this change.
        if (n == 1) m_IndividualMode = m_IndividualMode == 1 ? 2 : 1;
        const int side = getCurrentSide();
        TW_UINT32 pixel = 0;
        CTWAINContainer* pixelContainer =
            findCapfromMultimap(ICAP_PIXELTYPE, side == 0 ? TARGET_FRONT : TARGET_BACK, FEEDMEDIA_CURRENT);
        if (!CurrentOf(pixelContainer, pixel)) {
            failed = true;
            break;
        }
        // If the second side is not being set, it only gets capability set 0 and the colour of its
        // pixel type. The rest of the round, including the copy to other streams, is left out.
        if (n == 1 && m_SettingMode != 2) {
            m_CapsetMode[side] = 0;
            m_ColorMode[side] = ColorOf(pixel);
            continue;
        }
        const int32_t multi = m_MultiImageMode[side];
        if (multi == 1 || multi == 2) {
            CAPSET_MODE capset = CAPSET_MODE(0);
            int color = 0;
            // The first camera in the order holds capability set and colour in one number, which
            // is split here into the two mode members.
            getCapsetPixeltype(m_CameraOrder[side][0], &capset, &color);
            m_CapsetMode[side] = capset;
            m_ColorMode[side] = color;
            if (!MultiStreamIntCapSetCurrent(Find(this, ICAP_PIXELTYPE), static_cast<TW_UINT32>(color), CALLMODE_GUI)) {
                failed = true;
                break;
            }
        } else if (multi == 7) {
            // With colour by length, the first of the side's streams becomes the current one; the
            // call stands in for setting the modes one by one.
            if (!setCurrentVStream(m_ColorByLengthStreams[side][0])) {
                failed = true;
                break;
            }
        } else {
            // Otherwise the first enabled camera of the side counts, searched in colour order.
            // Cameras 0 to 2 belong to the front and 3 to 5 to the back.
            int first = -1;
            for (int color = 0; color < 3 && first < 0; ++color)
                if (m_CameraEnabled[side * 3 + color]) first = color;
            // A side with no enabled camera has no stream to show, so the adjustment stops here.
            if (first < 0) {
                failed = true;
                break;
            }
            m_CapsetMode[side] = 0;
            m_ColorMode[side] = first;
            CTWAINContainer* pixelType = Find(this, ICAP_PIXELTYPE);
            // A pixel type the container does not offer cannot be set, so only the dependent
            // capabilities are updated for it.
            if (Offers(pixelType, static_cast<TW_UINT32>(first))) {
                if (!MultiStreamIntCapSetCurrent(pixelType, static_cast<TW_UINT32>(first), CALLMODE_GUI)) {
                    failed = true;
                    break;
                }
            } else {
                updatePostDependencies(MSG_SET, ICAP_PIXELTYPE, nullptr, CALLMODE_PROFILE);
            }
        }
        // With multi-image output off the streams of a side share their settings, so the current
        // stream is copied to the others. This has to follow the choice of the stream above.
        if (multi == 0 && !copyCapsFromCurrentStreamToOtherStreams()) {
            failed = true;
            break;
        }
    }
    // Failures leave the loop by break rather than return, so the chosen side is restored on every
    // path.
    m_IndividualMode = chosen;
    // After a failure the stream tables below keep their earlier content.
    if (failed) return TWRC_SUCCESS;

    for (auto& side : m_VStream)
        for (TW_UINT16& v : side) v = VSTREAM_NONE;
    for (int side = 0; side < 2; ++side) {
        TW_UINT32 pixel = 0;
        CurrentOf(findCapfromMultimap(ICAP_PIXELTYPE, side == 0 ? TARGET_FRONT : TARGET_BACK, FEEDMEDIA_CURRENT),
                  pixel);
        // The tables have three slots per side, so a longer camera order is cut off here.
        const int count = std::min<int>(m_CameraOrderCount[side], 3);
        for (int i = 0; i < 3; ++i) {
            if (i < count) {
                // Used slots are the same in both tables. With one camera, slots 1 and 2 hold
                // VSTREAM_NONE in m_UsedVStream, while m_VStream gets a stream that is not in use.
                m_UsedVStream[side][i] = m_VStream[side][i] = m_CameraOrder[side][i];
            } else {
                m_UsedVStream[side][i] = VSTREAM_NONE;
                m_VStream[side][i] = getNotusedStream(i + 1, side, static_cast<TW_UINT16>(pixel));
            }
        }
    }
    return TWRC_SUCCESS;
}

// ---- what the scan engine asks before a scan ----

bool CTWAINDS_Vondra::GetCapsFromScanctlPreScan() {
    const auto list = m_InternalCapMap.find(INTERNAL_CAP_SUPPORTEDCAPS);
    if (list == m_InternalCapMap.end() || !list->second || list->second->GetContainerKind() != CONTAINER_KIND_INT)
        return false;
    // The ids are copied first, so the loop does not depend on the container while the lookups
    // below refresh other containers.
    const std::vector<TW_UINT32> ids = static_cast<CTWAINContainerInt*>(list->second)->GetValueList();
    for (TW_UINT32 id : ids) {
        // Frames are left out of the refresh, so the adjusted ones are not replaced by the
        // device's values.
        if (id == ICAP_FRAMES || id == ICAP_EXT_FRAMES_INDUNIT) continue;
        const auto it = m_CapMap.find(static_cast<TW_UINT16>(id));
        // Every other listed id must have a container; a gap ends the refresh, with the earlier
        // ids already done.
        if (it == m_CapMap.end() || !it->second) return false;
        if (isKvrtwainPassThruCaps(it->second) && it->second->IsMsgSupported(MSG_GET))
            findCapability(static_cast<TW_UINT16>(id), false, CALLMODE_GUI);
    }
    return true;
}

TW_INT16 CTWAINDS_Vondra::setResolutionToScanctl(float resolution) {
    TW_UINT32 unit = 0;
    if (!Read(this, ICAP_UNITS, unit) || !m_Bridge) return Fail();
    // The resolution is meant per inch, so scanctl's unit is switched for the one call if the
    // source uses another.
    if (unit != TWUN_INCHES) m_Bridge->SetOneValueCap(ICAP_UNITS, TWTY_UINT16, TWUN_INCHES);
    float r = convertReverseResolution(resolution);
    // Model 28 gets at least 75, so a request for 50 is raised.
    if (m_ScannerID == 28) r = std::max(r, 75.0f);
    const bool accepted = m_Bridge->SetOneValueFix32(ICAP_YRESOLUTION, TWTY_FIX32, r);
    // The unit goes back before the answer is judged, so a refused resolution does not leave
    // scanctl in inches.
    if (unit != TWUN_INCHES) m_Bridge->SetOneValueCap(ICAP_UNITS, TWTY_UINT16, unit);
    return accepted ? TWRC_SUCCESS : Fail();
}

TW_INT16 CTWAINDS_Vondra::setMaxResolutionAndPapersizeCapsToKvrtwain() {
    // 1. The largest resolution of the scan, at most 600.
    float r = 0.0f;
    TW_UINT32 unit = 0;
    if (getMaxResolution(&r) != TWRC_SUCCESS) return TWRC_FAILURE;
    // A scan at 1200 is sent to the device as 600.
    r = std::min(r, 600.0f);
    if (!Read(this, ICAP_UNITS, unit) || !m_Bridge || !m_Refdat) return Fail();
    // Done before scanctl is switched to inches for the rest of this method, because this call
    // switches the unit and back by itself.
    if (const TW_INT16 rc = setResolutionToScanctl(r); rc != TWRC_SUCCESS) return rc;

    // 2. Lengths go to scanctl in inches; its unit comes back at the end.
    ScanctlInches inches(m_Bridge, unit);
    CScanctlBridge* b = m_Bridge;
    const int type = ScannerType(this);
    const bool isis = getDsType() == DS_TYPE_ISIS;

    // 3-4. Size, long page and feeder.
    TW_UINT32 size = 0, longPage = 0, feeder = 0;
    if (!Read(this, ICAP_SUPPORTEDSIZES, size) || !Read(this, ICAP_EXT_LONGPAGE, longPage) ||
        !Read(this, CAP_FEEDERENABLED, feeder))
        return Fail();
    // Either the long-page switch or a size code that stands for a long page is enough.
    bool isLong = longPage != 0 || IsLongPageCode(size);
    uint32_t scanW = 0, scanL = 0, maxW = 0, maxL = 0;
    // For the device maximum the choice depends on the lengths: if the scanner's maximum is longer
    // than the normal scan area, the page can only be scanned as a long page.
    if (size == 0x8100) {
        m_Refdat->getScanSize(feeder != 0, &scanW, &scanL);
        if (!getScannerMaximumSize(&maxW, &maxL, false)) return Fail();
        if (maxL > scanL) isLong = true;
    }
    // A model that scans no long page refuses the switch whatever its value;
    // an ordinary page needs it off, which such a model is already.
    if (type != 6 && type != 7 && !b->SetOneValueCap(ICAP_EXT_LONGPAGE, TWTY_BOOL, isLong ? 1 : 0) && isLong)
        return Fail();

    // 5. The cropping selection.
    TW_UINT32 cropping = 0;
    {
        TW_CAPABILITY cap{INTERNAL_ICAP_CROPPING, TWON_DONTCARE16, nullptr};
        const TW_INT16 rc = GetCapContainer(&cap);
        if (rc != TWRC_SUCCESS) return rc;
        twsource::classes::OwnedCapability owned(cap.Cap, cap.ConType, cap.hContainer);
        TW_UINT16 itemType = 0;
        if (!twsource::classes::ReadSelected(cap.ConType, twsource::caps::AppContainer(cap), itemType,
                                             cropping))
            return Fail();
    }

    auto paperOf = [](TW_UINT32 code, float& w, float& l) {
        uint32_t pw = 0, pl = 0;
        CRefdat::getPaperSize(code, &pw, &pl);
        // The paper table is ten times finer than the 1/1200 inch used here: 102000 becomes 10200,
        // which SendLength sends as 8.5 inches.
        w = static_cast<float>(pw) / 10.0f;
        l = static_cast<float>(pl) / 10.0f;
    };

    if (isLong) {
        // 6. The long page's size.
        float w = 0.0f, l = 0.0f;
        // The length comes from the paper table, the scanner maximum or the long-page
        // capabilities, in that order. The maximum was read above, in the block for 0x8100.
        if (IsLongPageCode(size)) {
            paperOf(size, w, l);
        } else if (size == 0x8100) {
            w = static_cast<float>(maxW), l = static_cast<float>(maxL);
        } else if (!ReadFloat(this, ICAP_EXT_LONGPAGEWIDTH, w) || !ReadFloat(this, ICAP_EXT_LONGPAGELENGTH, l)) {
            return Fail();
        }
        if (!SendLength(b, ICAP_EXT_LONGPAGEWIDTH, w) || !SendLength(b, ICAP_EXT_LONGPAGELENGTH, l)) return Fail();
    } else {
        TW_UINT32 orientation = 0;
        if (!Read(this, ICAP_ORIENTATION, orientation)) return Fail();
        // 7. The flatbed scans its whole area unless the pipeline cuts the page.
        if (feeder == 0 && (cropping == 0 || cropping == 4) && !OneOf(m_ScannerID, kFlatbedPaperSizeExempt)) {
            uint32_t w = 0, l = 0;
            // The orientation is sent last, after size, width and length. The return skips the
            // frame and multifeed parts, and scanctl's unit is restored on the way out.
            m_Refdat->getScanSize(false, &w, &l);
            if (!b->SetOneValueCap(ICAP_SUPPORTEDSIZES, TWTY_UINT16, TWSS_NONE) ||
                !SendLength(b, ICAP_EXT_PAPERWIDTH, static_cast<float>(w)) ||
                !SendLength(b, ICAP_EXT_PAPERLENGTH, static_cast<float>(l)) ||
                !b->SetOneValueCap(ICAP_ORIENTATION, TWTY_UINT16, orientation))
                return Fail();
            return TWRC_SUCCESS;
        }
        // 8. By the size.
        float w = -1.0f, l = -1.0f;
        // A negative width marks a size that scanctl takes by its code. The branches below replace
        // it wherever explicit lengths are to be sent.
        if (size == TWSS_NONE || size == TWSS_MAXSIZE) {
            if (!ReadFloat(this, ICAP_EXT_PAPERWIDTH, w) || !ReadFloat(this, ICAP_EXT_PAPERLENGTH, l)) return Fail();
            if (type == 6 && feeder == 0) {
                tagCUSTOMPAPER limits{};
                m_Refdat->getCustumPaperSize(&limits, false, 0.0f, true);
                // On this model's flatbed a length exactly at the maximum is sent 1/1200 inch
                // shorter.
                if (l == static_cast<float>(limits.MaxLength)) l -= 1.0f;
            }
        } else if (size == 0x8100) {
            uint32_t mw = 0, ml = 0;
            if (!getScannerMaximumSize(&mw, &ml, false)) return Fail();
            w = static_cast<float>(mw), l = static_cast<float>(ml);
        } else if (IsFixedPaperCode(size, isis)) {
            paperOf(size, w, l);
            // The paper table gives portrait dimensions, so any other orientation swaps them.
            if (orientation != 0) std::swap(w, l);
        }
        if (w >= 0.0f) {
            // scanctl must be on a custom size before it is given a width and a length.
            if (!b->SetOneValueCap(ICAP_SUPPORTEDSIZES, TWTY_UINT16, TWSS_NONE)) return Fail();
            for (auto [id, v] : {std::pair{ICAP_EXT_PAPERWIDTH, w}, std::pair{ICAP_EXT_PAPERLENGTH, l}}) {
                if (SendLength(b, id, v)) continue;
                TW_UINT16 cc = TWCC_BUMMER;
                b->GetLastConditionCode(&cc);
                // Lengths the device does not accept are reported as TWRC_CHECKSTATUS, not as a
                // failure. Any other code is passed on as an error.
                if (cc == TWCC_BADVALUE) return TWRC_CHECKSTATUS;
                return Fail(cc);
            }
            if (!b->SetOneValueCap(ICAP_ORIENTATION, TWTY_UINT16, orientation)) return Fail();
        } else if (!b->SetOneValueCap(ICAP_SUPPORTEDSIZES, TWTY_UINT16, size) ||
                   !b->SetOneValueCap(ICAP_ORIENTATION, TWTY_UINT16, orientation)) {
            return Fail();
        }
    }

    // 9. The device cuts the frame itself when the pipeline does not (the
    // engine's output-size decision).
    if (!m_ScanEngine) return Fail();
    uint32_t kind = 0, detail = 0, location = 0;
    // Asked only now, after paper and long page have been settled. The value -1 means that no
    // decision could be made.
    const int decision = m_ScanEngine->GetOutputAreaMode(&kind, &detail, &location);
    if (decision == -1) return Fail();
    TW_UINT32 split = 0;
    // The result is not checked: if splitting cannot be read, split stays 0 and counts as off.
    Read(this, ICAP_EXT_SPLITIMAGE, split);
    const bool croppingCuts =
        cropping == 1 || cropping == 2 || cropping == 3 || cropping == 4 || cropping == 7 || cropping == 8;
    // The frame goes to the device only if the engine leaves the cut to it, the cropping mode
    // cuts, the page is not split, and it is not a long page on types 1 and 5.
    if (decision == 0 && croppingCuts && !((type == 1 || type == 5) && isLong) && split != 1) {
        float w = 0.0f, h = 0.0f;
        CTWAINContainer* frames = findCapability(ICAP_FRAMES, false, CALLMODE_GUI);
        FrameValue f;
        if (!getCurrentSettableFrameSize(&w, &h, false, true, true) || !frames ||
            frames->GetContainerKind() != CONTAINER_KIND_FRAME ||
            !static_cast<CTWAINContainerFrame*>(frames)->GetCurrent(f))
            return Fail();
        // With cropping 4 the frame must still be readable, but it is not sent.
        if (cropping != 4) {
            // Only the far edges are limited to the paper; left and top are sent as they are. The
            // container keeps its own frame.
            f.right = std::min(f.right, w);
            f.bottom = std::min(f.bottom, h);
            TW_HANDLE handle = _DSM_Alloc(2 + sizeof(TW_FRAME));
            auto* p = handle ? static_cast<uint8_t*>(_DSM_LockMemory(handle)) : nullptr;
            if (!p) {
                if (handle) _DSM_Free(handle);
                return Fail(TWCC_LOWMEMORY);
            }
            twsource::caps::Put16(p, TWTY_FRAME);
            const float edges[4] = {f.left, f.top, f.right, f.bottom};
            for (int i = 0; i < 4; ++i) {
                // scanctl is set to inches at this point, so the edges are converted first: 10200
                // becomes 8.5.
                const TW_FIX32 v = FloatToFIX32(Inches(edges[i]));
                std::memcpy(p + 2 + 4 * i, &v, sizeof v);
            }
            _DSM_UnlockMemory(handle);
            TW_CAPABILITY cap{ICAP_FRAMES, TWON_ONEVALUE, handle};
            short cc = TWCC_SUCCESS;
            // Sent through KvrtwainSetCap and not set on the container. The handle is freed before
            // the answer is examined.
            const TW_INT16 rc = KvrtwainSetCap(&cap, cc);
            _DSM_Free(handle);
            if (rc != TWRC_SUCCESS) return Fail(static_cast<TW_UINT16>(cc));
        }
    }

    // 10. The multifeed mode change length of the models that have it.
    if (type == 8 && feeder != 0) {
        TW_UINT32 modeChange = 0;
        float length = 0.0f;
        Read(this, ICAP_EXT_MULTIFEED_MODECHANGE, modeChange);
        // The length matters only for mode 1. If it cannot be read it stays 0, and the scan is not
        // held up.
        if (modeChange == 1) ReadFloat(this, ICAP_EXT_MULTIFEED_MODECHANGE_SIZE, length);
        // Sent in the other modes as well, as 0, so a length from an earlier scan does not stay in
        // the device. The fraction is dropped, and the value is not converted to inches.
        b->SetOneValueCap(ICAP_EXT_MULTIFEED_MODECHANGE_PAPERLENGTH, TWTY_UINT32,
                          modeChange == 1 ? static_cast<TW_UINT32>(length) : 0);
    }
    return TWRC_SUCCESS;
}
