// Shared fixture of the transport tests: the simulated-scanner test double is
// loaded by path before any device layer looks for it by name, and its
// script is reset for every test.
#pragma once

#include "modelsupport/tamorcap/transport/Aspi32.h"
#include "modelsupport/tamorcap/transport/CommandTrace.h"
#include "platform/aspi/tests/AspiTestPreload.h"
#include "platform/module/Module.h"
#include "platform/sti/tests/SimScannerDouble.h"

#include <gtest/gtest.h>

#include <cstring>

inline SimDoubleState* SimDouble() {
    static plat::HMODULE module = plat::LoadLibraryA(KORVANE_SIM_DOUBLE);
    if (!module) return nullptr;
    auto control = reinterpret_cast<SimDoubleState* (*)()>(plat::GetProcAddress(module, "SimDoubleControl"));
    return control ? control() : nullptr;
}

// Loaded before any test (and any fixture member) reaches a device layer.
inline const bool kSimDoublePreloaded = SimDouble() != nullptr && PreloadAspiForSanitizer();

class TransportTest : public ::testing::Test {
protected:
    void SetUp() override {
        sim = SimDouble();
        ASSERT_NE(sim, nullptr);
        *sim = SimDoubleState{};
        CAspi32::SetLibraryNamesForTest(nullptr, nullptr);
        FileTraceInit(&g_FileTrace);
        EvtTraceInit(&g_EvtTrace);
    }
    void TearDown() override { CAspi32::SetLibraryNamesForTest(nullptr, nullptr); }

    // Fills the current request of `t` with a command in the layout the
    // command blocks use.
    static CASPI::SRB* Request(CASPI& t, std::initializer_list<BYTE> cdb, BYTE flags, DWORD length) {
        CASPI::SRB* srb = t.GetCurrentSrb(0);
        std::memset(srb, 0, plat::aspi::kExecRequestBytes);
        srb->SRB_Cmd = plat::aspi::SC_EXEC_SCSI_CMD;
        srb->SRB_Flags = flags;
        srb->SRB_BufLen = length;
        srb->SRB_SenseLen = 18;
        srb->SRB_CDBLen = static_cast<BYTE>(cdb.size());
        std::copy(cdb.begin(), cdb.end(), srb->CDBByte);
        return srb;
    }

    SimDoubleState* sim = nullptr;
};
