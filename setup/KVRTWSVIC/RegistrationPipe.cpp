// The registration service's pipe server.
#include "setup/KVRTWSVIC/RegistrationPipe.h"

#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/NamedPipe.h"
#include "platform/kernel/Sync.h"

#include <cstring>

namespace kvrtwsvic {
namespace {

constexpr DWORD kMaxInstances = 10;
constexpr DWORD kDefaultTimeoutMs = 100;
constexpr DWORD kConnectSliceMs = 100;  // how often a waiting server looks at stop B
constexpr DWORD kReadSize = 512;
constexpr char kAnswer[] = " ";

bool Connected(BOOL result) { return result || plat::GetLastError() == plat::ERROR_PIPE_CONNECTED; }

}  // namespace

std::string ServicePipeNameFor(std::string_view programFolder) {
    return "\\\\.\\pipe\\KvrtwMkic_" + plat::BaseName(programFolder) + "_32";
}

RegistrationPipe::RegistrationPipe(std::string pipeName, PipeCommands commands, unsigned connectPauseMs,
                                   unsigned commandReadTimeoutMs)
    : name_(std::move(pipeName)), commands_(std::move(commands)), pauseMs_(connectPauseMs),
      readTimeoutMs_(commandReadTimeoutMs) {}

RegistrationPipe::~RegistrationPipe() { Stop(); }

bool RegistrationPipe::Start() {
    if (thread_.joinable()) return true;
    plat::HANDLE pipe = plat::CreateNamedPipe(name_.c_str(), plat::PIPE_ACCESS_DUPLEX | plat::FILE_FLAG_OVERLAPPED,
                                              plat::PIPE_TYPE_MESSAGE | plat::PIPE_READMODE_BYTE | plat::PIPE_WAIT,
                                              kMaxInstances, 0, 0, kDefaultTimeoutMs);
    if (pipe == plat::INVALID_HANDLE_VALUE) return false;
    pipe_ = pipe;
    stop_ = plat::CreateEvent(nullptr, plat::TRUE, plat::FALSE, nullptr);
    thread_ = std::thread([this] { Serve(); });
    return true;
}

void RegistrationPipe::Stop() {
    if (stop_) plat::SetEvent(stop_);
    if (thread_.joinable()) thread_.join();
    if (pipe_) plat::CloseHandle(pipe_);
    if (stop_) plat::CloseHandle(stop_);
    pipe_ = nullptr;
    stop_ = nullptr;
}

void RegistrationPipe::AskStop() {
    if (stop_) plat::SetEvent(stop_);
}

bool RegistrationPipe::RunCommand(const char* text) {
    const std::function<void()>* action = nullptr;
    if (std::strcmp(text, "Restart") == 0)
        action = &commands_.restart;
    else if (std::strcmp(text, "Kill") == 0)
        action = &commands_.kill;
    else if (std::strcmp(text, "ChangeUninstallString") == 0)
        action = &commands_.changeUninstallString;
    if (!action) return false;
    if (*action) (*action)();
    return true;
}

// A connected client, or false once stop B is set or the wait fails.
bool RegistrationPipe::AwaitClient() {
    if (plat::WaitForSingleObject(stop_, 0) == plat::WAIT_OBJECT_0) return false;
    if (Connected(plat::ConnectNamedPipe(pipe_, 0))) return true;
    // No client was waiting: pause, then wait for one or for stop B.
    if (plat::WaitForSingleObject(stop_, pauseMs_) == plat::WAIT_OBJECT_0) return false;
    for (;;) {
        if (Connected(plat::ConnectNamedPipe(pipe_, kConnectSliceMs))) return true;
        if (plat::GetLastError() != plat::ERROR_TIMEOUT) return false;
        if (plat::WaitForSingleObject(stop_, 0) == plat::WAIT_OBJECT_0) return false;
    }
}

void RegistrationPipe::Serve() {
    while (AwaitClient()) {
        // A client that connects and says nothing does not hold the service.
        plat::SetPipeReadTimeout(pipe_, readTimeoutMs_);
        char text[kReadSize + 1] = {};
        DWORD read = 0;
        const BOOL ok = plat::ReadFile(pipe_, text, kReadSize, &read);
        if (ok || plat::GetLastError() == plat::ERROR_MORE_DATA) {
            text[read < kReadSize ? read : kReadSize - 1] = '\0';  // at most 511 bytes are taken
            if (RunCommand(text)) {
                ++served_;  // counted before the client can see the answer
                DWORD written = 0;
                plat::WriteFile(pipe_, kAnswer, 1, &written);
                plat::FlushFileBuffers(pipe_);
            }
        }
        plat::DisconnectNamedPipe(pipe_);
    }
}

}  // namespace kvrtwsvic
