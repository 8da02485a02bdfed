// The records of the assisted-scan pipe between the data source (server)
// and the assisted-scan window program (client): one request, one reply.
// Little-endian, 32-bit fields. Header-only: the window program uses it too.
#pragma once

#include <cstdint>
#include <cstring>

namespace assistpipe {

inline constexpr char kRequestTag[4] = {'R', 'E', 'Q', 'T'};
inline constexpr char kReplyTag[4] = {'R', 'E', 'S', 'P'};
inline constexpr uint32_t kHeadBytes = 12;
inline constexpr uint32_t kMaxRequestBytes = 256;
inline constexpr uint32_t kImagePathBytes = 260;
inline constexpr uint32_t kCommandCount = 10;

enum Command : uint32_t {
    kConnect = 0,
    kCommand1 = 1,
    kAdjust = 2,
    kGetImage = 3,
    kAcceptPage = 4,
    kEnd = 5,
    kHistoryStep = 6,
    kEndHistory = 7,
    kGetOwner = 8,
    kSaveProfile = 9,
};

// Payload bytes of each command's request.
inline constexpr uint32_t kRequestPayload[kCommandCount] = {8, 0, 20, 4, 4, 4, 4, 0, 0, 0};
// Reply bytes of each command, head included (command 5 has none).
inline constexpr uint32_t kReplyBytes[kCommandCount] = {12, 12, 17, 280, 16, 0, 33, 12, 16, 12};

struct AssistPipeRequest {
    char tag[4];
    uint32_t command;
    uint32_t length;  // payload bytes
};
static_assert(sizeof(AssistPipeRequest) == kHeadBytes);

struct AssistPipeReply {
    char tag[4];
    uint32_t result;  // 0 or a Windows error
    uint32_t reserved;
};
static_assert(sizeof(AssistPipeReply) == kHeadBytes);

// The outcome of checking a received request.
enum class Check {
    kOk,        // a known command with its exact payload
    kUnknown,   // well-formed, command above 9: ignored without a reply
    kMalformed  // short, wrong tag, or a length that does not match
};

// Checks bytes received as one message. On kOk and kUnknown *command holds
// the command; the payload words are read with PayloadWord only after kOk.
inline Check CheckRequest(const uint8_t* bytes, uint32_t received, uint32_t* command) {
    if (received < kHeadBytes || received > kMaxRequestBytes) return Check::kMalformed;
    AssistPipeRequest head;
    std::memcpy(&head, bytes, sizeof head);
    if (std::memcmp(head.tag, kRequestTag, 4) != 0) return Check::kMalformed;
    if (head.length != received - kHeadBytes) return Check::kMalformed;
    *command = head.command;
    if (head.command >= kCommandCount) return Check::kUnknown;
    if (head.length != kRequestPayload[head.command]) return Check::kMalformed;
    return Check::kOk;
}

// Payload word index (bounds are the caller's: CheckRequest fixed the length).
inline uint32_t PayloadWord(const uint8_t* bytes, uint32_t index) {
    uint32_t v;
    std::memcpy(&v, bytes + kHeadBytes + 4 * index, 4);
    return v;
}

// Builds a request of command with n payload words into out (room for
// kMaxRequestBytes); returns its size.
inline uint32_t BuildRequest(uint8_t* out, uint32_t command, const uint32_t* words, uint32_t n) {
    AssistPipeRequest head;
    std::memcpy(head.tag, kRequestTag, 4);
    head.command = command;
    head.length = 4 * n;
    std::memcpy(out, &head, sizeof head);
    if (n) std::memcpy(out + kHeadBytes, words, 4 * n);
    return kHeadBytes + 4 * n;
}

}  // namespace assistpipe
