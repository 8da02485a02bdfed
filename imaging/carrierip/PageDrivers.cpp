// The one-side and join page drivers: job values, paper table, the two
// side analyses, the paper choice, the colour cut and the page in global
// memory; and the processing entry that dispatches between them.
#include "imaging/carrierip/PageDrivers.h"

#include "imaging/bitmap/CABitmap.h"
#include "imaging/carrierip/EngineFrame.h"
#include "imaging/carrierip/PageModel.h"
#include "imaging/carrierip/SideAnalysis.h"
#include "imaging/carrierip/UniteImage.h"
#include "platform/base/DebugOutput.h"
#include "platform/base/GlobalMemory.h"
#include "platform/base/Locale.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace {

// The per-call resources of a driver, released on every return.
struct DriverState {
    // FreeTable resets this to null, so a driver may free the table early and the destructor can
    // still run.
    PaperSizeEntry* table = nullptr;
    BitmapHolder front{}, back{};
    // Set only once initControlInf has succeeded, so the destructor frees the arrays of prepared
    // records only. The records themselves are static and are not deleted.
    controlInf* frontRec = nullptr;
    controlInf* backRec = nullptr;
    plat::HGLOBAL block = nullptr;  // freed on failure only
    ~DriverState() {
        FreeTable();
        releaseBitmapHolder(&front);
        releaseBitmapHolder(&back);
        if (frontRec) freeControlInf(frontRec);
        if (backRec) freeControlInf(backRec);
        if (block) {
            plat::GlobalUnlock(block);
            plat::GlobalFree(block);
        }
    }
    void FreeTable() {
        std::free(table);
        table = nullptr;
    }
};

// The engine-wide analysis records of the drivers.
controlInf g_simplexRecords[2];
// Being static, these records are shared by successive calls: each call must prepare them again,
// and two calls must not overlap.
controlInf g_uniteRecords[2];

// Level 1 writes text and times; level 2 adds bitmap dumps.
int32_t Log() { return AnalysisLogMode(); }

// Job values and the requested paper row.
int32_t RequestedRow(const JobOverride* job) {
    // The size comes from the job file even when the caller passes a job, which overrides only the
    // proc.
    int32_t size = readJobInt("TZ4UNISET", "SIZE");
    if (size == kJobValueMissing) size = kPaperAuto;
    const int32_t proc = job ? job->proc : readJobInt("TZ4UNISET", "PROC");
    // With proc 2 a fixed size is ignored and the paper is chosen automatically.
    if (proc == 2) size = kPaperAuto;
    // Replaces the size code in place with the value the drivers compare and pass on as the
    // requested paper.
    convertPaperSizeCode(&size);
    return size;
}

void MakeHolder(BitmapHolder* holder, const UniteImage& image, int32_t side) {
    newBitmapHolder(holder);
    holder->side = side;
    AttachUniteImage(holder->bitmap, image);
}

// Both corner rows count: 100 to 199 is 100 rows. A placement cleared to zero therefore has height
// 1, not 0.
int32_t Height(const PaperCorners& c) { return c.lowerLeft.y - c.upperLeft.y + 1; }

// A movable, zeroed block of bytes, locked, its handle already the caller's.
uint8_t* AllocatePage(DriverState& s, void** handle, size_t bytes) {
    // The destructor frees this block until the driver clears s.block just before success, so the
    // caller may use the handle only after a return of 0.
    s.block = plat::GlobalAlloc(plat::GHND, bytes);
    if (!s.block) return nullptr;
    *handle = s.block;
    return static_cast<uint8_t*>(plat::GlobalLock(s.block));
}

// Index 0 is the front's tone, 1 the back's.
const ToneParam* ToneOf(ToneParam* const* tones, int index) { return tones ? tones[index] : nullptr; }

}  // namespace

