// The assisted-scan pipe server and the start of the window program.
#include "source/engine/AssistScanThread.h"

#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/base/Time.h"
#include "platform/kernel/NamedPipe.h"
#include "platform/kernel/Process.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Thread.h"
#include "source/engine/AssistPipeProtocol.h"
#include "source/engine/ScanEngine.h"

#include <cstdio>
#include <cstring>
#include <vector>

extern char** environ;

namespace {

using namespace assistpipe;

// Sent as the result of requests that arrive after the server was stopped. They still get a reply
// of full length, so the window does not hang.
constexpr uint32_t kStoppedError = plat::ERROR_INTERNAL_ERROR;
// Length of one read attempt on the pipe. ReadRequest repeats such attempts until its own, longer
// bound has passed.
constexpr uint32_t kReadSliceMs = 200;

// The caller's environment with DsType and LanguageID added, as a block of
// "NAME=value\0" strings ending in an empty one.
std::string ChildEnvironment(int dsType, int language) {
    // Variables of these two names are dropped from the inherited set first, so the child finds
    // each of them once, with the values given here.
    std::string block;
    for (char** e = environ; e && *e; ++e) {
        if (std::strncmp(*e, "DsType=", 7) == 0 || std::strncmp(*e, "LanguageID=", 11) == 0) continue;
        block.append(*e).push_back('\0');
    }
    char extra[64];
    // The zero characters are written through %c and counted in n. For dsType 1 and language 2
    // that is 8 + 1 + 12 + 1 = 22 bytes. The append needs this length, as a plain C string would
    // end after the first variable.
    const int n = std::snprintf(extra, sizeof extra, "DsType=%d%cLanguageID=%d%c", dsType, '\0', language, '\0');
    block.append(extra, static_cast<size_t>(n));
    // The empty string that closes the block.
    block.push_back('\0');
    return block;
}

}  // namespace

AssistScanThread::Bounds AssistScanThread::defaultBounds;

// Takes a copy of the default bounds, so a caller can change them for one server between
// construction and Open.
AssistScanThread::AssistScanThread(AssistSourcePort* p, CScanEngine* e)
    : QThread(nullptr), bounds(defaultBounds), port(p), engine(e) {}

// Close can be called again after an explicit Close, so leaving a scope early still ends the
// window program and frees the context.
AssistScanThread::~AssistScanThread() { Close(); }

