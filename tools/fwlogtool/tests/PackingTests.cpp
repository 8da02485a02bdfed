// Packing each scanner's log folder into its cabinet and unpacking cabinets
// and .tar.gz archives, through the real collector against the simulated
// scanner and the real cabinet and archive layers.
#include "tools/fwlogtool/CollectionRun.h"
#include "tools/fwlogtool/CollectionSteps.h"
#include "tools/fwlogtool/DeviceAccess.h"
#include "tools/fwlogtool/MessageTables.h"
#include "tools/fwlogtool/ModelLists.h"
#include "tools/fwlogtool/MultiPartReaders.h"
#include "tools/fwlogtool/Packing.h"
#include "tools/fwlogtool/Readers.h"
#include "tools/fwlogtool/RunOutputs.h"
#include "tools/fwlogtool/RunSettings.h"

#include "simscanner/FirmwareLogs.h"
#include "simscanner/SimScanner.h"

#include "platform/base/Paths.h"
#include "platform/cabinet/Cabinet.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/ui/MessageBox.h"

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace fwlogtool {
namespace {

namespace fs = std::filesystem;

// Every file below folder, by its path relative to it, with its bytes.
std::map<std::string, std::string> FilesBelow(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file()) files[fs::relative(e.path(), folder).string()] = plat::test::ReadFile(e.path().string());
    return files;
}

// A gzip-compressed tar archive of the given entries (name, bytes).
void WriteTarGz(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries) {
    archive* a = archive_write_new();
    archive_write_add_filter_gzip(a);
    archive_write_set_format_pax_restricted(a);
    ASSERT_EQ(archive_write_open_filename(a, path.c_str()), ARCHIVE_OK);
    for (const auto& [name, bytes] : entries) {
        archive_entry* e = archive_entry_new();
        archive_entry_set_pathname(e, name.c_str());
        archive_entry_set_size(e, static_cast<la_int64_t>(bytes.size()));
        archive_entry_set_filetype(e, AE_IFREG);
        archive_entry_set_perm(e, 0644);
        archive_write_header(a, e);
        archive_write_data(a, bytes.data(), bytes.size());
        archive_entry_free(e);
    }
    archive_write_close(a);
    archive_write_free(a);
}

class Packing : public ::testing::Test {
protected:
    void SetUp() override {
        plat::SetMessageBoxHeadless(true);
        plat::ClearShownMessageBoxes();
        ResetSettings();
        dir_ = plat::test::MakeTempDir("pack");
        Settings().programFolder = dir_ + "/prog";
        fs::create_directories(Settings().programFolder);
    }
    void TearDown() override {
        CloseStillImage();
        FreeBuffer();
        ReleaseCommandMutexes();
    }
    // A small log folder: two files on top, one in sub/deeper, an empty
    // folder.
    std::string MakeLogFolder() {
        const std::string log = dir_ + "/out/log";
        fs::create_directories(log + "/sub/deeper");
        fs::create_directories(log + "/empty");
        plat::test::WriteFile(log + "/run.log", "log text\r\n");
        plat::test::WriteFile(log + "/obj.bin", std::string(5000, '\x5a'));
        plat::test::WriteFile(log + "/sub/deeper/x.bin", "deep bytes");
        Settings().outputLogPath = log + "/run.log";
        return log;
    }
    std::string dir_;
};

TEST_F(Packing, ACollectionEndsInOneCabinetThatUnpacksToTheCollectedFiles) {
    const std::string out = dir_ + "/out";
    fs::create_directories(out + "/log");
    Settings().iniPath = Settings().programFolder + "/fwlogtool.ini";
    std::ofstream(Settings().iniPath) << "[SCANNER]\nNAME_000=Nemba\nNAME_001=Brevik\nNAME_002=SIMSCAN\n";
    Settings().outputLogPath = out + "/log/ScannerLog.log";
    ASSERT_TRUE(plat::test::WriteFile(plat::JoinPath(plat::StateFolder("simscanner"), "devices.ini"),
                                      "[Devices]\nCount=1\n[Device0]\nVendor=Korvane\nDeviceName=Nemba-N1\n"
                                      "Product=Nemba-N1\nFirmware=0D07\nRevision=0200\nInternalName=Sim-0\n"
                                      "Folder=dev0\n"));
    SetNetWaitPauses(0, 0, 0);
    ReadModelList();
    ASSERT_EQ(AllocBuffer(), 1);
    ASSERT_EQ(CheckTwainNotRunning(), 0);
    ASSERT_EQ(DetectScanners(), 1);
    SelectScanner(0);
    SelectScannerData(0);
    ClearSelection();
    for (int o : {0, 8}) Selection().flags[o] = 1;
    std::int32_t result = 0;
    RunCollection("Nemba-N1", &result);
    ASSERT_EQ(result, 1);
    GatherLogFiles();
    const auto collected = FilesBelow(out + "/log");
    ASSERT_GE(collected.size(), 3u);
    const std::vector<std::uint8_t> part = simscanner::FlashLogPart(0, 0);
    ASSERT_EQ(collected.at("Nemba-N1_ScfLog000.bin"), std::string(part.begin(), part.end()));

    PackLogFolder();
    DeleteLogFolder();
    EXPECT_FALSE(fs::exists(out + "/log"));
    ASSERT_TRUE(plat::IsCabinet(out + "/ScannerLog.CAB"));
    EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 1);  // only the cabinet
    const std::string back = dir_ + "/back";
    ASSERT_EQ(ExtractTarArchive(out + "/ScannerLog.CAB", back, ""), 0);
    EXPECT_EQ(FilesBelow(back), collected);
}

