// The real window driven against the simulated camera: start state, connecting at each
// firmware version, reset, end, sleeping, the busy lock, failure boxes, the reset tables,
// and closing while a call runs.
#include "common/windowfit.h"
#include "windowfixture.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QStatusBar>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSerialPort>
#include <QTabWidget>
#include <QTimer>

#include <memory>

using Property = QPair<QString, QVariant>; // "objectName.property" -> value
Q_DECLARE_METATYPE(QList<Property>)

class WindowTest : public WindowFixture
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before each test function and before each row of a data-driven one, and
    // cleanup() after it even when the test failed, so no row inherits a window, simulator or
    // answer from the row before.
    void init() { initFixture(); }
    void cleanup() { cleanupFixture(); }

    // Qt Test runs these slots in the order declared here. A slot whose name ends in _data is not
    // a test of its own: it fills the table of the slot with the same name, which then runs once
    // per row.
    void startState();
    void portOrder_data();
    void portOrder();
    void portDialog_data();
    void portDialog();
    void portDialogRefresh();
    void connectAtEachVersion_data();
    void connectAtEachVersion();
    void resetAndEnd();
    void sleeps_data();
    void sleeps();
    void busyActionIsRefused();
    void failures_data();
    void failures();
    void resetTables();
    void closeWhileACallRuns();
    void helpAndAbout();
    void fitsItsPages_data();
    void fitsItsPages();
    void frameFitsInside_data();
    void frameFitsInside();
    void clampedToTheScreen_data();
    void clampedToTheScreen();

};

// Checks a window that has not connected yet: what the labels say, and which actions and pages are
// usable without a camera. The later tests compare against the same label texts once the
// connection changes.
void WindowTest::startState()
{
    makeWindow({});
    QCOMPARE(window->ui->tabWidget->currentIndex(), 0);
    // The status labels end in a space, which is part of the compared text; dropping it from a
    // label breaks the comparisons throughout this class.
    QCOMPARE(window->Tarsic4State->text(), QStringLiteral("Disconnected "));
    QCOMPARE(window->Tarsic4GUIState->text(), QStringLiteral("Ready "));
    QCOMPARE(window->Tarsic4Version->text(), QStringLiteral("Tarsic4 Version 0.00 "));
    QCOMPARE(window->Tarsic4GUIVersion->text(), QStringLiteral("Tarsic4GUI Version 1.00 "));
    QCOMPARE(window->windowTitle(), QStringLiteral("Tarsic4GUI"));
    const Ui_MainWindow* ui = window->ui;
    QVERIFY(ui->actionBegin->isEnabled());
    QCOMPARE(ui->actionBegin->text(), QStringLiteral("&Begin"));
    // These need a connected camera or a picture to work on. QVERIFY2 prints the object name,
    // since a plain QVERIFY in a loop would not tell which action failed.
    for (QAction* action : {ui->actionEnd, ui->actionSleep_Lightly, ui->actionSleep_Deeply, ui->actionSend_Frame,
                            ui->actionSend_Bitmap, ui->actionDump_Frame, ui->actionDump_Bitmap,
                            ui->actionSave_Frame, ui->actionSave_Bitmap, ui->actionClear_Frame,
                            ui->actionClear_Bitmap})
        QVERIFY2(!action->isEnabled(), qPrintable(action->objectName()));
    // A picture from a file can be studied without a camera.
    QVERIFY(ui->actionOpen->isEnabled());
    // Help, the About boxes and Exit have nothing to do with the camera, so they stay usable while
    // disconnected.
    for (QAction* action : {ui->actionTarsic4_Documents, ui->actionTarsic4_Wiki, ui->actionTarsic4_Forums,
                            ui->actionTarsic4_Files, ui->actionAbout_Tarsic4GUI, ui->actionAbout_Qt, ui->actionExit})
        QVERIFY2(action->isEnabled(), qPrintable(action->objectName()));
    // These three pages work on the camera's data and settings, so they are off until a connection
    // exists; connectAtEachVersion() checks that they come on.
    for (QWidget* page : {ui->trackingGroups, ui->Options, ui->Disk})
        QVERIFY(!page->isEnabled());
    // The picture without a camera; the plot over time and its Record button too.
    QVERIFY(ui->Viewing->isEnabled());
    QVERIFY(ui->timePlotGroupBox->isEnabled());
    // The window and its actions have their pictures, read once they are first drawn.
    QVERIFY(!window->windowIcon().pixmap(32).isNull());
    // A QIcon made from a file name reads the file late and need not be null when the file is
    // missing. Asking for a pixmap forces the read, so a wrong resource path shows up here.
    for (QAction* action : {ui->actionBegin, ui->actionEnd, ui->actionSleep_Lightly, ui->actionSleep_Deeply,
                            ui->actionSend_Frame, ui->actionSend_Bitmap, ui->actionDump_Frame, ui->actionDump_Bitmap,
                            ui->actionTarsic4_Documents, ui->actionAbout_Tarsic4GUI, ui->actionAbout_Qt,
                            ui->actionOpen, ui->actionSave_Frame, ui->actionSave_Bitmap, ui->actionClear_Frame,
                            ui->actionClear_Bitmap, ui->actionStop, ui->actionLive, ui->actionExit})
        QVERIFY2(!action->icon().pixmap(24).isNull(), qPrintable(action->objectName()));
}

