// What each older driver generation left on a machine (data supplied with
// the removal library).
#pragma once

namespace uninkvrtw {

struct Generation {
    const char* const* scsiIds;          // vendor and model text, 25 characters
    const char* const* usbIds;           // "VID_xxxx&PID_xxxx"
    const char* const* classIds;         // COM class ids of the still-image drivers ("USDClass")
    const char* const* windowsFiles;     // program files in the Windows folder
    const char* const* systemFiles;      // system-folder files deleted at once
    const char* const* systemFilesAtRestart;  // system-folder files deleted at the next restart
    const char* const* infFiles9x;       // setup-information files on Windows 95/98/Me (below the Windows folder)
    const char* setupWindowClass;        // the setup window to close (null: none)
    const char* setupWindowTitle;
    const char* runValue;                // value under ...\CurrentVersion\run (null: none)
    const char* dataSourceFolder;        // folder under "\Twain_32\" (null: not removed)
};

const Generation& Zorq();
const Generation& Kvr();

}  // namespace uninkvrtw
