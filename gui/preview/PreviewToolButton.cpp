/*
 * Builds the option menu of the preview window in the constructor; the ids given to the entries
 * come back in PreviewWindow::ChangeOption, which acts on them.
 */
#include "gui/preview/PreviewToolButton.h"

#include "gui/twsourcegui/widgets/StyleSheets.h"

#include <QObject>

PreviewToolButton::PreviewToolButton(QWidget* owner) : CustomToolButton(owner) { BuildMenu(); }

void PreviewToolButton::BuildMenu() {
    AddSubMenu(QObject::tr("Ruler"));
    // The last argument is true for just those entries whose check mark PreviewWindow sets: the
    // two show entries and the three units.
    AddAction(ShowRuler, QObject::tr("Show Ruler"), true);
    AddAction(RulerColor, QObject::tr("Select Ruler Color"), false);
    AddAction(MarkerColor, QObject::tr("Select Marker Color"), false);
    EndSubMenu();
    AddSeparator();
    AddSubMenu(QObject::tr("Grid"));
    AddAction(ShowGrid, QObject::tr("Show Grid"), true);
    AddAction(GridColor, QObject::tr("Select Grid Color"), false);
    EndSubMenu();
    AddSeparator();
    AddSubMenu(QObject::tr("Scanning Area"));
    AddAction(AreaLineColor, QObject::tr("Select Line Color"), false);
    AddAction(AreaFillColor, QObject::tr("Select Fill Color"), false);
    AddAction(AreaHoverColor, QObject::tr("Select Hover Color"), false);
    EndSubMenu();
    AddSeparator();
    AddSubMenu(QObject::tr("Ruler Unit"));
    // The units form one group, and their ids follow the unit numbers: PreviewWindow subtracts
    // UnitMillimetres from the id, so inch gives 15 - 14 = 1.
    BeginActionGroup();
    AddAction(UnitMillimetres, QObject::tr("mm"), true);
    AddAction(UnitInches, QObject::tr("inch"), true);
    AddAction(UnitPixels, QObject::tr("pixel"), true);
    EndActionGroup();
    EndSubMenu();
    AddSeparator();
    AddAction(RestoreDefaults, QObject::tr("Restore Default Settings"), false);
}

void PreviewToolButton::ApplyStyleSheet() { setStyleSheet(StyleSheet(StyleSheetId::FlatToolButtonStyleSheet)); }
