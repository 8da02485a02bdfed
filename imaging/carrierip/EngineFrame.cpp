/*
 * Holds the engine's shared state and the helpers built around it: settings, path mapping,
 * logging, image records and rotation. EngineAttach fills the state from the module's folder and
 * the settings file, and the detection code then reads it through Engine(). Log and dump files go
 * through EngineFilePath, which maps Windows paths to native ones. The remaining functions come in
 * pairs that allocate and free: bitmap holders, control records and canvases. For a rotation,
 * makeRotatedCanvas must run before rotateIntoCanvas with the same angle, and freeCanvas comes
 * last.
 */
#include "imaging/carrierip/EngineFrame.h"

#include "imaging/bitmap/CABitmap.h"
#include "imaging/carrierip/PageModel.h"
#include "imaging/carrierip/UniteImage.h"
#include "platform/base/Paths.h"
#include "platform/base/SystemInfo.h"
#include "platform/base/Time.h"
#include "platform/config/Ini.h"
#include "platform/imgprim/Ipp.h"

#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Buffers handed to getIniPath and getJobFilePath must hold this many characters. A longer path is
// cut to 259 plus the terminating zero.
constexpr size_t kPathChars = 260;
constexpr double kPi = 3.141592653589793;

void CopyPath(char* buf, const std::string& path) {
    std::snprintf(buf, kPathChars, "%s", path.c_str());
}

// Kinds of the system version query; only 0, 2, 4 and 5 keep the job
// file beside the engine.
int SystemKind() {
    // Every system this platform stands for is of the NT family.
    const plat::OsVersion v = plat::GetOsVersion();
    // Version 5.1 gives 7 and other 5.x versions 6. A version matched by no test gives -1, which
    // getJobFilePath treats like the kinds that use the temporary folder.
    if (v.major == 3 && v.minor == 51) return 1;
    if (v.major == 4) return 3;
    if (v.major == 5) return v.minor == 1 ? 7 : 6;
    if (v.major == 6) return 8;
    return -1;
}

// Append mode keeps earlier entries. Each writer closes the file again when done, and writes
// nothing when the result is null.
FILE* OpenLog() { return std::fopen(EngineFilePath("C:\\WINDOWS\\Temp\\tz4unite.log").c_str(), "a+"); }

}  // namespace

EngineState& Engine() {
    // Created on the first call and handed out by reference, so what EngineAttach and readJobInt
    // store is seen by all later callers.
    static EngineState state{"", "TZ4UNITE.INI", "", {}, 0, 0};
    return state;
}

std::string EngineFilePath(const char* windowsPath) {
    std::string p = windowsPath;
    // A path without a drive prefix has no folder to look up and is just converted.
    if (p.size() < 3 || p[1] != ':' || p[2] != '\\') return plat::ToNativePath(p);
    // Windows folders are found whatever the case of their names: folder
    // names are kept in capitals, file names as given.
    const std::string drive(1, static_cast<char>(std::toupper(static_cast<unsigned char>(p[0]))));
    // For "C:\WINDOWS\Temp\tz4unite.log" the drive is C, the folder becomes WINDOWS/TEMP and the
    // file name keeps its case.
    std::string rest = p.substr(3);
    const size_t slash = rest.rfind('\\');
    std::string folder = slash == std::string::npos ? "" : rest.substr(0, slash);
    const std::string file = slash == std::string::npos ? rest : rest.substr(slash + 1);
    for (char& c : folder) c = c == '\\' ? '/' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::string base = plat::StateFolder(drive);
    // The system's temporary folder always exists; others only when made.
    if (folder == "WINDOWS/TEMP") base = plat::StateFolder(drive + "/WINDOWS/TEMP"), folder.clear();
    return folder.empty() ? plat::JoinPath(base, file) : plat::JoinPath(plat::JoinPath(base, folder), file);
}

