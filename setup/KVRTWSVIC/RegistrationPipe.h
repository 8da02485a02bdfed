// The registration service's message pipe: one server instance that takes
// one client at a time, reads one command and answers the known ones with a
// single blank after carrying them out: "Restart" restarts the still-image
// service, "Kill" ends its service host through the stopper program and
// restarts it, "ChangeUninstallString" has the outside uninstall library
// correct the uninstall entries. Any other text is disconnected unanswered.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

namespace kvrtwsvic {

// The pipe name the service serves: "\\.\pipe\KvrtwMkic_" + the name of the
// folder that holds the service program + "_32".
std::string ServicePipeNameFor(std::string_view programFolder);

// What a known command does; the service's folder is where its helper
// programs lie.
struct PipeCommands {
    std::function<void()> restart;
    std::function<void()> kill;
    std::function<void()> changeUninstallString;
};
// The service's own commands for a service folder (StillImageService.h).
PipeCommands ServiceCommands(const std::string& serviceFolder);

// How long a connected client may take to send its command (ms).
inline constexpr unsigned kCommandReadTimeoutMs = 5000;
// The pause after a connect that found no client waiting (ms).
inline constexpr unsigned kConnectPauseMs = 1000;

class RegistrationPipe {
public:
    RegistrationPipe(std::string pipeName, PipeCommands commands, unsigned connectPauseMs = kConnectPauseMs,
                     unsigned commandReadTimeoutMs = kCommandReadTimeoutMs);
    // Stops the server.
    ~RegistrationPipe();

    // Creates the pipe and starts the server thread. False (with the
    // platform's last error) when the pipe cannot be created.
    bool Start();
    // Ends the server thread and closes the pipe; waits at most for the
    // command being carried out and one bounded read.
    void Stop();
    // Asks the server thread to end after the command it carries out (stop
    // B); does not wait. Stop still joins it.
    void AskStop();

    // The commands carried out since Start.
    int CommandsServed() const { return served_.load(); }

    RegistrationPipe(const RegistrationPipe&) = delete;
    RegistrationPipe& operator=(const RegistrationPipe&) = delete;

private:
    void Serve();
    bool RunCommand(const char* text);
    bool AwaitClient();

    std::string name_;
    PipeCommands commands_;
    const unsigned pauseMs_;
    const unsigned readTimeoutMs_;
    void* pipe_ = nullptr;
    void* stop_ = nullptr;  // stop B: ends the server thread
    std::atomic<int> served_{0};
    std::thread thread_;
};

}  // namespace kvrtwsvic
