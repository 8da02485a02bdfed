// The three exports of the deskew-and-crop filter.
#include "imaging/QuasorDnC/DnC.h"

int32_t ZktDnC_GetDnCPrm(const uint8_t* image, DnCImageInfo info, DnCZebraInfo zebra, DnCPoint* corners,
                         double* angle) {
    if (!image || !corners || !angle) return DNC_ERR_PARAM;
    // The outcome of the load is not checked here: MeasureDocument looks for the table first and
    // returns DNC_ERR_RESOURCE without it.
    dnc::LoadSinCosTable();
    return dnc::MeasureDocument(image, info, zebra, corners, angle);
}

// Cutting loads no table, so corners and an angle measured elsewhere can be cut without it.
uint8_t* ZktDnC_GetDnCImg(const uint8_t* image, DnCImageInfo info, DnCPoint* corners, double angle,
                          DnCImageInfo* outInfo) {
    if (!image || !corners || !outInfo) return nullptr;
    return dnc::ProduceCorrectedImage(image, info, corners, angle, outInfo);
}

uint8_t* ZktDnC_DoDnC(const uint8_t* image, DnCImageInfo info, DnCZebraInfo zebra, DnCImageInfo* outInfo) {
    if (!image || !outInfo) return nullptr;
    dnc::LoadSinCosTable();
    // A local array serves here, because the cut overwrites the corners it is given.
    DnCPoint corners[4] = {};
    double angle = 0.0;
    if (dnc::MeasureDocument(image, info, zebra, corners, &angle) != DNC_SUCCESS) return nullptr;
    return ZktDnC_GetDnCImg(image, info, corners, angle, outInfo);
}
