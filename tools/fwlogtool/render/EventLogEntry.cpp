#include "tools/fwlogtool/render/EventLogEntry.h"

#include "tools/fwlogtool/render/ResultText.h"

namespace fwlogtool {

namespace event_log_entry_detail {

struct CodeText {
    std::uint8_t code;
    const char* text;
};

template <std::size_t N>
const char* Find(const CodeText (&table)[N], std::uint8_t code) {
    for (const CodeText& row : table)
        if (row.code == code) return row.text;
    return nullptr;
}

const CodeText kSubController[] = {
    {0x30, "[SDC-MDC] SLEEP command"}, {0x38, "[SDC-MDC] Heater turning off"},
    {0x39, "[SDC-MDC] Lamp heater compulsion ON"}, {0x48, "[SDC-MDC] ERR_RESET command"},
    {0x62, "[SDC-MDC] Switch background to white"}, {0x63, "[SDC-MDC] Switch background to black"},
    {0x81, "[SDC-MDC] Pick command"}, {0x82, "[SDC-MDC] Feed command"},
};

const char* const kScannerControl[16] = {
    "Specify ADF(device initial status))", "Specify FB)", "Specify FB(High Speed Mode))", "Lamp Off)", "Cancel Read)",
    "Lamp On(Lamp Ready Request))", "Lamp normal Mode(Lamp always On))", "Lamp Energy Saving Mode(Lamp off when idling))",
    "Operator Panel Setting)", "Confirm the wait for scan completion)", "Confirm the wait for scan ejection completion)",
    nullptr, "Start the manual feed Scanning)", "Pause scanning)", "Restart scanning (MF recovery))", "(Reserved))",
};

const CodeText kCommandEnds[] = {
    {0x00, "Command normal end"}, {0x02, "Command error end"}, {0x10, "Pick normal end"},
    {0x12, "R1_DETECT"}, {0x14, "R2_DETECT"},
};

const CodeText kCue[] = {
    {0x40, "(Feed)"}, {0x41, "(Feed)"}, {0x42, "(Feed)"}, {0x43, "(Feed)"}, {0x44, "(Feed)"}, {0x45, "(Feed)"},
    {0x46, "(Feed)"}, {0x47, "(Feed)"}, {0x48, "(Feed)"}, {0x71, "(Feed)"},
    {0x50, "(Read)"}, {0x58, "(Read)"}, {0x72, "(Read)"},
    {0x64, "(Switch background)"}, {0x66, "(Switch background)"},
    {0x69, "(Read error end)"}, {0x6A, "(Read error end)"}, {0x6B, "(Read error end)"}, {0x6C, "(Read error end)"},
    {0x6E, "(Read normal end)"}, {0x70, "(Processing before eject)"},
    {0x73, "(Read interrupt)"}, {0xF5, "(Read interrupt)"}, {0xF6, "(Read interrupt)"},
    {0x75, "(Online test)"}, {0xF7, "(Online test)"},
    {0x76, "(Waiting eject stop)"}, {0xF8, "(Waiting eject stop)"},
    {0xF1, "(FB Carrier restore)"}, {0xF2, "(FB Carrier restore)"},
    {0xF3, "(Eject)"}, {0xF4, "(Eject)"},
};

const CodeText kSensor[] = {
    {0x11, "(Pick senser ON(Pick motor))"}, {0x12, "(Pick senser ON(Feed motor))"}, {0x19, "(Pick senser OFF)"},
    {0x21, "(Top senser ON)"}, {0x29, "(Top senser OFF)"},
};

const CodeText kStartStop[] = {
    {0x11, "(Start/Stop beginning(ADF Front))"}, {0x12, "(Start/Stop beginning(ADF Back))"},
    {0x13, "(Start/Stop beginning(FB))"}, {0x21, "(Start/Stop Through down completion)"},
    {0x31, "(Start/Stop Through up beginning)"}, {0x41, "(Start/Stop end(Through up completion))"},
};

const CodeText kPipeline[] = {
    {0x10, "(PIPELINE1 (Front) Start (StartReadSH))"}, {0x11, "(PIPELINE1 (Back) Start (StartReadSH))"},
    {0x12, "(PIPELINE1 (Front) Stop (OverScan Read))"}, {0x13, "(PIPELINE1 (Back) Stop (OverScan Read))"},
    {0x18, "(PIPELINE1 (Front) End (StopReadSH))"}, {0x19, "(PIPELINE1 (Back) End (StopReadSH))"},
    {0x20, "(PIPELINE2 (Front) Start)"}, {0x21, "(PIPELINE2 (Back) Start)"},
    {0x28, "(PIPELINE2 (Front) End)"}, {0x29, "(PIPELINE2 (Back) End)"},
    {0x30, "(JPEG Core Start)"}, {0x38, "(JPEG_BUF End)"},
    {0x52, "(PIPELINE1.5 (Front) Stop on the way)"}, {0x53, "(PIPELINE1.5 (Back) Stop on the way)"},
    {0x56, "(PIPELINE1.5 (Front) End(Compare interrupt))"}, {0x57, "(PIPELINE1.5 (Back) End(Compare interrupt))"},
    {0x58, "(PIPELINE1.5 (Front) End)"}, {0x59, "(PIPELINE1.5 (Back) End)"},
};

// "(kind=0x.., code=0x..)" with the entry's own kind and code.
void KindAndCode(std::string& out, std::uint8_t kind, std::uint8_t code) {
    AppendFormat(out, "(kind=0x%02x, code=0x%02x)", kind, code);
}

// A prefixed kind; other codes print "(kind=..., code=0x..)" with the kind as
// the fixed text kindText, or in hexadecimal when kindText is null.
template <std::size_t N>
void Prefixed(std::string& out, const char* prefix, const CodeText (&table)[N], std::uint8_t kind, std::uint8_t code,
              const char* kindText) {
    out += prefix;
    if (const char* text = Find(table, code)) out += text;
    else if (kindText) AppendFormat(out, "(kind=%s, code=0x%02x)", kindText, code);
    else KindAndCode(out, kind, code);
}

void Interface(std::string& out, std::uint8_t kind, std::uint8_t code, std::uint8_t sub) {
    out += kind == 0x02 ? "I/F Command reception " : "I/F Command response ";
    switch (code) {
        case 0x15: out += "(Mode Select(Buffered scan))"; return;
        case 0x1B: out += "(Scan)"; return;
        case 0x28: {
            out += "(Read : ";
            const char* what = sub == 0x00 ? "Front side image data)" : sub == 0x01 ? "Back side image data)"
                               : sub == 0x80 ? "Front side pixel size)" : sub == 0x81 ? "Back side pixel size)" : nullptr;
            if (what) out += what;
            else AppendFormat(out, "subcode=0x%02x)", sub);
            return;
        }
        case 0x31:
            out += "(Object Position : ";
            if (sub == 0) out += "feed)";
            else if (sub == 1) out += "eject)";
            else AppendFormat(out, "subcode=0x%02x)", sub);
            return;
        case 0xF1:
            out += "(Scanner Control : ";
            if (sub == 11) AppendFormat(out, "0x%02x)", sub);
            else if (sub < 16) out += kScannerControl[sub];
            else AppendFormat(out, "subcode=0x%02x)", sub);
            return;
        default: KindAndCode(out, kind, code);
    }
}

}  // namespace event_log_entry_detail

void DescribeEventLogEntry(std::uint8_t kind, std::uint8_t code, std::uint8_t subcode, std::string& out) {
    using namespace event_log_entry_detail;
    out.clear();
    switch (kind) {
        case 0x01:
            if (const char* text = Find(kSubController, code)) out += text;
            else AppendFormat(out, "[SDC-MDC] Other command(0x%02x)", code);
            break;
        case 0x02:
        case 0x82: Interface(out, kind, code, subcode); break;
        case 0x04:
        case 0x84:
            out += kind == 0x04 ? "Error outbreak " : "Error response ";
            if (code == 0x20) out += "(Hopper empty)";
            else KindAndCode(out, kind, code);
            break;
        case 0x05:
            if (code <= 1) out += code == 0 ? "Restore from the SLEEP MODE" : "Switches to SLEEP MODE";
            else KindAndCode(out, kind, code);
            break;
        case 0x06:
            if (code <= 1) out += code == 0 ? "(Scanning) Stop key pressed by user" : "Operation Panel Pause";
            else KindAndCode(out, kind, code);
            break;
        case 0x07:
            if (code == 1) out += "Time acquisition & maintenance";
            else KindAndCode(out, kind, code);
            break;
        case 0x81:
            if (const char* text = Find(kCommandEnds, code)) out += text;
            else AppendFormat(out, "Other command(code=0x%02x)", code);
            break;
        case 0xE1: Prefixed(out, "Cue event ", kCue, kind, code, "0xE1"); break;
        case 0xE3: Prefixed(out, "Senser event ", kSensor, kind, code, "0xE3"); break;
        case 0xE8: Prefixed(out, "Start/Stop event ", kStartStop, kind, code, nullptr); break;
        case 0xE9: Prefixed(out, "PIPELINE event ", kPipeline, kind, code, nullptr); break;
        default: AppendFormat(out, "(kind=0x%02x)", kind);
    }
    out += "\r\n";
}

}  // namespace fwlogtool
