// The ASPI for Win32 request-block interface: the records, command codes,
// status values and flags that an ASPI library and its callers share, and
// the two entry points every ASPI library exports. Records hold pointers and
// stay inside one process, so their offsets after a pointer are those of
// this platform; callers copy sizeof() of a record, never a fixed count.
#pragma once

#include "platform/base/Types.h"

namespace plat::aspi {

// Request codes (SRB_Cmd).
inline constexpr BYTE SC_HA_INQUIRY = 0x00;
inline constexpr BYTE SC_GET_DEV_TYPE = 0x01;
inline constexpr BYTE SC_EXEC_SCSI_CMD = 0x02;
inline constexpr BYTE SC_ABORT_SRB = 0x03;
inline constexpr BYTE SC_RESET_DEV = 0x04;
inline constexpr BYTE SC_RESCAN_SCSI_BUS = 0x07;  // the block is an SRB_Header

// Request status (SRB_Status).
inline constexpr BYTE SS_PENDING = 0x00;
inline constexpr BYTE SS_COMP = 0x01;
inline constexpr BYTE SS_ABORTED = 0x02;
inline constexpr BYTE SS_ERR = 0x04;
inline constexpr BYTE SS_INVALID_CMD = 0x80;
inline constexpr BYTE SS_INVALID_HA = 0x81;
inline constexpr BYTE SS_NO_DEVICE = 0x82;
inline constexpr BYTE SS_INVALID_SRB = 0xE0;
inline constexpr BYTE SS_FAILED_INIT = 0xE4;
inline constexpr BYTE SS_BUFFER_TO_BIG = 0xE6;
inline constexpr BYTE SS_NO_ASPI = 0xE8;

// Request flags (SRB_Flags).
inline constexpr BYTE SRB_POSTING = 0x01;
inline constexpr BYTE SRB_ENABLE_RESIDUAL_COUNT = 0x04;
inline constexpr BYTE SRB_DIR_IN = 0x08;
inline constexpr BYTE SRB_DIR_OUT = 0x10;
inline constexpr BYTE SRB_EVENT_NOTIFY = 0x40;

// Host adapter status (SRB_HaStat).
inline constexpr BYTE HASTAT_OK = 0x00;
inline constexpr BYTE HASTAT_SEL_TO = 0x11;
inline constexpr BYTE HASTAT_DO_DU = 0x12;
inline constexpr BYTE HASTAT_BUS_FREE = 0x13;
inline constexpr BYTE HASTAT_PHASE_ERR = 0x14;
inline constexpr BYTE HASTAT_TIMEOUT = 0x09;
inline constexpr BYTE HASTAT_COMMAND_TIMEOUT = 0x0B;

// Target status (SRB_TargStat).
inline constexpr BYTE STATUS_GOOD = 0x00;
inline constexpr BYTE STATUS_CHKCOND = 0x02;
inline constexpr BYTE STATUS_BUSY = 0x08;
inline constexpr BYTE STATUS_RESCONF = 0x18;

// Device types (SRB_DeviceType).
inline constexpr BYTE DTYPE_SCANNER = 0x06;
inline constexpr BYTE DTYPE_NOTPRESENT = 0x1F;

// Sense bytes the execute request carries.
inline constexpr int SENSE_LEN = 18;

// Host adapter inquiry (SC_HA_INQUIRY).
struct SRB_HAInquiry {
    BYTE SRB_Cmd;
    BYTE SRB_Status;
    BYTE SRB_HaId;
    BYTE SRB_Flags;
    DWORD SRB_Hdr_Rsvd;
    BYTE HA_Count;
    BYTE HA_SCSI_ID;
    BYTE HA_ManagerId[16];
    BYTE HA_Identifier[16];
    BYTE HA_Unique[16];
    WORD HA_Rsvd1;
};
static_assert(sizeof(SRB_HAInquiry) == 60);

// Device type of a target (SC_GET_DEV_TYPE).
struct SRB_GDEVBlock {
    BYTE SRB_Cmd;
    BYTE SRB_Status;
    BYTE SRB_HaId;
    BYTE SRB_Flags;
    DWORD SRB_Hdr_Rsvd;
    BYTE SRB_Target;
    BYTE SRB_Lun;
    BYTE SRB_DeviceType;
    BYTE SRB_Rsvd1;
};
static_assert(sizeof(SRB_GDEVBlock) == 12);

// One SCSI command (SC_EXEC_SCSI_CMD). SRB_PostProc is the event to set on
// completion when SRB_EVENT_NOTIFY is in the flags.
struct SRB_ExecSCSICmd {
    BYTE SRB_Cmd;
    BYTE SRB_Status;
    BYTE SRB_HaId;
    BYTE SRB_Flags;
    DWORD SRB_Hdr_Rsvd;
    BYTE SRB_Target;
    BYTE SRB_Lun;
    WORD SRB_Rsvd1;
    DWORD SRB_BufLen;
    BYTE* SRB_BufPointer;
    BYTE SRB_SenseLen;
    BYTE SRB_CDBLen;
    BYTE SRB_HaStat;
    BYTE SRB_TargStat;
    void* SRB_PostProc;
    void* SRB_Rsvd2;
    BYTE SRB_Rsvd3[16];
    BYTE CDBByte[16];
    BYTE SenseArea[SENSE_LEN + 2];
};

// Bus device reset of a target (SC_RESET_DEV).
struct SRB_BusDeviceReset {
    BYTE SRB_Cmd;
    BYTE SRB_Status;
    BYTE SRB_HaId;
    BYTE SRB_Flags;
    DWORD SRB_Hdr_Rsvd;
    BYTE SRB_Target;
    BYTE SRB_Lun;
    BYTE SRB_Rsvd1[12];
    BYTE SRB_HaStat;
    BYTE SRB_TargStat;
    void* SRB_PostProc;
    void* SRB_Rsvd2;
    BYTE SRB_Rsvd3[16];
    BYTE CDBByte[16];
};

// The head of every request.
struct SRB_Header {
    BYTE SRB_Cmd;
    BYTE SRB_Status;
    BYTE SRB_HaId;
    BYTE SRB_Flags;
    DWORD SRB_Hdr_Rsvd;
};

// The bytes of an execute request that commands fill and copy (this
// platform's size of the record); the bytes before the command bytes are the
// request's head as the command trace shows it.
inline constexpr size_t kExecRequestBytes = sizeof(SRB_ExecSCSICmd);
inline constexpr size_t kExecRequestHeadBytes = offsetof(SRB_ExecSCSICmd, CDBByte);
// A non-SCSI request as callers hand it over (the reset request).
inline constexpr size_t kOtherRequestBytes = sizeof(SRB_BusDeviceReset);

// The entry points: support information (high byte of the low word = status,
// low byte = host adapter count) and sending a request (returns its status).
using GetASPI32SupportInfoProc = DWORD (*)();
using SendASPI32CommandProc = DWORD (*)(void* request);

// Ordinals of the entry points of the system ASPI library.
inline constexpr WORD kOrdinalGetSupportInfo = 1;
inline constexpr WORD kOrdinalSendCommand = 2;

}  // namespace plat::aspi