void EngineAttach(const std::string& modulePath) {
    EngineState& e = Engine();
    // The image primitives need no dispatch set-up on this platform.
    if (modulePath.empty()) return;
    // The folder has to be set first: the settings path is built from it, and getJobFilePath may
    // read it from the shared state.
    e.folder = plat::DirName(modulePath) + "/";
    e.settingsPath = e.folder + "tz4unite.ini";
    // Starts empty because getJobFilePath leaves the buffer alone when it finds no folder.
    char job[kPathChars] = "";
    getJobFilePath(job);
    e.jobFilePath = job;
    const char* ini = e.settingsPath.c_str();
    DetectionSettings& d = e.detection;
    e.logMode = readIniInt("COMMON", "LOG_MODE", 0, ini);
    d.searchLength = readIniInt("TZ4UNITE_CARRIER_SHEET", "ICS_SEARCH_LENGTH", 2, ini);
    d.reverseOkNum = readIniInt("TZ4UNITE_CARRIER_SHEET", "ICS_REVERSE_OK_NUM", 6, ini);
    d.reverseMaxNum = readIniInt("TZ4UNITE_CARRIER_SHEET", "ICS_REVERSE_MAX_NUM", 54, ini);
    d.okLengthNum = readIniInt("TZ4UNITE_CARRIER_SHEET", "ICS_OK_LENGTH_NUM", 6, ini);
    // The file gives the rectangle widths and their tolerances in hundredths of a millimetre: 400
    // becomes 4.0 mm.
    d.whiteRectWidth = readIniInt("TZ4UNITE_CARRIER_SHEET_DEFAULT_SPEC", "WHITE_RECT_WIDTH", 400, ini) * 0.01;
    d.admitErrorW = readIniInt("TZ4UNITE_CARRIER_SHEET", "IALB_ADMIT_ERROR_W", 100, ini) * 0.01;
    d.blackRectWidth = readIniInt("TZ4UNITE_CARRIER_SHEET_DEFAULT_SPEC", "BLACK_RECT_WIDTH", 400, ini) * 0.01;
    d.admitErrorB = readIniInt("TZ4UNITE_CARRIER_SHEET", "IALB_ADMIT_ERROR_B", 100, ini) * 0.01;
    d.markStartPos = readIniInt("TZ4UNITE_CARRIER_SHEET", "ICS_MARK_START_POS", 0, ini);
    // Five degrees in radians. The default length below is 217 x sin 5° + 17 x cos 5° = 18.91 +
    // 16.94 = 35.85, cut to 35; detection reads it as millimetres.
    const double tilt = 5 * kPi / 180;
    d.markLength = readIniInt("TZ4UNITE_CARRIER_SHEET", "ICS_MARK_LENGTH",
                              static_cast<int32_t>(217 * std::sin(tilt) + 17 * std::cos(tilt)), ini);
    d.threshold = readIniInt("TZ4UNITE_CARRIER_SHEET", "ICS_SIKII", 128, ini);
    d.reduceWidth = readIniInt("TZ4UNITE_CARRIER_SHEET", "ICS_REDUCE_WIDTH", 15, ini);
}

int32_t getIniPath(char* buf) {
    const EngineState& e = Engine();
    // Without a module folder the buffer stays as it was, so the caller must look at the result
    // before using it.
    if (e.folder.empty()) return kCsNoModule;
    CopyPath(buf, e.folder + "tz4unite.ini");
    return 0;
}

void getJobFilePath(char* buf) {
    const int kind = SystemKind();
    if (kind == 0 || kind == 2 || kind == 4 || kind == 5) {
        if (!Engine().folder.empty()) CopyPath(buf, Engine().folder + "tz4uniset.cfg");
        return;
    }
    // The file name is appended without a separator, so the temporary path must end in one. If
    // that path is empty, the buffer keeps its old content.
    const std::string temp = plat::GetTempPath();
    if (!temp.empty()) CopyPath(buf, temp + "tz4uniset.cfg");
}

