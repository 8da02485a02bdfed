// CScanProc: scanprobe's TWAIN engine. It loads the data source manager by
// name, opens it, lets the user select a source, opens and enables the source
// with its own user interface, runs the event loop of TWAIN states 5 and 6 on
// the application's thread, transfers each page natively or as a file,
// names and saves the pages, and reports every failure as an error kind.
#pragma once

#include "platform/twain/TwainTypes.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

namespace plat {
using HWND = struct HWND__*;
}

namespace scanprobe {

class CScanProc {
public:
    using ProgressCallback = void (*)(CScanProc& proc, void* context);

    CScanProc(plat::HWND window, ProgressCallback progress, void* context);
    // Closes the source, the manager and the library.
    ~CScanProc();
    CScanProc(const CScanProc&) = delete;
    CScanProc& operator=(const CScanProc&) = delete;

    // The engine record (the dialog fills the settings before each press).
    int errorKind = 0;
    int errorDetail = 0;
    plat::HWND window = nullptr;
    ProgressCallback progress = nullptr;
    void* progressContext = nullptr;
    std::string folder;
    std::string prefix;
    std::string counterText;
    std::string extension;
    std::string basePath;
    std::uint8_t saveImages = 1;
    int jpegQuality = 65;
    int fileMode = 1;
    int fileFormat = 1;   // 0 bitmap, 1 TIFF, 2 JPEG
    int compression = 2;  // 0 none, 1 CCITT G4, 2 JPEG
    int useTwainDsm = 0;
    int batchCount = 1;
    int pageLimit = -1;
    int batchIndex = 0;
    int passPages = 0;
    int totalPages = 0;
    std::uint16_t feederEnabled = 0;
    std::uint16_t feederLoaded = 0;
    int twainState = 1;
    std::uint16_t pending = 0;
    std::uint16_t lastResult = 0;
    TW_IDENTITY appIdentity{};
    TW_IDENTITY sourceIdentity{};
    // The source is enabled with its own window (1), as the program always
    // asks; a harness may enable it without.
    TW_UINT16 showUI = 1;

    int LoadDSM();
    int UnloadDSM();
    int OpenDSM();
    int CloseDSM();
    int SelectDS();
    int OpenDS();
    int CloseDS();
    // 0, or 2 when the user asked to scan again.
    int EnableDS();
    int DisableDS();
    // 0 done, 2 scan again, 1 failed.
    int DoXfer();

    int SetCap_Indicators();
    int SetICap_XferMech();
    int SetICap_Compression(TW_UINT16 value);
    int SetICap_JpegQuality();
    // The item's low 16 bits in value; nonzero when the query failed.
    int GetCap_DeviceOnline(std::uint16_t& value);
    int GetCap_FeederEnabled(std::uint16_t& value);
    int GetCap_FeederLoaded(std::uint16_t& value);

    // One "Scan..." press: passes until the source is not asked to scan again.
    void ScanPress();

    // Logs a failure, classifies kind 2 from the source's status, stores the
    // kind and detail and shows the message. Returns what ShowScanError does.
    bool CheckErrorCode(int kind, int detail, const char* text, int callSite);
    void GetErrorCode();

    // The thread's quit message: ends the event loop at its next turn.
    void PostQuit();

    // The file format the source wrote: by the first two bytes of the file.
    static int GetFileFormat(const std::string& path);

private:
    TW_UINT16 ToManager(TW_UINT16 dat, TW_UINT16 msg, void* data);
    TW_UINT16 ToSource(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void* data);
    int SetOne(TW_UINT16 cap, TW_UINT16 itemType, TW_UINT32 item, int stateSite, int failSite, bool report);
    int GetOne(TW_UINT16 cap, std::uint16_t& value, int stateSite, int failSite);
    int DoXferNative();
    int DoXferFile();
    void RunEventLoop();
    void Progress();
    enum class Taken { Nothing, Message, Quit };
    Taken TakeMessage(TW_UINT16& msg, bool wait);
    void Receive(TW_UINT16 msg);
    static TW_UINT16 Callback(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                              void* data);

    std::mutex queueLock_;
    std::condition_variable queued_;
    std::deque<TW_UINT16> messages_;
    bool quit_ = false;
    int loopResult_ = 0;  // what the event loop leaves for EnableDS
};

}  // namespace scanprobe
