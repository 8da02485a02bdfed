// The device setting and status exports: MODE SELECT pages, pattern, tone
// and endorser downloads, power control, hardware status, paper size,
// buttons and the imprinter description. Most frame one operation of the
// scanner object: null handle 267, command mutex, the operation, and the
// ScError of its failed command.
#include "modelsupport/tamorcap/frame/FramedOperation.h"
#include "modelsupport/tamorcap/frame/DeviceStatus.h"

#include <cstring>

#include "modelsupport/tamorcap/caps/ScannerTable.h"
#include "modelsupport/tamorcap/frame/LibrarySettings.h"
#include "modelsupport/tamorcap/frame/ScExports.h"
#include "modelsupport/tamorcap/frame/Session.h"
#include "modelsupport/tamorcap/scanif/ReadPathForms.h"
#include "modelsupport/tamorcap/scanner/ScanFunc.h"
#include "modelsupport/tamorcap/scanner/ScanFuncForms.h"
#include "modelsupport/tamorcap/transport/Aspi32.h"
#include "modelsupport/tamorcap/transport/CommandTrace.h"

namespace tamorcap {
namespace {

// Position numbers of this file's trace events.
enum : DWORD {
    kPosMemorySizeFailed = 20,
};

void Sleep(CScanFunc* s, WORD ms) {
    if (s->Transport() != nullptr) {
        s->Transport()->Sleep(ms);
    }
}

}  // namespace

bool ReadVendorPage(CScanFunc* scanner, WORD length, BYTE* page) {
    std::memset(page, 0, length);
    if (length < kVendorPageMinimum || length > kVendorPageMaximum ||
        !scanner->Inquiry(1, 0xF0, length, page)) {
        return false;
    }
    // The device says how much of the page it has: byte 4 + 5 bytes. A
    // page shorter than what was asked is not read past its end.
    return page[1] == 0xF0 && static_cast<DWORD>(page[4]) + 5 >= length;
}

DWORD MemorySizeLocked(CScanFunc* scanner) {
    BYTE page[100];
    std::memset(page, 0, sizeof page);
    if (!scanner->Inquiry(1, 0xF0, sizeof page, page)) {
        TraceCallEvent(&g_EvtTrace, GetScErrorOfLastCommand(scanner), kTraceModuleExports, kPosMemorySizeFailed);
        return 0;
    }
    if (page[1] != 0xF0 || page[4] < 95) {
        return 0xFFFFFFFF;
    }
    return static_cast<DWORD>(page[34]) * 16 + (page[35] >> 4);
}

DWORD CheckIpc3Locked(CScanFunc* scanner) {
    BYTE page[100];
    if (!ReadVendorPage(scanner, sizeof page, page)) {
        return 0;
    }
    return page[89] & 0x20;
}

}  // namespace tamorcap

using namespace tamorcap;

// ---- MODE SELECT family ----

