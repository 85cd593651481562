// Zoom and pan in the Viewing tab's image view: the wheel and the keys zoom around the
// pointer, the middle button pans, Ctrl+0 fits; new frames of the same size keep the zoom;
// the rubber-band selection still selects the frame pixels under it.
#include "viewing/imageviewzoom.h"
#include "windowfixture.h"

#include <QDockWidget>
#include <QGraphicsPixmapItem>
#include <QGraphicsRectItem>
#include <QGraphicsView>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

class ImageZoomTest : public WindowFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        initFixture();
        connectToSimulator();
    }
    void cleanup() { cleanupFixture(); }

    void wheelZoomsAroundThePointer();
    void keysZoomAndFit();
    void sameSizeFramesKeepTheZoom();
    void middleButtonPans();
    void selectionAtAnyZoom();
    void fittedWhereTheViewShows_data();
    void fittedWhereTheViewShows();

private:
    QGraphicsView* view() const { return ui()->imageView; }
    ImageViewZoom* zoom() const { return window->imageZoom; }
    void showFrame(int width, int height)
    {
        // The cases below are worked out for a view of this shape, whatever size the window
        // would choose for its pages.
        window->resize(1100, 800);
        QCoreApplication::processEvents();
        QPixmap pixmap(width, height);
        pixmap.fill(Qt::darkGreen);
        window->showFrame(pixmap);
    }
    void wheel(const QPoint& at, int delta)
    {
        QWheelEvent event(at, view()->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view()->viewport(), &event);
    }
    QPointF sceneAt(const QPoint& viewportPoint) const { return view()->mapToScene(viewportPoint); }
    static bool near(const QPointF& a, const QPointF& b, double tolerance)
    {
        return qAbs(a.x() - b.x()) <= tolerance && qAbs(a.y() - b.y()) <= tolerance;
    }
};

void ImageZoomTest::wheelZoomsAroundThePointer()
{
    showFrame(640, 480);
    QVERIFY(zoom()->fitted());
    const double fittedScale = zoom()->scale();
    // Away from the picture's top and bottom, which stay at the view's edges as it grows.
    QPoint pointer = view()->mapFromScene(QPointF(500, 240));
    QPointF under = sceneAt(pointer);

    wheel(pointer, 120);
    QVERIFY(!zoom()->fitted());
    QVERIFY(qFuzzyCompare(zoom()->scale(), fittedScale * 1.25));
    // The scene point under the pointer stays there (within a viewport pixel).
    QVERIFY2(near(sceneAt(pointer), under, 1.0 / zoom()->scale() + 0.01), "the picture moved under the pointer");
    pointer = view()->mapFromScene(QPointF(100, 80));
    under = sceneAt(pointer);
    wheel(pointer, 3 * 120);
    QVERIFY(near(sceneAt(pointer), under, 1.0 / zoom()->scale() + 0.01));

    // Zooming out past the whole picture stops at it.
    wheel(pointer, -20 * 120);
    QVERIFY(zoom()->fitted());
    QVERIFY(qFuzzyCompare(zoom()->scale(), fittedScale));
}

void ImageZoomTest::keysZoomAndFit()
{
    showFrame(640, 480);
    const double fittedScale = zoom()->scale();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    ui()->imageView->setFocus();
    QTest::keyClick(view(), Qt::Key_Plus, Qt::ControlModifier);
    QTest::keyClick(view(), Qt::Key_Equal, Qt::ControlModifier);
    QVERIFY(qFuzzyCompare(zoom()->scale(), fittedScale * 1.25 * 1.25));
    QTest::keyClick(view(), Qt::Key_Minus, Qt::ControlModifier);
    QVERIFY(qFuzzyCompare(zoom()->scale(), fittedScale * 1.25));
    // Anywhere on the Viewing tab, not only in the view.
    ui()->sentBitmapOpacitySpinBox->setFocus();
    QTest::keyClick(ui()->sentBitmapOpacitySpinBox, Qt::Key_0, Qt::ControlModifier);
    QVERIFY(zoom()->fitted());
    QVERIFY(qFuzzyCompare(zoom()->scale(), fittedScale));
}

void ImageZoomTest::sameSizeFramesKeepTheZoom()
{
    showFrame(640, 480);
    wheel(view()->viewport()->rect().center(), 2 * 120);
    const QTransform zoomed = view()->transform();
    const QPointF centre = sceneAt(view()->viewport()->rect().center());
    showFrame(640, 480);
    QCOMPARE(view()->transform(), zoomed);
    QVERIFY(near(sceneAt(view()->viewport()->rect().center()), centre, 0.01));
    // A window resize keeps it too.
    window->resize(window->size() + QSize(20, 10));
    QTRY_COMPARE(view()->transform(), zoomed);

    // A picture of another size is shown whole.
    showFrame(160, 120);
    QVERIFY(zoom()->fitted());
    QVERIFY(view()->mapFromScene(QRectF(0, 0, 160, 120)).boundingRect().width() > view()->viewport()->width() / 2);
}

