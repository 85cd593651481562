// The Viewing tab's workspace beside the picture, used as a user would on the simulated
// camera: everything in reach at 1024 x 768 and in reading order from the keyboard.
#include "windowfixture.h"

#include "colour/colourboundstool.h"
#include "colour/colourplane.h"
#include "tracking/streamdisplay.h"
#include "viewing/livetracking.h"
#include "viewing/pixelreadout.h"
#include "viewing/liveview.h"
#include "viewing/unsentbounds.h"
#include "viewing/workspacepanel.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QGraphicsRectItem>
#include <QGraphicsView>
#include <QGroupBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>

class WorkspaceTest : public WindowFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init() { initFixture(); }
    void cleanup() { cleanupFixture(); }

    void wholeAtSmallScreen();
    void tabOrderReadsLikeTheLayout();
    void trackingInTheLivePicture();
    void trackingTabStopEndsLiveTracking();
    void newFrameNeverShowsAnOlderBitmap();
    void smallRectangleMoves();
    void readoutUnderThePointer();
    void offlineStudyLikeOnline();
    void selectionOutlivesLiveFrames();
    void selectionFromTheKeyboard();

private:
    // The strongest mark the camera's bitmap layer paints from that bitmap column on, as
    // alpha; 0 where it paints nothing.
    static int strongestMark(BitmapLayer* layer, int fromColumn = 0)
    {
        QImage image(80, 60, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        layer->paint(&painter, nullptr, nullptr);
        painter.end();
        int strongest = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = fromColumn; x < image.width(); ++x)
                strongest = std::max(strongest, qAlpha(image.pixel(x, y)));
        }
        return strongest;
    }

    // The controls of the workspace that take the keyboard, as they show.
    QList<QWidget*> panelControls() const
    {
        QList<QWidget*> found;
        for (QWidget* w : ui()->viewingScrollContents->findChildren<QWidget*>()) {
            if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(ui()->Viewing))
                found.append(w);
        }
        return found;
    }
};

// At 1024 x 768 the column beside the picture shows whole: no scroll bar, no control cut
// off, the recipe's buttons among them, and the picture keeps most of the width.
void WorkspaceTest::wholeAtSmallScreen()
{
    connectToSimulator();
    window->resize(1024, 768);
    ui()->tabWidget->setCurrentWidget(ui()->Viewing);
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QTRY_COMPARE(window->size(), QSize(1024, 768));
    QApplication::processEvents();

    QVERIFY(!ui()->viewingScrollArea->verticalScrollBar()->isVisible());
    const QStringList named{QStringLiteral("Track Selection"), QStringLiteral("Clear Selection"),
                            QStringLiteral("Colour Bounds..."), QStringLiteral("Live"), QStringLiteral("Apply"),
                            QStringLiteral("Revert")};
    QStringList seen;
    for (QWidget* control : panelControls()) {
        const QRect shown = control->visibleRegion().boundingRect();
        QVERIFY2(shown == control->rect(),
                 qPrintable(QStringLiteral("%1 cut to %2x%3 of %4x%5")
                                .arg(control->objectName())
                                .arg(shown.width()).arg(shown.height())
                                .arg(control->width()).arg(control->height())));
        if (auto* button = qobject_cast<QAbstractButton*>(control))
            seen.append(button->text().remove(QLatin1Char('&')));
    }
    for (const QString& name : named)
        QVERIFY2(seen.contains(name), qPrintable(name + QStringLiteral(" not in sight: ") + seen.join(u',')));
    const QSize picture = ui()->imageView->viewport()->size();
    QVERIFY2(picture.width() >= 500 && picture.height() >= 375,
             qPrintable(QStringLiteral("picture %1x%2").arg(picture.width()).arg(picture.height())));
    // The compact planes' values fit beside their ticks, clear of the upwards axis's name.
    for (int i = 0; i < 3; ++i) {
        const ColourPlane* plane = window->colourBounds->panelEditor()->plane(i);
        const QRectF name = plane->upwardsNameRect();
        QVERIFY(name.width() >= QFontMetricsF(plane->font()).height());
        for (int value : {0, 128, 255}) {
            const QRectF at = plane->upwardsValueRect(value);
            QVERIFY2(!at.intersects(name) && at.right() < plane->plotArea().left(), qPrintable(QString::number(value)));
            QVERIFY(QFontMetricsF(plane->valueFont()).horizontalAdvance(QString::number(value)) <= at.width());
        }
    }
}

