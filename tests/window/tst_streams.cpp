// Streams at the window's side against the simulated camera: recording every packet the
// window receives (across streams, after the camera is lost, when the file fails), the
// display's pace, the status bar's figures, and the plot over time with its pause and
// exports.
#include "oddfiles.h"
#include "windowfixture.h"

#include "globals.h"
#include "tracking/recorder.h"
#include "tracking/streamdisplay.h"
#include "tracking/timeplot.h"
#include "window/busylock.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>
#include <QStatusBar>
#include <QPushButton>
#include <QToolButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextDocument>

#include <qcustomplot.h>

#include <optional>

namespace {

const sim::Bounds RedBall{{150, 0, 0}, {255, 110, 110}};

QList<QByteArray> linesOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> lines = file.readAll().split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

class StreamsTest : public WindowFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        initFixture();
        fetched.clear();
        results.clear();
    }
    void cleanup()
    {
        cleanupFixture();
        TarlinkMutex.tryLock();
        TarlinkMutex.unlock();
    }

    void recordingHoldsEveryPacket_data();
    void recordingHoldsEveryPacket();
    void recordingKeepsPacketsWhenTheCameraIsLost();
    void failedWriteStopsOnlyTheRecording_data();
    void failedWriteStopsOnlyTheRecording();
    void recordingSummaryNamesEachFile();
    void quitAsksFirst_data();
    void quitAsksFirst();
    void displayKeepsItsPace();
    void timePlotPausesAndExports();
    void timePlotExportFailures_data();
    void timePlotExportFailures();
    void pictureSizes_data();
    void pictureSizes();
    void pictureExportAsksTheSize();

private:
    // The kinds of the fetches the window starts and the results it handles, in order.
    void watchFetches()
    {
        connect(&window->streamFutureWatcher, &QFutureWatcher<int>::started, this,
                [this] { fetched.append(window->dataPacket); });
        connect(&window->streamFutureWatcher, &QFutureWatcher<int>::finished, this,
                [this] { results.append(window->streamResult); });
    }
    // The packet letters the window received, in order.
    QByteArray received() const
    {
        QByteArray letters;
        for (int i = 0; i < results.size(); ++i) {
            if (results[i] >= 0)
                letters += "FHST"[fetched.value(i)];
        }
        return letters;
    }
    void setModes(bool line, bool switching)
    {
        window->latchedLMState = line;
        window->latchedSMState = switching;
        simulator->withCamera([=](sim::Camera& c) {
            c.tracking().bounds = RedBall;
            c.tracking().lineMode = line;
            c.tracking().switchingMode = switching;
        });
    }
    void startRecording(const QString& path)
    {
        answers->chooseFile(path);
        // Ctrl+R, as the user would.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QTest::keyClick(window.get(), Qt::Key_R, Qt::ControlModifier);
        QVERIFY(ui()->actionRecord->isChecked());
        QVERIFY(window->streamDisplay->recorder()->isRecording());
    }
    QPushButton* button(const char* name) const { return window->findChild<QPushButton*>(QLatin1String(name)); }
    QString guiState() const { return window->Tarsic4GUIState->text(); }
    // The letters of the type column, or T for each row without one.
    static QByteArray typesOf(const QList<QByteArray>& lines)
    {
        const bool typed = lines.value(0).startsWith("time,type,");
        QByteArray letters;
        for (const QByteArray& line : lines.mid(1))
            letters += typed ? line.split(',').value(1).left(1) : QByteArray("T");
        return letters;
    }
    static void verifyRisingTimes(const QList<QByteArray>& lines)
    {
        double last = -1;
        for (const QByteArray& line : lines.mid(1)) {
            const double time = line.left(line.indexOf(',')).toDouble();
            QVERIFY2(time >= last, line.constData());
            last = time;
        }
    }

    QTemporaryDir dir;
    QList<int> fetched;
    QList<int> results;
};

void StreamsTest::recordingHoldsEveryPacket_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<bool>("line");
    QTest::addColumn<bool>("switching");
    QTest::newRow("colour tracking") << "TCStartPushButton" << false << false;
    QTest::newRow("line mode") << "TCStartPushButton" << true << false;
    QTest::newRow("mean, switching mode") << "GMStartPushButton" << false << true;
}

