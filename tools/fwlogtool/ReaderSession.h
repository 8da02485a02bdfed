// The exchange every device reader shares: the scanner opened and locked for
// one reader call, diagnostic names and parameters composed in the command
// buffer, trace lines before every send and receive.
#pragma once

#include "tools/fwlogtool/Commands.h"
#include "tools/fwlogtool/DeviceAccess.h"
#include "tools/fwlogtool/Readers.h"
#include "tools/fwlogtool/TraceLog.h"

#include "platform/sti/Sti.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace fwlogtool {

// One reader's hold on its scanner: created and locked on Open, unlocked
// and released when it ends.
class ReaderSession {
public:
    explicit ReaderSession(const char* reader) : reader_(reader) {}
    ~ReaderSession() { Close(); }

    // -10 after its trace line when the scanner cannot be opened or locked.
    int Open(int index) {
        plat::IStillImage* sti = StillImage();
        if (!sti || index < 0 || index >= kMaxScanners ||
            sti->CreateDevice(ScannerTable().rows[index].deviceName, plat::STI_DEVICE_CREATE_BOTH, &device_, nullptr) < 0 ||
            !device_) {
            device_ = nullptr;
            AppendTrace(",,,Scanner not found.(Return Code = -10)\r\n");
            return -10;
        }
        if (device_->LockDevice(1000) < 0) {
            device_->Release();
            device_ = nullptr;
            AppendTrace(",,,Scanner not Lock Device.(Return Code = -10)\r\n");
            return -10;
        }
        locked_ = true;
        SetCurrentDevice(device_);
        return 1;
    }

    void Close() {
        if (!device_) return;
        if (locked_) device_->UnLockDevice();
        device_->Release();
        device_ = nullptr;
        locked_ = false;
        SetCurrentDevice(nullptr);
    }

    // Composes name and parameters in the command buffer and sends them:
    // 1, or -3 after the SRB line went to the trace.
    int Send(const char* name, const std::uint8_t* parameters, std::uint32_t count, const std::string& extra = {}) {
        std::memset(DiagCommandBuffer(), 0, kDiagCommandBufferSize);
        std::uint32_t length = 0;
        if (name) {
            std::memcpy(DiagCommandBuffer(), name, 16);
            length = 16;
        }
        if (count) std::memcpy(DiagCommandBuffer() + length, parameters, count);
        length += count;
        AppendTrace(",," + reader_ + ",SendDiagnostic,(" + Label(name) + ")" + extra + "\r\n");
        if (SendDiagnostic(DiagCommandBuffer(), length)) return 1;
        return Fail(-3);
    }

    // Zeroes and receives the answer: 1, or -13 after the SRB line.
    int Receive(const char* name, std::uint8_t* answer, std::uint32_t length) {
        return ReceiveLabeled(Label(name), answer, length, length);
    }
    // Zeroes zeroed bytes of answer, receives length bytes under a label of
    // the caller's: 1, or -13 after the SRB line.
    int ReceiveLabeled(const std::string& label, std::uint8_t* answer, std::uint32_t length, std::uint32_t zeroed) {
        std::memset(answer, 0, zeroed > length ? zeroed : length);
        char size[32];
        std::snprintf(size, sizeof size, ",Size=0x%X", length);
        AppendTrace(",," + reader_ + ",ReceiveDiagnostic,(" + label + ")" + size + "\r\n");
        if (ReceiveDiagnostic(answer, length)) return 1;
        return Fail(-13);
    }
    // Sends a parameter list composed by the caller in the command buffer.
    int SendComposed(const std::string& line, std::uint32_t length) {
        AppendTrace(",," + reader_ + ",SendDiagnostic,(" + line + "\r\n");
        if (SendDiagnostic(DiagCommandBuffer(), length)) return 1;
        return Fail(-3);
    }
    // Ends the session with a line of the caller's (no SRB text): code.
    int FailWith(int code, const std::string& line) {
        Close();
        AppendTrace(line);
        return code;
    }

    void SetLabel(const char* label) { unnamedLabel_ = label; }
    void SetTraceName(const char* name) { reader_ = name; }

private:
    int Fail(int code) {
        Close();
        AppendTrace(LastSrbError());
        return code;
    }
    std::string Label(const char* name) const {
        if (!name) return unnamedLabel_;
        std::string label(name, 16);
        for (char& c : label)
            if (c == ',') c = '_';
        return label;
    }

    std::string reader_;
    std::string unnamedLabel_;
    plat::IStiDevice* device_ = nullptr;
    bool locked_ = false;
};


}  // namespace fwlogtool