// The rows together fix the order of the groups: COM, ttyACM, ttyUSB, ttyS, then cu. and tty.
// names, then the rest. Within a numbered group the number decides.
void WindowTest::portOrder_data()
{
    QTest::addColumn<QStringList>("enumerated");
    QTest::addColumn<QStringList>("offered");
    // COM2 comes before COM10 because the numbers are compared as numbers; compared as text, COM10
    // would come first.
    QTest::newRow("groups and numbers")
        << QStringList{"ttyUSB1", "ttyS0", "COM10", "COM2", "ttyACM0", "other"}
        << QStringList{"COM2", "COM10", "ttyACM0", "ttyUSB1", "ttyS0", "other"};
    // "3x" is not a whole number, so COM3x sorts with the number 0 and lands before COM1.
    QTest::newRow("a number that is not whole counts as 0")
        << QStringList{"COM1", "COM3x"} << QStringList{"COM3x", "COM1"};
    QTest::newRow("cu. after the numbered groups, before tty.")
        << QStringList{"tty.usbmodem", "zzz", "cu.usbserial", "ttyS1"}
        << QStringList{"ttyS1", "cu.usbserial", "tty.usbmodem", "zzz"};
    // The group is found from the name behind the directory, while the entry is returned with its
    // full path. /dev/pts/3 matches no known group and goes last.
    QTest::newRow("a full path is in its group")
        << QStringList{"/dev/pts/3", "/dev/ttyUSB0", "COM1"} << QStringList{"COM1", "/dev/ttyUSB0", "/dev/pts/3"};
    // COM01 and COM1 both have the number 1, and the result reverses their input order. A plain
    // stable sort would keep COM01 first and fail this row.
    QTest::newRow("equal numbers: the later one first")
        << QStringList{"COM01", "COM1"} << QStringList{"COM1", "COM01"};
    // An empty list must come back empty, which is what a machine without serial ports gives.
    QTest::newRow("empty") << QStringList{} << QStringList{};
}

void WindowTest::portOrder()
{
    QFETCH(QStringList, enumerated);
    QFETCH(QStringList, offered);
    // The sort is a static function, so this test needs neither a window nor a dialog.
    QCOMPARE(PortDialog::sortPortNames(enumerated), offered);
}

using Ports = QList<SerialPortDescription>;
using Choices = QList<PortChoice>;
// The test table stores its cells by meta type, so both list types must be declared before
// addColumn() and QFETCH use them below.
Q_DECLARE_METATYPE(Ports)
Q_DECLARE_METATYPE(Choices)

void WindowTest::portDialog_data()
{
    QTest::addColumn<Ports>("system");
    QTest::addColumn<Choices>("named"); // on the command line
    // The port remembered from the last successful connection; an empty string means there is
    // none.
    QTest::addColumn<QString>("lastPort");
    QTest::addColumn<QStringList>("offered");
    // Compared with the text of the current entry as shown, so for a port with a description it
    // includes the part after the dash.
    QTest::addColumn<QString>("preselected");

    // The fields are name, description, manufacturer and serial number. The values cover the cases
    // of the label: everything present, nothing but a name, a manufacturer equal to the
    // description, and a serial number made of blanks.
    const Ports system = {
        {"ttyUSB0", "FT232R USB UART", "FTDI", "A601X"},
        {"ttyS0", "", "", ""},
        {"ttyACM0", "Adapter", "Adapter", ""},
        {"ttyUSB1", "", "", "  "},
    };
    // Listed in sorted order, not as enumerated. "Adapter" appears once although it is both
    // description and manufacturer, and the blank serial number of ttyUSB1 adds nothing, so that
    // entry is its bare name.
    const QStringList described = {"ttyACM0 \u2014 Adapter", "ttyUSB0 \u2014 FT232R USB UART, FTDI, serial number A601X",
                                   "ttyUSB1", "ttyS0"};
    QTest::newRow("descriptions after the names") << system << Choices{} << "" << described << described.first();
    QTest::newRow("the port that last connected") << system << Choices{} << "ttyS0" << described << "ttyS0";
    // ttyUSB7 is not in the list, so the preselection falls back to the first entry, as it does
    // with no remembered port.
    QTest::newRow("the last port is gone") << system << Choices{} << "ttyUSB7" << described << described.first();
    // Named ports come first, as given, the first preselected; a system port named by its
    // path is not listed again.
    QTest::newRow("--port first")
        << system << Choices{{"/dev/tarsic4", "/dev/tarsic4"}, {"/dev/ttyUSB0", "/dev/ttyUSB0"}} << "ttyS0"
        << QStringList{"/dev/tarsic4", "/dev/ttyUSB0", "ttyACM0 \u2014 Adapter", "ttyUSB1", "ttyS0"}
        << "/dev/tarsic4";
}

// Opens the port dialog through the Begin action and cancels it, so the test sees what was offered
// and preselected without connecting to anything.
void WindowTest::portDialog()
{
    QFETCH(Ports, system);
    QFETCH(Choices, named);
    QFETCH(QString, lastPort);
    QFETCH(QStringList, offered);
    QFETCH(QString, preselected);
    // Must be stored before Begin opens the dialog, because the preselection depends on it.
    AppSettings().setLastPort(lastPort);
    makeWindow(named);
    // Replaces the real enumeration, so the ports of the machine running the test do not matter.
    // The lambda copies the list because the window belongs to the fixture and outlives this
    // function's locals.
    window->setPortEnumerator([system] { return system; });
    // The answer has to be arranged first: the dialog is modal and runs inside trigger(), which
    // does not return until the dialog is closed.
    answers->cancelNextDialog();
    window->ui->actionBegin->trigger();
    // A single entry also shows that cancelling brought up no further box.
    QCOMPARE(answers->seen().size(), 1);
    QCOMPARE(answers->seen().first().items, offered);
    QCOMPARE(answers->seen().first().current, preselected);
}