WORD SC_ModeSelectAutoSizeDetect(SC_HANDLE h, int b1, int b2, int b3, int b4, int b5, int b6, int b7, int b8, int b9,
                                 int b10, int b11, int b12) {
    const int b[12] = {b1, b2, b3, b4, b5, b6, b7, b8, b9, b10, b11, b12};
    const WORD r = Framed(h, [&](CScanFunc& s) { return s.ModeSelectAutoSizeDetect(b); });
    if (h != nullptr) {
        NoteAutoSizeDetect(b);
    }
    return r;
}
WORD SC_ModeSelectPrePick(SC_HANDLE h, int value) {
    return Framed(h, [&](CScanFunc& s) { return s.ModeSelectPrePick(static_cast<BYTE>(value)); });
}
WORD SC_ModeSelectAutoDeskew(SC_HANDLE h, int a1, int a2, int a3, int a4, int a5, int a6, int a7, int a8) {
    const int a[8] = {a1, a2, a3, a4, a5, a6, a7, a8};
    return Framed(h, [&](CScanFunc& s) { return s.ModeSelectAutoDeskew(a); });
}
WORD SC_ModeSelectJobSeparation(SC_HANDLE h, int flag) {
    return Framed(h, [&](CScanFunc& s) { return s.ModeSelectJobSeparation(flag); });
}
WORD SC_ModeSelectPageGuideColor(SC_HANDLE h, int value) {
    return Framed(h, [&](CScanFunc& s) { return s.ModeSelectPageGuideColor(static_cast<BYTE>(value)); });
}
WORD SC_ModeSelectDoubleFeed(SC_HANDLE h, int a, int b, int c) {
    return Framed(h, [&](CScanFunc& s) {
        return s.ModeSelectDoubleFeed(static_cast<BYTE>(a), static_cast<BYTE>(b), static_cast<BYTE>(c));
    });
}
WORD SC_ModeSelectDropOutColor(SC_HANDLE h, const DWORD* words) {
    return Framed(h, [&](CScanFunc& s) { return words != nullptr && s.ModeSelectDropOutColor(words); });
}
WORD SC_ModeSelectBufferRead(SC_HANDLE h, int flag, int value, int byte7, int byte10) {
    return Framed(h, [&](CScanFunc& s) {
        return s.ModeSelectBufferRead(flag, static_cast<WORD>(value), static_cast<BYTE>(byte7),
                                      static_cast<BYTE>(byte10));
    });
}
WORD SC_ModeSelectLampTimer(SC_HANDLE h, int value) {
    return Framed(h, [&](CScanFunc& s) { return s.ModeSelectLampTimer(static_cast<BYTE>(value)); });
}
WORD SC_ModeSelectDataStatistic(SC_HANDLE h, const void* record) {
    return Framed(h, [&](CScanFunc& s) {
        return record != nullptr && s.ModeSelectDataStatistic(static_cast<const DataStatisticRecord*>(record));
    });
}
WORD SC_ModeSelectSleepMode(SC_HANDLE h, int value) {
    return Framed(h, [&](CScanFunc& s) { return s.ModeSelectSleepMode(static_cast<BYTE>(value)); });
}
WORD SC_ModeSelectInterlaceRead(SC_HANDLE h, int mode, int value) {
    const BYTE modeByte = InterlaceModeByte(mode);
    const WORD r = Framed(h, [&](CScanFunc& s) { return s.ModeSelectInterlaceRead(modeByte, value); });
    NoteInterlaceRead(modeByte, r == sc::kOk);
    return r;
}
WORD SC_ModeSelectSynchronousEjection(SC_HANDLE h, int byte10, int value, int byte7) {
    return Framed(h, [&](CScanFunc& s) {
        return s.ModeSelectSynchronousEjection(static_cast<BYTE>(byte10), static_cast<WORD>(value),
                                               static_cast<BYTE>(byte7));
    });
}
WORD SC_ModeSelectHighQualityPrint(SC_HANDLE h, int byte10, int value, int byte7, int kind) {
    return Framed(h, [&](CScanFunc& s) {
        return s.ModeSelectHighQualityPrint(static_cast<BYTE>(byte10), static_cast<WORD>(value),
                                            static_cast<BYTE>(byte7), kind);
    });
}
WORD SC_ModeSelectDrvFuncConfirm(SC_HANDLE h, int value) {
    return Framed(h, [&](CScanFunc& s) { return s.ModeSelectDrvFuncConfirm(static_cast<BYTE>(value)); });
}
WORD SC_ModeSelectPowerControl(SC_HANDLE h, int flag) {
    return Framed(h, [&](CScanFunc& s) { return s.ModeSelectPowerControl(flag); });
}

// ---- downloads and settings ----

