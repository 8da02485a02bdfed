/*
 * Builds the about page as a vertical stack of frames, one for each block of information, with
 * thin lines between several of them. Because a block's widgets live inside its own frame, the
 * owner can switch whole blocks between the TWAIN and ISIS views by showing or hiding frames and
 * lines. The form sets the fixed captions, while the product name, version numbers, ISIS texts and
 * table rows are left for the owner to fill. The page is a plain widget, and no slots are
 * connected by name.
 */
#include "gui/twsourcegui/dialogs/Ui_VersionDialog.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPixmap>
#include <QSpacerItem>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Returns the frame and hands its new layout back through layout, which must not be null and whose
// previous value is overwritten. The frame owns the layout, so a caller may drop the pointer once
// the block is filled.
QFrame* Frame(QWidget* parent, const char* name, QVBoxLayout** layout, int margins) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(QLatin1String(name));
    *layout = new QVBoxLayout(frame);
    (*layout)->setContentsMargins(margins, margins, margins, margins);
    return frame;
}

QFrame* Line(QWidget* parent, const char* name) {
    auto* line = new QFrame(parent);
    line->setObjectName(QLatin1String(name));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Raised);
    // Fixing the height keeps the vertical layout from stretching the line when the page has room
    // to spare.
    line->setFixedHeight(2);
    return line;
}

QLabel* Label(QWidget* parent, const char* name, bool wrap) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setWordWrap(wrap);
    return label;
}

}  // namespace

