// The start of the next sheet: the read pixel type, the device mode selects
// once per batch, the window, the downloads, the wait for the next sheet,
// the unit reservation and the begin-scan command, in that order.
#include "vazazu/scanctl/scan/DeviceScanStart.h"

#include "modelsupport/tamorcap/command/Scanner.h"
#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/core/PendingParts.h"
#include "vazazu/scanctl/devices/DeviceMutex.h"
#include "vazazu/scanctl/params/CarrierSheet.h"
#include "vazazu/scanctl/params/FeatureQueries.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/OutputMode.h"
#include "vazazu/scanctl/params/OutputModeSettings.h"
#include "vazazu/scanctl/params/ScanWindow.h"
#include "vazazu/scanctl/params/SharedQueries.h"
#include "vazazu/scanctl/params/SystemChecks.h"
#include "vazazu/scanctl/params/WindowDescriptor.h"
#include "vazazu/scanctl/scan/CompressionWindows.h"
#include "vazazu/scanctl/scan/DeviceErrorReport.h"
#include "vazazu/scanctl/scan/ImprinterRoutines.h"
#include "vazazu/scanctl/scan/JobControl.h"
#include "vazazu/scanctl/scan/ModeSelectValues.h"
#include "vazazu/scanctl/scan/PaperWait.h"
#include "vazazu/scanctl/scan/PatternDownloads.h"
#include "vazazu/scanctl/scan/ScanState.h"
#include "vazazu/scanctl/settings/ModuleSettings.h"
#include "vazazu/scanctl/settings/SettingsLocations.h"
#include "vazazu/scanctl/transfer/ReadAhead.h"
#include "vazazu/scanctl/transfer/TransferSession.h"

#include "platform/base/Time.h"
#include "platform/twain/TwainCapabilities.h"
#include "platform/base/ByteOrder.h"

#include <cstring>

// The record is built on the first call and lives as long as the process, so the window records,
// BatchState and DeviceInfoRead that one start leaves are what the next start finds. Take it by
// reference, because changes to a copy would be lost.
ScanStartState& ScanStart() {
    static ScanStartState state;
    return state;
}

namespace {

using plat::Get32;
using plat::Put32;

// This code goes to the report, while the start itself returns 294 for the same page, so a caller
// does not see 4038 as the status.
constexpr WORD kStatusColourPageTooLarge = 4038;
constexpr WORD kDeviceScanStartNoPaper = 273;
constexpr int kAnswerRetry = 4;
constexpr int kAnswerCancel = 2;
// Stored in a 32-bit answer this is 65535, not -1, and it equals neither the retry nor the cancel
// answer.
constexpr int kAnswerNone = 0xFFFF;

// Offsets in a window record (8-byte header, then the descriptor).
constexpr size_t kDesc = kWindowRecordHeader;
constexpr size_t kWindowId = kDesc + 0;
constexpr size_t kXResolution = kDesc + 2;
constexpr size_t kWindowLength = kDesc + 18;
constexpr size_t kBitsPerPixel = kDesc + 26;
constexpr size_t kDocumentSource = kDesc + 126;

// Bits count from 0, so Bit(control, 3) tests 0x8 and Bit(control, 8) tests 0x100.
bool Bit(DWORD word, int bit) { return ((word >> bit) & 1) != 0; }
bool Lists(DWORD id) { return IsModelCapabilityBit(id); }
const ScannerTableEntry& DeviceScanStartM() { return CurrentModelRecord; }

// Reports a status with the start's display arguments.
WORD DeviceScanStartReport(WORD status, int displayA, int displayB) {
    // displayA travels as the report's kind and displayB as its end-of-batch flag. The report may
    // answer with a refined code, but the callers here drop it and go on with the raw status.
    return ShowDeviceError(status, CurrentDeviceName.c_str(), static_cast<WORD>(displayA),
                           static_cast<WORD>(displayB), WorkingParam.OutErrorMsg);
}
// This is the answer the latest report left, so it must be read after the report it belongs to and
// before another one is made.
int DeviceScanStartAnswer() { return ErrorReportMemory().lastAnswer; }

// A page of the sheet is started: the bookkeeping the transfer reads.
void CountStartedPage() {
    // The first page clears the flag instead of counting, so PageCounter runs one behind the pages
    // started: with the flag set, three pages move the counter by two.
    ScanStartState& st = ScanStart();
    if (st.FirstPageFlag) {
        st.FirstPageFlag = 0;
    } else {
        ++ScanState().PageCounter;
    }
    st.PageStarted = 1;
}

// The device object's reserved-unit state: the support library's scanner
// object answers it (set by SC_Lock, cleared by SC_Unlock). The object's
// type information lives in the support library, so the sanitizer's type
// check of the call is left out.
__attribute__((no_sanitize("vptr"))) bool UnitReserved(void* device) { return device != nullptr && static_cast<CScanner*>(device)->IsReserved() != 0; }

// The batch is short enough for the pre-pick switch of the last sheet.
bool IsShortBatch(LONG imagesToGo, WORD sizeKind) {
    // In cache mode 2 the limit grows with the images one sheet can give. With sizeKind 4 n is 2,
    // a split image makes it 4, an output mode from 3 to 18 makes it 8, and duplex then accepts up
    // to 16 images to go. In other modes the limit is one image, or exactly two as well for
    // duplex.
    const bool duplex = IsDuplexSelected();
    if (GetCacheMode() == 2) {
        LONG n = (IsAutoSizeSkewKind1468() || IsFixedFeatureActive() || sizeKind == 4) ? 2 : 1;
        // The RAM-cache object's size words are not kept by the transfer
        // side yet; the object counts as absent.
        if (IsSplitImageAvailable(0)) n *= 2;
        // The mask drops the two top flag bits, so that the range test sees the plain mode number.
        const WORD mode = GetImageOutputMode() & 0x3FFF;
        if (mode >= 3 && mode <= 18) n *= 2;
        return imagesToGo <= n || (duplex && imagesToGo <= 2 * n);
    }
    return imagesToGo == 1 || (duplex && imagesToGo == 2);
}

// A start that failed for good ends the application's pending transfers. The
// read-ahead's start is for a sheet ahead of the transfers: the pages it read
// before are still the application's, and the failure reaches it in the end
// record after them.
void EndPendingTransfers(int callerKind) {
    if (callerKind != 2) RemainingTransferCount = 0;
}

}  // namespace

