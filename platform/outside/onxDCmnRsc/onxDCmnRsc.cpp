// The family's message texts, least form (see onxDCmnRsc.h).
#include "platform/outside/onxDCmnRsc/onxDCmnRsc.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

struct MessageText {
    std::uint32_t id;
    const char* text;
};

// Texts of the messages the driver reports, by id.
constexpr MessageText kMessages[] = {
    {0xC0000001, "Korvane Scanner Driver\r\n"},
    {0x40000064, "Current Setting\r\n"},
    {0x40002AF8,
     "A double feed was detected.\r\nRemove the documents from the scanner, load them again and click Retry, "
     "or click Cancel to stop scanning.\r\n"},
    {0x40002AF9, "There is no paper in the feeder.\r\nLoad the documents and click Retry, or click Cancel to stop "
                 "scanning.\r\n"},
    {0xC00003E8, "The application requested an operation on the driver identity that is not supported.\r\n"},
    {0xC00003E9, "The scanner is already in use by another application.\r\n"},
    {0xC00003EA, "The application requested a user-interface operation that is not supported.\r\n"},
    {0xC00003EB, "The scanner driver cannot be enabled in its current state.\r\n"},
    {0xC00003EE, "The application requested a file-transfer set-up operation that is not supported.\r\n"},
    {0xC00003F1, "The application requested a memory-transfer set-up operation that is not supported.\r\n"},
    {0xC00003F3, "The application requested a native-transfer operation that is not supported.\r\n"},
    {0xC00003F5, "The application requested a file-transfer operation that is not supported.\r\n"},
    {0xC00003F7, "The application requested a memory-transfer operation that is not supported.\r\n"},
    {0xC00003F9, "The application requested a custom-data operation that is not supported.\r\n"},
    {0xC00003FB, "The application requested an image-layout operation that is not supported.\r\n"},
    {0xC00003FC, "The application requested an extended-image-information operation that is not supported.\r\n"},
    {0xC00003FF, "The application requested an image-information operation that is not supported.\r\n"},
    {0xC0000401, "The application requested a status operation that is not supported.\r\n"},
    {0xC0000402, "The application requested a pending-transfer operation that is not supported.\r\n"},
    {0xC0000404, "The application requested a transfer-group operation that is not supported.\r\n"},
    {0xC0000406, "The application requested a file-system operation that is not supported.\r\n"},
    {0xC00007D0, "The scanner driver could not be set up.\r\n"},
    {0xC00007D2, "The paper size is larger than the scanner can read.\r\nChoose a smaller paper size.\r\n"},
    {0xC00007D3, "The paper size is larger than the scanner can read.\r\nChoose a smaller paper size in "
                 "centimetres.\r\n"},
    {0xC00007D4, "The paper size is larger than the scanner can read.\r\nChoose a size of at most %1 pixels wide "
                 "and %2 pixels long.\r\n"},
    {0xC00007D5, "The assisted-scan window sent a request the scanner driver could not carry out.\r\n"},
    {0xC00007D6, "The assisted-scan window stopped responding.\r\n"},
    {0xC00007D7, "The assisted-scan window ended the scan because of an error.\r\n"},
    {0xC00007D8, "No display is available to show the scanner driver's window.\r\nStart the application where a "
                 "display can be reached, or scan without the driver's window.\r\n"},
    {0xC0000BB8, "There is not enough memory to continue.\r\n"},
    {0xC0000BB9, "A component of the scanner driver is missing.\r\nInstall the driver again.\r\n"},
    {0xC0000BBA, "The image file could not be written.\r\n"},
    {0xC0000FA0, "The image could not be saved as a TIFF file.\r\n"},
    {0xC0000FA1, "The compressed image could not be made.\r\n"},
    {0xC0001388, "The image could not be compressed as JPEG.\r\n"},
    {0xC0001389, "There is not enough memory to compress the image as JPEG.\r\n"},
    {0xC0001770, "The scan settings could not be applied.\r\n"},
    {0xC0001B58, "Communication with the scanner failed.\r\n"},
    {0xC0001B59, "The settings could not be sent to the scanner.\r\n"},
    {0xC0001F40, "The image-processing component could not be started.\r\n"},
    {0xC0001F41, "There is not enough memory for image processing.\r\n"},
};

const char* FindText(std::uint32_t id) {
    for (const auto& m : kMessages)
        if (m.id == id) return m.text;
    return nullptr;
}

// Length of text cut to at most cap bytes without splitting a UTF-8 character.
size_t CutLength(const std::string& text, size_t cap) {
    if (text.size() <= cap) return text.size();
    size_t n = cap;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    return n;
}

}  // namespace

ONXDCMNRSC_API std::uint32_t onxDCmnRscLoadMessageA(std::uint32_t messageId, std::uint16_t /*languageId*/,
                                                    char* buffer, std::uint32_t size) {
    if (!buffer || size == 0) return 0;
    buffer[0] = '\0';
    std::string text;
    if (const char* own = FindText(messageId)) {
        text = own;
    } else {
        std::uint32_t range = messageId & 0xF0000000u;
        const char* format = range == 0xC0000000u   ? "The scanner driver reported error 0x%08X.\r\n"
                             : range == 0x40000000u ? "The scanner driver reported message 0x%08X.\r\n"
                                                    : nullptr;
        if (!format) return 0;
        char fallback[64];
        std::snprintf(fallback, sizeof(fallback), format, messageId);
        text = fallback;
    }
    size_t n = CutLength(text, size - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<std::uint32_t>(n);
}
