// DG_CONTROL/DAT_SETUPMEMXFER and DAT_SETUPFILEXFER.
#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/dialogs/Dialogs.h"
#include "vazazu/scanctl/params/FeaturePredicates.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/ModelTable.h"
#include "vazazu/scanctl/params/ReadDepth.h"

#include "platform/twain/Twain.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

// Answers the two setup calls that come before a transfer: the buffer sizes for memory transfers,
// cut down to the device's read block, and the name and format for file transfers. Both refuse
// states outside 4 to 6 and report failures through TransferSetupFail, which sets the condition
// code and shows the message. The file setup is one shared record, read and changed under its
// lock, and a refused MSG_SET can still alter it.
constexpr uint32_t kSetupMemFault = 38;
constexpr uint32_t kSetupFileFault = 37;
// The stored memory-transfer sizes (minimum, maximum, preferred).
constexpr TW_SETUPMEMXFER kStoredSizes = {0x8000, 0x100000, 0x40000};

TW_UINT16 TransferSetupFail(uint32_t fault, TW_UINT16 cc) {
    DsStatus.ConditionCode = cc;
    ShowMessageById(fault, cc);
    return TWRC_FAILURE;
}

// The device's read block for a read bit depth (escape 3); 0 when unknown.
DWORD DeviceReadBlock(WORD depth) {
    BYTE record[8] = {};
    // The depth goes into the first two bytes of the record and the block size is taken from the
    // last four, so the order of these copies around the escape matters.
    std::memcpy(record, &depth, 2);
    // Without an open device no escape is sent; the 0 makes DatSetupMemXfer keep the stored sizes.
    if (!DeviceHandle || supportlib::SC_Escape(3, record, DeviceHandle) != 0) return 0;
    DWORD size = 0;
    std::memcpy(&size, record + 4, 4);
    return size;
}

// Whether a file of that name can be created (or, for multi-page TIFF,
// opened for update); the trial file is removed again when it was made.
bool CanCreate(const char* name, TW_UINT16 format) {
    std::error_code ec;
    const bool existed = std::filesystem::exists(name, ec);
    if (format == TWFF_TIFFMULTI && existed) {
        std::FILE* f = std::fopen(name, "r+b");
        if (f == nullptr) return false;
        std::fclose(f);
        return true;
    }
    // An existing file is opened with r+b because wb would empty it during a mere trial.
    std::FILE* f = std::fopen(name, existed ? "r+b" : "wb");
    if (f == nullptr) return false;
    std::fclose(f);
    if (!existed) std::filesystem::remove(name, ec);
    return true;
}

}  // namespace

WORD DatSetupMemXfer(TripletRecord& t) {
    if (DsState < 4 || DsState > 6) return TransferSetupFail(kSetupMemFault, TWCC_SEQERROR);
    if (t.MSG != MSG_GET && t.MSG != MSG_GETCURRENT && t.MSG != MSG_GETDEFAULT)
        return TransferSetupFail(kSetupMemFault, TWCC_BADPROTOCOL);
    auto* s = static_cast<TW_SETUPMEMXFER*>(t.data);
    if (s == nullptr) return TransferSetupFail(kSetupMemFault, TWCC_BADVALUE);
    *s = kStoredSizes;
    // This model kind gets fixed sizes, and the device is not asked for its block.
    if (model::ModelKind() == 16) {
        *s = TW_SETUPMEMXFER{0x8000, 0x10000, 0x10000};
    } else {
        const WORD depth = GetReadBitDepth(WorkingParamEx, nullptr, 1, WorkingParam);
        const DWORD block = DeviceReadBlock(depth);
        if (block != 0) {
            // All three sizes get the same ceiling, so minimum, preferred and maximum stay in
            // order. A block of 0x20000 leaves the minimum at 0x8000 and lowers the other two; a
            // block of 0x4000 becomes all three.
            s->MinBufSize = std::min(s->MinBufSize, block);
            s->MaxBufSize = std::min(s->MaxBufSize, block);
            s->Preferred = std::min(s->Preferred, block);
        }
    }
    DsStatus.ConditionCode = TWCC_SUCCESS;
    return TWRC_SUCCESS;
}