void Ui_VersionDialog::setupUi(QWidget* page) {
    if (page->objectName().isEmpty()) page->setObjectName(QStringLiteral("VersionDialog"));
    page->resize(300, 752);
    QFont font;
    font.setFamilies({QString::fromUtf8("メイリオ")});
    // Set on the page, so children without a font of their own inherit the family.
    page->setFont(font);
    verticalLayout = new QVBoxLayout(page);
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);

    // One variable serves all blocks, and each call to Frame points it at the new frame's layout.
    // A block's widgets must therefore be added before the next Frame call, or they would land in
    // the following block.
    QVBoxLayout* inner = nullptr;
    AboutTwainVersionFrame = Frame(page, "AboutTwainVersionFrame", &inner, 6);
    label_ProductName = Label(AboutTwainVersionFrame, "label_ProductName", true);
    inner->addWidget(label_ProductName);
    // The row has no parent until addLayout hands it to the frame's layout.
    auto* row = new QHBoxLayout();
    label_VersionCaption = Label(AboutTwainVersionFrame, "label_VersionCaption", false);
    label_Version = Label(AboutTwainVersionFrame, "label_Version", false);
    row->addWidget(label_VersionCaption);
    // The stretch gives the spare width to the number, so the caption stays right next to it.
    row->addWidget(label_Version, 1);
    inner->addLayout(row);
    label_Legal = Label(AboutTwainVersionFrame, "label_Legal", true);
    inner->addWidget(label_Legal);
    verticalLayout->addWidget(AboutTwainVersionFrame);
    line_Twain = Line(page, "line_Twain");
    verticalLayout->addWidget(line_Twain);

    AboutTwainLogoFrame = Frame(page, "AboutTwainLogoFrame", &inner, 6);
    label_TwainLogo = Label(AboutTwainLogoFrame, "label_TwainLogo", false);
    label_TwainLogo->setFixedSize(100, 100);
    // The picture is scaled to fill the fixed square of 100 by 100 whatever its own size, so one
    // that is not square would appear distorted.
    label_TwainLogo->setScaledContents(true);
    label_TwainLogo->setPixmap(QPixmap(QStringLiteral(":/AddHookMode/Resources/TWAIN_logo.png")));
    label_TwainLogoText = Label(AboutTwainLogoFrame, "label_TwainLogoText", false);
    inner->addWidget(label_TwainLogo);
    inner->addWidget(label_TwainLogoText);
    verticalLayout->addWidget(AboutTwainLogoFrame);

    // This is the one frame without margins; the others use 6.
    AboutIsisVersionFrame = Frame(page, "AboutIsisVersionFrame", &inner, 0);
    label_IsisVersionL1 = Label(AboutIsisVersionFrame, "label_IsisVersionL1", true);
    label_IsisVersionL2 = Label(AboutIsisVersionFrame, "label_IsisVersionL2", true);
    inner->addWidget(label_IsisVersionL1);
    inner->addWidget(label_IsisVersionL2);
    verticalLayout->addWidget(AboutIsisVersionFrame);

    line_IsisLogo = Line(page, "line_IsisLogo");
    verticalLayout->addWidget(line_IsisLogo);
    AboutIsisLogoFrame = Frame(page, "AboutIsisLogoFrame", &inner, 6);
    label_IsisLogo = Label(AboutIsisLogoFrame, "label_IsisLogo", false);
    label_NotCerfified = Label(AboutIsisLogoFrame, "label_NotCerfified", true);
    // Starts from a copy of the label's current font, so that just the size changes, to 6 points.
    QFont small = label_NotCerfified->font();
    small.setPointSize(6);
    label_NotCerfified->setFont(small);
    inner->addWidget(label_IsisLogo);
    inner->addWidget(label_NotCerfified);
    verticalLayout->addWidget(AboutIsisLogoFrame);

    line_IsisComponents = Line(page, "line_IsisComponents");
    verticalLayout->addWidget(line_IsisComponents);
    AboutIsisComponentFrame = Frame(page, "AboutIsisComponentFrame", &inner, 6);
    label_Components = Label(AboutIsisComponentFrame, "label_Components", true);
    tableWidget_ComponentsInformation = new QTableWidget(AboutIsisComponentFrame);
    QTableWidget* table = tableWidget_ComponentsInformation;
    table->setObjectName(QStringLiteral("tableWidget_ComponentsInformation"));
    table->setMinimumHeight(25);
    QFont tableFont = table->font();
    tableFont.setPointSize(8);
    table->setFont(tableFont);
    table->setFrameShape(QFrame::NoFrame);
    // The table is for display: no editing, no selection, and Tab leaves the table instead of
    // walking through its cells. Rows and columns are created when the ISIS page is filled.
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setTabKeyNavigation(false);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setShowGrid(false);
    table->horizontalHeader()->setVisible(false);
    table->verticalHeader()->setVisible(false);
    table->verticalHeader()->setDefaultSectionSize(20);
    inner->addWidget(label_Components);
    inner->addWidget(table);
    verticalLayout->addWidget(AboutIsisComponentFrame);

    line_IsisNotice = Line(page, "line_IsisNotice");
    verticalLayout->addWidget(line_IsisNotice);
    AboutIsisNoticeFrame = Frame(page, "AboutIsisNoticeFrame", &inner, 6);
    label_IsisNotice = Label(AboutIsisNoticeFrame, "label_IsisNotice", true);
    inner->addWidget(label_IsisNotice);
    verticalLayout->addWidget(AboutIsisNoticeFrame);

    // The expanding spacer takes up the free height and keeps the blocks at the top and the
    // build-time label at the bottom, also when hidden frames leave more room. The layout takes
    // ownership of it.
    verticalLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    label_BuildTime = Label(page, "label_BuildTime", false);
    verticalLayout->addWidget(label_BuildTime);
    retranslateUi(page);
}

// The page itself has no text to translate, so the parameter is unnamed. Labels filled at run time
// are left alone, so another call does not wipe the version or the product name.
void Ui_VersionDialog::retranslateUi(QWidget*) {
    const auto tr = [](const char* text) { return QCoreApplication::translate("VersionDialog", text); };
    label_VersionCaption->setText(tr("Version"));
    label_Legal->setText(tr("Korvane scanner software"));
    label_Components->setText(tr("Components Information:"));
    label_BuildTime->setText(QString());
}