WORD SC_SendDitherPattern(SC_HANDLE h, int number, const void* pattern, int length) {
    return Framed(h, [&](CScanFunc& s) {
        return pattern != nullptr && length > 0 &&
               s.SendDitherPattern(static_cast<BYTE>(number), static_cast<DWORD>(length), pattern);
    });
}
WORD SC_SendGammaPattern(SC_HANDLE h, int number, const void* pattern, int length) {
    return Framed(h, [&](CScanFunc& s) {
        return pattern != nullptr && length > 0 &&
               s.SendGammaPattern(static_cast<BYTE>(number), static_cast<DWORD>(length), pattern);
    });
}
WORD SC_SendEndorserPattern(SC_HANDLE h, int number, int length, const void* pattern) {
    return Framed(h, [&](CScanFunc& s) {
        return pattern != nullptr && length > 0 &&
               s.SendEndorserPattern(static_cast<BYTE>(number), static_cast<DWORD>(length), pattern);
    });
}
WORD SC_SetEndorser(SC_HANDLE h, const void* record) {
    return Framed(h, [&](CScanFunc& s) { return s.SetEndorser(static_cast<const BYTE*>(record)); });
}
WORD SC_SendPowerControl(SC_HANDLE h, int flag) {
    return Framed(h, [&](CScanFunc& s) { return s.SendPowerControl(flag); });
}

WORD SC_SendOverScanSize(SC_HANDLE h, int enable, int v1, int v2, int v3, int v4) {
    const bool on = static_cast<int16_t>(enable) != 0;
    return Framed(h, [&](CScanFunc& s) {
        // The second command is sent only when the first succeeded.
        return s.SendOverScanSize(on ? static_cast<WORD>(v1) : 0, on ? static_cast<WORD>(v2) : 0) &&
               s.SendOverScanSize2(on ? static_cast<WORD>(v3) : 0, on ? static_cast<WORD>(v4) : 0);
    });
}

WORD SC_SendLUT(SC_HANDLE h, int variant, const void* table, BYTE value) {
    return Framed(h, [&](CScanFunc& s) {
        const auto* t = static_cast<const BYTE*>(table);
        if ((variant != 0) && (CurrentModel()->MultiImageOption & 0x1) != 0) {
            return s.SendLut2(t, 8, value, 1);
        }
        return s.SendLut(t, 8, value);
    });
}

WORD SC_SetFirstReadDate(SC_HANDLE h, const void* date, int length) {
    if (h == nullptr) {
        return sc::kCommunication;
    }
    CScanFunc* s = AsScanFunc(h);
    if (const ScError wait = WaitScMutex(); wait != sc::kOk) {
        return wait;
    }
    // Models without the long form take the 20-byte block.
    const WORD sent = CurrentModelHasFunction(0x80000021) ? static_cast<WORD>(length) : 20;
    const BOOL ok = date != nullptr && sent >= kDiagNameLength && s->SetFirstReadDate(date, sent);
    ReleaseScMutex();
    return ok ? sc::kOk : FailureOf(s);
}

// ---- status and control ----

WORD SC_GetHardwareStatus(SC_HANDLE h, int length, void* buffer) {
    return Framed(h, [&](CScanFunc& s) {
        return buffer != nullptr && s.GetHardwareStatus(static_cast<WORD>(length), buffer);
    });
}
WORD SC_GetHardwareStatus2(SC_HANDLE h, int length, void* buffer) {
    return Framed(h, [&](CScanFunc& s) {
        return buffer != nullptr && s.GetHardwareStatus2(static_cast<WORD>(length), buffer);
    });
}
WORD SC_GetHardwareStatus3(SC_HANDLE h, int length, void* buffer) {
    return Framed(h, [&](CScanFunc& s) {
        return buffer != nullptr && s.GetHardwareStatus3(static_cast<WORD>(length), buffer);
    });
}

WORD SC_ReadPaperSize(SC_HANDLE h, DWORD* a, DWORD* b, DWORD* c, int back) {
    return Framed(h, [&](CScanFunc& s) {
        DWORD x = 0, y = 0, z = 0;
        const BOOL ok = s.ReadPaperSize(&x, &y, &z, back);
        if (a != nullptr) *a = x;
        if (b != nullptr) *b = y;
        if (c != nullptr) *c = z;
        return ok;
    });
}

WORD SC_ObjectPosition(SC_HANDLE h, int action) {
    return Framed(h, [&](CScanFunc& s) {
        return s.ObjectPosition(action != 0 ? 1 : 0, 0, static_cast<DWORD>(Settings().objPosTimeout));
    });
}