int32_t readJobInt(const char* section, const char* key) {
    char path[kPathChars];
    // The last known path is loaded first as a fallback, then looked up afresh. The result is
    // stored back, so even this read changes the engine state.
    CopyPath(path, Engine().jobFilePath);
    getJobFilePath(path);
    Engine().jobFilePath = path;
    return static_cast<int32_t>(plat::GetPrivateProfileInt(section, key, kJobValueMissing, path));
}

int32_t readIniInt(const char* section, const char* key, int32_t defaultValue, const char* path) {
    // A null path falls back to the bare file name, leaving the folder to the profile lookup.
    return static_cast<int32_t>(plat::GetPrivateProfileInt(section, key, defaultValue, path ? path : "TZ4UNITE.INI"));
}

int32_t readEngineInt(const char* section, const char* key, int32_t defaultValue) {
    // Goes to the settings file on each call, unlike the detection settings, which EngineAttach
    // reads once and keeps.
    return readIniInt(section, key, defaultValue, Engine().settingsPath.c_str());
}

void logLine(const char* text) {
    // A log that cannot be opened is passed over silently, so logging does not change the outcome
    // of a detection.
    if (FILE* f = OpenLog()) {
        std::fprintf(f, "%s\n", text);
        std::fclose(f);
    }
}

void logFormat(const char* format, ...) {
    char line[1024];
    va_list args;
    va_start(args, format);
    // Text beyond 1023 characters is cut, and logLine adds the line end.
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    logLine(line);
}

void logTime(const char* text) {
    // The tick is taken before the log is opened, so this entry's own file access is not part of
    // its time. The difference between two entries is the elapsed milliseconds.
    const unsigned long ms = plat::GetTickCount();
    if (FILE* f = OpenLog()) {
        std::fprintf(f, "%s  %ld\n", text, static_cast<long>(ms));
        std::fclose(f);
    }
}

// The record comes by value, but its two arrays are still the caller's. A null array is printed as
// zeros, so a partly filled or freed record can be dumped too.
void dumpControlInf(controlInf r) {
    FILE* f = OpenLog();
    if (!f) return;
    std::fprintf(f, "-----------OUTPUT STRAT controlInf---------------\n");
    std::fprintf(f, "basePoint.x       : %d\n", r.basePoint.x);
    std::fprintf(f, "basePoint.y       : %d\n", r.basePoint.y);
    std::fprintf(f, "basePointPos      : %d\n", r.basePointPos);
    std::fprintf(f, "carrierSheetSkew  : %f\n", r.carrierSheetSkew);
    for (int i = 0; i < kPaperRows; ++i)
        std::fprintf(f, "contentPutinPaper[%d]   : %d\n", i, r.contentPutinPaper ? r.contentPutinPaper[i] : 0);
    std::fprintf(f, "contentSkew       : %f\n", r.contentSkew);
    for (int i = 0; i < kPaperRows; ++i) {
        std::fprintf(f, "info of PaperNo.%d\n", i);
        const PaperCorners c = r.cornerCoors ? r.cornerCoors[i] : PaperCorners{};
        std::fprintf(f, "cornerCoors[%d].upperLeft.x  : %d\n", i, c.upperLeft.x);
        std::fprintf(f, "cornerCoors[%d].upperLeft.y  : %d\n", i, c.upperLeft.y);
        std::fprintf(f, "cornerCoors[%d].upperRight.x  : %d\n", i, c.upperRight.x);
        std::fprintf(f, "cornerCoors[%d].upperRight.y  : %d\n", i, c.upperRight.y);
        std::fprintf(f, "cornerCoors[%d].lowerLeft.x  : %d\n", i, c.lowerLeft.x);
        std::fprintf(f, "cornerCoors[%d].lowerLeft.y  : %d\n", i, c.lowerLeft.y);
        std::fprintf(f, "cornerCoors[%d].lowerRight.x  : %d\n", i, c.lowerRight.x);
        std::fprintf(f, "cornerCoors[%d].lowerRight.y  : %d\n", i, c.lowerRight.y);
    }
    std::fprintf(f, "kindOfProc         : %d\n", r.kindOfProc);
    std::fprintf(f, "paperHeightMaxCoor : %d\n", r.paperHeightMaxCoor);
    std::fprintf(f, r.foundShadow ? "foundShadow : TRUE\n" : "foundShadow : FALSE\n");
    std::fprintf(f, "shadowUpperCoorY : %d\n", r.shadowUpperCoorY);
    std::fprintf(f, r.hasContent ? "hasContent : TRUE\n" : "hasContent : FALSE\n");
    std::fprintf(f, "pastePosition : %d\n", r.pastePosition);
    std::fprintf(f, "-----------OUTPUT FINISH controlInf---------------\n");
    std::fclose(f);
}