void StreamsTest::recordingHoldsEveryPacket()
{
    QFETCH(QString, start);
    QFETCH(bool, line);
    QFETCH(bool, switching);
    connectToSimulator();
    setModes(line, switching);
    watchFetches();
    const QString path = dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + QLatin1String(".csv"));
    startRecording(path);
    QCOMPARE(answers->describe(), QStringLiteral("Record Packets: CSV files (*.csv)"));
    answers->clear();
    // Two streams, one recording.
    for (int round = 0; round < 2; ++round) {
        button(qPrintable(start))->click();
        QTRY_VERIFY(results.size() >= 6 * (round + 1));
        window->idleCamera();
        QCOMPARE(guiState(), QStringLiteral("Ready "));
    }
    QCOMPARE(answers->describe(), QString());
    QVERIFY(window->streamDisplay->recordingLabel()->isVisible());
    QCOMPARE(window->streamDisplay->recordingLabel()->text(),
             QStringLiteral("Recording: %1 rows").arg(window->streamDisplay->recorder()->rows()));
    // While it records, Record says it stops; stopping with the menu's action tells how many
    // rows went to which file.
    QCOMPARE(ui()->actionRecord->text(), QStringLiteral("Stop &Recording"));
    const qint64 rows = window->streamDisplay->recorder()->rows();
    ui()->actionRecord->trigger();
    QVERIFY(!window->streamDisplay->recorder()->isRecording());
    QVERIFY(!window->streamDisplay->recordingLabel()->isVisible());
    QCOMPARE(ui()->actionRecord->text(), QStringLiteral("&Record Packets..."));
    QCOMPARE(window->statusBar()->currentMessage(),
             QStringLiteral("Recording stopped: %1 rows saved to %2.")
                 .arg(QLocale().toString(rows), QDir::toNativeSeparators(path)));

    const QList<QByteArray> lines = linesOf(path);
    QCOMPARE(typesOf(lines), received());
    verifyRisingTimes(lines);
    QCOMPARE(lines.value(0).startsWith("time,type,"), line || switching);
    // The last tracking row is what the labels show.
    if (start == QLatin1String("TCStartPushButton") || switching) {
        QByteArray last;
        for (const QByteArray& row : lines.mid(1)) {
            if (typesOf({lines.value(0), row}) == "T")
                last = row;
        }
        const QList<QByteArray> fields = last.split(',');
        const int first = lines.value(0).startsWith("time,type,") ? 2 : 1;
        QCOMPARE(QString::fromLatin1(fields.value(first)), ui()->centroidMXValue->text());
        QCOMPARE(QString::fromLatin1(fields.value(first + 7)), ui()->confidenceValue->text());
    }
}

