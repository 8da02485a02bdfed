// The record dumps of the vendor DATs (0x8002 and above) for the trace logs
// of both sources: one table of the fields of each vendor record, with the
// line each trace writes for a field.
#pragma once

#include <cstdint>
#include <string>

namespace plat::twain {

// Whose trace a dump is written for: the data source's trace file, or the
// device-control source's file writer and event writer.
enum class DumpStyle : uint8_t { DataSource, DeviceFile, DeviceEvent };

// Appends the lines of the vendor record of DAT in the given style (each a
// whole line with its line end). False, and nothing appended, when that
// trace has no dump for the DAT or the record is null.
bool AppendVendorRecordDump(std::string& text, uint16_t DAT, const void* record, DumpStyle style);

}  // namespace plat::twain
