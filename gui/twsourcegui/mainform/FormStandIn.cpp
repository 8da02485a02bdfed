/*
 * Turns a table of names and kinds into real widgets, so a page can be addressed by object name
 * before it has a proper layout. AddStandInPage creates the page and calls AddStandInControls for
 * the scroll area, which calls MakeStandInControls to fill it, one Make call per row.
 */
#include "gui/twsourcegui/mainform/FormStandIn.h"

#include "gui/twsourcegui/mainform/FormBuilder.h"
#include "gui/twsourcegui/widgets/CustomGroupBox.h"
#include "gui/twsourcegui/widgets/CustomLabel.h"
#include "gui/twsourcegui/widgets/CustomMessageLabel.h"
#include "gui/twsourcegui/widgets/CustomSlider.h"
#include "gui/twsourcegui/widgets/CustomSpinBox.h"
#include "gui/twsourcegui/widgets/NavigationButtons.h"

#include <QCheckBox>
#include <QScrollArea>
#include <QStackedWidget>

namespace mainform {

namespace {
// Has a case for each StandInClass value. The caller uses the result unchecked, so a new kind
// needs its case here before a table may use it.
QWidget* Make(StandInClass kind, QWidget* parent) {
    switch (kind) {
    case StandInClass::Lv2: {
        auto* header = new Lv2CustomButton(parent);
        header->setCheckable(true);
        // Headers under the same parent exclude one another: checking one unchecks the others.
        header->setAutoExclusive(true);
        return header;
    }
    case StandInClass::Lv3: return new Lv3CustomButton(parent);
    case StandInClass::Slider: return new CustomSlider(parent);
    case StandInClass::Spin: return new CustomSpinBox(parent);
    case StandInClass::Check: return new QCheckBox(parent);
    case StandInClass::Group: return new CustomGroupBox(parent);
    case StandInClass::Label: return new CustomLabel(parent);
    case StandInClass::Message: return new CustomMessageLabel(parent);
    case StandInClass::Frame: return new QFrame(parent);
    }
    return nullptr;
}
}  // namespace

void MakeStandInControls(QWidget* parent, QVBoxLayout* layout, const StandInControl* controls, int count) {
    for (int i = 0; i < count; ++i) {
        QWidget* w = Make(controls[i].kind, parent);
        w->setObjectName(QLatin1String(controls[i].name));
        layout->addWidget(w);
    }
}

QWidget* AddStandInControls(QWidget* page, QVBoxLayout* pageLayout, const char* scrollAreaName,
                            const char* contentsName, const StandInControl* controls, int count) {
    auto* area = Named<QScrollArea>(page, scrollAreaName);
    area->setFocusPolicy(Qt::NoFocus);
    area->setWidgetResizable(true);
    // Starts without a parent because setWidget below hands it to the scroll area. Its layout is
    // installed before that call, as QScrollArea requires.
    auto* contents = Named<QWidget>(nullptr, contentsName);
    QVBoxLayout* layout = VBox(contents, 6, QMargins(11, 11, 11, 11));
    MakeStandInControls(contents, layout, controls, count);
    AddVerticalStretch(layout);
    area->setWidget(contents);
    pageLayout->addWidget(area);
    return area;
}

QWidget* AddStandInPage(QStackedWidget* stack, const char* pageName, const StandInControl* controls, int count) {
    auto* page = Named<QWidget>(stack, pageName);
    page->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
    QVBoxLayout* layout = VBox(page);
    const QString name = QLatin1String(pageName);
    // A page named "X" gets "XStandInScrollArea" and "XStandInContents". The converted byte arrays
    // are temporaries that last until this call returns.
    AddStandInControls(page, layout, (name + QStringLiteral("StandInScrollArea")).toLatin1().constData(),
                       (name + QStringLiteral("StandInContents")).toLatin1().constData(), controls, count);
    stack->addWidget(page);
    return page;
}

}  // namespace mainform
