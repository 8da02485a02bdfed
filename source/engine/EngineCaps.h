// Typed reads of the data source's capabilities for the engine: each looks
// the capability up for the addressed stream (findCapability) and reads the
// current value of a container of the named class. False when the
// capability is missing (the source's condition code then says why) or its
// container is of another class.
#pragma once

#include "platform/twain/Twain.h"

#include <cstdint>
#include <string>
#include <vector>

class CTWAINDS_Vondra;
class CTWAINContainer;

namespace engine_caps {

CTWAINContainer* Find(CTWAINDS_Vondra* ds, TW_UINT16 capId);
bool ReadBool(CTWAINDS_Vondra* ds, TW_UINT16 capId, bool& value);
// Int containers (and Bool read as 0/1 where a flag is asked for as an integer).
bool ReadInt(CTWAINDS_Vondra* ds, TW_UINT16 capId, int32_t& value);
bool ReadIntRange(CTWAINDS_Vondra* ds, TW_UINT16 capId, int32_t& value);
bool ReadFix32(CTWAINDS_Vondra* ds, TW_UINT16 capId, float& value);
bool ReadFix32Range(CTWAINDS_Vondra* ds, TW_UINT16 capId, float& value);
// A Fix32Range's current value, or a Fix32's value when the container is no range.
bool ReadFix32Any(CTWAINDS_Vondra* ds, TW_UINT16 capId, float& value);
bool ReadString(CTWAINDS_Vondra* ds, TW_UINT16 capId, std::string& value);
// The items of an array as the container's get form gives them (u16 item
// type, u32 count, the items), widened to 32 bits.
bool ReadArray(CTWAINDS_Vondra* ds, TW_UINT16 capId, std::vector<uint32_t>& items);
// Any integer-valued container (Bool, Int, IntRange) as 32 bits; the reads
// that only need a number.
bool ReadNumber(CTWAINDS_Vondra* ds, TW_UINT16 capId, int32_t& value);
// ReadNumber's value, or the fallback when the capability cannot be read (the
// failed read's condition code is cleared: the caller goes on with its default).
int32_t ReadNumberOr(CTWAINDS_Vondra* ds, TW_UINT16 capId, int32_t fallback);

// The current value of an internal capability (or any other) through the
// source's container access for the settings GUI (GetCapContainer): the
// one value, or the current item of an enumeration.
bool ReadInternal(CTWAINDS_Vondra* ds, TW_UINT16 capId, int32_t& value);

}  // namespace engine_caps
