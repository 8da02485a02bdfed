/*
 * Resolves the tools' paths and settings in a chain: the ini file gives the data-source type, the
 * type gives the data folder, and that folder holds the profiles and the GUI's settings file. The
 * permission rule stands at the end of the chain, so an error in an earlier step reaches it as a
 * Win32 code and leaves it as a result code of the tools. The state kept between calls is the
 * tests' ini path and the handle of the single-instance mutex.
 */
#include "companions/profiletools/ToolSettings.h"

#include "companions/profiletools/ProfileArchive.h"
#include "gui/twsourcegui/CommonLibrary.h"
#include "gui/twsourcegui/helpers/GuiSettings.h"
#include "gui/twsourcegui/helpers/PasswordHash.h"

#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/base/Text.h"
#include "platform/config/Ini.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Sync.h"

#include <QString>

#include <memory>
#include <new>

namespace profiletools {

namespace {

std::string g_testIniPath;
// The single-instance mutex, owned until the process ends.
plat::HANDLE g_toolMutex = nullptr;
// Entry of the settings GUI's key table: the profile password.
constexpr std::int32_t kSettingFileStringEntry = 18;

// Counts UTF-16 units, with one more for the terminating null, so a path of exactly KDA_MAX_PATH
// units is refused.
bool FitsPath(const std::u16string& path) { return path.size() + 1 <= KDA_MAX_PATH; }

// The data folder of the current type, with what is appended to it.
std::uint32_t InDataFolder(const char* name, std::u16string& path) {
    bool isis = false;
    if (const std::uint32_t e = ReadDsType(isis)) return e;
    std::string folder;
    // Cleared so that an older error is not taken for the reason of a failure here. If the call
    // fails without setting a code, ERROR_INTERNAL_ERROR stands in, as 0 would read as success.
    plat::SetLastError(plat::ERROR_SUCCESS);
    if (!twsourcegui::common::DataFolder(isis ? 1 : 0, &folder)) {
        const std::uint32_t e = plat::GetLastError();
        return e ? e : plat::ERROR_INTERNAL_ERROR;
    }
    path = plat::Utf8ToUtf16(plat::JoinPath(folder, name));
    return FitsPath(path) ? plat::ERROR_SUCCESS : plat::ERROR_PATH_NOT_FOUND;
}

// The settings GUI's file, or the error that keeps it from being read.
std::uint32_t OpenGuiSettings(std::unique_ptr<CustomSettings>& settings) {
    std::u16string path;
    if (const std::uint32_t e = GetGuiIniPath(path)) return e;
    settings.reset(new (std::nothrow) CustomSettings(QString::fromStdU16String(path)));
    return settings ? plat::ERROR_SUCCESS : plat::ERROR_NOT_ENOUGH_MEMORY;
}

}  // namespace

void SetToolIniPathForTests(const std::string& path) { g_testIniPath = path; }

std::uint32_t GetToolIniPath(std::u16string& path) {
    std::string native = g_testIniPath;
    if (native.empty()) {
        const std::string folder = plat::ProgramFolder();
        if (folder.empty()) return plat::ERROR_PATH_NOT_FOUND;
        native = plat::JoinPath(folder, "onxpfimex.ini");
    }
    path = plat::Utf8ToUtf16(native);
    return FitsPath(path) ? plat::ERROR_SUCCESS : plat::ERROR_PATH_NOT_FOUND;
}

std::uint32_t ReadDsType(bool& isis) {
    // Set before anything can fail: a caller that ignores the error, as TypedToolTitle does, then
    // gets TWAIN.
    isis = false;
    std::u16string ini;
    if (const std::uint32_t e = GetToolIniPath(ini)) return e;
    isis = plat::GetPrivateProfileIntW(u"General", u"DSType", 0, ini.c_str()) == 1;
    return plat::ERROR_SUCCESS;
}

std::uint32_t GetProfileFolder(std::u16string& path) { return InDataFolder("RZTS", path); }

std::uint32_t GetGuiIniPath(std::u16string& path) { return InDataFolder("twsourceGui.ini", path); }

std::u16string GetDocumentsFolder() {
    return plat::Utf8ToUtf16(plat::GetSpecialFolder(plat::SpecialFolder::Documents));
}

bool AcquireToolMutex(bool isis) {
    const char* name = isis ? "Global\\KVRVONDRA_PFEXIM_ISIS_MUTEX" : "Global\\KVRVONDRA_PFEXIM_TWAIN_MUTEX";
    plat::HANDLE mutex = plat::CreateMutex(nullptr, plat::TRUE, name);
    if (!mutex) return false;
    // Creating a mutex whose name exists still yields a valid handle, so only the last error tells
    // the two cases apart, and it must be read before another call changes it. The handle is
    // closed because keeping it would keep the name alive after the other tool has ended.
    if (plat::GetLastError() == plat::ERROR_ALREADY_EXISTS) {
        plat::CloseHandle(mutex);
        return false;
    }
    g_toolMutex = mutex;
    return true;
}

std::uint32_t ReadSettingFileSetting(int& value) {
    std::unique_ptr<CustomSettings> settings;
    if (const std::uint32_t e = OpenGuiSettings(settings)) return e;
    bool ok = false;
    value = GuiSettingsKey::Value(*settings, GuiSettingsKey::kSettingFileSetting).toInt(&ok);
    // toInt gives 0 for text that is no number, and 0 is the administrators' setting. With the
    // flag, "abc" becomes -1 while a stored "0" stays 0.
    if (!ok) value = -1;
    return plat::ERROR_SUCCESS;
}

std::uint32_t ReadSettingFileString(std::u16string& text) {
    std::unique_ptr<CustomSettings> settings;
    if (const std::uint32_t e = OpenGuiSettings(settings)) return e;
    text = GuiSettingsKey::Value(*settings, kSettingFileStringEntry).toString().toStdU16String();
    return plat::ERROR_SUCCESS;
}

bool SettingFileClearTextTrusted() {
    std::u16string path;
    // When the path cannot be resolved the answer is false, and the file is not looked at.
    return GetGuiIniPath(path) == plat::ERROR_SUCCESS &&
           twsourcegui::ClearTextTrustedIn(QString::fromStdU16String(path).toLocal8Bit().toStdString());
}

bool IsBlankPassword(const std::u16string& password) {
    // Trimming serves this test alone; CheckProfilePermission compares the password with its outer
    // spaces kept.
    return QString::fromStdU16String(password).trimmed().isEmpty();
}

// The return value and allowed answer different questions, so callers must look at both. A refusal
// is no error: setting 7 returns PTR_SUCCESS with allowed still false. As allowed starts out
// false, each early exit refuses.
int CheckProfilePermission(const std::optional<std::u16string>& password, bool& allowed) {
    allowed = false;
    int setting = 0;
    if (const std::uint32_t e = ReadSettingFileSetting(setting)) return MapWin32Error(e);
    switch (setting) {
        case 0: allowed = twsourcegui::common::IsAdministrator(); break;
        case 1: {
            // As in the password dialog: a blank entry is refused before
            // the stored password is read, so that a setting without a
            // stored password lets nobody in.
            if (!password || IsBlankPassword(*password)) break;
            std::u16string stored;
            if (const std::uint32_t e = ReadSettingFileString(stored)) return MapWin32Error(e);
            allowed = twsourcegui::StoredPasswordMatches(QString::fromStdU16String(stored),
                                                         QString::fromStdU16String(*password),
                                                         SettingFileClearTextTrusted());
            break;
        }
        case 2: allowed = true; break;
        default: break;
    }
    return PTR_SUCCESS;
}

}  // namespace profiletools