// Centres the content on the page, treating width and height independently: a larger content loses
// equal margins, a smaller one leaves the page's background showing around it. The destination
// must be 24-bit as well, since whole 3-byte pixels are copied.
int32_t pasteCropImageSimplex(CABitmap* destination, const CABitmap& content) {
    if (content.bitsPerPixel != 24) return kCsBadParameter;
    const int32_t bpp = content.bitsPerPixel / 8, pageBpp = destination->bitsPerPixel / 8;
    const int32_t w = std::min(content.width, destination->width), h = std::min(content.height, destination->height);
    // Content 1000 wide on a page 1200 wide gives dx 100 and lands at column 100; content 1200
    // wide on a page of 1000 is read from its column 100 instead.
    const int32_t dx = std::abs(content.width - destination->width) / 2;
    const int32_t dy = std::abs(content.height - destination->height) / 2;
    const int32_t srcX = content.width > destination->width ? dx : 0;
    const int32_t srcY = content.height > destination->height ? dy : 0;
    const int32_t dstX = content.width > destination->width ? 0 : dx;
    const int32_t dstY = content.height > destination->height ? 0 : dy;
    for (int32_t y = 0; y < h; ++y)
        std::memcpy(destination->bits + static_cast<ptrdiff_t>(dstY + y) * destination->stride + dstX * pageBpp,
                    content.bits + static_cast<ptrdiff_t>(srcY + y) * content.stride + srcX * bpp,
                    static_cast<size_t>(w) * bpp);
    return 0;
}

