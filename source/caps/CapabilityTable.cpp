// The capability table of one data-source object: InitializeCap builds every
// container the source answers for at open, from the rows of
// CapabilityRows*.cpp and InternalCapabilities.cpp, in one loop in creation
// order. Values that depend on the model or on scanctl are computed here.
#include "source/caps/CapabilityContainer.h"
#include "source/caps/CapsHelpers.h"
#include "source/caps/CapabilityContainerRange.h"
#include "source/caps/CapabilityRows.h"
#include "source/caps/Refdat.h"
#include "source/caps/classes/CapabilityClasses.h"
#include "source/core/CTWAINDS_Vondra.h"
#include "source/core/ConditionCode.h"
#include "source/core/CustomVocabulary.h"
#include "source/core/DsmMemory.h"
#include "source/engine/ScanSetting.h"
#include "source/engine/ScanctlBridge.h"

#include "platform/base/Locale.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>
#include <string>
#include <vector>

using namespace twsource::captable;

namespace {

// Values of one container in the order added; def is the index of the default.
struct Values {
    // Numbers for the classes other than String, for which Fill reads text instead. A double holds
    // every 32-bit integer exactly, so an item such as 0x80000000 comes through unchanged.
    std::vector<double> v;
    std::vector<std::string> text;
    size_t def = 0;
};

// The first text decides for the whole list: if text[0] is set, the entries are copied as strings,
// otherwise as numbers. L({0, 1}, 1) therefore gives v = {0, 1}, no text and def 1.
Values FromList(const ValueList& list) {
    Values out;
    for (int i = 0; i < list.count; ++i) {
        // A std::string cannot be built from a null pointer. A null text after the first becomes
        // an empty string, which also keeps later items at the index that def counts on.
        if (list.text[0]) out.text.emplace_back(list.text[i] ? list.text[i] : "");
        else out.v.push_back(list.v[i]);
    }
    out.def = list.def;
    return out;
}

// The second argument is an index into items: Of({1, 0}, 1) offers 1 first and makes 0 the
// default.
Values Of(std::initializer_list<double> items, size_t def = 0) { return Values{std::vector<double>(items), {}, def}; }

using twsource::caps_helpers::IdIn;

// The items of a container answer read at their own width (array,
// enumeration or one value); false for any other container type. At most
// 65536 items are read.
bool ReadAnswerItems(TW_UINT16 conType, const void* data, std::vector<TW_UINT32>& out) {
    if (!data) return false;
    if (conType == TWON_ONEVALUE) {
        // Items are appended, so the caller has to pass in an empty vector if it wants this answer
        // alone.
        out.push_back(OneValueItemToInt(*static_cast<const TW_ONEVALUE*>(data)));
        return true;
    }
    // Both list containers are reduced to item type, count and first item, so that one loop reads
    // them. The current and default index of an enumeration are not carried over.
    const TW_UINT8* items = nullptr;
    TW_UINT16 itemType = 0;
    TW_UINT32 count = 0;
    if (conType == TWON_ARRAY) {
        const auto* a = static_cast<const TW_ARRAY*>(data);
        itemType = a->ItemType;
        count = a->NumItems;
        items = a->ItemList;
    } else if (conType == TWON_ENUMERATION) {
        const auto* e = static_cast<const TW_ENUMERATION*>(data);
        itemType = e->ItemType;
        count = e->NumItems;
        items = e->ItemList;
    } else {
        return false;
    }
    count = std::min<TW_UINT32>(count, 65536);
    for (TW_UINT32 i = 0; i < count; ++i) out.push_back(ArrayItemToInt(itemType, items, i));
    return true;
}

// Only the primary language is compared, so a regional variant counts as well. The non-ISIS
// clipping list depends on this.
bool UserLanguageIsJapanese() { return plat::PRIMARYLANGID(plat::GetUserDefaultLangID()) == plat::LANG_JAPANESE; }

// Sets the condition code and yields the return value in one expression. Callers inside the
// builder pass a TWRC_FAILURE on without setting a new code, so the code of the step that failed
// is the one InitializeCap reports.
short Fail(TW_UINT16 conditionCode) {
    twsource::setConditionCode(static_cast<short>(conditionCode));
    return TWRC_FAILURE;
}

// One build of the table for one data-source object.
class TableBuilder {
public:
    // The data source is borrowed, not owned. The builder lives for one InitializeCap call, so the
    // facts and sizes it remembers cannot leak into the next open.
    explicit TableBuilder(CTWAINDS_Vondra* ds) : m_Ds(ds) {}

    // The whole build; TWRC_FAILURE with the condition code set.
    short Run();

private:
    short AskScanctlFacts();
    short BuildRow(const CapRow& row);
    CTWAINContainer* Create(const CapRow& row, TARGET_STREAM stream, TW_UINT16 flags);
    short Insert(const CapRow& row, CTWAINContainer* c, TARGET_STREAM stream, FEEDMEDIA_TYPE medium);
    short ComputeValues(const CapRow& row, TARGET_STREAM stream, Values& out);
    short Fill(const CapRow& row, CTWAINContainer* c, TARGET_STREAM stream, bool passThrough);
    short DefaultPaperSize();
    short PrinterValues(Values& out);
    short ClippingSize(bool width, Values& out);
    void ResetFileXferSetup();

