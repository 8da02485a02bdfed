// Import and export runs on the profile folder of the test's state root:
// replacement with backup and rollback, the version and type policy, and
// what an export writes.
#include "companions/profiletools/ProfileArchive.h"
#include "companions/profiletools/ProfileRuns.h"
#include "companions/profiletools/tests/ArchiveBytes.h"
#include "companions/profiletools/ToolOptions.h"
#include "companions/profiletools/tests/ToolTestSupport.h"

#include "platform/base/Errors.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;
using namespace profiletools;
using namespace profiletools::test;
using plat::test::ReadFile;
using plat::test::WriteFile;

namespace {

class ProfileRunsTest : public ::testing::Test {
protected:
    void SetUp() override {
        WriteToolIni(VersionFolder("1.4.5.1"));
        fs::create_directories(profiles);
        WriteFile(profiles + "/RZTS_EX000001.xml", "mine one");
        WriteFile(profiles + "/Id.bin", "mine ids");
        fs::create_directory(profiles + "/sub");
        WriteFile(profiles + "/sub/kept", "k");
    }
    void TearDown() override { SetToolIniPathForTests(""); }

    // An archive of the given files as another machine exported them.
    std::string Archive(const std::vector<std::pair<std::string, std::string>>& files, const std::string& version = "1.4.0",
                        uint8_t type = KDA_DS_TWAIN) {
        const std::string folder = plat::test::MakeTempDir("theirs");
        for (const auto& [name, content] : files) WriteFile(folder + "/" + name, content);
        ArchiveInfo info;
        info.driverVersion = U(version);
        info.dsType = type;
        const std::string path = plat::test::MakeTempDir("arc") + "/set.kda";
        EXPECT_EQ(WriteProfileArchive(U(folder), U(path), info, false), PTR_SUCCESS);
        return path;
    }
    std::vector<std::string> Mine() const { return {"Id.bin", "RZTS_EX000001.xml", "sub"}; }

    const std::string profiles = ProfileFolder();
};

TEST_F(ProfileRunsTest, ImportReplacesEveryProfileAndLeavesNoBackup) {
    const std::string archive = Archive({{"RZTS_EX000002.xml", "theirs two"}, {"Id.bin", "their ids"}});
    ASSERT_EQ(ImportProfiles(U(archive), 1), PTR_SUCCESS);
    EXPECT_EQ(Names(profiles), (std::vector<std::string>{"Id.bin", "RZTS_EX000002.xml", "sub"}));
    EXPECT_EQ(ReadFile(profiles + "/Id.bin"), "their ids");
    EXPECT_EQ(ReadFile(profiles + "/sub/kept"), "k");  // folders are never touched

}

// An archive without a single profile file (an export of an empty folder,
// or one made by hand) would leave no profile: it is refused, and the
// profiles there were stay.
TEST_F(ProfileRunsTest, AnArchiveWithoutProfilesIsRefused) {
    ArchiveBytes headerOnly;
    headerOnly.Start("1.4.0").End();
    const std::string byHand = plat::test::MakeTempDir("arc") + "/none.kda";
    WriteFile(byHand, headerOnly.bytes);
    for (const std::string& archive : {Archive({}), byHand}) {
        EXPECT_EQ(ImportProfiles(U(archive), 1), PTR_NOT_AN_ARCHIVE);
        EXPECT_EQ(Names(profiles), Mine());
        EXPECT_EQ(ReadFile(profiles + "/Id.bin"), "mine ids");
    }
}

// Entries beyond what a profile set holds are refused before they are made:
// a file above the size bound (announced or real), more files than the
// profile ids allow. The profiles there were stay. At the bounds the
// archive is imported.
TEST_F(ProfileRunsTest, EntriesBeyondAProfileSetAreRefused) {
    const std::string folder = plat::test::MakeTempDir("arc");
    auto write = [&](const std::string& name, const ArchiveBytes& a) {
        WriteFile(folder + "/" + name, a.bytes);
        return folder + "/" + name;
    };
    ArchiveBytes big, announced, many, most;
    big.Start("1.4.0").File("Id.bin", "i").File("RZTS_EX000002.xml", std::string(KDA_MAX_FILE_BYTES + 1, 'x')).End();
    // A size far beyond the file, as a damaged or hostile archive gives it.
    announced.Start("1.4.0").Text(2, KDA_FILE_NAME, "a.xml").U64(KDA_FILE_SIZE, 600ull << 20).Header(3, 0, 0, 0).End();
    many.Start("1.4.0");
    most.Start("1.4.0");
    for (size_t i = 0; i <= KDA_MAX_FILES; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "RZTS_EX%06zu.xml", i + 1);
        many.File(name, "p");
        if (i < KDA_MAX_FILES) most.File(name, "p");
    }
    for (const std::string& archive :
         {write("big.kda", big), write("announced.kda", announced), write("many.kda", many.End())}) {
        EXPECT_EQ(ImportProfiles(U(archive), 1), PTR_NOT_AN_ARCHIVE) << archive;
        EXPECT_EQ(Names(profiles), Mine()) << archive;
    }
    ASSERT_EQ(ImportProfiles(U(write("most.kda", most.End())), 1), PTR_SUCCESS);
    EXPECT_EQ(Names(profiles).size(), KDA_MAX_FILES + 1);  // and "sub"
    ArchiveBytes largest;
    largest.Start("1.4.0").File("RZTS_EX000001.xml", std::string(KDA_MAX_FILE_BYTES, 'x')).End();
    ASSERT_EQ(ImportProfiles(U(write("largest.kda", largest)), 1), PTR_SUCCESS);
    EXPECT_EQ(fs::file_size(profiles + "/RZTS_EX000001.xml"), KDA_MAX_FILE_BYTES);
}

