// A fixture of the device tests: simulated devices described in the test
// (devices.ini of the test's state root), sessions opened on them through
// SC_Initialize over the ASPI connection, and the simulated scanner's own
// entry points to look at what reached the device.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "modelsupport/tamorcap/caps/ScannerTable.h"
#include "modelsupport/tamorcap/frame/ScDeviceRecord.h"
#include "modelsupport/tamorcap/frame/ScExports.h"
#include "platform/base/Paths.h"
#include "platform/module/Module.h"
#include "platform/testsupport/TestSupport.h"

namespace simtest {

class SimDevices : public ::testing::Test {
protected:
    // Each string holds the extra devices.ini lines of one device ("Key=value\n...").
    void Devices(const std::vector<std::string>& devices) {
        std::string ini = "[Devices]\nCount=" + std::to_string(devices.size()) + "\n";
        for (size_t i = 0; i < devices.size(); ++i) {
            ini += "[Device" + std::to_string(i) + "]\nFolder=dev" + std::to_string(i) + "\n" + devices[i] + "\n";
        }
        const std::string folder = plat::StateFolder("simscanner");
        plat::CreateDirectories(folder);
        ASSERT_TRUE(plat::test::WriteFile(plat::JoinPath(folder, "devices.ini"), ini));
    }

    void SetUp() override {
        // The library's model selection belongs to the process: each test
        // starts, as a freshly loaded library does, with none, and leaves
        // the one it found.
        savedModel_ = *tamorcap::CurrentModel();
        const ScannerTableEntry none{};
        tamorcap::SetCurrentModel(&none);
        sim_ = plat::LoadLibraryA("simscanner.dll");
        ASSERT_NE(sim_, nullptr);
        execute_ = reinterpret_cast<ExecuteFn>(plat::GetProcAddress(sim_, "SimScannerExecute"));
        control_ = reinterpret_cast<ControlFn>(plat::GetProcAddress(sim_, "SimScannerControl"));
        download_ = reinterpret_cast<DownloadFn>(plat::GetProcAddress(sim_, "SimScannerGetDownload"));
        lastControl_ = reinterpret_cast<LastControlFn>(plat::GetProcAddress(sim_, "SimScannerGetLastControl"));
        ASSERT_TRUE(execute_ && control_ && download_ && lastControl_);
    }
    void TearDown() override {
        for (SC_HANDLE h : open_) SC_Terminate(h);
        open_.clear();
        if (sim_) plat::FreeLibrary(sim_);
        tamorcap::SetCurrentModel(&savedModel_);
    }

    // A session on device `target`; closed by the fixture.
    SC_HANDLE Open(WORD target = 0) {
        ScDeviceRecord record{};
        WORD error = 0;
        SC_HANDLE h = SC_Initialize(0, target, 0, &record, 0, &error);
        EXPECT_NE(h, nullptr) << "device " << target << " error " << error;
        if (h) open_.push_back(h);
        return h;
    }
    void Close(SC_HANDLE h) {
        SC_Terminate(h);
        open_.erase(std::find(open_.begin(), open_.end(), h));
    }

    void Control(const char* command, int device = 0) { ASSERT_EQ(control_(device, command), 0) << command; }

    // One SCSI command straight to the simulated device; its SCSI status.
    int Execute(int device, std::vector<uint8_t> cdb, int direction, void* data, uint32_t length) {
        uint32_t moved = 0;
        uint8_t sense[18] = {}, status = 0xFF;
        EXPECT_EQ(execute_(device, cdb.data(), static_cast<uint32_t>(cdb.size()), direction, data, length, &moved,
                           sense, sizeof sense, &status),
                  0);
        return status;
    }

    // The page the device keeps for MODE SELECT page `page` (the parameter list).
    std::vector<uint8_t> ModePage(uint8_t page, int device = 0) {
        std::vector<uint8_t> answer(24, 0);
        EXPECT_EQ(Execute(device, {0x1A, 0x08, page, 0, 24, 0}, 1, answer.data(), 24), 0);
        return answer;
    }

    // The last download of a SEND data type; empty when none.
    std::vector<uint8_t> Download(uint8_t type, uint16_t* qualifier = nullptr, int device = 0) {
        std::vector<uint8_t> data(6154);
        uint32_t length = 0;
        if (download_(device, type, qualifier, data.data(), static_cast<uint32_t>(data.size()), &length) != 0) return {};
        data.resize(std::min<size_t>(length, data.size()));
        return data;
    }

    std::vector<uint8_t> LastControl(int device = 0) {
        std::vector<uint8_t> out(4);
        EXPECT_EQ(lastControl_(device, out.data()), 0);
        return out;
    }

private:
    using ExecuteFn = int (*)(int, const uint8_t*, uint32_t, int, void*, uint32_t, uint32_t*, uint8_t*, uint32_t,
                              uint8_t*);
    using ControlFn = int (*)(int, const char*);
    using DownloadFn = int (*)(int, uint8_t, uint16_t*, void*, uint32_t, uint32_t*);
    using LastControlFn = int (*)(int, uint8_t*);
    plat::HMODULE sim_ = nullptr;
    ExecuteFn execute_ = nullptr;
    ControlFn control_ = nullptr;
    DownloadFn download_ = nullptr;
    LastControlFn lastControl_ = nullptr;
    std::vector<SC_HANDLE> open_;
    ScannerTableEntry savedModel_{};
};

}  // namespace simtest
