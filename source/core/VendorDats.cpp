// The vendor DATs of DG_CONTROL and DAT_CUSTOMDSDATA: most vendor records are
// forwarded unchanged to scanctl, three are answered from the error fields
// the scan engine kept after the last device error, the endorser records are
// combined with the source's endorser capabilities, and the custom DS data
// is the source's setting document carried through a temporary file.
#include "source/core/CTWAINDS_Vondra.h"

#include "source/core/ConditionCode.h"
#include "source/core/CustomVocabulary.h"
#include "source/core/CyclicLog.h"
#include "source/core/DsmMemory.h"
#include "source/core/VendorRecords.h"
#include "source/engine/EngineRecords.h"
#include "source/engine/ScanEngine.h"
#include "source/engine/ScanctlBridge.h"
#include "source/engine/SettingDocument.h"

#include "platform/base/Paths.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int kClassScanctl = 4;
constexpr int kClassSource = 8;
constexpr int kClassState = 9;
constexpr uint32_t kMsgScanctlComm = 0xC0001B59;
constexpr uint32_t kMsgEndorserOverlay = 0xC00007D0;
constexpr uint32_t kMsgEndorserStore = 0xC0001770;
constexpr uint32_t kMsgCustomDataSequence = 0xC00003FA;
constexpr char kTempPrefix[] = "KVI";
constexpr char kSdkProduct[] = "Korvane Morvath SDK";

bool InStates47(DS_State s) { return s >= DS_STATE_OPEN && s <= DS_STATE_TRANSFERRING; }

short Refuse(TW_UINT16 cc) {
    twsource::setConditionCode(static_cast<short>(cc));
    return TWRC_FAILURE;
}

// One forwarded DAT: the id and MSG sent to scanctl, the cyclic-log events,
// the location of the error report and, for the records whose size the
// source fixes, that size. scanctl's records under the renamed ids are
// larger than the application's (its hardware status is 32 bytes), so those
// go through a buffer of scanctl's size and only the application's bytes are
// copied; records whose length scanctl fixes (size 0) are passed in place.
struct ForwardRow {
    TW_UINT16 scanctlDat;
    TW_UINT16 msg;
    uint32_t startEvent;
    uint32_t endEvent;
    uint32_t failEvent;
    int location;
    size_t recordSize;
};
constexpr size_t kScanctlRecordRoom = 256;

constexpr ForwardRow kInquiry{DAT_INQUIRY, MSG_GET, 1044, 1045, 0xC00005DF, 0x807D1, 0};
constexpr ForwardRow kInquiry2{DAT_EXT_INQUIRY2, MSG_GET, 1046, 1047, 0xC00005E0, 0x80823, 0};
constexpr ForwardRow kHwStatus{DAT_EXT_HWSTATUS_VONDRA, MSG_GET, 1052, 1053, 0xC00005E1, 0x80905,
                               sizeof(tagTW_EXT_HWSTATUS)};
constexpr ForwardRow kHwStatus2{DAT_EXT_HWSTATUS2_VONDRA, MSG_GET, 1054, 1055, 0xC00005E2, 0x80957,
                                sizeof(tagTW_EXT_HWSTATUS2)};
constexpr ForwardRow kExistingState{DAT_EXT_EXISTINGSTATE, MSG_GET, 1056, 1057, 0xC00005E3, 0x80A02, 0};
constexpr ForwardRow kConsumable{DAT_EXT_CONSUMABLECOUNTER, MSG_GET, 1058, 1059, 0xC00005E4, 0x80AAA, 0};
constexpr ForwardRow kResetCount{DAT_EXT_RESETCOUNT_VONDRA, MSG_SET, 1060, 1061, 0xC00005E5, 0x80AFD,
                                 sizeof(tagTW_EXT_RESETCOUNT)};
constexpr ForwardRow kCurrentStatus{DAT_EXT_CURRENTSTATUS, MSG_GET, 1103, 1104, 0xC00005F9, 0x809CF, 0};
constexpr ForwardRow kDiagnose{DAT_EXT_DIAGNOSE, MSG_GET, 1101, 1102, 0xC00005F8, 0x80A77, 0};

// The endorser DATs: events and report locations of MSG_GET and MSG_SET.
struct EndorserRow {
    TW_UINT16 dat;
    uint32_t getStart, getEnd, getFail;
    int getScanctlLocation, getOverlayLocation;
    uint32_t setStart, setEnd, setFail;
    int setScanctlLocation, setStoreLocation;
};
constexpr EndorserRow kEndorser{DAT_EXT_ENDORSER, 1064, 1065, 0xC00005E6, 0x80BAB, 0x80B9F,
                                1066, 1067, 0xC00005E7, 0x80C1A, 0x80C0E};