TEST_F(ProfileRunsTest, RefusedArchivesChangeNothing) {
    const std::string newer = Archive({{"a.xml", "a"}}, "1.5.0");
    const std::string older = Archive({{"a.xml", "a"}}, "1.3.0");
    const struct {
        const char* what;
        std::string archive;
        int mode, code;
    } cases[] = {
        {"newer, same version only", newer, 1, PTR_ARCHIVE_NEWER},
        {"newer, older allowed", newer, 2, PTR_ARCHIVE_NEWER},
        {"older, same version only", older, 1, PTR_ARCHIVE_OLDER},
        {"older, newer allowed", older, 3, PTR_ARCHIVE_OLDER},
        {"ISIS profiles", Archive({{"a.xml", "a"}}, "1.4.0", KDA_DS_ISIS), 4, PTR_ARCHIVE_HOLDS_ISIS},
        {"no archive", profiles + "/none.kda", 4, PTR_FILE_NOT_FOUND},
        {"not an archive", profiles + "/Id.bin", 4, PTR_NOT_AN_ARCHIVE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ImportProfiles(U(c.archive), c.mode), c.code);
        EXPECT_EQ(Names(profiles), Mine());
        EXPECT_EQ(ReadFile(profiles + "/Id.bin"), "mine ids");
    }
    // The modes that allow them import them.
    EXPECT_EQ(ImportProfiles(U(newer), 3), PTR_SUCCESS);
    EXPECT_EQ(ImportProfiles(U(older), 2), PTR_SUCCESS);
    EXPECT_EQ(ImportProfiles(U(newer), 4), PTR_SUCCESS);
    EXPECT_EQ(Names(profiles), (std::vector<std::string>{"a.xml", "sub"}));

    // The ISIS tool refuses TWAIN profiles.
    WriteToolIni(VersionFolder("1.4.5.1"), 1);
    fs::create_directories(ProfileFolder(true));
    EXPECT_EQ(ImportProfiles(U(Archive({{"b.xml", "b"}})), 4), PTR_ARCHIVE_HOLDS_TWAIN);
    EXPECT_TRUE(Names(ProfileFolder(true)).empty());
}

TEST_F(ProfileRunsTest, AFailedExtractionPutsThePreviousProfilesBack) {
    // The third of five files has a name no profile may have.
    ArchiveBytes bad;
    bad.Start("1.4.0").File("p1.xml", "1").File("p2.xml", "2").File("p?3.xml", "3").File("p4.xml", "4").File("p5.xml", "5").End();
    const std::string archive = plat::test::MakeTempDir("bad") + "/bad.kda";
    WriteFile(archive, bad.bytes);
    EXPECT_EQ(ImportProfiles(U(archive), 1), PTR_BAD_NAME_CHARACTERS);
    EXPECT_EQ(Names(profiles), Mine());
    EXPECT_EQ(ReadFile(profiles + "/RZTS_EX000001.xml"), "mine one");

    // An archive cut short in its third file is refused the same way.
    ArchiveBytes cut;
    cut.Start("1.4.0").File("p1.xml", "1").File("p2.xml", "2").File("p3.xml", "3333");
    WriteFile(archive, cut.bytes.substr(0, cut.bytes.size() - 2));
    EXPECT_EQ(ImportProfiles(U(archive), 1), PTR_NOT_AN_ARCHIVE);
    EXPECT_EQ(Names(profiles), Mine());
}

TEST_F(ProfileRunsTest, ALeftoverBackupStopsTheImportBeforeAnythingMoves) {
    fs::create_directory(profiles + "/RZTS_tmp");
    WriteFile(profiles + "/RZTS_tmp/RZTS_EX000009.xml", "from an interrupted run");
    EXPECT_EQ(ImportProfiles(U(Archive({{"a.xml", "a"}})), 1), PTR_INTERNAL_ERROR);
    EXPECT_EQ(Names(profiles), (std::vector<std::string>{"Id.bin", "RZTS_EX000001.xml", "RZTS_tmp", "sub"}));
    EXPECT_EQ(Names(profiles + "/RZTS_tmp"), std::vector<std::string>{"RZTS_EX000009.xml"});
}