// Drives the dialog directly, without a window, to check that Refresh asks for the ports again and
// keeps the choice by name, not by row.
void WindowTest::portDialogRefresh()
{
    Ports system = {{"ttyS0", "", "", ""}, {"ttyS1", "", "", ""}};
    // The lambda holds the list by reference, unlike the one in portDialog(), so the changes made
    // below are what the next refresh finds.
    PortDialog dialog([&system] { return PortDialog::orderedChoices({}, system); }, QString());
    QCOMPARE(dialog.items(), (QStringList{"ttyS0", "ttyS1"}));
    // Row 1 is ttyS1. It is deliberately not the first row, so that a refresh which fell back to
    // the first entry would be noticed.
    dialog.setCurrentRow(1);
    // An adapter plugged in meanwhile is listed first; the chosen port stays chosen.
    system.append({"ttyUSB0", "USB Serial", "", ""});
    // The button is looked up by object name; renaming it makes findChild() return null and this
    // line dereference it.
    dialog.findChild<QPushButton*>(QStringLiteral("portRefreshButton"))->click();
    // The new adapter goes first because the ttyUSB group sorts before ttyS. That moves ttyS1 from
    // row 1 to row 2, and the selection has to move with it.
    QCOMPARE(dialog.items(), (QStringList{"ttyUSB0 \u2014 USB Serial", "ttyS0", "ttyS1"}));
    QCOMPARE(dialog.portName(), QStringLiteral("ttyS1"));
    // All gone: nothing to choose, OK is off.
    system.clear();
    dialog.findChild<QPushButton*>(QStringLiteral("portRefreshButton"))->click();
    // With no entry selected the name is an empty string, so a caller can tell that there is no
    // port to open.
    QCOMPARE(dialog.portName(), QString());
    QVERIFY(!dialog.buttonBox()->button(QDialogButtonBox::Ok)->isEnabled());
}

// The firmware number is the version times 100: 103 appears in the label as 1.03, with two
// decimals and the trailing space.
void WindowTest::connectAtEachVersion_data()
{
    QTest::addColumn<int>("firmware");
    QTest::addColumn<QString>("label");
    QTest::newRow("1.00") << 100 << "Tarsic4 Version 1.00 ";
    QTest::newRow("1.01") << 101 << "Tarsic4 Version 1.01 ";
    QTest::newRow("1.02") << 102 << "Tarsic4 Version 1.02 ";
    QTest::newRow("1.03") << 103 << "Tarsic4 Version 1.03 ";
}

// Connects to a simulated camera of the row's firmware and checks that the window offers the same
// actions and pages for each of the listed versions.
void WindowTest::connectAtEachVersion()
{
    QFETCH(int, firmware);
    QFETCH(QString, label);
    connectToSimulator(firmware);
    QCOMPARE(window->Tarsic4Version->text(), label);
    QCOMPARE(window->Tarsic4GUIState->text(), QStringLiteral("Ready "));
    const Ui_MainWindow* ui = window->ui;
    // One action serves two purposes: it reads Begin while disconnected and Reset while connected.
    // Its tool tip has to change along with its text.
    QCOMPARE(ui->actionBegin->text(), QStringLiteral("&Reset"));
    QCOMPARE(ui->actionBegin->toolTip(), QStringLiteral("Reset (Ctrl+B)"));
    // The Save and Clear actions, which startState() found disabled, are left out here; this list
    // covers what a connection by itself makes usable.
    for (QAction* action : {ui->actionEnd, ui->actionSleep_Lightly, ui->actionSleep_Deeply, ui->actionSend_Frame,
                            ui->actionSend_Bitmap, ui->actionDump_Frame, ui->actionDump_Bitmap, ui->actionOpen})
        QVERIFY2(action->isEnabled(), qPrintable(action->objectName()));
    for (QWidget* page : {ui->Viewing, ui->trackingGroups, ui->Options, ui->Disk})
        QVERIFY(page->isEnabled());
}

// Walks one window through connect, reset, end and connect again, so each step starts from the
// state the previous one left behind.
void WindowTest::resetAndEnd()
{
    connectToSimulator(103);
    window->ui->actionBegin->trigger(); // now it resets
    // A box would mean that the reset failed; the titles of the boxes seen become the failure
    // message.
    QVERIFY2(answers->seen().isEmpty(), qPrintable(answers->titles().join(", ")));
    QCOMPARE(state(), QStringLiteral("Connected "));
    QCOMPARE(window->Tarsic4Version->text(), QStringLiteral("Tarsic4 Version 1.03 "));

    window->ui->actionEnd->trigger();
    QVERIFY(answers->seen().isEmpty());
    QCOMPARE(state(), QStringLiteral("Disconnected "));
    // Ending must take back everything connecting changed: the version label returns to 0.00, the
    // action reads Begin again, and End is disabled.
    QCOMPARE(window->Tarsic4Version->text(), QStringLiteral("Tarsic4 Version 0.00 "));
    QCOMPARE(window->ui->actionBegin->text(), QStringLiteral("&Begin"));
    QVERIFY(!window->ui->actionEnd->isEnabled());

    // The port was closed, so the same simulator can be connected again.
    answers->chooseItem(0);
    // This time the action is Begin again, so it opens the port dialog, which takes the answer
    // arranged just above.
    window->ui->actionBegin->trigger();
    QCOMPARE(state(), QStringLiteral("Connected "));
}