constexpr EndorserRow kEndorser32{DAT_EXT_ENDORSER32, 1068, 1069, 0xC00005E8, 0x80C80, 0x80C74,
                                  1070, 1071, 0xC00005E9, 0x80CEE, 0x80CE3};

// Removes a temporary file when it goes out of scope.
struct TempFile {
    std::string path;
    ~TempFile() {
        if (!path.empty()) std::remove(path.c_str());
    }
};

// The condition code of a failed C run-time file operation.
TW_UINT16 FileErrorCode() { return errno == ENOMEM ? TWCC_LOWMEMORY : TWCC_BUMMER; }

}  // namespace

// Forwards the application's record to scanctl, which fills it in place.
static short Forward(CTWAINDS_Vondra* ds, const ForwardRow& row, void* record) {
    twsource::outputStCyclicLog(row.startEvent);
    short rc = TWRC_SUCCESS;
    if (!InStates47(ds->getState())) {
        rc = Refuse(TWCC_SEQERROR);
    } else if (!record) {
        rc = Refuse(TWCC_BADVALUE);
    } else {
        CScanctlBridge* bridge = ds->getBridge();
        alignas(8) uint8_t room[kScanctlRecordRoom] = {};
        void* sent = record;
        if (row.recordSize) {
            std::memcpy(room, record, row.recordSize);
            sent = room;
        }
        rc = bridge ? static_cast<short>(bridge->CallDSEntry(DG_CONTROL, row.scanctlDat, row.msg, sent))
                    : Refuse(TWCC_BUMMER);
        if (row.recordSize && bridge) std::memcpy(record, room, row.recordSize);
        if (rc != TWRC_SUCCESS && bridge) {
            const TW_UINT16 cc = bridge->GetLastConditionCode(nullptr);
            twsource::setConditionCode(static_cast<short>(cc));
            if (GetMessageLevel() == 2)
                ds->displayErrMsg(kClassScanctl, (rc << 16) | cc, row.location, kMsgScanctlComm);
            twsource::outputEdCyclicLog(row.failEvent, rc);
        }
    }
    twsource::outputEdCyclicLog(row.endEvent, rc);
    return rc;
}

// Checks state and record of a worker answered from the engine's error fields.
static short EngineFieldsCheck(CTWAINDS_Vondra* ds, const void* record) {
    if (!InStates47(ds->getState())) return Refuse(TWCC_SEQERROR);
    if (!record) return Refuse(TWCC_BADVALUE);
    return TWRC_SUCCESS;
}

short CTWAINDS_Vondra::getInquiry(void* data) { return Forward(this, kInquiry, data); }
short CTWAINDS_Vondra::getExtInquiry2(void* data) { return Forward(this, kInquiry2, data); }
short CTWAINDS_Vondra::getExtHwStatus(tagTW_EXT_HWSTATUS* s) { return Forward(this, kHwStatus, s); }
short CTWAINDS_Vondra::getExtHwStatus2(tagTW_EXT_HWSTATUS2* s) { return Forward(this, kHwStatus2, s); }
short CTWAINDS_Vondra::getExtExistingstate(tagTW_EXT_EXISTINGSTATE* s) { return Forward(this, kExistingState, s); }
short CTWAINDS_Vondra::getExtConsumablecounter(tagTW_EXT_CONSUMABLECOUNTER* c) {
    return Forward(this, kConsumable, c);
}
short CTWAINDS_Vondra::setExtResetcount(tagTW_EXT_RESETCOUNT* r) { return Forward(this, kResetCount, r); }
short CTWAINDS_Vondra::getExtCurrentstatus(void* s) { return Forward(this, kCurrentStatus, s); }
short CTWAINDS_Vondra::getExtDiagnose(void* d) { return Forward(this, kDiagnose, d); }

// The last DAT_EXT_STATUS the engine fetched after a device error (zeros
// while none happened); scanctl is not asked.
short CTWAINDS_Vondra::getExtStatus(tagTW_EXT_STATUS* status) {
    twsource::outputStCyclicLog(1048);
    short rc = EngineFieldsCheck(this, status);
    if (rc == TWRC_SUCCESS) {
        status->ErrorCode = m_ScanEngine ? m_ScanEngine->extStatus.ErrorCode : 0;
        status->AddInfo = m_ScanEngine ? m_ScanEngine->extStatus.AddInfo : 0;
    }
    twsource::outputEdCyclicLog(1049, rc);
    return rc;
}

