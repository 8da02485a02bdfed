// The registration service's request worker: its file requests through the
// service's named events and sections, the rules on names, the
// publications to the TWAIN manager's folder, and device retargeting.
#include "setup/KVRTWSVIC/RequestWorker.h"
#include "platform/base/Text.h"
#include "setup/common/DsmPublication.h"
#include "setup/common/RegistrationRecords.h"

#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/config/Registry.h"
#include "platform/kernel/FileMapping.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Sync.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

using namespace plat;

namespace request_worker_tests {


class Worker : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = test::MakeTempDir("driver");
        dsm_ = test::MakeTempDir("dsm");
        ::setenv("KORVANE_TWAIN_DSM_FOLDER", dsm_.c_str(), 1);
        ASSERT_TRUE(objects_.Create());
        stop_ = CreateEvent(nullptr, TRUE, FALSE, nullptr);
        thread_ = std::thread([this] { kvrtwsvic::RunRequestWorker(objects_, stop_, folder_); });
    }
    void TearDown() override {
        SetEvent(stop_);
        thread_.join();
        CloseHandle(stop_);
        objects_.Close();
        ::unsetenv("KORVANE_TWAIN_DSM_FOLDER");
    }

    // A file request as the station sends it; true when "done" came.
    bool Request(bool copy, const std::string& source, const std::string& target) {
        UniqueHandle section(OpenFileMapping(FILE_MAP_ALL_ACCESS, FALSE, kvrsetup::kSection0));
        UniqueHandle request(OpenEvent(EVENT_ALL_ACCESS, FALSE, copy ? kvrsetup::kEventCopy0 : kvrsetup::kEventDelete0));
        UniqueHandle done(OpenEvent(EVENT_ALL_ACCESS, FALSE, kvrsetup::kEventDone0));
        if (!section || !request || !done) return false;
        auto* r = static_cast<kvrsetup::FileRequestRecord*>(MapViewOfFile(section.get(), FILE_MAP_WRITE, 0, 0, 0));
        std::memset(r, 0, sizeof *r);
        std::strncpy(r->sourceName, source.c_str(), sizeof r->sourceName - 1);
        std::strncpy(r->targetName, target.c_str(), sizeof r->targetName - 1);
        UnmapViewOfFile(r);
        ResetEvent(done.get());
        SetEvent(request.get());
        return WaitForSingleObject(done.get(), kvrsetup::kRequestWaitMs) == WAIT_OBJECT_0;
    }
    std::string File(const std::string& name) const { return JoinPath(folder_, name); }

    std::string folder_, dsm_;
    kvrtwsvic::ServiceObjects objects_;
    HANDLE stop_ = nullptr;
    std::thread thread_;
};


TEST_F(Worker, CopiesKeepAnExistingTargetAndDeletesAnswerEvenForNothing) {
    ASSERT_TRUE(test::WriteFile(File("Kvrvdwrap.wrp"), "template"));
    ASSERT_TRUE(test::WriteFile(File("Kvrvd0101.ds"), "older copy"));
    EXPECT_TRUE(Request(true, "Kvrvdwrap.wrp", "Kvrvd0100.ds"));
    EXPECT_EQ(test::ReadFile(File("Kvrvd0100.ds")), "template");
    EXPECT_TRUE(Request(true, "Kvrvdwrap.wrp", "Kvrvd0101.ds"));
    EXPECT_EQ(test::ReadFile(File("Kvrvd0101.ds")), "older copy");
    EXPECT_TRUE(Request(false, "Kvrvd0100.ds", "Kvrvd0100.ds"));
    EXPECT_FALSE(FileExists(File("Kvrvd0100.ds")));
    EXPECT_TRUE(Request(false, "Kvrvd0199.ds", "Kvrvd0199.ds"));  // nothing to delete, still done
}

TEST_F(Worker, NamesWithAFolderPartAreNotActedOnButAnswered) {
    const std::string outside = test::MakeTempDir("outside");
    ASSERT_TRUE(test::WriteFile(JoinPath(outside, "victim.ds"), "x"));
    ASSERT_TRUE(test::WriteFile(File("Kvrvdwrap.wrp"), "template"));
    const std::string relative = "../" + BaseName(outside) + "/victim.ds";
    for (const std::string& name : {relative, std::string("sub\\file.ds"), std::string("c:file.ds"), std::string("")}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(Request(false, name, name));
        EXPECT_TRUE(Request(true, "Kvrvdwrap.wrp", name));
    }
    EXPECT_TRUE(Request(true, relative, "stolen.ds"));
    EXPECT_TRUE(FileExists(JoinPath(outside, "victim.ds")));
    EXPECT_FALSE(FileExists(File("stolen.ds")));
}

