// The server side of the assisted-scan pipe: starts the window program
// scanassist, serves its requests page by page over a named pipe, and relays
// profile saving to the settings GUI through two queued signals. A QThread
// only to send those signals; it is never started.
#pragma once

#include "source/engine/AssistContext.h"

#include <QThread>

#include <cstdint>
#include <functional>
#include <string>

class CScanEngine;
using DWORD = uint32_t;

class TWSOURCE_API AssistScanThread : public QThread {
    Q_OBJECT
public:
    // The bounds of the server's waits, in ms.
    struct Bounds {
        uint32_t connectMs = 30000;  // the window program opens the pipe
        // The next request. While the user decides, the window program
        // pings (command 1) every few seconds: a window that sends nothing
        // for this long has stopped.
        uint32_t requestMs = 60000;
        uint32_t replyMs = 10000;     // the window program takes a reply
        uint32_t closeMs = 5000;      // the window program ends after the pipe closed
        // A profile order is waited for without a bound: the settings GUI
        // answers it when the person has finished with its dialog, and it
        // writes its answer into the waiting call.
    };
    // The bounds each new server starts with (tests shorten them).
    static Bounds defaultBounds;

    // Result codes of ProcessRequests.
    enum : int {
        kNextPage = 1,
        kLastPage = 2,
        kClosed = 3,
        kFailed = 4,
        kScanEnded = 5,
        kPipelineEnded = 6,
        kAborted = 7,
    };

    explicit AssistScanThread(AssistSourcePort* port, CScanEngine* engine = nullptr);
    ~AssistScanThread() override;

    // Creates the pipe, starts the window program (programPath, or scanassist
    // in the installation folder) and waits until it opened the pipe, then
    // makes the context. 0 or a Windows error.
    uint32_t Open(const std::string& programPath = {});
    bool IsOpen() const { return process != nullptr; }
    bool IsBlankPage() const;
    bool IsSeparatorPage() const;
    void MarkLastPage();
    uint32_t StorePage(uint32_t bytes, const void* data, const TW_IMAGEINFO& imageInfo, TW_EXTIMAGEINFO* extInfo,
                       const TW_PENDINGXFERS& pending, const uint32_t pageValues[3]);
    uint32_t QueueLastPageAfterError();
    void Stop() { stopped = true; }
    uint32_t GetAssistError() const;
    // The Windows error that ended the last ProcessRequests with kFailed
    // (a refused request, a pipe error, ERROR_TIMEOUT); 0 when none.
    uint32_t GetFailure() const { return pipeError; }
    // Serves requests until the page ends; one of the result codes above.
    int ProcessRequests();
    // Closes the pipe, lets the window program end (terminated after
    // closeMs) and removes the context.
    void Close();

    AssistContext* Context() { return context; }
    Bounds bounds;
    // Asked when a page that the context does not know to be the last has
    // been accepted, before the window is answered: whether the scan ends
    // after it (the read side knows once the device has finished the page).
    // Unset: the context's answer stands.
    std::function<bool()> endsAfterPage;
    const std::string& PipeName() const { return pipeName; }

signals:
    void SaveProfileOrder(void* hSaveProfileFinishedEvent);
    void SetProfileBaseOrder(DWORD* dwRet, void* hSaveProfileFinishedEvent);

private:
    // Reads one request; 0, or the Windows error of the pipe.
    uint32_t ReadRequest(uint8_t* buffer, uint32_t* received);
    bool Reply(uint32_t command, uint32_t result, const void* fields, uint32_t fieldBytes);
    uint32_t SaveProfile();

    AssistSourcePort* port;
    CScanEngine* engine;
    AssistContext* context = nullptr;
    void* pipe = nullptr;
    void* process = nullptr;
    std::string pipeName;
    bool lastPageFlag = false;
    bool stopped = false;
    bool guiConnected = false;
    uint32_t pipeError = 0;
};