// Creates the pipe, starts the window program and waits until that program has connected. Returns
// 0 or an error. A failure up to the connection is cleaned up here; if context->Init fails, pipe
// and process stay open until Close.
uint32_t AssistScanThread::Open(const std::string& programPath) {
    char name[96];
    // Process and thread number keep the names of scans apart that run at the same time. The child
    // gets the name on its command line.
    std::snprintf(name, sizeof name, "\\\\.\\pipe\\onxdevAssist_%d_%d", static_cast<int>(plat::GetCurrentProcessId()),
                  static_cast<int>(plat::GetCurrentThreadId()));
    pipeName = name;
    // One instance, so a single client can be connected. Message mode makes one read deliver one
    // request, which CheckRequest depends on when it compares the length field with the bytes
    // received.
    pipe = plat::CreateNamedPipe(name, plat::PIPE_ACCESS_DUPLEX,
                                 plat::PIPE_TYPE_MESSAGE | plat::PIPE_READMODE_MESSAGE | plat::PIPE_WAIT, 1, 0, 0, 100);
    if (pipe == plat::INVALID_HANDLE_VALUE || !pipe) {
        pipe = nullptr;
        return plat::GetLastError();
    }
    const std::string environment = ChildEnvironment(port->GetDsType(), port->GetLanguage());
    const std::string program =
        programPath.empty() ? plat::JoinPath(port->InstallFolder(), "scanassist") : programPath;
    const std::string commandLine = plat::QuoteArgument(program) + "  " + pipeName;
    plat::STARTUPINFO si{};
    si.cb = sizeof si;
    plat::PROCESS_INFORMATION pi{};
    uint32_t error = 0;
    // No handles are inherited; the child opens the pipe by its name. The environment string must
    // live until this call is done, because only a pointer to its data is passed.
    if (!plat::CreateProcess(program.c_str(), commandLine.c_str(), nullptr, nullptr, plat::FALSE, 0,
                             environment.data(), nullptr, &si, &pi)) {
        error = plat::GetLastError();
    } else {
        plat::CloseHandle(pi.hThread);
        // Kept so that the loop below can see the child end and Close can wait for it.
        process = pi.hProcess;
        // Until the child opened the pipe, it ended, or the bound passed.
        const uint64_t start = plat::GetTickCount64();
        for (;;) {
            // Waits at most 100 ms per round, so the two checks below get their turn.
            // ERROR_PIPE_CONNECTED is a success too: the child opened the pipe before this call
            // was made.
            if (plat::ConnectNamedPipe(pipe, 100) || plat::GetLastError() == plat::ERROR_PIPE_CONNECTED) {
                // Only the window program started here may drive the scan.
                plat::ULONG client = 0;
                if (!plat::GetNamedPipeClientProcessId(pipe, &client) || client != pi.dwProcessId)
                    error = plat::ERROR_ACCESS_DENIED;
                break;
            }
            // A child that ended without connecting is reported at once instead of after the full
            // connectMs.
            if (plat::WaitForSingleObject(process, 0) == plat::WAIT_OBJECT_0) {
                error = plat::ERROR_BROKEN_PIPE;
                break;
            }
            if (plat::GetTickCount64() - start >= bounds.connectMs) {
                error = plat::ERROR_TIMEOUT;
                break;
            }
        }
    }
    // Here the child is ended without the grace period that Close allows. process is null if the
    // start itself failed.
    if (error) {
        plat::CloseHandle(pipe);
        pipe = nullptr;
        if (process) {
            plat::TerminateProcess(process, 0);
            plat::CloseHandle(process);
            process = nullptr;
        }
        return error;
    }
    plat::SetPipeReadTimeout(pipe, kReadSliceMs);
    // A window that sends requests without reading the replies must not
    // hold the server (and the application's transfer) forever.
    plat::SetPipeWriteTimeout(pipe, bounds.replyMs);
    // From here on context marks a connected server; the small accessors, StorePage and
    // ProcessRequests all test it first.
    context = new AssistContext();
    lastPageFlag = false;
    // Without a connected GUI the scan still runs, but SaveProfile refuses, as there is nobody to
    // answer its signals.
    guiConnected = port->ConnectGui(this);
    return context->Init(port);
}

bool AssistScanThread::IsBlankPage() const { return context && context->blankMark; }
bool AssistScanThread::IsSeparatorPage() const { return context && context->separatorMark; }
// Has no effect before Open has made the context. RunAssistedScan calls it before it stores the
// page concerned.
void AssistScanThread::MarkLastPage() {
    if (context) context->lastPageMark = true;
}
// While the context exists this is the number the window sent with kEnd; pipeError is used only
// without a context.
uint32_t AssistScanThread::GetAssistError() const { return context ? context->assistError : pipeError; }

uint32_t AssistScanThread::StorePage(uint32_t bytes, const void* data, const TW_IMAGEINFO& imageInfo,
                                     TW_EXTIMAGEINFO* extInfo, const TW_PENDINGXFERS& pending,
                                     const uint32_t pageValues[3]) {
    if (!context) return plat::ERROR_BAD_ENVIRONMENT;
    return context->StorePage(bytes, data, imageInfo, extInfo, pending.Count, pending.EOJ, pageValues);
}

uint32_t AssistScanThread::QueueLastPageAfterError() {
    return context ? context->QueueLastPageAfterError() : plat::ERROR_INTERNAL_ERROR;
}