// Tab from the picture goes through the workspace's sections top to bottom, each row from
// the left, and every control of the column once.
void WorkspaceTest::tabOrderReadsLikeTheLayout()
{
    connectToSimulator();
    window->resize(1024, 768);
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QApplication::processEvents();
    const QList<QWidget*> controls = panelControls();
    QWidget* at = ui()->imageView;
    QList<QWidget*> visited;
    for (int i = 0; i < 200 && visited.size() < controls.size(); ++i) {
        at = at->nextInFocusChain();
        if (controls.contains(at) && !visited.contains(at))
            visited.append(at);
        else if (at == ui()->imageView)
            break;
    }
    QCOMPARE(visited.size(), controls.size());
    for (int i = 1; i < visited.size(); ++i) {
        const QPoint before = visited[i - 1]->mapTo(ui()->viewingScrollContents, QPoint(0, 0));
        const QPoint now = visited[i]->mapTo(ui()->viewingScrollContents, QPoint(0, 0));
        const bool sameRow = std::abs(before.y() - now.y()) < visited[i - 1]->height() / 2;
        QVERIFY2(sameRow ? now.x() > before.x() : now.y() > before.y(),
                 qPrintable(visited[i - 1]->objectName() + QStringLiteral(" then ") + visited[i]->objectName()));
    }
}

// Track Color pressed on the Tracking tab in a live view: the live view tracks from then on,
// each result's box drawn where the packet says over the frame it followed, its numbers in
// the workspace and on the Tracking tab, counted as a stream's packets are; the box goes
// with the live view.
void WorkspaceTest::trackingInTheLivePicture()
{
    connectToSimulator();
    LiveView* live = window->liveView;
    LiveTracking* tracking = window->liveTracking;
    QRectF drawn, expected;
    bool overCompleteFrame = false;
    bool stopOffered = false;
    bool numbersOnPlate = false;
    int resultsSeen = 0;
    QTimer looker;
    QObject::connect(&looker, &QTimer::timeout, [&] {
        if (live->framesShown() >= 2 && live->tracking() == LiveView::Tracking::Off)
            ui()->TCStartPushButton->click();
        if (tracking->shown() && !window->frameFilling && resultsSeen == 0 && window->trackingData.pixels > 0) {
            ++resultsSeen;
            const Tarsic4_tracking_data_t& t = window->trackingData;
            const QSizeF frame = window->SFPixmap->pixmap().size();
            const double sx = frame.width() / 160, sy = frame.height() / 120;
            expected = QRectF(QPointF(t.x1 * sx, t.y1 * sy), QPointF((t.x2 + 1) * sx, (t.y2 + 1) * sy));
            drawn = tracking->boxInFrame();
            overCompleteFrame = window->progressiveFrame.columnsReceived() == int(frame.width());
            stopOffered = ui()->TCStopPushButton->isEnabled() && !ui()->TWStopPushButton->isEnabled();
            // The numbers on a dark plate of their own, whatever the picture under them.
            const QGraphicsRectItem* plate = tracking->labelPlate();
            numbersOnPlate = plate->isVisible() && plate->brush().color().alpha() >= 160
                && plate->brush().color().lightness() < 60 && !plate->childItems().isEmpty()
                && plate->rect().contains(plate->childItems().first()->mapRectToParent(plate->childItems().first()->boundingRect()));
        }
        if (live->framesShown() > 30 || (resultsSeen > 0 && live->cyclesDone() >= 6))
            live->stop();
    });
    looker.start(2);
    live->action()->trigger();
    looker.stop();

    QVERIFY2(answers->seen().isEmpty(), qPrintable(answers->describe()));
    QCOMPARE(live->tracking(), LiveView::Tracking::Colour);
    QVERIFY(resultsSeen > 0);
    QCOMPARE(drawn, expected);
    QVERIFY(overCompleteFrame);
    QVERIFY(stopOffered);
    QVERIFY(numbersOnPlate);
    QVERIFY(!ui()->TCStopPushButton->isEnabled());
    QCOMPARE(window->liveTracking->modeBox()->currentIndex(), 1);
    QVERIFY2(tracking->numbers().contains(QStringLiteral("Centroid %1, %2").arg(window->trackingData.mx).arg(window->trackingData.my)),
             qPrintable(tracking->numbers()));
    QVERIFY(window->streamDisplay->packetsCounted() >= 2);
    QTRY_COMPARE(ui()->centroidMXValue->text(), QString::number(window->trackingData.mx));
    // Its last picture stays, without the box; the camera stops streaming.
    QVERIFY(!tracking->shown());
    QVERIFY(!window->SFPixmap->pixmap().isNull());
    QCOMPARE(window->Tarsic4GUIState->text(), QStringLiteral("Ready "));
    ui()->actionSend_Bitmap->trigger();
    QVERIFY2(answers->seen().isEmpty(), qPrintable(answers->describe()));
}