short CTWAINDS_Vondra::getExtStatus2(tagTW_EXT_STATUS2* status) {
    twsource::outputStCyclicLog(1050);
    short rc = EngineFieldsCheck(this, status);
    if (rc == TWRC_SUCCESS) {
        const tagTW_EXT_STATUS2 none{0, 0, 0};
        const tagTW_EXT_STATUS2& kept = m_ScanEngine ? m_ScanEngine->extStatus2 : none;
        status->ErrorCode = kept.ErrorCode;
        status->AddInfo = kept.AddInfo;
        status->HWCode = kept.HWCode;
    }
    twsource::outputEdCyclicLog(1051, rc);
    return rc;
}

// ErrorCode and ErrorCodeClassic of the engine's last internal error;
// Extend keeps what the application passed.
short CTWAINDS_Vondra::getExtInternalerror(tagTW_EXT_INTERNALERROR* error) {
    twsource::outputStCyclicLog(1062);
    short rc = EngineFieldsCheck(this, error);
    if (rc == TWRC_SUCCESS) {
        TW_UINT16 kept[2] = {0, 0};
        if (m_ScanEngine) std::memcpy(kept, m_ScanEngine->internalError, sizeof kept);
        error->ErrorCode = kept[0];
        error->ErrorCodeClassic = kept[1];
    }
    twsource::outputEdCyclicLog(1063, rc);
    return rc;
}

// scanctl's endorser record, overlaid with the fields the source owns.
static short GetEndorser(CTWAINDS_Vondra* ds, const EndorserRow& row, void* record) {
    twsource::outputStCyclicLog(row.getStart);
    short rc = TWRC_SUCCESS;
    auto fail = [&](short result) {
        twsource::outputEdCyclicLog(row.getFail, result);
        twsource::outputEdCyclicLog(row.getEnd, result);
        return result;
    };
    if (!InStates47(ds->getState())) return fail(Refuse(TWCC_SEQERROR));
    if (!record) return fail(Refuse(TWCC_BADVALUE));
    CScanctlBridge* bridge = ds->getBridge();
    if (!bridge) return fail(Refuse(TWCC_BUMMER));
    rc = static_cast<short>(bridge->CallDSEntry(DG_CONTROL, row.dat, MSG_GET, record));
    if (rc != TWRC_SUCCESS) {
        const TW_UINT16 cc = bridge->GetLastConditionCode(nullptr);
        twsource::setConditionCode(static_cast<short>(cc));
        if (GetMessageLevel() == 2)
            ds->displayErrMsg(kClassScanctl, (rc << 16) | cc, row.getScanctlLocation, kMsgScanctlComm);
        return fail(rc);
    }
    rc = ds->EndorserCapsToDat(row.dat, record);
    if (rc != TWRC_SUCCESS) {
        const short cc = twsource::getConditionCode();
        if (GetMessageLevel() == 2)
            ds->displayErrMsg(kClassSource, (rc << 16) | static_cast<TW_UINT16>(cc), row.getOverlayLocation,
                              kMsgEndorserOverlay);
        twsource::setConditionCode(TWCC_BUMMER);
        return fail(rc);
    }
    twsource::outputEdCyclicLog(row.getEnd, 0);
    return TWRC_SUCCESS;
}