// The rows hold object names, and sleeps() finds the action by that name, so both kinds of sleep
// share one test body.
void WindowTest::sleeps_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("lightly") << "actionSleep_Lightly";
    QTest::newRow("deeply") << "actionSleep_Deeply";
}

// Both sleeps must bring the camera's controls back to their defaults while keeping the entries
// that belong to the window, and must leave the connection open.
void WindowTest::sleeps()
{
    QFETCH(QString, action);
    connectToSimulator();
    Ui_MainWindow* ui = window->ui;
    // Each value differs from its default, otherwise a control that was not put back would go
    // unnoticed. The last two controls set here are the ones expected to keep their values.
    ui->brightnessSlider->setValue(20);
    ui->contrastSlider->setValue(-5);
    ui->agcCheckBox->setChecked(false);
    ui->hmCheckBox->setChecked(true);
    ui->regAddressSpinBox->setValue(7);
    ui->TWRedRangeSpinBox->setValue(50);
    ui->newFolderNameEdit->setText(QStringLiteral("KEEP"));
    window->findChild<QAction*>(action)->trigger();
    QVERIFY2(answers->seen().isEmpty(), qPrintable(answers->titles().join(", ")));
    QCOMPARE(ui->brightnessSlider->value(), 0);
    // The label beside the slider is checked as well as the slider, since it must follow when the
    // value is put back by code and not by the user.
    QCOMPARE(ui->brightnessValue->text(), QStringLiteral("0"));
    QCOMPARE(ui->contrastSlider->value(), 0);
    QVERIFY(ui->agcCheckBox->isChecked());
    QVERIFY(!ui->hmCheckBox->isChecked());
    QCOMPARE(ui->regAddressSpinBox->value(), 0);
    // Only the camera's own settings are forgotten.
    QCOMPARE(ui->TWRedRangeSpinBox->value(), 50);
    QCOMPARE(ui->newFolderNameEdit->text(), QStringLiteral("KEEP"));
    // Sleeping is not ending: the port stays open and the state label does not change.
    QCOMPARE(state(), QStringLiteral("Connected "));
    // The next command wakes the camera.
    window->ui->actionBegin->trigger();
    QCOMPARE(state(), QStringLiteral("Connected "));
    QVERIFY(answers->seen().isEmpty());
}

// Tries to end the connection while a sleep command is still waiting for its answer. The second
// action must be refused with a box, and the first must go on to its own result.
void WindowTest::busyActionIsRefused()
{
    connectToSimulator();
    // The camera loses the sleep command, so the call runs until its deadline.
    simulator->injectFault(sim::Fault::NoAnswer, "SL");
    // Armed before the trigger below, because that call does not return until it has finished. The
    // timer can fire in between since the waiting call keeps processing events. Giving the window
    // as context cancels the timer if the window is destroyed first.
    QTimer::singleShot(100, window.get(), [this] {
        QCOMPARE(window->Tarsic4GUIState->text(), QStringLiteral("Busy "));
        window->ui->actionEnd->trigger();
    });
    window->ui->actionSleep_Lightly->trigger();
    // The order tells the story: the refusal of End comes while the sleep call still runs, and the
    // sleep error follows when its deadline has passed.
    QCOMPARE(answers->seen().size(), 2);
    QCOMPARE(answers->seen().at(0).title, QStringLiteral("End Error"));
    QCOMPARE(answers->seen().at(0).text, QStringLiteral("Please wait until the graphical user interface is not busy"));
    QCOMPARE(answers->seen().at(1).title, QStringLiteral("Sleep Lightly Error"));
    QCOMPARE(answers->seen().at(1).text, QStringLiteral("The Tarsic4 is not responding"));
    QCOMPARE(window->Tarsic4GUIState->text(), QStringLiteral("Ready "));
    // Neither the refused End nor the unanswered command closes the connection.
    QCOMPARE(state(), QStringLiteral("Connected "));
}

void WindowTest::failures_data()
{
    QTest::addColumn<QString>("port"); // "" none, "sim", "silent", "held" (open elsewhere), or a path
    // Whether the port dialog is cancelled; otherwise its first entry is accepted.
    QTest::addColumn<bool>("cancel");
    // The box's first paragraph, PORT for the port's path; "" when no box is expected.
    QTest::addColumn<QString>("text");
    // With no port at all there is no message box, so the expected text is empty just as for a
    // cancelled dialog.
    QTest::newRow("no ports: the dialog says so, and offers a network camera") << "" << false << "";
    QTest::newRow("dialog cancelled") << "sim" << true << "";
    // PORT is a placeholder, since the path of a simulated port is not known until the test has
    // created it; failures() puts the real one in.
    QTest::newRow("port does not exist") << "/dev/tarsic4-no-such-port" << false
                                         << "The serial port PORT was not found.";
    QTest::newRow("port in use") << "held" << false << "The serial port PORT is in use by another program.";
    QTest::newRow("camera does not answer") << "silent" << false << "The Tarsic4 is not responding on PORT.";
}

