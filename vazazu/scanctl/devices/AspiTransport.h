// scanctl's own ASPI transport: the source reaches the scanners on the ASPI
// bus by itself, before any support library is bound, to find and identify
// them. Only the commands of that search go this way (INQUIRY); everything
// else goes through the bound support library. The state here is separate
// from the support library's ASPI state in the same process.
#pragma once

#include "platform/base/Types.h"

#include <string>

class CAspi32 {
public:
    // Loads "WNASPI32.DLL" (entry points by ordinal), else "HATASPI.DLL"
    // (entry points by name), and asks for the support information.
    CAspi32();
    ~CAspi32();  // unloads the library
    CAspi32(const CAspi32&) = delete;
    CAspi32& operator=(const CAspi32&) = delete;

    // The library is there, its support information ready and it reports at
    // least one host adapter.
    bool HasAdapter() const { return send_ != nullptr && ready_ && adapters_ > 0; }
    BYTE AdapterCount() const { return adapters_; }

    // One data-in command of up to 16 command bytes to (adapter, target,
    // lun); the bytes land in data. True when it completed with status GOOD.
    // A request is waited for at most timeoutMs.
    bool CommandIn(BYTE adapter, BYTE target, BYTE lun, const BYTE* cdb, BYTE cdbLength, BYTE* data,
                   DWORD length, DWORD timeoutMs = 15000);

    // The library names tried, in order (tests point them elsewhere).
    static std::string& SystemLibraryName();
    static std::string& AlternativeLibraryName();

private:
    void* module_ = nullptr;
    void* getInfo_ = nullptr;
    void* send_ = nullptr;
    bool ready_ = false;
    BYTE adapters_ = 0;
};
