#include "tools/devinfoc/DeviceValues.h"

namespace devinfoc {

#define ROW(id, page, label, text, flag, element) ValueRow{V::id, page, label, text, flag, element}

const std::array<ValueRow, kValueCount> kValueRows = {{
    ROW(Model, kPageDeviceInfo, "Scanner Model Name : ", 1001, 0, "model"),
    ROW(Serial, kPageDeviceInfo, "Serial No. :", 1002, 0, "n_serial"),
    ROW(AdapterAddress, kPageDeviceInfo, "Quillon (IP Address):", 1034, 1038, "quillon_IP"),
    ROW(Firmware, kPageDeviceInfo, "Firmware Ver. (main) :", 1004, 0, "firmware"),
    ROW(Imprinter, kPageDeviceInfo, "Imprinter Firmware Ver. :", 1015, 1019, "imprinter"),
    ROW(FirstScan, kPageDeviceInfo, "Date of First Scan :", 1005, 0, "first_num"),
    ROW(AdapterName, kPageDeviceInfo, "Quillon (Name) :", 1035, 1039, "quillon_name"),
    ROW(KqvMode, kPageDeviceInfo, "KQV mode : ", 1058, 1059, "KQV"),
    ROW(KqvFirmware, kPageDeviceInfo, "KQV Firmware version : ", 1060, 1061, "KQV_ver"),
    ROW(EmlMode, kPageDeviceInfo, "Emulation mode : ", 1053, 1055, "eml_mode"),
    ROW(EmlOriginal, kPageDeviceInfo, "Emulation (Original model name) : ", 1056, 1057, "eml_org_name"),
    ROW(Physical, kPageDeviceInfo, "Physical Connection Information : ", 1052, 1054, "phys_info"),
    ROW(Destination, kPageDeviceInfo, "Destination Code :", 1091, 1092, "nb_dest"),
    ROW(AssistRoller, kPageDeviceSetting, "Consumable Counter for Assist Roller:", 1027, 1033, "nb_assist"),
    ROW(BrakeRoller, kPageDeviceSetting, "Consumable Counter for brake roller :", 1006, 1049, "nb_brake"),
    ROW(FeedRoller, kPageDeviceSetting, "Consumable Counter for Feed Roller:", 1042, 1045, "nb_feed"),
    ROW(InkBack, kPageDeviceSetting, "Ink Level:Back:", 1025, 1031, "nb_inkback"),
    ROW(InkFront, kPageDeviceSetting, "Ink Level:Front:", 1024, 1030, "nb_inkfront"),
    ROW(InkPost, kPageDeviceSetting, "Ink Level:Post:", 1043, 1046, "nb_inkpos"),
    ROW(InkPre, kPageDeviceSetting, "Ink Level:Pre:", 1044, 1047, "nb_inkpre"),
    ROW(Pad, kPageDeviceSetting, "Consumable Counter for pad:", 1023, 1029, "nb_pad"),
    ROW(PickRoller, kPageDeviceSetting, "Consumable Counter for pick roller :", 1007, 1050, "nb_pick"),
    ROW(SeparatorRoller, kPageDeviceSetting, "Consumable Counter for separator roller:", 1022, 1028, "nb_separator"),
    ROW(FeederPages, kPageDeviceSetting, "Total Counter for ADF :", 1010, 1048, "nb_pages"),
    ROW(FlatbedPages, kPageDeviceSetting, "Total Counter for FB :", 1011, 1020, "nb_pages_FB"),
    ROW(SinceCleaning, kPageDeviceSetting, "Total Count of after cleaning:", 1026, 1032, "nb_clean"),
    ROW(CleaningAlert, 0, "", 0, 0, "nb_conf_clean"),
    ROW(LifeAssist, kPageAlarmInfo, "Life Counter for assist roller : ", 1072, 1073, "nb_lf_assist"),
    ROW(CyclesSinceCleaning, kPageAlarmInfo, "Cycle Counter after cleaning : ", 1074, 1075, "nb_cyc_clean"),
    ROW(LifeBrake, kPageAlarmInfo, "Life Counter for brake roller : ", 1062, 1063, "nb_lf_brake"),
    ROW(LifeFeed, kPageAlarmInfo, "Life Counter for feed roller : ", 1070, 1071, "nb_lf_feed"),
    ROW(LifePad, kPageAlarmInfo, "Life Counter for pad : ", 1068, 1069, "nb_lf_pad"),
    ROW(LifePick, kPageAlarmInfo, "Life Counter for pick roller : ", 1064, 1065, "nb_lf_pick"),
    ROW(LifeSeparator, kPageAlarmInfo, "Life Counter for separator roller : ", 1066, 1067, "nb_lf_separator"),
    ROW(WarnAssist, kPageAlarmInfo, "Life Warning for assist roller : ", 1086, 1087, "nb_wn_assist"),
    ROW(WarnBrake, kPageAlarmInfo, "Life Warning for brake roller : ", 1076, 1077, "nb_wn_brake"),
    ROW(WarnFeed, kPageAlarmInfo, "Life Warning for feed roller : ", 1084, 1085, "nb_wn_feed"),
    ROW(WarnPad, kPageAlarmInfo, "Life Warning for pad : ", 1082, 1083, "nb_wn_pad"),
    ROW(WarnPick, kPageAlarmInfo, "Life Warning for pick roller : ", 1078, 1079, "nb_wn_pick"),
    ROW(WarnSeparator, kPageAlarmInfo, "Life Warning for separator roller : ", 1080, 1081, "nb_wn_separator"),
    ROW(WarnInk, kPageAlarmInfo, "Life Warning for ink : ", 1089, 1090, "nb_wn_ink"),
    ROW(WarnVertical, 0, "", 0, 0, "nb_wn_vertical"),
    ROW(Package, kPageDriverVersion, "Korvane TWAIN DS version :", 1008, 0, "package"),
    ROW(MiniDriver, kPageDriverVersion, "Mini driver version :", 1009, 0, "minidriver"),
    ROW(AdapterSoftware, kPageDriverVersion, "Quillon Software version:", 1037, 1041, "quillon_ver"),
    ROW(PanelVersion, kPageDriverVersion, "Dialvane version:", 1036, 0, "xqp_ver"),
    ROW(IsisDriver, kPageDriverVersion, "ISIS driver version :", 1088, 0, "ISIS_ver"),
    ROW(GenTwain, kPageDriverVersion, "Drevin IP (TWAIN) version :", 1093, 0, "Drevin_IP_TWAIN_Ver"),
    ROW(GenTwainX64, kPageDriverVersion, "Drevin IP (TWAIN x64) version :", 1094, 0, "Drevin_IP_TWAINx64_Ver"),
    ROW(GenIsis, kPageDriverVersion, "Drevin IP (ISIS) version :", 1095, 0, "Drevin_IP_ISIS_Ver"),
}};

#undef ROW

void DeviceValueSet::Reset() {
    text.fill(kUnknown);
    flag.fill(0);
}

}  // namespace devinfoc