// Sets up the port condition named by the row, presses Begin, and compares the message boxes that
// came. Whatever the cause, the window must end up disconnected, ready for another try, with End
// disabled.
void WindowTest::failures()
{
    QFETCH(QString, port);
    QFETCH(bool, cancel);
    QFETCH(QString, text);
    QList<MainWindow::ExtraPort> extra;
    std::unique_ptr<QSerialPort> holder;
    if (port == QLatin1String("sim")) {
        startSimulator();
        extra.append({QStringLiteral("Simulated camera"), simulator->devicePath()});
    } else if (port == QLatin1String("silent") || port == QLatin1String("held")) {
        // A port that can be opened but gives no answer. It serves two rows: left free, the camera
        // seems dead; opened by the holder below, the port is busy.
        silentPeer = std::make_unique<PtyPeer>();
        QVERIFY(silentPeer->start());
        silentPeer->withScript([](ScriptedPeer& s) { s.setSilent(true); });
        extra.append({silentPeer->devicePath(), silentPeer->devicePath()});
        if (port == QLatin1String("held")) {
            // Opening the port here first makes the window's own attempt fail. The pointer is
            // declared at function level so that the port stays held until the test ends.
            holder = std::make_unique<QSerialPort>(silentPeer->devicePath());
            QVERIFY(holder->open(QIODevice::ReadWrite));
        }
    } else if (!port.isEmpty()) {
        extra.append({port, port});
    }
    // The row without ports leaves the list empty, and first() must not be called on an empty
    // list.
    if (!extra.isEmpty())
        text.replace(QLatin1String("PORT"), extra.first().portName);
    makeWindow(extra);
    // Arranged before the trigger, as the dialog is answered while trigger() is still running.
    if (cancel)
        answers->cancelNextDialog();
    else
        answers->chooseItem(0);
    window->ui->actionBegin->trigger();

    QStringList boxes;
    // The port dialog is recorded too, so entries are filtered by kind. section() keeps the text
    // before the first blank line: "A\n\nB" gives "A", which leaves further advice in the box out
    // of the comparison.
    for (const ModalAnswerer::Seen& seen : answers->seen()) {
        if (seen.kind == QLatin1String("message"))
            boxes.append(seen.title + QLatin1String(": ") + seen.text.section(QLatin1String("\n\n"), 0, 0));
    }
    // Comparing whole lists also catches a second box, or a box where none is expected.
    QCOMPARE(boxes, text.isEmpty() ? QStringList() : QStringList{QStringLiteral("Begin Error: ") + text});
    QCOMPARE(state(), QStringLiteral("Disconnected "));
    QCOMPARE(window->Tarsic4GUIState->text(), QStringLiteral("Ready "));
    QVERIFY(!window->ui->actionEnd->isEnabled());
    // The row without ports has its own form of the dialog, so the checks of the usual one are
    // skipped for it.
    if (!port.isEmpty()) {
        // The dialog: title bar only, the title, the label, first item preselected, not editable.
        const ModalAnswerer::Seen& dialog = answers->seen().first();
        QCOMPARE(dialog.title, QStringLiteral("Select a Serial Port"));
        QCOMPARE(dialog.text, QStringLiteral("Available Ports"));
        // value(0) gives an empty string for an empty list, where first() would be invalid.
        QCOMPARE(dialog.current, dialog.items.value(0));
        QVERIFY(!dialog.editable);
        QVERIFY(!(dialog.flags & Qt::WindowCloseButtonHint));
        QVERIFY(!(dialog.flags & Qt::WindowContextHelpButtonHint));
    }
}