TEST_F(Worker, DataSourcesArePublishedAsRegularFilesAndWithdrawn) {
    ASSERT_TRUE(test::WriteFile(File("Kvrvdwrap.wrp"), "template"));
    ASSERT_TRUE(Request(true, "Kvrvdwrap.wrp", "Kvrvd0200.ds"));
    const std::string published = JoinPath(kvrsetup::PublicationFolder(), "Kvrvd0200.ds");
    struct stat st {};
    ASSERT_EQ(::lstat(published.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(test::ReadFile(published), "template");
    std::string target = test::ReadFile(JoinPath(kvrsetup::PublicationFolder(), "Kvrvd0200.target"));
    EXPECT_EQ(target, std::filesystem::canonical(folder_).string() + "\n");
    EXPECT_EQ(kvrsetup::Published(), std::vector<std::string>{"Kvrvd0200.ds"});
    // It is a link to the file in the driver folder, not a copy.
    EXPECT_TRUE(std::filesystem::equivalent(published, File("Kvrvd0200.ds")));
    // A publication that went missing comes back with the next copy request.
    std::remove(published.c_str());
    ASSERT_TRUE(Request(true, "Kvrvdwrap.wrp", "Kvrvd0200.ds"));
    EXPECT_TRUE(FileExists(published));
    // A file made afresh in the driver folder is linked afresh.
    std::remove(File("Kvrvd0200.ds").c_str());
    ASSERT_TRUE(test::WriteFile(File("Kvrvd0200.ds"), "remade"));
    EXPECT_TRUE(kvrsetup::Publish(folder_, "Kvrvd0200.ds"));
    EXPECT_EQ(test::ReadFile(published), "remade");
    EXPECT_TRUE(std::filesystem::equivalent(published, File("Kvrvd0200.ds")));
    ASSERT_TRUE(Request(false, "Kvrvd0200.ds", "Kvrvd0200.ds"));
    EXPECT_TRUE(kvrsetup::Published().empty());
    EXPECT_FALSE(DirectoryExists(kvrsetup::PublicationFolder()));
}

TEST(Publication, AcrossFileSystemsOrThroughASymbolicLinkTheFileIsPublishedAsARegularFile) {
    const std::string dsm = test::MakeTempDir("dsm");
    ::setenv("KORVANE_TWAIN_DSM_FOLDER", dsm.c_str(), 1);
    const std::string published = JoinPath(kvrsetup::PublicationFolder(), "Kvrvd0000.ds");
    const auto regular = [&] {
        struct stat st {};
        return ::lstat(published.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    };
    // A symbolic link in the driver folder: the file it names.
    const std::string driver = test::MakeTempDir("driver");
    ASSERT_TRUE(test::WriteFile(JoinPath(driver, "Kvrvdwrap.wrp"), "template"));
    std::filesystem::create_symlink(JoinPath(driver, "Kvrvdwrap.wrp"), JoinPath(driver, "Kvrvd0000.ds"));
    EXPECT_TRUE(kvrsetup::Publish(driver, "Kvrvd0000.ds"));
    EXPECT_TRUE(regular());
    EXPECT_EQ(test::ReadFile(published), "template");
    // A driver folder on another file system (memory-backed), where no link
    // can be made: a copy.
    struct stat shm {}, here {};
    if (::stat("/dev/shm", &shm) == 0 && ::stat(dsm.c_str(), &here) == 0 && shm.st_dev != here.st_dev &&
        ::access("/dev/shm", W_OK) == 0) {
        char pattern[] = "/dev/shm/kvrsetup-publication-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        const std::string other = pattern;
        ASSERT_TRUE(test::WriteFile(JoinPath(other, "Kvrvd0000.ds"), "elsewhere"));
        EXPECT_TRUE(kvrsetup::Publish(other, "Kvrvd0000.ds"));
        EXPECT_TRUE(regular());
        EXPECT_EQ(test::ReadFile(published), "elsewhere");
        EXPECT_FALSE(std::filesystem::equivalent(published, JoinPath(other, "Kvrvd0000.ds")));
        std::filesystem::remove_all(other);
    }
    EXPECT_TRUE(kvrsetup::UnpublishAll());
    ::unsetenv("KORVANE_TWAIN_DSM_FOLDER");
}

TEST(Publication, NothingIsPublishedForAFolderTheManagerSees) {
    const std::string dsm = test::MakeTempDir("dsm");
    ::setenv("KORVANE_TWAIN_DSM_FOLDER", dsm.c_str(), 1);
    const std::string inside = JoinPath(dsm, "korvane/twain_32/Kvrvondra");
    ASSERT_TRUE(test::WriteFile(JoinPath(inside, "Kvrvd0000.ds"), "x"));
    EXPECT_TRUE(kvrsetup::VisibleToDsm(inside));
    EXPECT_FALSE(kvrsetup::VisibleToDsm(dsm + "-other"));
    EXPECT_TRUE(kvrsetup::Publish(inside, "Kvrvd0000.ds"));
    EXPECT_FALSE(DirectoryExists(kvrsetup::PublicationFolder()));
    // Only data-source files are published.
    EXPECT_FALSE(kvrsetup::Publish(test::MakeTempDir("d"), "notes.txt"));
    ::unsetenv("KORVANE_TWAIN_DSM_FOLDER");
}


std::string Device(const char* sub) { return plat::Cat({kvrsetup::kStillImageClassKey, "\\", sub}); }

void AddDevice(const char* sub, const char* friendly, const char* twainDs, DWORD capabilities) {
    ASSERT_EQ(RegWriteString(HKEY_LOCAL_MACHINE, Device(sub), "FriendlyName", friendly), ERROR_SUCCESS);
    ASSERT_EQ(RegWriteDword(HKEY_LOCAL_MACHINE, Device(sub), "Capabilities", capabilities), ERROR_SUCCESS);
    if (twainDs)
        ASSERT_EQ(RegWriteString(HKEY_LOCAL_MACHINE, Device(sub) + "\\DeviceData", "TwainDS", twainDs), ERROR_SUCCESS);
    else
        ASSERT_EQ(RegWriteString(HKEY_LOCAL_MACHINE, Device(sub) + "\\DeviceData", "Other", "x"), ERROR_SUCCESS);
}


TEST(Retarget, TheFirstDeviceOfTheNameIsPointedAtTheSource) {
    AddDevice("0000", "SIMSCAN DX100", "old", 0x35);
    AddDevice("0001", "simscan dx100", "old", 0x35);
    AddDevice("0002", "Other", nullptr, 0);
    EXPECT_EQ(kvrtwsvic::RetargetDevice("Korvane SIMSCAN DX100", "SimScan DX100", true), 1);
    EXPECT_EQ(RegReadString(HKEY_LOCAL_MACHINE, Device("0000") + "\\DeviceData", "TwainDS", ""), "Korvane SIMSCAN DX100");
    EXPECT_EQ(RegReadDword(HKEY_LOCAL_MACHINE, Device("0000"), "Capabilities", 0), 0x5u);
    EXPECT_EQ(RegReadString(HKEY_LOCAL_MACHINE, Device("0001") + "\\DeviceData", "TwainDS", ""), "old");
    EXPECT_EQ(RegReadDword(HKEY_LOCAL_MACHINE, Device("0001"), "Capabilities", 0), 0x35u);
    // Without a TwainDS value the device keeps its settings; 0 stays 0.
    EXPECT_EQ(kvrtwsvic::RetargetDevice("Korvane Other", "Other", true), 0);
    EXPECT_EQ(RegReadDword(HKEY_LOCAL_MACHINE, Device("0002"), "Capabilities", 9), 0u);
    EXPECT_EQ(RegReadString(HKEY_LOCAL_MACHINE, Device("0002") + "\\DeviceData", "TwainDS", "none"), "none");
    // No device of the name: nothing changes, and that is no failure.
    EXPECT_EQ(kvrtwsvic::RetargetDevice("x", "Nobody", false), 1);
}

TEST_F(Worker, RetargetTakesTheFirstFormWhenTheSecondIsEmpty) {
    AddDevice("0000", "SIMSCAN DX100", "old", 0x35);
    UniqueHandle first(OpenFileMapping(FILE_MAP_ALL_ACCESS, FALSE, kvrsetup::kSectionRetarget1));
    UniqueHandle request(OpenEvent(EVENT_ALL_ACCESS, FALSE, kvrsetup::kEventRetarget));
    UniqueHandle done(OpenEvent(EVENT_ALL_ACCESS, FALSE, kvrsetup::kEventRetargetDone));
    ASSERT_TRUE(first && request && done);
    auto* r = static_cast<kvrsetup::RetargetRecord*>(MapViewOfFile(first.get(), FILE_MAP_WRITE, 0, 0, 0));
    std::strcpy(r->instanceSuffix, "0000");
    std::strcpy(r->twainDsName, "Drevin IP SIMSCAN DX100");
    std::strcpy(r->friendlyName, "SIMSCAN DX100");
    UnmapViewOfFile(r);
    ResetEvent(done.get());
    SetEvent(request.get());
    ASSERT_EQ(WaitForSingleObject(done.get(), kvrsetup::kRequestWaitMs), WAIT_OBJECT_0);
    EXPECT_EQ(RegReadString(HKEY_LOCAL_MACHINE, Device("0000") + "\\DeviceData", "TwainDS", ""), "Drevin IP SIMSCAN DX100");
    EXPECT_EQ(RegReadDword(HKEY_LOCAL_MACHINE, Device("0000"), "Capabilities", 0), 0x35u);  // no trimming
}

}  // namespace request_worker_tests
