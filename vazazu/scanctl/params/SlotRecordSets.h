// The record sets that a setting is written into: the five per-side records
// (working pair, the two side stores, the carrier-sheet sets A and B), the
// three side records (working pair and the two side stores) and the four
// multi-image slots, with their extensions.
#pragma once

#include "vazazu/scanctl/params/ImageSlotParam.h"

namespace slotsets {

inline ImageSlotParam* const* FiveRecords() {
    static ImageSlotParam* const records[] = {&WorkingParam, &FrontSideStore.param, &BackSideStore.param,
                                              &CarrierSheetSetA.param, &CarrierSheetSetB.param};
    return records;
}
inline ImageSlotParamEx* const* FiveExtensions() {
    static ImageSlotParamEx* const records[] = {&WorkingParamEx, &FrontSideStore.ex, &BackSideStore.ex,
                                                &CarrierSheetSetA.ex, &CarrierSheetSetB.ex};
    return records;
}

}  // namespace slotsets

// The five per-side records.
template <typename F>
void ForFive(F f) {
    for (int i = 0; i < 5; ++i) f(*slotsets::FiveRecords()[i]);
}
template <typename F>
void ForFiveExtensions(F f) {
    for (int i = 0; i < 5; ++i) f(*slotsets::FiveExtensions()[i]);
}
// The working record and the two side stores.
template <typename F>
void ForThree(F f) {
    for (int i = 0; i < 3; ++i) f(*slotsets::FiveRecords()[i]);
}
template <typename F>
void ForThreeExtensions(F f) {
    for (int i = 0; i < 3; ++i) f(*slotsets::FiveExtensions()[i]);
}
// The four multi-image slots.
template <typename F>
void ForSlots(F f) {
    for (ImageSlotParam& r : MultiImageParam.Slot) f(r);
}
template <typename F>
void ForSlotExtensions(F f) {
    for (ImageSlotParamEx& x : MultiImageParam.SlotEx) f(x);
}
// Every slot record: the five per-side records and the multi-image slots.
template <typename F>
void ForEveryRecord(F f) {
    ForFive(f);
    ForSlots(f);
}
template <typename F>
void ForEveryExtension(F f) {
    ForFiveExtensions(f);
    ForSlotExtensions(f);
}