TEST_F(ProfileRunsTest, FolderRoutines) {
    std::u16string backup;
    EXPECT_EQ(BackupProfileFolder(u"RZTS", backup), plat::ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(BackupProfileFolder(U(profiles + "/"), backup), plat::ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(BackupProfileFolder(U("/" + std::string(255, 'f')), backup), plat::ERROR_PATH_NOT_FOUND);
    ASSERT_EQ(BackupProfileFolder(U(profiles), backup), 0u);
    EXPECT_EQ(plat::Utf16ToUtf8(backup), profiles + "/RZTS_tmp");
    EXPECT_EQ(Names(profiles), (std::vector<std::string>{"RZTS_tmp", "sub"}));
    EXPECT_EQ(Names(profiles + "/RZTS_tmp"), (std::vector<std::string>{"Id.bin", "RZTS_EX000001.xml"}));

    // A move never replaces a file at its target.
    WriteFile(profiles + "/Id.bin", "other");
    EXPECT_EQ(MoveFolderFiles(backup, U(profiles)), plat::ERROR_ALREADY_EXISTS);
    EXPECT_EQ(ReadFile(profiles + "/Id.bin"), "other");
    ASSERT_EQ(DeleteFolderFiles(U(profiles)), 0u);
    ASSERT_EQ(MoveFolderFiles(backup, U(profiles)), 0u);
    EXPECT_EQ(ReadFile(profiles + "/Id.bin"), "mine ids");
    EXPECT_EQ(DeleteFolderFiles(U(profiles + "/none")), plat::ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(DeleteFolderFiles(U("/" + std::string(257, 'f'))), plat::ERROR_PATH_NOT_FOUND);
}

TEST_F(ProfileRunsTest, ExportWritesEveryProfileWithTheDriverVersionAndType) {
    const std::string out = plat::test::MakeTempDir("out");
    ExportOptions options;
    options.archivePath = U(out + "/mine.kda");
    ASSERT_EQ(ExportProfiles(options), PTR_SUCCESS);
    ArchiveInfo info;
    ASSERT_EQ(ReadArchiveInfo(*options.archivePath, info), PTR_SUCCESS);
    EXPECT_EQ(info.driverVersion, u"1.4.5");
    EXPECT_EQ(info.dsType, KDA_DS_TWAIN);
    EXPECT_FALSE(info.description);  // none given: no description record
    const std::string target = plat::test::MakeTempDir("target");
    ASSERT_EQ(ExtractProfileArchive(*options.archivePath, U(target)), PTR_SUCCESS);
    EXPECT_EQ(Names(target), (std::vector<std::string>{"Id.bin", "RZTS_EX000001.xml"}));

    // An empty description is one; an existing archive needs the overwrite flag.
    options.description = u"";
    EXPECT_EQ(ExportProfiles(options), PTR_FILE_EXISTS);
    options.overwrite = true;
    ASSERT_EQ(ExportProfiles(options), PTR_SUCCESS);
    ASSERT_EQ(ReadArchiveInfo(*options.archivePath, info), PTR_SUCCESS);
    EXPECT_EQ(info.description, u"");

    // The ISIS tool writes type 1; a tree without driver writes nothing.
    WriteToolIni(VersionFolder("1.4.5.1"), 1);
    fs::create_directories(ProfileFolder(true));
    options.archivePath = U(out + "/isis.kda");
    ASSERT_EQ(ExportProfiles(options), PTR_SUCCESS);
    ASSERT_EQ(ReadArchiveInfo(*options.archivePath, info), PTR_SUCCESS);
    EXPECT_EQ(info.dsType, KDA_DS_ISIS);
    WriteToolIni(out);
    options.archivePath = U(out + "/none.kda");
    EXPECT_EQ(ExportProfiles(options), PTR_ENVIRONMENT_INCORRECT);
    EXPECT_FALSE(fs::exists(out + "/none.kda"));
}

TEST_F(ProfileRunsTest, AMissingProfileFolderIsAnInvalidPath) {
    fs::remove_all(profiles);
    ExportOptions options;
    options.archivePath = U(plat::test::MakeTempDir("out") + "/x.kda");
    EXPECT_EQ(ExportProfiles(options), PTR_INVALID_PATH);
    EXPECT_EQ(ImportProfiles(U(Archive({{"a.xml", "a"}})), 1), PTR_INVALID_PATH);
    EXPECT_FALSE(fs::exists(profiles));
}

}  // namespace