void dumpBitmap(CABitmap& bitmap, const char* windowsPath) {
    // The result of saving is dropped: a dump is a diagnostic, and its failure does not stop the
    // caller.
    bitmap.SaveBmp(EngineFilePath(windowsPath).c_str(), 0);
}

void AttachUniteImage(CABitmap* bitmap, const UniteImage& image) {
    // Hands over the image's own pixel pointer. Begin lets its attached bitmap go before the strip
    // is drawn from the same pixels, so they must outlive that bitmap.
    bitmap->Attach(image.width, image.height, image.bitsPerPixel, image.stride, image.bits);
    bitmap->xDpi = static_cast<uint16_t>(image.xDpi);
    bitmap->yDpi = static_cast<uint16_t>(image.yDpi);
}

void FillUniteImage(UniteImage* image, const CABitmap& bitmap) {
    // The pixels are shared, not copied, so the record is usable only while the bitmap keeps them.
    image->bits = bitmap.bits;
    image->bitsPerPixel = bitmap.bitsPerPixel;
    image->format = 1;
    image->width = bitmap.width;
    image->height = bitmap.height;
    image->stride = bitmap.stride;
    image->imageSize = bitmap.height * bitmap.stride;
    image->xDpi = bitmap.xDpi;
    image->yDpi = bitmap.yDpi;
    image->reserved0 = 0;
    image->reserved1 = 0;
    // Right and bottom are the last column and row: a width of 100 gives 99.
    image->right = bitmap.width - 1;
    image->bottom = bitmap.height - 1;
}

int32_t newBitmapHolder(BitmapHolder* holder) {
    // Overwrites whatever the holder pointed to, so an owned bitmap has to be released before the
    // holder is used again.
    holder->bitmap = new CABitmap();
    holder->side = 0;
    holder->owned = 1;
    return 0;
}

void releaseBitmapHolder(BitmapHolder* holder) {
    // A holder that does not own its bitmap is left untouched. Since owned is cleared at the end,
    // a second call does nothing.
    if (!holder->owned) return;
    if (holder->bitmap) {
        holder->bitmap->Release();
        delete holder->bitmap;
    }
    holder->bitmap = nullptr;
    holder->owned = 0;
}

int freeControlInf(controlInf* record) {
    // Freeing null is allowed, and both pointers are cleared afterwards, so the function also
    // copes with a half-built record and with repeated calls.
    std::free(record->cornerCoors);
    std::free(record->contentPutinPaper);
    record->cornerCoors = nullptr;
    record->contentPutinPaper = nullptr;
    return 0;
}

int32_t initControlInf(controlInf* record, int32_t kindOfProc) {
    *record = controlInf{};
    // The record has just been reset without freeing anything, so arrays from an earlier use must
    // go through freeControlInf first.
    record->kindOfProc = kindOfProc;
    record->cornerCoors = static_cast<PaperCorners*>(std::calloc(kPaperRows, sizeof(PaperCorners)));
    record->contentPutinPaper = static_cast<uint8_t*>(std::calloc(kPaperRows, 1));
    // If either allocation fails, the other is given back and both pointers end up null.
    if (!record->cornerCoors || !record->contentPutinPaper) {
        freeControlInf(record);
        return kCsNoMemory;
    }
    return 0;
}

