// A framed notice with an information icon and a text: the dependency and
// restriction messages of the settings pages and a few fixed notices.
// Kinds 1 to 9 show their own text; kind 10 keeps the text and shows the
// icon; kinds 1, 2 and 5 take a list of item names appended.
#pragma once

#include "gui/twsourcegui/widgets/SettingStyleSheet.h"

class QLabel;
class QString;

class TWSOURCEGUI_API CustomMessageLabel : public SettingStyleSheetWidget {
    Q_OBJECT
public:
    explicit CustomMessageLabel(QWidget* parent = nullptr);

    void ApplyStyleSheet() override;
    void SetMessageKind(int kind);
    int MessageKind() const { return m_Kind; }
    void SetText(const QString& text);
    QString Text() const;
    void SetIcon(const QString& resourcePath);
    // A kind-1 notice ("Some items ...") becomes kind 2 ("Disabled when ...").
    void SwitchToKind2();
    // Appends to the text of a notice of kind 1, 2 or 5.
    void AppendText(const QString& text);

private:
    int m_Kind;
    QLabel* m_Icon;
    QLabel* m_Text;
};
