#include "tools/fwlogtool/render/Inquiry.h"

#include "tools/fwlogtool/MessageTables.h"
#include "tools/fwlogtool/OutputFiles.h"
#include "tools/fwlogtool/RunSettings.h"
#include "tools/fwlogtool/render/ResultText.h"

#include "platform/ui/MessageBox.h"

#include <cstdio>

namespace fwlogtool {

namespace inquiry_detail {

// The Kemlo model answers the standard inquiry data only.
constexpr const char* kStandardOnlyModel = "Kemlo";

void InquiryText(const char* model, const std::uint8_t* standard, std::size_t standardSize, const std::uint8_t* vital,
                 std::size_t vitalSize, const std::uint8_t* identification, std::size_t identificationSize,
                 std::string& text) {
    SectionHeader(text, model, "Inquiry Data(Standard)");
    text += kHexColumnHeader;
    AppendHexRows(text, standard, standardSize, 6, false);
    text += "\r\n";
    if (NameContains(model, kStandardOnlyModel) || standardSize < kStandardInquirySize) return;
    AppendSectionHeader(text, model, "Inquiry Data(VITAL)");
    text += kHexColumnHeader;
    AppendHexRows(text, vital, vitalSize, 9, false);
    text += "\r\n";
    if (!(standard[45] & 0x40) || vitalSize < kVitalProductSize) return;
    AppendSectionHeader(text, model, "Inquiry Data(VITAL:RadicalDeviceIdentification)");
    text += kHexColumnHeader;
    AppendHexRows(text, identification, identificationSize, 4, false);
    text += "\r\n";
}

}  // namespace inquiry_detail

void OutputInquiryData(const char* model, const std::uint8_t* standard, const std::uint8_t* vital,
                       const std::uint8_t* deviceIdentification, std::string& text) {
    using namespace inquiry_detail;
    if (RenderTextMode()) {
        InquiryText(model, standard, kStandardInquirySize, vital, kVitalProductSize, deviceIdentification,
                    kDeviceIdentificationSize, text);
        return;
    }
    char name[96];
    std::snprintf(name, sizeof name, "%s_Inquiry.bin", model);
    std::string full;
    // A file that cannot be made leaves the line all the same.
    CreateObjectFile(model, name, full);
    AppendToFile(full, standard, kStandardInquirySize);
    if (!NameContains(model, kStandardOnlyModel)) {
        AppendToFile(full, vital, kVitalProductSize);
        if (standard[45] & 0x40) AppendToFile(full, deviceIdentification, kDeviceIdentificationSize);
    }
    text.clear();
    AppendFormat(text, "Inquiry Data were output. (file name = %s)\r\n", name);
}

void RenderInquiryObject(const char* model, const std::uint8_t* data, std::size_t size, std::string& text) {
    using namespace inquiry_detail;
    static const std::uint8_t kZeros[kDeviceIdentificationSize] = {};
    const std::size_t standard = size < kStandardInquirySize ? size : kStandardInquirySize;
    const std::size_t vitalAt = kStandardInquirySize, idAt = kStandardInquirySize + kVitalProductSize;
    const std::size_t vital = size > vitalAt ? (size - vitalAt < kVitalProductSize ? size - vitalAt : kVitalProductSize) : 0;
    const bool emulates = size > 45 && (data[45] & 0x40);
    // Without the emulation bit the identification part is 64 zero bytes.
    const std::uint8_t* id = emulates ? data + (size > idAt ? idAt : 0) : kZeros;
    const std::size_t idSize = emulates ? (size > idAt ? size - idAt : 0) : kDeviceIdentificationSize;
    InquiryText(model, data, standard, data + vitalAt, vital, id,
                idSize < kDeviceIdentificationSize ? idSize : kDeviceIdentificationSize, text);
}

void ShowLogOutputError(int result) {
    using namespace inquiry_detail;
    LoadMessageText(kCaptionMessage);
    const RunSettings& s = Settings();
    if (!s.interactive) return;
    const plat::UINT style = plat::MB_OK | plat::MB_TOPMOST | plat::MB_SETFOREGROUND;
    if (result >= 1) {
        LoadMessageText2(s.forcedReleaseUsed ? 5031 : 5030);
        plat::MessageBoxA(nullptr, MessageBuffer2().c_str(), MessageBuffer1().c_str(), style | plat::MB_ICONINFORMATION);
        return;
    }
    std::string text;
    switch (result) {
        case -1000: text = "\r\nLog File Output error.\r\n"; break;
        case -3: case -10: case -13: case -20: case -30: text = s.lastErrorText; break;
        default:
            LoadMessageText2(5032);
            text = MessageBuffer2();
            AppendFormat(text, "\n\nUnknown error. (Error Code : %d)", result);
    }
    plat::MessageBoxA(nullptr, text.c_str(), MessageBuffer1().c_str(), style | plat::MB_ICONERROR);
}

}  // namespace fwlogtool