// While the live view tracks, the Tracking tab's Stop of that mode ends the tracking, as the
// workspace's Off does: the box goes, the live view goes on with pictures alone.
void WorkspaceTest::trackingTabStopEndsLiveTracking()
{
    connectToSimulator();
    LiveView* live = window->liveView;
    QAbstractButton* colourStop = ui()->TCStopPushButton;
    QAbstractButton* windowStop = ui()->TWStopPushButton;
    // Which Stop is on, and what the live view tracks: "CW mode".
    const auto stops = [&] {
        return QStringLiteral("%1%2 %3")
            .arg(colourStop->isEnabled() ? QLatin1Char('C') : QLatin1Char('-'))
            .arg(windowStop->isEnabled() ? QLatin1Char('W') : QLatin1Char('-'))
            .arg(int(live->tracking()));
    };
    QStringList seen;
    int step = 0, framesAtStop = 0, results = 0;
    bool boxAfterStop = false, rateShownAfterStop = true;
    // A result of the mode just chosen has come.
    const auto resultCame = [&] { return window->streamDisplay->packetsCounted() > results; };
    QTimer looker;
    QObject::connect(&looker, &QTimer::timeout, [&] {
        switch (step) {
        case 0:
            if (live->framesShown() < 1)
                return;
            seen << stops();
            ui()->TCStartPushButton->click();
            break;
        case 1:
            if (!resultCame())
                return;
            seen << stops();
            results = window->streamDisplay->packetsCounted();
            ui()->TWStartPushButton->click();
            break;
        case 2:
            if (!resultCame())
                return;
            seen << stops();
            windowStop->click();
            seen << stops();
            framesAtStop = live->framesShown();
            rateShownAfterStop = window->streamDisplay->packetRateLabel()->isVisible();
            break;
        case 3:
            boxAfterStop = boxAfterStop || window->liveTracking->shown();
            if (live->framesShown() < framesAtStop + 3)
                return;
            live->stop();
            break;
        default:
            return;
        }
        ++step;
    });
    looker.start(2);
    live->action()->trigger();
    looker.stop();

    QVERIFY2(answers->seen().isEmpty(), qPrintable(answers->describe()));
    QCOMPARE(seen, (QStringList{QStringLiteral("-- 0"), QStringLiteral("C- 1"), QStringLiteral("-W 2"),
                                QStringLiteral("-- 0")}));
    QCOMPARE(step, 4);
    // Its results are over, as a stream's are.
    QVERIFY(!boxAfterStop);
    QVERIFY(!rateShownAfterStop);
    QCOMPARE(window->liveTracking->modeBox()->currentIndex(), 0);
    QVERIFY(!colourStop->isEnabled() && !windowStop->isEnabled());
    QCOMPARE(window->Tarsic4GUIState->text(), QStringLiteral("Ready "));
    // The camera is idle: a bitmap comes as usual.
    ui()->actionSend_Bitmap->trigger();
    QVERIFY2(answers->seen().isEmpty(), qPrintable(answers->describe()));
}

