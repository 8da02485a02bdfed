// Lookups into the message tables and the result-message box.
#include "tools/fwlogtool/MessageTables.h"

#include "platform/ui/MessageBox.h"

#include <cstdio>
#include <iterator>

namespace fwlogtool {

namespace {

std::string g_buffer1;
std::string g_buffer2;
bool g_japanese = false;
int g_lastResultCode = 0;

template <std::size_t N>
void Lookup(const MessageRow (&rows)[N], int id, std::string& buffer) {
    for (const MessageRow& row : rows) {
        if (row.id == id) {
            buffer = row.text;
            return;
        }
    }
}

}  // namespace

std::string& MessageBuffer1() { return g_buffer1; }
std::string& MessageBuffer2() { return g_buffer2; }
void SetJapaneseMessages(bool japanese) { g_japanese = japanese; }
bool JapaneseMessages() { return g_japanese; }

void LoadMessageText(int id) { Lookup(g_japanese ? kGeneralJapanese : kGeneralEnglish, id, g_buffer1); }
void LoadMessageText2(int id) { Lookup(g_japanese ? kGeneralJapanese : kGeneralEnglish, id, g_buffer2); }
void LoadStepText(int id) { Lookup(g_japanese ? kStepJapanese : kStepEnglish, id, g_buffer2); }
void LoadErrorText(int id) { Lookup(g_japanese ? kErrorJapanese : kErrorEnglish, id, g_buffer2); }

int ShowResultMessage(int code) {
    g_buffer2.clear();
    if (code > 0) {
        LoadMessageText2(code);
    } else if (code == -30) {
        g_buffer2 = "\r\nBOOT CHECK=\r\n";
    } else if (code == -20 || code == -10) {
        g_buffer2 = "\r\nDEVICE CHECK=\r\n";
    } else if (code == -13 || code == -3) {
        g_buffer2 = "\r\nCOMMAND ERROR=\r\n";
    } else if (code == -4) {
        g_buffer2 = "\r\nRETURN CODE ERROR=\r\n";
    } else {
        char text[64];
        std::snprintf(text, sizeof text, "\n(Error Code : %d)", code);
        g_buffer2 = text;
    }
    const int answer = plat::MessageBoxA(nullptr, g_buffer2.c_str(), g_buffer1.c_str(),
                                         plat::MB_OK | plat::MB_TOPMOST | plat::MB_SETFOREGROUND);
    g_lastResultCode = code;
    return answer;
}

int LastResultCode() { return g_lastResultCode; }

}  // namespace fwlogtool
