#include "gui/twsourcegui/dialogs/VersionDialog.h"

#include <QLabel>
#include <QVBoxLayout>

VersionDialog::VersionDialog(QWidget* parent) : QWidget(parent), m_Product(new QLabel(this)) {
    m_Product->setObjectName(QStringLiteral("label_ProductName"));
    m_Product->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->addWidget(m_Product);
    layout->addStretch();
}

void VersionDialog::SetProductText(const QString& text) { m_Product->setText(text); }

void VersionDialog::Update(int, const char*, int) {}
