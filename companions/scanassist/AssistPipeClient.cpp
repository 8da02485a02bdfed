/*
 * Sends requests of 32-bit words over a message pipe and turns the replies into plain values. The
 * typed commands go through Command, which sends the request, waits in AwaitReply and checks tag,
 * result word and size before the caller picks its fields out of the reply; End sends and does not
 * wait. Open has to succeed first, otherwise the commands return ERROR_INVALID_HANDLE. The
 * commands must run one after another, because they share one pipe and nothing here ties a reply
 * to its request.
 */
#include "companions/scanassist/AssistPipeClient.h"

#include "platform/base/Errors.h"
#include "platform/base/Time.h"
#include "platform/kernel/NamedPipe.h"
#include "source/engine/AssistPipeProtocol.h"

#include <algorithm>
#include <cstring>

namespace {
// A request the source never takes can never be answered: the write alone
// is bounded.
constexpr uint32_t kWriteBoundMs = 120000;
// A reply is read in slices this long, so that an abandoned wait ends soon.
constexpr uint32_t kReadSliceMs = 100;
}  // namespace

AssistPipeClient::~AssistPipeClient() { Close(); }

bool AssistPipeClient::Open(const std::string& pipeName) {
    plat::HANDLE h = plat::CreateFileForPipe(pipeName.c_str(), plat::GENERIC_READ | plat::GENERIC_WRITE);
    // Both forms of failure are caught because this class uses null for "not open"; an invalid
    // handle stored in pipe would pass for an open one.
    if (h == plat::INVALID_HANDLE_VALUE || !h) return false;
    // In message mode one read returns one whole message, which lets Receive take the byte count
    // as the length of the reply.
    const plat::DWORD mode = plat::PIPE_READMODE_MESSAGE;
    plat::SetNamedPipeHandleState(h, &mode);
    // A source that stops reading does not hold the window forever.
    plat::SetPipeWriteTimeout(h, kWriteBoundMs);
    pipe = h;
    return true;
}

void AssistPipeClient::Close() {
    if (pipe) plat::CloseHandle(pipe);
    // Cleared so that a second Close, such as the one from the destructor, does nothing.
    pipe = nullptr;
}

bool AssistPipeClient::Send(uint32_t command, const std::vector<uint32_t>& words) {
    // Checked before building, since the request is laid out in a fixed buffer on the stack: the
    // head plus four bytes for each word must fit.
    if (words.size() > (assistpipe::kMaxRequestBytes - assistpipe::kHeadBytes) / 4) return false;
    uint8_t buffer[assistpipe::kMaxRequestBytes];
    const uint32_t n = assistpipe::BuildRequest(buffer, command, words.data(), static_cast<uint32_t>(words.size()));
    return SendRaw(std::vector<uint8_t>(buffer, buffer + n));
}

bool AssistPipeClient::SendRaw(const std::vector<uint8_t>& bytes) {
    if (!pipe) return false;
    plat::DWORD written = 0;
    // A short write counts as a failure too, because a request is useful only as one whole
    // message.
    return plat::WriteFile(pipe, bytes.data(), static_cast<plat::DWORD>(bytes.size()), &written) &&
           written == bytes.size();
}

bool AssistPipeClient::Receive(std::vector<uint8_t>* reply, uint32_t timeoutMs) {
    if (!pipe) return false;
    plat::SetPipeReadTimeout(pipe, timeoutMs);
    // Makes room for 512 bytes and then cuts the vector to what arrived, since Command compares
    // that exact size. After a failed read it still holds 512 zeros, so its content means nothing
    // then.
    reply->assign(512, 0);
    plat::DWORD got = 0;
    if (!plat::ReadFile(pipe, reply->data(), static_cast<plat::DWORD>(reply->size()), &got)) return false;
    reply->resize(got);
    return true;
}

bool AssistPipeClient::Transact(uint32_t command, const std::vector<uint32_t>& words, std::vector<uint8_t>* reply,
                                uint32_t timeoutMs) {
    // Gives back the reply unchecked and within a fixed time, unlike Command.
    return Send(command, words) && Receive(reply, timeoutMs);
}

namespace {

// Zero means success to the callers, so a failure that set no error code still has to yield
// something else. The callers clear the last error beforehand, which keeps an old code from being
// reported.
uint32_t LastErrorOr(uint32_t fallback) {
    const uint32_t e = plat::GetLastError();
    return e ? e : fallback;
}

uint32_t ReplyWord(const std::vector<uint8_t>& reply, size_t at) {
    uint32_t v = 0;
    // Copied because the offset need not be aligned for a 32-bit read. The caller must already
    // know that four bytes are there.
    std::memcpy(&v, reply.data() + at, 4);
    return v;
}

// For example, 0x100000002 becomes 2.
uint32_t Low32(uint64_t handle) { return static_cast<uint32_t>(handle & 0xFFFFFFFFu); }

}  // namespace

uint32_t AssistPipeClient::AwaitReply(std::vector<uint8_t>* reply) {
    for (;;) {
        // Looked at before each slice, so a flag set during a read takes effect when that slice
        // ends, after about 100 ms at most.
        if (Abandoned()) return plat::ERROR_OPERATION_ABORTED;
        plat::SetLastError(0);
        if (Receive(reply, kReadSliceMs)) return 0;
        // A timed-out read loses nothing: the reply is read whole later.
        const uint32_t e = LastErrorOr(plat::ERROR_BROKEN_PIPE);
        // Only a time-out leads to another round. A failure without a code counts as a broken pipe
        // and so ends the loop as well.
        if (e != plat::ERROR_TIMEOUT) return e;
    }
}

