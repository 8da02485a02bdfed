// Factory and default settings of the image, the imprinter ink-life clear
// and the notice to the scanner-manager agent after a settings write.
#include "panel/panelapp/DevSetCtrl.h"
#include "panel/panelapp/DevSetImage.h"
#include "panel/panelapp/DeviceIdentity.h"
#include "panel/panelapp/LaterParts.h"
#include "panel/panelapp/MainFrame.h"

#include "panel/devaccess/DevAccess.h"

#include "platform/aspi/Aspi.h"
#include "platform/window/Window.h"

#include <cstring>

namespace {

// Ends the exclusive bracket on every return.
struct Exclusive {
    explicit Exclusive(uint16_t h) : handle(h), started(rztwc_StartDeviceExclusive(h) != 0) {}
    ~Exclusive() { rztwc_EndDeviceExclusive(handle); }
    uint16_t handle;
    bool started;
};

// One SEND DIAGNOSTIC with 16 bytes of parameter data; true when completed.
bool SendDiagnostic16(uint16_t handle, const char* text16) {
    uint8_t data[16];
    std::memcpy(data, text16, 16);
    plat::aspi::SRB_ExecSCSICmd srb{};
    srb.SRB_Cmd = plat::aspi::SC_EXEC_SCSI_CMD;
    srb.SRB_Flags = plat::aspi::SRB_DIR_OUT;
    srb.SRB_BufLen = 16;
    srb.SRB_BufPointer = data;
    srb.SRB_SenseLen = 14;
    srb.SRB_CDBLen = 6;
    const uint8_t cdb[6] = {0x1D, 0x00, 0x00, 0x00, 0x10, 0x00};
    std::memcpy(srb.CDBByte, cdb, sizeof cdb);
    rztwc_SendASPI32Command(handle, &srb);
    return srb.SRB_Status == plat::aspi::SS_COMP;
}

}  // namespace

inline constexpr uint32_t kAgentNoticeTag = 0x58515043;

int SetEepromLockByte(uint16_t handle) {
    uint8_t buffer[kDevSetImageSize] = {};
    Exclusive bracket(handle);
    if (!bracket.started) return 0;
    const uint8_t one = 0x01;
    if (!rztwc_WriteEEPROM(handle, &one, 1, 181)) return 0;
    if (!rztwc_GetEEPROM(handle, buffer, kDevSetImageSize)) return 0;
    buffer[181] &= 0xFE;
    if (!rztwc_WriteEEPROM(handle, &buffer[181], 1, 181)) return 0;
    std::memcpy(DevSetImage::Data(), buffer, kDevSetImageSize);
    LayoutBMask().MarkLayoutBSettings();
    return 1;
}

int CDevSetCtrl::LoadFactoryDefaults(uint16_t handle) {
    uint8_t buffer[kDevSetImageSize] = {};
    Exclusive bracket(handle);
    if (!bracket.started || !rztwc_GetDefaultEEPROM(handle, buffer, kDevSetImageSize, 0)) return 0;
    const uint8_t* image = DevSetImage::Data();
    buffer[202] &= static_cast<uint8_t>(~0x08);
    // The counters stay the scanner's own, not the factory's.
    buffer[48] = image[48];
    buffer[49] = static_cast<uint8_t>(image[49] & 0x7F);
    std::memcpy(DevSetImage::Data(), buffer, kDevSetImageSize);
    LayoutBMask().MarkLayoutBSettings();
    return 1;
}

void CDevSetCtrl::ApplyDefaultValues(uint16_t) {
    struct Row {
        int byte;
        uint8_t cleared;  // bits set to 0
    };
    static constexpr Row kDefaults[] = {
        {216, 0xFF}, {217, 0xFF}, {211, 0x77}, {210, 0x02}, {182, 0x80}, {207, 0x1F}, {161, 0xF0},
        {180, 0x02}, {162, 0x87}, {184, 0xFF}, {185, 0xFF}, {194, 0xFF}, {79, 0xFF},
    };
    uint8_t* image = DevSetImage::Data();
    for (const Row& r : kDefaults) {
        image[r.byte] &= static_cast<uint8_t>(~r.cleared);
        DevSetImage::MarkField(DevSetPath::kGenerationA1, r.byte, r.cleared);
        DevSetImage::MarkField(DevSetPath::kGenerationA2, r.byte, r.cleared);
    }
}

int SendClearInkLife(uint16_t handle, int imprinter) {
    const char* clear = imprinter == 1 ? "CLEAR INK-LIFE 1" : imprinter == 2 ? "CLEAR INK-LIFE 2" : "CLEAR INK-LIFE  ";
    const char* get = imprinter == 1 ? "GET IMP-LIFE 1  " : imprinter == 2 ? "GET IMP-LIFE 2  " : "GET IMP-LIFE    ";
    if (!SendDiagnostic16(handle, clear)) return 0;
    return SendDiagnostic16(handle, get) ? 1 : 0;
}

void NotifyAgentOfSettingChange(QWidget* mainWindow) {
    plat::HWND agent = plat::FindWindow(nullptr, AgentWindowTitle);
    if (!agent) return;
    uint8_t record[80] = {};
    const std::string product = CurrentProductName().substr(0, 15);
    std::memcpy(record, product.data(), product.size());
    for (int i = 0; i < 4; ++i) record[16 + i] = static_cast<uint8_t>(kAgentNoticeTag >> (8 * i));
    record[20] = 1;
    const plat::COPYDATASTRUCT data{kAgentNoticeTag, sizeof record, record};
    // The main window's handle goes with the record. The agent answers at
    // once; the bound keeps a hung agent from holding the panel.
    auto* frame = dynamic_cast<CMainFrame*>(mainWindow);
    const auto from = static_cast<plat::HWND>(frame ? frame->MessageWindow() : nullptr);
    plat::SendCopyDataTimeout(agent, from, data, 5000, nullptr);
}
