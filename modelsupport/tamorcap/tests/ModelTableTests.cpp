// The model table: row selection by id, the current-model record, the
// maximum-size table, the filter list and the document size checks.
#include <gtest/gtest.h>

#include "modelsupport/tamorcap/caps/ModelLists.h"
#include "modelsupport/tamorcap/caps/ScannerTable.h"
#include "modelsupport/tamorcap/tests/CapTestSupport.h"

namespace {

using namespace captest;
using namespace tamorcap;

class ModelTable : public CapsTest {};

TEST_F(ModelTable, SelectsTheRowOrTheGenericEnd) {
    for (TW_UINT16 id : {0x24, 0x25, 0x26, 0x27}) {
        const ScannerTableEntry* row = CAP_GetScannerTablePtr(id, nullptr);
        ASSERT_NE(row, nullptr);
        const WORD rowId = row->ModelId;  // table rows are packed back to back
        EXPECT_EQ(rowId, id);
        EXPECT_NE(row, CurrentModel());  // the table row, not the copy
        EXPECT_EQ(CurrentModel()->ModelId, id);
        EXPECT_EQ(std::memcmp(row, CurrentModel(), kScannerTableEntrySize), 0);
    }
    const ScannerTableEntry* generic = CAP_GetScannerTablePtr(0x11, nullptr);
    const WORD genericId = generic->ModelId;
    EXPECT_EQ(genericId, 0xFFFF);
    const ScannerTableEntry current = *CurrentModel();
    EXPECT_EQ(WORD{current.FamilyCode}, 99);
    EXPECT_EQ(WORD{current.MaxResolution}, 600);
    EXPECT_EQ(WORD{current.MinResolution}, 50);
}

// A size table of scanctl's 31 rows, every row the same.
struct SizeTable {
    MaxSizeRow rows[31];
    explicit SizeTable(MaxSizeRow r) {
        for (MaxSizeRow& row : rows) row = r;
    }
};

TEST_F(ModelTable, SizeTableIsKeptUntilANewOneComes) {
    const SizeTable firstTable({1200, 1200, 10200, 16800});
    const SizeTable secondTable({1200, 1200, 12000, 20000});
    const MaxSizeRow* first = firstTable.rows;
    const MaxSizeRow* second = secondTable.rows;
    CAP_GetScannerTablePtr(0x24, first);
    ASSERT_NE(CurrentMaxSizeRow(), nullptr);
    EXPECT_EQ(CurrentMaxSizeRow()->maxWidth, 10200u);
    CAP_GetScannerTablePtr(0x25, nullptr);
    EXPECT_EQ(CurrentMaxSizeRow()->maxWidth, 10200u);
    CAP_GetScannerTablePtr(0x26, second);
    EXPECT_EQ(CurrentMaxSizeRow()->maxWidth, 12000u);
}

TEST_F(ModelTable, DocumentLengthAndWidthChecks) {
    const SizeTable sizes({1200, 1200, 10200, 16800});
    CAP_GetScannerTablePtr(0x24, sizes.rows);
    ScannerTableEntry model = *CurrentModel();
    model.CapabilityWord1 = 0x40;  // the size checks apply
    model.MaxLengthOverride = 0;   // the size table's length
    SetCurrentModel(&model);
    struct Case {
        DWORD length;
        int result;
        DWORD corrected;
    };
    // The feeder is in use on this sheet-fed build.
    const Case lengths[] = {{0, 1, 0}, {50000, 0, 66000}, {100000, 1, 100000}, {200000, 0, 168000}};
    for (const Case& k : lengths) {
        DWORD corrected = 1;
        EXPECT_EQ(CheckDocumentLength(k.length, &corrected), k.result) << k.length;
        EXPECT_EQ(corrected, k.corrected) << k.length;
    }
    const Case widths[] = {{0, 1, 0}, {40000, 0, 54000}, {90000, 1, 90000}, {110000, 0, 102000}};
    for (const Case& k : widths) {
        DWORD corrected = 1;
        EXPECT_EQ(CheckDocumentWidth(&corrected, k.length), k.result) << k.length;
        EXPECT_EQ(corrected, k.corrected) << k.length;
    }
    model.MaxLengthOverride = 15000;  // the feeder's own length wins over the size table
    SetCurrentModel(&model);
    DWORD corrected = 0;
    EXPECT_EQ(CheckDocumentLength(200000, &corrected), 0);
    EXPECT_EQ(corrected, 150000u);
    // Without the feeder only the flatbed's length limit counts, and no
    // least width.
    const TW_UINT32 flatbed = 0;
    CAP_InitCapability(CAP_FEEDERENABLED, &flatbed);
    EXPECT_EQ(CheckDocumentLength(150000, &corrected), 0);
    EXPECT_EQ(corrected, 140316u);
    EXPECT_EQ(CheckDocumentLength(50000, &corrected), 1);
    EXPECT_EQ(CheckDocumentWidth(&corrected, 40000), 1);
    model.CapabilityWord1 = 0;  // a model without the checks accepts anything
    SetCurrentModel(&model);
    EXPECT_EQ(CheckDocumentLength(200000, nullptr), 1);
}

TEST_F(ModelTable, FilterListIsRebuiltFromTheModel) {
    ScannerTableEntry model = *CurrentModel();
    model.DropoutFlags = 0x08 | 0x4000;
    SetCurrentModel(&model);
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(SetupCapabilityTables(), 1);
        const U16ListData& filters = *ValueTables(1).lists[kListFilter];
        ASSERT_EQ(filters.count, 8);
        EXPECT_EQ(filters.items[3], TWFT_BLUE);
        EXPECT_EQ(filters.items[4], TWFT_WHITE);
        EXPECT_EQ(filters.items[7], 0x8003);
    }
    model.DropoutFlags = 0;
    SetCurrentModel(&model);
    SetupCapabilityTables();
    EXPECT_EQ(ValueTables(1).lists[kListFilter]->count, 4);
}

TEST_F(ModelTable, ResolutionTablesFollowFeatureBitAndCompliance) {
    SetupCapabilityTables();  // 0x24: no resolution between 600 and 1200
    EXPECT_EQ(ValueTables(0).resolutionList[kAxisX]->count, 9);
    EXPECT_EQ(ValueTables(1).resolutionRange[kAxisY]->max, 1200.0);
    g_complianceFlags = 0x08;
    SetupCapabilityTables();
    EXPECT_EQ(ValueTables(0).resolutionList[kAxisX]->count, 8);
    EXPECT_EQ(ValueTables(0).resolutionRange[kAxisX]->max, 600.0);
    g_complianceFlags = 0;
    CAP_GetScannerTablePtr(0x11, nullptr);  // the ending row: at most 600 dpi
    SetupCapabilityTables();
    EXPECT_EQ(ValueTables(0).resolutionRange[kAxisX]->max, 600.0);
}

TEST(ModelRecord, LayoutIsThePackedRecord) {
    EXPECT_EQ(kScannerTableEntrySize, 467 + 19 * (sizeof(void*) - 4));
    EXPECT_EQ(kScannerTableEntryCopySize, kScannerTableEntrySize);
    EXPECT_EQ(offsetof(ScannerTableEntry, ExtendedFunctions), 394 + 13 * (sizeof(void*) - 4));
}

}  // namespace
