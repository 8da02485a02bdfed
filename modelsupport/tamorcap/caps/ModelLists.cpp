// The value lists of the master build.
#include "modelsupport/tamorcap/caps/ModelLists.h"

#include <algorithm>
#include <vector>

#include "modelsupport/tamorcap/caps/BuildData.h"

#include <iterator>

#include "modelsupport/tamorcap/caps/ScannerTable.h"
#include "platform/twain/Twain.h"

namespace tamorcap {
namespace {

constexpr U16ListData kEnumLists[] = {
    /* pixel type */ {4, {TWPT_BW, TWPT_GRAY, TWPT_RGB, TWPT_PALETTE}, {4, 0, 0}},
    /* JPEG pixel type */ {2, {TWPT_GRAY, TWPT_RGB}, {2, 0, 0}},
    /* bit depth */ {3, {1, 4, 8}, {3, 0, 0}},
    /* bit-depth reduction */
    {4, {TWBR_THRESHOLD, TWBR_HALFTONE, TWBR_CUSTHALFTONE, TWBR_DIFFUSION}, {4, 0, 0}},
    /* pixel flavor */ {2, {TWPF_CHOCOLATE, TWPF_VANILLA}, {2, 0, 0}},
    /* pixel-flavor codes */ {1, {TWPF_CHOCOLATE}, {1, 0, 0}},
    /* bit order */ {1, {TWBO_MSBFIRST}, {1, 0, 0}},
    /* bit-order codes */ {1, {TWBO_MSBFIRST}, {1, 0, 0}},
    /* planar/chunky */ {1, {TWPC_PLANAR}, {1, 0, 0}},
    /* units */ {3, {TWUN_INCHES, TWUN_CENTIMETERS, TWUN_PIXELS}, {3, 0, 0}},
    /* filter */ {4, {TWFT_NONE, TWFT_RED, TWFT_GREEN, TWFT_BLUE}, {4, 0, 0}},
    /* transfer mechanism */ {3, {TWSX_NATIVE, TWSX_FILE, TWSX_MEMORY}, {3, 0, 0}},
    /* compression */
    {6, {TWCP_NONE, TWCP_GROUP31D, TWCP_GROUP31DEOL, TWCP_GROUP32D, TWCP_GROUP4, TWCP_JPEG}, {6, 0, 0}},
    /* image file format */ {4, {TWFF_TIFF, TWFF_BMP, TWFF_JFIF, TWFF_TIFFMULTI}, {4, 0, 0}},
    /* job control: none in this build */ {0, {}, {0, 0, 0}},
    /* supported sizes */
    {12,
     {TWSS_USLEGAL, TWSS_USLETTER, TWSS_A4, TWSS_USEXECUTIVE, TWSS_JISB5, TWSS_C5, TWSS_A5, TWSS_ISOB6, TWSS_C6,
      TWSS_A6, TWSS_BUSINESSCARD, TWSS_NONE},
     {12, 0, 0}},
    /* orientation */ {2, {TWOR_ROT0, TWOR_LANDSCAPE}, {2, 0, 0}},
    /* noise filter */ {1, {TWNF_NONE}, {1, 0, 0}},
    /* overscan */ {5, {TWOV_NONE, TWOV_AUTO, TWOV_TOPBOTTOM, TWOV_LEFTRIGHT, TWOV_ALL}, {5, 0, 0}},
    /* light source */ {4, {TWLS_NONE, TWLS_RED, TWLS_GREEN, TWLS_BLUE}, {4, 0, 0}},
    /* carrier sheet */ {4, {0, 1, 2, 3}, {4, 0, 0}},
    /* double-feed control */ {5, {0, 1, 2, 3, 4}, {5, 0, 0}},
    /* feed side order */ {2, {0, 2}, {2, 0, 0}},
    /* pre-pick */ {2, {1, 0}, {2, 0, 0}},
    /* paper protection */ {3, {1, 0, 2}, {3, 0, 0}},
    /* synchronous ejection: no list data */ {0, {}, {0, 0, 0}},
    /* abnormal-skew check: no list data */ {0, {}, {0, 0, 0}},
    /* colour emphasis */ {8, {0, 1, 2, 3, 5, 6, 7, 8}, {8, 0, 0}},
    /* quantisation table */ {4, {0, 1, 2, 3}, {4, 0, 0}},
    /* binarisation mode */ {3, {0, 1, 2}, {3, 0, 0}},
    /* variance level */ {3, {1, 2, 3}, {3, 0, 0}},
    /* compression in the scanner */ {2, {0, 1}, {2, 0, 0}},
    /* JPEG compression control */ {2, {0, 1}, {2, 0, 0}},
    /* punch-hole removal */ {3, {0, 1, 2}, {3, 0, 0}},
    /* split image */ {2, {0, 1}, {2, 0, 0}},
    /* cropping priority */ {4, {2, 0, 1, 3}, {4, 0, 0}},
    /* multi-image setting */ {5, {0, 1, 2, 3, 4}, {5, 0, 0}},
    /* vertical-line masking */ {3, {0, 1, 2}, {3, 0, 0}},
    /* cache mode */ {5, {0, 1, 2, 3, 4}, {5, 0, 0}},
    /* power-off mode */ {2, {0, 1}, {2, 0, 0}},
    /* printer: the reset record */ {1, {TWPR_IMPRINTERBOTTOMAFTER}, {1, 0, 0}},
    /* printer mode */ {2, {TWPM_SINGLESTRING, TWPM_COMPOUNDSTRING}, {2, 0, 0}},
    /* endorser counter step (INT16) */ {5, {0, 1, 0xFFFF, 2, 0xFFFE}, {5, 0, 0}},
};
static_assert(std::size(kEnumLists) == kListCount);

// The carrier-sheet modes of models with the alternative table set.
constexpr U16ListData kCarrierSheetAlternative = {
    23,
    {0, 1, 2, 3, 255, 0x1001, 0x1002, 0x1003, 0x1004, 0x1005, 0x1006, 0x1007, 0x1008, 0x1009, 0x100A, 0x1010, 0x1011,
     0x1012, 0x1013, 0x1014, 0x1015, 0x10FF, 0x1100},
    {23, 0, 0}};

// Resolution lists: up to 600 dpi, and with 1200 dpi; 300 dpi current.
constexpr DoubleListData kResolutions600 = {8, {100, 150, 200, 240, 300, 400, 500, 600}, {8, 4, 4}};
constexpr DoubleListData kResolutions1200 = {9, {100, 150, 200, 240, 300, 400, 500, 600, 1200}, {9, 4, 4}};
constexpr DoubleRange kRange600 = {50, 600, 1, 600, 600};
constexpr DoubleRange kRange1200 = {50, 1200, 1, 600, 600};

constexpr StringListData kHalftones = {
    4, {"Dither Pattern 0", "Dither Pattern 1", "Dither Pattern 2", "Dither Pattern 3"}, {4, 0, 0}};

constexpr WORD kNativeResolution = 600;

// The lists behind one pointer table. Each table has its own copies: the
// counts and items change at run time (resolution list adjustment, bit-order
// codes) table by table.
struct TableStore {
    U16ListData lists[kListCount];
    U16ListData carrierAlternative = kCarrierSheetAlternative;
    DoubleListData resolutions600[2];
    DoubleListData resolutions1200[2];
    ValueTable table;