void ImageZoomTest::middleButtonPans()
{
    showFrame(640, 480);
    const QPoint centre = view()->viewport()->rect().center();
    wheel(centre, 4 * 120);
    const QPointF before = sceneAt(centre);
    QWidget* viewport = view()->viewport();
    QTest::mousePress(viewport, Qt::MiddleButton, {}, centre);
    QTest::mouseMove(viewport, centre + QPoint(30, 20));
    QTest::mouseMove(viewport, centre + QPoint(60, 40));
    QTest::mouseRelease(viewport, Qt::MiddleButton, {}, centre + QPoint(60, 40));
    // The picture followed the pointer: what was at the centre is now 60, 40 further on.
    QVERIFY(near(sceneAt(centre + QPoint(60, 40)), before, 1.0 / zoom()->scale() + 0.01));
    // Panning is no selection.
    QVERIFY(window->SFRect->rect().isEmpty());
    QVERIFY(!ui()->trackSelectionButton->isEnabled());
}

void ImageZoomTest::selectionAtAnyZoom()
{
    showFrame(640, 480);
    wheel(view()->mapFromScene(QPointF(200, 150)), 5 * 120);
    QVERIFY(zoom()->scale() > 2.5);
    const QPoint from = view()->mapFromScene(QPointF(190, 140)), to = view()->mapFromScene(QPointF(215, 162));
    QWidget* viewport = view()->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    QTest::mouseMove(viewport, (from + to) / 2);
    QTest::mouseMove(viewport, to);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
    QVERIFY(ui()->trackSelectionButton->isEnabled());
    const QRect selected = window->SFRect->rect().toRect();
    QVERIFY2(qAbs(selected.left() - 190) <= 1 && qAbs(selected.top() - 140) <= 1, qPrintable(QString::number(selected.left())));
    QVERIFY2(qAbs(selected.right() - 215) <= 1 && qAbs(selected.bottom() - 162) <= 1,
             qPrintable(QString::number(selected.right())));
}

void ImageZoomTest::fittedWhereTheViewShows_data()
{
    QTest::addColumn<QSize>("windowSize");
    QTest::addColumn<bool>("dock");
    QTest::addColumn<bool>("controlsScroll");
    // The controls beside the picture scroll; the picture must not.
    QTest::newRow("window too short for the controls") << QSize(1100, 450) << false << true;
    // The view shrinks while the window keeps its size.
    QTest::newRow("traffic dock shown") << QSize(1100, 800) << true << false;
}

// The whole picture shows, centred in the part of the view on screen, however that part
// came to its size.
void ImageZoomTest::fittedWhereTheViewShows()
{
    QFETCH(QSize, windowSize);
    QFETCH(bool, dock);
    window->resize(windowSize);
    QCoreApplication::processEvents();
    QPixmap pixmap(640, 480);
    pixmap.fill(Qt::darkGreen);
    window->showFrame(pixmap);
    if (dock) {
        const QSize before = view()->viewport()->size();
        window->findChild<QDockWidget*>(QStringLiteral("trafficDock"))->show();
        QTRY_VERIFY(view()->viewport()->size() != before);
        QCOMPARE(window->size(), windowSize);
    }
    QWidget* viewport = view()->viewport();
    const auto placement = [this, viewport] {
        const QRect shown = viewport->visibleRegion().boundingRect();
        const QRect picture = view()->mapFromScene(view()->sceneRect()).boundingRect();
        const int gapsX = (picture.left() - shown.left()) - (shown.right() - picture.right());
        const int gapsY = (picture.top() - shown.top()) - (shown.bottom() - picture.bottom());
        const bool fills = picture.width() >= shown.width() - 6 || picture.height() >= shown.height() - 6;
        return QStringLiteral("%1 %2 %3")
            .arg(shown.contains(picture) ? QStringLiteral("inside") : QStringLiteral("cut off"),
                 qAbs(gapsX) <= 2 && qAbs(gapsY) <= 2 ? QStringLiteral("centred") : QStringLiteral("off centre"),
                 fills ? QStringLiteral("fitted") : QStringLiteral("too small"));
    };
    QTRY_COMPARE(placement(), QStringLiteral("inside centred fitted"));
    QVERIFY(zoom()->fitted());
    // Scrolling or not, the controls keep their width beside their scroll bar.
    QFETCH(bool, controlsScroll);
    QScrollArea* controls = ui()->viewingScrollArea;
    if (controlsScroll)
        QVERIFY(controls->verticalScrollBar()->isVisible());
    QVERIFY(controls->viewport()->width() >= controls->widget()->sizeHint().width());
}

QTEST_MAIN(ImageZoomTest)
#include "tst_imagezoom.moc"
