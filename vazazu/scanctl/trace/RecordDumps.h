// The record dumps of the trace log: the lines a triplet's record gives, by
// DAT, for the file writer (indented) or the event writer.
#pragma once

#include "platform/twain/TwainTypes.h"

#include <string>

// Appends the dump of the record of DAT to text; nothing for DATs without a
// dump or a null record. returnCode ends a capability dump after its CAP line
// when it is not 0.
void AppendRecordDump(std::string& text, TW_UINT16 DAT, const void* data, TW_UINT16 returnCode, bool file);