// Compares a long table of control properties, then the window's stored values, with what a reset
// must leave behind.
void WindowTest::resetTables()
{
    connectToSimulator();
    Ui_MainWindow* ui = window->ui;
    // Move controls away from their power-up values; a reset brings back those of the camera.
    ui->TWGreenRangeSpinBox->setValue(99);
    // The dial moves to 2000 and must come back to 1500, both in the control and in the latched
    // pulse length checked further down.
    ui->panDial->setValue(2000);
    ui->xMaxSpinBox->setValue(10);
    ui->m0RadioButton->setChecked(true);
    ui->LEDFrequencySpinBox->setValue(77);
    ui->GHBinsComboBox->setCurrentIndex(3);
    ui->sfHResComboBox->setCurrentIndex(2);
    ui->sentBitmapOpacitySpinBox->setValue(0.9);
    ui->entryNameEdit->setText(QStringLiteral("X"));
    ui->archiveCheckBox->setChecked(true);
    ui->pollModeCheckBox->setChecked(true);
    ui->APPGainSpinBox->setValue(3);
    // Since the window is connected, this is Reset. Of the values set above, the green range of
    // 99, the bins index, the resolution index and the opacity must survive it; the others go
    // back.
    window->ui->actionBegin->trigger();
    QVERIFY(answers->seen().isEmpty());

    // The window's own choices (resolutions, opacities, ranges, histogram) are kept.
    const QList<Property> expected = {
        {"sfHResComboBox.currentIndex", 2}, {"dfVResComboBox.currentIndex", 0},
        {"sentBitmapOpacitySpinBox.value", 0.9}, {"sentFrameOpacitySpinBox.value", 1.0},
        {"sentBitmapOpacitySpinBox.enabled", false}, {"trackSelectionButton.enabled", false},
        {"clearSelectionButton.enabled", false}, {"TCStopPushButton.enabled", false},
        {"TWStopPushButton.enabled", false}, {"TWRedRangeSpinBox.value", 30}, {"TWGreenRangeSpinBox.value", 99},
        {"TWBlueRangeSpinBox.value", 30}, {"centroidMXValue.text", "0"}, {"confidenceValue.text", "0"},
        {"GMStopPushButton.enabled", false}, {"GHStopPushButton.enabled", false},
        {"GHChannelComboBox.currentIndex", 0}, {"GHBinsComboBox.currentIndex", 3}, {"blueStdevValue.text", "0"},
        {"agcCheckBox.checked", true}, {"awbCheckBox.checked", true}, {"hmCheckBox.checked", false},
        {"ctCheckBox.checked", false}, {"brightnessSlider.value", 0}, {"contrastValue.text", "0"},
        {"panGroupBox.checked", false}, {"tiltGroupBox.checked", false}, {"panDial.value", 1500},
        {"tiltDial.value", 1500}, {"panValue.text", "1500"}, {"tiltValue.text", "1500"},
        {"redMinSpinBox.value", 0}, {"redMaxSpinBox.value", 255}, {"greenMaxSpinBox.value", 255},
        {"blueMaxSpinBox.value", 255}, {"xMinSpinBox.value", 0}, {"yMinSpinBox.value", 0},
        {"xMaxSpinBox.value", 159}, {"yMaxSpinBox.value", 119}, {"m0RadioButton.checked", false},
        {"m1RadioButton.checked", true}, {"mfCheckBox.checked", true}, {"msCheckBox.checked", false},
        {"APGroupBox.checked", false}, {"ATReversedCheckBox.checked", false}, {"APPGainSpinBox.value", 400},
        {"APDGainSpinBox.value", 100}, {"ATPGainSpinBox.value", 400}, {"ATDGainSpinBox.value", 100},
        {"PPOGroupBox.checked", false}, {"PPOLowRadioButton.checked", true}, {"TPOHighRadioButton.checked", false},
        {"LEDCGroupBox.checked", true}, {"LEDFrequencySpinBox.value", 0}, {"invertedFilterOffButton.checked", true},
        {"invertedFilterOnButton.checked", false}, {"noiseFilterSpinBox.value", 0},
        {"pollModeCheckBox.checked", false}, {"histogramTrackingCheckBox.checked", false},
        {"regValueSpinBox.value", 0}, {"StatusCGroupBox.checked", false}, {"userButtonStateValue.text", "0"},
        {"tiltServoPositionValue.text", "0"}, {"volumeLabelValue.text", "0"}, {"usedSectorCountValue.text", "0"},
        {"entryNameEdit.text", ""}, {"newFileNameEdit.text", ""}, {"archiveCheckBox.checked", false},
        {"readOnlyCheckBox.checked", false}, {"selectedItemBox.enabled", false},
    };
    // The property name is appended to both sides so that a mismatch shows which entry failed: the
    // pan dial compares as "1500 panDial.value". Numbers and booleans are compared in their text
    // form.
    for (const Property& entry : expected)
        QCOMPARE(property(entry.first).toString() + " " + entry.first, entry.second.toString() + " " + entry.first);

    // The members are read when this array is built, so it has to stand after the reset; built
    // earlier, it would hold the old values.
    const struct
    {
        const char* name;
        int actual;
        int value;
    } latched[] = {
        {"latchedPanPulseLengthValue", window->latchedPanPulseLengthValue, 1500},
        {"latchedXMaxValue", window->latchedXMaxValue, 159},
        {"latchedYMaxValue", window->latchedYMaxValue, 119},
        {"latchedRedMaxValue", window->latchedRedMaxValue, 255},
        {"latchedPanPGainValue", window->latchedPanPGainValue, 400},
        {"latchedTiltDGainValue", window->latchedTiltDGainValue, 100},
        {"latchedLEDFrequencyValue", window->latchedLEDFrequencyValue, 0},
        {"latchedM1State", window->latchedM1State, 1},
        {"latchedP0State", window->latchedP0State, 1},
        {"latchedFilterOffState", window->latchedFilterOffState, 1},
        {"latchedPMState", window->latchedPMState, 0},
        {"statusUpdateEnable", window->statusUpdateEnable, 0},
        {"needToRescaleGetMean", window->needToRescaleGetMean, 1},
    };
    // These are plain members and not properties, so they need this second loop; the stored name
    // is what gets printed on a mismatch.
    for (const auto& entry : latched)
        QVERIFY2(entry.actual == entry.value, entry.name);
    // A reset drops the frame picture, but the bitmap's opacity stays at 0.9, in step with the
    // spin box value kept in the table above.
    QVERIFY(window->SFPixmap->pixmap().isNull());
    QCOMPARE(window->SBPixmap->opacity(), 0.9);
}

// Closes the window while Begin is still waiting for a camera that does not answer. The waiting
// call must stop early and must not report an error for a window that is going away.
void WindowTest::closeWhileACallRuns()
{
    silentPeer = std::make_unique<PtyPeer>();
    QVERIFY(silentPeer->start());
    silentPeer->withScript([](ScriptedPeer& s) { s.setSilent(true); });
    makeWindow({{silentPeer->devicePath(), silentPeer->devicePath()}});
    answers->chooseItem(0);
    // 300 ms is well inside the nine seconds the call would otherwise wait, so the close arrives
    // in the middle of it. A failing QCOMPARE here leaves just the lambda, not the test function,
    // though the failure is still recorded.
    QTimer::singleShot(300, window.get(), [this] {
        QCOMPARE(window->Tarsic4GUIState->text(), QStringLiteral("Busy "));
        window->close();
    });
    window->ui->actionBegin->trigger();
    // The call gave up at once instead of running out its nine seconds, and no box came.
    QTRY_VERIFY(!window->isVisible());
    // The port dialog is the one thing that was shown; an error box from the abandoned call would
    // add a second title.
    QCOMPARE(answers->titles(), QStringList{QStringLiteral("Select a Serial Port")});
    // Destroying the window inside the test, while the silent peer still exists, makes the
    // teardown after an interrupted call part of what is tested.
    window.reset();
}

