// The plug-in's trace provider and the start and stop events of its seven
// units (ids 101-114: odd ids start, even ids stop).
#pragma once

#include <cstdint>

namespace onxdc {

// Start-event ids of the units; the stop event is the id + 1.
inline constexpr uint16_t kEventStreakNoise = 101;
inline constexpr uint16_t kEventCarrierSheet = 103;
inline constexpr uint16_t kEventDeskewCropDuplex = 105;
inline constexpr uint16_t kEventDeskewCrop = 107;
inline constexpr uint16_t kEventRQMX = 109;
inline constexpr uint16_t kEventPunchHole = 111;
inline constexpr uint16_t kEventContentsDeskew = 113;

// Registers the provider when the operating system's major version is
// above 5 (0, or the registration's error); 50 and tracing stays off
// otherwise.
int32_t RegisterEtwProviderIfVista();
// The same test for a given major version (the entry passes the system's).
int32_t RegisterEtwProviderForVersion(uint32_t majorVersion);
// Unregisters the provider and clears the handle when one is held.
void UnregisterEtwProvider();

// A unit's start event (no data) and stop event (the unit's 4-byte result),
// written only while the provider is enabled for them.
void WriteUnitStart(uint16_t startId);
void WriteUnitStop(uint16_t startId, int32_t result);

}  // namespace onxdc