WORD SC_ResetDevice(SC_HANDLE h) {
    return Framed(h, [&](CScanFunc& s) { return s.ResetDevice(); });
}

// The data byte is the function's value (6 or 7 for the power mode, 0 or 1
// for the feeder, 12 ...): the device reads it where the second form puts
// its value, so it is sent there rather than dropped.
WORD SC_ScannerControl(SC_HANDLE h, int function, const void* data) {
    return Framed(h, [&](CScanFunc& s) {
        if (data == nullptr) return s.ScannerControl(0, static_cast<BYTE>(function));
        return s.ScannerControlValue(1, static_cast<BYTE>(function), *static_cast<const BYTE*>(data));
    });
}

WORD SC_ScannerControl2(SC_HANDLE h, int function, int data, int) {
    return Framed(h, [&](CScanFunc& s) {
        return s.ScannerControl2(1, static_cast<BYTE>(function), static_cast<BYTE>(data));
    });
}

WORD SC_CertifyControlF2(SC_HANDLE h, int function, int) {
    const WORD result = Framed(h, [&](CScanFunc& s) { return s.CertifyControlF2(1, static_cast<BYTE>(function)); });
    return result == sc::kCommunication ? sc::kNotReadyAnomaly : result;
}

// Up to ten TEST UNIT READY tries back to back (the command itself waits
// while the device is busy). 0 as soon as one succeeds, 14 when none did.
WORD SC_TestUnitReady(SC_HANDLE h) {
    if (h == nullptr) {
        return sc::kCommunication;
    }
    CScanFunc* s = AsScanFunc(h);
    if (const ScError wait = WaitScMutex(); wait != sc::kOk) {
        return wait;
    }
    WORD result = sc::kNotReady;
    for (int attempt = 0; attempt < 10; ++attempt) {
        BOOL ready = 0;
        if (s->TestUnitReady(&ready)) {
            result = sc::kOk;
            break;
        }
    }
    ReleaseScMutex();
    return result;
}

// Polls the motors until they stop (at most 600 rounds, 100 ms apart), then
// ejects the sheet; the eject is sent also when the poll failed or timed out.
WORD SC_CheckPaperJam(SC_HANDLE h) {
    if (h == nullptr) {
        return sc::kCommunication;
    }
    CScanFunc* s = AsScanFunc(h);
    if (const ScError wait = WaitScMutex(); wait != sc::kOk) {
        return wait;
    }
    WORD result = sc::kOk;
    for (int round = 0; PaperJamPollsMotor() && round < 600; ++round) {
        BYTE answer[2] = {0xFF, 0xFF};
        if (!s->Diagnostic("GET MOTOR INFO  ", nullptr, 0, answer, sizeof answer)) {
            result = FailureOf(s);
            break;
        }
        if (answer[0] == 0 && answer[1] == 0) {
            break;
        }
        Sleep(s, 100);
    }
    if (!s->ObjectPosition(0, 0, 0)) {
        result = FailureOf(s);
    }
    ReleaseScMutex();
    return result;
}

WORD SC_HardwareCheck(SC_HANDLE h, int which) {
    if (h == nullptr) {
        return sc::kCommunication;
    }
    CScanFunc* s = AsScanFunc(h);
    if (const ScError wait = WaitScMutex(); wait != sc::kOk) {
        return wait;
    }
    BYTE status[10] = {};
    WORD result = sc::kOk;
    if (!s->GetHardwareStatusLen(sizeof status, status)) {
        result = FailureOf(s);
    } else if (which == 0 && (status[3] & 0x80) != 0) {
        s->SetLastSense(0x03, 0x0380);  // medium error: no paper
        result = sc::kNoPaper;
    } else if (which == 1 && (status[3] & 0x20) != 0) {
        s->SetLastSense(0x03, 0x0280);  // medium error: feeder open
        result = sc::kAdfOpen;
    }
    ReleaseScMutex();
    return result;
}

DWORD SC_GetMemorySize(SC_HANDLE h) {
    if (h == nullptr) {
        return 0;
    }
    if (WaitScMutex() != sc::kOk) {
        return 0;
    }
    const DWORD size = MemorySizeLocked(AsScanFunc(h));
    ReleaseScMutex();
    return size;
}

