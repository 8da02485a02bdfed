// The pure parts of the capability table: the supported-capability list, the
// supported-DAT list and the build condition of a row, from the facts of one
// model and one open.
#include "source/caps/CapabilityRows.h"

#include <algorithm>
#include <initializer_list>
#include <set>

namespace twsource::captable {
namespace {

// Ids listed for every model.
constexpr uint16_t kAlways[] = {
    0x0001, 0x0100, 0x0101, 0x0102, 0x0103, 0x1000, 0x1002, 0x1003, 0x1005, 0x1006, 0x1007, 0x100B, 0x100D, 0x100E,
    0x100F, 0x1014, 0x1015, 0x1017, 0x101D, 0x101E, 0x102C, 0x102D, 0x102E, 0x1030, 0x1034, 0x1036, 0x1037, 0x103C,
    0x103E, 0x103F, 0x1100, 0x1101, 0x1103, 0x1104, 0x1106, 0x1108, 0x1109, 0x110A, 0x110C, 0x110E, 0x1110, 0x1111,
    0x1112, 0x1113, 0x1114, 0x1116, 0x1117, 0x1118, 0x1119, 0x111A, 0x111C, 0x111D, 0x111F, 0x1120, 0x1121, 0x1122,
    0x1123, 0x1124, 0x1125, 0x1126, 0x1127, 0x1128, 0x112B, 0x112C, 0x112F, 0x1130, 0x1131, 0x1136, 0x1137, 0x1138,
    0x1139, 0x113A, 0x113B, 0x113C, 0x113D, 0x113F, 0x1140, 0x1141, 0x1142, 0x1143, 0x1144, 0x1145, 0x1148, 0x1149,
    0x1152, 0x1153, 0x1159, 0x115A, 0x115E, 0x1161,
    0x8001, 0x8002, 0x8003, 0x8005, 0x8009, 0x800A, 0x8031, 0x8032, 0x80CE, 0x80D0, 0x80D1, 0x80D2, 0x80D3, 0x80D4,
    0x80F2, 0x80F3, 0x80F4, 0x80F5, 0x80F6, 0x80FB, 0x8102, 0x8104, 0x8105, 0x8107,
    0xA000, 0xA001, 0xA002, 0xA003, 0xA004, 0xA005, 0xA006, 0xA007, 0xA008, 0xA00E, 0xA014, 0xA015, 0xA016, 0xA017,
    0xA018, 0xA019, 0xA01A, 0xA01B, 0xA01C, 0xA01D, 0xA01E, 0xA01F, 0xA020, 0xA021, 0xA022, 0xA023, 0xA024, 0xA025,
    0xA026, 0xA027, 0xA02A, 0xA02B, 0xA02C, 0xA02D, 0xA02E, 0xA02F, 0xA030, 0xA032, 0xA033, 0xA034, 0xA035, 0xA036,
    0xA037, 0xA038, 0xA039, 0xA03A, 0xA03B, 0xA03C, 0xA03D, 0xA03E, 0xA03F, 0xA041, 0xA045, 0xA04E, 0xA050, 0xA052,
    0xA053, 0xA054, 0xA065, 0xA067, 0xA068,
};
// Ids listed for themselves when scanctl lists them.
constexpr uint16_t kWhenScanctl[] = {0x1010, 0x1012, 0x1013, 0x1016, 0x1024, 0x1027, 0x1028, 0x1029, 0x102A,
                                     0x102B, 0x103B, 0x80DB, 0x80F8, 0x80FD, 0x80FE, 0x8109, 0x8112, 0x8113,
                                     0x8114, 0x8118};
constexpr uint16_t kPrinterGroup[] = {0x1026, 0x1045, 0xA009, 0xA00B, 0xA00C, 0xA00D, 0xA031};
constexpr uint16_t kCarrierSheetGroup[] = {0x80FA, 0xA047, 0xA048, 0xA049, 0xA04A, 0xA04B, 0xA04C, 0xA04D};
constexpr uint16_t kType8Group[] = {0x1040, 0xA05C, 0xA05D, 0xA05E, 0xA05F, 0xA060, 0xA061, 0xA062};

constexpr uint16_t CAP_PRINTER_ID = 0x1026;

bool IdIn(uint16_t id, std::initializer_list<uint16_t> ids) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

}  // namespace

bool ModelFacts::ScanctlSupports(uint16_t id) const {
    return std::find(scanctlCaps.begin(), scanctlCaps.end(), id) != scanctlCaps.end();
}

std::vector<uint16_t> BuildSupportedCapList(const ModelFacts& f) {
    std::set<uint16_t> ids(std::begin(kAlways), std::end(kAlways));
    auto add = [&ids](std::initializer_list<uint16_t> more) { ids.insert(more.begin(), more.end()); };
    const uint16_t id = f.scannerId;
    const int type = f.scannerType;
    const bool id64or65 = id == 64 || id == 65;

    if (type == 8) ids.insert(std::begin(kType8Group), std::end(kType8Group));
    if (!id64or65) add({0x1134, 0xA00A, 0xA04F, 0xA06C, 0x80F7, 0x8007});
    if (id != 28) add({0x1150, 0x112D, 0x1151, 0xA05B});
    if (!IdIn(id, {19, 21, 22, 23, 28, 64, 65})) add({0x80F1, 0xA05A, 0x80FC});
    if (!IdIn(id, {19, 21, 22, 23, 28})) add({0xA040});
    if (id != 28 && !id64or65) add({0x80FF});
    if (!IdIn(id, {16, 19, 21, 22, 23, 28, 64, 65})) add({0xA059});
    if (!IdIn(id, {17, 20, 28, 64, 65})) add({0x8111});
    if (id == 17 || (id >= 36 && id <= 39)) add({0x8103});
    if (type != 6 && type != 7) add({0x8108});
    if (type != 7) {
        add({0x100A, 0x8106});
        for (uint16_t page : {uint16_t{0x1008}, uint16_t{0x1009}})
            if (f.ScanctlSupports(page)) ids.insert(page);
    }
    for (uint16_t c : kWhenScanctl)
        if (f.ScanctlSupports(c)) ids.insert(c);
    // CAP_ENDORSER is built only on the models with an imprinter counter; a
    // listed id must always have its container.
    if (IdIn(id, {21, 22, 23, 28, 64, 65})) ids.erase(0x1016);
    if (f.ScanctlSupports(CAP_PRINTER_ID)) ids.insert(std::begin(kPrinterGroup), std::end(kPrinterGroup));
    if (f.ScanctlSupports(0x80D7)) add({0x80D7, 0xA028, 0xA029, 0xA06D});
    if (f.ScanctlSupports(0x80D8)) add({0x80D8});
    if (f.ScanctlSupports(0x80FA)) ids.insert(std::begin(kCarrierSheetGroup), std::end(kCarrierSheetGroup));
    for (uint16_t rqmx : {uint16_t{0x80D9}, uint16_t{0x80DA}}) {
        const bool listed = f.isis ? !id64or65 : f.ScanctlSupports(rqmx) && IdIn(id, {17, 20, 36, 37, 38, 39});
        if (listed) ids.insert(rqmx);
    }
    // Double-feed action and response: every ISIS source (ids 64 and 65
    // included, as the containers are built), TWAIN sources with the feed alert.
    if (f.isis || f.ScanctlSupports(0x80DB)) add({0xA046, 0x1042});
    if (f.isis) {
        add({0xA055, 0xA063});
        if (type != 6 && type != 7) add({0xA051});
    }
    // Physical sizes of the feeder (TRUE items) and the flatbed (other items).
    if (f.feederUnsupported) {
        add({0xA012, 0xA013});
    } else {
        for (uint16_t item : f.feederItems) {
            if (item == 1) add({0xA010, 0xA011});
            else add({0xA012, 0xA013});
        }
    }
    return {ids.begin(), ids.end()};
}

bool IsInternalOnlySupportedCap(uint16_t id) {
    return id == 0x8001 || (id >= 0x80D0 && id <= 0x80D2) || id == 0xA01B || id == 0xA01C ||
           (id >= 0xA047 && id <= 0xA049);
}

std::vector<uint32_t> BuildSupportedDatList(bool printerSupported) {
    constexpr uint32_t kControl = 0x0001, kImage = 0x0002;
    std::vector<uint32_t> dats;
    for (uint32_t dat : {0x0002u /*EVENT*/, 0x0003u /*IDENTITY*/, 0x0001u /*CAPABILITY*/, 0x0009u /*USERINTERFACE*/,
                         0x0007u /*SETUPFILEXFER*/, 0x0006u /*SETUPMEMXFER*/, 0x0008u /*STATUS*/,
                         0x0005u /*PENDINGXFERS*/, 0x0403u /*ENTRYPOINT*/, 0x000Au /*XFERGROUP*/,
                         0x000Cu /*CUSTOMDSDATA*/, 0x000Eu /*FILESYSTEM*/, 0x8001u, 0x8009u, 0x8002u, 0x800Du,
                         0x8006u, 0x8007u, 0x800Eu, 0x800Fu, 0x8010u, 0x8008u, 0x800Cu, 0x800Au})
        dats.push_back(kControl << 16 | dat);
    for (uint32_t dat : {0x0101u /*IMAGEINFO*/, 0x0104u /*IMAGENATIVEXFER*/, 0x0105u /*IMAGEFILEXFER*/,
                         0x0103u /*IMAGEMEMXFER*/, 0x0102u /*IMAGELAYOUT*/, 0x010Bu /*EXTIMAGEINFO*/})
        dats.push_back(kImage << 16 | dat);
    if (printerSupported) {
        dats.push_back(kControl << 16 | 0x8003u);
        dats.push_back(kControl << 16 | 0x8005u);
    }
    std::sort(dats.begin(), dats.end());
    return dats;
}

bool IsRowBuilt(const CapRow& row, const ModelFacts& f, const std::vector<uint16_t>& list) {
    switch (row.when) {
    case RowWhen::Listed: return std::binary_search(list.begin(), list.end(), row.id);
    case RowWhen::Isis: return f.isis;
    case RowWhen::ScannerType1: return f.scannerType == 1;
    case RowWhen::EndorserModels: return !IdIn(f.scannerId, {21, 22, 23, 28, 64, 65});
    default: return true;
    }
}

std::vector<const CapRow*> AllCapabilityRows() {
    std::vector<const CapRow*> rows;
    for (auto part : {StandardCapabilityRows(), CustomCapabilityRows(), SourceCapabilityRows(), InternalCapabilityRows()})
        for (const CapRow& r : part) rows.push_back(&r);
    std::stable_sort(rows.begin(), rows.end(), [](const CapRow* a, const CapRow* b) { return a->seq < b->seq; });
    return rows;
}

}  // namespace twsource::captable
