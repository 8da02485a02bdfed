// The colour dialog of the preview's display options: alpha channel shown,
// its own texts in English whatever the GUI language. Run modally with exec.
#pragma once

#include "gui/twsourcegui/TwsourceGui.h"

#include <QColorDialog>

class TWSOURCEGUI_API CustomColorDialog : public QColorDialog {
    Q_OBJECT
public:
    CustomColorDialog(const QColor& initial, const QIcon& icon, QWidget* parent = nullptr);
};