DWORD SC_CheckIPC3(SC_HANDLE h) {
    if (h == nullptr || WaitScMutex() != sc::kOk) {
        return 0;
    }
    const DWORD fitted = CheckIpc3Locked(AsScanFunc(h));
    ReleaseScMutex();
    return fitted;
}

DWORD SC_SupportEndoCounterType(SC_HANDLE h) {
    if (h == nullptr || WaitScMutex() != sc::kOk) {
        return 0;
    }
    BYTE page[100];
    const bool read = ReadVendorPage(AsScanFunc(h), sizeof page, page);
    ReleaseScMutex();
    if (!read) {
        return 0;
    }
    DWORD kinds = 0;
    const BYTE b92 = page[92], b93 = page[93], b99 = page[99];
    if ((b99 & 0x10) != 0) {
        kinds = (b99 & 0x01) != 0 ? 0x8004 : 0;
        switch (CurrentModel()->FamilyCode) {
        case 17:
            if ((b99 & 0x03) != 0) kinds |= 0x8004;
            break;
        case 15:
            if ((b99 & 0x02) != 0) kinds |= 0x8004;
            break;
        default:
            if ((b99 & 0x02) != 0) kinds |= 0x0480;
            break;
        }
        if ((b99 & 0x04) != 0) kinds |= 0x0480;
        if ((b99 & 0x08) != 0) kinds |= 0x0480;
        return kinds;
    }
    if ((b92 & 0x80) != 0) {
        const BYTE type = b93 & 0x03;
        kinds = (type == 1 || type == 2) ? 0x8002 : 0x8001;
    }
    if ((b93 & 0x80) != 0) {
        const BYTE type = b93 & 0x0C;
        kinds |= 0x0080 | ((type == 4 || type == 8) ? 0x0200 : 0x0100);
    }
    return kinds;
}

// The button state. Buffer byte 3 bit 7: no paper loaded; byte 4 bit 0x01
// and bit 0x04: the two buttons; byte 5: the function number of the first.
WORD SC_GetButtonStatus(SC_HANDLE h, int, void* buffer) {
    if (h == nullptr) {
        return sc::kCommunication;
    }
    if (buffer == nullptr) {
        return sc::kCommunication;
    }
    CScanFunc* s = AsScanFunc(h);
    if (const ScError wait = WaitScMutex(); wait != sc::kOk) {
        return wait;
    }
    auto* out = static_cast<BYTE*>(buffer);
    out[3] = 0x80;
    BYTE record[8] = {};
    if (!ReadButtonRecord(s, record)) {
        const ScError code = FailureOf(s);
        ReleaseScMutex();
        return code;
    }
    BYTE paper = 0;
    if (s->Command08(&paper)) {
        out[3] = paper == 1 ? static_cast<BYTE>(out[3] & 0x7F) : static_cast<BYTE>(out[3] | 0x80);
    }
    auto apply = [&](BYTE state) {
        if (state == 3) {
            out[4] |= 0x01;
            out[5] = record[6] & 0x0F;
        } else if (state == 2) {
            out[4] |= 0x04;
        }
    };
    if (record[0] == 0x81) {
        apply(record[1]);
    } else if (record[0] == 0x82) {
        apply(record[1]);
        apply(record[2]);
    }
    ReleaseScMutex();
    return sc::kOk;
}

namespace tamorcap {

bool ReadButtonRecord(CScanFunc* scanner, BYTE record[8]) {
    std::memset(record, 0, 8);
    if (CurrentModelHasFunction(0x80000039)) {
        // The vendor read of the escape interface: data type 0xA1, qualifier 0x0A0D.
        DWORD residue = 0;
        return scanner->Read(0xA1, 0x0A0D, 8, record, 0, &residue, 0) != 0;
    }
    // The operation-layer step of the connection: the device's two words.
    int words[2] = {};
    if (!scanner->Reserved44(words)) {
        return false;
    }
    std::memcpy(record, words, 8);
    return true;
}

}  // namespace tamorcap
