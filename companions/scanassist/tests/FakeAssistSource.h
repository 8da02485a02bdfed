// A pipe server standing in for the data source of the assisted scan: it
// records every request and answers it from its current settings.
#pragma once

#include "source/engine/AssistPipeProtocol.h"

#include "platform/base/Errors.h"
#include "platform/kernel/NamedPipe.h"
#include "platform/kernel/Process.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace assisttest {

using namespace assistpipe;

// One request as the server saw it.
struct Seen {
    uint32_t command;
    std::vector<uint32_t> words;
};

// A pipe server that answers every request from the current settings.
class FakeSource {
public:
    FakeSource() {
        static std::atomic<int> serial{0};
        name = "\\\\.\\pipe\\assistThreadTest_" + std::to_string(plat::GetCurrentProcessId()) + "_" +
               std::to_string(serial++);
        pipe = plat::CreateNamedPipe(name.c_str(), plat::PIPE_ACCESS_DUPLEX,
                                     plat::PIPE_TYPE_MESSAGE | plat::PIPE_READMODE_MESSAGE | plat::PIPE_WAIT, 1, 0, 0,
                                     100);
        server = std::thread([this] { Serve(); });
    }
    ~FakeSource() {
        stop = true;
        server.join();
        if (pipe) plat::CloseHandle(pipe);
    }
    std::vector<Seen> Requests() {
        std::lock_guard<std::mutex> lock(mutex);
        return seen;
    }
    void ClearRequests() {
        std::lock_guard<std::mutex> lock(mutex);
        seen.clear();
    }
    // Whether the client has closed its end (waits up to two seconds).
    bool ClientGone() {
        for (int i = 0; i < 400 && !clientGone; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return clientGone;
    }
    // Closes the server's end: the next request finds the pipe broken.
    void Close() {
        stop = true;
        server.join();
        plat::CloseHandle(pipe);
        pipe = nullptr;
        server = std::thread([] {});
    }
    std::string name;
    std::atomic<uint32_t> mode{8};
    std::atomic<uint32_t> adjustResult{0};
    std::atomic<uint32_t> lastPage{0};
    int32_t history[5] = {1, 0, 0, 0, 3};  // kind, direction, position, tab, step
    bool historyMore = true;
    // Images: "<imageFolder>/image<index>.png" when set, else names only.
    std::string imageFolder;
    // Limits answered per candidate (0: the default).
    uint32_t imageLimits[9][2] = {};
    // Each reply waits this long; with slowCommand set, only that command's
    // (the wait ends early when the server stops).
    std::atomic<int> replyDelayMs{0};
    std::atomic<int> slowCommand{-1};
    // The image of this index is answered with a failure (none: -2).
    std::atomic<int> failImage{-2};

private:
    void Serve() {
        while (!stop && !plat::ConnectNamedPipe(pipe, 50) && plat::GetLastError() == plat::ERROR_TIMEOUT) {
        }
        plat::SetPipeReadTimeout(pipe, 50);
        uint8_t request[kMaxRequestBytes + 1];
        while (!stop) {
            plat::DWORD got = 0;
            if (!plat::ReadFile(pipe, request, sizeof request, &got)) {
                if (plat::GetLastError() == plat::ERROR_TIMEOUT) continue;
                clientGone = plat::GetLastError() == plat::ERROR_BROKEN_PIPE;
                return;
            }
            uint32_t command = 0;
            if (CheckRequest(request, got, &command) != Check::kOk) return;
            Seen s{command, {}};
            for (uint32_t i = 0; i < kRequestPayload[command] / 4; ++i) s.words.push_back(PayloadWord(request, i));
            {
                std::lock_guard<std::mutex> lock(mutex);
                seen.push_back(s);
            }
            if (command == kEnd) continue;
            if (replyDelayMs && (slowCommand < 0 || slowCommand == static_cast<int>(command))) Hold(replyDelayMs);
            if (stop || clientGone) return;
            Answer(command, s.words);
        }
    }
    // Waits ms before a reply; ends early when the server stops or the
    // client has closed its end.
    void Hold(int ms) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!stop && std::chrono::steady_clock::now() < until) {
            plat::DWORD waiting = 0;
            if (!plat::PeekNamedPipe(pipe, nullptr, 0, nullptr, &waiting, nullptr) &&
                plat::GetLastError() == plat::ERROR_BROKEN_PIPE) {
                clientGone = true;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    void Answer(uint32_t command, const std::vector<uint32_t>& words) {
        uint8_t out[kHeadBytes + kImagePathBytes + 8] = {};
        std::memcpy(out, kReplyTag, 4);
        uint32_t result = 0;
        uint8_t* f = out + kHeadBytes;
        switch (command) {
        case kAdjust: {
            result = adjustResult;
            const uint32_t m = mode;
            std::memcpy(f, &m, 4);
            f[4] = 1;
            break;
        }
        case kGetImage: {
            const int32_t index = static_cast<int32_t>(words[0]);
            const std::string path = (imageFolder.empty() ? std::string("/pages") : imageFolder) + "/image" +
                                     std::to_string(index) + (imageFolder.empty() ? ".bmp" : ".png");
            std::memcpy(f, path.c_str(), path.size());
            uint32_t limits[2] = {index == 0 ? 0u : 1u, 1};
            if (index >= 0 && index < 9 && imageLimits[index][0]) {
                limits[0] = imageLimits[index][0];
                limits[1] = imageLimits[index][1];
            }
            std::memcpy(f + kImagePathBytes, limits, 8);
            if (index == failImage) result = plat::ERROR_GEN_FAILURE;
            break;
        }
        case kAcceptPage: {
            const uint32_t last = lastPage;
            std::memcpy(f, &last, 4);
            break;
        }
        case kHistoryStep:
            std::memcpy(f, history, 20);
            f[20] = historyMore ? 1 : 0;
            break;
        case kGetOwner: {
            const uint32_t owner = 0x4242;
            std::memcpy(f, &owner, 4);
            break;
        }
        default: break;
        }
        std::memcpy(out + 4, &result, 4);
        plat::DWORD written = 0;
        plat::WriteFile(pipe, out, kReplyBytes[command], &written);
    }

    plat::HANDLE pipe = nullptr;
    std::thread server;
    std::atomic<bool> stop{false};
    std::atomic<bool> clientGone{false};
    std::mutex mutex;
    std::vector<Seen> seen;
};

// The commands of the requests, in order.
inline std::vector<uint32_t> Commands(const std::vector<Seen>& requests) {
    std::vector<uint32_t> commands;
    for (const Seen& s : requests) commands.push_back(s.command);
    return commands;
}

// The indexes of the images the requests fetched, in order.
inline std::vector<int> Fetched(const std::vector<Seen>& requests) {
    std::vector<int> images;
    for (const Seen& s : requests)
        if (s.command == kGetImage) images.push_back(static_cast<int32_t>(s.words[0]));
    return images;
}

}  // namespace assisttest
