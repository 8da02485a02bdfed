/*
 * Shows mode, resolution and size of the page in three labels, read through a source pointer that
 * is kept, not copied. The texts change only when UpdateTexts runs, so it has to follow each new
 * fetch.
 */
#include "gui/preview/PreviewStatusBar.h"

#include "gui/preview/PreviewUtilClass.h"
#include "gui/twsourcegui/streams/IndividualSettingsCollection.h"

#include <QCoreApplication>
#include <QLabel>

PreviewStatusBar::PreviewStatusBar(QWidget* parent) : QStatusBar(parent) {
    QLabel** labels[] = {&m_Mode, &m_Resolution, &m_Size};
    for (QLabel** label : labels) {
        *label = new QLabel(this);
        QFont font = (*label)->font();
        font.setFamily("Meiryo");
        (*label)->setFont(font);
        addWidget(*label, 0);
    }
}

void PreviewStatusBar::UpdateTexts() {
    if (!m_Source || !m_Source->info) return;
    const PreviewImageInfo& info = *m_Source->info;
    m_Mode->setText(FormatPreviewImageInfo(m_Source->imageModeTable, info.pageSide == 2, info.streamNumber,
                                           info.pixelType));
    // The cast cuts the fraction off, so 299.9 shows as "299 dpi".
    m_Resolution->setText(QString::asprintf("%d ", static_cast<int>(info.resolution)) +
                          QCoreApplication::translate("QObject", "dpi"));
    m_Size->setText(QString::asprintf("%d x %d pixel", info.width, info.length));
}
