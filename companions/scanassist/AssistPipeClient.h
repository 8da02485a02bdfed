// The client end of the assisted-scan pipe: one request, then its reply.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class AssistPipeClient {
public:
    AssistPipeClient() = default;
    ~AssistPipeClient();
    AssistPipeClient(const AssistPipeClient&) = delete;
    AssistPipeClient& operator=(const AssistPipeClient&) = delete;

    // Opens the pipe the source named on the command line; false on failure.
    bool Open(const std::string& pipeName);
    void Close();
    // Sends a request of command with its payload words.
    bool Send(uint32_t command, const std::vector<uint32_t>& words);
    // Sends bytes as one message, as they stand.
    bool SendRaw(const std::vector<uint8_t>& bytes);
    // Reads one reply (bounded by timeoutMs); false on time-out or a closed pipe.
    bool Receive(std::vector<uint8_t>* reply, uint32_t timeoutMs);
    // Send, then Receive.
    bool Transact(uint32_t command, const std::vector<uint32_t>& words, std::vector<uint8_t>* reply,
                  uint32_t timeoutMs);

private:
    void* pipe = nullptr;
};
