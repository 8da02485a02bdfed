// The assisted scan's bridge into the GUI thread. The data source's
// assisted-scan pipe thread must not touch the GUI: it asks through two
// queued signals, which this object answers on the GUI thread, signalling
// the event the waiting thread passed in as its last step on every path:
// putting the source back onto the profile base (the settings in force
// when the assisted scan started, kept in a temporary setting file), and
// saving the settings as a profile in a save dialog of its own. It also
// makes and deletes the profile-base file for the GUI object.
#pragma once

#include "gui/twsourcegui/TwsourceGui.h"

#include <QObject>

#include <cstdint>

class QT_UI;
class SettingFileDlgEx;

// The type name of the pipe thread's signal parameter, as its signal is
// declared (the queued connection matches parameters by name).
using DWORD = uint32_t;

class TWSOURCEGUI_API AssistedScanInterfaceObject : public QObject {
    Q_OBJECT
public:
    AssistedScanInterfaceObject(QT_UI* ui, QObject* parent);
    // Deletes the save dialog and the profile-base file, if any.
    ~AssistedScanInterfaceObject() override;

    // Writes the source's current settings into the profile-base file,
    // made in the temporary folder on first use: 0, or the Win32 code of
    // the failure (a failed write deletes the file).
    DWORD PrepareProfileBaseFile();
    // Deletes the profile-base file: 0, or the Win32 code of the failure
    // (also when there is none).
    DWORD DeleteProfileBaseFile();
    bool HasProfileBase() const { return m_HasProfileBase; }
    const char* GetProfileBasePath() const { return m_ProfileBasePath; }
    // Null when the object was made without the toolkit on its thread.
    SettingFileDlgEx* GetSaveDialog() const { return m_SaveDialog; }

public slots:
    // Runs the save dialog over the assisted-scan window (after the profile
    // password when the rights ask for it), then signals the event.
    void SaveProfile_Assist(void* event);
    // Applies the profile base to the source (preparing it from the current
    // profile when there is none yet) and stores the Win32 result, then
    // signals the event.
    void SetProfileBase_Assist(DWORD* result, void* event);

private:
    // False when the rights ask for the profile password and it is not
    // entered right.
    bool CheckProfilePassword();
    void CenterDialogOnScreen();

    QT_UI* m_Ui;
    CTWAINDS_Vondra* m_Source;
    SettingFileDlgEx* m_SaveDialog;
    bool m_HasProfileBase;
    char m_ProfileBasePath[260];
};