namespace {
WORD StartDeviceScanOnce(int callerKind, int displayA, int displayB, int startKind, LONG imagesToGo);
}  // namespace

// Runs the start and repeats it at most once. A 369 that is still there after the repeat, or that
// came without a stale pause, goes back to the caller.
WORD StartDeviceScan(int callerKind, int displayA, int displayB, int startKind, LONG imagesToGo) {
    WORD status = StartDeviceScanOnce(callerKind, displayA, displayB, startKind, imagesToGo);
    // The device answers a pause before the sheet it holds back (369). A
    // pause that an earlier batch sent and none of its sheets met is not
    // this batch's: the pause state it raised is taken back and the sheet
    // started again (the device goes on after answering it once).
    if (status == 369 && ScanState().StalePauseOnDevice != 0) {
        // Cleared before the second run, so one stale pause excuses one 369 and no more.
        ScanState().StalePauseOnDevice = 0;
        DWORD notPaused = 0;
        if (IsSupportDllBound()) supportlib::CAP_SetUpdatingData(0x8107, &notPaused);  // CAP_EXT_PAUSESTATE
        status = StartDeviceScanOnce(callerKind, displayA, displayB, startKind, imagesToGo);
    }
    // The device has now answered the pause, so it no longer counts as sent. This covers the 369
    // of either run.
    if (status == 369) ScanState().PauseSentToDevice = 0;
    return status;
}

