/*
 * Opens and closes a scanner's settings phase in the way its model family needs.
 * CreateDeviceLocker matches the product name by prefix, for some families also asks the scanner
 * itself, and returns a locker that carries the handle and, where it was read, the firmware
 * version. The generic Lock and Unlock share one routine under the global exclusive bracket; the
 * others here switch spot mode or edit one settings byte.
 */
#include "panel/panelapp/DeviceLockers.h"

#include "panel/panelapp/DeviceIdentity.h"
#include "panel/panelapp/ModelNames.h"

#include <cstring>
#include <new>

namespace {

constexpr uint16_t kNoScanner = 0xFFFF;
constexpr char kSetupStart[] = "SETUP START     ";
constexpr char kSetupEnd[] = "SETUP END       ";
static_assert(sizeof kSetupStart == 17 && sizeof kSetupEnd == 17);

// The global exclusive bracket around the optional setup diagnostic.
int GenericPhase(uint16_t handle, const char* diagnostic, bool spotOff) {
    // The bracket is taken for kNoScanner while the diagnostic goes to the scanner's own handle. A
    // refused start still gets its end call.
    if (!rztwc_StartDeviceExclusive(kNoScanner)) {
        rztwc_EndDeviceExclusive(kNoScanner);
        return 0;
    }
    if (spotOff) rztwc_SetSpotMode(0);
    // The diagnostic's result is not checked, so the phase still returns 1. Its 16 bytes leave out
    // the terminating null.
    if (GetModelTableValue2(3) == 1) rztwc_SendDiagnostic(handle, diagnostic, 16);
    rztwc_EndDeviceExclusive(kNoScanner);
    return 1;
}

// One read in its own exclusive bracket.
template <class Read>
bool Bracketed(uint16_t handle, Read read) {
    bool ok = false;
    if (rztwc_StartDeviceExclusive(handle)) ok = read();
    rztwc_EndDeviceExclusive(handle);
    return ok;
}

}  // namespace

int GenericDevLocker::Lock() { return GenericPhase(m_handle, kSetupStart, true); }
int GenericDevLocker::Unlock() { return GenericPhase(m_handle, kSetupEnd, false); }

int OrbixDevLocker::Lock() {
    rztwc_SetSpotMode(1);
    return 1;
}
int OrbixDevLocker::Unlock() {
    rztwc_SetSpotMode(0);
    return 1;
}
int TovrenMe2DevLocker::Lock() {
    rztwc_SetSpotMode(1);
    return 1;
}
int TovrenMe2DevLocker::Unlock() {
    rztwc_SetSpotMode(0);
    return 1;
}
int VRSXantuDevLocker::Lock() {
    rztwc_SetSpotMode(0);
    return 1;
}

// The byte's current value is read just before the write.
int VRSIlvanDevLocker::Unlock() {
    if (rztwc_StartDeviceExclusive(m_handle)) {
        uint8_t image[182] = {};
        if (rztwc_GetEEPROM(m_handle, image, sizeof image)) {
            // Only bit 0 changes: 0x35 is written back as 0x34.
            const uint8_t b = image[181] & 0xFE;
            rztwc_WriteEEPROM(m_handle, &b, 1, 181);
        }
    }
    rztwc_EndDeviceExclusive(m_handle);
    return 1;
}

IDeviceLocker* CreateDeviceLocker(ICurrentDeviceInfo* current) {
    const RztDeviceID id(current->GetProductName());
    const uint16_t h = current->GetScannerHandle();
    if (id.IsModel(model::IlvanA) || id.IsModel(model::JorvaA)) return new (std::nothrow) VRSIlvanDevLocker(h);
    if (id.IsModel(model::IlvanLower) || id.IsModel(model::Sotek) || id.IsModel(model::JorvaLower))
        return new (std::nothrow) TovrenMe2DevLocker(h);
    if (id.IsModel(model::Xantu) || id.IsModel(model::Rasko)) {
        uint8_t inquiry[96] = {};
        if (!Bracketed(h, [&] { return rztwc_Inquiry(h, inquiry) != 0; })) return new (std::nothrow) NullDevLocker(h);
        char firmware[33] = {};
        // A failed read is tolerated: with the buffer still zeroed, version is an empty string,
        // which sorts before "0H01".
        Bracketed(h, [&] { return rztwc_GetFirmVersion(h, firmware, 32) != 0; });
        char version[5] = {};
        std::memcpy(version, firmware, 4);
        if (inquiry[32] == '1') return new (std::nothrow) VRSXantuDevLocker(h, version);
        if (id.IsModel(model::Rasko)) return new (std::nothrow) OrbixDevLocker(h, version);
        // This is a text comparison: "0H01" and "0J01" get the spot-mode locker, "0G09" the
        // generic one.
        if (std::strcmp(version, "0H01") >= 0) return new (std::nothrow) OrbixDevLocker(h, version);
        return new (std::nothrow) GenericDevLocker(h, version);
    }
    if (id.IsModel(model::VemorA)) return new (std::nothrow) VRSXantuDevLocker(h);
    if (id.IsModel(model::VemorLower)) {
        uint8_t inquiry[96] = {};
        if (Bracketed(h, [&] { return rztwc_Inquiry(h, inquiry) != 0; })) return new (std::nothrow) OrbixDevLocker(h);
        return new (std::nothrow) NullDevLocker(h);
    }
    return new (std::nothrow) GenericDevLocker(h);
}