TEST_F(Packing, NamesInTheCabinetAndEmptyFoldersSurviveTheRoundTrip) {
    const std::string log = MakeLogFolder();
    ASSERT_EQ(CreateCabinet(log, dir_ + "/out/run.CAB"), 0);
    std::vector<std::string> names;
    ASSERT_EQ(plat::ListCabinet(dir_ + "/out/run.CAB", &names), plat::CabStatus::Ok);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"empty\\tmp.tmp", "obj.bin", "run.log", "sub\\deeper\\x.bin"}));
    // The staging copy is removed after packing; one left over (a stopped
    // run) is cleared first.
    EXPECT_FALSE(fs::exists(StagingFolder()));
    plat::test::WriteFile(StagingFolder() + "/stale.txt", "old");
    ASSERT_EQ(CreateCabinet(log, dir_ + "/out/run2.CAB"), 0);
    EXPECT_FALSE(fs::exists(StagingFolder()));

    const std::string back = dir_ + "/back";
    ASSERT_EQ(ExtractTarArchive(dir_ + "/out/run.CAB", back, ""), 0);
    EXPECT_EQ(FilesBelow(back), FilesBelow(log));
    EXPECT_TRUE(fs::is_directory(back + "/empty"));
    EXPECT_TRUE(fs::is_empty(back + "/empty"));
}

TEST_F(Packing, WithTheNoPackingFlagTheFolderIsCopiedBesideTheCabinetName) {
    const std::string log = MakeLogFolder();
    Settings().noPacking = true;
    // No name checks in this mode: a "?" in the folder does not matter.
    ASSERT_EQ(CreateCabinet(log, dir_ + "/out/run.CAB"), 0);
    EXPECT_FALSE(fs::exists(dir_ + "/out/run.CAB"));
    auto expected = FilesBelow(log);
    expected["empty/tmp.tmp"] = "";  // the copy marks its empty folder
    EXPECT_EQ(FilesBelow(dir_ + "/out/run"), expected);
    // The after-run sequence removes the log folder once the copy is made
    // (here the run wrote every file of it), beside the first copy.
    BeginRunOutputs();
    for (const auto& [name, bytes] : FilesBelow(log)) NoteRunOutput(log + "/" + name, true);
    PackLogFolder();
    DeleteLogFolder();
    EXPECT_FALSE(fs::exists(log));
    EXPECT_EQ(plat::test::ReadFile(dir_ + "/out/run_1/sub/deeper/x.bin"), "deep bytes");
}

