// The device lockers: what each scanner family needs to open and close a
// settings phase, behind IDeviceLocker.
#pragma once

#include "panel/panelapp/DeviceInterfaces.h"

#include <memory>
#include <string>

class AbstractDevLocker : public IDeviceLocker {
public:
    explicit AbstractDevLocker(uint16_t handle, const char* version = nullptr)
        : m_handle(handle), m_version(std::make_unique<std::string>(version ? version : "0000")) {}
    const char* GetFirmwareVersion() const override { return m_version->c_str(); }

protected:
    uint16_t m_handle;
    std::unique_ptr<std::string> m_version;
};

// Global exclusive access; the setup diagnostics when the model asks for them.
class GenericDevLocker : public AbstractDevLocker {
public:
    using AbstractDevLocker::AbstractDevLocker;
    int Lock() override;
    int Unlock() override;
    int IsBehindKqv() const override { return 0; }
};

// A scanner that did not answer: every settings phase fails.
class NullDevLocker : public AbstractDevLocker {
public:
    using AbstractDevLocker::AbstractDevLocker;
    int Lock() override { throw panelappException(-1); }
    int Unlock() override { return 1; }
    int IsBehindKqv() const override { return 0; }
};

// Spot mode on for the phase.
class OrbixDevLocker : public AbstractDevLocker {
public:
    using AbstractDevLocker::AbstractDevLocker;
    int Lock() override;
    int Unlock() override;
    int IsBehindKqv() const override { return 0; }
};

class TovrenMe2DevLocker : public AbstractDevLocker {
public:
    using AbstractDevLocker::AbstractDevLocker;
    int Lock() override;
    int Unlock() override;
    int IsBehindKqv() const override { return 0; }
};

// The VRS option's families: settings commands in their KQV form.
class VRSXantuDevLocker : public AbstractDevLocker {
public:
    using AbstractDevLocker::AbstractDevLocker;
    int Lock() override;
    int Unlock() override { return 1; }
    int IsBehindKqv() const override { return 1; }

protected:
    std::unique_ptr<uint8_t[]> m_buffer = std::make_unique<uint8_t[]>(512);
};

// As the Xantu one; leaving the phase clears bit 0 of settings byte 181.
class VRSIlvanDevLocker : public VRSXantuDevLocker {
public:
    using VRSXantuDevLocker::VRSXantuDevLocker;
    int Unlock() override;
};

// The locker of the current scanner's model family, owned by the caller.
IDeviceLocker* CreateDeviceLocker(ICurrentDeviceInfo* current);
