/*
 * Sets everything up in the constructor, so a caller need only run the dialog and read its colour.
 */
#include "gui/preview/CustomColorDialog.h"

#include <QIcon>
#include <QLocale>

CustomColorDialog::CustomColorDialog(const QColor& initial, const QIcon& icon, QWidget* parent)
    : QColorDialog(parent) {
    setWindowIcon(icon);
    setOption(QColorDialog::ShowAlphaChannel);
    setCurrentColor(initial);
    setLocale(QLocale(QLocale::English, QLocale::AnyTerritory));
}