// A bitmap belongs to its frame: a new frame takes the old one away (and while it fills in,
// the old one is only faint); a bitmap over a frame that stopped early covers only the
// columns that came.
void WorkspaceTest::newFrameNeverShowsAnOlderBitmap()
{
    connectToSimulator();
    ui()->sfHResComboBox->setCurrentIndex(2);
    ui()->sfVResComboBox->setCurrentIndex(2);
    ui()->actionSend_Frame->trigger();
    ui()->actionSend_Bitmap->trigger();
    QVERIFY(!window->SBPixmap->pixmap().isNull());
    QVERIFY(!window->SBPixmap->isStale());
    QCOMPARE(window->SBPixmap->shownColumns(), 80);
    // The camera's bounds take every pixel: hatched lines in the full colour over all of it.
    const int fresh = strongestMark(window->SBPixmap);
    QVERIFY2(fresh > 200, qPrintable(QString::number(fresh)));

    // While the next frame fills in, the old bitmap is still there, but faint.
    int whileFilling = -1;
    bool staleWhileFilling = false;
    QTimer looker;
    QObject::connect(&looker, &QTimer::timeout, [&] {
        if (whileFilling < 0 && window->frameFilling && window->progressiveFrame.columnsReceived() > 0) {
            staleWhileFilling = window->SBPixmap->isStale();
            whileFilling = strongestMark(window->SBPixmap);
        }
    });
    looker.start(1);
    ui()->actionSend_Frame->trigger();
    looker.stop();
    QVERIFY(staleWhileFilling);
    QVERIFY2(whileFilling > 0 && whileFilling < fresh / 2,
             qPrintable(QStringLiteral("%1 against %2").arg(whileFilling).arg(fresh)));
    // Once the frame is whole, the bitmap of the one before is gone.
    QVERIFY(window->SBPixmap->pixmap().isNull());
    QCOMPARE(strongestMark(window->SBPixmap), 0);
    QVERIFY(!ui()->actionSave_Bitmap->isEnabled());

    // Stopped after some columns: the next bitmap covers those only.
    QTimer stopper;
    QObject::connect(&stopper, &QTimer::timeout, [&] {
        if (window->progressiveFrame.columnsReceived() >= 40)
            window->stop();
    });
    window.reset();
    simulator.reset();
    // Paced, so that the frame is still on its way when it is stopped.
    connectToSimulator(102, true);
    ui()->sfHResComboBox->setCurrentIndex(2);
    ui()->sfVResComboBox->setCurrentIndex(2);
    stopper.start(2);
    ui()->actionSend_Frame->trigger();
    stopper.stop();
    const int came = window->progressiveFrame.columnsShown();
    QVERIFY2(came >= 40 && came < 160, qPrintable(QString::number(came)));
    ui()->actionSend_Bitmap->trigger();
    QVERIFY2(answers->seen().isEmpty() || answers->describe().isEmpty(), qPrintable(answers->describe()));
    QCOMPARE(window->SBPixmap->shownColumns(), came * 80 / 160);
    // Marked in full over the columns that came, nothing over the rest.
    QVERIFY(strongestMark(window->SBPixmap) > 200);
    QCOMPARE(strongestMark(window->SBPixmap, came * 80 / 160), 0);
}

// Bounds taught from a flat object are a step or two wide: the rectangle still moves when
// dragged by its middle, keeps its edges as grips, and the arrow keys move it a step.
void WorkspaceTest::smallRectangleMoves()
{
    connectToSimulator();
    window->resize(1024, 768);
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // Red 128-143, green 128-135: two RGB565 steps each, about 14 x 7 pixels in the editor.
    const std::array<int, 6> narrow{128, 143, 128, 135, 0, 255};
    QSpinBox* boxes[] = {ui()->redMinSpinBox,   ui()->redMaxSpinBox,  ui()->greenMinSpinBox,
                         ui()->greenMaxSpinBox, ui()->blueMinSpinBox, ui()->blueMaxSpinBox};
    for (int i = 0; i < 6; ++i)
        boxes[i]->setValue(narrow[size_t(i)]);
    window->colourBounds->show();
    ColourPlane* plane = window->colourBounds->editor()->plane(0);
    QVERIFY(QTest::qWaitForWindowExposed(plane->window()));
    const QRectF box = QRectF(plane->pointOf(128, 128), plane->pointOf(144, 136)).normalized();
    QVERIFY2(box.width() < 16 && box.height() < 9, qPrintable(QStringLiteral("%1 x %2").arg(box.width()).arg(box.height())));
    const QPointF middle = box.center();
    const QPointF shift = plane->pointOf(160, 160) - plane->pointOf(128, 128);
    QTest::mousePress(plane, Qt::LeftButton, {}, middle.toPoint());
    QTest::mouseMove(plane, (middle + shift / 2).toPoint());
    QTest::mouseMove(plane, (middle + shift).toPoint());
    QTest::mouseRelease(plane, Qt::LeftButton, {}, (middle + shift).toPoint());
    // Moved whole, a step wide still.
    const auto spans = [plane] {
        return QStringLiteral("%1-%2 %3-%4")
            .arg(plane->acrossSpan().min).arg(plane->acrossSpan().max)
            .arg(plane->upwardsSpan().min).arg(plane->upwardsSpan().max);
    };
    QCOMPARE(spans(), QStringLiteral("160-175 160-167"));
    QCOMPARE(boxes[0]->value(), 160);
    QCOMPARE(boxes[3]->value(), 167);

    // The keys: the whole first, by one step; Space picks the left edge next.
    plane->setFocus();
    QTest::keyClick(plane, Qt::Key_Right);
    QCOMPARE(spans(), QStringLiteral("168-183 160-167"));
    QTest::keyClick(plane, Qt::Key_Up);
    QCOMPARE(spans(), QStringLiteral("168-183 164-171"));
    QTest::keyClick(plane, Qt::Key_Space);
    QTest::keyClick(plane, Qt::Key_Left);
    QCOMPARE(spans(), QStringLiteral("160-183 164-171"));
    QCOMPARE(boxes[0]->value(), 160);
    QCOMPARE(boxes[1]->value(), 183);
}

