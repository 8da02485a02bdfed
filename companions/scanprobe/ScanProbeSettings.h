// scanprobe's start-up choices: the command-line options, the settings
// object with its settings file scanprobe.ini, and the language resource
// library's name.
#pragma once

#include <string>

namespace scanprobe {

// The options found in the whole command line (case-sensitive, anywhere).
struct CommandLineOptions {
    bool log = false;
    unsigned lang = 0;  // 0: the user's default
    bool noIniFile = false;
    bool hasPageLimit = false;
    int pageLimit = -1;  // -1 unlimited
    bool native = false, noSave = false, bmp = false, jpg = false, tif = false;
    bool ccittg4 = false, jpeg = false;
    bool twaindsm = false;
};
CommandLineOptions ParseCommandLine(const std::string& commandLine);

// Stored values of the settings file: the default choice of each is -1.
inline constexpr int kStoredFormatBitmap = 0, kStoredFormatTiff = -1, kStoredFormatJpeg = 2;
inline constexpr int kStoredCompressionNone = 0, kStoredCompressionG4 = 1, kStoredCompressionJpeg = -1;

class ScanProbeSettings {
public:
    // With a settings file: Zorq/scanprobe/scanprobe.ini in the user's
    // application-data folder, read at once.
    explicit ScanProbeSettings(bool withFile);

    std::string folder;
    std::string prefix = "scanprobe";
    int transferMode = -1;  // 0 native, any other value file transfer
    int fileFormat = 1;     // 0 bitmap, 1 TIFF, 2 JPEG
    int compression = 2;    // 0 none, 1 CCITT G4, 2 JPEG
    int saveImages = 1;
    std::string settingsFile;  // empty: nothing is read or written
    int useTwainDsm = 0;
    int pageLimit = -1;

    // The user's documents folder, where pages go by default.
    static std::string DefaultFolder();
    // Sets the output folder after probing that files can be made in it (the
    // default folder otherwise) and stores it.
    void SetFolder(const std::string& path);
    // Sets and stores the file format or compression (0/1/2 as above).
    void SetFileFormat(int format);
    void SetCompression(int compression);
    // The command-line options' effect on transfer, format and compression.
    void Apply(const CommandLineOptions& options);

private:
    void Store(const char* key, const std::string& value);
};

// The resource language for a Windows language id.
unsigned GetLangId(unsigned languageId);
// trans/<program name>_XXXX.dll beside the program.
std::string LanguageLibraryPath(const std::string& programPath, unsigned languageId);

}  // namespace scanprobe
