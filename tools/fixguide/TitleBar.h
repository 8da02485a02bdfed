// The popup's drawn caption strip with the program name and a close button
// (RztCustomCtrl), its event interface and the receiver that turns a click on
// the close button into the popup's close command, and the flat two-tab
// control with hot tracking (CRztTab).
#pragma once

#include <QPixmap>
#include <QRect>
#include <QString>
#include <QTabBar>
#include <QWidget>

namespace fixguide {

class CfixguideDlg;

inline constexpr int kCaptionStripId = 777;
inline constexpr int kCaptionStripHeight = 19;
inline constexpr int kCloseCommand = 1021;

// What the caption strip tells its owner.
class IRztCustonCtrlEvent {
public:
    virtual ~IRztCustonCtrlEvent() = default;
    virtual void OnLeftButton() = 0;
    virtual void OnRightButton() = 0;
};

// Posts the close command 1021 to the main window for a click on the close button.
class RztTitleEventReceiver : public IRztCustonCtrlEvent {
public:
    explicit RztTitleEventReceiver(CfixguideDlg* mainWindow) : main_(mainWindow) {}
    void OnLeftButton() override {}
    void OnRightButton() override;

private:
    CfixguideDlg* main_;
};

// The caption strip: a child at the top of its parent, as wide as the
// parent's client area and 19 pixels high, drawn into a back buffer.
class RztCustomCtrl : public QWidget {
public:
    explicit RztCustomCtrl(QWidget* parent);
    ~RztCustomCtrl() override;

    void SetTitle(const QString& text);
    const QString& Title() const { return title_; }
    void SetEventSink(IRztCustonCtrlEvent* sink) { sink_ = sink; }
    void ClearEventSink() { sink_ = nullptr; }

    int PinState() const { return pin_; }
    QRect LeftButtonRect() const { return leftButton_; }
    QRect CloseButtonRect() const { return closeButton_; }
    // The back buffer as last drawn.
    const QPixmap& BackBuffer() const { return buffer_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // WM_SIZE: the buttons' places and the back buffer for the new size.
    void OnSize(int cx, int cy);
    void Redraw();

    int cx_ = 0, cy_ = 0;
    QPixmap buffer_;
    QRect leftButton_, closeButton_, pressed_;
    bool captured_ = false;
    int which_ = 0;  // 1 left, 2 close
    int pin_ = 0;
    QString title_;
    IRztCustonCtrlEvent* sink_ = nullptr;
    QPixmap bitmap157_, bitmap158_, bitmap159_;
};

// The owner-drawn tab control: flat, the selected tab filled light grey, the
// tab under the mouse framed grey and highlight without a fill.
class CRztTab : public QTabBar {
public:
    explicit CRztTab(QWidget* parent);
    int HotItem() const { return hot_; }

protected:
    // Every tab as high as the control, as wide as its text needs.
    QSize tabSizeHint(int index) const override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void PreSubclassWindow();
    void DrawItem(QPainter& painter, const QRect& rect, bool selected, int index);
    void DrawItemFrame(QPainter& painter, const QRect& rect, bool selected, int index);

    int hot_ = -1;
};

}  // namespace fixguide
