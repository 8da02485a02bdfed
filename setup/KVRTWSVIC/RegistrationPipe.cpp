// The registration service's pipe server.
#include "setup/KVRTWSVIC/RegistrationPipe.h"

#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/NamedPipe.h"

#include <cstring>

namespace kvrtwsvic {
namespace {

constexpr DWORD kMaxInstances = 10;
constexpr DWORD kDefaultTimeoutMs = 100;
constexpr DWORD kConnectPollMs = 100;  // how often a waiting server looks at the stop flag
constexpr DWORD kReadSize = 512;
constexpr char kAnswer[] = " ";

// Restarts the still-image service. The device layers of this system run in
// the calling process; there is no service to restart, which succeeds.
bool RestartStillImageService() { return true; }

// Ends the still-image service host through the stopper program, then
// restarts the service. No such host exists here: nothing to end.
void KillStillImageServiceHost() { RestartStillImageService(); }

}  // namespace

std::string ServicePipeNameFor(std::string_view programFolder) {
    return "\\\\.\\pipe\\KvrtwMkic_" + plat::BaseName(programFolder) + "_32";
}

RegistrationPipe::RegistrationPipe(std::string pipeName) : name_(std::move(pipeName)) {}

RegistrationPipe::~RegistrationPipe() { Stop(); }

bool RegistrationPipe::Start() {
    if (thread_.joinable()) return true;
    plat::HANDLE pipe = plat::CreateNamedPipe(name_.c_str(), plat::PIPE_ACCESS_DUPLEX,
                                              plat::PIPE_TYPE_MESSAGE | plat::PIPE_READMODE_BYTE | plat::PIPE_WAIT,
                                              kMaxInstances, 0, 0, kDefaultTimeoutMs);
    if (pipe == plat::INVALID_HANDLE_VALUE) return false;
    pipe_ = pipe;
    stop_ = false;
    thread_ = std::thread([this] { Serve(); });
    return true;
}

void RegistrationPipe::Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (pipe_) plat::CloseHandle(pipe_);
    pipe_ = nullptr;
}

bool RegistrationPipe::RunCommand(const char* text) {
    if (std::strcmp(text, "Restart") == 0) {
        RestartStillImageService();
        return true;
    }
    if (std::strcmp(text, "Kill") == 0) {
        KillStillImageServiceHost();
        return true;
    }
    return false;
}

void RegistrationPipe::Serve() {
    while (!stop_) {
        if (!plat::ConnectNamedPipe(pipe_, kConnectPollMs) && plat::GetLastError() != plat::ERROR_PIPE_CONNECTED)
            continue;  // time-out: look at the stop flag again
        // A client that connects and says nothing does not hold the service.
        plat::SetPipeReadTimeout(pipe_, kCommandReadTimeoutMs);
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
