// The file names are the Linux names of the tools' files (programs without
// extension, libraries ".so"), as this package installs them.
#include "setup/panelremove/RemovalLists.h"

namespace panelremove {

// The guide: its program, settings and language files.
const char* const kGuideFiles[] = {
    "fixguide", "fixguide.ini", "fixguide.chm", "FixGuideRes0409.so", "FixGuideRes0411.so", "FixGuideRes0804.so",
    "FixGuideRes0404.so", "FixGuideRes0407.so", "FixGuideRes040C.so", "FixGuideRes0410.so", "FixGuideRes0C0A.so",
    "FixGuideRes0419.so", "fixguide.log", nullptr};

// The panel: its program, language libraries, support libraries and tools,
// settings files.
const char* const kPanelFiles[] = {
    "panelapp", "panelapp.ini", "usbenv.ini", "KvrScanner.id", "luttool.so", "devaccess.so", "aspibridge.so",
    "KVRTWCM64", "PanelRes0409.so", "PanelRes0411.so", "PanelRes0804.so", "PanelRes0404.so", "PanelRes0412.so",
    "PanelRes0407.so", "PanelRes040C.so", "PanelRes0410.so", "PanelRes0C0A.so", "PanelRes0419.so",
    "PanelRes0416.so", "dulvapanel-x64.so", "galetpanel-x64.so", "heskopanel-x64.so", "jorvapanel-x64.so",
    "kemlopanel-x64.so", "lusadpanel-x64.so", "mirunpanel-x64.so", "nobrapanel-x64.so", "ostivpanel-x64.so",
    "peldapanel-x64.so", "pirnopanel-x64.so", "quarnpanel-x64.so", "raskopanel-x64.so", "resmapanel-x64.so",
    "sotekpanel-x64.so", "trivopanel-x64.so", "ulmarpanel-x64.so", "vadricpanel-x64.so", "vemorpanel.so",
    "wesolpanel-x64.so", "xantupanel.so", "yorbelpanel.so", "panelapp.chm", "panelapp.log", "LaunchXqp",
    "XqpSetting.ini", "XqpButton.ini", "XqpJob.ini", "XqpJob01.ini", "XqpJob02.ini", "XqpJob03.ini",
    "XqpJob04.ini", "XqpJob05.ini", "XqpJob06.ini", "XqpJob07.ini", "XqpJob08.ini", "XqpJob09.ini",
    "XqpJob10.ini", "XqpMenu.ini", "XqpHistory.ini", "XqpUser.ini", "XqpOption.ini", "XqpProfile.ini", nullptr};

}  // namespace panelremove
