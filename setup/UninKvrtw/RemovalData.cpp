// The removal data of the two older driver generations: their devices'
// hardware ids, the class ids of their still-image drivers and their files.
// Each list ends with null.
#include "setup/UninKvrtw/RemovalData.h"

namespace uninkvrtw {

namespace {

// The Zorq generation.
const char* const kZorqScsi[] = {"KORVANE_ZQ-2000__________", "KORVANE_ZQ-2050__________", nullptr};
const char* const kZorqUsb[] = {"VID_1F3C&PID_0020", "VID_1F3C&PID_0021", nullptr};
const char* const kZorqClasses[] = {"{2A7F3D10-94C2-4B6E-8E15-7C3B9D0A4F21}", nullptr};
const char* const kZorqWindowsFiles[] = {"zorqtw32.dll", "zorqtwui.dll", "zorqsetup.log", nullptr};
const char* const kZorqSystemFiles[] = {"zorqcpl.cpl", nullptr};
const char* const kZorqSystemFilesAtRestart[] = {"zorqusd.dll", "zorqsti.dll", nullptr};
const char* const kZorqInfFiles9x[] = {"Inf\\Other\\KORVANEZQ1.INF", "Inf\\Other\\KORVANEZQ2.INF", "Inf\\zorqsti.inf",
                                       "Inf\\zorqsti.pnf", "Inf\\zorqusb.inf", "Inf\\zorqusb.pnf", nullptr};

// The Kvr generation.
const char* const kKvrScsi[] = {
    "KORVANE_KV-1000__________", "KORVANE_KV-1010__________",
    "KORVANE_KV-1020__________", "KORVANE_KV-1030__________",
    "KORVANE_KV-1040__________", "KORVANE_KV-1050__________",
    "KORVANE_KV-1060__________", "KORVANE_KV-1070__________",
    "KORVANE_KV-1080__________", "KORVANE_KV-1090__________",
    "KORVANE_KV-1100__________", "KORVANE_KV-1110__________",
    "KORVANE_KV-1120__________", "KORVANE_KV-1130__________",
    "KORVANE_KV-1140__________", "KORVANE_KV-1150__________",
    "KORVANE_KV-1160__________", "KORVANE_KV-1170__________",
    "KORVANE_KV-1180__________", "KORVANE_KV-1190__________",
    "KORVANE_KV-1200__________", "KORVANE_KV-1210__________",
    "KORVANE_KV-1220__________", "KORVANE_KV-1230__________",
    "KORVANE_KV-1240__________", "KORVANE_KV-1250__________",
    "KORVANE_KV-1260__________", "KORVANE_KV-1270__________",
    "KORVANE_KV-1280__________", "KORVANE_KV-1290__________",
    "KORVANE_KV-1300__________", "KORVANE_KV-1310__________",
    "KORVANE_KV-1320__________", "KORVANE_KV-1330__________",
    "KORVANE_KV-1340__________", "KORVANE_KV-1350__________",
    "KORVANE_KV-1360__________", "KORVANE_KV-1370__________",
    "KORVANE_KV-1380__________", "KORVANE_KV-1390__________",
    "KORVANE_KV-1400__________", "KORVANE_KV-1410__________",
    "KORVANE_KV-1420__________", "KORVANE_KV-1430__________",
    "KORVANE_KV-1440__________", "KORVANE_KV-1450__________",
    "KORVANE_KV-1460__________", "KORVANE_KV-1470__________",
    "KORVANE_KV-1480__________", "KORVANE_KV-1490__________",
    nullptr};
const char* const kKvrUsb[] = {"VID_1F3C&PID_0100", "VID_1F3C&PID_0101", "VID_1F3C&PID_0102", "VID_1F3C&PID_0103", nullptr};
const char* const kKvrClasses[] = {
    "{6E3C2A00-5B71-4D0E-9F4A-3C1D7E2B1000}", "{6E3C2A01-5B71-4D0E-9F4A-3C1D7E2B1001}",
    "{6E3C2A02-5B71-4D0E-9F4A-3C1D7E2B1002}", "{6E3C2A03-5B71-4D0E-9F4A-3C1D7E2B1003}",
    "{6E3C2A04-5B71-4D0E-9F4A-3C1D7E2B1004}", "{6E3C2A05-5B71-4D0E-9F4A-3C1D7E2B1005}",
    "{6E3C2A06-5B71-4D0E-9F4A-3C1D7E2B1006}", "{6E3C2A07-5B71-4D0E-9F4A-3C1D7E2B1007}",
    "{6E3C2A08-5B71-4D0E-9F4A-3C1D7E2B1008}", "{6E3C2A09-5B71-4D0E-9F4A-3C1D7E2B1009}",
    "{6E3C2A0A-5B71-4D0E-9F4A-3C1D7E2B100A}", "{6E3C2A0B-5B71-4D0E-9F4A-3C1D7E2B100B}",
    "{6E3C2A0C-5B71-4D0E-9F4A-3C1D7E2B100C}", "{6E3C2A0D-5B71-4D0E-9F4A-3C1D7E2B100D}",
    "{6E3C2A0E-5B71-4D0E-9F4A-3C1D7E2B100E}", "{6E3C2A0F-5B71-4D0E-9F4A-3C1D7E2B100F}",
    "{6E3C2A10-5B71-4D0E-9F4A-3C1D7E2B1010}", "{6E3C2A11-5B71-4D0E-9F4A-3C1D7E2B1011}",
    "{6E3C2A12-5B71-4D0E-9F4A-3C1D7E2B1012}", "{6E3C2A13-5B71-4D0E-9F4A-3C1D7E2B1013}",
    "{6E3C2A14-5B71-4D0E-9F4A-3C1D7E2B1014}", "{6E3C2A15-5B71-4D0E-9F4A-3C1D7E2B1015}",
    "{6E3C2A16-5B71-4D0E-9F4A-3C1D7E2B1016}", "{6E3C2A17-5B71-4D0E-9F4A-3C1D7E2B1017}",
    "{6E3C2A18-5B71-4D0E-9F4A-3C1D7E2B1018}", "{6E3C2A19-5B71-4D0E-9F4A-3C1D7E2B1019}",
    "{6E3C2A1A-5B71-4D0E-9F4A-3C1D7E2B101A}", "{6E3C2A1B-5B71-4D0E-9F4A-3C1D7E2B101B}",
    "{6E3C2A1C-5B71-4D0E-9F4A-3C1D7E2B101C}", "{6E3C2A1D-5B71-4D0E-9F4A-3C1D7E2B101D}",
    "{6E3C2A1E-5B71-4D0E-9F4A-3C1D7E2B101E}", "{6E3C2A1F-5B71-4D0E-9F4A-3C1D7E2B101F}",
    "{6E3C2A20-5B71-4D0E-9F4A-3C1D7E2B1020}", "{6E3C2A21-5B71-4D0E-9F4A-3C1D7E2B1021}",
    "{6E3C2A22-5B71-4D0E-9F4A-3C1D7E2B1022}", "{6E3C2A23-5B71-4D0E-9F4A-3C1D7E2B1023}",
    "{6E3C2A24-5B71-4D0E-9F4A-3C1D7E2B1024}", "{6E3C2A25-5B71-4D0E-9F4A-3C1D7E2B1025}",
    "{6E3C2A26-5B71-4D0E-9F4A-3C1D7E2B1026}", "{6E3C2A27-5B71-4D0E-9F4A-3C1D7E2B1027}",
    "{6E3C2A28-5B71-4D0E-9F4A-3C1D7E2B1028}", "{6E3C2A29-5B71-4D0E-9F4A-3C1D7E2B1029}",
    "{6E3C2A2A-5B71-4D0E-9F4A-3C1D7E2B102A}", "{6E3C2A2B-5B71-4D0E-9F4A-3C1D7E2B102B}",
    "{6E3C2A2C-5B71-4D0E-9F4A-3C1D7E2B102C}", "{6E3C2A2D-5B71-4D0E-9F4A-3C1D7E2B102D}",
    "{6E3C2A2E-5B71-4D0E-9F4A-3C1D7E2B102E}", "{6E3C2A2F-5B71-4D0E-9F4A-3C1D7E2B102F}",
    "{6E3C2A30-5B71-4D0E-9F4A-3C1D7E2B1030}", "{6E3C2A31-5B71-4D0E-9F4A-3C1D7E2B1031}",
    "{6E3C2A32-5B71-4D0E-9F4A-3C1D7E2B1032}", "{6E3C2A33-5B71-4D0E-9F4A-3C1D7E2B1033}",
    "{6E3C2A34-5B71-4D0E-9F4A-3C1D7E2B1034}", "{6E3C2A35-5B71-4D0E-9F4A-3C1D7E2B1035}",
    "{6E3C2A36-5B71-4D0E-9F4A-3C1D7E2B1036}", "{6E3C2A37-5B71-4D0E-9F4A-3C1D7E2B1037}",
    "{6E3C2A38-5B71-4D0E-9F4A-3C1D7E2B1038}", "{6E3C2A39-5B71-4D0E-9F4A-3C1D7E2B1039}",
    "{6E3C2A3A-5B71-4D0E-9F4A-3C1D7E2B103A}", "{6E3C2A3B-5B71-4D0E-9F4A-3C1D7E2B103B}",
    "{6E3C2A3C-5B71-4D0E-9F4A-3C1D7E2B103C}", "{6E3C2A3D-5B71-4D0E-9F4A-3C1D7E2B103D}",
    "{6E3C2A3E-5B71-4D0E-9F4A-3C1D7E2B103E}", "{6E3C2A3F-5B71-4D0E-9F4A-3C1D7E2B103F}",
    "{6E3C2A40-5B71-4D0E-9F4A-3C1D7E2B1040}", "{6E3C2A41-5B71-4D0E-9F4A-3C1D7E2B1041}",
    "{6E3C2A42-5B71-4D0E-9F4A-3C1D7E2B1042}", "{6E3C2A43-5B71-4D0E-9F4A-3C1D7E2B1043}",
    "{6E3C2A44-5B71-4D0E-9F4A-3C1D7E2B1044}", "{6E3C2A45-5B71-4D0E-9F4A-3C1D7E2B1045}",
    "{6E3C2A46-5B71-4D0E-9F4A-3C1D7E2B1046}", "{6E3C2A47-5B71-4D0E-9F4A-3C1D7E2B1047}",
    "{6E3C2A48-5B71-4D0E-9F4A-3C1D7E2B1048}", "{6E3C2A49-5B71-4D0E-9F4A-3C1D7E2B1049}",
    "{6E3C2A4A-5B71-4D0E-9F4A-3C1D7E2B104A}", "{6E3C2A4B-5B71-4D0E-9F4A-3C1D7E2B104B}",
    "{6E3C2A4C-5B71-4D0E-9F4A-3C1D7E2B104C}", "{6E3C2A4D-5B71-4D0E-9F4A-3C1D7E2B104D}",
    "{6E3C2A4E-5B71-4D0E-9F4A-3C1D7E2B104E}", "{6E3C2A4F-5B71-4D0E-9F4A-3C1D7E2B104F}",
    "{6E3C2A50-5B71-4D0E-9F4A-3C1D7E2B1050}",
    nullptr};
const char* const kKvrWindowsFiles[] = {"KorvaneScanner.url", nullptr};
const char* const kKvrSystemFiles[] = {"kvrcpl.cpl", "kvrres0409.dll", "kvrres0411.dll", "kvrsetup32.dll", nullptr};
const char* const kKvrSystemFilesAtRestart[] = {"kvrusd.dll", "kvrsti.dll", "kvrwia.dll", nullptr};
const char* const kKvrInfFiles9x[] = {"Inf\\Other\\KORVANEKVR.INF", nullptr};

}  // namespace

const Generation& Zorq() {
    static const Generation g{kZorqScsi,         kZorqUsb,           kZorqClasses,         kZorqWindowsFiles,
                              kZorqSystemFiles,  kZorqSystemFilesAtRestart, kZorqInfFiles9x, "ZorqSetupWnd",
                              "Zorq Scanner Setup", "ZorqMonitor",     "ZorqTwain"};
    return g;
}

const Generation& Kvr() {
    static const Generation g{kKvrScsi,        kKvrUsb,        kKvrClasses, kKvrWindowsFiles, kKvrSystemFiles,
                              kKvrSystemFilesAtRestart, kKvrInfFiles9x, nullptr, nullptr, nullptr, nullptr};
    return g;
}

}  // namespace uninkvrtw
