#pragma once

#include "common/appsettings.h"
#include "window/mainwindow.h"
#include "viewing/bitmaplayer.h"
#include "modalanswerer.h"
#include "ptypeer.h"
#include "simpty.h"
#include "testsupport.h"
#include "ui_mainwindow.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

// Takes the URLs the window asks the desktop to open (QDesktopServices::setUrlHandler).
class UrlRecorder : public QObject
{
    Q_OBJECT
public Q_SLOTS:
    void open(const QUrl& url) { urls.append(url); }

public:
    QList<QUrl> urls;
};

// The real window against a simulated camera, with every box and dialog answered and
// recorded. Test classes derive from it and call init()/cleanup() from their own.
class WindowFixture : public QObject
{
    Q_OBJECT

protected:
    void initFixture()
    {
        failOnAnyWarning();
        answers = std::make_unique<ModalAnswerer>();
        // Each test starts with nothing remembered, and never touches the user's settings.
        settingsFolder = std::make_unique<QTemporaryDir>();
        QVERIFY(settingsFolder->isValid());
        AppSettings::useFile(settingsFolder->filePath(QStringLiteral("settings.ini")));
    }
    void cleanupFixture()
    {
        window.reset();
        simulator.reset();
        silentPeer.reset();
        answers.reset();
        AppSettings::useFile(QString());
        settingsFolder.reset();
    }

    // `link`, when given, names the camera's port, as an adapter keeps its name when it is
    // plugged in again.
    void startSimulator(int firmware = 102, bool paced = false, const QString& link = QString())
    {
        sim::PtySimulator::Options options;
        options.camera.firmware = firmware;
        options.paced = paced;
        options.linkPath = link;
        simulator = std::make_unique<sim::PtySimulator>(options);
        QString error;
        QVERIFY2(simulator->start(&error), qPrintable(error));
    }

    void makeWindow(const QList<MainWindow::ExtraPort>& extra)
    {
        window = std::make_unique<MainWindow>();
        // The machine's own ports would make the dialog's list depend on where the tests run.
        window->setPortEnumerator([] { return QList<SerialPortDescription>(); });
        window->setExtraPorts(extra);
        window->show();
    }

    // A window connected to a fresh simulator; no box may be left over. A paced one sends at
    // the line's rate, so that a transfer takes the time it takes on a real camera.
    void connectToSimulator(int firmware = 102, bool paced = false)
    {
        startSimulator(firmware, paced);
        makeWindow({{QStringLiteral("Simulated camera"), simulator->devicePath()}});
        answers->chooseItem(0);
        window->ui->actionBegin->trigger();
        QCOMPARE(answers->describe(), QStringLiteral("Select a Serial Port: Available Ports"));
        QCOMPARE(state(), QStringLiteral("Connected "));
        answers->clear();
    }

    // After the camera's line went away: the window disconnected, with one box that names
    // the port, and its interface free again. The caller returns when the test failed here.
    void verifyLostLineReported(const QString& port)
    {
        QTRY_COMPARE(state(), QStringLiteral("Disconnected "));
        QTRY_COMPARE(answers->seen().size(), 1);
        // No second box on its way.
        QTest::qWait(300);
        QCOMPARE(answers->seen().size(), 1);
        const ModalAnswerer::Seen box = answers->seen().first();
        QCOMPARE(box.title, QStringLiteral("Camera Disconnected"));
        QVERIFY2(box.text.contains(port) && box.text.contains(QLatin1String("disconnected")), qPrintable(box.text));
        QCOMPARE(window->Tarsic4GUIState->text(), QStringLiteral("Ready "));
        QVERIFY(!window->ui->actionEnd->isEnabled());
    }

    // "objectName.property" of a child of the window.
    QVariant property(const QString& path) const
    {
        const QString name = path.section(QLatin1Char('.'), 0, 0);
        const QString key = path.section(QLatin1Char('.'), 1);
        QObject* object = window->findChild<QObject*>(name);
        if (!object)
            return QStringLiteral("<no object %1>").arg(name);
        return object->property(qPrintable(key));
    }

    QString state() const { return window->Tarsic4State->text(); }
    QString guiState() const { return window->Tarsic4GUIState->text(); }
    Ui_MainWindow* ui() const { return window->ui; }

    std::unique_ptr<sim::PtySimulator> simulator;
    std::unique_ptr<PtyPeer> silentPeer;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<ModalAnswerer> answers;
    std::unique_ptr<QTemporaryDir> settingsFolder;
};