// Makes the page of one side. Both sides are analysed when a back exists, because the paper choice
// takes both records; only the requested side is then cropped and pasted, centred, onto a white
// page.
int32_t tz4unite_getSimplexImage(UniteImage* page, void** handle, const UniteImage* front, const UniteImage* back,
                                 int32_t reserved, int32_t side, const JobOverride* job, ToneParam* const* tones) {
    // Read again on each call, so a changed setting takes effect without reloading the library.
    AnalysisLogMode() = readEngineInt("COMMON", "LOG_MODE", 0);
    if (Log() >= 1) {
        logLine("========== tz4unite_getSimplexImage START  ==========");
        logTime("[TIME]tz4unite_getSimplexImage START : ");
    }
    const bool hasBack = back && back->bits;
    // The front is required even when the back is the side wanted; the back may be absent only
    // when it is not.
    if (!front || front->bitsPerPixel != 24 || (side == 1 && !hasBack)) return kCsBadInput;
    const int32_t requested = RequestedRow(job);
    DriverState s;
    s.table = static_cast<PaperSizeEntry*>(std::calloc(kPaperRows, sizeof(PaperSizeEntry)));
    if (!s.table) return kCsNoMemory;
    initPaperSizeTable(s.table, requested);
    MakeHolder(&s.front, *front, 1);
    if (hasBack) MakeHolder(&s.back, *back, 2);
    if (Log() >= 2) {
        dumpBitmap(*s.front.bitmap, "C:\\WINDOWS\\TEMP\\SrcSimplex_Face.bmp");
        if (hasBack) dumpBitmap(*s.back.bitmap, "C:\\WINDOWS\\TEMP\\SrcSimplex_Back.bmp");
    }
    controlInf& fr = g_simplexRecords[0];
    controlInf& br = g_simplexRecords[1];
    if (initControlInf(&fr, 1) != 0) return kCsNoMemory;
    s.frontRec = &fr;
    // Kind 3 marks a missing back; the shadow test below relies on it.
    if (initControlInf(&br, hasBack ? 1 : 3) != 0) return kCsNoMemory;
    s.backRec = &br;

    if (Log() >= 1) logTime("[TIME]calcPICIForSimplex FACE START : ");
    int32_t rc = calcPICIForSimplex(&fr, s.front, s.table, requested, reserved, ToneOf(tones, 0));
    if (Log() >= 1) logTime("[TIME]calcPICIForSimplex FACE FINISH : ");
    if (rc != 0) {
        if (Log() >= 1) logFormat("[ERROR]calcPICIForSimplex Face : ErrorCode :%d", rc);
        return rc;
    }
    if (hasBack) {
        if (Log() >= 1) logTime("[TIME]calcPICIForSimplex BACK START : ");
        rc = calcPICIForSimplex(&br, s.back, s.table, requested, reserved, ToneOf(tones, 1));
        if (Log() >= 1) logTime("[TIME]calcPICIForSimplex BACK FINISH : ");
        if (rc != 0) {
            if (Log() >= 1) logFormat("[ERROR]calcPICIForSimplex Back : %d", rc);
            return rc;
        }
    }
    // A placement under about 5 mm high is the document's shadow alone.
    if (fr.kindOfProc != 0) {
        const double k = front->yDpi / 25.4;
        // At 300 dpi this is 11 + 2 * 23 = 57 rows, about 4.8 mm.
        const int32_t t = static_cast<int32_t>(k) + 2 * static_cast<int32_t>(2 * k);
        if (br.kindOfProc == 3) {
            // Without a back there is nothing to compare with, so the height alone decides.
            if (Height(fr.cornerCoors[0]) < t) {
                fr.cornerCoors[0] = PaperCorners{};
                if (Log() >= 1) logLine("[RESULT]shadow image delete");
            }
        } else if (br.kindOfProc != 0 && (side == 0 || side == 1)) {
            // With two sides only the one being returned is examined, and being thin is not
            // enough. Its bottom must also lie within 2 mm of the other side's, or its top below
            // 287 mm (row 3389 at 300 dpi), for the placement to be dropped.
            controlInf& examined = side == 0 ? fr : br;
            const controlInf& other = side == 0 ? br : fr;
            const double k2 = (side == 0 ? front->yDpi : back->yDpi) / 25.4;
            const PaperCorners& e = examined.cornerCoors[0];
            if (Height(e) < t && (std::abs(e.lowerRight.y - other.cornerCoors[0].lowerRight.y) < static_cast<int32_t>(2 * k2) ||
                                  e.upperLeft.y > static_cast<int32_t>(287 * k2))) {
                examined.cornerCoors[0] = PaperCorners{};
                if (Log() >= 1) logLine("[RESULT]shadow image delete");
            }
        }
    }
    // Starts at -99, meaning that no paper has been chosen.
    int32_t paperNo = -99;
    rc = calcFittestPaperSize(&paperNo, fr, br, s.table, requested, job ? &job->proc : nullptr);
    if (Log() >= 1) logFormat("[RESULT]calcPICIForSimplex : Size Paper Number = %d", paperNo);
    // Only this result stops the page; after the others a paper number still at -99 leads to the
    // fallback sizes below.
    if (rc == kCsBadParameter) {
        if (Log() >= 1) logFormat("[ERROR]calcFittestPaperSize : %d", rc);
        return kCsBadParameter;
    }

    // Must come before the source is picked, since any side other than 0 would select the back,
    // which may be null.
    if (side != 0 && side != 1) return kCsBadInput;
    const UniteImage& source = side == 0 ? *front : *back;
    controlInf& processed = side == 0 ? fr : br;
    CABitmap content;
    if (Log() >= 1) logTime(side == 0 ? "[TIME]cropImageForColorSimplex FACE START : " : "[TIME]cropImageForColorSimplex BACK START : ");
    rc = cropImageForColorSimplex(&content, source, processed);
    if (Log() >= 1)
        logTime(side == 0 ? "[TIME]cropImageForColorSimplex FACE FINISH : " : "[TIME]cropImageForColorSimplex BACK FINISH : ");
    if (rc != 0) {
        if (Log() >= 1) {
            logFormat("[ERROR]cropImageForColorSimplex : %d", rc);
            dumpControlInf(processed);
        }
        return rc;
    }
    if (Log() >= 2)
        dumpBitmap(content, side == 0 ? "C:\\WINDOWS\\TEMP\\tz4unite_cropContentImage_Face.bmp"
                                      : "C:\\WINDOWS\\TEMP\\tz4unite_cropContentImage_Back.bmp");

    const double kx = source.xDpi / 25.4, ky = source.yDpi / 25.4;
    int32_t w, h;
    // The chosen paper sets the page size. At 300 dpi, 210 x 297 mm gives 2480 x 3507 pixels.
    if (paperNo != -99 && paperNo != kPaperSheetArea && paperNo >= 0 && paperNo < kPaperRows) {
        w = static_cast<int32_t>(kx * s.table[paperNo].widthMm);
        h = static_cast<int32_t>(ky * s.table[paperNo].heightMm);
    } else if (requested == kPaperSheetArea) {
        // For the sheet area the page takes the size of the placement itself.
        const PaperCorners& c = processed.cornerCoors[0];
        w = c.upperRight.x - c.upperLeft.x + 1;
        h = Height(c);
    } else {
        // With no usable paper, a default row is taken by the user's language: 0x409 is English
        // (United States).
        const PaperSizeEntry& row = s.table[plat::GetUserDefaultLangID() == 0x409 ? 7 : 2];
        w = static_cast<int32_t>(front->xDpi / 25.4 * row.widthMm);
        h = static_cast<int32_t>(front->yDpi / 25.4 * row.heightMm);
    }
    // Rounds up to multiples of 8: 2480 stays, 3507 becomes 3512.
    const int32_t w8 = (w + 7) / 8 * 8, h8 = (h + 7) / 8 * 8;
    // Room for 1.2 times the width and 1.1 times the height, at 3 bytes a pixel. For 2480 x 3512
    // that is 8928 bytes a row and 3863 rows, while the page itself uses 7440 bytes a row and 3512
    // rows.
    const size_t bytes = static_cast<size_t>(12) * static_cast<size_t>((static_cast<int32_t>(1.2 * w8) + 3) / 4) *
                         static_cast<size_t>(1.1 * h8);
    uint8_t* bits = AllocatePage(s, handle, bytes);
    if (!bits) return kCsNoMemory;
    page->bits = bits;
    // The block arrives zeroed, which would be black; the paste covers only the content, so the
    // margins have to be white beforehand.
    std::memset(bits, 0xFF, bytes);
    // What the paste no longer needs is given back early. The destructor passes the same holders
    // to releaseBitmapHolder again, so that function must accept a holder already released.
    s.FreeTable();
    releaseBitmapHolder(&s.front);
    releaseBitmapHolder(&s.back);

    CABitmap out;
    // As w8 is a multiple of 8, a row of 3 * w8 bytes is already a multiple of 4 and needs no
    // padding.
    out.Attach(w8, h8, 24, 3 * w8, bits);
    if (Log() >= 1) logTime("[TIME]pasteCropImageSimplex START : ");
    rc = pasteCropImageSimplex(&out, content);
    if (Log() >= 1) logTime("[TIME]pasteCropImageSimplex FINISH : ");
    if (rc == kCsBadParameter) return kCsBadParameter;
    out.xDpi = content.xDpi;
    out.yDpi = content.yDpi;
    FillUniteImage(page, out);
    // Counts the page's own bytes, not the larger block allocated for it.
    page->imageSize = h8 * 3 * w8;
    if (Log() >= 2)
        dumpBitmap(out, side == 0 ? "C:\\WINDOWS\\TEMP\\tz4unite_DstSimplex_Face.bmp"
                                  : "C:\\WINDOWS\\TEMP\\tz4unite_DstSimplex_Back.bmp");
    s.block = nullptr;  // the caller's now
    if (Log() >= 1) {
        logTime("[TIME]tz4unite_getSimplexImage FINISH : ");
        logLine("========== tz4unite_getSimplexImage FINISH ==========\n");
    }
    return 0;
}

