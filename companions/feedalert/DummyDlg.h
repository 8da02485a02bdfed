// feedalert's hidden main dialog: it opens the link to its launcher (the
// 0x500 request, the shared block "mfui_%x"), reads the page images out of
// their mappings (raw rows or a JPEG file), runs the check dialog, writes
// the counter value back into the block and ends with the answer. While the
// check dialog is up, the scanner buttons that the launcher posts to it
// (0x600, 0x601) are passed on to the check dialog.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Exit codes of feedalert besides the answers 1001, 1002, 1003 and 0.
inline constexpr int kFeedAlertNoMemory = 101;
inline constexpr int kFeedAlertBadImage = 102;
inline constexpr int kFeedAlertFailed = 103;

// The block request sent to the launcher before the block is opened.
inline constexpr unsigned kMsgBlockRequest = 0x500;

// One page decoded from its mapping.
struct DecodedPage {
    int width = 0;
    int height = 0;
    int bytesPerRow = 0;
    int format = 8;  // 8 grey, 24 R,G,B, 25 B,G,R
    std::vector<uint8_t> pixels;
};

// Decodes a JPEG file into B, G, R rows padded to four bytes, scaled down
// to fit 400 x 600 (width first, then height; products truncated). 0, 101
// (no memory) or 103 (not decodable).
int DecodeJpegPage(const uint8_t* data, uint32_t size, DecodedPage& page);

class CDummyDlg {
public:
    // args: the program's arguments after its name.
    explicit CDummyDlg(std::vector<std::string> args) : args_(std::move(args)) {}
    // Runs the whole link and check; the exit code.
    int Run();

private:
    std::vector<std::string> args_;
};