WORD DatSetupFileXfer(TripletRecord& t) {
    DsStatus.ConditionCode = TWCC_SUCCESS;
    if (DsState < 4 || DsState > 6) return TransferSetupFail(kSetupFileFault, TWCC_SEQERROR);
    auto* s = static_cast<TW_SETUPFILEXFER*>(t.data);
    if (s == nullptr) return TransferSetupFail(kSetupFileFault, TWCC_BADVALUE);
    // Taken after the early returns. From here each case must leave by break, since a return
    // inside the switch would skip LeaveFileSetupLock.
    EnterFileSetupLock();
    TW_SETUPFILEXFER& current = CurrentFileSetup();
    const TW_SETUPFILEXFER& defaults = DefaultFileSetup();
    TW_UINT16 rc = TWRC_SUCCESS;
    switch (t.MSG) {
    case MSG_GET: *s = current; break;
    case MSG_GETDEFAULT:
        *s = TW_SETUPFILEXFER{};
        // Only name and format are copied, so VRefNum is answered as zero.
        std::memcpy(s->FileName, defaults.FileName, sizeof s->FileName);
        s->Format = defaults.Format;
        break;
    case MSG_RESET:
        current = defaults;
        *s = current;
        SetFileSetupDone(true);
        break;
    case MSG_SET: {
        if (!IsSupportDllBound()) {
            rc = TransferSetupFail(kSetupFileFault, TWCC_SEQERROR);
            break;
        }
        // The extra zeroed byte ends the string even when the application fills the whole FileName
        // field without a terminator.
        char name[sizeof s->FileName + 1] = {};
        std::memcpy(name, s->FileName, sizeof s->FileName);
        const TW_UINT16 f = s->Format;
        const bool formatKnown = f == TWFF_TIFF || f == TWFF_BMP || f == TWFF_JFIF || f == TWFF_TIFFMULTI;
        if (name[0] == '\0' || !formatKnown) {
            // An empty name or unknown format puts the default name and format back, but VRefNum
            // keeps its value.
            std::memcpy(current.FileName, defaults.FileName, sizeof current.FileName);
            current.Format = defaults.Format;
            rc = TransferSetupFail(kSetupFileFault, TWCC_BADVALUE);
        } else if (supportlib::CAP_CheckItemExist(ICAP_IMAGEFILEFORMAT, &f, nullptr) == 0) {
            // A known format that the capability does not offer resets the format alone; the name
            // set earlier stays.
            current.Format = defaults.Format;
            rc = TransferSetupFail(kSetupFileFault, TWCC_BADVALUE);
        } else if (!CanCreate(name, f)) {
            // When the trial fails, the whole record is replaced by a BMP setup named TWAIN.TMP,
            // and the call still answers failure.
            current = TW_SETUPFILEXFER{};
            std::strcpy(current.FileName, "TWAIN.TMP");
            current.Format = TWFF_BMP;
            rc = TransferSetupFail(kSetupFileFault, TWCC_BADVALUE);
        } else {
            std::memcpy(current.FileName, s->FileName, sizeof current.FileName);
            current.Format = f;
            current.VRefNum = s->VRefNum;
            if (f == TWFF_JFIF) {
                // A JFIF file holds JPEG data, so the compression capability is moved along with
                // the format; the other formats leave it alone here.
                const WORD jpeg = TWCP_JPEG;
                supportlib::CAP_SetUpdatingData(ICAP_COMPRESSION, &jpeg);
            }
            SetFileSetupDone(true);
        }
        break;
    }
    default: rc = TransferSetupFail(kSetupFileFault, TWCC_BADPROTOCOL); break;
    }
    LeaveFileSetupLock();
    return rc;
}
