#include "panel/devaccess/DeviceCommand.h"

#include "panel/devaccess/DevAccess.h"
#include "panel/devaccess/Scanners.h"

#include "platform/kernel/FileMapping.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Sync.h"

#include <algorithm>
#include <cstring>

namespace devaccess {

const CScanner* StartDeviceCommand(uint16_t handle, bool resetCode) {
    if (resetCode) App().keptError = kRztwcNoError;
    if (!EnsureAspiLayer()) return nullptr;
    const CScanner* r = ScannerOf(handle);
    if (!r) {
        Fail(kRztwcUnknownHandle);
        return nullptr;
    }
    SelectScanner(r->hostAdapterId, r->targetId);
    return r;
}

bool TurSent() {
    App().command.TestUnitReady();
    return !App().command.LastScopeRefused();
}

bool SendJudged(const void* block, uint32_t length, int bothEnds) {
    App().command.SendDiagnostic(block, length, bothEnds);
    return !App().command.LastScopeRefused() && CheckLastCommand();
}

bool ReceiveJudged(void* buffer, uint32_t length, int bothEnds) {
    App().command.ReceiveDiagnostic(buffer, length, bothEnds);
    return !App().command.LastScopeRefused() && CheckLastCommand();
}

void DebugMemoryCommuter(const void* data, uint32_t length) {
    plat::HANDLE mapping = plat::OpenFileMapping(plat::FILE_MAP_ALL_ACCESS, plat::FALSE, "Dummydevaccess");
    if (!mapping) return;
    void* view = plat::MapViewOfFile(mapping, plat::FILE_MAP_ALL_ACCESS, 0, 0, 0);
    if (view) {
        plat::HANDLE event = plat::OpenEvent(plat::EVENT_ALL_ACCESS, plat::FALSE, "TestEvent");
        const size_t room = plat::ViewRegionSize(view);
        if (data && length) std::memcpy(view, data, std::min<size_t>(length, room));
        if (event) {
            plat::SetEvent(event);
            plat::CloseHandle(event);
        }
        plat::UnmapViewOfFile(view);
    }
    plat::CloseHandle(mapping);
}

void MapSenseToStatus(const uint8_t (&sense)[18], uint8_t (&record)[8]) {
    std::memset(record, 0, sizeof record);
    const uint8_t key = sense[2] & 0x0F, a = sense[12], q = sense[13], s = sense[15];
    if (key != 0) {
        record[7] = static_cast<uint8_t>((a << 4) | q);
        return;
    }
    if (q & 0x02) record[2] |= 0x80;
    if (q & 0x01) record[3] |= 0x80;
    if (q & 0x80) record[3] |= 0x20;
    if (q & 0x10) record[4] |= 0x01;
    if (q & 0x20) record[4] |= 0x04;
    if (q & 0x04) record[4] |= 0x08;
    record[5] = s;
}

}  // namespace devaccess