// The status bar tells the colour under the pointer: position, the 8-bit values of its
// RGB565 pixel, and whether the bounds take it in.
void WorkspaceTest::readoutUnderThePointer()
{
    connectToSimulator();
    QImage image(160, 120, QImage::Format_RGB32);
    image.fill(qRgb(0, 0, 0));
    // RGB565 0xF904: red 31, green 8, blue 4.
    image.setPixel(37, 21, qRgb(255, 32, 32));
    window->showFrame(QPixmap::fromImage(image));
    // The status bar has no room for both: the untaught note gives way while the pointer reads.
    window->updateTeachHint(); // as a frame from the camera does
    const auto hintShown = [this] { return window->teachHint->isVisibleTo(window->statusBar()); };
    QVERIFY2(hintShown(), qPrintable(window->teachHint->text()));
    QWidget* viewport = ui()->imageView->viewport();
    const QPoint at = ui()->imageView->mapFromScene(QPointF(37.5, 21.5));
    QTest::mouseMove(viewport, at);
    QMouseEvent move(QEvent::MouseMove, QPointF(at), viewport->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QCOMPARE(window->pixelReadout->text(),
             QStringLiteral("x 37, y 21: red 255, green 32, blue 32 (RGB565 F904), within the bounds"));
    QVERIFY(!hintShown());
    ui()->redMaxSpinBox->setValue(247);
    QCOMPARE(window->pixelReadout->text(),
             QStringLiteral("x 37, y 21: red 255, green 32, blue 32 (RGB565 F904), outside the bounds"));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(viewport, &leave);
    QCOMPARE(window->pixelReadout->text(), QString());
    QCOMPARE(hintShown(), !window->teachHint->text().isEmpty());
}

// A picture saved from the camera, studied after End: the box and the planes give the same
// bounds and the same preview as on the live camera, and Apply says it needs the camera.
void WorkspaceTest::offlineStudyLikeOnline()
{
    connectToSimulator();
    simulator->withCamera([](sim::Camera& c) { c.holdScene(5000); });
    ui()->sfHResComboBox->setCurrentIndex(2);
    ui()->sfVResComboBox->setCurrentIndex(2);
    ui()->actionSend_Frame->trigger();
    const QPixmap frame = window->SFPixmap->pixmap();
    const QRect box(70, 40, 12, 10);
    const auto teach = [&] {
        window->SFRect->setRect(QRectF(box));
        window->colourBounds->selectionChanged(box);
        answers->enterNumber(50);
        window->trackSelection();
        window->colourBounds->flushPreview();
        return std::make_pair(window->colourBounds->bounds(), window->colourBounds->preview().image);
    };
    const auto online = teach();
    QVERIFY(online.first != ColourBounds::Bounds());

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("frame.png"));
    QVERIFY(frame.save(path));
    ui()->actionEnd->trigger();
    QCOMPARE(state(), QStringLiteral("Disconnected "));
    // The last picture stays; and a saved one opens without a camera.
    QVERIFY(!window->SFPixmap->pixmap().isNull());
    QVERIFY(ui()->actionOpen->isEnabled());
    answers->clear();
    answers->chooseFile(path);
    ui()->actionOpen->trigger();
    for (QSpinBox* b : {ui()->redMinSpinBox, ui()->greenMinSpinBox, ui()->blueMinSpinBox})
        b->setValue(0);
    for (QSpinBox* b : {ui()->redMaxSpinBox, ui()->greenMaxSpinBox, ui()->blueMaxSpinBox})
        b->setValue(255);
    const auto offline = teach();
    QVERIFY(offline.first == online.first);
    QCOMPARE(offline.second, online.second);
    QVERIFY2(window->teachHint->text().contains(QStringLiteral("Apply needs the camera")),
             qPrintable(window->teachHint->text()));

    // Connecting resets the camera: the controls show the bounds it holds, and those taught
    // wait in the workspace until Send to Camera sends them.
    const ColourBounds::Bounds taught = offline.first;
    QVERIFY(taught != ColourBounds::Bounds());
    answers->clear();
    answers->chooseItem(0);
    ui()->actionBegin->trigger();
    QVERIFY2(state() == QStringLiteral("Connected "), qPrintable(answers->describe()));
    answers->clear();
    QVERIFY(window->colourBounds->bounds() == ColourBounds::Bounds());
    QCOMPARE(ui()->redMinSpinBox->value(), 0);
    QVERIFY(window->unsentBounds->widget()->isVisibleTo(window.get()));
    QVERIFY2(window->unsentBounds->text().contains(QStringLiteral("red %1-%2").arg(taught.redMin).arg(taught.redMax)),
             qPrintable(window->unsentBounds->text()));
    QVERIFY2(window->teachHint->text().contains(QStringLiteral("not sent yet")), qPrintable(window->teachHint->text()));
    window->unsentBounds->applyButton()->click();
    QVERIFY2(answers->seen().isEmpty(), qPrintable(answers->describe()));
    QVERIFY(window->colourBounds->bounds() == taught);
    QVERIFY(!window->latchedBoundsDiffer(taught));
    const sim::Bounds held = simulator->withCamera([](sim::Camera& c) { return c.tracking().bounds; });
    QCOMPARE((std::array<int, 6>{held.min[0], held.max[0], held.min[1], held.max[1], held.min[2], held.max[2]}),
             (std::array<int, 6>{taught.redMin, taught.redMax, taught.greenMin, taught.greenMax, taught.blueMin,
                                 taught.blueMax}));
    QVERIFY(!window->unsentBounds->widget()->isVisibleTo(window.get()));
    QVERIFY(!window->teachHint->text().contains(QStringLiteral("not sent yet")));
}

