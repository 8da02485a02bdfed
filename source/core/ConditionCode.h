// Condition codes of the source's TWAIN operations, kept per calling thread
// for DAT_STATUS. One process-wide lock guards the map, reads included, so
// the application's thread, the GUI and the scan engine's threads each see
// only their own code.
//
// CTWAINDS_Vondra's exported static members of the same names forward here.
#pragma once

#include <cstdint>
#include <map>

namespace twsource {

// Thread id (32-bit) -> TWAIN condition code (16-bit).
using ThreadConditionCodeMap = std::map<uint32_t, uint16_t>;

// Stores the code for the calling thread.
void setConditionCode(short code);

// The calling thread's code; 0 when it has none.
short getConditionCode();

// Removes the calling thread's entry (closeDS does this).
void deleteThreadConditionCode();

// Take and release the process-wide lock for a caller that works on the map
// itself. The lock is recursive, so the functions above may be called while
// holding it. The flag is not used; an unlock by a thread that does not
// hold the lock is ignored.
void LockConditionCode(bool notUsed = false);
void UnLockConditionCode();

// The map itself (m_ThreadConditionCode); touch it only between
// LockConditionCode and UnLockConditionCode.
ThreadConditionCodeMap& ThreadConditionCodes();

// The key of the calling thread in the map.
uint32_t ConditionCodeThreadKey();

// DAT_STATUS support: writes the calling thread's code (0 when it has none)
// into the ConditionCode field of the TW_STATUS at status and leaves its
// other fields alone. Returns false, writing nothing, when status is null.
bool writeConditionCodeToStatus(void* status);

}  // namespace twsource
