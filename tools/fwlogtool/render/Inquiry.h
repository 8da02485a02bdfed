// The inquiry object and the closing message box of a collection run.
#pragma once

#include <cstdint>
#include <string>

namespace fwlogtool {

inline constexpr std::size_t kStandardInquirySize = 96;
inline constexpr std::size_t kVitalProductSize = 144;
inline constexpr std::size_t kDeviceIdentificationSize = 64;

// Renders the standard inquiry data (96 bytes), the vital product data (144)
// and, when the scanner emulates another model (standard byte 45 bit 6), the
// device identification data (64) into text; in object-file mode writes them
// as "<model>_Inquiry.bin" and leaves the "were output" line in text.
void OutputInquiryData(const char* model, const std::uint8_t* standard, const std::uint8_t* vital,
                       const std::uint8_t* deviceIdentification, std::string& text);

// Renders an inquiry object file's data (bytes 32 on of the file, size of
// them): the parts it holds, and the damaged note when it is short of what its
// standard byte 45 announces.
void RenderInquiryObject(const char* model, const std::uint8_t* data, std::size_t size, std::string& text);

// The closing message box of a collection run for its result code.
void ShowLogOutputError(int result);

}  // namespace fwlogtool
