// The C entry points of simscanner.so: device list, SCSI commands and the
// control commands. No exception leaves the library.
#include "simscanner/SimScanner.h"

#include "simscanner/CommandSet.h"
#include "simscanner/Device.h"

#include <algorithm>
#include <cstring>
#include <iterator>

using namespace simscanner;

namespace {

void CopyText(char* dst, size_t size, const std::string& text) {
    size_t n = std::min(text.size(), size - 1);
    std::memcpy(dst, text.data(), n);
    dst[n] = 0;
}

struct SimScannerExecuteContext {
    Command cmd;
    Reply reply;
};

int SimScannerExecuteOnDevice(Device& dev, void* ctx) {
    auto* c = static_cast<SimScannerExecuteContext*>(ctx);
    return ExecuteCommand(dev, c->cmd, c->reply);
}

struct ControlContext {
    const char* command;
};

int ControlOnDevice(Device& dev, void* ctx) {
    return ApplyControl(dev, static_cast<ControlContext*>(ctx)->command) == 0 ? 0 : 4;
}

}  // namespace

extern "C" {

int SimScannerDeviceCount(void) {
    try {
        return DeviceCount();
    } catch (...) {
        return 0;
    }
}

int SimScannerGetDeviceInfo(int index, SimScannerDeviceInfo* info) {
    if (!info || info->size < sizeof(SimScannerDeviceInfo)) return 3;
    try {
        DeviceConfig c;
        if (!GetDeviceConfig(index, c)) return 1;
        CopyText(info->deviceName, sizeof info->deviceName, c.deviceName);
        CopyText(info->vendor, sizeof info->vendor, c.vendor);
        CopyText(info->product, sizeof info->product, c.product);
        CopyText(info->revision, sizeof info->revision, c.revision);
        CopyText(info->internalName, sizeof info->internalName, c.internalName);
        CopyText(info->portName, sizeof info->portName, c.portName);
        return 0;
    } catch (...) {
        return 1;
    }
}

int SimScannerExecute(int index, const uint8_t* cdb, uint32_t cdbLength, int direction, void* data,
                      uint32_t dataLength, uint32_t* transferred, uint8_t* sense, uint32_t senseLength,
                      uint8_t* scsiStatus) {
    if (transferred) *transferred = 0;
    if (!cdb || cdbLength < 6 || cdbLength > 16 || direction < 0 || direction > 2 || !scsiStatus ||
        (dataLength > 0 && !data) || (sense && senseLength > 0 && senseLength < 18))
        return 3;
    try {
        SimScannerExecuteContext ctx{{cdb, cdbLength, direction, static_cast<uint8_t*>(data), dataLength}, {}};
        int rc = WithDevice(index, SimScannerExecuteOnDevice, &ctx, !IsImageDataRead(cdb, cdbLength));
        if (rc == -1) {
            *scsiStatus = kStatusBusy;  // another process holds the device past the lock time-out
            return 0;
        }
        if (rc != 0) return rc;
        *scsiStatus = ctx.reply.status;
        if (transferred) *transferred = ctx.reply.transferred;
        if (sense && senseLength > 0) {
            std::memset(sense, 0, senseLength);
            if (ctx.reply.status == kStatusCheckCondition) std::memcpy(sense, ctx.reply.sense.bytes, 18);
        }
        return 0;
    } catch (...) {
        return 3;
    }
}

int SimScannerGetDownload(int index, uint8_t type, uint16_t* qualifier, void* out, uint32_t outLength,
                          uint32_t* length) {
    if (length) *length = 0;
    if (qualifier) *qualifier = 0;
    if (!length || (outLength > 0 && !out)) return 3;
    if (simscanner::DownloadSlot(type) < 0) return 4;
    try {
        struct Query {
            uint8_t type;
            uint16_t* qualifier;
            void* out;
            uint32_t outLength;
            uint32_t* length;
        } q{type, qualifier, out, outLength, length};
        int rc = simscanner::WithDevice(
            index,
            [](simscanner::Device& dev, void* ctx) {
                auto& q = *static_cast<Query*>(ctx);
                const simscanner::Download& d = dev.state.downloads[simscanner::DownloadSlot(q.type)];
                if (d.type == 0) return 6;
                // The lengths were checked when the device was locked.
                const uint32_t n = std::min(std::min(d.length, simscanner::kDownloadMax), q.outLength);
                if (n) std::memcpy(q.out, d.data, n);
                *q.length = d.sent;
                if (q.qualifier) *q.qualifier = d.qualifier;
                return 0;
            },
            &q);
        return rc == -1 ? 5 : rc;
    } catch (...) {
        return 3;
    }
}

int SimScannerGetLastControl(int index, uint8_t out[4]) {
    if (!out) return 3;
    try {
        int rc = simscanner::WithDevice(
            index,
            [](simscanner::Device& dev, void* ctx) {
                std::memcpy(ctx, dev.state.lastControl, 4);
                return 0;
            },
            out);
        return rc == -1 ? 5 : rc;
    } catch (...) {
        return 3;
    }
}

int SimScannerGetEndorser(int index, uint8_t out[8]) {
    if (!out) return 3;
    try {
        int rc = simscanner::WithDevice(
            index,
            [](simscanner::Device& dev, void* ctx) {
                std::memcpy(ctx, dev.state.endorser, sizeof dev.state.endorser);
                return 0;
            },
            out);
        return rc == -1 ? 5 : rc;
    } catch (...) {
        return 3;
    }
}

int SimScannerGetMemory(int index, int which, uint32_t offset, uint8_t* out, uint32_t length) {
    static constexpr uint32_t kSizes[] = {simscanner::kEepromSize, simscanner::kEepromSize, simscanner::kH3tSize,
                                          simscanner::kDeviceBlockSize, simscanner::kPanelBlockMax,
                                          simscanner::kPanelBlockMax, simscanner::kLutSize};
    if (which < 0 || which >= int(std::size(kSizes))) return 3;
    const uint32_t size = kSizes[which];
    if (!out || offset > size || length > size - offset) return 3;
    struct Query {
        int which;
        uint32_t offset, length;
        uint8_t* out;
    } query{which, offset, length, out};
    try {
        int rc = simscanner::WithDevice(
            index,
            [](simscanner::Device& dev, void* ctx) {
                auto* q = static_cast<Query*>(ctx);
                const uint8_t* const memories[] = {dev.state.eeprom,      dev.committedEeprom,
                                                   dev.state.h3t,         dev.state.deviceBlock,
                                                   dev.state.xqpSettings, dev.state.qmfsPattern,
                                                   dev.state.lut};
                const uint8_t* memory = memories[q->which];
                std::memcpy(q->out, memory + q->offset, q->length);
                return 0;
            },
            &query);
        return rc == -1 ? 5 : rc;
    } catch (...) {
        return 3;
    }
}

uint32_t SimScannerImageReadsBegun(void) { return simscanner::ImageReadsBegun(); }

int SimScannerGetCommandLog(int index, SimScannerLoggedCommand* out, uint32_t maxEntries, uint32_t* count,
                            int clear) {
    if (!count) return 3;
    *count = 0;
    if (maxEntries > 0 && !out) return 3;
    static_assert(sizeof(SimScannerLoggedCommand) == sizeof(simscanner::LoggedCommand));
    try {
        struct Query {
            SimScannerLoggedCommand* out;
            uint32_t max;
            uint32_t* count;
            int clear;
        } q{out, maxEntries, count, clear};
        int rc = simscanner::WithDevice(
            index,
            [](simscanner::Device& dev, void* ctx) {
                auto& q = *static_cast<Query*>(ctx);
                std::vector<simscanner::LoggedCommand>& log = dev.session->log;
                const uint32_t n = static_cast<uint32_t>(std::min<size_t>(log.size(), q.max));
                for (uint32_t i = 0; i < n; ++i) {
                    const simscanner::LoggedCommand& e = log[i];
                    SimScannerLoggedCommand& o = q.out[i];
                    std::memcpy(o.cdb, e.cdb, sizeof o.cdb);
                    o.cdbLength = e.cdbLength;
                    o.status = e.status;
                    o.pad[0] = o.pad[1] = 0;
                    o.transferred = e.transferred;
                }
                *q.count = n;
                if (q.clear) log.clear();
                return 0;
            },
            &q);
        return rc == -1 ? 5 : rc;
    } catch (...) {
        return 3;
    }
}

int SimScannerOpen(int index) {
    try {
        const int rc = WithDevice(
            index,
            [](Device& dev, void*) {
                RefillHopperAtOpen(dev);
                return 0;
            },
            nullptr);
        return rc == -1 ? 5 : rc;
    } catch (...) {
        return 1;
    }
}

int SimScannerControl(int index, const char* command) {
    if (!command) return 3;
    try {
        ControlContext ctx{command};
        int rc = WithDevice(index, ControlOnDevice, &ctx);
        return rc == -1 ? 5 : rc;
    } catch (...) {
        return 3;
    }
}

}  // extern "C"
