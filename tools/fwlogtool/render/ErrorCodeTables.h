// The error-code message tables of the nine model groups.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fwlogtool {

// One row: the code (error codes 0x00-0xFF, event records above), its class
// (0 event, 1 temporary error, 2 hard error) and its texts, each ending CR LF.
struct ErrorCodeRow {
    std::int32_t code;
    std::uint8_t cls;
    const char* en;
    const char* ja;
};

// A group's table: its rows, ended by a row of code 0xFFFF (not counted).
struct ErrorCodeTable {
    const ErrorCodeRow* rows;
    std::size_t count;
};

inline constexpr std::size_t kErrorCodeGroups = 9;
extern const ErrorCodeTable kErrorCodeTables[kErrorCodeGroups];

}  // namespace fwlogtool