namespace {

// One attempt at a start, steered by labels: restart1 repeats everything from the window
// preparation, restart2 repeats the steps of the single sheet, beginScan sends the command and
// release gives back a unit locked here. 0 and 8 mean the sheet was started, though 0 also comes
// back in cases that need no new sheet, and other values are failure codes.
WORD StartDeviceScanOnce(int callerKind, int displayA, int displayB, int startKind, LONG imagesToGo) {
    ScanStartState& st = ScanStart();
    ImageSlotParam& w = WorkingParam;
    // The cast keeps the low 16 bits, so a caller's 0xFFFF and -1 both mean prepare only: no wait
    // for a sheet and no begin-scan command.
    const bool prepareOnly = static_cast<int16_t>(startKind) == -1;
    const bool model38 = Lists(0x80000038);
    void* const dev = DeviceHandle;
    // Counts attempts, not sheets: starts that return early count too, and a start repeated after
    // a stale pause counts twice.
    ++ScanStartCount;

    // Read pixel type.
    WORD pixelType = ComputeReadPixelType();
    supportlib::SC_SetReadPixelType(dev, pixelType);
    // The device was already given the computed type. Raising the local value from 0 to 1 changes
    // just the kind asked for in the device information read further down.
    if (pixelType == 0 && w.SpeedPriorityRes == 2 && DeviceScanStartM().GrayForSpeedPriority != 0) pixelType = 1;

    if (callerKind != 2) {
        // The second half of a split image is already here, so the phase moves on and the device
        // is not asked for another sheet.
        if (IsSplitImageAvailable(0) && SplitHalfPending) {
            TransferPhase = 4;
            return 0;
        }
        // From phase 4 on the sheet is already under way. The one command still to send is the
        // begin scan that a start with startKind 1 leaves out at beginScan under the same
        // capability and cache mode; here startKind 0 sends it.
        if (!prepareOnly && TransferPhase >= 4) {
            if (IsAdfSource() && startKind == 0 && Lists(0x80000015) && GetCacheMode() == 0) {
                const WORD r = supportlib::SC_BeginScan(dev, IsDuplexOrCarrierSheet() ? 1 : 0, 0, 0);
                if (r != 0 && r != 8) {
                    DeviceScanStartReport(r, displayA, displayB);
                    RemainingTransferCount = 0;
                }
                return r;
            }
            return 0;
        }
    }

    // These locals stand ahead of the labels because C++ forbids a goto that jumps forward past an
    // initialised local of the same scope. They also keep their values over the jumps back, which
    // lockedHere and separatorMet rely on.
    WORD status = 0;
    bool lockedHere = false;
    WORD sizeKind = 0;
    InterlaceChoice interlace;
    // The sheet start tells the transfer side whether the sheet it starts
    // comes with a job separator: the load answered a separator sheet in one
    // of this start's waits (the sheet itself, or the one fed after it was
    // taken out).
    bool separatorMet = false;
    // The captures are references: a displayB set to 0 after one wait is what the next wait
    // passes, and a separator met in an earlier wait still sets SeparatorDetected after a later
    // wait that met none.
    const auto waitForSheet = [&]() {
        const WORD r = WaitJobControl(static_cast<WORD>(displayA), static_cast<WORD>(displayB));
        if (Job().SeparatorLoaded) separatorMet = true;
        SeparatorDetected = separatorMet ? 1 : 0;
        return r;
    };

restart1:
    // The unit is still reserved from an earlier start, so the windows and modes are taken as set
    // and the begin-scan command follows directly.
    if (model38 && !prepareOnly && UnitReserved(dev)) goto beginScan;

    // The back of a duplex sheet came in with its front, so this start counts the page and sends
    // nothing. The flag must be cleared here, or the next start would take a new sheet for another
    // back side.
    if (ScanState().PendingBackSide) {
        ScanState().PendingBackSide = 0;
        st.ReadPosition = 0xFFFF;
        TransferPhase = 4;
        CountStartedPage();
        return 0;
    }

    // Taken from the front window before the compression step below gets the records. The choice
    // later decides the job-separation, buffer-read and interlace selects.
    interlace = ComputeInterlaceChoice(st.FrontWindow[kBitsPerPixel], st.FrontWindow[kWindowCompressionTypeByte],
                                       Get32(st.FrontWindow + kWindowLength));
    st.ReadPosition = 0xFFFF;

    // A colour page must fit 128 MiB at the widths the model rounds to.
    if (DeviceScanStartM().ImageProcessingMode == 4 && w.ImageComposition >= 5 && w.ImageComposition <= 7) {
        ReadParamRecord window{};
        ComputeScanWindow(&window, 0);
        // The window in device pixels, its width rounded up to the model's buffer width.
        const DWORD pixels = window.PixelsPerLine;
        const uint64_t width = pixels <= 2048 ? 2048 : pixels <= 4096 ? 4096 : 8192;
        // The product is taken in 64 bits, so it cannot wrap before the comparison. A window 5000
        // pixels wide counts as 8192, which is 24576 bytes a line in colour: 5461 lines pass and
        // 5462 are refused.
        if (width * window.Lines * 3 > 0x8000000ull) {
            DeviceScanStartReport(kStatusColourPageTooLarge, displayA, displayB);
            return 294;
        }
    }

    {
        // The front compression is read again by the downloads (JPEG tables).
        WORD compression = 0, quality = 0;
        GetFrontCompression(&compression, &quality, 1);

        // The value is chosen first, handed by address to the compression step, which can change
        // it, and sent to the device last. Keep that order.
        DWORD reverse = 0;
        SelectReadReverseParam(&reverse);
        ApplyCompressionToWindows(&reverse, st.FrontWindow, st.BackWindow);
        supportlib::SC_SetReadReverse(dev, static_cast<int>(reverse));
    }
    if (IsDuplexOrCarrierSheet()) supportlib::SC_SetWasteReadMode(dev, w.WasteMode);

    if (DeviceScanStartM().HardwareRotationKind == 1 && WorkingParamEx.HardwareRotation != 0 && w.Rotation != 0) {
        // Rotation 1 stays 1, while 2 becomes 3 and 3 becomes 2. The bits are ORed in, so what the
        // byte already holds stays.
        st.FrontWindow[kDesc + 45] |= static_cast<BYTE>(w.Rotation == 2 ? 3 : w.Rotation == 3 ? 2 : (w.Rotation & 3));
    }

    sizeKind = GetAutoSizeSkewKind(w);
    // BatchState turns from 1 to 2 after the first sheet starts, which skips this block for the
    // following sheets. A retry through restart1 before that runs it again; one through restart2
    // does not.
    if (st.BatchState != 2 && st.BatchState != 3) {
        // Device mode selects, once per batch; a failing one ends the start.
        auto tested = [&](WORD r) {
            // Reports the result, success included, and hands the same value back, so the caller
            // gets the device's code and not the refined one.
            DeviceScanStartReport(r, displayA, displayB);
            return r;
        };
        const DWORD control = DeviceScanStartM().ControlFlags;
        const DWORD extra = DeviceScanStartM().ExtraFeatureFlags;
        if ((control & 0x30) != 0 && Bit(st.EnableOptionBits, 3) && st.EnableState == 0) {
            const WORD r = WaitDeviceReady();
            if (r != 0) {
                // Makes the next start that gets through read the device information again. Ready
                // result 3 becomes 272, any other failure 309, and neither is reported here.
                st.DeviceInfoRead = 0;
                return r == 3 ? 272 : 309;
            }
        }
        if (Bit(extra, 13)) SendDrvFuncConfirmModeSelect();
        if (Bit(extra, 0)) SendPrePickModeSelect();

        if (model38) {
            // Escape 13 is set to 1 just for the window computation and put back to 0 right after
            // it; keep the two calls paired around ComputeScanWindow.
            DWORD flag = 1;
            supportlib::SC_Escape(13, &flag, nullptr);
            ReadParamRecord window{};
            ComputeScanWindow(&window, 1);
            ReadSettingsBlock& rs = ReadSettings();
            // One line length serves all three pixel types, and escape 2 then hands the whole
            // block to the device.
            rs.ReadBufSizeMono = rs.ReadBufSizeGray = rs.ReadBufSizeColor = window.BytesPerLine;
            flag = 0;
            supportlib::SC_Escape(13, &flag, nullptr);
            supportlib::SC_Escape(2, &rs, dev);
            if (DeviceScanStartM().AutoDetectMask != 0 && IsAdfSource()) {
                // Without an overscan code both margins are 0. Otherwise each is a quarter of the
                // window's overscan: a width of 400 and a length of 200 give a = 100 and b = 50,
                // sent as 50, 100, 50, 100.
                const DWORD code = GetOverscanCode(0) & 0xFFFF;
                const int a = code ? static_cast<int>(window.OverscanWidth / 4) : 0;
                const int b = code ? static_cast<int>(window.OverscanLength / 4) : 0;
                if (WORD r = tested(supportlib::SC_SendOverScanSize(dev, static_cast<int>(code), b, a, b, a))) return r;
            }
        } else if (DeviceScanStartM().AutoDetectMask != 0) {
            if (WORD r = tested(SendAutoSizeDetectModeSelect())) return r;
        }

        const bool jobSepSupport = DeviceScanStartM().JobSeparationSupport != 0;
        // Family 12 gets this select after the pattern downloads instead, unless capability
        // 0x80000011 brings it here as well. For the other families reached by the second half, a
        // hardware cache choice of 1 on a scanner with memory leaves it out.
        if (((Lists(0x80000011) || DeviceScanStartM().FamilyCode == 9) && jobSepSupport) ||
            (DeviceScanStartM().FamilyCode != 12 && jobSepSupport && !(DeviceScanStartM().ScannerMemoryCapable != 0 && interlace.hardwareCache == 1))) {
            if (WORD r = tested(supportlib::SC_ModeSelectJobSeparation(dev, w.JobSeparation != 0 ? 1 : 0))) return r;
        }
        if (DeviceScanStartM().PageGuideSupport != 0) {
            if (WORD r = tested(SendPageGuideModeSelect())) return r;
        }
        if (DeviceScanStartM().ScannerMemoryCapable != 0) {
            // These two families get a direct buffer-read select first; the general one follows
            // for every model with scanner memory.
            if (DeviceScanStartM().FamilyCode == 3 || DeviceScanStartM().FamilyCode == 12) {
                if (WORD r = tested(supportlib::SC_ModeSelectBufferRead(dev, interlace.hardwareCache == 1 ? 1 : 0, 0,
                                                                        0xC0, 0)))
                    return r;
            }
            if (WORD r = tested(SendBufferReadModeSelect(interlace.hardwareCache))) return r;
        }
        if (Lists(0x80000033)) {
            // The length is sent as 0 while the check is off, so a length left in the settings
            // does not reach the device.
            DWORD record[2] = {w.MultifeedLengthEnable != 0 ? 1u : 0u,
                               w.MultifeedLengthEnable != 0 ? w.MultifeedLength : 0u};
            if (WORD r = tested(supportlib::SC_Escape(0x130A, record, dev))) return r;
        }
        if (DeviceScanStartM().DoubleFeedFamily != 0) {
            if (WORD r = tested(SendDoubleFeedModeSelect())) return r;
        }
        if (Bit(extra, 10)) {
            BYTE b = 0xA0;
            if (WORD r = tested(supportlib::SC_Escape(0x1304, &b, dev))) return r;
        }
        if (Bit(extra, 4)) {
            // The dropout family decides between the command and the software
            // dropout byte of the window records.
            const DropoutChoice drop = ComputeDropout();
            if (drop.send) {
                if (WORD r = tested(SendDropoutModeSelect())) return r;
            } else if (drop.descriptorByte) {
                st.FrontWindow[kDesc + 45] = drop.byte45;
                if (drop.backDescriptor) st.BackWindow[kDesc + 45] = drop.byte45;
            }
        }
        if (DeviceScanStartM().SleepModeSupport != 0) {
            if (WORD r = tested(supportlib::SC_ModeSelectSleepMode(dev, w.SleepTime))) return r;
        }
        int first = 0, second = 0;
        if (ComputeInterlacedRead(interlace, &first, &second)) {
            if (WORD r = tested(supportlib::SC_ModeSelectInterlaceRead(dev, first, second))) return r;
        }
        if (Lists(0x80000034)) {
            if (WORD r = tested(supportlib::SC_Escape(0x130B, &w.VerticalLineDetect, dev))) return r;
        }
        supportlib::SC_SetHwRotation(dev, ComputeHardwareRotation());

        // Paper size read from the device.
        if (sizeKind == 2 && IsAdfSource()) {
            // The size can be read just from a sheet that lies on the feeder, so the wait is done
            // here. The later wait leaves out sizeKind 2 for that reason.
            if (!prepareOnly) {
                status = waitForSheet();
                if (status != 0) goto release;
            }
            DWORD code = 0, x = 0, y = 0;
            status = supportlib::SC_ReadPaperSize(dev, &code, &x, &y, 0);
            if (status != 0) goto release;
            st.DetectedPaperSize = PaperSizeFromReadCode(code);
            const WORD mode = GetImageOutputMode();
            // The detected size changes what the settings derive from, so they are worked out
            // again: a flagged mode or mode 0 reloads the edited slot, while a plain mode such as
            // 3 applies the output mode's settings.
            if ((mode & (kOutputModeFlag8000 | kOutputModeFlag4000)) != 0 || mode == 0) {
                ReloadEditedSlot();
            } else {
                ApplyOutputModeSettings();
            }
        }
        status = DownloadCustomDropoutPatterns(static_cast<WORD>(st.BatchState));
        if (status != 0) goto release;
        if (dev != nullptr) {
            // Stays 0 unless the escape fills it in, and the command mutex is released just when
            // it does.
            DWORD give = 0;
            supportlib::SC_Escape(19, &give, dev);
            if (give != 0) ReleaseCommandMutex(0);
        }
        st.EndorserCounterType = supportlib::SC_SupportEndoCounterType(dev);
        Imprinter().ModeWord = static_cast<WORD>(st.EndorserCounterType);
    }

    // Pre-pick off for the last sheets of a short batch.
    if (imagesToGo >= 1 && Bit(DeviceScanStartM().CapabilityWord2, 10) && w.EnablePrePick <= 1 && IsShortBatch(imagesToGo, sizeKind))
        supportlib::SC_ModeSelectPrePick(dev, 0x80);

    if (DeviceScanStartM().ImprinterSupport != 0) {
        ImprinterWords& imp = Imprinter();
        if (imp.Counter != 0) {
            // Counts down once per start. A retry through restart2 enters below this block and
            // does not count the sheet again.
            --imp.Counter;
            if (IsSupportDllBound()) supportlib::CAP_SetUpdatingData(CAP_PRINTERINDEX, &imp.Counter);
        }
        if (imp.RefreshCount != 0 && w.SynchronousEjection != 2) {
            status = SendImprinterPattern();
            DeviceScanStartReport(status, displayA, displayB);
            if (status != 0) goto release;
            status = SetImprinterFromSettings();
            DeviceScanStartReport(status, displayA, displayB);
            if (status != 0) goto release;
            // With Counter still running, 3 becomes 2, but 1 stays 1, so the pattern is sent again
            // for each sheet. Once Counter is 0 the second line takes one more: 2 goes to 1 and
            // then to 0, which ends the resending.
            if (imp.RefreshCount >= 2) --imp.RefreshCount;
            if (imp.Counter == 0 && imp.RefreshCount != 0) --imp.RefreshCount;
        }
    }

// A retry that enters here keeps the mode selects and the prepared windows, and repeats the source
// choice, the paper check, the window, the downloads and the wait.
restart2:
    if (Imprinter().PerSheetSwitch == 1) SetImprinterPerSheet();
    {
        const DWORD control = DeviceScanStartM().ControlFlags;
        const bool bothSides = IsDuplexOrCarrierSheet();
        const bool adf = IsAdfSource();
        if (Bit(control, 6)) {
            BYTE one = 1;
            struct {
                DWORD count;
                BYTE* data;
            } block{1, &one};
            supportlib::SC_Escape(0x2AA0, &block, dev);
        }
        if (Bit(control, 2) && Bit(DeviceScanStartM().SourceFlags, 0)) {
            // The feeder is 0 here, the opposite of the window's document source below, where the
            // feeder is 1.
            BYTE source = adf ? 0 : 1;
            status = supportlib::SC_ScannerControl(dev, 1, &source);
            DeviceScanStartReport(status, displayA, displayB);
            if (status != 0) goto release;
        }
        if (Bit(control, 3) && (model38 || adf)) {
            // Status 2 (paper being fed) is asked again every 500 ms, within
            // the paper-wait bound; past it the feeder counts as empty.
            DWORD waitedMs = 0;
            for (;;) {
                BYTE paper = 0;
                struct {
                    DWORD count;
                    BYTE* data;
                } block{1, &paper};
                if (supportlib::SC_Escape(0x800, &block, dev) != 0) paper = 0;
                // Just the sleeps are counted, not the time of the escapes. With a bound of 1200
                // ms the loop sleeps at 0, 500 and 1000, and gives up once 1500 is reached. A
                // failed escape counts as no paper.
                if (paper == 2 && waitedMs < ScanBounds().paperWaitMs) {
                    plat::Sleep(500);
                    waitedMs += 500;
                    continue;
                }
                if (paper == 2) paper = 0;
                if (paper == 0 && adf) {
                    DeviceScanStartReport(kDeviceScanStartNoPaper, displayA, displayB);
                    // The reading thread has been told to stop, so a retry answer must not send it
                    // round again.
                    if (DeviceScanStartAnswer() == kAnswerRetry && IsReadStopRequested()) {
                        status = kDeviceScanStartNoPaper;
                        goto release;
                    }
                    if (DeviceScanStartAnswer() == kAnswerRetry) {
                        // Wiped so that the answer tests further down do not take this retry for
                        // one given to a later report.
                        ErrorReportMemory().lastAnswer = kAnswerNone;
                        if (Bit(control, 8)) {
                            st.DeviceInfoRead = 0;
                            g_GammaSent = 0;
                        }
                        if (model38) goto restart1;
                        goto restart2;
                    }
                    if (DeviceScanStartAnswer() == kAnswerCancel) {
                        // With displayB set the feeder was expected to run empty, so the pending
                        // transfers are left alone.
                        if (displayB == 0) EndPendingTransfers(callerKind);
                        if (model38) {
                            st.DeviceInfoRead = 0;
                            g_GammaSent = 0;
                        }
                        status = kDeviceScanStartNoPaper;
                        goto release;
                    }
                }
                // Paper is there, the source is not the feeder, or the answer was neither retry
                // nor cancel: the start goes on.
                break;
            }
        }

        const WORD outputMode = GetImageOutputMode();
        const bool eachSide =
            (w.DoubleSide != 0 && (w.SetSameDuplex != 0 || ((outputMode & 0xC000) != 0 && Bit(DeviceScanStartM().MultiImageFlags, 0)))) ||
            IsCarrierSheetMode1(w) || IsCarrierSheetMode2();
        supportlib::SC_SetEachSide(dev, eachSide ? 1 : 0);

        Put32(st.FrontWindow + kDocumentSource, adf ? 1 : 0);

        if (Bit(DeviceScanStartM().CapabilityWord1, 3)) {
            // The copy takes the other resolution, so the front window keeps its own for the main
            // call below. The value is written with memcpy because the record is a plain byte
            // buffer.
            std::memcpy(st.SecondWindow, st.FrontWindow, kWindowEntryBytes);
            const WORD res = 1200;
            std::memcpy(st.SecondWindow + kXResolution, &res, 2);
            supportlib::SC_SetWindow_SWParam(dev, bothSides ? 1 : 0, st.SecondWindow, st.BackWindow, 2);
        }
        // For a single-sided scan of the back, the front record is sent under the back side's
        // window id.
        if (w.BackSide != 0 && !bothSides) st.FrontWindow[kWindowId] = 0x80;
        if (Bit(DeviceScanStartM().ReadFlags, 9) && w.ImageComposition != 5) {
            st.FrontWindow[kDesc + 46] = st.FrontWindow[kDesc + 47] = st.FrontWindow[kDesc + 48] = 0;
            st.FrontWindow[kDesc + 62] = 0;
            if (w.ImageComposition == 1) st.FrontWindow[kDesc + 27] = st.FrontWindow[kDesc + 28] = 0;
        }

        status = supportlib::SC_SetWindow_SWParam(dev, bothSides ? 1 : 0, st.FrontWindow, st.BackWindow,
                                                  static_cast<int>(st.BatchState));
        if (status != 0) {
            DeviceScanStartReport(status, displayA, displayB);
            if (DeviceScanStartAnswer() == kAnswerRetry && !IsReadStopRequested()) {
                if (model38) goto restart1;
                goto restart2;
            }
            goto release;
        }

        if (Bit(control, 8)) {
            if (WaitDeviceStatusEscape() != 1) {
                status = 296;
                DeviceScanStartReport(status, displayA, displayB);
                goto release;
            }
            // Read once and then remembered. The retry paths set the flag back to 0 when the
            // information has to be fetched again.
            if (st.DeviceInfoRead == 0) {
                if (model38) {
                    // Pixel types 0, 1 and 2 become 1, 2 and 4 here, while the other models take
                    // 0, 2 and 5.
                    DWORD kind = pixelType == 2 ? 4 : pixelType == 1 ? 2 : 1;
                    supportlib::SC_Escape(0x2AA1, &kind, dev);
                } else {
                    ReadDeviceInfoEscape(pixelType == 2 ? 5 : pixelType == 1 ? 2 : 0);
                }
                st.DeviceInfoRead = 1;
            }
        }

        // One duplex feed gives two pages. Setting the flag makes the next start return at the top
        // with the back side, without feeding a sheet.
        if (!prepareOnly) {
            if (ScanState().PendingBackSide) {
                ScanState().PendingBackSide = 0;
            } else if (IsDuplexSelected()) {
                ScanState().PendingBackSide = 1;
            }
        }

        const bool ditherFile = Bit(DeviceScanStartM().CapabilityWord2, 17) && w.ImageComposition == 1 && w.HalfTone == 4;
        if (ditherFile) {
            status = CheckDitherFileForStart(0);
            if (status != 0) goto release;
        }
        // From the second sheet on, the downloads run just for models with this capability bit;
        // the first sheet gets them in any case.
        if (!(st.BatchState == 2 && !Bit(DeviceScanStartM().CapabilityWord1, 4))) {
            bool restart = false;
            status = DownloadPatternsBeforeSheet(&restart);
            // Tested before the status, so a wanted restart wins over whatever code came with it.
            if (restart) goto restart2;
            if (status != 0) goto release;
            if (st.BatchState != 2 && st.BatchState != 3 && DeviceScanStartM().FamilyCode == 12 && DeviceScanStartM().JobSeparationSupport != 0 &&
                !(DeviceScanStartM().ScannerMemoryCapable != 0 && interlace.hardwareCache == 1)) {
                const WORD r = supportlib::SC_ModeSelectJobSeparation(dev, w.JobSeparation != 0 ? 1 : 0);
                DeviceScanStartReport(r, displayA, displayB);
                if (r != 0) return r;
            }
        }

        // Wait for the next sheet on the feeder.
        if (sizeKind != 2 && !Bit(control, 3) && adf) {
            if (prepareOnly) {
                status = 0;
            } else {
                const WORD r = waitForSheet();
                // These answers are not failures: the sheet's steps start over, and from now on
                // reports and waits no longer treat an empty feeder as expected. 0xFDFC below
                // starts over too but keeps displayB.
                if (r == 0xFCFC || r == 0xFEFE) {
                    displayB = 0;
                    goto restart2;
                }
                if (r == 0xFDFC) goto restart2;
                if (r == 0xFDFD) {
                    // The separator sheet ended the job: the page reading
                    // ends it there (the read-ahead reads no sheet for it).
                    SeparatorDetected = 1;
                    // Cache mode 2 returns 0, so SeparatorDetected, not the status, tells the
                    // caller that no sheet was started.
                    status = GetCacheMode() == 2 ? 0 : 4;
                    goto release;
                }
                if (r != 0) {
                    status = r;
                    goto release;
                }
            }
        }

        if (!adf) st.FlatbedScan = 1;
        if (IsCarrierSheetMode1(w)) WriteUniteSizeSetting(w.PaperSize);

        if (Bit(DeviceScanStartM().CapabilityWord1, 15)) {
            // A successful start returns without passing release, so the unit stays reserved for
            // the transfer and a later start can find it so.
            const WORD r = supportlib::SC_Lock(dev);
            DeviceScanStartReport(r, displayA, displayB);
            if (r != 0) return r;
            lockedHere = true;
        }
    }

beginScan:
    if (!prepareOnly) {
        if (IsAdfSource()) {
            // A start with startKind 1 leaves the command out under these conditions, and the
            // later call with startKind 0 sends it. Status 0 lets it be booked as started.
            status = (startKind == 1 && Lists(0x80000015) && GetCacheMode() == 0)
                         ? 0
                         : supportlib::SC_BeginScan(dev, IsDuplexOrCarrierSheet() ? 1 : 0, 0, 0);
        } else {
            status = supportlib::SC_BeginScan(dev, 0, 0, 0);
        }
        if (Bit(DeviceScanStartM().CapabilityWord1, 14) && (w.JobSeparation == 1 || w.JobSeparation == 2)) plat::Sleep(5);
    }

    if (status == 0 || status == 8) {
        TransferPhase = 4;
        if (st.BatchState == 1) st.BatchState = 2;
        // Counts sheets, while CountStartedPage counts pages: three duplex sheets add three here
        // but make six started pages, since the back sides return before this point.
        ++Job().SheetCounter;
        CountStartedPage();
        // The device reports the sheet's skew in byte 9 of its hardware
        // status (a signed byte, tenths of a degree).
        if (!prepareOnly) {
            BYTE hw[10] = {};
            // The cast gives the sign: 0xF6 becomes -10, a skew of -1.0 degree. If the status
            // cannot be read, the angle keeps its earlier value.
            if (supportlib::SC_GetHardwareStatus(dev, 10, hw) == 0) SkewAngle = static_cast<int8_t>(hw[9]);
        }
        return status;
    }

    if (status == 265 && Bit(DeviceScanStartM().ControlFlags, 7)) supportlib::SC_SetCancelXfer(dev);
    // Status 10 is split in two: 16 when the skew check is on and byte 7 holds 'S' or 'T', else
    // 15. This must come before the report, so that the user sees the right one.
    if (status == 10) {
        status = 15;
        BYTE hw[10] = {};
        if (w.CheckOverSkew != 0 && supportlib::SC_GetHardwareStatus(dev, 10, hw) == 0 && (hw[7] == 0x53 || hw[7] == 0x54))
            status = 16;
    }
    DeviceScanStartReport(status, displayA, displayB);
    // A stop of the read side ends the retries of the reading thread.
    if (DeviceScanStartAnswer() == kAnswerRetry && IsReadStopRequested()) goto release;
    if (DeviceScanStartAnswer() == kAnswerRetry) {
        // The reset code re-arms the once-only boxes, so that the same error can be shown again if
        // the retry fails too.
        ShowDeviceError(0xFFFF, CurrentDeviceName.c_str(), static_cast<WORD>(displayA), static_cast<WORD>(displayB),
                        w.OutErrorMsg);
        if (Bit(DeviceScanStartM().ControlFlags, 8)) {
            st.DeviceInfoRead = 0;
            g_GammaSent = 0;
            if (model38) {
                // Without this the reserved-unit test at restart1 would jump straight to
                // beginScan, and the windows and modes would not be set again.
                supportlib::SC_Unlock(dev, 1);
                goto restart1;
            }
        }
        // The pass being given up may have marked a back side as due. Left set, the toggle in the
        // repeated pass would clear it and the sheet's back would be lost.
        ScanState().PendingBackSide = 0;
        goto restart2;
    }
    EndPendingTransfers(callerKind);

release:
    // The unit is given back just when this call locked it, so a reservation taken by an earlier
    // start is left alone.
    if (Bit(DeviceScanStartM().CapabilityWord1, 13) && lockedHere) {
        const DWORD src = DeviceScanStartM().SourceFlags;
        // Some sources get a pause before the unit is released, 1 ms or a full second by model.
        // Composition 2 above 150 in YResolution goes without it.
        if (Bit(src, 0) && ((src & 0xE) == 0 || w.PaperSupply != 0) &&
            !(w.ImageComposition == 2 && w.YResolution > 150))
            plat::Sleep(model38 ? 1 : 1000);
        supportlib::SC_Unlock(dev, static_cast<int>(ScanState().CancelFlag));
    }
    if (DeviceScanStartM().ButtonStatusKind == 3 && model38 && WorkingParamEx.ScannerPanel == 1) {
        BYTE buttons[10] = {};
        supportlib::SC_GetButtonStatus(dev, 10, buttons);
    }
    return status;
}

}  // namespace