    TableStore() {
        for (int i = 0; i < kListCount; ++i) {
            lists[i] = kEnumLists[i];
            table.lists[i] = &lists[i];
        }
        for (int i = 0; i < kBuildData.listOverrideCount; ++i) {
            const ListOverride& o = kBuildData.listOverrides[i];
            lists[o.list] = o.data;
        }
        for (int axis = 0; axis < 2; ++axis) {
            resolutions600[axis] = kBuildData.resolutions600 != nullptr ? *kBuildData.resolutions600 : kResolutions600;
            resolutions1200[axis] = kResolutions1200;
            table.resolutionList[axis] = &resolutions600[axis];
            table.resolutionRange[axis] = &kRange600;
        }
        table.halftones = &kHalftones;
        table.custHalftonePattern = "";
        table.nativeResolution = kNativeResolution;
    }
};

TableStore& Store(int which) {
    static TableStore stores[2];
    return stores[which == 0 ? 0 : 1];
}

// The capabilities of the master build's models (custom ids pass the
// supported check whether listed or not).
constexpr WORD kSupportedCapabilities[] = {
    124,
    0x1024, 0x0001, 0x0100, 0x0101, 0x0102, 0x0103, 0x1002, 0x1003, 0x1007, 0x100B, 0x100E, 0x1009, 0x1008,
    0x100A, 0x100D, 0x1112, 0x1111, 0x1118, 0x1119, 0x1116, 0x1117, 0x1122, 0x112B, 0x112C, 0x111C, 0x111F,
    0x1120, 0x1101, 0x1103, 0x1123, 0x1109, 0x1124, 0x1125, 0x1104, 0x1110, 0x1121, 0x1114, 0x111A, 0x1005,
    0x1006, 0x1108, 0x110C, 0x100F, 0x111D, 0x112D, 0x1013, 0x1012, 0x1131, 0x1130, 0x1014, 0x1016, 0x1015,
    0x1010, 0x101E, 0x101D, 0x1126, 0x1127, 0x112F, 0x1136, 0x1128, 0x1153, 0x110E, 0x1106, 0x1149, 0x1148,
    0x1150, 0x102D, 0x102E, 0x1134, 0x110A, 0x1113, 0x1027, 0x102A, 0x1026, 0x1028, 0x1029, 0x102B, 0x1030,
    0x80D4, 0x1152, 0x80F1, 0x80F2, 0x80F3, 0x80F4, 0x80F5, 0x80F6, 0x80F7, 0x80F8, 0x80FA, 0x80FB, 0x80FC,
    0x80FD, 0x80FE, 0x80FF, 0x8102, 0x8104, 0x8105, 0x8106, 0x8107, 0x8108, 0x8111, 0x103B, 0x80D9, 0x80DA,
    0x115E, 0x8112, 0x8005, 0x8113, 0x8001, 0x8002, 0x8003, 0x800A, 0x8031, 0x8032, 0x80D0, 0x80D1, 0x80D2,
    0x80D7, 0x80D8, 0x80DB, 0x8115, 0x8116, 0x9001, 0x8117};
static_assert(std::size(kSupportedCapabilities) == 1 + 124);

constexpr WORD kExtraCapabilities[] = {3, CAP_FEEDPAGE, CAP_CLEARPAGE, CAP_REWINDPAGE};

// The filter list that BuildFilterList makes for the current model.
U16ListData g_filterList{};

}  // namespace

const U16ListData* MasterEnumLists() { return kEnumLists; }

// The master build's list with the build's removals and additions, made once.
const WORD* SupportedCapabilityList() {
    static const std::vector<WORD> list = [] {
        std::vector<WORD> ids(kSupportedCapabilities + 1, kSupportedCapabilities + 1 + kSupportedCapabilities[0]);
        if (const WORD* removed = kBuildData.capabilitiesRemoved) {
            for (WORD i = 1; i <= removed[0]; ++i) std::erase(ids, removed[i]);
        }
        if (const WORD* added = kBuildData.capabilitiesAdded) {
            ids.insert(ids.end(), added + 1, added + 1 + added[0]);
        }
        ids.insert(ids.begin(), static_cast<WORD>(ids.size()));
        return ids;
    }();
    return list.data();
}
const WORD* ExtraCapabilityList() { return kExtraCapabilities; }

ValueTable& ValueTables(int which) { return Store(which).table; }

void SelectResolutionVariants(bool reach1200) {
    for (int which = 0; which < 2; ++which) {
        TableStore& s = Store(which);
        for (int axis = 0; axis < 2; ++axis) {
            s.table.resolutionList[axis] = reach1200 ? &s.resolutions1200[axis] : &s.resolutions600[axis];
            s.table.resolutionRange[axis] = reach1200 ? &kRange1200 : &kRange600;
        }
    }
}

void SelectCarrierSheetList(bool alternative) {
    for (int which = 0; which < 2; ++which) {
        TableStore& s = Store(which);
        s.table.lists[kListCarrierSheet] = alternative ? &s.carrierAlternative : &s.lists[kListCarrierSheet];
    }
}

void BuildFilterList() {
    const ScannerTableEntry* m = CurrentModel();
    U16ListData list{4, {TWFT_NONE, TWFT_RED, TWFT_GREEN, TWFT_BLUE}, {}};
    if (m->DropoutFlags & 0x08) list.items[list.count++] = TWFT_WHITE;
    if ((m->DropoutFlags & 0x4000) || (m->CapabilityWord3 & 0x400)) {
        for (WORD custom : {0x8001, 0x8002, 0x8003}) list.items[list.count++] = custom;
    }
    list.initial = {list.count, 0, 0};
    g_filterList = list;
    ValueTables(1).lists[kListFilter] = &g_filterList;
}

}  // namespace tamorcap
