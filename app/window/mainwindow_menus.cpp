// The icons, the menus and the tool bar: every camera action in the Camera menu, the tool bar with the
// rarely used pairs each behind one button.
#include "window/mainwindow.h"

#include "common/resourceicon.h"
#include "ui_mainwindow.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include <utility>

namespace {

// A tool-bar button that opens a menu of `actions`; usable while any of them is.
QToolButton* groupButton(QToolBar* bar, const QString& name, const QString& text, const QList<QAction*>& actions)
{
    auto* menu = new QMenu(bar);
    menu->addActions(actions);
    auto* button = new QToolButton(bar);
    button->setObjectName(name);
    button->setText(text);
    button->setIcon(actions.first()->icon());
    button->setToolTip(text);
    button->setMenu(menu);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setToolButtonStyle(bar->toolButtonStyle());
    const auto follow = [button, actions] {
        bool enabled = false;
        for (const QAction* action : actions)
            enabled = enabled || action->isEnabled();
        button->setEnabled(enabled);
    };
    for (QAction* action : actions)
        QObject::connect(action, &QAction::enabledChanged, button, follow);
    follow();
    return button;
}

} // namespace

void MainWindow::setUpIcons()
{
    const QIcon logo = resourceIcon(QStringLiteral(":/Icons/TarsicLogo.png"));
    const QIcon help = resourceIcon(QStringLiteral(":/Icons/help.png"));
    setWindowIcon(logo);
    ui->actionAbout_Tarsic4GUI->setIcon(logo);
    for (QAction* action : {ui->actionTarsic4_Documents, ui->actionTarsic4_Wiki, ui->actionTarsic4_Forums,
                            ui->actionTarsic4_Files})
        action->setIcon(help);
    const std::pair<QAction*, const char*> icons[] = {
        {ui->actionBegin, "begin"},           {ui->actionEnd, "end"},
        {ui->actionSleep_Lightly, "sleepLightly"}, {ui->actionSleep_Deeply, "sleepDeeply"},
        {ui->actionSend_Frame, "sendFrame"},  {ui->actionSend_Bitmap, "sendBitmap"},
        {ui->actionDump_Frame, "dumpFrame"},  {ui->actionDump_Bitmap, "dumpBitmap"},
        {ui->actionAbout_Qt, "QtLogo"},       {ui->actionOpen, "open"},
        {ui->actionSave_Frame, "saveFrame"},  {ui->actionSave_Bitmap, "saveBitmap"},
        {ui->actionClear_Frame, "clearFrame"}, {ui->actionClear_Bitmap, "clearBitmap"},
        {ui->actionStop, "stop"},             {ui->actionLive, "live"},
        {ui->actionExit, "exit"},
    };
    for (const auto& [action, name] : icons)
        action->setIcon(resourceIcon(QStringLiteral(":/Icons/%1.png").arg(QLatin1String(name))));
}

void MainWindow::setUpToolBar()
{
    // Sleeping and storing on the card are seldom wanted; a button each keeps the bar within
    // a small screen's width. The Camera menu lists them all.
    QToolBar* bar = ui->ToolBar;
    QAction* sendFrame = ui->actionSend_Frame;
    bar->insertWidget(sendFrame, groupButton(bar, QStringLiteral("sleepToolButton"), tr("Sleep"),
                                             {ui->actionSleep_Lightly, ui->actionSleep_Deeply}));
    bar->insertSeparator(sendFrame);
    bar->addWidget(groupButton(bar, QStringLiteral("dumpToolButton"), tr("Dump to Card"),
                               {ui->actionDump_Frame, ui->actionDump_Bitmap}));
}
