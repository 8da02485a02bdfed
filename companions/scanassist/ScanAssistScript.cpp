/*
 * Interprets a request script line by line against an already opened pipe client. Replies pass
 * through DescribeReply, which turns them into one log line each, and an optional ScriptWindow
 * supplies a handle for payloads. A failed send, or a "send" without a reply, ends the run with 2,
 * while "raw" and "none" treat silence as a result to log.
 */
#include "companions/scanassist/ScanAssistScript.h"

#include "companions/scanassist/AssistPipeClient.h"
#include "source/engine/AssistPipeProtocol.h"

#include "platform/window/Window.h"

#include <chrono>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace {

constexpr uint32_t kReplyBoundMs = 10000;

// Renders the tag check, the result at byte 4, the total length and the fields from byte 12. A
// 20-byte reply to command 1 with result 0 gives "1 0 20" and two more numbers.
std::string DescribeReply(const std::string& label, const std::vector<uint8_t>& reply) {
    std::ostringstream out;
    out << label;
    if (reply.size() < assistpipe::kHeadBytes || std::memcmp(reply.data(), assistpipe::kReplyTag, 4) != 0) {
        out << " badtag " << reply.size();
        return out.str();
    }
    uint32_t result = 0;
    std::memcpy(&result, reply.data() + 4, 4);
    out << ' ' << result << ' ' << reply.size();
    // The path fills bytes 12 to 271 and the two values bytes 272 to 279. Replies labelled "raw"
    // or "none" do not get here and are printed as plain words.
    if (label == "3" && reply.size() == 280) {
        const char* path = reinterpret_cast<const char*>(reply.data() + 12);
        // The length is capped at 260, so a path that fills its field without a terminator does
        // not run into the values.
        out << ' ' << std::string(path, strnlen(path, 260));
        uint32_t v[2];
        std::memcpy(v, reply.data() + 272, 8);
        out << ' ' << v[0] << ' ' << v[1];
        return out.str();
    }
    for (size_t at = 12; at + 4 <= reply.size(); at += 4) {
        uint32_t w;
        std::memcpy(&w, reply.data() + at, 4);
        out << ' ' << w;
    }
    // Bytes beyond the last whole word are shown by the final one only: with 21 bytes, two words
    // are printed and then byte 20.
    if ((reply.size() - 12) % 4) out << ' ' << static_cast<unsigned>(reply.back());
    return out.str();
}

// Takes two digits per byte; an odd last digit is dropped, so "0a1" gives the single byte 10.
std::vector<uint8_t> FromHex(const std::string& hex) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

}  // namespace

// The script's window: brought to the front by the source, it notes each
// activation as a line of its own file beside the log.
struct ScriptWindow {
    plat::HWND handle = nullptr;
    std::string activations;
    ~ScriptWindow() {
        if (handle) plat::DestroyWindow(handle);
    }
    uint32_t Open(const std::string& logPath) {
        // A second "window" line keeps the existing window and handle.
        if (handle) return Value();
        activations = logPath + ".activated";
        handle = plat::CreateCommandWindow("ScanAssist", "Assisted Scan", [](WORD) {});
        if (!handle) return 0;
        const std::string file = activations;
        // The handler holds its own copy of the file name and reopens the file each time, so it
        // needs neither this object nor the log stream, and the line is on file at once.
        plat::SetWindowActivateHandler(handle, [file] {
            if (std::FILE* f = std::fopen(file.c_str(), "a")) {
                std::fputs("activated\n", f);
                std::fclose(f);
            }
        });
        return Value();
    }
    // Payload words have 32 bits, so only the low half of a 64-bit handle is sent; before the
    // window is opened this is 0.
    uint32_t Value() const { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handle)); }
};

int RunScript(AssistPipeClient& client, const std::string& scriptPath, const std::string& logPath) {
    std::ifstream script(scriptPath);
    // Appending keeps what an earlier run wrote to the same log.
    std::ofstream log(logPath, std::ios::app);
    ScriptWindow window;
    std::string line;
    while (std::getline(script, line)) {
        std::istringstream in(line);
        std::string verb;
        if (!(in >> verb) || verb[0] == '#') continue;
        if (verb == "exit") break;
        if (verb == "window") {
            window.Open(logPath);
            continue;
        }
        if (verb == "wait") {
            int ms = 0;
            in >> ms;
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            continue;
        }
        std::vector<uint8_t> reply;
        if (verb == "send" || verb == "post") {
            uint32_t command = 0;
            in >> command;
            std::vector<uint32_t> words;
            // A word "window" stands for the script window's handle.
            for (std::string word; in >> word;)
                words.push_back(word == "window" ? window.Value()
                                                 : static_cast<uint32_t>(std::strtoll(word.c_str(), nullptr, 10)));
            if (!client.Send(command, words)) return 2;
            if (verb == "post") continue;
            if (!client.Receive(&reply, kReplyBoundMs)) {
                log << command << " noreply" << std::endl;
                return 2;
            }
            log << DescribeReply(std::to_string(command), reply) << std::endl;
        } else if (verb == "raw" || verb == "rawpost") {
            std::string hex;
            in >> hex;
            if (!client.SendRaw(FromHex(hex))) return 2;
            if (verb == "rawpost") continue;
            if (client.Receive(&reply, kReplyBoundMs)) log << DescribeReply("raw", reply) << std::endl;
            else log << "raw none" << std::endl;
        } else if (verb == "none") {
            uint32_t ms = 0;
            in >> ms;
            if (client.Receive(&reply, ms)) log << DescribeReply("none", reply) << std::endl;
            else log << "none" << std::endl;
        }
    }
    client.Close();
    return 0;
}
