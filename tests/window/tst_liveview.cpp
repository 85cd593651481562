// The live view against the simulated camera: frames one after the other with the bitmap
// between them, other camera actions refused meanwhile, new tracking bounds taking effect
// between two frames (and put back when the camera refuses them), and a camera lost in the
// middle of a frame.
#include "windowfixture.h"

#include "viewing/liveview.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsPixmapItem>
#include <QGraphicsView>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimer>

#include <functional>

class LiveViewTest : public WindowFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init() { initFixture(); }
    void cleanup() { cleanupFixture(); }

    void framesComeAndStop();
    void boundsBetweenFrames_data();
    void boundsBetweenFrames();
    void lostMidFrame();
    void firstFrameLikeAStill();

private:
    LiveView* live() const { return window->liveView; }
    // Starts the live view and looks at the window every few milliseconds until it ends.
    void whileLive(const std::function<void()>& look)
    {

        QTimer looker;
        QObject::connect(&looker, &QTimer::timeout, [this, look] {
            look();
            // However the test goes, the live view ends.
            if (live()->framesShown() > 40)
                live()->stop();
        });
        looker.start(5);
        live()->action()->trigger();
        looker.stop();
    }
    // Bounds that take in most of the scene: the live view fetches the bitmap only once
    // something is taught.
    void teach()
    {
        setBounds({0, 255, 0, 255, 0, 247});
        ui()->tpApplyPushButton->click();
        QVERIFY(!window->boundsTakeEverything());
    }
    void setBounds(const std::array<int, 6>& bounds)
    {
        QSpinBox* boxes[] = {ui()->redMinSpinBox,   ui()->redMaxSpinBox,  ui()->greenMinSpinBox,
                             ui()->greenMaxSpinBox, ui()->blueMinSpinBox, ui()->blueMaxSpinBox};
        for (int i = 0; i < 6; ++i)
            boxes[i]->setValue(bounds[size_t(i)]);
    }
    bool bitmapIsEmpty() const
    {
        const QImage bitmap = window->SBPixmap->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < bitmap.height(); ++y) {
            for (int x = 0; x < bitmap.width(); ++x) {
                if (qAlpha(bitmap.pixel(x, y)) != 0)
                    return false;
            }
        }
        return true;
    }
};

// Frames at the live view's own resolution, the bitmap over them, the rate in the status
// bar; F8 again ends it and frees the window. Send Frame pressed in a live view ends it,
// keeping its last picture, and then fetches its frame, without a box.
void LiveViewTest::framesComeAndStop()
{
    connectToSimulator();
    teach();
    QCOMPARE(live()->action()->shortcut(), QKeySequence(Qt::Key_F8));
    auto* resolution = window->findChild<QComboBox*>(QStringLiteral("liveResolutionComboBox"));
    QVERIFY(resolution);
    QCOMPARE(resolution->currentText(), QStringLiteral("80 x 60"));
    resolution->setCurrentIndex(1);
    QVERIFY(window->findChild<QCheckBox*>(QStringLiteral("liveOverlayCheckBox"))->isChecked());
    ui()->sfHResComboBox->setCurrentIndex(0);

    QString rate;
    bool bitmapShown = false;
    int framesAtKey = -1;
    whileLive([&] {
        if (live()->framesShown() >= 3 && framesAtKey < 0 && live()->isRunning()) {
            bitmapShown = !window->SBPixmap->pixmap().isNull();
            rate = window->findChild<QLabel*>(QStringLiteral("liveViewRate"))->text();
            // A window's shortcuts work only in the active window.
            if (QApplication::activeWindow() != window.get()) {
                window->activateWindow();
            } else {
                framesAtKey = live()->framesShown();
                QTest::keyClick(window.get(), Qt::Key_F8);
            }
        }
    });
    QVERIFY(bitmapShown);
    // The key ended it, within the frame in flight.
    QVERIFY(framesAtKey >= 0);
    QVERIFY2(live()->framesShown() <= framesAtKey + 1, qPrintable(QString::number(live()->framesShown())));
    QVERIFY(!ui()->actionStop->isEnabled());
    QVERIFY2(rate.contains(QRegularExpression(QStringLiteral("^Live: [0-9.]+ frames/s$"))), qPrintable(rate));
    QVERIFY(!live()->isRunning());
    QVERIFY(!live()->action()->isChecked());
    QCOMPARE(window->Tarsic4GUIState->text(), QStringLiteral("Ready "));
    QCOMPARE(window->SFPixmap->pixmap().size(), QSize(160, 120));
    // A bitmap stays only over the picture it was taken with.
    QVERIFY(!window->SBPixmap->isStale());
    QVERIFY(window->SBPixmap->pixmap().isNull() || window->SBPixmap->sceneBoundingRect().size() == QSizeF(160, 120));
    QVERIFY(!window->findChild<QLabel*>(QStringLiteral("liveViewRate"))->isVisible());

    // Send Frame in the middle of a live view: the live view gives way, no box.
    bool pressed = false;
    QSize pictureAtPress;
    whileLive([&] {
        if (live()->framesShown() >= 2 && !pressed) {
            pressed = true;
            pictureAtPress = window->SFPixmap->pixmap().size();
            ui()->actionSend_Frame->trigger();
        }
    });
    QVERIFY(pressed);
    QCOMPARE(pictureAtPress, QSize(160, 120));
    QVERIFY(!live()->isRunning());
    QTRY_COMPARE(window->SFPixmap->pixmap().size(), QSize(640, 480));
    QTRY_COMPARE(window->Tarsic4GUIState->text(), QStringLiteral("Ready "));
    QVERIFY2(answers->seen().isEmpty(), qPrintable(answers->describe()));
}

