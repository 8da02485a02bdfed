// scanctl's ASPI transport.
#include "vazazu/scanctl/devices/AspiTransport.h"

#include "platform/aspi/Aspi.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Wait.h"
#include "platform/module/Module.h"

#include <cstring>

std::string& CAspi32::SystemLibraryName() {
    using namespace plat::aspi;
    static std::string name = "WNASPI32.DLL";
    return name;
}

std::string& CAspi32::AlternativeLibraryName() {
    using namespace plat::aspi;
    static std::string name = "HATASPI.DLL";
    return name;
}

CAspi32::CAspi32() {
    using namespace plat::aspi;
    plat::HMODULE module = plat::LoadLibraryA(SystemLibraryName().c_str());
    if (module) {
        getInfo_ = reinterpret_cast<void*>(plat::GetProcAddress(module, plat::MAKEINTRESOURCEA(kOrdinalGetSupportInfo)));
        send_ = reinterpret_cast<void*>(plat::GetProcAddress(module, plat::MAKEINTRESOURCEA(kOrdinalSendCommand)));
    } else if ((module = plat::LoadLibraryA(AlternativeLibraryName().c_str())) != nullptr) {
        getInfo_ = reinterpret_cast<void*>(plat::GetProcAddress(module, "GetASPI32SupportInfo"));
        send_ = reinterpret_cast<void*>(plat::GetProcAddress(module, "SendASPI32Command"));
    }
    module_ = module;
    if (!getInfo_ || !send_) {
        send_ = nullptr;
        return;
    }
    const DWORD info = reinterpret_cast<GetASPI32SupportInfoProc>(getInfo_)();
    ready_ = ((info >> 8) & 0xFF) == SS_COMP;
    adapters_ = static_cast<BYTE>(info & 0xFF);
}

CAspi32::~CAspi32() {
    using namespace plat::aspi;
    if (module_) plat::FreeLibrary(static_cast<plat::HMODULE>(module_));
}

bool CAspi32::CommandIn(BYTE adapter, BYTE target, BYTE lun, const BYTE* cdb, BYTE cdbLength, BYTE* data,
                        DWORD length, DWORD timeoutMs) {
    using namespace plat::aspi;
    if (!HasAdapter() || !cdb || cdbLength == 0 || cdbLength > 16 || (length && !data)) return false;
    SRB_ExecSCSICmd srb{};
    srb.SRB_Cmd = SC_EXEC_SCSI_CMD;
    srb.SRB_HaId = adapter;
    srb.SRB_Flags = SRB_DIR_IN | SRB_EVENT_NOTIFY;
    srb.SRB_Target = target;
    srb.SRB_Lun = lun;
    srb.SRB_BufLen = length;
    srb.SRB_BufPointer = data;
    srb.SRB_SenseLen = SENSE_LEN;
    srb.SRB_CDBLen = cdbLength;
    std::memcpy(srb.CDBByte, cdb, cdbLength);
    plat::HANDLE event = plat::CreateEvent(nullptr, 0, 0, nullptr);
    if (!event) return false;
    srb.SRB_PostProc = event;
    DWORD status = reinterpret_cast<SendASPI32CommandProc>(send_)(&srb);
    // A pending request is waited for, within the bound.
    if (status == SS_PENDING && plat::WaitForSingleObject(event, timeoutMs) != plat::WAIT_OBJECT_0) {
        plat::CloseHandle(event);
        return false;
    }
    status = __atomic_load_n(&srb.SRB_Status, __ATOMIC_ACQUIRE);
    plat::CloseHandle(event);
    return status == SS_COMP && srb.SRB_TargStat == STATUS_GOOD;
}