uint32_t AssistPipeClient::Command(uint32_t command, const std::vector<uint32_t>& words, uint32_t replyBytes,
                                   std::vector<uint8_t>* reply) {
    if (!pipe) return plat::ERROR_INVALID_HANDLE;
    if (Abandoned()) return plat::ERROR_OPERATION_ABORTED;
    plat::SetLastError(0);
    if (!Send(command, words)) return LastErrorOr(plat::ERROR_BROKEN_PIPE);
    if (const uint32_t e = AwaitReply(reply)) return e;
    if (reply->size() < assistpipe::kHeadBytes || std::memcmp(reply->data(), assistpipe::kReplyTag, 4) != 0)
        return plat::ERROR_INVALID_DATA;
    const uint32_t result = ReplyWord(*reply, 4);
    // Returned before the size is compared, so a refusal may be shorter than a full reply and
    // still deliver its code.
    if (result) return result;
    return reply->size() == replyBytes ? 0 : plat::ERROR_INVALID_DATA;
}

// The source serves the pipe once the first page has been scanned.
uint32_t AssistPipeClient::Connect(uint64_t windowHandle, uint64_t progressHandle) {
    std::vector<uint8_t> reply;
    // The progress handle goes first on the wire, the reverse of the parameter order.
    return Command(assistpipe::kConnect, {Low32(progressHandle), Low32(windowHandle)},
                   assistpipe::kReplyBytes[assistpipe::kConnect], &reply);
}

uint32_t AssistPipeClient::Adjust(int32_t kind, int32_t direction, int32_t position, int32_t tab, int32_t step,
                                  uint32_t* mode, bool* profileSavable) {
    std::vector<uint8_t> reply;
    const uint32_t r = Command(assistpipe::kAdjust,
                               {static_cast<uint32_t>(kind), static_cast<uint32_t>(direction),
                                static_cast<uint32_t>(position), static_cast<uint32_t>(tab), static_cast<uint32_t>(step)},
                               assistpipe::kReplyBytes[assistpipe::kAdjust], &reply);
    // The outputs are written only after success; the offsets used below rely on the size check in
    // Command.
    if (r) return r;
    *mode = ReplyWord(reply, 12);
    *profileSavable = reply[16] != 0;
    return 0;
}

uint32_t AssistPipeClient::GetImage(int32_t index, char path[260], int32_t* horizontalLimit, int32_t* verticalLimit) {
    std::vector<uint8_t> reply;
    const uint32_t r = Command(assistpipe::kGetImage, {static_cast<uint32_t>(index)},
                               assistpipe::kReplyBytes[assistpipe::kGetImage], &reply);
    if (r) return r;
    std::memcpy(path, reply.data() + 12, assistpipe::kImagePathBytes);
    // Ends the path even if the source filled the whole field. The two limits follow directly
    // behind it.
    path[assistpipe::kImagePathBytes - 1] = '\0';
    *horizontalLimit = static_cast<int32_t>(ReplyWord(reply, 12 + assistpipe::kImagePathBytes));
    *verticalLimit = static_cast<int32_t>(ReplyWord(reply, 16 + assistpipe::kImagePathBytes));
    return 0;
}

// The source answers once it knows what follows the page: the application
// has taken it and the device has read the next one, or ended.
uint32_t AssistPipeClient::AcceptPage(uint64_t progressHandle, uint32_t* lastPage) {
    std::vector<uint8_t> reply;
    const uint32_t r = Command(assistpipe::kAcceptPage, {Low32(progressHandle)},
                               assistpipe::kReplyBytes[assistpipe::kAcceptPage], &reply);
    if (r) return r;
    *lastPage = ReplyWord(reply, 12);
    return 0;
}

uint32_t AssistPipeClient::End(uint32_t status) {
    if (!pipe) return plat::ERROR_INVALID_HANDLE;
    plat::SetLastError(0);
    // Zero says that the request was written, not that the source acted on it. The abandon flag is
    // not consulted, so End can still be sent after a wait was abandoned.
    return Send(assistpipe::kEnd, {status}) ? 0 : LastErrorOr(plat::ERROR_BROKEN_PIPE);
}

uint32_t AssistPipeClient::HistoryStep(bool redo, HistoryEntry* entry) {
    std::vector<uint8_t> reply;
    const uint32_t r = Command(assistpipe::kHistoryStep, {redo ? 1u : 0u},
                               assistpipe::kReplyBytes[assistpipe::kHistoryStep], &reply);
    if (r) return r;
    int32_t v[5];
    // Five values of four bytes take up bytes 12 to 31, which puts the flag at byte 32.
    std::memcpy(v, reply.data() + 12, sizeof v);
    *entry = {v[0], v[1], v[2], v[3], v[4], reply[32] != 0};
    return 0;
}

uint32_t AssistPipeClient::EndHistory() {
    std::vector<uint8_t> reply;
    return Command(assistpipe::kEndHistory, {}, assistpipe::kReplyBytes[assistpipe::kEndHistory], &reply);
}

uint32_t AssistPipeClient::GetOwner(uint64_t* ownerHandle) {
    std::vector<uint8_t> reply;
    const uint32_t r =
        Command(assistpipe::kGetOwner, {}, assistpipe::kReplyBytes[assistpipe::kGetOwner], &reply);
    // The handle comes back as 32 bits and is widened with zeros; on failure the output is left
    // alone.
    if (!r) *ownerHandle = ReplyWord(reply, 12);
    return r;
}

// The reply comes when the person has finished in the source's settings window.
uint32_t AssistPipeClient::SaveProfile() {
    std::vector<uint8_t> reply;
    return Command(assistpipe::kSaveProfile, {}, assistpipe::kReplyBytes[assistpipe::kSaveProfile], &reply);
}

