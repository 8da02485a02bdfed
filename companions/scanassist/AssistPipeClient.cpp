#include "companions/scanassist/AssistPipeClient.h"

#include "platform/kernel/NamedPipe.h"
#include "source/engine/AssistPipeProtocol.h"

namespace {
constexpr uint32_t kWriteBoundMs = 120000;
}  // namespace

AssistPipeClient::~AssistPipeClient() { Close(); }

bool AssistPipeClient::Open(const std::string& pipeName) {
    plat::HANDLE h = plat::CreateFileForPipe(pipeName.c_str(), plat::GENERIC_READ | plat::GENERIC_WRITE);
    if (h == plat::INVALID_HANDLE_VALUE || !h) return false;
    const plat::DWORD mode = plat::PIPE_READMODE_MESSAGE;
    plat::SetNamedPipeHandleState(h, &mode);
    // A source that stops reading does not hold the window forever.
    plat::SetPipeWriteTimeout(h, kWriteBoundMs);
    pipe = h;
    return true;
}

void AssistPipeClient::Close() {
    if (pipe) plat::CloseHandle(pipe);
    pipe = nullptr;
}

bool AssistPipeClient::Send(uint32_t command, const std::vector<uint32_t>& words) {
    if (words.size() > (assistpipe::kMaxRequestBytes - assistpipe::kHeadBytes) / 4) return false;
    uint8_t buffer[assistpipe::kMaxRequestBytes];
    const uint32_t n = assistpipe::BuildRequest(buffer, command, words.data(), static_cast<uint32_t>(words.size()));
    return SendRaw(std::vector<uint8_t>(buffer, buffer + n));
}

bool AssistPipeClient::SendRaw(const std::vector<uint8_t>& bytes) {
    if (!pipe) return false;
    plat::DWORD written = 0;
    return plat::WriteFile(pipe, bytes.data(), static_cast<plat::DWORD>(bytes.size()), &written) &&
           written == bytes.size();
}

bool AssistPipeClient::Receive(std::vector<uint8_t>* reply, uint32_t timeoutMs) {
    if (!pipe) return false;
    plat::SetPipeReadTimeout(pipe, timeoutMs);
    reply->assign(512, 0);
    plat::DWORD got = 0;
    if (!plat::ReadFile(pipe, reply->data(), static_cast<plat::DWORD>(reply->size()), &got)) return false;
    reply->resize(got);
    return true;
}

bool AssistPipeClient::Transact(uint32_t command, const std::vector<uint32_t>& words, std::vector<uint8_t>* reply,
                                uint32_t timeoutMs) {
    return Send(command, words) && Receive(reply, timeoutMs);
}