TEST_F(Packing, BadCabinetPathsAreRefusedAndCreateNothing) {
    const std::string log = MakeLogFolder();
    const std::string out = dir_ + "/out/";
    struct Case {
        std::string source, cabinet;
        std::int32_t expected;
    };
    const Case cases[] = {
        {log, out + std::string(261 - out.size() - 4, 'n') + ".CAB", 1006},
        {log, out + "a*b.CAB", 1005},
        {log, out + "a:b.CAB", 1005},
        {log, dir_ + "/o?t/run.CAB", 1004},
        {dir_ + "/lo?g", out + "run.CAB", 1004},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(c.expected == 1006, c.cabinet.size() == 261u);
        EXPECT_EQ(CreateCabinet(c.source, c.cabinet), c.expected) << c.cabinet;
        EXPECT_FALSE(fs::exists(c.cabinet)) << c.cabinet;
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_ + "/out"), fs::directory_iterator()), 1);  // log only
    // A packing that fails keeps the log folder.
    Settings().outputLogPath = log + "/a:b.log";
    PackLogFolder();
    DeleteLogFolder();
    EXPECT_TRUE(fs::exists(log + "/run.log"));
}

TEST_F(Packing, ANameFilterExtractsOneEntryStraightIntoTheTarget) {
    const std::string log = MakeLogFolder();
    const std::string cab = dir_ + "/out/run.CAB";
    ASSERT_EQ(CreateCabinet(log, cab), 0);
    const std::string target = dir_ + "/one";
    ASSERT_EQ(ExtractTarArchive(cab, target, "x.bin"), 0);
    EXPECT_EQ(FilesBelow(target), (std::map<std::string, std::string>{{"x.bin", "deep bytes"}}));
    EXPECT_EQ(ExtractTarArchive(cab, target, "none.bin"), 1002);
    plat::test::WriteFile(target + "/none.bin", "there already");
    EXPECT_EQ(ExtractTarArchive(cab, target, "none.bin"), 0);
    EXPECT_EQ(ExtractTarArchive(cab, target, std::string(261, 'f')), 1006);
    EXPECT_EQ(ExtractTarArchive(cab, dir_ + "/t?rget", ""), 1004);
}

TEST_F(Packing, ArchivesThatAreMissingBadOrTruncatedGiveAClearResultAndLoseNothing) {
    const std::string log = MakeLogFolder();
    const std::string cab = dir_ + "/out/run.CAB";
    ASSERT_EQ(CreateCabinet(log, cab), 0);
    const std::string good = plat::test::ReadFile(cab);
    const std::string target = dir_ + "/target";
    fs::create_directories(target);
    plat::test::WriteFile(target + "/run.log", "kept");
    struct Case {
        const char* name;
        std::string content;
        std::int32_t expected;
    };
    const Case cases[] = {
        {"plain.CAB", "no cabinet", 1009},
        {"a.TGZ", "no cabinet", 1009},
        {"a.gz", "no cabinet", 1009},
        {"cut.CAB", good.substr(0, good.size() - 40), 1011},
    };
    for (const Case& c : cases) {
        const std::string path = dir_ + "/" + c.name;
        plat::test::WriteFile(path, c.content);
        EXPECT_EQ(ExtractTarArchive(path, target, ""), c.expected) << c.name;
        EXPECT_EQ(plat::test::ReadFile(target + "/run.log"), "kept") << c.name;
        EXPECT_EQ(plat::test::ReadFile(path), c.content) << c.name;
    }
    EXPECT_EQ(ExtractTarArchive(dir_ + "/missing.CAB", target, ""), 1002);
    EXPECT_TRUE(plat::ShownMessageBoxes().empty());  // cabinets report by their result only
}

TEST_F(Packing, TarArchivesAreUnpackedWithTheirFolders) {
    for (const char* name : {"a.tar.gz", "a.tgz"}) {
        const std::string archive = dir_ + "/" + name;
        WriteTarGz(archive, {{"top.txt", "top"}, {"d1/d2/in.bin", std::string(3000, '\x01')}});
        const std::string target = dir_ + "/t_" + name;
        ASSERT_EQ(ExtractTarArchive(archive, target, "ignored.bin"), 0) << name;
        EXPECT_EQ(FilesBelow(target), (std::map<std::string, std::string>{{"top.txt", "top"},
                                                                          {"d1/d2/in.bin", std::string(3000, '\x01')}}))
            << name;
    }
    EXPECT_TRUE(plat::ShownMessageBoxes().empty());
}