int32_t makeRotatedCanvas(CABitmapInfo* canvas, const CABitmapInfo& source, double angle) {
    const double r = angle * kPi * (1.0 / 180);
    const double c = std::fabs(std::cos(r)), s = std::fabs(std::sin(r));
    const double w = source.width, h = source.height;
    // The canvas is the box around the turned image, with fractions cut: 100 x 200 at 30 degrees
    // gives 186 x 223.
    const int32_t nw = static_cast<int32_t>(std::fabs(w * c + h * s));
    const int32_t nh = static_cast<int32_t>(std::fabs(w * s + h * c));
    // Rows are padded to four bytes: 186 pixels of 24 bits take 558 bytes and get a stride of 560.
    const int32_t stride = (source.bitsPerPixel * nw + 31) / 32 * 4;
    const size_t bytes = static_cast<size_t>(stride) * static_cast<size_t>(nh);
    // At least one byte is requested, so null means failure even for an empty canvas. The canvas
    // fields are written only after this succeeds.
    auto* bits = static_cast<uint8_t*>(std::malloc(bytes ? bytes : 1));
    if (!bits) return kCsNoMemory;
    // The rotation does not cover the corners of the canvas, so they keep this white.
    std::memset(bits, 0xFF, bytes);
    canvas->bits = bits;
    canvas->imageSize = static_cast<int32_t>(bytes);
    canvas->bitsPerPixel = source.bitsPerPixel;
    canvas->width = nw;
    canvas->height = nh;
    canvas->stride = stride;
    return 0;
}

int32_t rotateIntoCanvas(CABitmapInfo* canvas, const CABitmapInfo& source, double angle) {
    const double sx = source.width / 2.0, sy = source.height / 2.0;
    const double cx = canvas->width / 2.0, cy = canvas->height / 2.0;
    // Brings large angles into the negative half: 270 becomes -90, and the primitive is given 90.
    if (angle > 180) angle -= 360;
    const double turn = -angle;
    double xShift = 0, yShift = 0;
    // This shift keeps the source's centre in place; adding cx - sx and cy - sy below moves it to
    // the middle of the larger canvas.
    if (ippiGetRotateShift(sx, sy, turn, &xShift, &yShift) != ippStsNoErr) return kCsPrimitiveFailed;
    const IppiSize size{source.width, source.height};
    const IppiRect from{0, 0, source.width, source.height};
    const IppiRect to{0, 0, canvas->width, canvas->height};
    const int32_t mode = IPPI_INTER_LINEAR | IPPI_SMOOTH_EDGE;
    IppStatus st;
    if (source.bitsPerPixel == 8) {
        st = ippiRotate_8u_C1R(source.bits, size, source.stride, from, canvas->bits, canvas->stride, to, turn,
                               xShift + (cx - sx), yShift + (cy - sy), mode);
    } else if (source.bitsPerPixel == 24) {
        st = ippiRotate_8u_C3R(source.bits, size, source.stride, from, canvas->bits, canvas->stride, to, turn,
                               xShift + (cx - sx), yShift + (cy - sy), mode);
    } else {
        // Other depths are refused with the canvas still blank.
        return kCsPrimitiveFailed;
    }
    return st == ippStsNoErr ? 0 : kCsPrimitiveFailed;
}

int32_t freeCanvas(CABitmapInfo* canvas) {
    // Matches the malloc in makeRotatedCanvas. Only the pixels go; the size fields keep their
    // values, and the null pointer makes a second call harmless.
    std::free(canvas->bits);
    canvas->bits = nullptr;
    return 0;
}
