// The built-in message tables of fwlogtool (general, step and error texts in
// English and Japanese) and the lookups into the two shared message buffers.
#pragma once

#include <string>

namespace fwlogtool {

struct MessageRow {
    int id;
    const char* text;  // UTF-8
};

extern const MessageRow kGeneralEnglish[138];
extern const MessageRow kGeneralJapanese[138];
extern const MessageRow kStepEnglish[31];
extern const MessageRow kStepJapanese[31];
extern const MessageRow kErrorEnglish[16];
extern const MessageRow kErrorJapanese[16];

// The caption id of every box of the collector.
inline constexpr int kCaptionMessage = 5099;

// Message buffer 1 (captions) and message buffer 2 (message texts).
std::string& MessageBuffer1();
std::string& MessageBuffer2();

// Selects the Japanese tables (true) or the English ones (false).
void SetJapaneseMessages(bool japanese);
bool JapaneseMessages();

// Buffer 1 := the general text of id; an id no row holds leaves it as it was.
void LoadMessageText(int id);
// Buffer 2 := the general text of id; an id no row holds leaves it as it was.
void LoadMessageText2(int id);
// Buffer 2 := the step text of id (0-30); another id leaves it as it was.
void LoadStepText(int id);
// Buffer 2 := the error text of id (5000-5014, 5020); another id leaves it.
void LoadErrorText(int id);

// Shows the text of a result code (a general text for a positive code, the
// stage that failed for 0 and below) with buffer 1 as the caption; returns the
// box's answer and remembers the code.
int ShowResultMessage(int code);
int LastResultCode();

}  // namespace fwlogtool
