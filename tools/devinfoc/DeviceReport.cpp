// The outputs of each scanner: the copy of the driver's hardware-error log
// (".log"), the XML report of the values (".xml", local or numbered within a
// network run) and, with extended information, the life-time log (".bin").
#include "tools/devinfoc/Collector.h"

#include "platform/base/Paths.h"
#include "platform/config/Ini.h"
#include "platform/ui/MessageBox.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

namespace devinfoc {

namespace {

namespace fs = std::filesystem;

// The report's value elements in their order. `always` elements are written
// in the available form whatever their text; the life-log element stands
// where `id` is V::kCount.
struct ReportRow {
    V id;
    const char* comment;
    bool always = false;
    const char* emptyComment = nullptr;  // the empty form's comment, when it differs
};
constexpr ReportRow kReportRows[] = {
    {V::Model, "<!-- scanner model name -->\n"},
    {V::Serial, "<!-- serial number -->\n"},
    {V::Destination, "<!-- destination code -->\n"},
    {V::Firmware, "<!-- firmware number-->\n"},
    {V::Imprinter, "<!-- imprinter firmware number-->\n"},
    {V::FirstScan, "<!-- date of the first scan -->\n", false, "<!-- date of the first scan-->\n"},
    {V::FeederPages, "<!-- number of pages scanned -->\n"},
    {V::FlatbedPages, "<!-- number of pages scanned (FB) -->\n"},
    {V::SinceCleaning, "<!-- After cleaning -->\n"},
    {V::BrakeRoller, "<!-- number of pages for brake roller -->\n"},
    {V::PickRoller, "<!-- number of pages for pick roller -->\n"},
    {V::SeparatorRoller, "<!-- number of pages for separator roller -->\n"},
    {V::Pad, "<!-- number of pages for pad -->\n"},
    {V::FeedRoller, "<!-- Feed Roller -->\n"},
    {V::AssistRoller, "<!-- Assist Roller -->\n"},
    {V::InkPost, "<!-- Ink Level:Post -->\n"},
    {V::InkPre, "<!-- Ink Level:Pre -->\n"},
    {V::InkFront, "<!-- Ink Level:Front -->\n"},
    {V::InkBack, "<!-- Ink Level:Back -->\n"},
    {V::LifeBrake, "<!-- life counter for brake roller -->\n"},
    {V::LifePick, "<!-- life counter for pick roller -->\n"},
    {V::LifeSeparator, "<!-- life counter for separator roller -->\n"},
    {V::LifePad, "<!-- life counter for pad -->\n"},
    {V::LifeFeed, "<!-- life counter for Feed Roller -->\n"},
    {V::LifeAssist, "<!-- life counter for Assist Roller -->\n"},
    {V::CyclesSinceCleaning, "<!-- Cycle counter after cleaning -->\n"},
    {V::CleaningAlert, "<!-- Configuration for Cleaning Alert -->\n"},
    {V::WarnBrake, "<!-- life warning for brake roller -->\n"},
    {V::WarnPick, "<!-- life warning for pick roller -->\n"},
    {V::WarnSeparator, "<!-- life warning for separator roller -->\n"},
    {V::WarnPad, "<!-- life warning for pad -->\n"},
    {V::WarnFeed, "<!-- life warning for Feed Roller -->\n"},
    {V::WarnAssist, "<!-- life warning for Assist Roller -->\n"},
    {V::WarnInk, "<!-- life warning for Ink -->\n"},
    {V::WarnVertical, "<!-- warning for Vertical Line Detection -->\n"},
    {V::kCount, "<!-- Life Time Log Information -->\n"},
    {V::Physical, "<!-- Physical Connection Information -->\n"},
    {V::EmlMode, "<!-- Emulation mode -->\n"},
    {V::EmlOriginal, "<!-- Emulation Original model name -->\n"},
    {V::KqvMode, "<!-- KQV mode -->\n"},
    {V::KqvFirmware, "<!-- KQV Firmware version -->\n"},
    {V::AdapterAddress, "<!-- Quillon (IP Address) -->\n"},
    {V::AdapterName, "<!-- Quillon (Name) -->\n"},
    {V::Package, "<!-- Data Source version number (Korvane package) -->\n", true},
    {V::GenTwain, "<!-- Drevin IP (TWAIN) version number (Korvane package) -->\n", true},
    {V::GenTwainX64, "<!-- Drevin IP (TWAIN x64) version number (Korvane package) -->\n", true},
    {V::IsisDriver, "<!-- ISIS driver version number (Korvane package) -->\n", true},
    {V::GenIsis, "<!-- Drevin IP (ISIS) version number (Korvane package) -->\n", true},
    {V::MiniDriver, "<!-- mini-driver version number (I/F driver) -->\n", true},
    {V::PanelVersion, "<!-- Dialvane version -->\n", true},
    {V::AdapterSoftware, "<!-- Quillon Software version -->\n"},
};

// Elements known by their text rather than by a flag.
bool TextDecides(V v) { return v == V::Model || v == V::Serial || v == V::Firmware || v == V::FirstScan; }

void Element(std::string& out, const char* comment, const char* element, const std::string& value) {
    out += comment;
    out += std::string("<") + element + ">\n" + value + "\n</" + element + ">\n";
}
void EmptyElement(std::string& out, const char* comment, const char* element) {
    out += comment;
    out += std::string("<") + element + "/>\n";
}

// Text mode: each line break becomes CR LF on disk.
std::string OnDisk(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// The driver's folder of the older Windows versions, where the history and
// the error-type texts lie.
std::string DriverFile(const std::string& windows, const char* relative) {
    return plat::FindPathNoCase(plat::JoinPath(windows, relative));
}

constexpr char kFormatError1[] = "Illeagal Error Dump File Format:0x1";
constexpr char kFormatError2[] = "Illeagal Error Dump File Format:0x2";

}  // namespace

void Collector::RefreshMain() {
    if (view_ && RefreshAllowed()) view_->RefreshMainDialog();
}

void Collector::RefreshPages() {
    if (view_ && RefreshAllowed()) view_->RefreshTabPages();
}

void Collector::Box(const std::string& text, unsigned icon) {
    plat::MessageBoxA(static_cast<plat::HWND>(view_ ? view_->BoxOwner() : nullptr), text.c_str(), kAppTitle,
                      plat::MB_OK | icon);
}

void Collector::CopyErrorLog() {
    const std::string source =
        folders_.osMajor > 5
            ? plat::FindPathNoCase(plat::JoinPath(plat::GetSpecialFolder(plat::SpecialFolder::CommonAppData),
                                                  "Korvane/Kvrtwain/Dump/rztErlog.log"))
            : DriverFile(folders_.windows, "TWAIN_32/KVRSCAN32/dump/rzterlog.log");
    if (kind_ == RunKind::AllAdapters && data_.currentMarker == 0) {
        data_.logStatus = kUnknown;
        return;
    }
    std::error_code ec;
    if (!fs::is_regular_file(source, ec)) {
        data_.logStatus = "There is no scanner error";
    } else {
        const auto options = data_.overwriteFlag ? fs::copy_options::overwrite_existing : fs::copy_options::none;
        if (fs::copy_file(source, data_.logPath, options, ec) && !ec) {
            data_.logStatus = "Success to create scanner error log file";
        } else {
            data_.logStatus = "Fail to create scanner error log file";
            app_.exitCode = -1;
        }
    }
    RefreshMain();
}

void Collector::WriteReportLocal(bool interactive, bool output) { WriteReport(interactive, output, false, 0); }

void Collector::WriteReportNetwork(bool interactive, bool output, int number) {
    WriteReport(interactive, output, true, number);
}

void Collector::WriteReport(bool interactive, bool output, bool network, int number) {
    if (!output) {
        if (interactive) {
            data_.cmdStatus = "Not creating log file";
            RefreshMain();
        }
        return;
    }
    const bool first = !network || data_.firstMarker != 0;
    std::ofstream file(data_.reportPath, first ? std::ios::binary | std::ios::trunc : std::ios::binary | std::ios::app);
    if (!file) {
        app_.exitCode = -1;
        if (interactive) {
            data_.cmdStatus = "Fail to create log file";
            RefreshMain();
            Box("OpenFile Error:" + data_.reportPath, plat::MB_ICONERROR);
        }
        return;
    }
    data_.cmdStatus = "Success to create log file";
    std::string text;
    if (first) text += "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
    if (network && first) text += "<Quillon>";
    const std::string tag = network && number > 0 ? "scanner" + std::to_string(number) : "scanner";
    text += "<" + tag + ">";
    ReportBody(text, interactive, network);
    text += "</" + tag + ">\n";
    if (network && data_.lastMarker != 0) text += "</Quillon>";
    file << OnDisk(text);
    file.close();
    if (!file) app_.exitCode = -1;
    if (interactive) RefreshMain();
}

bool Collector::ReportBody(std::string& out, bool interactive, bool network) {
    const DeviceValueSet& v = data_.values;
    for (const ReportRow& row : kReportRows) {
        if (row.id == V::kCount) {
            if (!app_.extInfo || data_.lifeLogSize == 0) continue;
            Element(out, row.comment, "Lifelog_size", data_.lifeLogText);
            // The life-time log beside the report, replaced; a failure is ignored.
            std::string bin = data_.reportPath;
            const std::size_t dot = bin.rfind('.');
            bin = (dot == std::string::npos ? bin : bin.substr(0, dot)) + ".bin";
            std::ofstream life(bin, std::ios::binary | std::ios::trunc);
            life.write(reinterpret_cast<const char*>(data_.lifeLog.data()),
                       std::min<std::streamsize>(data_.lifeLogSize, static_cast<std::streamsize>(data_.lifeLog.size())));
            continue;
        }
        const char* element = RowOf(row.id).element;
        const bool available = row.always || (TextDecides(row.id) ? v[row.id] != kUnknown : v.Flag(row.id) != 0);
        if (available) Element(out, row.comment, element, v[row.id]);
        else EmptyElement(out, row.emptyComment ? row.emptyComment : row.comment, element);
    }
    const bool history = data_.historyOption != 0;
    out += "<status>\n";
    Element(out, "<!-- device status -->\n", "dev_status", data_.devStatus);
    Element(out, "<!-- Log File status -->\n", "cmd_status", data_.cmdStatus);
    if (history) data_.logStatus = "Specified not to output log file";
    else Element(out, "<!-- Scanner Error History Log File status -->\n", "err_status", data_.logStatus);
    out += "</status>\n";
    if (!history) return true;
    out += "<!-- Scanner Error History Log -->\n<err_history>\n";
    const bool whole = ErrorHistory(out, interactive, network);
    out += "</err_history>\n";
    return whole;
}

bool Collector::ErrorHistory(std::string& out, bool interactive, bool network) {
    const std::string log = DriverFile(folders_.windows, "TWAIN_32/KVRSCAN32/dump/rzterlog.log");
    const std::string guide = DriverFile(folders_.windows, "TWAIN_32/KVRSCAN32/FXL/rzterguid.ini");
    constexpr plat::DWORD kSectionChars = 32767;
    std::vector<char> section(kSectionChars, '\0');
    const plat::DWORD n = plat::GetPrivateProfileSection("HWERR", section.data(), kSectionChars, log.c_str());
    if (n == kSectionChars - 2) return true;  // the section did not fit
    auto formatError = [&](const char* text, bool box) {
        if (!interactive) return;
        data_.cmdStatus = text;
        RefreshMain();
        if (box) Box(text, 0);
    };
    for (plat::DWORD at = 0; at < n; ++at) {
        if (section[at] != '=') continue;
        if (at < 14) {
            formatError(kFormatError1, true);
            return false;
        }
        const std::string date(section.data() + at - 14, 14);
        const char* start = section.data() + at + 1;
        const std::string value(start, strnlen(start, n - at - 1));
        at += static_cast<plat::DWORD>(value.size()) + 1;  // on to the value's end
        std::string code = value, text;
        if (value.size() < 8) {
            formatError(kFormatError2, network);
            if (network && interactive) return false;
        } else {
            code = value.substr(value.size() - 8);
            text = value.substr(0, value.size() - 8);
            while (!text.empty() && text.back() == ' ') text.pop_back();
        }
        // The code's last two characters, "0", then its characters 2 to 6.
        const std::string key = (code.size() >= 2 ? code.substr(code.size() - 2) : code) + "0" +
                                (code.size() > 1 ? code.substr(1, 5) : std::string());
        char type[261] = {};
        plat::GetPrivateProfileString("ErType", key.c_str(), "", type, sizeof type, guide.c_str());
        out += "<!-- Error Code on " + text + " -->\n";
        out += "<Date_" + date + ">\n" + (type[0] ? std::string(type) : key) + "\n</Date_" + date + ">\n";
    }
    return true;
}

}  // namespace devinfoc
