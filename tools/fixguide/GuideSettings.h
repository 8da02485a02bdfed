// The guide's settings and texts: INI files beside the program, a per-user
// registry key read first (Software\Korvane\fixguide under
// HKEY_CURRENT_USER), and the rules that pick the language file and the help
// files by the user's language.
#pragma once

#include <string>

namespace fixguide {

inline constexpr char kRegistryKey[] = "Software\\Korvane\\fixguide";
inline constexpr char kSettingsFileName[] = "RztErIni.ini";

// A settings source: a section of a file.
class RztProfile {
public:
    RztProfile(std::string file, std::string section) : file_(std::move(file)), section_(std::move(section)) {}
    virtual ~RztProfile() = default;
    const std::string& File() const { return file_; }
    const std::string& Section() const { return section_; }

protected:
    std::string file_;
    std::string section_;
};

// Reads the INI file; an empty section means the profile's own.
class RztIniProfile : public RztProfile {
public:
    using RztProfile::RztProfile;
    virtual int GetInt(const char* key, int defaultValue, const char* section = "") const;
    // Read with a 260-character buffer.
    virtual std::string GetString(const char* key, const char* defaultValue, const char* section = "") const;
};

// The guide's profile: the registry first, then the INI file. Changes go to
// the registry only; nothing writes the INI files.
class RztErProfile : public RztIniProfile {
public:
    using RztIniProfile::RztIniProfile;
    ~RztErProfile() override = default;
    // A registry value of the key's name holding at most 4 bytes, else the
    // INI value, else the default.
    int GetInt(const char* key, int defaultValue, const char* section = "") const override;
    // Empty when the registry holds a value of the key's name with no data;
    // otherwise the INI text (the default when absent). Registry values of
    // the same names hold settings and are never taken as text.
    std::string GetString(const char* key, const char* defaultValue, const char* section = "") const override;
    // Stores a REG_SZ / REG_DWORD value, making the key when needed; false on failure.
    virtual bool SetString(const char* key, const std::string& text);
    virtual bool SetInt(const char* key, int value);
};

// Finds the guide's language and help files in the program's folder.
class RztFileFinder {
public:
    // programPath: the running program's file; languageCode: the four hex
    // digits of the user's default language ("0409"; empty: from the
    // system's locale).
    explicit RztFileFinder(const std::string& programPath, std::string languageCode = "");

    const std::string& LanguageCode() const { return language_; }
    const std::string& ProgramFolder() const { return folder_; }
    bool FolderMissing() const { return folderMissing_; }
    // Primary language "01" (Arabic): right-to-left texts and layout.
    bool IsRightToLeft() const;

    std::string GetLanguageFile() const;
    // Help without a product, on one product (its FileMap entry in
    // settingsProfile), and on the power setting. Empty when the help counts
    // as not installed.
    std::string FindHelpFile() const;
    std::string FindProductHelpFile(const std::string& productName, const RztErProfile& settingsProfile) const;
    std::string FindPowerHelpFile() const;

private:
    std::string Upper() const;
    std::string Primary() const;  // characters 3-4, upper case
    std::string Mapped() const;   // the Chinese mapping of the upper-case code
    std::string HelpPattern() const;

    std::string language_;
    std::string folder_;
    bool folderMissing_ = false;
};

// The language code of the user's default language, "%04x".
std::string UserLanguageCode();

}  // namespace fixguide
