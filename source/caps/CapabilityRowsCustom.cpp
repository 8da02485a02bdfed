// Rows of the custom capabilities 0x8001-0x8118 (shared with scanctl) that
// the capability table builds at open.
#include "source/caps/CapabilityRows.h"

namespace twsource::captable {
namespace {

using enum RowClass;
using enum RowStreams;
using enum RowWhen;
using enum RowValues;
using enum RowStore;

// The last argument of L is an index, not a value: L({-2, -1, 0, 1, 2}, 3) makes 1 the default,
// and L({1, 0}, 1) makes 0 the default. Without it the first item is the default, so reordering a
// list can change the default. R takes minimum, maximum, step and default, so R(1, 200, 1, 10)
// starts at 10. Rows with kNoItems mostly name a rule that computes their values in ComputeValues.
// The sequence numbers have gaps because rows of the other ranges are built in between, so a new
// row needs a number that fits the global order.
constexpr CapRow kCustomRows[] = {
    {14, 0x8008, "ICAP_EXT_BACKSIDEROTAION", Int, kU16, kOne, Device, 7, 0, 0x1F, Always, Items, L({2})},
    {15, 0x8009, "CAP_EXT_MAXBUFFERSIZE", IntRange, kU32, kRng, Device, 7, 0, 0x1F, Always, Items, R(1, 200, 1, 10)},
    {16, 0x80CE, "CAP_EXT_FRAME", Int, kU16, kOne, Device, 7, 0, 0x1F, Always, Items, L({0})},
    {17, 0x80D5, "ICAP_EXT_MULTIIMAGEMODE", Bool, kBool, kEnum, Device, 7, 0, 0x1F, Always, Items, L({1, 0}, 1)},
    {18, 0x80F0, "ICAP_EXT_OVERSCAN", Int, kU16, kOne, Device, 7, 0, 0x02, Always, Items, L({0})},
    {19, 0x80FF, "CAP_EXT_HWCOMPRESSION", Int, kU16, kOne, Device, 7, 0, 0x1F, Listed, Items, L({1})},
    {20, 0x8111, "ICAP_EXT_MULTIFEEDERRORMODE", Int, kU16, kOne, Device, 7, 0, 0x1F, Listed, Items, L({0})},
    {21, 0x8112, "CAP_EXT_OFFMODE", Int, kU16, kOne, Device, 7, 0, 0x1F, Listed, Items, L({0})},
    {22, 0x8108, "ICAP_EXT_LENGTHDETECTION", Int, kU16, kOne, Device, 7, 0, 0x1F, Listed, Items, L({0})},
    {23, 0x80F7, "ICAP_EXT_CACHEMODE", Int, kU16, kOne, Device, 7, 0, 0x1F, Listed, CacheMode, kNoItems, CapMap, true,
     0},
    {24, 0x8007, "CAP_EXT_READAHEAD", Bool, kBool, kEnum, Device, 7, 0, 0x1F, Listed, Items, L({0, 1})},
    // Answers MSG_GET with a one value whatever the application.
    {33, 0x8001, "CAP_EXT_DUALSIDE", Bool, kBool, kOne, Device, 7, kP, 0x1F, PassUnlessType7, Items, L({0})},
    {38, 0x80FD, "CAP_EXT_PREPICK", Int, kU16, kOne, Device, 7, 0, 0x1F, Listed, Items, L({0, 1}, 1)},
    {84, 0x80D0, "ICAP_EXT_LONGPAGE", Bool, kBool, kOne, Device, 7, 0, 0x1F, Always, LongPage, kNoItems},
    {85, 0x8002, "ICAP_EXT_PAPERWIDTH", Fix32, kFix, kOne, Device, 7, 0, 0x1F, Always, PaperWidth, kNoItems},
    {86, 0x8003, "ICAP_EXT_PAPERLENGTH", Fix32, kFix, kOne, Device, 7, 0, 0x1F, Always, PaperLength, kNoItems},
    {89, 0x80D1, "ICAP_EXT_LONGPAGEWIDTH", Fix32, kFix, kOne, Device, 7, 0, 0x02, Always, PaperWidth, kNoItems},
    {90, 0x80D2, "ICAP_EXT_LONGPAGELENGTH", Fix32, kFix, kOne, Device, 7, 0, 0x02, Always, PaperLength, kNoItems},
    {93, 0x80D7, "ICAP_EXT_OVER_UNDER_CROP", Int, kU16, kOne, Device, 7, 0, 0x1F, Listed, Items, L({0})},
    {97, 0x80D8, "ICAP_EXT_OVER_UNDER_CROPSIZE", Int, kU16, kOne, Device, 7, 0, 0x1F, Listed, Items, L({0})},
    {119, 0x8102, "ICAP_EXT_BINMODE", Int, kU16, kOne, Image, 1, 0, 0x1F, Always, Items, L({0, 1, 2})},
    {120, 0x8104, "ICAP_EXT_STVQVARIANCE", Int, kU16, kOne, Image, 1, 0, 0x1F, Always, Items, L({1, 2, 3}, 1)},
    {121, 0x8105, "ICAP_EXT_ATVQTHRESHOLD", Fix32Range, kFix, kRng, Image, 1, 0, 0x1F, Always, Items, R(0, 255, 1, 83)},
    {125, 0x80F4, "ICAP_EXT_THRESHOLD", Fix32Range, kFix, kRng, Device, 7, 0, 0x1F, Always, Items, R(0, 255, 1, 128)},
    {131, 0x80D4, "ICAP_EXT_QTABLE", Int, kU16, kEnum, Device, 7, 0, 0x1F, Always, Items, L({0, 1, 2, 3})},
    {135, 0x80F3, "ICAP_EXT_BRIGHTNESS", Fix32Range, kFix, kRng, Device, 7, 0, 0x1F, Always, Items, R(-127, 127, 1, 0)},
    {137, 0x80F5, "ICAP_EXT_CONTRAST", Fix32Range, kFix, kRng, Device, 7, 0, 0x1F, Always, Items, R(-127, 127, 1, 0)},
    {155, 0x80FC, "ICAP_EXT_CROPPRIORITY", Int, kU16, kOne, Device, 7, 0, 0x1F, Listed, Items, L({2})},
    {190, 0x80F8, "ICAP_EXT_ENDORSERCOUNTERSTEP", Int, kI16, kEnum, Device, 7, 0, 0x1F, Listed, Items,
     L({-2, -1, 0, 1, 2}, 3)},
    {191, 0x8109, "CAP_EXT_HIGHQUALITYPRINT", Int, kU16, kOne, Device, 7, kP, 0x1F, Listed, Items, L({0})},
    {203, 0x80FE, "CAP_EXT_PAPERPROTECTION", Int, kU16, kOne, Device, 7, 0, 0x1F, Listed, PaperProtection, kNoItems},
    {204, 0x8005, "CAP_EXT_OUTERRORMSG", Int, kU16, kOne, Device, 7, 0, 0x1F, Always, OutErrorMsg, kNoItems},
    {205, 0x8113, "CAP_EXT_OUTERRORMSG2", Int, kU16, kOne, Device, 7, kP, 0x1F, Listed, Items, kNoItems},
    {206, 0x8114, "CAP_EXT_ABNORMALSKEWCHECK_ENABLED", Int, kU16, kEnum, Device, 7, 0, 0x1F, Listed, Items, L({0, 1})},
    {207, 0x800A, "ICAP_EXT_BACKGROUNDCOLOR", Int, kU16, kOne, Device, 7, 0, 0x1F, Always, ScanctlDefaultOlder, L({0})},
    {209, 0x80F1, "ICAP_EXT_HOLEPUNCHREMOVAL", Int, kU16, kEnum, Device, 7, 0, 0x1F, Listed, Items, L({0, 1, 2})},
    {211, 0x8032, "CAP_EXT_FEEDSIDEORDER", Int, kU16, kEnum, Device, 7, kP, 0x1F, PassIfScanctl, Items, L({0})},
    {212, 0x80F6, "ICAP_EXT_COLOREMPHASIS", Int, kU16, kEnum, Image, 6, 0, 0x1F, Always, Items,
     L({0, 1, 2, 3, 5, 6, 7, 8})},
    {220, 0x8031, "CAP_EXT_DOUBLEFEEDCONTROL", Int, kU16, kEnum, Device, 7, 0, 0x1F, Always, DoubleFeedControl,
     kNoItems},
    {221, 0x8103, "CAP_EXT_SYNCHRONOUSEJECTION", Int, kU16, kEnum, Device, 7, 0, 0x1F, Listed, Items, L({0, 2})},
    {228, 0x80F2, "ICAP_EXT_MULTIIMAGESETTING", Int, kU16, kEnum, Sides, 7, 0, 0x1F, Always, Items,
     L({0, 1, 2, 3, 4, 0x100, 0x101})},
    {229, 0x80FB, "ICAP_EXT_SPLITIMAGE", Int, kU16, kOne, Device, 7, 0, 0x1F, Always, Items, L({0, 1})},
    {230, 0x80D9, "ICAP_EXT_RQMX_CHECK", Int, kU32, kOne, Device, 7, 0, 0x1F, Listed, Items, L({0, 1, 2, 3})},
    {231, 0x80DA, "ICAP_EXT_RQMX_STATE", Int, kU32, kOne, Device, 7, 0, 0x09, Listed, Items, L({0, 1, 2, 3})},
    {232, 0x80D3, "ICAP_EXT_SRGB", Bool, kBool, kEnum, Image, 7, 0, 0x1F, Always, Items, L({0, 1})},
    {237, 0x8118, "CAP_EXT_8118", Int, kU32, kOne, Device, 7, kP, 0x1F, Listed, Items, L({0x80000000u})},
    {248, 0x8106, "CAP_EXT_PAUSESCANNING", Bool, kBool, kEnum, Device, 7, 0, 0x02, Listed, Items, kNoItems},
    {249, 0x8107, "CAP_EXT_PAUSESTATE", Int, kU32, kOne, Device, 7, 0, 0x0D, Always, Items, L({0, 1})},
    {250, 0x80FA, "ICAP_EXT_CARRIERSHEET", Int, kU16, kOne, Device, 7, 0, 0x1F, Listed, CarrierSheet, kNoItems},
    {258, 0x80DB, "CAP_EXT_FEEDALERT", Bool, kBool, kEnum, Device, 7, 0, 0x1F, Listed, FeedAlert, kNoItems},
    {263, 0x8033, "CAP_EXT_VIRTUALDUPLEX", Int, kU16, kOne, Device, 7, 0, 0x1F, ScannerType1, VirtualDuplex, kNoItems},
    {264, 0x8034, "CAP_EXT_VIRTUALDUPLEXSELECTED", Int, kU16, kOne, Device, 7, 0, 0x1F, ScannerType1, VirtualDuplex,
     kNoItems},
};

}  // namespace

// The span takes its length from the array, so a new row needs no count changed elsewhere. The
// array has static storage, which keeps pointers to its rows valid as long as the program runs.
// Nothing is filtered here: a row's when field is judged later by IsRowBuilt, with the facts of
// one model, so the same constant rows serve each open.
std::span<const CapRow> CustomCapabilityRows() { return kCustomRows; }

}  // namespace twsource::captable
