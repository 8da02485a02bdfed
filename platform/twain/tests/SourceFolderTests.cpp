// How the manager finds sources: the ELF export check and the folder search.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/testsupport/TestSupport.h"
#include "platform/twain/dsm/ElfExports.h"
#include "platform/twain/dsm/SourceFolders.h"

namespace fs = std::filesystem;
using plat::twain::ElfExportsFunction;
using plat::twain::FindSourceFiles;
using plat::twain::SourceSearchFolders;

namespace {

// Checks the two halves of finding sources: whether a file is an ELF library that exports a given
// function, and which files and folders the search takes in. The tests use the built double source
// and manager as real libraries, copied under various names into temporary folders, next to files
// that must be turned down.
TEST(TwainSourceSearch, ElfExportCheck) {
  EXPECT_TRUE(ElfExportsFunction(KORVANE_FAKE_SOURCE, "DS_Entry"));
  EXPECT_FALSE(ElfExportsFunction(KORVANE_FAKE_SOURCE, "DSM_Entry"));
  EXPECT_TRUE(ElfExportsFunction(KORVANE_TWAIN_MANAGER, "DSM_Entry"));
  EXPECT_FALSE(ElfExportsFunction(KORVANE_TWAIN_MANAGER, "DS_Entry"));  // imports are not exports
  const std::string dir = plat::test::MakeTempDir();
  const std::string text = dir + "/text.so", truncated = dir + "/short.so";
  plat::test::WriteFile(text, "not an ELF file at all");
  // The first 200 bytes still hold the ELF header, so this file passes for ELF at first sight and
  // must be refused for the tables that are cut off.
  plat::test::WriteFile(truncated, plat::test::ReadFile(KORVANE_FAKE_SOURCE).substr(0, 200));
  EXPECT_FALSE(ElfExportsFunction(text, "DS_Entry"));
  EXPECT_FALSE(ElfExportsFunction(truncated, "DS_Entry"));
  EXPECT_FALSE(ElfExportsFunction(dir + "/missing.so", "DS_Entry"));
}

TEST(TwainSourceSearch, FindsSourcesButNotTheirHelperModules) {
  const std::string root = plat::test::MakeTempDir();
  // Each copy is the same valid source, so only its name and place can decide whether it is
  // listed.
  const auto copy = [&](const std::string& rel) {
    fs::create_directories(fs::path(root + "/" + rel).parent_path());
    fs::copy_file(KORVANE_FAKE_SOURCE, root + "/" + rel);
  };
  copy("Kvrvondra/twsource.so");
  copy("Kvrvondra/scanctl/scanctl.so");  // a source's own module: not listed
  // Found two levels down, because Other itself holds no source: its readme.so is only text.
  // Kvrvondra holds one, so its subfolder is left out.
  copy("Other/Deep/lower.ds");
  copy("top.so");
  plat::test::WriteFile(root + "/Other/readme.so", "text");
  copy("Other/Deep/wrong.dll");  // only .ds and .so count

  const std::vector<std::string> found = FindSourceFiles({root});
  ASSERT_EQ(found.size(), 3u);
  // The order counts too: a file in the root comes before those in subfolders.
  EXPECT_EQ(fs::path(found[0]).filename(), "top.so");
  EXPECT_EQ(fs::path(found[1]).filename(), "twsource.so");
  EXPECT_EQ(fs::path(found[2]).filename(), "lower.ds");
  // A folder named twice is searched once.
  EXPECT_EQ(FindSourceFiles({root, root}).size(), 3u);
}

TEST(TwainSourceSearch, SearchFoldersComeFromTheEnvironmentOrBesideTheManager) {
  ::setenv("KORVANE_TWAIN_SOURCES", "/a:/b::/c", 1);
  // The empty entry between the two colons is dropped, and the manager's folder is not added when
  // the variable is set.
  EXPECT_EQ(SourceSearchFolders("/bin"), (std::vector<std::string>{"/a", "/b", "/c"}));
  ::unsetenv("KORVANE_TWAIN_SOURCES");
  EXPECT_EQ(SourceSearchFolders("/opt/korvane/bin"), (std::vector<std::string>{"/opt/korvane/bin/twain_32"}));
}

}  // namespace
