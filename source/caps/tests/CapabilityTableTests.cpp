// The capability table as data: the rows themselves (creation order, values
// that fit their containers), the supported-capability list by model, and the
// agreement between the list and the rows that are built. The row files and
// the list logic are hidden in twsource, so the test compiles them itself.
#include "source/caps/CapabilityRows.h"
#include "source/caps/CapabilityRowsCustom.cpp"
#include "source/caps/CapabilityRowsSource.cpp"
#include "source/caps/CapabilityRowsStandard.cpp"
#include "source/caps/SupportedCapabilityLists.cpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace twsource::captable {

// Internal rows without the resolution construction (which needs the object).
std::span<const CapRow> InternalCapabilityRows() {
    // Static storage keeps the array alive after the function returns. The span handed back only
    // points at these rows, so a plain local array would leave it dangling.
    static constexpr CapRow kRows[] = {
        {4, 0xB005, "INTERNAL_CAP_SUPPORTEDCAPS", RowClass::Int, kU16, kArr, RowStreams::Device, 7, 0, 0x0D,
         RowWhen::Always, RowValues::InternalSupportedCaps, kNoItems, RowStore::Internal},
    };
    return kRows;
}

}  // namespace twsource::captable

namespace {

using namespace twsource::captable;

// The type numbers don't follow the order of the ids: 28 gives 6, 36 to 39 give 8, and 64 gives 7.
// Ids between the families, such as 24, and id 0 fall through to 0.
int ScannerTypeOf(uint16_t id) {  // the families of the model reference data
    if (id >= 12 && id <= 16) return 1;
    if (id == 17) return 2;
    if (id == 18) return 3;
    if (id == 19) return 4;
    if (id == 20) return 5;
    if (id >= 21 && id <= 23) return 9;
    if (id == 28) return 6;
    if (id >= 36 && id <= 39) return 8;
    if (id == 64 || id == 65) return 7;
    return 0;
}

// With the defaults, the model has a working feeder whose item list holds just the value 1. The
// flatbed case passes an empty list together with feederUnsupported set to true.
ModelFacts Facts(uint16_t id, bool isis, std::vector<uint16_t> scanctl, std::vector<uint16_t> feeder = {1},
                 bool feederUnsupported = false) {
    ModelFacts f;
    f.scannerId = id;
    f.scannerType = ScannerTypeOf(id);
    f.isis = isis;
    f.scanctlCaps = std::move(scanctl);
    f.feederItems = std::move(feeder);
    f.feederUnsupported = feederUnsupported;
    return f;
}

// Binary search needs an ascending list. On an unsorted one it could miss an id that is there, and
// an "absent" check would then pass wrongly. EveryListedIdIsBuilt checks the order for its models.
bool Has(const std::vector<uint16_t>& list, uint16_t id) { return std::binary_search(list.begin(), list.end(), id); }

TEST(CapabilityRows, RowsFitTheirContainers) {
    const auto rows = AllCapabilityRows();
    std::set<uint16_t> seqs;
    std::map<std::pair<int, uint16_t>, int> ids;
    for (const CapRow* r : rows) {
        SCOPED_TRACE(r->name);
        EXPECT_TRUE(seqs.insert(r->seq).second) << "sequence used twice";
        // The key pairs the store with the id, so the same id may appear once in each store. A
        // second row in the same store raises the count to 2 and fails.
        EXPECT_EQ(++ids[std::make_pair(static_cast<int>(r->store), r->id)], 1) << "id built by two rows";
        EXPECT_LE(r->twqc, 0x1F);
        // At least one of the three low bits must be set, and none above them.
        EXPECT_TRUE(r->pixelMask >= 1 && r->pixelMask <= 7);
        // Carrier-sheet twins exist for image streams only.
        if (r->flags & kC) {
            EXPECT_EQ(r->streams, RowStreams::Image);
        }
        const ValueList& v = r->list;
        if (r->values == RowValues::Resolution) {
            EXPECT_EQ(v.count, 0);  // the resolution construction takes scanctl's range
        } else if (r->cls == RowClass::IntRange || r->cls == RowClass::Fix32Range) {
            // A range row lists minimum, maximum, step and default in that order: 50, 600, 1, 300
            // would pass. The count is asserted first because the checks below read entries 0 to
            // 3.
            ASSERT_EQ(v.count, 4);
            if (r->id != 0x1040) {  // double-feed length: its class computes the range
                EXPECT_GT(v.v[2], 0);
                EXPECT_GE(v.v[3], v.v[0]);
                EXPECT_LE(v.v[3], v.v[1]);
            }
        } else if (v.count > 0) {
            // def is an index into the list, not a value: four entries allow 0 to 3. Empty lists
            // are skipped, since no index could fit them.
            EXPECT_LT(v.def, v.count);
        }
        if (r->cls == RowClass::Bool) {
            EXPECT_EQ(r->itemType, kBool);
            for (int i = 0; i < v.count; ++i) EXPECT_TRUE(v.v[i] == 0 || v.v[i] == 1);
        }
        if (r->cls == RowClass::String) {
            EXPECT_GE(r->itemType, kS32);
        }
        if (r->hasOlder && r->values == RowValues::Items && v.count > 1) {
            // Unlike def, older is a value, so it has to be searched for among the entries.
            EXPECT_NE(std::find(v.v, v.v + v.count, r->older), v.v + v.count) << "older default not offered";
        }
    }
    // Creation order: supported capabilities first, the profile rows last.
    ASSERT_GE(rows.size(), 3u);
    EXPECT_EQ(rows.front()->id, 0x1005);
    EXPECT_EQ(rows.back()->id, 0xA01E);
}

// For every model family, personality and feeder answer: every listed id
// has a row that is built (the pre-scan refresh walks the list and fails on
// an id without a container), and no internal-only id reaches CAP_SUPPORTEDCAPS.
TEST(CapabilityRows, EveryListedIdIsBuilt) {
    // The sweep gives the device either no capabilities or this whole list, the two extremes for
    // entries that depend on what scanctl reports.
    const std::vector<uint16_t> everything = {0x1008, 0x1009, 0x1010, 0x1012, 0x1013, 0x1016, 0x1024, 0x1026,
                                              0x1027, 0x1028, 0x1029, 0x102A, 0x102B, 0x103B, 0x80D7, 0x80D8,
                                              0x80D9, 0x80DA, 0x80DB, 0x80F8, 0x80FA, 0x80FD, 0x80FE, 0x8109,
                                              0x8112, 0x8113, 0x8114, 0x8118};
    const auto rows = AllCapabilityRows();
    // These 13 ids reach each type ScannerTypeOf can return, 0 to 9. With two personalities and
    // two scanctl answers that makes 52 models.
    for (uint16_t id : {0, 12, 16, 17, 18, 19, 20, 21, 28, 36, 39, 64, 65})
        for (bool isis : {false, true})
            for (const auto& scanctl : {std::vector<uint16_t>{}, everything}) {
                SCOPED_TRACE(testing::Message() << "id " << id << " isis " << isis << " caps " << scanctl.size());
                const ModelFacts f = Facts(id, isis, scanctl, {0, 1});
                const auto list = BuildSupportedCapList(f);
                EXPECT_TRUE(std::is_sorted(list.begin(), list.end()));
                for (uint16_t cap : list) {
                    // A match on the id alone isn't enough. The row must also go to the capability
                    // map, and IsRowBuilt must accept it for this model and this very list.
                    const bool built = std::any_of(rows.begin(), rows.end(), [&](const CapRow* r) {
                        return r->id == cap && r->store == RowStore::CapMap && IsRowBuilt(*r, f, list);
                    });
                    EXPECT_TRUE(built) << std::hex << "0x" << cap;
                }
            }
}

// Ids named in neither vector are left unchecked, so a case states just the entries its rule
// decides.
struct ListCase {
    const char* what;
    ModelFacts facts;
    std::vector<uint16_t> present;
    std::vector<uint16_t> absent;
};

TEST(SupportedCapList, ByModel) {
    // Cases work in contrast. With 0x1008 and 0x1009 reported by scanctl, id 12 must list both and
    // id 64 neither, so the model family can overrule the device's answer.
    const ListCase cases[] = {
        {"type 7 has no page control", Facts(64, false, {0x1008, 0x1009}), {0x1005, 0x1000},
         {0x100A, 0x1008, 0x1009, 0x8106, 0x1134, 0x80F7, 0x8007, 0x80FF, 0x8108, 0x8111}},
        {"type 1 with page control", Facts(12, false, {0x1008, 0x1009}), {0x100A, 0x1008, 0x1009, 0x8106, 0x8108},
         {0x1040, 0x8103}},
        {"type 8 extras", Facts(36, false, {}), {0x1040, 0xA05C, 0xA062, 0x8103}, {0x1026, 0xA046}},
        {"id 28 drops border detection", Facts(28, false, {}), {0xA010}, {0x1150, 0x112D, 0x1151, 0xA05B, 0xA040}},
        {"printer group", Facts(12, false, {0x1026}), {0x1026, 0x1045, 0xA009, 0xA00B, 0xA00C, 0xA00D, 0xA031}, {}},
        {"feed alert brings the double-feed action", Facts(12, false, {0x80DB}), {0x80DB, 0xA046, 0x1042}, {}},
        {"ISIS personality", Facts(12, true, {}), {0xA046, 0x1042, 0xA055, 0xA063, 0xA051, 0x80D9, 0x80DA}, {}},
        {"ISIS on type 7", Facts(64, true, {}), {0xA046, 0x1042}, {0xA051, 0x80D9}},
        {"RQMX on TWAIN needs the model and scanctl", Facts(17, false, {0x80D9}), {0x80D9}, {0x80DA}},
        {"feeder only", Facts(12, false, {}, {1}), {0xA010, 0xA011}, {0xA012, 0xA013}},
        {"flatbed only", Facts(12, false, {}, {}, true), {0xA012, 0xA013}, {0xA010, 0xA011}},
        {"carrier sheet", Facts(12, false, {0x80FA}), {0x80FA, 0xA047, 0xA04D}, {}},
        {"no endorser on id 21 even when scanctl lists it", Facts(21, false, {0x1016}), {}, {0x1016}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto list = BuildSupportedCapList(c.facts);
        for (uint16_t id : c.present) EXPECT_TRUE(Has(list, id)) << std::hex << "0x" << id;
        for (uint16_t id : c.absent) EXPECT_FALSE(Has(list, id)) << std::hex << "0x" << id;
    }
    // These ids sit at the edges of the internal-only runs, and the next line tests close
    // neighbours such as 0x80D3 and 0xA04A. 0xA047 is also expected in the carrier-sheet list
    // above, so BuildSupportedCapList itself does not drop internal-only ids.
    for (uint16_t id : {0x8001, 0x80D0, 0x80D1, 0x80D2, 0xA01B, 0xA01C, 0xA047, 0xA048, 0xA049})
        EXPECT_TRUE(IsInternalOnlySupportedCap(id));
    for (uint16_t id : {0x8002, 0x80D3, 0xA01A, 0xA01D, 0xA046, 0xA04A}) EXPECT_FALSE(IsInternalOnlySupportedCap(id));
}

TEST(SupportedDatList, EndorserDatsOnlyWithAPrinter) {
    const auto plain = BuildSupportedDatList(false);
    const auto printer = BuildSupportedDatList(true);
    // The printer adds exactly two entries, 30 to 32. An entry holds the data group in its high
    // word and the DAT in its low word, so 0x00018003 is group 1, DAT 0x8003.
    EXPECT_EQ(plain.size(), 30u);
    EXPECT_EQ(printer.size(), 32u);
    EXPECT_TRUE(std::is_sorted(plain.begin(), plain.end()));
    EXPECT_TRUE(std::is_sorted(printer.begin(), printer.end()));
    EXPECT_EQ(std::count(plain.begin(), plain.end(), 0x00018003u), 0);
    EXPECT_EQ(std::count(printer.begin(), printer.end(), 0x00018003u), 1);
    EXPECT_EQ(std::count(printer.begin(), printer.end(), 0x00018005u), 1);
    EXPECT_EQ(plain.front(), 0x00010001u);  // DG_CONTROL / DAT_CAPABILITY
    EXPECT_EQ(plain.back(), 0x0002010Bu);   // DG_IMAGE / DAT_EXTIMAGEINFO
}

}  // namespace
