// The hardware status object: a short dump and one line per status byte and
// defined bit, by the model's lists.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fwlogtool {

inline constexpr std::size_t kHardwareStatusSize = 32;

// Text mode: replaces text with the "Get Harsware Status Data" section of the
// 32 status bytes; object-file mode: writes "<model>_GetHWStatus.bin" and
// leaves the "were output" line. The second status pointer is not used.
void OutputHardwareStatus(const char* model, const std::uint8_t* status, const std::uint8_t* unused, std::string& text);

// The section of a status object of size bytes: the bytes it holds, and the
// damaged note when it is short.
void RenderHardwareStatus(const char* model, const std::uint8_t* status, std::size_t size, std::string& text);

}  // namespace fwlogtool
