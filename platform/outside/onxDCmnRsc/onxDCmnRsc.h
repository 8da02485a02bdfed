// onxDCmnRsc: the family's message texts, least form. The source loads it by
// name from its own folder ("onxDCmnRsc.dll" -> onxDCmnRsc.so) and asks for
// texts by message id.
//
// onxDCmnRscLoadMessageA (messageId, languageId, buffer, size) -> length:
//   copies the UTF-8 text of the message, terminated, into buffer (size
//   bytes, cut to fit on a character boundary) and returns its length
//   without the terminator; 0 when the id has no text, buffer is null or
//   size is 0. Texts end in CR LF, as message-table texts do.
//
// Texts: English for every language id. Ids with a text of their own are
// listed in onxDCmnRsc.cpp. Any other id of the family's error range
// (0xC0000000-based) or warning range (0x40000000-based) gets the plain
// fallback text
//   "The scanner driver reported error 0x%08X.\r\n"     (error range)
//   "The scanner driver reported message 0x%08X.\r\n"   (warning range)
// so that every report of the source reaches the user with its number; ids
// outside both ranges have no text.
#pragma once

#include <cstdint>

#define ONXDCMNRSC_API extern "C" __attribute__((visibility("default")))

ONXDCMNRSC_API std::uint32_t onxDCmnRscLoadMessageA(std::uint32_t messageId, std::uint16_t languageId, char* buffer,
                                                    std::uint32_t size);

using PFN_onxDCmnRscLoadMessageA = std::uint32_t (*)(std::uint32_t, std::uint16_t, char*, std::uint32_t);