// Runs each help action twice, first where no program can open the page and then with a handler
// that records the address, and afterwards checks both About boxes and the diagnostic report.
void WindowTest::helpAndAbout()
{
    makeWindow({});
    // Without a desktop to hand them to, each help action says so in its own box.
    // Each entry named for the page it opens.
    const struct
    {
        const char* action;
        const char* entry;
        const char* title;
        const char* text;
    } help[] = {
        {"actionTarsic4_Documents", "&Manual", "Open Manual Error", "The manual"},
        {"actionTarsic4_Wiki", "&Step by Step", "Open Step by Step Error", "The manual's step-by-step page"},
        {"actionTarsic4_Forums", "&Questions and Problems", "Open Questions and Problems Error",
         "The manual's page of questions and problems"},
        {"actionTarsic4_Files", "&Disk Tab and Card Files", "Open Disk Tab Help Error",
         "The manual's page on the Disk tab"},
    };
    // Text and box title are checked per entry, as the object names of the actions no longer
    // resemble the menu entries.
    for (const auto& entry : help) {
        QCOMPARE(window->findChild<QAction*>(entry.action)->text(), QString::fromLatin1(entry.entry));
        // Forgets the boxes of the previous round, so that describe() and first() below refer to
        // this action.
        answers->clear();
        // Qt prints this warning when the platform cannot open documents. Announcing it keeps the
        // log quiet, and Qt Test fails the function if the warning does not come, so it also
        // proves that opening was attempted.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("does not support QPlatformServices::openDocument"));
        window->findChild<QAction*>(entry.action)->trigger();
        // For the first entry the whole text is "Open Manual Error: The manual could not be
        // opened: the desktop has no program for web pages."
        QCOMPARE(answers->describe(), QString::fromLatin1(entry.title) + ": " + entry.text +
                                          " could not be opened: the desktop has no program for web pages.");
        QVERIFY(answers->seen().first().informative.startsWith(QLatin1String("Open ")));
    }
    // With a desktop, the pages of the manual shipped beside the program open, and no box.
    UrlRecorder recorder;
    // From here on openUrl() hands file addresses to the recorder's slot "open" instead of the
    // desktop, so no browser starts during the test.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
    answers->clear();
    for (const auto& entry : help)
        window->findChild<QAction*>(entry.action)->trigger();
    // The handler must be removed before the recorder goes out of scope, since the registration is
    // global to the program.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QCOMPARE(answers->describe(), QString());
    QStringList pages;
    for (const QUrl& url : std::as_const(recorder.urls)) {
        QVERIFY(url.isLocalFile());
        // Keeps the last two parts of the path, so /somewhere/docs/index.html becomes
        // docs/index.html and the test does not depend on where the program was built.
        pages.append(url.toLocalFile().section(QLatin1Char('/'), -2));
    }
    // The pages are in the order of the help table, because the loop above triggered the actions
    // in that order.
    QCOMPARE(pages, (QStringList{"docs/index.html", "docs/howto.html", "docs/troubleshooting.html", "docs/disk.html"}));
    answers->clear();
    window->ui->actionAbout_Tarsic4GUI->trigger();
    QCOMPARE(answers->titles(), QStringList{QStringLiteral("About Tarsic4GUI")});
    // Our own text, meant as markup: it shows as a heading and paragraphs.
    QVERIFY(answers->seen().first().text.startsWith(QLatin1String("About Tarsic4GUI\nTarsic4GUI is free software")));
    answers->clear();
    window->ui->actionAbout_Qt->trigger();
    QCOMPARE(answers->titles(), QStringList{QStringLiteral("About Qt")});
    // Copying the report says so where the user looks next.
    window->ui->actionCopy_Diagnostic_Report->trigger();
    QCOMPARE(window->statusBar()->currentMessage(), QStringLiteral("Diagnostic report copied to the clipboard"));
    QVERIFY(QGuiApplication::clipboard()->text().startsWith(QLatin1String("Tarsic4GUI diagnostic report")));
}

// Two screen sizes, each fitted after and before the window is shown, because less is known about
// the layout and the frame before.
void WindowTest::fitsItsPages_data()
{
    QTest::addColumn<QSize>("area");
    // Whether the area is large enough for the pages to show without scroll bars.
    QTest::addColumn<bool>("roomy");
    QTest::addColumn<bool>("beforeShown");
    QTest::newRow("large screen") << QSize(4000, 3000) << true << false;
    QTest::newRow("small screen") << QSize(1000, 820) << false << false;
    // As the window opens: controls added in code are not laid out yet, and count all the same.
    QTest::newRow("large screen, before shown") << QSize(4000, 3000) << true << true;
    // As the window opens, the window system has not told its frame yet.
    QTest::newRow("small screen, before shown") << QSize(1000, 820) << false << true;
}

