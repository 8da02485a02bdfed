// The buttons of the detailed settings window: page buttons (level 1),
// setting buttons with their current value (level 2), value buttons (level
// 3) and the image-mode navigation entries, and the fixed-look buttons of
// the top and bottom bars. A value button reports the user's choice with
// ValueChanged(QtUiUniqueID) and never checks itself: its list does.
#pragma once

#include "gui/twsourcegui/widgets/SettingStyleSheet.h"
#include "gui/twsourcegui/widgets/WidgetIdentity.h"

#include <QPushButton>
#include <QString>

class QLabel;

class TWSOURCEGUI_API Lv1CustomButton : public SettingStyleSheetPushButton {
    Q_OBJECT
public:
    explicit Lv1CustomButton(QWidget* parent = nullptr);
    void ApplyStyleSheet() override;
    void SetText(const QString& text);
    QString GetText() const;

public slots:
    void SetChecked(bool checked);

private:
    QLabel* m_Label;
};

class TWSOURCEGUI_API Lv2CustomButton : public SettingStyleSheetPushButton, public QtUiUniqueIdClass {
    Q_OBJECT
public:
    explicit Lv2CustomButton(QWidget* parent = nullptr);
    void ApplyStyleSheet() override;
    void SetCaption(const QString& text);
    QString GetTitle() const;
    void SetValueText(const QString& text);
    QString GetValueText() const;
    void SetValueEnabled(bool enabled);
    void SetIcon(const QString& resourcePath);

public slots:
    void SetChecked(bool checked);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* m_Icon;
    QLabel* m_Caption;
    QLabel* m_Value;
};

class TWSOURCEGUI_API Lv3CustomButton : public SettingStyleSheetPushButton, public QtUiUniqueIdClass {
    Q_OBJECT
public:
    explicit Lv3CustomButton(QWidget* parent = nullptr);
    void ApplyStyleSheet() override;
    void SetText(const QString& text);
    QString GetText() const;
    // Remembers the flag (IsEnabledFlag) and enables or disables the button.
    void SetEnabled(bool enabled);
    bool IsEnabledFlag() const { return m_EnabledFlag; }
    void SetUpNeighbour(QWidget* widget) { m_Up = widget; }
    QWidget* GetUpNeighbour() const { return m_Up; }
    void SetDownNeighbour(QWidget* widget) { m_Down = widget; }
    QWidget* GetDownNeighbour() const { return m_Down; }

signals:
    void ValueChanged(QtUiUniqueID id);

public slots:
    void SetChecked(bool checked);

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* m_Label;
    QLabel* m_Check;
    QWidget* m_Up;
    QWidget* m_Down;
    bool m_EnabledFlag;
};

// A checkable value button of the image-mode navigation.
class TWSOURCEGUI_API NavigationButton : public Lv3CustomButton {
    Q_OBJECT
public:
    explicit NavigationButton(QWidget* parent = nullptr);
};

// The flat buttons of the top bar (look of the theme at construction).
class TWSOURCEGUI_API TopButton : public QPushButton {
    Q_OBJECT
public:
    explicit TopButton(QWidget* parent = nullptr);
};

// The buttons of the bottom bar and the simple window.
class TWSOURCEGUI_API BottomButton : public SettingStyleSheetPushButton {
    Q_OBJECT
public:
    explicit BottomButton(QWidget* parent = nullptr) : SettingStyleSheetPushButton(parent) {}
    void ApplyStyleSheet() override;
};