void StreamsTest::recordingKeepsPacketsWhenTheCameraIsLost()
{
    connectToSimulator();
    setModes(false, false);
    watchFetches();
    const QString path = dir.filePath(QStringLiteral("<b>unplugged.csv"));
    startRecording(path);
    button("TCStartPushButton")->click();
    QTRY_VERIFY(results.size() >= 5);
    // The tip names the file as it is, markup and all.
    QTextDocument tip;
    tip.setHtml(window->streamDisplay->recordingLabel()->toolTip());
    QCOMPARE(tip.toPlainText(), path);
    // The line closes, as when the cable is pulled.
    simulator->stop();
    QTRY_COMPARE_WITH_TIMEOUT(guiState(), QStringLiteral("Ready "), 15000);
    QVERIFY(!answers->describe().isEmpty());
    // Still recording, and every packet received is in the file already.
    QVERIFY(window->streamDisplay->recorder()->isRecording());
    const QList<QByteArray> lines = linesOf(path);
    QVERIFY(received().size() >= 5);
    QCOMPARE(typesOf(lines), received());
    verifyRisingTimes(lines);
    QVERIFY(!window->streamDisplay->packetRateLabel()->isVisible());

    // The plot's Record button ends the recording without a camera, and the file is whole.
    auto* record = ui()->timePlot->findChild<QToolButton*>(QStringLiteral("recordButton"));
    QVERIFY(record);
    QVERIFY(record->isEnabled());
    QCOMPARE(record->text(), QStringLiteral("Stop Recording"));
    record->click();
    QVERIFY(!window->streamDisplay->recorder()->isRecording());
    QVERIFY(!ui()->actionRecord->isChecked());
    QVERIFY2(window->statusBar()->currentMessage().startsWith(QLatin1String("Recording stopped: ")),
             qPrintable(window->statusBar()->currentMessage()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().endsWith('\n'));
    QCOMPARE(linesOf(path), lines);
}

void StreamsTest::failedWriteStopsOnlyTheRecording_data()
{
    QTest::addColumn<bool>("full"); // the disk fills; else the file is removed
    QTest::addColumn<QString>("says");
    QTest::newRow("file removed") << false << "has been removed or replaced";
    QTest::newRow("disk full") << true << ": " + systemMessage(EFBIG) + '.';
}

void StreamsTest::failedWriteStopsOnlyTheRecording()
{
    QFETCH(bool, full);
    QFETCH(QString, says);
    connectToSimulator();
    setModes(false, false);
    watchFetches();
    const QString path = dir.filePath(QStringLiteral("failing.csv"));
    startRecording(path);
    answers->clear();
    std::optional<FileSizeLimit> limit;
    button("TCStartPushButton")->click();
    QTRY_VERIFY(results.size() >= 3);
    if (full) {
        // Room for a part of the next row only, once some are in the file.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(path).size() > 0, 5000);
        QVERIFY(limit.emplace(QFileInfo(path).size() + 10).isValid());
    }
    else
        QVERIFY(QFile::remove(path));
    // The next flush (within a second) fails: one box that names the cause.
    QTRY_VERIFY_WITH_TIMEOUT(!window->streamDisplay->recorder()->isRecording(), 5000);
    limit.reset();
    QTRY_VERIFY(!answers->describe().isEmpty());
    QCOMPARE(answers->titles(), QStringList{QStringLiteral("Recording Error")});
    QVERIFY2(answers->describe().contains(says), qPrintable(answers->describe()));
    QVERIFY(!ui()->actionRecord->isChecked());
    QVERIFY(!window->streamDisplay->recordingLabel()->isVisible());
    // The stream goes on.
    const qsizetype handled = results.size();
    QTRY_VERIFY(results.size() >= handled + 3);
    QCOMPARE(guiState(), QStringLiteral("Busy "));
    window->idleCamera();
    QCOMPARE(answers->titles(), QStringList{QStringLiteral("Recording Error")});
    if (!full) {
        QVERIFY(!QFile::exists(path));
        return;
    }
    // The file ends on a whole row.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().endsWith('\n'));
    const QList<QByteArray> lines = linesOf(path);
    QVERIFY(lines.size() >= 2);
    for (const QByteArray& line : lines)
        QCOMPARE(line.count(','), lines.first().count(','));
}

// A recording that went on in a second file: the summary gives each file its rows.
void StreamsTest::recordingSummaryNamesEachFile()
{
    connectToSimulator();
    setModes(false, false);
    watchFetches();
    const QString path = dir.filePath(QStringLiteral("parts.csv"));
    startRecording(path);
    button("TCStartPushButton")->click();
    QTRY_VERIFY(results.size() >= 3);
    window->idleCamera();
    // A histogram has other columns: its rows go to parts-2.csv.
    button("GHStartPushButton")->click();
    QTRY_VERIFY(results.size() >= 6);
    window->idleCamera();
    const QList<Recorder::Part> parts = window->streamDisplay->recorder()->parts();
    QCOMPARE(parts.size(), 2);
    ui()->actionRecord->trigger();
    QCOMPARE(answers->describe(), QStringLiteral("Record Packets: CSV files (*.csv)"));
    QCOMPARE(window->statusBar()->currentMessage(),
             QStringLiteral("Recording stopped: %1 rows saved to %2, %3 rows to %4.")
                 .arg(parts[0].rows)
                 .arg(QDir::toNativeSeparators(path))
                 .arg(parts[1].rows)
                 .arg(QDir::toNativeSeparators(dir.filePath(QStringLiteral("parts-2.csv")))));
    QCOMPARE(linesOf(path).size() - 1, parts[0].rows);
    QCOMPARE(linesOf(dir.filePath(QStringLiteral("parts-2.csv"))).size() - 1, parts[1].rows);
}

void StreamsTest::quitAsksFirst_data()
{
    QTest::addColumn<bool>("streaming");
    QTest::addColumn<bool>("recording");
    QTest::addColumn<bool>("quit"); // the answer
    QTest::addColumn<QString>("question");
    QTest::newRow("stream, stay") << true << false << false << "A stream is running. Quit Tarsic4GUI?";
    QTest::newRow("stream, quit") << true << false << true << "A stream is running. Quit Tarsic4GUI?";
    QTest::newRow("recording, stay") << false << true << false << "Packets are being recorded. Quit Tarsic4GUI?";
    QTest::newRow("recorded stream, quit")
        << true << true << true << "A stream is running and being recorded. Quit Tarsic4GUI?";
    QTest::newRow("nothing running") << false << false << true << "";
}

// Ctrl+Q while a stream runs or packets are recorded asks first, No being the default; what
// was recorded is on disk before the question, whatever the answer.
void StreamsTest::quitAsksFirst()
{
    QFETCH(bool, streaming);
    QFETCH(bool, recording);
    QFETCH(bool, quit);
    QFETCH(QString, question);
    connectToSimulator();
    setModes(false, false);
    watchFetches();
    const QString path = dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + QLatin1String(".csv"));
    if (recording)
        startRecording(path);
    if (streaming) {
        button("TCStartPushButton")->click();
        QTRY_VERIFY(results.size() >= 3);
    }
    answers->clear();
    qint64 rowsOnDiskWhenAsked = -1;
    answers->whenAsked([&] { rowsOnDiskWhenAsked = qMax<qint64>(0, linesOf(path).size() - 1); });
    const qint64 rowsBefore = window->streamDisplay->recorder()->rows();
    answers->answerNextQuestion(quit ? QMessageBox::Yes : QMessageBox::No);
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier);
    if (question.isEmpty()) {
        QCOMPARE(answers->describe(), QString());
    } else {
        QCOMPARE(answers->seen().size(), 1);
        QCOMPARE(answers->seen().first().title + ": " + answers->seen().first().text, "Quit: " + question);
        QCOMPARE(answers->seen().first().defaultButton, QMessageBox::No);
    }
    answers->whenAsked({});
    if (recording)
        QVERIFY2(rowsOnDiskWhenAsked >= rowsBefore,
                 qPrintable(QStringLiteral("%1 of %2").arg(rowsOnDiskWhenAsked).arg(rowsBefore)));
    if (quit) {
        QTRY_VERIFY(!window->isVisible());
        window.reset();
        return;
    }
    QVERIFY(window->isVisible());
    if (streaming) {
        const qsizetype handled = results.size();
        QTRY_VERIFY(results.size() > handled);
        window->idleCamera();
    }
    QCOMPARE(window->streamDisplay->recorder()->isRecording(), recording);
}

