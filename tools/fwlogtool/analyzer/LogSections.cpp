// The collector's text log in a pack: the sections cut from it for the
// texts no object gave, and the summary of the "Basic information" page.
#include "tools/fwlogtool/analyzer/PackAnalysis.h"

#include "tools/fwlogtool/RunSettings.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace fwlogtool {

namespace log_sections_detail {

namespace fs = std::filesystem;

// Sections are cut at this rule. It is searched as a substring, so a longer run of dashes matches
// too, while the 25-dash rule below the Ex counters' heading is too short to end a section.
const std::string kRule(56, '-');

// The ".log" files of a folder in the order its file system lists them.
std::vector<std::string> LogFiles(const std::string& folder) {
    // A folder that cannot be opened sets ec and gives an empty list instead of an exception.
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // The ending is compared with its case, so "X.LOG" is passed over; the size test keeps
        // size() - 4 from wrapping for shorter names.
        if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".log") == 0 && it->is_regular_file(ec)) names.push_back(name);
    }
    // directory_iterator promises no order, and ReadScannerLogSections picks by position, so the
    // names are sorted without regard to case. The bytes go in as unsigned char because tolower is
    // undefined for negative values other than EOF.
    std::sort(names.begin(), names.end(), [](const std::string& x, const std::string& y) {
        return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(), [](unsigned char p, unsigned char q) {
            return std::tolower(p) < std::tolower(q);
        });
    });
    return names;
}

// From the first a to the first b after it (b excluded); empty when either is
// missing or b comes before a.
std::string FromTo(const std::string& text, const std::string& a, const std::string& b) {
    const auto from = text.find(a);
    // Searched from the start of the text, not from a: a b standing before a gives an empty result
    // even when another b follows.
    const auto to = text.find(b);
    if (from == std::string::npos || to == std::string::npos || to < from) return "";
    return text.substr(from, to - from);
}

// The line from marker through its line end, empty when not found.
std::string LineFrom(const std::string& text, const std::string& marker) {
    const auto at = text.find(marker);
    if (at == std::string::npos) return "";
    // A last line without "\r\n" counts as not found, so a non-empty result brings its own line
    // end.
    const auto end = text.find("\r\n", at);
    return end == std::string::npos ? "" : text.substr(at, end + 2 - at);
}

bool OscUserMode() { return !Settings().developer && Settings().analyzerStart; }

}  // namespace log_sections_detail

std::string CutLogSection(const std::string& log, const std::string& title) {
    using namespace log_sections_detail;
    // The title as a section's heading: the first occurrence on a line that
    // starts " Data Name : " (a title can also stand inside another
    // section's text, as "Error Log" does in the EEPROM's error counters).
    std::size_t i = log.find(title);
    while (i != std::string::npos) {
        // The line begins after the nearest line end before the title, or at 0 when the title is
        // on the log's first line.
        const auto line = log.rfind("\r\n", i);
        const std::size_t begin = line == std::string::npos ? 0 : line + 2;
        if (log.compare(begin, 13, " Data Name : ") == 0) break;
        i = log.find(title, i + 1);
    }
    // The opening rule is looked for from 94 characters before the title. For "Error Log" at 200
    // that search starts at 106, and the one for the next section's rule at 200 + 9 + 65 = 274, so
    // a rule beginning before 274 does not end the section.
    if (i == std::string::npos || i < 94) return "";
    const auto start = log.find(kRule, i - 94);
    if (start == std::string::npos) return "";
    const auto end = log.find(kRule, i + title.size() + 65);
    return end == std::string::npos ? log.substr(start) : log.substr(start, end - start);
}