// Returns 0 when a message arrived, even an oversized one, which the caller recognises by its
// length. Other results are pipe errors, or ERROR_TIMEOUT once requestMs has passed without a
// request.
uint32_t AssistScanThread::ReadRequest(uint8_t* buffer, uint32_t* received) {
    const uint64_t start = plat::GetTickCount64();
    for (;;) {
        plat::DWORD got = 0;
        if (plat::ReadFile(pipe, buffer, kMaxRequestBytes, &got)) {
            *received = got;
            return 0;
        }
        const uint32_t error = plat::GetLastError();
        if (error == plat::ERROR_MORE_DATA) {
            // Longer than any request: take the rest of the message and refuse it.
            plat::DWORD rest = 0;
            uint8_t discard[kMaxRequestBytes];
            // Reads on until the message is used up, so that its tail is not taken for the next
            // request. Of 600 bytes the first read took 256, this loop takes 256 and then 88, and
            // that last read succeeds. The length of 257 reported afterwards makes CheckRequest
            // refuse the message.
            while (!plat::ReadFile(pipe, discard, sizeof discard, &rest) &&
                   plat::GetLastError() == plat::ERROR_MORE_DATA) {
            }
            *received = kMaxRequestBytes + 1;
            return 0;
        }
        // Only a timeout leads to another attempt; a broken pipe, for one, is returned
        // immediately.
        if (error != plat::ERROR_TIMEOUT) return error;
        if (plat::GetTickCount64() - start >= bounds.requestMs) return plat::ERROR_TIMEOUT;
    }
}

// The size of a reply depends on the command alone, not on the result, so a failed request gets
// its full length with zeros where no fields were given. The buffer holds the longest reply, that
// of kGetImage: 12 + 260 + 8 = 280 bytes.
bool AssistScanThread::Reply(uint32_t command, uint32_t result, const void* fields, uint32_t fieldBytes) {
    uint8_t out[kHeadBytes + kImagePathBytes + 8] = {};
    AssistPipeReply head;
    std::memcpy(head.tag, kReplyTag, 4);
    head.result = result;
    head.reserved = 0;
    std::memcpy(out, &head, sizeof head);
    const uint32_t total = command < kCommandCount ? kReplyBytes[command] : kHeadBytes;
    // Limits the copy to what this command's reply has room for, whatever the caller passes.
    if (fields) std::memcpy(out + kHeadBytes, fields, std::min(fieldBytes, total - kHeadBytes));
    plat::DWORD written = 0;
    return plat::WriteFile(pipe, out, total, &written) && written == total;
}

// Saves the profile in stages: keep the custom data, ask the GUI for the base, apply the step
// settings, let the GUI save, and put the custom data back. Once SaveCustomData has succeeded,
// each later failure has to pass through RestoreCustomData, which is why the stages are chained by
// result instead of returning. The one early return after it is a failed CreateEvent.
uint32_t AssistScanThread::SaveProfile() {
    if (stopped || !guiConnected) return kStoppedError;
    uint32_t result = context->SaveCustomData();
    if (result) return result;
    // A manual-reset event that starts unsignalled. It stays set after the first wait and so has
    // to be reset before its second use.
    plat::HANDLE done = plat::CreateEvent(nullptr, plat::TRUE, plat::FALSE, nullptr);
    if (!done) return plat::GetLastError();
    // The GUI writes its answer here and sets the event, each once: the call
    // waits for it however long the person takes (the answer and the event
    // must outlive the GUI's use of them).
    DWORD answer = kStoppedError;
    emit SetProfileBaseOrder(&answer, done);
    if (plat::WaitForSingleObject(done, plat::INFINITE) != plat::WAIT_OBJECT_0) answer = plat::GetLastError();
    result = answer;
    if (!result) result = context->ApplyStepSettings();
    if (!result) {
        // Without the reset the wait below would return at once on the first answer's signal,
        // before the GUI had saved.
        plat::ResetEvent(done);
        emit SaveProfileOrder(done);
        if (plat::WaitForSingleObject(done, plat::INFINITE) != plat::WAIT_OBJECT_0) result = plat::GetLastError();
    }
    plat::CloseHandle(done);
    // Also runs when the GUI refused. An error here replaces the earlier result.
    if (uint32_t e = context->RestoreCustomData()) result = e;
    return result;
}