void StreamsTest::displayKeepsItsPace()
{
    // Paced at the line's rate: as many packets as the line carries, and an idle step that
    // gets through.
    startSimulator(102, true);
    makeWindow({{QStringLiteral("Simulated camera"), simulator->devicePath()}});
    answers->chooseItem(0);
    window->ui->actionBegin->trigger();
    QCOMPARE(state(), QStringLiteral("Connected "));
    answers->clear();
    setModes(false, false);
    simulator->withCamera([](sim::Camera& c) { c.setFastStreams(true); });
    watchFetches();
    int replots = 0;
    connect(ui()->timePlot->plot(), &QCustomPlot::afterReplot, this, [&replots] { ++replots; });
    // The plot in view, as it is drawn only then.
    ui()->tabWidget->setCurrentWidget(ui()->Tracking);
    QElapsedTimer clock;
    clock.start();
    button("TCStartPushButton")->click();
    QVERIFY(window->streamDisplay->packetRateLabel()->isVisible());
    // Far more packets than redraws.
    QTRY_VERIFY_WITH_TIMEOUT(results.size() >= 300, 20000);
    QTRY_VERIFY(window->streamDisplay->packetRateLabel()->text() != QLatin1String("0 packets/s"));
    window->idleCamera();
    const qint64 elapsed = clock.elapsed();
    QVERIFY(QRegularExpression(QStringLiteral("^\\d+ packets/s$")).match(window->streamDisplay->packetRateLabel()->text()).hasMatch());
    QVERIFY(!window->streamDisplay->packetRateLabel()->isVisible());
    // At most one redraw each 33 ms (and the one the stop makes), whatever the packet rate...
    QVERIFY2(replots <= elapsed / 33 + 2, qPrintable(QStringLiteral("%1 replots in %2 ms").arg(replots).arg(elapsed)));
    QVERIFY(replots >= 1);
    // ... yet every packet counted and on the plot, and the last one shown.
    QCOMPARE(window->streamDisplay->packetsCounted(), qint64(received().size()));
    QCOMPARE(ui()->timePlot->graph(TimePlot::CentroidX)->dataCount(), received().size());
    QCOMPARE(ui()->centroidMXValue->text(), QString::number(window->trackingData.mx));
    QCOMPARE(answers->describe(), QString());

    // Behind another tab the plot is drawn once, when it is shown again.
    ui()->tabWidget->setCurrentWidget(ui()->Viewing);
    const int before = replots;
    for (int i = 1; i <= 2; ++i) {
        ui()->timePlot->addTracking(1000.0 + i, window->trackingData);
        ui()->timePlot->replot();
    }
    QCOMPARE(replots, before);
    ui()->tabWidget->setCurrentWidget(ui()->Tracking);
    QCOMPARE(replots, before + 1);
}