void LiveViewTest::boundsBetweenFrames_data()
{
    QTest::addColumn<bool>("refused");
    QTest::newRow("taken") << false;
    QTest::newRow("refused by the camera") << true;
}

// Apply while live: the bounds go to the camera between two frames and the next bitmap shows
// them; when the camera refuses them, the controls go back to the bounds it holds.
void LiveViewTest::boundsBetweenFrames()
{
    QFETCH(bool, refused);
    // Paced, so that a frame lasts many of the looker's ticks and none is missed.
    connectToSimulator(102, true);
    simulator->withCamera([](sim::Camera& c) { c.holdScene(60000); });
    teach();
    // Bounds no pixel of the scene is in.
    const std::array<int, 6> nothing{255, 255, 0, 0, 255, 255};
    if (refused)
        simulator->injectFault(sim::Fault::ErrorReport, "ST", 3);

    int framesAtApply = -1;
    bool emptyAtApply = false;
    int framesWhenEmpty = -1;
    whileLive([&] {
        if (framesAtApply < 0 && live()->framesShown() >= 2) {
            framesAtApply = live()->framesShown();
            emptyAtApply = bitmapIsEmpty();
            setBounds(nothing);
            ui()->tpApplyPushButton->click();
        }
        if (framesAtApply >= 0 && framesWhenEmpty < 0 && bitmapIsEmpty())
            framesWhenEmpty = live()->framesShown();
        if (framesAtApply >= 0 && live()->framesShown() >= framesAtApply + 2 && live()->isRunning())
            live()->stop();
    });
    QVERIFY(framesAtApply >= 0);
    QVERIFY(!emptyAtApply);
    const sim::Bounds held = simulator->withCamera([](sim::Camera& c) { return c.tracking().bounds; });
    if (refused) {
        QCOMPARE(answers->titles(), QStringList{QStringLiteral("Tracking Parameters Apply Error")});
        QCOMPARE(held.max[2], 247);
        QCOMPARE(ui()->redMinSpinBox->value(), 0);
        QCOMPARE(ui()->greenMaxSpinBox->value(), 255);
        QCOMPARE(window->latchedRedMinValue, 0);
        QVERIFY(framesWhenEmpty < 0);
    } else {
        QVERIFY2(answers->seen().isEmpty(), qPrintable(answers->describe()));
        QCOMPARE(held.min, (std::array<int, 3>{255, 0, 255}));
        QCOMPARE(held.max, (std::array<int, 3>{255, 0, 255}));
        QCOMPARE(window->latchedRedMinValue, 255);
        QCOMPARE(window->latchedGreenMaxValue, 0);
        // The bitmap after the frame in flight at the click shows them.
        QVERIFY(framesWhenEmpty > framesAtApply);
        QVERIFY2(framesWhenEmpty <= framesAtApply + 2,
                 qPrintable(QStringLiteral("applied at frame %1, shown after frame %2").arg(framesAtApply).arg(framesWhenEmpty)));
    }
    QCOMPARE(window->Tarsic4GUIState->text(), QStringLiteral("Ready "));
}

// The camera's line closes in the middle of a live frame: the live view ends, one box, the
// window disconnected.
void LiveViewTest::lostMidFrame()
{
    startSimulator(102, true);
    makeWindow({{QStringLiteral("Simulated camera"), simulator->devicePath()}});
    answers->chooseItem(0);
    ui()->actionBegin->trigger();
    QCOMPARE(state(), QStringLiteral("Connected "));
    answers->clear();
    window->findChild<QComboBox*>(QStringLiteral("liveResolutionComboBox"))->setCurrentIndex(1);

    whileLive([&] {
        if (simulator->isRunning() && window->progressiveFrame.columnsShown() > 10)
            simulator->stop();
    });
    QVERIFY(!live()->isRunning());
    QVERIFY(!live()->action()->isChecked());
    QCOMPARE(state(), QStringLiteral("Disconnected "));
    QCOMPARE(answers->titles(), QStringList{QStringLiteral("Camera Disconnected")});
    QCOMPARE(window->Tarsic4GUIState->text(), QStringLiteral("Ready "));
    QVERIFY(!live()->action()->isEnabled());
}

// In a window too short for the Viewing tab's controls (they scroll), the first live frame,
// still filling in, shows where a still frame of its size shows: whole, centred in the part
// of the view on screen.
void LiveViewTest::firstFrameLikeAStill()
{
    connectToSimulator();
    window->resize(1100, 450);
    // The column beside the picture scrolls at this height; its scroll bar takes its room first.
    QTRY_VERIFY(ui()->viewingScrollArea->verticalScrollBar()->isVisible());
    QApplication::processEvents();
    QGraphicsView* view = ui()->imageView;
    const auto placed = [this, view] {
        return view->mapFromScene(window->SFPixmap->sceneBoundingRect()).boundingRect();
    };
    QRect first;
    whileLive([&] {
        if (first.isNull() && !window->SFPixmap->pixmap().isNull())
            first = placed();
        live()->stop();
    });
    QVERIFY(!first.isNull());
    QPixmap still(live()->resolution());
    still.fill(Qt::darkGreen);
    window->showFrame(still);
    QCOMPARE(first, placed());
    const QRect shown = view->viewport()->visibleRegion().boundingRect();
    QVERIFY2(shown.contains(first), qPrintable(QStringLiteral("%1,%2 %3x%4 outside what shows")
                                                  .arg(first.x()).arg(first.y()).arg(first.width()).arg(first.height())));
    QVERIFY(qAbs((first.top() - shown.top()) - (shown.bottom() - first.bottom())) <= 2);
}

QTEST_MAIN(LiveViewTest)
#include "tst_liveview.moc"