// A box drawn in the live view stays on the picture as new frames come, and the colour tools
// go on studying it: their counts are the box's, not the whole frame's.
void WorkspaceTest::selectionOutlivesLiveFrames()
{
    connectToSimulator();
    LiveView* live = window->liveView;
    const QRect box(20, 15, 12, 9);
    int drawnAtFrame = -1;
    bool checked = false;
    qint64 selectionPixels = -1;
    QRectF shownBox;
    QTimer looker;
    QObject::connect(&looker, &QTimer::timeout, [&] {
        if (live->framesShown() > 30)
            live->stop();
        if (live->framesShown() < 1)
            return;
        if (drawnAtFrame < 0) {
            window->SFRect->setRect(QRectF(box));
            window->colourBounds->selectionChanged(box);
            drawnAtFrame = live->framesShown();
            return;
        }
        if (live->framesShown() >= drawnAtFrame + 2 && !checked) {
            checked = true;
            window->colourBounds->flushPreview();
            selectionPixels = window->colourBounds->preview().selection.pixels;
            shownBox = window->SFRect->rect();
            live->stop();
        }
    });
    looker.start(2);
    live->action()->trigger();
    looker.stop();

    QVERIFY2(answers->seen().isEmpty(), qPrintable(answers->describe()));
    QVERIFY(checked);
    QCOMPARE(shownBox, QRectF(box));
    QCOMPARE(selectionPixels, qint64(box.width()) * box.height());
}

// Shift with the arrows draws a box from the middle and grows it, Ctrl moves it, a bitmap
// cell at a time; Track Selection takes it.
void WorkspaceTest::selectionFromTheKeyboard()
{
    connectToSimulator();
    QPixmap picture(160, 120);
    picture.fill(Qt::darkGreen);
    window->showFrame(picture);
    ui()->imageView->setFocus();
    QTest::keyClick(ui()->imageView, Qt::Key_Right, Qt::ShiftModifier);
    QCOMPARE(window->SFRect->rect().toRect(), QRect(70, 52, 22, 15));
    QTest::keyClick(ui()->imageView, Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(window->SFRect->rect().toRect(), QRect(70, 52, 22, 17));
    QTest::keyClick(ui()->imageView, Qt::Key_Left, Qt::ControlModifier);
    QCOMPARE(window->SFRect->rect().toRect(), QRect(68, 52, 22, 17));
    for (int i = 0; i < 60; ++i)
        QTest::keyClick(ui()->imageView, Qt::Key_Up, Qt::ControlModifier);
    QCOMPARE(window->SFRect->rect().toRect(), QRect(68, 0, 22, 17));
    QVERIFY(ui()->trackSelectionButton->isEnabled());
}

QTEST_MAIN(WorkspaceTest)
#include "tst_workspace.moc"
