// The registration service's message pipe: one server instance that takes
// one client at a time, reads one command and answers the known ones with a
// single blank after carrying them out. "Restart" restarts the still-image
// service and "Kill" ends its service host and restarts it; this system has
// no separate still-image service (the device layers run in the calling
// process), so both succeed without further work.
#pragma once

#include <atomic>
#include <string>
#include <string_view>
#include <thread>

namespace kvrtwsvic {

// The pipe name the service serves: "\\.\pipe\KvrtwMkic_" + the name of the
// folder that holds the service program + "_32".
std::string ServicePipeNameFor(std::string_view programFolder);

class RegistrationPipe {
public:
    explicit RegistrationPipe(std::string pipeName);
    // Stops the server.
    ~RegistrationPipe();

    // Creates the pipe and starts the server thread. False (with the
    // platform's last error) when the pipe cannot be created.
    bool Start();
    // Ends the server thread and closes the pipe; waits at most one
    // connect poll and one bounded read.
    void Stop();

    // The commands carried out since Start.
    int CommandsServed() const { return served_.load(); }

    RegistrationPipe(const RegistrationPipe&) = delete;
    RegistrationPipe& operator=(const RegistrationPipe&) = delete;

private:
    void Serve();
    bool RunCommand(const char* text);

    std::string name_;
    void* pipe_ = nullptr;
    std::atomic<bool> stop_{false};
    std::atomic<int> served_{0};
    std::thread thread_;
};

// How long a connected client may take to send its command (ms).
inline constexpr unsigned kCommandReadTimeoutMs = 5000;

}  // namespace kvrtwsvic
