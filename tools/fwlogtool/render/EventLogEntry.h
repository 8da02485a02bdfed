// The event-log entry decoder: one descriptive line from an entry's kind,
// code and subcode.
#pragma once

#include <cstdint>
#include <string>

namespace fwlogtool {

// Replaces out with the description of the entry and "\r\n".
void DescribeEventLogEntry(std::uint8_t kind, std::uint8_t code, std::uint8_t subcode, std::string& out);

}  // namespace fwlogtool
