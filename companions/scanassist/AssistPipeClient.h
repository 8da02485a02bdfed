// The client end of the assisted-scan pipe: one request, then its reply.
#pragma once

#include <atomic>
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

    // The assisted-scan commands. Each writes one request and (except End)
    // reads its reply; the result is the reply's result word, or the
    // system's error code when the pipe is not open or the write or read
    // fails (ERROR_INVALID_DATA for a reply of the wrong form,
    // ERROR_OPERATION_ABORTED once abandoned). Handles travel as their low 32
    // bits. A reply is waited for as long as the source holds its end of the
    // pipe open: candidates, the next page or the source's settings window
    // may take any time, and a source that has gone away breaks the pipe.
    uint32_t Connect(uint64_t windowHandle, uint64_t progressHandle);                     // command 0, after the first page
    uint32_t Adjust(int32_t kind, int32_t direction, int32_t position, int32_t tab, int32_t step, uint32_t* mode,
                    bool* profileSavable);                                                 // command 2
    uint32_t GetImage(int32_t index, char path[260], int32_t* horizontalLimit,
                      int32_t* verticalLimit);                                             // command 3
    uint32_t AcceptPage(uint64_t progressHandle, uint32_t* lastPage);                     // command 4, after the next page
    uint32_t End(uint32_t status);                                                         // command 5, no reply
    struct HistoryEntry {
        int32_t kind, direction, position, tab, step;
        bool more;
    };
    uint32_t HistoryStep(bool redo, HistoryEntry* entry);                                  // command 6
    uint32_t EndHistory();                                                                 // command 7
    uint32_t GetOwner(uint64_t* ownerHandle);                                              // command 8
    uint32_t SaveProfile();                                                                // command 9, after the person
    bool IsOpen() const { return pipe != nullptr; }
    // A flag that, once set (from any thread), ends the wait for a reply at
    // once; null: none.
    void SetAbandonFlag(const std::atomic<bool>* flag) { abandoned = flag; }

private:
    // One request and its reply of replyBytes (head included) into reply.
    uint32_t Command(uint32_t command, const std::vector<uint32_t>& words, uint32_t replyBytes,
                     std::vector<uint8_t>* reply);
    // Reads the reply in short slices; 0 or the error that ended the wait.
    uint32_t AwaitReply(std::vector<uint8_t>* reply);
    bool Abandoned() const { return abandoned && abandoned->load(); }

    void* pipe = nullptr;
    const std::atomic<bool>* abandoned = nullptr;
};