// Every page shows all of its content without scrolling where the screen has room,
// and the window never outgrows the area it is given.
void WindowTest::fitsItsPages()
{
    QFETCH(QSize, area);
    QFETCH(bool, roomy);
    QFETCH(bool, beforeShown);
    // The area is made up and handed to fitWindow(), so the result does not depend on the screen
    // of the machine running the test.
    const QRect available(QPoint(0, 0), area);
    // The two branches differ in when the fit happens. Here the window is created directly so that
    // fitWindow() can run before show(), the order the "before shown" rows are about.
    if (beforeShown) {
        window = std::make_unique<MainWindow>();
        WindowFit::fitWindow(window.get(), window->ui->tabWidget, available);
        window->show();
    } else {
        makeWindow({});
        WindowFit::fitWindow(window.get(), window->ui->tabWidget, available);
    }
    // With room for the title bar and borders the window system adds: the real ones once it
    // has told them, a guess on the safe side before.
    const QMargins frame = WindowFit::frameMargins(window.get());
    // A top margin of zero would mean that no room was kept for a title bar, and the two size
    // checks below would prove too little.
    QVERIFY(frame.top() > 0);
    QVERIFY(window->width() + frame.left() + frame.right() <= area.width());
    QVERIFY(window->height() + frame.top() + frame.bottom() <= area.height());
    QTabWidget* tabs = window->ui->tabWidget;
    bool anyScrolls = false;
    // A page has to be the current one to be visible and laid out, so the loop switches to each
    // tab before measuring.
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        for (QScrollArea* scroll : tabs->widget(i)->findChildren<QScrollArea*>()) {
            // An area without a widget has nothing to measure, and one that does not resize its
            // widget is not laid out to fill the viewport, so the comparison with the size hint
            // would not apply.
            if (!scroll->widget() || !scroll->widgetResizable())
                continue;
            const QSize wanted = scroll->widget()->sizeHint();
            QTRY_VERIFY(scroll->viewport()->isVisible());
            // Compares the viewport, which is the space left after scroll bars and borders, with
            // the size the content asks for.
            const auto fits = [scroll, wanted] {
                return scroll->viewport()->width() >= wanted.width() && scroll->viewport()->height() >= wanted.height();
            };
            const auto scrolls = [scroll] {
                return scroll->horizontalScrollBar()->isVisible() || scroll->verticalScrollBar()->isVisible();
            };
                    if (roomy) {
                // Scroll bars may disappear some events after the page is shown, so the check is
                // repeated for a while before it fails.
                QTRY_VERIFY2(!scrolls(), qPrintable(tabs->tabText(i)));
                QVERIFY2(fits(), qPrintable(tabs->tabText(i)));
            }
            anyScrolls = anyScrolls || scrolls();
        }
    }
    // Where the screen is small the content is still reachable, through the scroll bars.
    QCOMPARE(anyScrolls, !roomy);
}

// Each row gives the size the content needs, the margins of the frame, and the size the window
// itself should get.
void WindowTest::frameFitsInside_data()
{
    QTest::addColumn<QSize>("needed");
    QTest::addColumn<QMargins>("frame");
    QTest::addColumn<QSize>("fitted");
    // The available area is 1280 x 800; the frames are a title bar and borders.
    QTest::newRow("room to spare") << QSize(1000, 700) << QMargins(1, 20, 1, 5) << QSize(1000, 700);
    // The height with its frame would be 790 + 20 + 5 = 815, over 800, so it is cut to 775. The
    // width, 1200 + 2, still fits and stays.
    QTest::newRow("the title bar would overflow") << QSize(1200, 790) << QMargins(1, 20, 1, 5) << QSize(1200, 775);
    // Both directions are cut to what the frame leaves: 1280 - 4 - 4 = 1272 and 800 - 37 - 4 =
    // 759.
    QTest::newRow("larger both ways") << QSize(1617, 866) << QMargins(4, 37, 4, 4) << QSize(1272, 759);
    // Without margins the whole available area can be used, so the size is limited to 1280 x 800.
    QTest::newRow("no frame") << QSize(1617, 866) << QMargins() << QSize(1280, 800);
}

// The window's size leaves room for its frame, so the frame fits in the available area.
void WindowTest::frameFitsInside()
{
    QFETCH(QSize, needed);
    QFETCH(QMargins, frame);
    QFETCH(QSize, fitted);
    QCOMPARE(WindowFit::fittedSize(needed, QSize(400, 300), QSize(1280, 800), frame), fitted);
}

// Rectangles are given as left, top, width and height. Besides an unchanged one, the rows cover
// one that must shrink and two that merely have to move.
void WindowTest::clampedToTheScreen_data()
{
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QRect>("clamped");
    // The available area is 1920 x 1040 below a 40-pixel panel.
    QTest::newRow("inside") << QRect(100, 100, 800, 600) << QRect(100, 100, 800, 600);
    // The size is cut to the available 1920 x 1040, and the top moves down to 40 so that the panel
    // stays uncovered.
    QTest::newRow("too large") << QRect(0, 0, 2500, 1400) << QRect(0, 40, 1920, 1040);
    // The size fits, so only the position changes: 1920 - 800 = 1120 for the left edge. The area
    // ends at 40 + 1040 = 1080, so the top becomes 1080 - 600 = 480.
    QTest::newRow("off right and bottom") << QRect(1500, 900, 800, 600) << QRect(1120, 480, 800, 600);
    // Each edge is pulled back to the start of the area: left from -300 to 0, top from 0 to 40,
    // with the size unchanged.
    QTest::newRow("under the panel, off left") << QRect(-300, 0, 800, 600) << QRect(0, 40, 800, 600);
}

// A geometry remembered on a larger screen comes back inside the smaller one.
void WindowTest::clampedToTheScreen()
{
    QFETCH(QRect, frame);
    QFETCH(QRect, clamped);
    QCOMPARE(WindowFit::clampedTo(frame, QRect(0, 40, 1920, 1040)), clamped);
}

// Supplies main() with the application object that widgets need. As the test class with its
// Q_OBJECT macro is declared in a source file and not in a header, the generated moc file has to
// be included after it.
QTEST_MAIN(WindowTest)
#include "tst_window.moc"
