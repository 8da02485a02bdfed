// Controls that apply their style sheet once, when they are first shown:
// the concrete class says what ApplyStyleSheet applies (reading the colour
// theme at that moment); later shows, theme changes and layout direction
// changes never restyle them.
#pragma once

#include "gui/twsourcegui/TwsourceGui.h"

#include <QPushButton>
#include <QToolButton>
#include <QWidget>

class QShowEvent;

class SettingStyleSheetOnlyOnce {
protected:
    // True once: at the first call after construction.
    bool TakePending() {
        const bool pending = m_Pending;
        m_Pending = false;
        return pending;
    }
    bool m_Pending = true;
};

class TWSOURCEGUI_API SettingStyleSheetPushButton : public QPushButton, public SettingStyleSheetOnlyOnce {
    Q_OBJECT
public:
    explicit SettingStyleSheetPushButton(QWidget* parent = nullptr) : QPushButton(parent) {}
    virtual void ApplyStyleSheet() = 0;

protected:
    void showEvent(QShowEvent* event) override;
};

class TWSOURCEGUI_API SettingStyleSheetToolButton : public QToolButton, public SettingStyleSheetOnlyOnce {
    Q_OBJECT
public:
    explicit SettingStyleSheetToolButton(QWidget* parent = nullptr) : QToolButton(parent) {}
    virtual void ApplyStyleSheet() = 0;

protected:
    void showEvent(QShowEvent* event) override;
};

class TWSOURCEGUI_API SettingStyleSheetWidget : public QWidget, public SettingStyleSheetOnlyOnce {
    Q_OBJECT
public:
    explicit SettingStyleSheetWidget(QWidget* parent = nullptr) : QWidget(parent) {}
    virtual void ApplyStyleSheet() = 0;

protected:
    void showEvent(QShowEvent* event) override;
};