// Joins both sides into one page. Each side is analysed against half-paper sizes, the placements
// are made to agree in height, and both are then cropped into one shared bitmap. The steps are
// ordered: the height changes are written into the records that the crops read.
int32_t tz4unite_getUniteFBImage(UniteImage* page, void** handle, const UniteImage* front, const UniteImage* back,
                                 int32_t reserved, const JobOverride* job, ToneParam* const* tones,
                                 UniteResult* result) {
    AnalysisLogMode() = readEngineInt("COMMON", "LOG_MODE", 0);
    if (Log() >= 1) {
        logLine("========== tz4unite_getUniteFBImage START  ==========");
        logTime("[TIME]tz4unite_getUniteFBImage START : ");
    }
    if (!front || !back || !front->bits || !back->bits || front->bitsPerPixel != 24 || back->bitsPerPixel != 24)
        return kCsBadParameter;
    int32_t requested = RequestedRow(job);
    // The fixed carrier-sheet area has no placement on a joined page: the
    // paper is chosen automatically instead.
    if (requested == kPaperSheetArea) requested = kPaperAuto;
    DriverState s;
    s.table = static_cast<PaperSizeEntry*>(std::calloc(kPaperRows, sizeof(PaperSizeEntry)));
    if (!s.table) return kCsNoMemory;
    initPaperSizeTable(s.table, requested);
    // Each side carries half of the paper, so the table is turned into halves: 210 x 297 mm
    // becomes 148.5 mm wide and 210 mm high. This has to precede the analyses and the paper
    // choice, which work with these sizes.
    for (int32_t i = 0; i < kPaperRows; ++i) {
        const double w = s.table[i].widthMm;
        s.table[i].widthMm = s.table[i].heightMm * 0.5;
        s.table[i].heightMm = w;
    }
    MakeHolder(&s.front, *front, 1);
    MakeHolder(&s.back, *back, 2);
    if (Log() >= 2) {
        dumpBitmap(*s.front.bitmap, "C:\\Windows\\TEMP\\SrcUnite_Face.bmp");
        dumpBitmap(*s.back.bitmap, "C:\\Windows\\TEMP\\SrcUnite_Back.bmp");
    }
    controlInf& fr = g_uniteRecords[0];
    controlInf& br = g_uniteRecords[1];
    if (initControlInf(&fr, 2) != 0) return kCsNoMemory;
    s.frontRec = &fr;
    if (initControlInf(&br, 2) != 0) return kCsNoMemory;
    s.backRec = &br;

    if (Log() >= 1) logTime("[TIME]calcPICI FACE START : ");
    int32_t rc = calcPICI(&fr, s.front, s.table, requested, reserved, ToneOf(tones, 0));
    if (Log() >= 1) logTime("[TIME]calcPICI FACE FINISH : ");
    if (rc != 0) {
        if (Log() >= 1) {
            logFormat("[ERROR]calcPICI FACE : %d", rc);
            dumpControlInf(fr);
        }
        return rc;
    }
    if (Log() >= 1) logTime("[TIME]calcPICI BACK START : ");
    rc = calcPICI(&br, s.back, s.table, requested, reserved, ToneOf(tones, 1));
    // Taken from the front's record alone and stored before the back's result is checked, so it is
    // filled in even when the back fails.
    if (result) result->leftSide = fr.basePointPos == 2 ? 1 : 2;
    if (Log() >= 1) logTime("[TIME]calcPICI BACK FINISH : ");
    if (rc != 0) {
        if (Log() >= 1) {
            logFormat("[ERROR]calcPICI BACK : %d", rc);
            dumpControlInf(br);
        }
        return rc;
    }
    // The two halves must have their base points at different positions; equal ones cannot form a
    // left and a right half.
    if (fr.basePointPos == br.basePointPos) {
        if (Log() >= 1) {
            logLine("[ERROR]CarrierSheet Mark Check");
            dumpControlInf(fr);
            dumpControlInf(br);
        }
        return kCsMarkInconsistent;
    }
    int32_t p = -99;
    if (Log() >= 1) logTime("[TIME]calcFittestPaperSize START  : ");
    rc = calcFittestPaperSize(&p, fr, br, s.table, requested, job ? &job->proc : nullptr);
    if (Log() >= 1) logTime("[TIME]calcFittestPaperSize FINISH : ");
    // Unlike the one-side driver there is no fallback paper: p indexes the corner arrays and the
    // table below, so it has to be a real row.
    if (rc == kCsBadParameter || p < 0 || p >= kPaperRows) return kCsStepFailed;

    // References, not copies: the changes below must reach cropImageForColor through the records.
    PaperCorners& f = fr.cornerCoors[p];
    PaperCorners& b = br.cornerCoors[p];
    const int32_t hF = static_cast<int32_t>(front->yDpi / 25.4 * s.table[p].heightMm);
    const int32_t hB = static_cast<int32_t>(back->yDpi / 25.4 * s.table[p].heightMm);
    // The measured heights, taken before any corner is moved.
    const int32_t dF = f.lowerLeft.y - f.upperLeft.y, dB = b.lowerLeft.y - b.upperLeft.y;
    const int32_t autoImage = readEngineInt("COMPOSITE_MODE", "PAPER_SIZE_AUTO_IMAGE_MODE", 0);
    if (fr.foundShadow && br.foundShadow) {
        // With a shadow found on both sides the measured bottoms stand, except that automatic
        // paper with the setting at 0 trims them to the paper's height. They are only shortened
        // here, never extended.
        if (autoImage == 0 && requested == kPaperAuto) {
            if (f.upperLeft.y + hF < f.lowerLeft.y) f.lowerLeft.y = f.lowerRight.y = f.upperLeft.y + hF;
            if (b.upperLeft.y + hB < b.lowerLeft.y) b.lowerLeft.y = b.lowerRight.y = b.upperLeft.y + hB;
        }
    } else if (!fr.foundShadow && !br.foundShadow) {
        // With no shadow on either side, nothing measured marks the bottom, so the paper's height
        // sets it.
        f.lowerLeft.y = f.upperLeft.y + hF;
        f.lowerRight.y = f.upperRight.y + hF;
        b.lowerLeft.y = b.upperLeft.y + hB;
        b.lowerRight.y = b.upperRight.y + hB;
    } else if (readEngineInt("COMPOSITE_MODE", "SHADOW_MODE", 1) == 1) {
        // With a shadow on one side only, the other side borrows its measured height, provided the
        // finder's paste position is 0 or 1. Otherwise the corners stay as the analysis left them.
        const controlInf& finder = fr.foundShadow ? fr : br;
        PaperCorners& other = fr.foundShadow ? b : f;
        const int32_t d = fr.foundShadow ? dF : dB;
        if (finder.pastePosition == 0 || finder.pastePosition == 1) {
            other.lowerLeft.y = other.upperLeft.y + d;
            other.lowerRight.y = other.upperRight.y + d;
        }
    }
    // Bottoms more than 10 mm apart (118 rows at 300 dpi) are both set to the lower one; smaller
    // differences are kept. The left and right corners are compared separately.
    const int32_t tol = static_cast<int32_t>(front->yDpi * 10 / 25.4);
    if (std::abs(f.lowerLeft.y - b.lowerLeft.y) > tol) f.lowerLeft.y = b.lowerLeft.y = std::max(f.lowerLeft.y, b.lowerLeft.y);
    if (std::abs(f.lowerRight.y - b.lowerRight.y) > tol)
        f.lowerRight.y = b.lowerRight.y = std::max(f.lowerRight.y, b.lowerRight.y);
    // The tallest of the paper heights and the placements, so that neither half is cut short.
    const int32_t h = std::max({hF, f.lowerLeft.y - f.upperLeft.y, hB, b.lowerLeft.y - b.upperLeft.y});
    const int32_t h8 = (h + 7) / 8 * 8;
    // Each corner difference is one less than its width, so the 9 is 2 for the missing columns
    // plus 7 for rounding up. Two halves of 1240 columns give (1239 + 1239 + 9) / 8 * 8 = 2480.
    const int32_t w8 = (f.upperRight.x - f.upperLeft.x + b.upperRight.x - b.upperLeft.x + 9) / 8 * 8;
    s.FreeTable();
    // The halves are reported as equal, even where the two placements differ in width.
    if (result) result->leftWidth = result->rightWidth = w8 / 2;

    // Equals 3 * w8 bytes a row because w8 is a multiple of 8: 2480 gives 620 * 12 = 7440. The
    // 262144 bytes added to the allocation lie past the page and are not whitened.
    const size_t bytes = static_cast<size_t>(12) * static_cast<size_t>((w8 + 3) / 4) * static_cast<size_t>(h8);
    uint8_t* bits = AllocatePage(s, handle, bytes + 262144);
    if (!bits) return kCsNoMemory;
    page->bits = bits;
    std::memset(bits, 0xFF, bytes);
    CABitmap out;
    out.Attach(w8, h8, 24, 3 * w8, bits);
    out.xDpi = static_cast<uint16_t>(front->xDpi);
    out.yDpi = static_cast<uint16_t>(front->yDpi);

    if (Log() >= 1) logTime("[TIME]cropImageForColor FACE START : ");
    rc = cropImageForColor(&out, *front, fr, p);
    if (Log() >= 1) logTime("[TIME]cropImageForColor FACE FINISH : ");
    if (rc != 0) {
        if (Log() >= 1) {
            logFormat("[ERROR]cropImageForColor FACE : %d", rc);
            dumpControlInf(fr);
        }
        return rc;
    }
    // The front's resources go before the back is cropped. Clearing frontRec keeps the destructor
    // from freeing the record's arrays a second time.
    releaseBitmapHolder(&s.front);
    freeControlInf(&fr);
    s.frontRec = nullptr;
    if (Log() >= 1) logTime("[TIME]cropImageForColor BACK START : ");
    rc = cropImageForColor(&out, *back, br, p);
    if (Log() >= 1) logTime("[TIME]cropImageForColor BACK FINISH : ");
    if (rc != 0) {
        if (Log() >= 1) {
            logFormat("[ERROR]cropImageForColor BACK : %d", rc);
            dumpControlInf(br);
        }
        return rc;
    }
    FillUniteImage(page, out);
    if (Log() >= 2) dumpBitmap(out, "C:\\WINDOWS\\TEMP\\DstUnite.bmp");
    s.block = nullptr;  // the caller's now
    if (Log() >= 1) {
        logTime("[TIME]tz4unite_getUniteFBImage FINISH : ");
        logLine("========== tz4unite_getUniteFBImage FINISH ==========\n");
    }
    return 0;
}