// Checks the record, gives it to scanctl and stores it in the source's
// capabilities. scanctl's TWRC_CHECKSTATUS (it changed the record) still
// stores the record and reaches the application.
static short SetEndorser(CTWAINDS_Vondra* ds, const EndorserRow& row, void* record) {
    twsource::outputStCyclicLog(row.setStart);
    auto fail = [&](short result) {
        twsource::outputEdCyclicLog(row.setFail, result);
        twsource::outputEdCyclicLog(row.setEnd, result);
        return result;
    };
    // Models that can print while pages are fed accept the record in states
    // 4-7 when synchronous ejection is on; every other case in state 4 only.
    const TW_UINT16 id = CTWAINDS_Vondra::m_ScannerID;
    bool anyState = false;
    if (id == 17 || (id >= 36 && id <= 39)) {
        uint32_t ejection = 0;
        if (!ds->getCurrentCapValue(CAP_EXT_SYNCHRONOUSEJECTION, CALLMODE_GUI, &ejection)) {
            ejection = 0;
            twsource::setConditionCode(TWCC_SUCCESS);
        }
        anyState = ejection == 2;
    }
    const DS_State state = ds->getState();
    if (anyState ? !InStates47(state) : state != DS_STATE_OPEN) return fail(Refuse(TWCC_SEQERROR));
    if (!record) return fail(Refuse(TWCC_BADVALUE));

    short rc = ds->EndorserDatErrChk(row.dat, record);
    if (rc != TWRC_SUCCESS) {
        twsource::setConditionCode(TWCC_BADVALUE);
        return fail(rc);
    }

    CScanctlBridge* bridge = ds->getBridge();
    if (!bridge) return fail(Refuse(TWCC_BUMMER));
    rc = static_cast<short>(bridge->CallDSEntry(DG_CONTROL, row.dat, MSG_SET, record));
    if (rc != TWRC_SUCCESS) {
        const TW_UINT16 cc = bridge->GetLastConditionCode(nullptr);
        twsource::setConditionCode(static_cast<short>(cc));
        if (CScanEngine* engine = ds->getScanEngine()) engine->FetchExtendedStatus();
        if (rc != TWRC_CHECKSTATUS) {
            if (GetMessageLevel() == 2)
                ds->displayErrMsg(kClassScanctl, (rc << 16) | cc, row.setScanctlLocation, kMsgScanctlComm);
            return fail(rc);
        }
    }
    const short stored = ds->EndorserDatToCaps(row.dat, record);
    if (stored != TWRC_SUCCESS) {
        const short cc = twsource::getConditionCode();
        if (GetMessageLevel() == 2)
            ds->displayErrMsg(kClassSource, (stored << 16) | static_cast<TW_UINT16>(cc), row.setStoreLocation,
                              kMsgEndorserStore);
        twsource::setConditionCode(TWCC_BUMMER);
        return fail(stored);
    }
    twsource::outputEdCyclicLog(row.setEnd, rc);
    return rc;
}

short CTWAINDS_Vondra::getExtEndorser(void* r) { return GetEndorser(this, kEndorser, r); }
short CTWAINDS_Vondra::getExtEndorser32(void* r) { return GetEndorser(this, kEndorser32, r); }
short CTWAINDS_Vondra::setExtEndorser(void* r) { return SetEndorser(this, kEndorser, r); }
short CTWAINDS_Vondra::setExtEndorser32(void* r) { return SetEndorser(this, kEndorser32, r); }

// Routes a vendor DAT of the dispatcher to its worker.
short CTWAINDS_Vondra::getVendorData(TW_UINT16 DAT, TW_UINT16 MSG, void* pData) {
    switch (DAT) {
    case DAT_INQUIRY: return getInquiry(pData);
    case DAT_EXT_INQUIRY2: return getExtInquiry2(pData);
    case DAT_EXT_STATUS: return getExtStatus(static_cast<tagTW_EXT_STATUS*>(pData));
    case DAT_EXT_STATUS2: return getExtStatus2(static_cast<tagTW_EXT_STATUS2*>(pData));
    case DAT_EXT_HWSTATUS: return getExtHwStatus(static_cast<tagTW_EXT_HWSTATUS*>(pData));
    case DAT_EXT_HWSTATUS2: return getExtHwStatus2(static_cast<tagTW_EXT_HWSTATUS2*>(pData));
    case DAT_EXT_EXISTINGSTATE: return getExtExistingstate(static_cast<tagTW_EXT_EXISTINGSTATE*>(pData));
    case DAT_EXT_CONSUMABLECOUNTER:
        return getExtConsumablecounter(static_cast<tagTW_EXT_CONSUMABLECOUNTER*>(pData));
    case DAT_EXT_RESETCOUNT: return setExtResetcount(static_cast<tagTW_EXT_RESETCOUNT*>(pData));
    case DAT_EXT_INTERNALERROR: return getExtInternalerror(static_cast<tagTW_EXT_INTERNALERROR*>(pData));
    case DAT_EXT_ENDORSER: return MSG == MSG_SET ? setExtEndorser(pData) : getExtEndorser(pData);
    case DAT_EXT_ENDORSER32: return MSG == MSG_SET ? setExtEndorser32(pData) : getExtEndorser32(pData);
    case DAT_EXT_CURRENTSTATUS: return getExtCurrentstatus(pData);
    case DAT_EXT_DIAGNOSE: return getExtDiagnose(pData);
    default: return refuse(TWCC_BADPROTOCOL);
    }
}

// ---- custom DS data ----

// The custom-data workers answer in state 4 only; elsewhere a box at message
// level 2 and TWCC_SEQERROR.
static bool CustomDataState(CTWAINDS_Vondra* ds, int location) {
    if (ds->getState() == DS_STATE_OPEN) return true;
    if (GetMessageLevel() == 2)
        ds->displayErrMsg(kClassState, static_cast<int>(kMsgCustomDataSequence), location, kMsgCustomDataSequence);
    twsource::setConditionCode(TWCC_SEQERROR);
    return false;
}