TEST_F(Packing, ABadTarArchiveShowsTheExtractionErrorAndLeavesNothingOutside) {
    LoadMessageText(6600);
    const std::string caption = MessageBuffer1();
    const std::string good = dir_ + "/good.tgz";
    WriteTarGz(good, {{"a.txt", std::string(100000, 'q')}});
    const std::string bytes = plat::test::ReadFile(good);
    const std::string evil = dir_ + "/evil.tar.gz";
    WriteTarGz(evil, {{"../escape.txt", "x"}});
    plat::test::WriteFile(dir_ + "/cut.tgz", bytes.substr(0, bytes.size() / 2));
    for (const std::string& archive : {dir_ + "/cut.tgz", evil, dir_ + "/missing.tgz"}) {
        plat::ClearShownMessageBoxes();
        EXPECT_EQ(ExtractTarArchive(archive, dir_ + "/t/target", ""), -1) << archive;
        const auto boxes = plat::ShownMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u) << archive;
        EXPECT_EQ(boxes[0].text, "Failed in extract. Please confirm a file.");
        EXPECT_EQ(boxes[0].caption, caption);
        EXPECT_EQ(boxes[0].type & (plat::MB_ICONERROR | plat::MB_TOPMOST), plat::MB_ICONERROR | plat::MB_TOPMOST);
    }
    EXPECT_FALSE(fs::exists(dir_ + "/t/escape.txt"));
}

TEST_F(Packing, FolderUtilities) {
    const std::string log = MakeLogFolder();
    plat::test::WriteFile(log + "/sub/tmp.tmp", "");
    plat::test::WriteFile(log + "/sub/TMP.TMP", "");
    DeleteMarkerFiles(log);
    EXPECT_FALSE(fs::exists(log + "/sub/tmp.tmp"));
    EXPECT_TRUE(fs::exists(log + "/sub/TMP.TMP"));
    EXPECT_TRUE(FileExistsInFolder(log, "sub"));
    EXPECT_FALSE(FileExistsInFolder(log, "nothing"));
    fs::permissions(log + "/obj.bin", fs::perms::owner_read);
    DeleteFolderTree(log + "/");
    EXPECT_FALSE(fs::exists(log));
    DeleteFolderTree(log);  // no folder: nothing happens
}

}  // namespace
}  // namespace fwlogtool

namespace fwlogtool {
namespace {

TEST_F(Packing, ExtractedFilesKeepTheTimeAndReadOnlyStateTheyHadInTheLogFolder) {
    const std::string log = MakeLogFolder();
    // An even second: the cabinet keeps times to two seconds.
    const auto stamp = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);
    const auto even = std::chrono::time_point_cast<std::chrono::seconds>(stamp);
    const auto when = fs::file_time_type(even - std::chrono::seconds(even.time_since_epoch().count() % 2));
    fs::last_write_time(log + "/sub/deeper/x.bin", when);
    const std::string cab = dir_ + "/out/run.CAB";
    ASSERT_EQ(CreateCabinet(log, cab), 0);
    const std::string target = dir_ + "/one";
    ASSERT_EQ(ExtractTarArchive(cab, target, "x.bin"), 0);
    EXPECT_EQ(fs::last_write_time(target + "/x.bin"), when);
    EXPECT_EQ(fs::status(target + "/x.bin").permissions() & fs::perms::owner_write, fs::perms::owner_write);
    // A read-only file comes back read-only, and a second extraction
    // replaces it.
    fs::permissions(log + "/obj.bin", fs::perms::owner_read | fs::perms::group_read);
    ASSERT_EQ(CreateCabinet(log, cab), 0);
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(ExtractTarArchive(cab, target, "obj.bin"), 0);
        EXPECT_EQ(fs::status(target + "/obj.bin").permissions() & fs::perms::owner_write, fs::perms::none);
        EXPECT_EQ(plat::test::ReadFile(target + "/obj.bin"), std::string(5000, '\x5a'));
    }
    DeleteFolderTree(target);
    EXPECT_FALSE(fs::exists(target));
}

TEST_F(Packing, AStagingFolderThatCannotBeClearedFailsThePackingAndKeepsTheLog) {
    const std::string log = MakeLogFolder();
    DeleteFolderTree(StagingFolder());
    fs::create_directories(fs::path(StagingFolder()).parent_path());
    plat::test::WriteFile(StagingFolder(), "in the way");
    EXPECT_EQ(CreateCabinet(log, dir_ + "/out/run.CAB"), 1010);
    EXPECT_FALSE(fs::exists(dir_ + "/out/run.CAB"));
    EXPECT_EQ(plat::test::ReadFile(log + "/obj.bin"), std::string(5000, '\x5a'));
    fs::remove(StagingFolder());
    EXPECT_EQ(CreateCabinet(log, dir_ + "/out/run.CAB"), 0);
}