// Chooses between the one-side and the joined page from the proc, the join flag and, for proc 2
// with join set, a judgement of the back's structure. The kind reports the choice: 1 for one side,
// 2 for joined, 0 when this side adds no page of its own.
int32_t processCarrierSheetImage(UniteImage* page, void** handle, int32_t* kind, const UniteImage& front,
                                 const UniteImage& back, int32_t side, int32_t join, int32_t reserved,
                                 int32_t optionFlags, const JobOverride* job, ToneParam* const* tones,
                                 UniteResult* result) {
    plat::OutputDebugStringA("tz4unite_processCarrierSheetImageNew_StructureMode");
    // When tones are given, both entries must be present and in range, even if only one side is
    // wanted.
    if (tones) {
        for (int i = 0; i < 2; ++i) {
            const ToneParam* t = tones[i];
            if (!t || t->gamma10 < 1 || t->gamma10 > 100 || t->lowLevel < 0 || t->lowLevel > 255 || t->highLevel < 0 ||
                t->highLevel > 255)
                return kCsBadParameter;
        }
    }
    int32_t proc = job ? job->proc : readJobInt("TZ4UNISET", "PROC");
    // A missing PROC acts as 0, which leaves the choice to the join flag.
    if (proc == kJobValueMissing) proc = 0;
    // Kept in the engine's state rather than passed down, so it has to be set before either driver
    // runs.
    Engine().optionFlags = optionFlags;
    const auto oneSide = [&] {
        return tz4unite_getSimplexImage(page, handle, &front, &back, reserved, side, job, tones);
    };
    const auto joined = [&] {
        return tz4unite_getUniteFBImage(page, handle, &front, &back, reserved, job, tones, result);
    };
    switch (proc) {
        case 1:
            *kind = 1;
            return oneSide();
        case 0:
            // For proc 0 the join flag decides alone; a value other than 0 or 1 returns 0 with
            // page and kind untouched.
            if (join == 0) {
                *kind = 1;
                return oneSide();
            }
            if (join == 1) {
                *kind = 2;
                return joined();
            }
            return 0;
        case 2:
            break;
        default:
            return kCsBadProcKind;
    }
    if (join == 0) {
        // One side was asked for under proc 2: the back succeeds without a page, and kind 0 tells
        // the caller so.
        if (side == 1) {
            *kind = 0;
            return 0;
        }
        const int32_t rc = oneSide();
        *kind = side == 0 ? 1 : 0;
        return rc;
    }
    // The structure judgement: does the back hold the other half?
    CABitmap backImage, cut, grey;
    AttachUniteImage(&backImage, back);
    const double ky = back.yDpi / 25.4;
    ABRect area;
    // Leaves out the top 45 mm and the bottom 40.3 mm of the back. At 300 dpi and 3507 rows the
    // judgement sees rows 531 to 3031.
    area.Set(0, static_cast<int32_t>(ky * 4500 * 0.01), back.width - 1,
             back.height - static_cast<int32_t>(ky * 4030 * 0.01) - 1);
    if (cut.Crop(backImage, area) != 0) return kCsNoMemory;
    if (grey.ToGray8All(cut) != 0 || !grey.bits) return kCsNoMemory;
    grey.xDpi = static_cast<uint16_t>(back.xDpi);
    grey.yDpi = static_cast<uint16_t>(back.yDpi);
    UniteImage g{};
    FillUniteImage(&g, grey);
    const int32_t verdict = CallJudgeStructure(&g);
    // Both working images are freed before a driver allocates its own page.
    grey.Release();
    cut.Release();
    switch (verdict) {
        // Verdict 1 keeps the sides apart. The driver still runs for the back, but its kind is
        // reported as 0.
        case 1: {
            const int32_t rc = oneSide();
            *kind = side == 0 ? 1 : 0;
            return rc;
        }
        case 0:
            *kind = 2;
            return joined();
        case -1001:
        // -1001 also arrives when the judgement library or its entry cannot be bound.
        case -1003:
            return kCsStepFailed;
        case kCsNoMemory:
            return kCsNoMemory;
        default:
            return 0;
    }
}