    CTWAINDS_Vondra* m_Ds;
    // Filled by AskScanctlFacts before the first row is considered and constant from then on. The
    // choice of rows and the computed values both rest on it.
    ModelFacts m_Facts;
    // Decides which Listed rows are built and also supplies the items of the two
    // supported-capability rows, so what is announced and what is built come from one list.
    std::vector<uint16_t> m_List;
    bool m_Older = false;
    // Set when the application declares DF_APP2, the flag of a TWAIN 2 application. Only then does
    // a Bool row marked TWON_ENUMERATION get an enumerated container.
    bool m_EnumBool = false;
    TW_UINT16 m_CacheMode = 0;
    // Guards the two sizes below, which the paper width, paper length and frame rows share, so
    // that the default paper code is fetched once per build.
    bool m_PaperKnown = false;
    // Ten times the published value: the rows divide by 10.0, so 85 is offered as 8.5.
    uint32_t m_PaperW = 0, m_PaperH = 0;
    bool m_ResolutionDone = false;
    // Set once the units and both resolutions below have been read. Later frame rows then reuse
    // them.
    bool m_FramesUnitsKnown = false;
    int m_Units = 0;
    float m_XRes = 0, m_YRes = 0;
};

// The steps depend on each other: the facts of scanctl feed the supported-capability list, the
// list decides which rows are built, and the pass-through containers that Fill left empty exist
// before their values are fetched at the end. The first failure stops the build, and InitializeCap
// does the cleanup.
short TableBuilder::Run() {
    // 1. Cache mode, older defaults, the initial values scanctl gets.
    if (m_Ds->getDefaultCachemode(m_CacheMode) != TWRC_SUCCESS) return TWRC_FAILURE;
    // The steps below use both pointers without testing them again, so the build must stop here if
    // either is null.
    if (!m_Ds->m_Refdat || !m_Ds->m_Bridge) return Fail(TWCC_BUMMER);
    m_Ds->m_Refdat->setDefaultCachemode(m_CacheMode);
    m_Older = m_Ds->isUseCapDefaultValueOfOldDriver();
    m_Ds->InitialSetKvrtwain();
    m_EnumBool = (m_Ds->m_AppIdentity.SupportedGroups & DF_APP2) != 0;

    // 2. scanctl's supported capabilities, then the supported-capability list.
    if (AskScanctlFacts() != TWRC_SUCCESS) return TWRC_FAILURE;
    m_List = BuildSupportedCapList(m_Facts);

    // 3-6. Every row in creation order.
    for (const CapRow* row : AllCapabilityRows()) {
        // A skipped row has no container at all. Code that looks up another row's container, as
        // ClippingSize does, therefore has to cope with a null result.
        if (!IsRowBuilt(*row, m_Facts, m_List)) continue;
        if (BuildRow(*row) != TWRC_SUCCESS) return TWRC_FAILURE;
        // The file name and format of a file transfer are fields of the data source, not items of
        // a container, so they are reset separately, right after the file format row is built.
        if (row->id == ICAP_IMAGEFILEFORMAT) ResetFileXferSetup();
    }

    // 7. Pass-through values from scanctl.
    if (!m_Ds->GetCapsFromScanctlPreScan()) return Fail(TWCC_LOWMEMORY);
    return TWRC_SUCCESS;
}

// Gathers what the row loop must know about the model. Without a readable CAP_SUPPORTEDCAPS answer
// the build ends. For CAP_FEEDERENABLED, a refusal with TWCC_CAPUNSUPPORTED is a valid answer: it
// is recorded as a fact and the feeder items stay empty. Any other feeder failure ends the build
// as well.
short TableBuilder::AskScanctlFacts() {
    m_Facts.scannerId = CTWAINDS_Vondra::m_ScannerID;
    m_Facts.scannerType = m_Ds->m_Refdat->getScannerType();
    m_Facts.isis = m_Ds->getDsType() == DS_TYPE_ISIS;

    auto* device = new (std::nothrow)
        CTWAINContainerInt(CAP_SUPPORTEDCAPS, TWTY_UINT16, TWON_ARRAY, TARGET_DEVICE, 7, 0, 0x0D);
    if (!device) return Fail(TWCC_LOWMEMORY);
    // This container goes into none of the capability maps; the data source holds it by this
    // pointer. Storing it before the queries keeps it reachable when one of them returns early.
    m_Ds->m_DeviceSupportedCaps = device;

    // Asks scanctl for a capability and reads the items of its answer.
    auto ask = [this](TW_UINT16 capId, std::vector<TW_UINT32>& items, short& cc) -> short {
        TW_CAPABILITY answer{};
        if (m_Ds->KvrtwainGetCap(capId, &answer, cc) != TWRC_SUCCESS) {
            // Even a refused query can leave a container behind, so the handle is tested and freed
            // on this path too.
            if (answer.hContainer) _DSM_Free(answer.hContainer);
            return TWRC_FAILURE;
        }
        const void* data = _DSM_LockMemory(answer.hContainer);
        const bool ok = data && ReadAnswerItems(answer.ConType, data, items);
        if (data) _DSM_UnlockMemory(answer.hContainer);
        _DSM_Free(answer.hContainer);
        if (!ok) {
            // The query succeeded but its answer is of no use, so a code is set here. The
            // different return value keeps this case apart from a refusal, and both uses below
            // turn it into a failure.
            cc = TWCC_BUMMER;
            return TWRC_CHECKSTATUS;  // answered, but not readable
        }
        return TWRC_SUCCESS;
    };

    std::vector<TW_UINT32> caps;
    short cc = TWCC_SUCCESS;
    if (ask(CAP_SUPPORTEDCAPS, caps, cc) != TWRC_SUCCESS) return Fail(static_cast<TW_UINT16>(cc));
    // The ids are kept twice: in the container as scanctl reported them, and as 16-bit numbers in
    // the facts, where the row rules look them up.
    for (TW_UINT32 id : caps) {
        if (!device->AddItem(id, false)) return Fail(TWCC_LOWMEMORY);
        m_Facts.scanctlCaps.push_back(static_cast<uint16_t>(id));
    }

    std::vector<TW_UINT32> feeder;
    // Cleared so that a code left over from the first query cannot be taken for the feeder's
    // TWCC_CAPUNSUPPORTED.
    cc = TWCC_SUCCESS;
    const short rc = ask(CAP_FEEDERENABLED, feeder, cc);
    if (rc == TWRC_FAILURE && cc == TWCC_CAPUNSUPPORTED) {
        m_Facts.feederUnsupported = true;
    } else if (rc != TWRC_SUCCESS) {
        return Fail(static_cast<TW_UINT16>(cc));
    }
    for (TW_UINT32 item : feeder) m_Facts.feederItems.push_back(static_cast<uint16_t>(item));
    return TWRC_SUCCESS;
}

// Turns one row into its containers: settle pass-through or local, fetch what is needed once per
// row, then create, file and fill one container per stream. A Sides row yields two containers. An
// Image row yields one for each stream from TARGET_STREAM_FIRST to TARGET_STREAM_LAST.
short TableBuilder::BuildRow(const CapRow& row) {
    if (row.values == RowValues::Resolution) {
        // One call to InitializeResolutionCaps serves all the rows with this rule. The first such
        // row makes it and the others report success without doing anything. The flag can be set
        // before the call because a failure ends the whole build, so no retry follows.
        if (m_ResolutionDone) return TWRC_SUCCESS;
        m_ResolutionDone = true;
        return m_Ds->InitializeResolutionCaps();
    }

    // Pass-through or local.
    TW_UINT16 flags = row.flags;
    // The decision changes a copy of the flags, never the constant row. CAP_EXT_DUALSIDE carries
    // kP with PassUnlessType7: on scanner type 7 the flag is cleared and Fill adds the row's item
    // 0, while on other types the flag stays and the container is left empty for scanctl's value.
    bool localInstead = false;
    if (row.when == RowWhen::PassIfScanctl && !m_Facts.ScanctlSupports(row.id)) localInstead = true;
    if (row.when == RowWhen::PassUnlessType7 && m_Facts.scannerType == 7) localInstead = true;
    if (row.when == RowWhen::PhysicalSize &&
        m_Ds->IsChangePhysicalsizeByFeedtype(m_Ds->m_AppIdentity.ProductFamily, m_Ds->m_AppIdentity.ProductName))
        localInstead = true;
    if (localInstead) flags &= static_cast<TW_UINT16>(~kP);
    // Only the three conditional rules can leave a container empty. CAP_EXT_HIGHQUALITYPRINT has
    // kP too, but its rule is Listed, so this is false for it and its item 0 is still added.
    const bool passThrough = (row.when == RowWhen::PassIfScanctl || row.when == RowWhen::PassUnlessType7 ||
                              row.when == RowWhen::PhysicalSize) &&
                             (flags & kP);

    // Frames carry the units and resolutions asked once before their loop.
    if (row.values == RowValues::Frames && !m_FramesUnitsKnown) {
        // ComputeValues reads the paper size for a frame without asking for it, so it has to be
        // known before the stream loop starts.
        if (DefaultPaperSize() != TWRC_SUCCESS) return TWRC_FAILURE;
        // ICAP_UNITS is a pass-through capability: its value is fetched from
        // scanctl first, so that it can be read.
        m_Ds->findCapability(ICAP_UNITS, false, CALLMODE_GUI);
        if (m_Ds->getCurrentUnits(ICAP_UNITS, &m_Units, &m_XRes, &m_YRes) != TWRC_SUCCESS) return Fail(TWCC_BUMMER);
        m_FramesUnitsKnown = true;
    }

    std::vector<int> streams;
    switch (row.streams) {
    case RowStreams::Device: streams = {TARGET_DEVICE}; break;
    case RowStreams::Sides: streams = {TARGET_FRONT, TARGET_BACK}; break;
    case RowStreams::Image:
        for (int s = TARGET_STREAM_FIRST; s <= TARGET_STREAM_LAST; ++s) streams.push_back(s);
        break;
    }

    // The container is filed before it is filled. If Fill then fails, the container already
    // belongs to a map, and nothing has to be deleted here.
    auto one = [&](int s, FEEDMEDIA_TYPE medium) -> short {
        const auto stream = static_cast<TARGET_STREAM>(s);
        CTWAINContainer* c = Create(row, stream, flags);
        if (!c) return Fail(TWCC_LOWMEMORY);
        if (Insert(row, c, stream, medium) != TWRC_SUCCESS) return TWRC_FAILURE;
        return Fill(row, c, stream, passThrough);
    };
    for (int s : streams)
        if (one(s, FEEDMEDIA_NORMAL) != TWRC_SUCCESS) return TWRC_FAILURE;
    // Carrier-sheet twins are made for the streams in kFrontStreams only, whatever streams the row
    // itself names. They get the same flags and values as the normal containers but go into a map
    // of their own.
    if (row.flags & kC)
        for (int s : kFrontStreams)
            if (one(s, FEEDMEDIA_CARRIERSHEET) != TWRC_SUCCESS) return TWRC_FAILURE;
    return TWRC_SUCCESS;
}

// A class made for the capability takes precedence over the generic one of row.cls, and it is
// chosen with the effective flags, after BuildRow may have cleared kP. Whatever is created must
// report the kind that row.cls names, or Insert rejects it. Allocation does not throw for the
// generic classes: a null result becomes TWCC_LOWMEMORY in BuildRow.
CTWAINContainer* TableBuilder::Create(const CapRow& row, TARGET_STREAM s, TW_UINT16 flags) {
    const ValueList& r = row.list;
    if (HasCapabilityClass(row.id, flags)) {
        const CapabilityClassArgs args{row.id, row.itemType, row.conType, s, row.pixelMask, flags, row.twqc,
                                       row.conType == TWON_ENUMERATION && m_EnumBool,
                                       {r.v[0], r.v[1], r.v[2], r.v[3]}};
        return CreateCapabilityClass(m_Ds, args);
    }
    switch (row.cls) {
    case RowClass::Int:
        return new (std::nothrow) CTWAINContainerInt(row.id, row.itemType, row.conType, s, row.pixelMask, flags, row.twqc);
    case RowClass::Bool: {
        const bool enumerated = row.conType == TWON_ENUMERATION && m_EnumBool;
        return new (std::nothrow) CTWAINContainerBool(row.id, enumerated, s, row.pixelMask, flags, row.twqc);
    }
    case RowClass::Fix32:
        return new (std::nothrow) CTWAINContainerFix32(row.id, row.conType, s, row.pixelMask, flags, row.twqc);
    case RowClass::IntRange:
        // A range is complete once constructed, which is why Fill skips it. CAP_EXT_MAXBUFFERSIZE
        // passes minimum 1, maximum 200, step 1 and default 10 here.
        return new (std::nothrow) CTWAINContainerIntRange(
            row.id, row.itemType, static_cast<TW_INT32>(r.v[0]), static_cast<TW_INT32>(r.v[1]),
            static_cast<TW_INT32>(r.v[2]), static_cast<TW_INT32>(r.v[3]), s, row.pixelMask, flags, row.twqc);
    case RowClass::Fix32Range:
        return new (std::nothrow)
            CTWAINContainerFix32Range(row.id, static_cast<float>(r.v[0]), static_cast<float>(r.v[1]),
                                      static_cast<float>(r.v[2]), static_cast<float>(r.v[3]), s, row.pixelMask, flags,
                                      row.twqc);
    case RowClass::String:
        return new (std::nothrow)
            CTWAINContainerString(row.id, row.itemType, row.conType, s, row.pixelMask, flags, row.twqc);
    case RowClass::Frame:
        return new (std::nothrow) CTWAINContainerFrame(row.id, row.conType, s, row.pixelMask, flags, row.twqc);
    }
    return nullptr;
}

// Files the container and finds it again as the class the row names.
short TableBuilder::Insert(const CapRow& row, CTWAINContainer* c, TARGET_STREAM stream, FEEDMEDIA_TYPE medium) {
    // Indexed by the numeric value of RowClass, so the order must follow the enumerators from Int
    // to Frame. A new class needs an entry at the same position.
    static constexpr uint32_t kKinds[] = {CONTAINER_KIND_INT,        CONTAINER_KIND_BOOL,   CONTAINER_KIND_FIX32,
                                          CONTAINER_KIND_INTRANGE,   CONTAINER_KIND_FIX32RANGE,
                                          CONTAINER_KIND_STRING,     CONTAINER_KIND_FRAME};
    CTWAINContainer* found = nullptr;
    if (row.store == RowStore::Internal) {
        // This map takes one container per id, so an internal row can cover only one stream: a
        // second container for the same id is refused. No map owns the refused one, so it is
        // deleted on the spot.
        if (!m_Ds->m_InternalCapMap.emplace(row.id, c).second) {
            delete c;
            return Fail(TWCC_LOWMEMORY);
        }
        found = c;
    } else {
        auto& map = medium == FEEDMEDIA_CARRIERSHEET ? m_Ds->m_CarriersheetCapMap : m_Ds->m_CapMap;
        // Here many containers may share an id, one per stream, so the insertion itself cannot
        // reveal a clash. The lookup that follows does: it must return this very container for the
        // stream and medium.
        map.emplace(row.id, c);
        found = m_Ds->findCapfromMultimap(row.id, stream, medium);
    }
    // Fill casts the container by row.cls without testing it, so the kind has to be proven here. A
    // container that fails this test is already in a map and is not deleted here.
    if (found != c || c->GetContainerKind() != kKinds[static_cast<int>(row.cls)]) return Fail(TWCC_LOWMEMORY);
    return TWRC_SUCCESS;
}

// Gets the default paper code through the bridge and turns it into a width and a height, which
// stay valid for the rest of the build. The flag is set last, so a failed query never passes for a
// known size.
short TableBuilder::DefaultPaperSize() {
    if (m_PaperKnown) return TWRC_SUCCESS;
    TW_UINT16 code = 0;
    if (!m_Ds->m_Bridge->GetDefaultCap(ICAP_SUPPORTEDSIZES, TWTY_UINT16, &code)) return Fail(TWCC_BUMMER);
    CRefdat::getPaperSize(code, &m_PaperW, &m_PaperH);
    m_PaperKnown = true;
    return TWRC_SUCCESS;
}

// Turns the bits of the last record byte into printer values in a fixed order: bit 0 gives 1, bit
// 1 gives 3, bit 2 gives 0 and bit 3 gives 2. Value 3 is the default when offered, otherwise the
// first item is. Byte 0x07 gives {1, 3, 0} with index 1 as default; byte 0x05 gives {1, 0} with
// index 0.
short TableBuilder::PrinterValues(Values& out) {
    uint8_t record[100] = {};
    if (m_Ds->m_Bridge->CallDSEntry(DG_CONTROL, DAT_EXT_INQUIRY2, MSG_GET, record) != TWRC_SUCCESS)
        return Fail(TWCC_BUMMER);
    const uint8_t positions = record[99];
    out = Values{};
    if (positions & 1) out.v.push_back(1);
    if (positions & 2) {
        // Taken before the push, the size is the index that 3 is about to get: 1 if value 1 was
        // added, otherwise 0.
        out.def = out.v.size();
        out.v.push_back(3);
    }
    if (positions & 4) out.v.push_back(0);
    if (positions & 8) out.v.push_back(2);
    if (out.v.empty()) out = Of({3});  // a zero byte (or only bits without a position) offers 3
    return TWRC_SUCCESS;
}

// Derives the size from the current code of the clipping list, so the row of that list must come
// earlier in the creation order than the width and length rows. If the list is absent, is not an
// integer container or has no current value, the build fails.
short TableBuilder::ClippingSize(bool width, Values& out) {
    CTWAINContainer* list = m_Ds->findCapfromMultimap(ICAP_EXT_CARRIERSHEETCLIPPINGLIST, TARGET_DEVICE, FEEDMEDIA_NORMAL);
    TW_UINT32 code = 0;
    if (!list || list->GetContainerKind() != CONTAINER_KIND_INT ||
        !static_cast<CTWAINContainerInt*>(list)->GetCurrent(code))
        return Fail(TWCC_BUMMER);
    uint32_t w = 0, l = 0;
    CRefdat::getCarriersheetPaperSize(code, &w, &l);
    out = Of({(width ? w : l) / 10.0});
    return TWRC_SUCCESS;
}

// Starts with the row's own list and lets the rule replace it, so a rule that merely breaks keeps
// the list. It runs once per container, which lets BitDepth and Gamma differ by stream. Nothing is
// added to a container here; that is left to Fill.
short TableBuilder::ComputeValues(const CapRow& row, TARGET_STREAM stream, Values& out) {
    const uint16_t id = m_Facts.scannerId;
    const int type = m_Facts.scannerType;
    const bool isis = m_Facts.isis;
    CRefdat* refdat = m_Ds->m_Refdat;
    out = FromList(row.list);

    switch (row.values) {
    case RowValues::Items:
    case RowValues::ResetAfterItems:
    case RowValues::CameraEnabled:
    case RowValues::Language:
    case RowValues::SupportedSizes:
    case RowValues::BackgroundColorList:
    case RowValues::Resolution: break;
    case RowValues::ExtendedCaps:
        if (type == 7) out = Values{};
        break;
    case RowValues::CustomGuid: out = Values{{}, {refdat->getCustumGUID()}, 0}; break;
    case RowValues::SupportedDats: {
        out = Values{};
        for (uint32_t d : BuildSupportedDatList(m_Facts.ScanctlSupports(CAP_PRINTER))) out.v.push_back(d);
        break;
    }
    case RowValues::SupportedCaps:
    case RowValues::InternalSupportedCaps:
        out = Values{};
        for (uint16_t c : m_List)
            if (row.values == RowValues::InternalSupportedCaps || !IsInternalOnlySupportedCap(c)) out.v.push_back(c);
        break;
    case RowValues::Printer: return PrinterValues(out);
    case RowValues::BitDepth: {
        static constexpr double kDepth[3] = {1, 8, 24};
        // The pixel classes repeat every three streams: offsets 0, 1 and 2 give 1, 8 and 24, and
        // offset 3 gives 1 again. The rule fits Image rows only, because a stream below
        // TARGET_STREAM_FIRST would give a negative offset.
        out = Of({kDepth[(stream - TARGET_STREAM_FIRST) % 3]});
        break;
    }
    case RowValues::Gamma: out = Of({PixelBitOfStream(stream) == 1 ? 1.0 : 1.6}); break;
    case RowValues::ScanctlDefaultOlder:
        if (m_Older) {
            TW_UINT16 v = 0;
            // If scanctl has no default to give, the item from the row's list stays, which is 0
            // for ICAP_EXT_BACKGROUNDCOLOR.
            if (m_Ds->m_Bridge->GetDefaultCap(row.id, TWTY_UINT16, &v)) out = Of({static_cast<double>(v)});
        }
        return TWRC_SUCCESS;  // the older default is applied here, not by the row
    case RowValues::Frames:
        // Four numbers describe one frame that starts at the origin: a paper of 85 by 110 gives
        // {0, 0, 8.5, 11}. BuildRow has made sure that the size is known.
        out = Of({0, 0, m_PaperW / 10.0, m_PaperH / 10.0});
        break;
    case RowValues::JobControl:
        if ((id >= 12 && id <= 17) || id == 20) out = Of({0, 1, 2, 3, 4});
        else if (id == 64 || id == 65) out = Of({0});
        else out = Of({0, 1, 3});
        break;
    case RowValues::CacheMode: out = Of({static_cast<double>(m_CacheMode)}); break;
    // TRUE is listed first, but index 1 makes FALSE the default. Scanner types 6 and 7 offer FALSE
    // alone.
    case RowValues::LongPage: out = (type == 6 || type == 7) ? Of({0}) : Of({1, 0}, 1); break;
    case RowValues::PaperWidth:
    case RowValues::PaperLength:
        if (DefaultPaperSize() != TWRC_SUCCESS) return TWRC_FAILURE;
        out = Of({(row.values == RowValues::PaperWidth ? m_PaperW : m_PaperH) / 10.0});
        break;
    // The default is the last item in both lists: 2 for ids 36 to 39 and 1 for the others.
    case RowValues::PaperProtection: out = (id >= 36 && id <= 39) ? Of({0, 1, 2}, 2) : Of({0, 1}, 1); break;
    case RowValues::OutErrorMsg: out = Of({static_cast<double>(m_Ds->m_ErrorMsgMode)}); break;
    case RowValues::DoubleFeedControl:
        // The default for id 17 is index 2, which is also value 2 because its list has no gap. In
        // the list for id 18 the value 1 is missing, so index 2 would mean 3 there.
        if (IdIn(id, {28, 64, 65})) out = Of({0});
        else if (id == 18) out = Of({0, 2, 3, 4});
        else if (id == 17) out = Of({0, 1, 2, 3, 4}, 2);
        else out = Of({0, 1, 2, 3, 4});
        break;
    case RowValues::CarrierSheet:
        // Neither list names a default index, so the leading 0 is the default in both and has to
        // stay first.
        if (isis)
            out = Of({0, 1, 2, 3, 0xFF, 0x1001, 0x1002, 0x1003, 0x1004, 0x1005, 0x1006, 0x1007, 0x1008, 0x10FF, 0x1100,
                      0x10, 0x2001, 0x2002, 0x2003, 0x2005, 0x2004, 0x2006, 0x2007});
        else
            out = Of({0, 1, 2, 3, 0xFF, 0x1001, 0x1002, 0x1003, 0x1004, 0x1005, 0x1006, 0x1007, 0x1008, 0x1009, 0x100A,
                      0x1010, 0x1011, 0x1012, 0x1013, 0x1014, 0x1015, 0x10FF, 0x1100});
        break;
    case RowValues::FeedAlert: out = id == 17 ? Of({0, 1}, 1) : Of({0, 1}); break;
    case RowValues::VirtualDuplex: out = id == 16 ? Of({0, 1}) : Of({0}); break;
    // The id test is the same as in JobControl: the models with all five job-control values are
    // those that also offer mode 1. A change to one test calls for a look at the other.
    case RowValues::JobControlMode: out = ((id >= 12 && id <= 17) || id == 20) ? Of({1, 2}) : Of({2}); break;
    case RowValues::AdfLength:
    case RowValues::AdfWidth:
    case RowValues::FbLength:
    case RowValues::FbWidth: {
        const bool feeder = row.values == RowValues::AdfLength || row.values == RowValues::AdfWidth;
        const bool width = row.values == RowValues::AdfWidth || row.values == RowValues::FbWidth;
        uint32_t w = 0, l = 0;
        refdat->getScanSize(feeder, &w, &l);
        // Published as getScanSize returns it, without the division by 10 that the paper sizes go
        // through.
        out = Of({static_cast<double>(width ? w : l)});
        break;
    }
    case RowValues::LongPageMaxLength: {
        // Each resolution is a probe for one class: a limit itself, or one above it to land in the
        // next class. The lengths come out in the order of the probes, five for scanner type 8 and
        // three for the others.
        std::vector<uint32_t> resolutions;
        if (type == 8)
            resolutions = {CRefdat::MaxELPResolution1, CRefdat::MaxELPResolution2, CRefdat::MaxELPResolution3,
                           CRefdat::MaxELPResolution4, CRefdat::MaxELPResolution4 + 1};
        else
            resolutions = {CRefdat::MaxLLPResolution, CRefdat::MaxLLPResolution + 1, CRefdat::MaxLPResolution + 1};
        out = Values{};
        for (uint32_t r : resolutions) {
            // A fresh record for each probe keeps the result of one resolution from showing up in
            // the next.
            tagCUSTOMPAPER record{};
            refdat->getCustumPaperSize(&record, true, static_cast<float>(r), false);
            out.v.push_back(record.MaxLength);
        }
        break;
    }
    case RowValues::OperationPanelEnabled:
        // The three operation-panel rules share these id groups and must be changed together. The
        // mask combines the non-zero values offered here: {0, 1, 2, 4} goes with 1 + 2 + 4 = 7,
        // {0, 1, 2} with 3, {0, 1} with 1 and {0} with 0.
        if (id == 64) out = Of({0});
        else if (IdIn(id, {21, 22, 23, 65})) out = Of({0, 1});
        else if (IdIn(id, {12, 13, 16})) out = Of({0, 1, 2, 4});
        else out = Of({0, 1, 2});
        break;
    case RowValues::SupportedOperationPanel:
        // For id 64 the container is still created but has no items.
        if (id == 64) out = Values{};
        else if (IdIn(id, {21, 22, 23, 65})) out = Of({1});
        else if (IdIn(id, {12, 13, 16})) out = Of({1, 2, 3});
        else out = Of({1, 2});
        break;
    case RowValues::OperationPanelMask:
        if (id == 64) out = Of({0});
        else if (IdIn(id, {21, 22, 23, 65})) out = Of({1});
        else if (IdIn(id, {12, 13, 16})) out = Of({7});
        else out = Of({3});
        break;
    case RowValues::SpreadList:
        // The ISIS form lists 0xFF once: an enumeration never repeats a value.
        out = isis ? Of({1, 2, 3, 0xFF, 0x10}) : Of({1, 2, 3, 0xFF});
        // Index 1 is value 2 and index 0 is value 1 in both forms of the list, so the choice holds
        // only as long as the first two items stay in place.
        out.def = m_Ds->IsUSA() ? 1 : 0;
        break;
    case RowValues::ClippingList:
        if (isis)
            out = Of({0x1001, 0x1002, 0x1003, 0x2001, 0x1004, 0x2002, 0x1006, 0x2003, 0x1007, 0x2004, 0x2005, 0x2006,
                      0x1008, 0x2007, 0x10FF, 0x1100});
        else if (UserLanguageIsJapanese())
            out = Of({0x1001, 0x1002, 0x1003, 0x1004, 0x1005, 0x1006, 0x1007, 0x1008, 0x1009, 0x100A, 0x1010, 0x1011,
                      0x1012, 0x1013, 0x1014, 0x1015, 0x10FF, 0x1100});
        else
            out = Of({0x1001, 0x1002, 0x1003, 0x1004, 0x1006, 0x1007, 0x1008, 0x10FF, 0x1100});
        {
            // The default is searched by value because its position varies: 0x1008 is at index 6
            // in the short list, 7 in the Japanese one and 12 in the ISIS one. Both wanted codes
            // are in all three lists, so the search finds one. A list without them would end up
            // with no default marked.
            const double want = m_Ds->IsUSA() ? 0x1008 : 0x1002;
            out.def = static_cast<size_t>(std::find(out.v.begin(), out.v.end(), want) - out.v.begin());
        }
        break;
    case RowValues::ClippingWidth: return ClippingSize(true, out);
    case RowValues::ClippingLength: return ClippingSize(false, out);
    case RowValues::DefaultSupportedSize: {
        // The default is read from the container already built, so the row of ICAP_SUPPORTEDSIZES
        // has to come earlier in the creation order. A missing container or one of another kind
        // ends the build.
        CTWAINContainer* sizes = m_Ds->findCapability(ICAP_SUPPORTEDSIZES, false, CALLMODE_GUI);
        TW_UINT32 v = 0;
        if (!sizes || sizes->GetContainerKind() != CONTAINER_KIND_INT ||
            !static_cast<CTWAINContainerInt*>(sizes)->GetDefault(v))
            return Fail(TWCC_BUMMER);
        out = Of({static_cast<double>(v)});
        break;
    }
    case RowValues::DoubleFeedAction:
        // Id 17 is the only one whose default is 1, the second item; the others default to 0.
        // Under ISIS, value 1 is offered only to id 17 and ids 36 to 39.
        if (isis) {
            if (id == 17) out = Of({0, 1, 2}, 1);
            else if (id >= 36 && id <= 39) out = Of({0, 1, 2});
            else out = Of({0, 2});
        } else {
            out = id == 17 ? Of({0, 1}, 1) : Of({0, 1});
        }
        break;
    case RowValues::SettingFiles:
        // The profile list: the ids the profile store holds (profile 0, the
        // one every installation has, when it cannot be read).
        for (uint32_t profile : ScanSettingProfileIds(m_Ds)) out.v.push_back(profile);
        // The profile ids were appended to the row's own list, and the first item becomes the
        // default whatever index the row gave.
        out.def = 0;
        break;
    case RowValues::DropoutColorList:
        // Both lists default to their first item. Leaving out 0x8801 for these ids therefore also
        // moves the default from 0x8801 to 1.
        if (IdIn(id, {18, 28, 64, 65}))
            out = Of({1, 0, 2, 3, 4, 0x8001, 0x8002, 0x8003, 0x8004, 0x8802});
        else
            out = Of({0x8801, 1, 0, 2, 3, 4, 0x8001, 0x8002, 0x8003, 0x8004, 0x8802});
        break;
    }
    // OldDriverDefaults: the older value becomes default (it replaces the
    // single item of a one-item row).
    if (m_Older && row.hasOlder) {
        // With an older value of 2, the list {0, 1, 2} gets def 2. The cache mode row has a single
        // computed item and an older value of 0: a mode of 1 is not found as 0, so the item itself
        // becomes 0. A longer list without the older value keeps its own default.
        const auto it = std::find(out.v.begin(), out.v.end(), row.older);
        if (it != out.v.end()) out.def = static_cast<size_t>(it - out.v.begin());
        else if (out.v.size() == 1) out.v[0] = row.older;
    }
    return TWRC_SUCCESS;
}

// Adds the computed values to a container that Insert has already filed and checked, then does the
// finishing work of the rule. Pass-through containers return early because Run fetches their
// values at the end, and ranges because their constructor has set them.
short TableBuilder::Fill(const CapRow& row, CTWAINContainer* c, TARGET_STREAM stream, bool passThrough) {
    if (passThrough || row.cls == RowClass::IntRange || row.cls == RowClass::Fix32Range) return TWRC_SUCCESS;
    Values values;
    if (ComputeValues(row, stream, values) != TWRC_SUCCESS) return TWRC_FAILURE;

    bool ok = true;
    const size_t n = row.cls == RowClass::String ? values.text.size() : values.v.size();
    for (size_t i = 0; ok && i < n; ++i) {
        // Item 0 is never flagged; a flag is passed only for a later index. Values {0, 1, 2} with
        // def 2 give false, false, true, and an index past the end flags nothing.
        const bool makeDefault = i == values.def && i != 0;
        switch (row.cls) {
        case RowClass::Int: {
            // Going through int64_t keeps negative items defined, since a negative double must not
            // be converted straight to an unsigned type. The item -2 becomes 0xFFFFFFFE, and
            // 0x80000000 stays as it is.
            const auto v = static_cast<TW_UINT32>(static_cast<int64_t>(values.v[i]));
            ok = static_cast<CTWAINContainerInt*>(c)->AddItem(v, makeDefault);
            break;
        }
        case RowClass::Bool: ok = static_cast<CTWAINContainerBool*>(c)->AddItem(values.v[i] != 0, makeDefault); break;
        case RowClass::Fix32:
            ok = static_cast<CTWAINContainerFix32*>(c)->AddItem(static_cast<float>(values.v[i]), makeDefault);
            break;
        case RowClass::String: ok = static_cast<CTWAINContainerString*>(c)->AddItem(values.text[i], makeDefault); break;
        case RowClass::Frame:
            // Four edges make one frame.
            if (i + 3 < n) {
                ok = static_cast<CTWAINContainerFrame*>(c)->AddItem(
                    static_cast<float>(values.v[i]), static_cast<float>(values.v[i + 1]),
                    static_cast<float>(values.v[i + 2]), static_cast<float>(values.v[i + 3]), false);
                // Three edges are skipped here and the fourth by the loop itself, so four values
                // add exactly one frame. A remainder of fewer than four adds nothing.
                i += 3;
            }
            break;
        default: break;
        }
    }
    // The adders report only true or false, so any refusal is passed on as low memory.
    if (!ok) return Fail(TWCC_LOWMEMORY);

    // These steps come after the items because they complete or change a container that already
    // holds the row's own list.
    switch (row.values) {
    case RowValues::Language:
        return m_Ds->createLanguageContainer(static_cast<CTWAINContainerInt*>(c)) == TWRC_SUCCESS ? TWRC_SUCCESS
                                                                                                 : TWRC_FAILURE;
    case RowValues::SupportedSizes:
        return m_Ds->createSupportedsizesContainer(static_cast<CTWAINContainerInt*>(c)) == TWRC_SUCCESS ? TWRC_SUCCESS
                                                                                                       : TWRC_FAILURE;
    case RowValues::BackgroundColorList:
        return m_Ds->createBackgroundcolorlist() ? TWRC_SUCCESS : Fail(TWCC_LOWMEMORY);
    // Comes after the last AddItem, so that the reset acts on the complete list.
    case RowValues::ResetAfterItems: c->Reset(); break;
    case RowValues::CameraEnabled:
        if (stream == TARGET_STREAM_FIRST) {
            // Only the current value changes, and only on the first image stream. The matching
            // flag in the data source is set along with it, so that the two agree from the start.
            if (!static_cast<CTWAINContainerBool*>(c)->SetCurrent(true)) return Fail(TWCC_LOWMEMORY);
            m_Ds->m_CameraEnabled[0] = 1;
        }
        break;
    case RowValues::Frames:
        // The units and resolutions are those BuildRow read before its stream loop, so all frame
        // containers of a build share them.
        static_cast<CTWAINContainerFrame*>(c)->SetUnitInfo(static_cast<TW_UINT32>(m_Units), m_XRes, m_YRes);
        break;
    default: break;
    }
    return TWRC_SUCCESS;
}

// The file-transfer setup as a fresh open has it.
void TableBuilder::ResetFileXferSetup() {
    for (char* name : {m_Ds->m_FileName, m_Ds->m_DefaultFileName}) {
        // The loop variable is a pointer, so the size is taken from the array member. It is used
        // for both names, which requires the two arrays to be equally long. Clearing first leaves
        // no remains of a longer name behind the new one.
        std::memset(name, 0, sizeof m_Ds->m_FileName);
        std::strcpy(name, "TWAIN.TMP");
    }
    m_Ds->m_FileFormat = TWFF_BMP;
    m_Ds->m_DefaultFileFormat = TWFF_BMP;
    // As a signed 16-bit number this is -1.
    m_Ds->m_VRefNum = static_cast<TW_INT16>(0xFFFF);
}

}  // namespace

// Ends either with the whole table or with a failure after which the partly built table has been
// given to destroyCap. The caller never has to deal with a table that stopped halfway.
short CTWAINDS_Vondra::InitializeCap() {
    destroyCap();  // a table is built once per open; nothing stale may remain
    TableBuilder builder(this);
    if (builder.Run() != TWRC_SUCCESS) {
        // The code is saved before the cleanup and set again after it, so that nothing destroyCap
        // does can hide why the build failed.
        const short cc = twsource::getConditionCode();
        destroyCap();
        twsource::setConditionCode(cc);
        return TWRC_FAILURE;
    }
    return TWRC_SUCCESS;
}