// The current setting document in DSM memory owned by the application.
short CTWAINDS_Vondra::GetCustomDSData(TW_CUSTOMDSDATA* data) {
    twsource::outputStCyclicLog(1038);
    auto done = [](short rc) {
        twsource::outputEdCyclicLog(1039, rc);
        return rc;
    };
    if (!CustomDataState(this, 0x8194D)) return done(TWRC_FAILURE);
    if (!data) return done(Refuse(TWCC_BADVALUE));

    TempFile temp{plat::GetTempFileName(plat::GetTempPath(), kTempPrefix)};
    if (temp.path.empty()) return done(Refuse(FileErrorCode()));
    int warning = 0;
    if (const uint32_t err = GetCustomDSDataFromFile(this, temp.path.c_str(), &warning); err != 0)
        return done(Refuse(static_cast<TW_UINT16>(Win32ErrorToConditionCode(err))));

    std::FILE* f = std::fopen(temp.path.c_str(), "rb");
    if (!f) return done(Refuse(FileErrorCode()));
    TW_UINT16 cc = TWCC_SUCCESS;
    long size = -1;
    if (std::fseek(f, 0, SEEK_END) != 0 || (size = std::ftell(f)) < 0 || std::fseek(f, 0, SEEK_SET) != 0)
        cc = FileErrorCode();
    TW_HANDLE handle = nullptr;
    if (cc == TWCC_SUCCESS) {
        handle = _DSM_Alloc(static_cast<TW_UINT32>(size));
        void* bytes = handle ? _DSM_LockMemory(handle) : nullptr;
        if (!bytes) {
            cc = TWCC_LOWMEMORY;
        } else {
            if (std::fread(bytes, 1, static_cast<size_t>(size), f) != static_cast<size_t>(size)) cc = FileErrorCode();
            _DSM_UnlockMemory(handle);
        }
    }
    std::fclose(f);
    if (cc != TWCC_SUCCESS) {
        if (handle) _DSM_Free(handle);
        data->hData = nullptr;
        return done(Refuse(cc));
    }
    data->InfoLength = static_cast<TW_UINT32>(size);
    data->hData = handle;
    return done(TWRC_SUCCESS);
}

// Applies the application's setting document; the application keeps its memory.
short CTWAINDS_Vondra::SetCustomDSData(TW_CUSTOMDSDATA* data) {
    twsource::outputStCyclicLog(1040);
    auto done = [](short rc) {
        twsource::outputEdCyclicLog(1041, rc);
        return rc;
    };
    if (!CustomDataState(this, 0x819BD)) return done(TWRC_FAILURE);

    // The SDK's virtual duplex on model 16 keeps the settings as they are.
    if (m_ScannerID == 16 && std::strncmp(getApp()->ProductName, kSdkProduct, sizeof(TW_STR32)) == 0) {
        uint32_t virtualDuplex = 0;
        if (!getCurrentCapValue(CAP_EXT_VIRTUALDUPLEX, CALLMODE_GUI, &virtualDuplex))
            return done(Refuse(TWCC_BUMMER));
        if (virtualDuplex == 1) return done(TWRC_SUCCESS);
    }
    // The length the application declares must fit in its block.
    if (!data || !data->hData || data->InfoLength == 0 || !DsmBlockHolds(data->hData, data->InfoLength))
        return done(Refuse(TWCC_BADVALUE));
    const void* bytes = _DSM_LockMemory(data->hData);
    if (!bytes) return done(Refuse(TWCC_LOWMEMORY));

    short rc = TWRC_SUCCESS;
    {
        TempFile temp{plat::GetTempFileName(plat::GetTempPath(), kTempPrefix)};
        std::FILE* f = temp.path.empty() ? nullptr : std::fopen(temp.path.c_str(), "wb");
        bool written = f && std::fwrite(bytes, 1, data->InfoLength, f) == data->InfoLength;
        if (f && std::fclose(f) != 0) written = false;
        if (!written) {
            rc = Refuse(FileErrorCode());
        } else {
            int warning = 0;
            if (const uint32_t err = SetCustomDSDataFromFile(this, temp.path.c_str(), &warning); err != 0)
                rc = Refuse(static_cast<TW_UINT16>(Win32ErrorToConditionCode(err)));
        }
    }
    _DSM_UnlockMemory(data->hData);
    return done(rc);
}