void StreamsTest::timePlotPausesAndExports()
{
    TimePlot plot;
    plot.start(true, true);
    Tarsic4_tracking_data_t t{80, 60, 70, 50, 90, 70, 200, 180};
    const Tarsic4_statistics_data_t s{10, 20, 30, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 40; ++i) {
        t.mx = i;
        plot.addTracking(i, t);
    }
    plot.addStatistics(39.5, s);
    QCOMPARE(plot.graph(TimePlot::CentroidX)->dataCount(), 0); // nothing drawn before replot
    plot.replot();
    // The last 30 s, ending at the latest reading (the statistics packet at 39.5).
    QCOMPARE(plot.graph(TimePlot::CentroidX)->dataCount(), 30);
    QCOMPARE(plot.graph(TimePlot::CentroidX)->data()->at(0)->key, 10.0);
    QCOMPARE(plot.plot()->xAxis->range().upper, 39.5);
    QCOMPARE(plot.graph(TimePlot::RedMean)->dataCount(), 1);

    // Paused, the picture holds still while readings go on being taken.
    plot.setPaused(true);
    plot.addTracking(40, t);
    plot.replot();
    QCOMPARE(plot.graph(TimePlot::CentroidX)->dataCount(), 30);
    QVERIFY(plot.hasPending());
    plot.setPaused(false);
    QCOMPARE(plot.graph(TimePlot::CentroidX)->dataCount(), 31); // 10 ... 40
    QCOMPARE(plot.graph(TimePlot::CentroidX)->data()->at(30)->key, 40.0);

    const QString data = dir.filePath(QStringLiteral("plot.csv"));
    QCOMPARE(plot.saveData(data), QString());
    const QList<QByteArray> lines = linesOf(data);
    QCOMPARE(lines.value(0), QByteArray("time,mx,my,confidence,RMean,GMean,BMean,pixels"));
    QCOMPARE(lines.size(), 1 + 31 + 1); // a row a moment: 31 tracking ones and the statistics one
    QCOMPARE(lines.value(1), QByteArray("10.000,10,60,180,,,,200"));
    QVERIFY(lines.contains("39.500,,,,10,20,30,"));

    const QString png = dir.filePath(QStringLiteral("plot.png"));
    const QString pdf = dir.filePath(QStringLiteral("plot.pdf"));
    // Drawn at the size asked for, not copied off the screen.
    QCOMPARE(plot.savePicture(png, QSize(1600, 900)), QString());
    QCOMPARE(QImage(png).size(), QSize(1600, 900));
    QCOMPARE(plot.savePicture(pdf, QSize(1600, 900)), QString());
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.read(4) == "%PDF");
    const QString nowhere = dir.filePath(QStringLiteral("no folder/plot.png"));
    QVERIFY(plot.savePicture(nowhere, QSize(800, 600)).startsWith(QStringLiteral("Could not save the plot to ")));
    QVERIFY(plot.saveData(nowhere).startsWith(QStringLiteral("Could not save the plot's readings to ")));
}

void StreamsTest::timePlotExportFailures_data()
{
    QTest::addColumn<QString>("name");   // in a folder that holds only "folder.pdf", "pipe.csv", "pipe.png", "old.png"
    QTest::addColumn<bool>("full");      // the disk fills after a few bytes
    QTest::addColumn<QString>("reason"); // in the message
    QTest::newRow("picture, no such folder") << "no folder/plot.png" << false << "No such file or directory";
    QTest::newRow("PDF, a folder in the way") << "folder.pdf" << false << "folder";
    QTest::newRow("data, a named pipe in the way") << "pipe.csv" << false << "named pipe";
    QTest::newRow("picture, a named pipe in the way") << "pipe.png" << false << "named pipe";
    QTest::newRow("picture over a file, disk full") << "old.png" << true << systemMessage(EFBIG);
    QTest::newRow("PDF, disk full") << "new.pdf" << true << systemMessage(EFBIG);
    QTest::newRow("data, disk full") << "new.csv" << true << systemMessage(EFBIG);
}

