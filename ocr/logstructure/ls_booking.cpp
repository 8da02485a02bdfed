// The booking height: a histogram of character heights and its maximum
// from the resolution's smallest height on.
#include "ocr/base/TrackedAlloc.h"
#include "ocr/logstructure/LsBookingArea.h"
#include "ocr/logstructure/LsParams2.h"
#include "ocr/logstructure/LsSecondGen.h"
#include "ocr/logstructure/LsRecords.h"

namespace {

struct BookingRule {
    int32_t bins, min_height, base_dpi;
    bool any;            // every character with a box counts
    int32_t confidence;  // else those whose confidence exceeds this
};

uint32_t Measure(const DocPageImage* page, const DocStructure* doc, const BookingRule& rule, LsBooking* booking) {
    if (!page || !doc || !booking || rule.bins <= 0 || rule.base_dpi <= 0) return kLsMissing;
    auto* bins = static_cast<uint32_t*>(OCR_CALLOC(static_cast<size_t>(rule.bins), sizeof(uint32_t)));
    if (!bins) return kLsNoMemory;
    const int32_t n = rule.bins;
    uint32_t counted = 0;
    for (uint32_t i = 0; i < doc->char_count; ++i) {
        const DocChar* c = doc->chars[i];
        if (!c || (c->box.y1 == 0 && c->box.y2 == 0)) continue;
        if (!rule.any && static_cast<int32_t>(c->result_word) <= rule.confidence) continue;
        if (c->box.y2 < c->box.y1) continue;  // no valid height
        const int32_t h = c->box.y2 - c->box.y1;
        // Heights past the last bin are gathered in it: with 100 bins a height of 250 is counted
        // in bin 99.
        ++bins[h < n ? h : n - 1];
        ++counted;
    }
    // With no character counted the caller gets kLsMissing and the old char_height stays in place.
    uint32_t r = kLsMissing;
    if (counted > 0) {
        // The smallest height is given for base_dpi and scaled to the page: 10 at 300 dpi becomes
        // 13 at 400 dpi (13.33 + 0.1, cut). The 0.1 keeps a product just under a whole number from
        // losing a unit.
        const int32_t k = static_cast<int32_t>(static_cast<double>(rule.min_height) / rule.base_dpi * page->resolution + 0.1);
        int32_t best = 0;
        // The strict comparison lets the smaller of two equally frequent heights win. The result
        // is 0 when no bin from k on holds more than bin 0.
        for (int32_t h = k < 0 ? 0 : k; h < n; ++h)
            if (bins[h] > bins[best]) best = h;
        booking->char_height = static_cast<uint32_t>(best);
        r = 0;
    }
    OCR_FREE(bins);
    return r;
}

}  // namespace

uint32_t ls_calculate_bookingarea(const DocPageImage* page, const DocStructure* doc, const LsParams* params,
                                  LsBooking* booking) {
    if (!params) return kLsMissing;
    const LsParamsLimits& l = params->limits;
    return Measure(page, doc, {l.booking_bins, l.booking_min_height, params->chars.base_dpi, false, l.booking_confidence}, booking);
}

uint32_t ls_calculate_bookingarea2(const DocPageImage* page, const DocStructure* doc, const LsParams2* params,
                                   LsBooking* booking, int32_t mode) {
    if (!params) return kLsMissing;
    if (mode < 0 || mode > 3) return kLsMissing;  // a mode that counts nothing
    const LsParams2Text& t = ls_params2_text(params);
    // Modes 2 and 3 count every character with a usable box, modes 0 and 1 apply the confidence
    // bar.
    const BookingRule rule = {t.booking_bins, t.booking_min_height, ls_params2_chars(params).base_dpi, mode >= 2,
                              t.booking_confidence};
    return Measure(page, doc, rule, booking);
}