// Serves the window's requests for the stored page until one of them ends it. Accepting the page
// returns kNextPage or kLastPage; a broken pipe gives kClosed, kEnd gives kAborted, and a failed
// request gives kFailed or the engine's own reason for ending. After a stop, failed requests no
// longer end the loop.
int AssistScanThread::ProcessRequests() {
    if (!pipe || !context) return kFailed;
    uint8_t request[kMaxRequestBytes + 1];
    for (;;) {
        uint32_t received = 0;
        // Only a broken pipe counts as the window having closed; a timeout is a failure and stays
        // in pipeError for ServerFailure.
        if (uint32_t e = ReadRequest(request, &received)) {
            pipeError = e;
            return e == plat::ERROR_BROKEN_PIPE ? kClosed : kFailed;
        }
        uint32_t command = 0;
        const Check check = CheckRequest(request, received, &command);
        if (check == Check::kUnknown) continue;
        uint32_t result = 0;
        bool replied = true;
        int endCode = 0;
        if (check == Check::kMalformed) {
            // A request that is not what its command says is refused unread.
            result = plat::ERROR_INVALID_PARAMETER;
            // The command of such a request cannot be relied on, so the answer uses the plain
            // 12-byte reply of kCommand1. The nonzero result then ends the loop below unless the
            // server is stopped.
            replied = Reply(kCommand1, result, nullptr, 0);
        } else {
            switch (command) {
                case kConnect:
                    port->StoreAssistWindow(PayloadWord(request, 0), PayloadWord(request, 1), true);
                    replied = Reply(command, 0, nullptr, 0);
                    break;
                case kCommand1:
                    replied = Reply(command, 0, nullptr, 0);
                    break;
                case kAdjust: {
                    uint8_t fields[5] = {};
                    if (stopped) {
                        result = kStoppedError;
                    } else {
                        int kind = 0;
                        bool adjustable = false;
                        result = context->SelectStep(static_cast<int32_t>(PayloadWord(request, 0)),
                                                     static_cast<int32_t>(PayloadWord(request, 1)),
                                                     static_cast<int32_t>(PayloadWord(request, 2)),
                                                     static_cast<int32_t>(PayloadWord(request, 3)),
                                                     static_cast<int32_t>(PayloadWord(request, 4)), &kind, &adjustable);
                        if (!result) {
                            const uint32_t k = static_cast<uint32_t>(kind);
                            // Packed by hand because the reply is 17 bytes long: the head, four
                            // bytes for kind and one for the flag. A struct could be padded to a
                            // larger size.
                            std::memcpy(fields, &k, 4);
                            fields[4] = adjustable ? 1 : 0;
                        }
                    }
                    replied = Reply(command, result, fields, sizeof fields);
                    break;
                }
                case kGetImage: {
                    uint8_t fields[kImagePathBytes + 8] = {};
                    // The values for a refused request; they are set again below in case
                    // GetStepImage changed them before it failed.
                    uint32_t values[2] = {1, 1};
                    if (stopped) {
                        result = kStoppedError;
                    } else {
                        std::string path;
                        result = context->GetStepImage(static_cast<int32_t>(PayloadWord(request, 0)), &path,
                                                       &values[0], &values[1]);
                        // The field holds 260 bytes with the closing zero, so 259 characters is
                        // the longest path that fits.
                        if (!result && path.size() >= kImagePathBytes) result = plat::ERROR_FILENAME_EXCED_RANGE;
                        if (!result) std::memcpy(fields, path.c_str(), path.size() + 1);
                        else values[0] = values[1] = 1;
                    }
                    // Both values sit behind the full path field, at byte 272 of the reply,
                    // however short the path is.
                    std::memcpy(fields + kImagePathBytes, values, 8);
                    replied = Reply(command, result, fields, sizeof fields);
                    break;
                }
                case kAcceptPage: {
                    port->StoreAssistWindow(PayloadWord(request, 0), 0, false);
                    uint32_t last = 0;
                    if (stopped) {
                        result = kStoppedError;
                    } else {
                        bool isLast = false;
                        result = context->AcceptPage(&isLast);
                        // A device that reports its end only after the page
                        // is done: the window learns it with this answer, so
                        // it closes instead of asking for a page that never comes.
                        if (!result && !isLast && endsAfterPage) isLast = endsAfterPage();
                        // A failed accept is reported as not last, so the window does not close on
                        // an error.
                        last = !result && isLast ? 1 : 0;
                        lastPageFlag = last != 0;
                    }
                    replied = Reply(command, result, &last, 4);
                    // The page is queued: a window that closed while the
                    // answer waited for the next page is seen at the next
                    // read, as one that closes during that page.
                    if (!result) return last ? kLastPage : kNextPage;
                    break;
                }
                case kEnd:
                    // Kept for GetAssistError. This command has no reply, so the loop is left
                    // without sending one.
                    context->assistError = PayloadWord(request, 0);
                    return kAborted;
                case kHistoryStep: {
                    uint8_t fields[21] = {};
                    // What the window receives when the step fails or the server is stopped:
                    // zeros, and 3 in the last word.
                    uint32_t words[5] = {0, 0, 0, 0, 3};
                    if (stopped) {
                        result = kStoppedError;
                    } else {
                        AssistContext::StepReply r{};
                        result = context->StepHistory(static_cast<int32_t>(PayloadWord(request, 0)), &r);
                        if (!result) {
                            const int32_t v[5] = {r.type, r.variant, r.movedVariant, r.tab, r.level};
                            std::memcpy(words, v, sizeof words);
                            // The flag follows the five words as a single byte, which makes the
                            // reply 12 + 20 + 1 = 33 bytes.
                            fields[20] = r.more ? 1 : 0;
                        }
                    }
                    std::memcpy(fields, words, sizeof words);
                    replied = Reply(command, result, fields, sizeof fields);
                    break;
                }
                case kEndHistory:
                    result = stopped ? kStoppedError : context->EndHistory();
                    replied = Reply(command, result, nullptr, 0);
                    break;
                case kGetOwner: {
                    uint32_t window = 0;
                    result = stopped ? kStoppedError : context->GetParentWindow(&window);
                    replied = Reply(command, result, &window, 4);
                    break;
                }
                case kSaveProfile:
                    // Can block for as long as the person takes; the window gets its reply only
                    // afterwards.
                    result = SaveProfile();
                    replied = Reply(command, result, nullptr, 0);
                    break;
            }
        }
        // A reply that could not be sent counts as a failure even if the request itself worked.
        // ERROR_NO_DATA is the fallback, which ServerFailure reports as a window that does not
        // answer.
        if (!replied && !result) result = plat::GetLastError() ? plat::GetLastError() : plat::ERROR_NO_DATA;
        if (endCode) return endCode;
        // A failed request ends the page unless the server is stopped; then the loop goes on
        // answering until the pipe fails. The engine's flags are asked first, since a pipeline
        // that has ended is the real cause and the request's error only its result.
        if (result && !stopped) {
            pipeError = result;
            if (engine && engine->assistPipelineEnded) return kPipelineEnded;
            if (engine && engine->assistScanEnded) return kScanEnded;
            return kFailed;
        }
        // A stopped server whose window has gone ends the drain.
        if (!replied && stopped) return kClosed;
    }
}

// The pipe goes first, because its closing is what tells the window program to end; only then is
// it useful to wait for the process. The pointers are cleared, so a second call does nothing.
void AssistScanThread::Close() {
    if (pipe) {
        plat::CloseHandle(pipe);
        pipe = nullptr;
    }
    if (process) {
        // A program that has not ended within closeMs is terminated, so Close does not wait
        // without limit.
        if (plat::WaitForSingleObject(process, bounds.closeMs) != plat::WAIT_OBJECT_0) plat::TerminateProcess(process, 0);
        plat::CloseHandle(process);
        process = nullptr;
    }
    if (context) {
        // Comes after the process is gone, since GetStepImage gave that program paths to the step
        // images.
        context->Cleanup();
        delete context;
        context = nullptr;
    }
}
