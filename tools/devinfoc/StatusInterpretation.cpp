// The library's status code and records become the values of the dialog:
// the device status text of the code, the values of a successful call, the
// error box, then the software versions.
#include "tools/devinfoc/Collector.h"

#include "platform/ui/MessageBox.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

namespace devinfoc {

namespace {

// Shared by the whole process and not tied to one Collector, so in a run over all adapters a later
// Interpret call can tell that an earlier one succeeded. Interpret sets it and never clears it.
std::atomic<bool> g_successSeen{false};

struct StatusText {
    std::int32_t code;
    const char* text;
};
// Searched by code, so the order of the rows is free as long as no code appears twice; the first
// match would win. Codes 0 and 26 share one text, as do 1 and 9.
constexpr StatusText kStatusTexts[] = {
    {0, "Success to connect with the scanner!!"},
    {26, "Success to connect with the scanner!!"},
    {1, "Scanner not found or Scanner in use"},
    {2, "Sub Library not found"},
    {3, "Failure (Get Serial Number)"},
    {4, "Parameter error"},
    {8, "Failure (Get Counter)"},
    {9, "Scanner not found or Scanner in use"},
    {10, "The IP address is incorrect."},
    {11, "It is already in maintenance mode. Start again after the maintenance mode is completed."},
    {12, "It cannot be started as it is running. Start again after the scanning or the current operation has "
         "completed."},
    {13, "Can not communicate with Quillon. Check the following and do it again.  \n- Is network cable connected? \n- "
         "Is there any problems with Network environment or the settings?"},
    {20, "Failure (Get Firmware Revision)"},
    {21, "Failure (Get KQV information)"},
    {22, "Failure (Get Emulation information)"},
    {23, "Failure (Get Physical information)"},
    {24, "Failure (Get Life counter)"},
    {25, "Failure (Get Life warning)"},
};

std::string DeviceStatusText(std::int32_t status) {
    for (const StatusText& s : kStatusTexts)
        if (s.code == status) return s.text;
    // The longest result, with -2147483648, takes 23 characters and the NUL. Code 5 gives "Other
    // Error 5".
    char text[32];
    std::snprintf(text, sizeof text, "Other Error %d", status);
    return text;
}

// A text field of a record: up to its width, to the first NUL.
std::string Field(const void* p, std::size_t width) {
    const char* c = static_cast<const char*>(p);
    // A field that fills its whole width has no NUL, so the length must be bounded by the width;
    // building the string from the bare pointer would read into the next field.
    return std::string(c, strnlen(c, width));
}

struct ConnectionKind {
    std::uint8_t kind;
    const char* text;
};
constexpr ConnectionKind kConnectionKinds[] = {{0, "SCSI"}, {1, "USB1.1"}, {2, "USB2.0"}, {3, "USB3.0"}, {16, "USB"}};

std::string ConnectionText(std::uint8_t kind) {
    // The kinds have a gap between 3 and 16, so the table is searched and not indexed. An unlisted
    // kind gives the text for a value that is not available.
    for (const ConnectionKind& row : kConnectionKinds)
        if (row.kind == kind) return row.text;
    return kNotAvailable;
}

// The counter model begins with the Vemor name, its first letter in either case.
bool IsVemor(const rzt::CounterInfo& c) {
    const std::string model = Field(c.model, sizeof c.model);
    const std::size_t n = std::strlen(kVemorModel);
    // Keeps the access to the first letter and the comparison of the rest inside the string when
    // the field is empty or short.
    if (model.size() < n) return false;
    const char a = model[0], b = kVemorModel[0];
    // Flipping bit 0x20 changes the case of an ASCII letter, as from 'A' (0x41) to 'a' (0x61). The
    // remaining letters must match exactly, and text after the name is ignored.
    const bool firstMatches = a == b || (a ^ 0x20) == b;
    return firstMatches && model.compare(1, n - 1, kVemorModel + 1) == 0;
}

// A counter: -1 is not available, else decimal (scaled).
void Counter(DeviceValueSet& v, V id, std::int32_t value, std::int64_t scale = 1) {
    if (value == -1) v.NotAvailable(id);
    else v.Set(id, std::to_string(static_cast<std::int64_t>(value) * scale));
}
void Warning(DeviceValueSet& v, V id, std::uint8_t value) {
    if (value == 255) v.NotAvailable(id);
    else v.Set(id, std::to_string(value));
}

// One of two values the model chooses between gets the value, the other is
// not available; -1 makes both not available.
void Either(DeviceValueSet& v, bool first, V a, V b, const std::string& value, bool missing) {
    // Both are reset first, so the value not chosen cannot keep what an earlier device left there.
    v.NotAvailable(a);
    v.NotAvailable(b);
    if (!missing) v.Set(first ? a : b, value);
}

std::string Percent(std::int32_t value) { return std::to_string(value) + "%"; }

void TakeSerial(DeviceValueSet& v, const DeviceRecords& r) {
    char six[16];
    // Pads with zeros: 1234 becomes "001234". A number of more than six digits is kept whole.
    std::snprintf(six, sizeof six, "%06d", r.serial);
    // The answer the request points to is preferred; the array within the records serves when the
    // request carries no pointer.
    const std::uint8_t* answer = r.serialRequest.answer ? r.serialRequest.answer : r.serialAnswer.data();
    const std::int32_t kind = r.serialRequest.kind;
    // For other kinds the answer bytes are not looked at: the number is the serial and the
    // destination is empty.
    if (kind != rzt::kSerialKindShort && kind != rzt::kSerialKindText) {
        v[V::Serial] = six;
        v.Set(V::Destination, "");
        return;
    }
    v[V::Serial] = kind == rzt::kSerialKindShort ? std::string(six) : Field(answer + rzt::kSerialTextAt, 16);
    // 0xFF in the first destination byte marks it as not available; otherwise up to four
    // characters are taken.
    if (answer[rzt::kSerialDestinationAt] == 0xFF) v.NotAvailable(V::Destination);
    else v.Set(V::Destination, Field(answer + rzt::kSerialDestinationAt, 4));
}

std::string FirmwareText(const rzt::FirmRevInfo& f) {
    const std::string text = Field(f.firmware, sizeof f.firmware);
    const auto* raw = reinterpret_cast<const std::uint8_t*>(f.firmware);
    // The text is split after the fourth and the eighth character. "0D01" stays as it is,
    // "AAAABBBB" becomes "AAAA/BBBB" and "AAAABBBBCC" becomes "AAAA/BBBB/CC".
    if (raw[4] == 0) return text;
    std::string out = text.substr(0, 4) + "/" + text.substr(4, 4);
    if (raw[8] != 0) out += "/" + text.substr(8);
    else out += text.substr(std::min<std::size_t>(8, text.size()));
    return out;
}

// The mode of a unit (KQV, emulation) and its second value, taken only for mode 1.
void Unit(DeviceValueSet& v, V mode, V second, std::uint8_t value, const std::string& text) {
    // 0xFF stands for a unit that is not available, which makes its second value unavailable too.
    if (value == 0xFF) {
        v.NotAvailable(mode);
        v.NotAvailable(second);
        return;
    }
    v.Set(mode, std::to_string(value));
    if (value == 1) v.Set(second, text);
    else v.NotAvailable(second);
}

}  // namespace

// Lets code outside this file read the flag without being able to set it.
bool SuccessSeen() { return g_successSeen.load(); }
// Tests that run several collections in one process need this, since the flag would otherwise
// carry over and change when the box appears.
void ClearSuccessSeenForTests() { g_successSeen = false; }

// The status decides which records are read: 9 uses the adapter alone, the two success codes use
// everything, and other codes leave the device values as they were. The status text, the box
// decision and the software versions follow for all codes.
void Collector::Interpret(bool interactive, std::int32_t status, const DeviceRecords& r, const std::uint8_t* lifeLog) {
    DeviceValueSet& v = data_.values;
    data_.devStatus = DeviceStatusText(status);
    const bool network = kind_ != RunKind::Local;

    if (status == 9) {
        // With status 9 the adapter's address may still be known, and then the report can name the
        // adapter that failed. Without one both values say so and their flags are cleared.
        if (Field(r.adapter.address, sizeof r.adapter.address).empty()) {
            v[V::AdapterAddress] = "UnKnown";
            v[V::AdapterName] = kUnknown;
            v.Flag(V::AdapterAddress) = v.Flag(V::AdapterName) = 0;
        } else {
            v.Set(V::AdapterAddress, Field(r.adapter.address, sizeof r.adapter.address));
            v.Set(V::AdapterName, Field(r.adapter.name, sizeof r.adapter.name));
        }
    } else if (status == rzt::kStatusSuccess || status == rzt::kStatusSuccessWithoutLifeLog) {
        const rzt::CounterInfo& c = r.counters;
        v[V::Model] = Field(r.modelName, sizeof r.modelName);
        TakeSerial(v, r);
        Counter(v, V::FeederPages, c.feederPages);
        Counter(v, V::FlatbedPages, c.flatbedPages);
        Counter(v, V::BrakeRoller, c.brakeRoller);
        Counter(v, V::PickRoller, c.pickRoller);
        char date[32];
        // The year has two digits and is taken as 20xx; month and day are padded with a blank, so
        // 24, 2, 9 gives "2024/ 2/ 9".
        std::snprintf(date, sizeof date, "20%02d/%2d/%2d", c.firstYear, c.firstMonth, c.firstDay);
        v[V::FirstScan] = date;
        v[V::Firmware] = FirmwareText(r.firmware);
        if (static_cast<std::uint8_t>(r.firmware.imprinter[0]) == 0xFF) v.NotAvailable(V::Imprinter);
        else v.Set(V::Imprinter, Field(r.firmware.imprinter, sizeof r.firmware.imprinter));
        Counter(v, V::SeparatorRoller, c.separatorRoller);
        Counter(v, V::Pad, c.pad);
        const bool vemor = IsVemor(c);
        // The percent text is built even for -1, but Either drops it when the last argument says
        // the value is missing.
        Either(v, vemor, V::InkFront, V::InkPost, Percent(c.inkFrontOrPost), c.inkFrontOrPost == -1);
        Either(v, vemor, V::InkBack, V::InkPre, Percent(c.inkBackOrPre), c.inkBackOrPre == -1);
        Counter(v, V::SinceCleaning, c.sinceCleaning);
        // The alert depends on the counter: without a count since cleaning it is not available,
        // whatever the record holds.
        if (c.sinceCleaning == -1) v.NotAvailable(V::CleaningAlert);
        else v.Set(V::CleaningAlert, std::to_string(c.cleaningAlert));
        Either(v, vemor, V::AssistRoller, V::FeedRoller, std::to_string(c.assistOrFeedRoller), c.assistOrFeedRoller == -1);
        const rzt::LifeCounterInfo& l = r.lifeCounters;
        // Life counters arrive in units of 10000, so 12 is reported as 120000. The cycles since
        // cleaning below use units of 1000.
        Counter(v, V::LifeBrake, l.brakeRoller, 10000);
        Counter(v, V::LifePick, l.pickRoller, 10000);
        Counter(v, V::LifeSeparator, l.separatorRoller, 10000);
        Counter(v, V::LifePad, l.pad, 10000);
        Counter(v, V::LifeFeed, l.feedRoller, 10000);
        Counter(v, V::LifeAssist, l.assistRoller, 10000);
        Counter(v, V::CyclesSinceCleaning, l.cyclesSinceCleaning, 1000);
        const rzt::LifeWarningInfo& w = r.lifeWarnings;
        Warning(v, V::WarnBrake, w.brakeRoller);
        Warning(v, V::WarnPick, w.pickRoller);
        Warning(v, V::WarnSeparator, w.separatorRoller);
        Warning(v, V::WarnPad, w.pad);
        Warning(v, V::WarnFeed, w.feedRoller);
        Warning(v, V::WarnAssist, w.assistRoller);
        Warning(v, V::WarnInk, w.ink);
        Warning(v, V::WarnVertical, w.verticalLine);
        v.Set(V::Physical, ConnectionText(r.physical.kind));
        Unit(v, V::EmlMode, V::EmlOriginal, r.emulation.mode, Field(r.emulation.originalModel, sizeof r.emulation.originalModel));
        Unit(v, V::KqvMode, V::KqvFirmware, r.kqv.mode, Field(r.kqv.firmware, sizeof r.kqv.firmware));
        if (app_.extInfo && lifeLog) {
            if (status == rzt::kStatusSuccessWithoutLifeLog) {
                data_.lifeLogSize = 0;
            } else {
                // Bounded by the destination buffer, so a larger reported size cannot make the
                // copy run past its end.
                const std::size_t n = std::min<std::size_t>(data_.lifeLogSize, data_.lifeLog.size());
                std::memcpy(data_.lifeLog.data(), lifeLog, n);
            }
            data_.lifeLogText = std::to_string(data_.lifeLogSize);
        }
        if (network) {
            v.Set(V::AdapterAddress, Field(r.adapter.address, sizeof r.adapter.address));
            v.Set(V::AdapterName, Field(r.adapter.name, sizeof r.adapter.name));
        } else {
            v.NotAvailable(V::AdapterAddress);
            v.NotAvailable(V::AdapterName);
        }
        // Has to come before the box decision below, which asks SuccessSeen about this call as
        // well.
        g_successSeen = true;
    }

    const bool success = status == rzt::kStatusSuccess || status == rzt::kStatusSuccessWithoutLifeLog;
    bool box = false;
    if (interactive) {
        if (kind_ == RunKind::AllAdapters) {
            const bool quiet = success || status == 1 || status == 9;
            // Over all adapters, success and the codes 1 and 9 raise no box by themselves. They do
            // once lastMarker is set and no call has succeeded. Other codes raise one at once.
            box = !quiet || (!SuccessSeen() && data_.lastMarker != 0);
        } else {
            box = !success;
        }
    }
    if (box) Box(data_.devStatus, plat::MB_ICONERROR);

    // Runs after failures too; the model name is then whatever the records hold, possibly empty.
    GatherVersions(Field(r.modelName, sizeof r.modelName));
}

}  // namespace devinfoc