// Meant to run after the objects are rendered: a text that is already filled stays, so an object's
// rendering wins over the log's section.
void ReadScannerLogSections(PackAnalysis& a) {
    using namespace log_sections_detail;
    const std::vector<std::string> logs = LogFiles(a.extractionFolder);
    if (logs.empty()) return;
    std::size_t pick = 0;
    // Only the first name is tested. With "Result.log" and "ScannerLog.log" index 1 is read; a
    // lone result log gives nothing.
    if (logs[0].find("Result") != std::string::npos) {
        if (logs.size() < 2) return;
        pick = 1;
    }
    std::ifstream in(fs::path(a.extractionFolder) / logs[pick], std::ios::binary);
    if (!in) return;
    std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return;
    // The whole log is kept because BuildSummaryText takes its header lines from it.
    a.log = log;

    if (a.firmware.empty()) a.firmware = CutLogSection(log, "Firmware Revision");
    if (a.eeprom.empty()) {
        a.eeprom = CutLogSection(log, "EEPROM Data");
        if (a.counter.empty()) {
            const std::string heading = "Counter : (Address) Content";
            const auto first = a.eeprom.find(heading);
            if (first != std::string::npos) {
                const auto second = a.eeprom.find(heading, first + 1);
                // The settings heading is accepted with three or two spaces. The cut stops 2
                // characters before it to leave out the line end, and the test against second + 2
                // keeps that length from wrapping.
                auto settings = a.eeprom.find("(Address)   Setting", first + 1);
                if (settings == std::string::npos) settings = a.eeprom.find("(Address)  Setting", first + 1);
                if (second != std::string::npos && settings != std::string::npos && settings >= second + 2)
                    a.counter = a.eeprom.substr(second, settings - 2 - second);
            }
        }
    }
    if (a.exEeprom.empty()) {
        a.exEeprom = CutLogSection(log, "EEPROM EX Data");
        // The 83 characters skipped are the heading (54), its line end (2), the 25 dashes and
        // their line end (2). This stays after the EEPROM block, which extracts its counters only
        // while counter is empty.
        const auto at = a.exEeprom.find("Counter : (Ex Address) Content (Error Log Information)");
        if (at != std::string::npos && at + 83 <= a.exEeprom.size()) a.counter += a.exEeprom.substr(at + 83);
    }
    if (a.errorLog.empty()) a.errorLog = CutLogSection(log, "Error Log");
    if (a.lifetime.empty()) {
        a.lifetime = CutLogSection(log, "Lifetime Log");
        // The lifetime section of an older log runs on into the flash-log
        // lines: it ends after the line of the last counter before them.
        const auto flash = a.lifetime.find("flash log");
        if (flash != std::string::npos && flash > 0) {
            const auto semicolon = a.lifetime.rfind(';', flash - 1);
            if (semicolon != std::string::npos && semicolon > 0) {
                const auto end = a.lifetime.find("\r\n", semicolon);
                if (end != std::string::npos) a.lifetime.resize(end + 2);
            }
        }
    }
    if (a.hardwareStatus.empty()) a.hardwareStatus = CutLogSection(log, "Get Harsware Status Data");
}

// Appends without clearing, so summary has to be empty beforehand; log, eeprom and firmware must
// already be filled.
void BuildSummaryText(PackAnalysis& a) {
    using namespace log_sections_detail;
    std::string& s = a.summary;
    s += FromTo(a.log, "Date", "Time");
    s += FromTo(a.log, "Time", "Program(fwlogtool.exe)");
    const std::string execution = FromTo(a.log, "Execution", "Serial");
    s += execution;
    // The two dates come from the EEPROM rendering only when the log's execution part lacks them,
    // so they do not appear twice.
    if (execution.find("Date of shipment") == std::string::npos) {
        s += LineFrom(a.eeprom, "Date of shipment");
        s += LineFrom(a.eeprom, "Scanner use start date");
    }
    s += FromTo(a.log, "Serial", std::string(40, '*'));
    if (!a.imprinterLine.empty() || !a.emulationLine.empty()) {
        // Takes off the last two characters, so that a closing line end is replaced by the two
        // lines and put back after them.
        s.resize(s.size() >= 2 ? s.size() - 2 : 0);
        s += a.imprinterLine;
        s += a.emulationLine;
        s += "\r\n";
    }
    const bool osc = OscUserMode();
    const auto main = a.firmware.find("Main=");
    // OSC user mode shows just the five characters after "Main=" and "IMP ="; otherwise the
    // rendering is copied from "Main=" to its end. Without "Main=" both modes fall back to the
    // text from "SDC =".
    if (osc && main != std::string::npos) {
        s += "FirmVL =" + a.firmware.substr(main + 5, 5) + "\r\n";
        const auto imp = a.firmware.find("IMP =");
        if (imp != std::string::npos) s += "ImprinterFirmVL =" + a.firmware.substr(imp + 5, 5) + "\r\n\r\n";
        else s += "\r\n";
    } else if (main != std::string::npos) {
        s += a.firmware.substr(main);
    } else if (const auto sdc = a.firmware.find("SDC ="); sdc != std::string::npos) {
        s += a.firmware.substr(sdc);
    }
    const std::string heading = "Counter : (Address) Content";
    // This is the block under the first heading, up to the second. The error counters that start
    // at the second one are what a.counter holds.
    std::string counter;
    const auto c1 = a.eeprom.find(heading);
    if (c1 != std::string::npos) {
        const auto c2 = a.eeprom.find(heading, c1 + 1);
        const auto settings = a.eeprom.find("(Address)   Setting");
        if (c2 != std::string::npos) counter = a.eeprom.substr(c1, c2 - c1);
        else if (settings != std::string::npos && settings > c1) counter = a.eeprom.substr(c1, settings - c1);
    }
    if (osc && !counter.empty()) {
        if (const auto word = counter.find("(Address)"); word != std::string::npos) counter.erase(word, 9);
        // Each pass removes one "(#...)" tag with both brackets: open at 4 and close at 9 erases 6
        // characters. A tag without a closing bracket ends the loop, which would otherwise find it
        // again forever.
        for (;;) {
            const auto open = counter.find("(#");
            if (open == std::string::npos) break;
            const auto close = counter.find(')', open);
            if (close == std::string::npos) break;
            counter.erase(open, close + 1 - open);
        }
    }
    s += counter;
}

}  // namespace fwlogtool
