// The shell extension's still-image access: one context per page set holds
// the service instance, the open device, its information and the lock
// depth; requests pass to the model's mini driver as escapes under the
// device lock, and each step is traced to the still-image error log.
#pragma once

#include "platform/base/Types.h"

#include <cstddef>
#include <string>

namespace plat {
class IStillImage;
class IStiDevice;
struct STI_DEVICE_INFORMATIONW;
struct STI_DEVICE_STATUS;
}  // namespace plat

namespace shellext {

struct StiDeviceContext {
    StiDeviceContext();
    plat::IStillImage* instance;
    plat::IStiDevice* device;
    plat::STI_DEVICE_INFORMATIONW* deviceInfo;  // owned; freed with StiFreeBuffer
    int32_t lockDepth;
};

// The SCSI request of the extension's commands (type 2), 40 bytes, packed.
#pragma pack(push, 1)
struct ScsiRequest {
    DWORD size;        // 40
    DWORD type;        // kScsiRequestType
    WORD cdbLength;    // 6 or 10
    DWORD dataLength;
    BYTE* data;        // source of written data, target of read data
    BYTE* status;      // 26-byte status block (required)
    BYTE cdb[10];
};
#pragma pack(pop)
static_assert(sizeof(ScsiRequest) == 40);
inline constexpr DWORD kScsiRequestType = 2;
inline constexpr size_t kStatusBlockSize = 26;

// Directions of SendStiEscapeCommand.
inline constexpr int kDirectionIn = 1;
inline constexpr int kDirectionOut = 2;

// Trace kinds.
inline constexpr int kTraceInformation = 1;
inline constexpr int kTraceWarning = 2;
inline constexpr int kTraceError = 4;

// Room of the module's pass-through buffers.
inline constexpr size_t kMaxWriteData = 525008;
inline constexpr size_t kMaxReplyData = 525286;

// Operations: 1 success, 0 failure.
int CreateStiInstance(StiDeviceContext* c);
int QueryStiDeviceInfo(StiDeviceContext* c, const WCHAR* deviceName);
int GetStiDeviceInfo(StiDeviceContext* c, plat::STI_DEVICE_INFORMATIONW** info);
int CreateStiDevice(StiDeviceContext* c);
int LockStiDevice(StiDeviceContext* c);
int UnlockStiDevice(StiDeviceContext* c);
int GetStiDeviceStatus(StiDeviceContext* c, plat::STI_DEVICE_STATUS* status);
int SendStiEscapeCommand(StiDeviceContext* c, int direction, void* request, DWORD requestSize, void* data,
                         DWORD dataSize, DWORD* returned);
int SetDeviceEscapeFlag(StiDeviceContext* c, int flag);
int SetDeviceEscapeValue(StiDeviceContext* c, DWORD value);
void ReleaseStiDeviceObject(StiDeviceContext* c);
void ReleaseStiInstance(StiDeviceContext* c);
void CloseStiInstance(StiDeviceContext* c);
void CloseStiContext(StiDeviceContext* c);
void TraceToStiErrorLog(StiDeviceContext* c, int kind, const char* text);

// The TWAIN data source's folder: the Windows folder and "/twain_32/Kvrscan32/" (as the tree names it).
std::string GetTwainFolderPath();
// 1 when a TWAIN data source holds a scanner (its mutexes exist), else 0.
int IsScannerHeldByDriver();
// The second test of it: 1 when the mutex of a data-source copy in the
// folder exists.
int IsScannerHeldByCopiesIn(const std::string& folder);

}  // namespace shellext
