// Version resources read from module files: the standard block, a block of
// a module's own, modules and files without one, and cut buffers.
#include "platform/base/Errors.h"
#include "platform/base/Text.h"
#include "platform/module/VersionInfo.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace plat;

namespace {

const std::string kDir = KORVANE_TEST_MODULES_DIR;

std::u16string W(const std::string& s) { return Utf8ToUtf16(s); }

// Makes the usual pair of calls, size first and then the copy. A file without a version gives an
// empty vector, so check for that before querying the block.
std::vector<uint8_t> Block(const std::string& path) {
    // A non-zero start value shows that the call really sets the handle to 0.
    DWORD handle = 99;
    const DWORD size = GetFileVersionInfoSizeW(W(path).c_str(), &handle);
    EXPECT_EQ(handle, 0u);
    std::vector<uint8_t> block(size);
    if (size) {
        EXPECT_TRUE(GetFileVersionInfoW(W(path).c_str(), 0, size, block.data()));
    }
    return block;
}

// Returns a marker for a missing sub-block, so it differs from an entry whose text is empty.
std::string Text(const std::vector<uint8_t>& block, const char16_t* key) {
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), key, &value, &length)) return "<none>";
    EXPECT_GT(length, 0u);
    // The length counts the NUL, which is left out here.
    return Utf16ToUtf8(std::u16string(static_cast<const char16_t*>(value), length - 1));
}

std::vector<std::pair<uint16_t, uint16_t>> Translations(const std::vector<uint8_t>& block) {
    void* value = nullptr;
    UINT length = 0;
    std::vector<std::pair<uint16_t, uint16_t>> out;
    if (!VerQueryValueW(block.data(), u"\\VarFileInfo\\Translation", &value, &length)) return out;
    const auto* words = static_cast<const uint16_t*>(value);
    // The length is in bytes, four per pair. For one pair length / 2 is 2, so i = 0 passes and i =
    // 2 stops; a length of 0 gives no pair, and a trailing half pair is ignored.
    for (UINT i = 0; i + 1 < length / 2; i += 2) out.emplace_back(words[i], words[i + 1]);
    return out;
}

}  // namespace

TEST(VersionInfo, StandardBlockOfAModule) {
    // Named as Windows names the module, as for the loader.
    const std::vector<uint8_t> block = Block(kDir + "\\Versioned.DLL");
    ASSERT_FALSE(block.empty());
    EXPECT_EQ(Translations(block), (std::vector<std::pair<uint16_t, uint16_t>>{{0x0409, 0x04B0}}));
    EXPECT_EQ(Text(block, u"\\StringFileInfo\\040904B0\\FileVersion"), "2.1.3.7");
    // Sub-block names compare without case.
    EXPECT_EQ(Text(block, u"\\stringfileinfo\\040904b0\\productversion"), "2.1.3.7");
    // A well-formed name for a translation the module lacks must fail, without falling back to the
    // one it has.
    EXPECT_EQ(Text(block, u"\\StringFileInfo\\041104B0\\FileVersion"), "<none>");
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
    // One letter short: names match as a whole, not by prefix.
    EXPECT_EQ(Text(block, u"\\StringFileInfo\\040904B0\\FileVersio"), "<none>");
}

TEST(VersionInfo, BlockOfItsOwnKeepsTheOrderOfItsTranslations) {
    const std::vector<uint8_t> block = Block(kDir + "/VersionedBlock.so");
    EXPECT_EQ(Translations(block),
              (std::vector<std::pair<uint16_t, uint16_t>>{{0x0411, 0x03A4}, {0x0409, 0x04B0}}));
    EXPECT_EQ(Text(block, u"\\StringFileInfo\\041103a4\\FileVersion"), "3.0.1.9");
    EXPECT_EQ(Text(block, u"\\StringFileInfo\\040904B0\\FileVersion"), "3.0.0.0");
    // A text outside ASCII, to check that it survives the way through the UTF-16 block and back to
    // UTF-8.
    EXPECT_EQ(Text(block, u"\\StringFileInfo\\040904B0\\Comments"), "\xe6\x97\xa5\xe6\x9c\xac");
}

// The fixed part ("\\") holds the first translation's file version as
// numbers; the product version follows the file version when it has none.
TEST(VersionInfo, FixedPartOfTheFirstTranslation) {
    const struct {
        std::string file;
        DWORD ms, ls;
    } cases[] = {{"Versioned.so", 0x00020001, 0x00030007}, {"VersionedBlock.so", 0x00030000, 0x00010009}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::vector<uint8_t> block = Block(kDir + "/" + c.file);
        void* value = nullptr;
        UINT length = 0;
        ASSERT_TRUE(VerQueryValueW(block.data(), u"\\", &value, &length));
        ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
        VS_FIXEDFILEINFO fixed;
        // Copied out, because the value points into a byte buffer and need not be aligned for the
        // struct.
        std::memcpy(&fixed, value, sizeof fixed);
        EXPECT_EQ(fixed.dwSignature, VS_FFI_SIGNATURE);
        EXPECT_EQ(fixed.dwFileVersionMS, c.ms);
        EXPECT_EQ(fixed.dwFileVersionLS, c.ls);
        EXPECT_EQ(fixed.dwProductVersionMS, c.ms);
        EXPECT_EQ(fixed.dwProductVersionLS, c.ls);
    }
}

TEST(VersionInfo, FilesWithoutAVersion) {
    const std::string plain = test::MakeTempDir("v") + "/plain.so";
    ASSERT_TRUE(test::WriteFile(plain, "not a module"));
    const struct {
        std::string path;
        DWORD error;
    } cases[] = {
        {kDir + "/DepLib.so", ERROR_RESOURCE_TYPE_NOT_FOUND},
        {kDir + "/missing.so", ERROR_FILE_NOT_FOUND},
        {plain, ERROR_BAD_FORMAT},
        {"", ERROR_INVALID_PARAMETER},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(GetFileVersionInfoSizeW(W(c.path).c_str(), nullptr), 0u);
        EXPECT_EQ(GetLastError(), c.error);
        // A real buffer with a real size, so the failure can only come from the file name.
        uint8_t buffer[64];
        EXPECT_FALSE(GetFileVersionInfoW(W(c.path).c_str(), 0, sizeof buffer, buffer));
    }
}

TEST(VersionInfo, CutBlocksAndBadArguments) {
    const std::u16string path = W(kDir + "/Versioned.so");
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), nullptr);
    // Also keeps the unsigned size - 8 below from wrapping round.
    ASSERT_GT(size, 40u);
    // A block cut before its version text finds the translation only.
    std::vector<uint8_t> cut(size - 8);
    // A cut copy still succeeds. VerQueryValueW is given no buffer size, so it has to recognise
    // the cut from the block itself.
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, static_cast<DWORD>(cut.size()), cut.data()));
    EXPECT_EQ(Translations(cut).size(), 1u);
    EXPECT_EQ(Text(cut, u"\\StringFileInfo\\040904B0\\ProductVersion"), "<none>");
    // The path and buffer are good here; the size of 0 alone is refused.
    EXPECT_FALSE(GetFileVersionInfoW(path.c_str(), 0, 0, cut.data()));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    const uint8_t notABlock[16] = {1, 2, 3};
    void* value = nullptr;
    // Starts at 5 to show that a failed query resets the length.
    UINT length = 5;
    EXPECT_FALSE(VerQueryValueW(notABlock, u"\\VarFileInfo\\Translation", &value, &length));
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(value, nullptr);
}