TEST_F(Packing, TarLinksThatLeaveTheTargetFolderAreRefused) {
    // A .tgz holding one symbolic link at linkName pointing to linkText.
    const auto writeLink = [](const std::string& path, const char* linkName, const char* linkText) {
        archive* a = archive_write_new();
        archive_write_add_filter_gzip(a);
        archive_write_set_format_pax_restricted(a);
        ASSERT_EQ(archive_write_open_filename(a, path.c_str()), ARCHIVE_OK);
        archive_entry* e = archive_entry_new();
        archive_entry_set_pathname(e, linkName);
        archive_entry_set_filetype(e, AE_IFLNK);
        archive_entry_set_symlink(e, linkText);
        archive_entry_set_perm(e, 0777);
        archive_write_header(a, e);
        archive_entry_free(e);
        archive_write_close(a);
        archive_write_free(a);
    };
    const std::string linkTgz = dir_ + "/link.tgz";
    for (const char* link : {"/etc", "../../outside", "d/../../x"}) {
        writeLink(linkTgz, "x.bin", link);
        plat::ClearShownMessageBoxes();
        const std::string target = dir_ + "/lt";
        EXPECT_EQ(ExtractTarArchive(linkTgz, target, ""), -1) << link;
        EXPECT_EQ(plat::ShownMessageBoxes().size(), 1u) << link;
        std::error_code ec;
        EXPECT_FALSE(fs::is_symlink(target + "/x.bin", ec)) << link;
    }
    // A link that stays inside is written as it is.
    writeLink(linkTgz, "d/x.bin", "../top.bin");
    ASSERT_EQ(ExtractTarArchive(linkTgz, dir_ + "/lt2", ""), 0);
    EXPECT_EQ(fs::read_symlink(dir_ + "/lt2/d/x.bin"), fs::path("../top.bin"));
}

// Links that each stay inside on their own but leave the target as a chain
// (a/l2 -> l1/.. through a/l1 -> ..), and links of an archive refused for a
// later entry: none is left behind.
TEST_F(Packing, TarLinkChainsAndLinksOfARefusedArchiveAreNotLeft) {
    struct Entry {
        const char* name;
        const char* link;  // null: a file
    };
    const auto write = [](const std::string& path, std::initializer_list<Entry> entries) {
        archive* a = archive_write_new();
        archive_write_add_filter_gzip(a);
        archive_write_set_format_pax_restricted(a);
        ASSERT_EQ(archive_write_open_filename(a, path.c_str()), ARCHIVE_OK);
        for (const Entry& en : entries) {
            archive_entry* e = archive_entry_new();
            archive_entry_set_pathname(e, en.name);
            archive_entry_set_filetype(e, en.link ? AE_IFLNK : AE_IFREG);
            if (en.link) archive_entry_set_symlink(e, en.link);
            archive_entry_set_perm(e, en.link ? 0777 : 0644);
            archive_entry_set_size(e, en.link ? 0 : 1);
            archive_write_header(a, e);
            if (!en.link) archive_write_data(a, "x", 1);
            archive_entry_free(e);
        }
        archive_write_close(a);
        archive_write_free(a);
    };
    const std::string tgz = dir_ + "/chain.tgz";
    const struct {
        const char* what;
        std::initializer_list<Entry> entries;
    } cases[] = {
        {"chain", {{"a/f.txt", nullptr}, {"a/l1", ".."}, {"a/l2", "l1/.."}}},
        {"chain made in the other order", {{"a/f.txt", nullptr}, {"a/l2", "l1/.."}, {"a/l1", ".."}}},
        {"refused after its links", {{"l1", "."}, {"a/f.txt", nullptr}, {"../escape.txt", nullptr}}},
    };
    for (const auto& c : cases) {
        write(tgz, c.entries);
        const std::string target = dir_ + "/chain_" + std::to_string(&c - cases);
        EXPECT_EQ(ExtractTarArchive(tgz, target, ""), -1) << c.what;
        std::error_code ec;
        for (const char* link : {"/a/l1", "/a/l2", "/l1"}) EXPECT_FALSE(fs::is_symlink(target + link, ec)) << c.what << link;
        EXPECT_FALSE(fs::exists(dir_ + "/escape.txt")) << c.what;
    }
}

}  // namespace
}  // namespace fwlogtool