// An export that cannot be written says why and leaves the folder as it was: no part of a
// file, an old file whole, a named pipe not swapped for a file.
void StreamsTest::timePlotExportFailures()
{
    QFETCH(QString, name);
    QFETCH(bool, full);
    QFETCH(QString, reason);
    QTemporaryDir folder;
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("folder.pdf")));
    QVERIFY(makeNamedPipe(folder.filePath(QStringLiteral("pipe.csv"))));
    QVERIFY(makeNamedPipe(folder.filePath(QStringLiteral("pipe.png"))));
    QFile old(folder.filePath(QStringLiteral("old.png")));
    QVERIFY(old.open(QIODevice::WriteOnly) && old.write("before") == 6);
    old.close();
    const auto entries = [&folder] {
        QStringList found = QDir(folder.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
        found.sort();
        return found;
    };
    const QStringList before = entries();

    TimePlot plot;
    plot.start(true, false);
    for (int i = 0; i < 20; ++i)
        plot.addTracking(i, Tarsic4_tracking_data_t{80, 60, 70, 50, 90, 70, 200, 180});
    plot.replot();
    const QString path = folder.filePath(name);
    QString error;
    {
        std::optional<FileSizeLimit> limit;
        if (full) {
            limit.emplace(100);
            QVERIFY(limit->isValid());
        }
        error = name.endsWith(QLatin1String(".csv")) ? plot.saveData(path) : plot.savePicture(path, QSize(800, 600));
    }
    QVERIFY2(error.contains(QDir::toNativeSeparators(path)) && error.contains(reason), qPrintable(error));
    QCOMPARE(entries(), before);
    QVERIFY(QFileInfo(folder.filePath(QStringLiteral("folder.pdf"))).isDir());
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("before"));
    for (const char* pipe : {"pipe.csv", "pipe.png"}) {
        struct stat info;
        QVERIFY(::stat(QFile::encodeName(folder.filePath(QLatin1String(pipe))).constData(), &info) == 0);
        QVERIFY(S_ISFIFO(info.st_mode));
    }
}

void StreamsTest::pictureSizes_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QSize>("size"); // invalid: refused
    QTest::newRow("offered") << "1600 x 900" << QSize(1600, 900);
    QTest::newRow("the one shown") << "934 x 220 (as shown)" << QSize(934, 220);
    QTest::newRow("typed tight, times sign") << "1200\u00d7800" << QSize(1200, 800);
    QTest::newRow("capital X") << "640X480" << QSize(640, 480);
    QTest::newRow("one number") << "1600" << QSize();
    QTest::newRow("too small") << "100 x 50" << QSize();
    QTest::newRow("too large") << "20000 x 20000" << QSize();
    QTest::newRow("words") << "large" << QSize();
}

void StreamsTest::pictureSizes()
{
    QFETCH(QString, typed);
    QFETCH(QSize, size);
    QCOMPARE(TimePlot::pictureSize(typed), size);
}

// Export Picture... asks where and then how large; the file has that size.
void StreamsTest::pictureExportAsksTheSize()
{
    TimePlot plot;
    plot.resize(900, 300);
    plot.show();
    const QString path = dir.filePath(QStringLiteral("asked.png"));
    answers->chooseFile(path);
    answers->chooseItem(1);
    plot.findChild<QToolButton*>(QStringLiteral("timePlotPictureButton"))->click();
    QCOMPARE(answers->titles(), (QStringList{"Export Plot Picture", "Export Plot Picture"}));
    const ModalAnswerer::Seen& asked = answers->seen().at(1);
    QCOMPARE(asked.items.first(), QStringLiteral("1600 x 900"));
    QVERIFY(asked.items.last().endsWith(QLatin1String("(as shown)")));
    QVERIFY(asked.editable);
    QCOMPARE(QImage(path).size(), QSize(1920, 1080));
}

QTEST_MAIN(StreamsTest)
#include "tst_streams.moc"
