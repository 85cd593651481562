// The Viewing tab against the simulated camera: frames at each resolution with the scene's
// colours, the bitmap layer over them, opacities, image files, clearing, dumps onto the
// card, rubber-band selection, tracking bounds from a selection, failures and the busy lock.
#include "oddfiles.h"
#include "tarsic4_pixels.h"
#include "windowfixture.h"

#include <QAction>
#include <QDir>
#include <QGraphicsPixmapItem>
#include <QGraphicsRectItem>
#include <QGraphicsView>
#include <QInputDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <array>
#include <optional>

namespace {

// The frame layer's colour for a pixel the camera sends.
QRgb shownColour(const sim::Rgb& sensed)
{
    const tarsic4::Rgb c = tarsic4::rgbOf(sim::toRgb565(sensed));
    return qRgb(c.red, c.green, c.blue);
}

using Bounds = std::array<int, 6>; // red min, max, green min, max, blue min, max

// Shows another picture in the frame layer as soon as a number dialog opens, as the live
// view does when its next frame arrives while the level is asked.
class FrameWhileAsked : public QObject
{
public:
    FrameWhileAsked(QGraphicsPixmapItem* layer, const QPixmap& next) : m_layer(layer), m_next(next)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<QInputDialog*>(watched))
            m_layer->setPixmap(m_next);
        return false;
    }

private:
    QGraphicsPixmapItem* m_layer;
    QPixmap m_next;
};

} // namespace

Q_DECLARE_METATYPE(Bounds)

class ViewingTest : public WindowFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init() { initFixture(); }
    void cleanup() { cleanupFixture(); }

    void frameAtEachResolution_data();
    void frameAtEachResolution();
    void bitmapLayer();
    void opacities();
    void wallBehindThePicture();
    void saveAndOpen();
    void fileFailures_data();
    void fileFailures();
    void dumps_data();
    void dumps();
    void transferFailures_data();
    void transferFailures();
    void busyActionsAreRefused();
    void rubberBandSelection();
    void boundsFromSelection_data();
    void boundsFromSelection();
    void trackDraggedSelection();
    void trackSelectionCancelledOrRefused();
    void clearSelection();

private:
    // The scene stands still, so what the camera sends can be compared with what it sees.
    void holdScene()
    {
        simulator->withCamera([](sim::Camera& c) { c.holdScene(5000); });
    }
    void sendFrame(int hIndex, int vIndex)
    {
        ui()->sfHResComboBox->setCurrentIndex(hIndex);
        ui()->sfVResComboBox->setCurrentIndex(vIndex);
        ui()->actionSend_Frame->trigger();
    }
    QImage frameShown() const { return window->SFPixmap->pixmap().toImage(); }
    QImage bitmapShown() const { return window->SBPixmap->pixmap().toImage().convertToFormat(QImage::Format_ARGB32); }
    // The bitmap the camera would send now.
    QByteArray cameraBitmap()
    {
        return simulator->withCamera([](sim::Camera& c) {
            return sim::TrackingMask(sim::TrackingImage(c.capture(), c.tracking().ycbcr), c.tracking()).bitmap();
        });
    }
    void compareBitmap(const QByteArray& bits)
    {
        const QImage shown = bitmapShown();
        QCOMPARE(shown.size(), QSize(80, 60));
        for (int y = 0; y < 60; ++y) {
            for (int x = 0; x < 80; ++x) {
                const bool tracked = quint8(bits.at(y * 10 + x / 8)) & (0x80 >> (x % 8));
                const QRgb pixel = shown.pixel(x, y);
                if (tracked)
                    QVERIFY2(pixel == qRgb(0, 0, 255), qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
                else
                    QVERIFY2(qAlpha(pixel) == 0, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
            }
        }
    }
    QStringList cardRoot()
    {
        return simulator->withCamera([](sim::Camera& c) {
            QList<sim::Card::Entry> entries;
            c.card().list("/", &entries);
            QStringList names;
            for (const sim::Card::Entry& e : entries)
                names.append(QString::fromLatin1(e.name));
            return names;
        });
    }
    QStringList diskViewNames() const
    {
        QStringList names;
        for (int i = 0; i < ui()->diskView->topLevelItemCount(); ++i)
            names.append(ui()->diskView->topLevelItem(i)->text(0));
        return names;
    }
    QString writeImage(const QImage& image, const QString& name)
    {
        const QString path = files.filePath(name);
        if (!image.save(path))
            return QString();
        return path;
    }
    // A frame from a file: pixels the test chose, without the camera.
    void openFrame(const QImage& image)
    {
        const QString path = writeImage(image, QStringLiteral("chosen.png"));
        QVERIFY(!path.isEmpty());
        answers->chooseFile(path);
        ui()->actionOpen->trigger();
        QCOMPARE(answers->describe(), QStringLiteral("Open Image: ") + imageFilter);
        answers->clear();
    }
    QPoint viewPoint(const QPointF& scenePoint) const { return ui()->imageView->mapFromScene(scenePoint); }
    void drag(const QPoint& from, const QPoint& to)
    {
        QWidget* viewport = ui()->imageView->viewport();
        QTest::mousePress(viewport, Qt::LeftButton, {}, from);
        QTest::mouseMove(viewport, (from + to) / 2);
        QTest::mouseMove(viewport, to);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
    }
    // "enabled" or "disabled" when the two selection buttons agree.
    QString selectionButtons() const
    {
        const bool track = ui()->trackSelectionButton->isEnabled();
        if (track != ui()->clearSelectionButton->isEnabled())
            return QStringLiteral("mixed");
        return track ? QStringLiteral("enabled") : QStringLiteral("disabled");
    }
    Bounds boundsShown() const
    {
        return {ui()->redMinSpinBox->value(),   ui()->redMaxSpinBox->value(),  ui()->greenMinSpinBox->value(),
                ui()->greenMaxSpinBox->value(), ui()->blueMinSpinBox->value(), ui()->blueMaxSpinBox->value()};
    }
    Bounds cameraBounds()
    {
        return simulator->withCamera([](sim::Camera& c) {
            const sim::Bounds& b = c.tracking().bounds;
            return Bounds{b.min[0], b.max[0], b.min[1], b.max[1], b.min[2], b.max[2]};
        });
    }

    QTemporaryDir files;
    const QString imageFilter = QStringLiteral("Image Format (*.bmp *.jpg *.jpeg *.png *.ppm *.tiff *.xbm *.xpm)");
};

void ViewingTest::frameAtEachResolution_data()
{
    QTest::addColumn<int>("hIndex");
    QTest::addColumn<int>("vIndex");
    QTest::newRow("640 x 480") << 0 << 0;
    QTest::newRow("320 x 480") << 1 << 0;
    QTest::newRow("640 x 240") << 0 << 1;
    QTest::newRow("160 x 120") << 2 << 2;
    QTest::newRow("80 x 60") << 3 << 3;
    QTest::newRow("80 x 480") << 3 << 0;
}

void ViewingTest::frameAtEachResolution()
{
    QFETCH(int, hIndex);
    QFETCH(int, vIndex);
    connectToSimulator();
    holdScene();
    sendFrame(hIndex, vIndex);
    ui()->actionSend_Bitmap->trigger();
    QCOMPARE(answers->describe(), QString());

    const int width = 640 >> hIndex, height = 480 >> vIndex;
    const QImage shown = frameShown();
    QCOMPARE(shown.size(), QSize(width, height));
    const sim::Picture picture = simulator->withCamera([](sim::Camera& c) { return c.capture(); });
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (shown.pixel(x, y) != shownColour(picture.pixel(x, y, hIndex, vIndex)))
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2: %3 in place of %4")
                                     .arg(x).arg(y).arg(shown.pixel(x, y), 8, 16)
                                     .arg(shownColour(picture.pixel(x, y, hIndex, vIndex)), 8, 16)));
        }
    }
    // The bitmap is stretched over the whole frame, and the view shows the frame.
    QCOMPARE(window->SBPixmap->transform(), QTransform::fromScale(width / 80.0, height / 60.0));
    QCOMPARE(window->SBPixmap->sceneBoundingRect(), QRectF(0, 0, width, height));
    QCOMPARE(window->SFSBView->sceneRect(), QRectF(0, 0, width, height));
    QVERIFY(ui()->actionSave_Frame->isEnabled());
    QVERIFY(ui()->actionClear_Frame->isEnabled());
    QVERIFY(ui()->sentFrameOpacitySpinBox->isEnabled());
    QCOMPARE(ui()->imageView->dragMode(), QGraphicsView::RubberBandDrag);
    QVERIFY(window->SFRect->rect().isEmpty());
    QCOMPARE(window->Tarsic4GUIState->text(), QStringLiteral("Ready "));
}

void ViewingTest::bitmapLayer()
{
    connectToSimulator();
    holdScene();
    // Something to track: the scene's red ball.
    simulator->withCamera([](sim::Camera& c) { c.tracking().bounds = sim::Bounds{{150, 0, 0}, {255, 90, 90}}; });
    const QByteArray bits = cameraBitmap();
    QVERIFY(bits.count('\0') < bits.size());

    ui()->actionSend_Bitmap->trigger();
    QCOMPARE(answers->describe(), QString());
    compareBitmap(bits);
    QCOMPARE(window->SBPixmap->transform(), QTransform());
    QCOMPARE(window->SFSBView->sceneRect(), QRectF(0, 0, 80, 60));
    QVERIFY(ui()->actionSave_Bitmap->isEnabled());
    QVERIFY(ui()->actionClear_Bitmap->isEnabled());
    QVERIFY(ui()->sentBitmapOpacitySpinBox->isEnabled());
    QVERIFY(!ui()->actionSave_Frame->isEnabled());

    sendFrame(0, 0);
    QCOMPARE(window->SBPixmap->transform(), QTransform::fromScale(8, 8));
    // A later bitmap is stretched over the frame at once.
    ui()->actionSend_Bitmap->trigger();
    QCOMPARE(window->SBPixmap->transform(), QTransform::fromScale(8, 8));
    QCOMPARE(window->SFSBView->sceneRect(), QRectF(0, 0, 640, 480));

    // Clearing the frame brings the bitmap back to its own size.
    ui()->actionClear_Frame->trigger();
    QVERIFY(window->SFPixmap->pixmap().isNull());
    for (QObject* o : std::initializer_list<QObject*>{ui()->actionSave_Frame, ui()->actionClear_Frame,
                                                      ui()->sentFrameOpacitySpinBox})
        QVERIFY2(!o->property("enabled").toBool(), qPrintable(o->objectName()));
    QCOMPARE(ui()->imageView->dragMode(), QGraphicsView::NoDrag);
    QCOMPARE(window->SBPixmap->transform(), QTransform());
    QCOMPARE(window->SFSBView->sceneRect(), QRectF(0, 0, 80, 60));

    // Clearing the bitmap leaves the frame and the scene rectangle.
    sendFrame(1, 1);
    ui()->actionClear_Bitmap->trigger();
    QVERIFY(window->SBPixmap->pixmap().isNull());
    QVERIFY(!window->SFPixmap->pixmap().isNull());
    for (QObject* o : std::initializer_list<QObject*>{ui()->actionSave_Bitmap, ui()->actionClear_Bitmap,
                                                      ui()->sentBitmapOpacitySpinBox})
        QVERIFY2(!o->property("enabled").toBool(), qPrintable(o->objectName()));
    QCOMPARE(window->SFSBView->sceneRect(), QRectF(0, 0, 320, 240));

    // Nothing tracked: the whole layer is transparent.
    simulator->withCamera([](sim::Camera& c) { c.tracking().bounds = sim::Bounds{{255, 255, 255}, {255, 255, 255}}; });
    QCOMPARE(cameraBitmap(), QByteArray(600, '\0'));
    ui()->actionSend_Bitmap->trigger();
    compareBitmap(QByteArray(600, '\0'));
}

void ViewingTest::opacities()
{
    connectToSimulator();
    sendFrame(3, 3);
    ui()->actionSend_Bitmap->trigger();
    QCOMPARE(window->SFPixmap->opacity(), 1.0);
    QCOMPARE(window->SBPixmap->opacity(), 0.5);
    ui()->sentFrameOpacitySpinBox->setValue(0.0);
    ui()->sentBitmapOpacitySpinBox->setValue(0.75);
    QCOMPARE(window->SFPixmap->opacity(), 0.0);
    QCOMPARE(window->SBPixmap->opacity(), 0.75);
    QVERIFY(window->SBPixmap->isVisible());
    // A new transfer keeps the chosen opacities.
    sendFrame(3, 3);
    QCOMPARE(window->SFPixmap->opacity(), 0.0);
    // They are the user's choice, not the camera's: a reset keeps them.
    answers->chooseItem(0);
    ui()->actionBegin->trigger();
    QCOMPARE(window->SFPixmap->opacity(), 0.0);
    QCOMPARE(window->SBPixmap->opacity(), 0.75);
}

// The view's wall shows wherever the picture does not cover it: beside it, through its
// transparent pixels, through a frame made faint, and once it is cleared.
void ViewingTest::wallBehindThePicture()
{
    // Wider than the view, so that the wall shows above and below: opaque red on the left,
    // transparent on the right.
    QImage picture(160, 40, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    connectToSimulator();
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 80; ++x)
            picture.setPixel(x, y, qRgb(255, 0, 0));
    openFrame(picture);
    QWidget* viewport = ui()->imageView->viewport();
    const QRgb wall = viewport->palette().color(QPalette::Base).rgb();
    const auto shown = [&](const QPointF& scenePoint) {
        const QImage grabbed = viewport->grab().toImage();
        const QPoint at = scenePoint.isNull() ? QPoint(viewport->width() / 2, 1) : viewPoint(scenePoint);
        return grabbed.pixel(at * grabbed.devicePixelRatio());
    };
    QCOMPARE(shown(QPointF(40, 20)), qRgb(255, 0, 0));
    QCOMPARE(shown(QPointF(120, 20)), wall);
    QCOMPARE(shown(QPointF()), wall);

    ui()->sentFrameOpacitySpinBox->setEnabled(true);
    ui()->sentFrameOpacitySpinBox->setValue(0.5);
    const QRgb faint = shown(QPointF(40, 20));
    QCOMPARE(qRed(faint), qRed(wall));
    QVERIFY2(qAbs(qGreen(faint) - qGreen(wall) / 2) <= 2, qPrintable(QColor(faint).name()));

    ui()->actionClear_Frame->trigger();
    QCOMPARE(shown(QPointF(40, 20)), wall);
}

void ViewingTest::saveAndOpen()
{
    QVERIFY(files.isValid());
    connectToSimulator();
    holdScene();
    simulator->withCamera([](sim::Camera& c) { c.tracking().bounds = sim::Bounds{{150, 0, 0}, {255, 90, 90}}; });
    sendFrame(2, 2);
    ui()->actionSend_Bitmap->trigger();
    const QImage frame = frameShown();
    const QImage bitmap = bitmapShown();

    const QString framePath = files.filePath(QStringLiteral("frame.png"));
    const QString bitmapPath = files.filePath(QStringLiteral("bitmap.png"));
    answers->chooseFile(framePath);
    ui()->actionSave_Frame->trigger();
    answers->chooseFile(bitmapPath);
    ui()->actionSave_Bitmap->trigger();
    QCOMPARE(answers->describe(), QStringLiteral("Save Frame: %1\nSave Bitmap: %1").arg(imageFilter));
    // The first save starts at untitled.bmp in the home directory, the next where the last went.
    const QString folders[] = {QDir::homePath(), files.path()};
    for (int i = 0; i < 2; ++i) {
        const ModalAnswerer::Seen& seen = answers->seen().at(i);
        QCOMPARE(seen.kind, QStringLiteral("file"));
        QCOMPARE(seen.current, QDir(folders[i]).absolutePath());
        QCOMPARE(seen.items, QStringList{QDir(folders[i]).filePath(QStringLiteral("untitled.bmp"))});
    }
    answers->clear();

    // The frame at its own resolution; the bitmap at 80 x 60, unstretched, transparent around.
    QCOMPARE(QImage(framePath).convertToFormat(frame.format()), frame);
    const QImage savedBitmap = QImage(bitmapPath).convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(savedBitmap.size(), QSize(80, 60));
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x)
            QCOMPARE(qAlpha(savedBitmap.pixel(x, y)) ? savedBitmap.pixel(x, y) : 0u,
                     qAlpha(bitmap.pixel(x, y)) ? bitmap.pixel(x, y) : 0u);

    ui()->actionClear_Frame->trigger();
    answers->chooseFile(framePath);
    ui()->actionOpen->trigger();
    QCOMPARE(answers->describe(), QStringLiteral("Open Image: ") + imageFilter);
    // Opening keeps a folder of its own.
    QCOMPARE(answers->seen().at(0).current, QDir(QDir::homePath()).absolutePath());
    QCOMPARE(frameShown().convertToFormat(frame.format()), frame);
    QVERIFY(ui()->actionSave_Frame->isEnabled());
    QVERIFY(ui()->actionClear_Frame->isEnabled());
    QVERIFY(ui()->sentFrameOpacitySpinBox->isEnabled());
    QCOMPARE(ui()->imageView->dragMode(), QGraphicsView::RubberBandDrag);
    // The camera's bitmap was not taken with the opened picture: it goes.
    QVERIFY(window->SBPixmap->pixmap().isNull());
    QVERIFY(!ui()->actionSave_Bitmap->isEnabled());
    QCOMPARE(window->SFSBView->sceneRect(), QRectF(0, 0, 160, 120));

    // Saving over a file asks first; refused, the file stays.
    sendFrame(3, 3);
    const QImage second = frameShown();
    answers->clear();
    answers->chooseFile(framePath);
    ui()->actionSave_Frame->trigger();
    QCOMPARE(answers->titles(), QStringList({"Save Frame", "Save Frame", "Save Frame"}));
    QCOMPARE(QImage(framePath).size(), frame.size());

    // The same file written again at once: opening it shows the new picture.
    QVERIFY(second.save(framePath));
    answers->chooseFile(framePath);
    ui()->actionOpen->trigger();
    QCOMPARE(frameShown().convertToFormat(second.format()), second);
}

void ViewingTest::fileFailures_data()
{
    QTest::addColumn<QString>("action"); // object name of the action
    QTest::addColumn<QString>("file");   // in the temporary folder; "" cancels the dialog
    QTest::addColumn<QString>("box");    // after the file's path; "" when no box is expected
    const QString full = systemMessage(EFBIG);
    const QString endings = "end it in .png, .bmp, .jpg";
    QTest::newRow("open cancelled") << "actionOpen" << "" << "";
    QTest::newRow("open a file that is no image")
        << "actionOpen" << "notes.png" << "Open Image Error: Could not open %1: it is no picture this program can read";
    // Neither holds the window nor fills its memory.
    QTest::newRow("open a named pipe")
        << "actionOpen" << "pipe.png" << "Open Image Error: Could not open %1: it is a named pipe, not a file.";
    QTest::newRow("open a link to /dev/zero")
        << "actionOpen" << "zero.png" << "Open Image Error: Could not open %1: it is a device, not a file.";
    // A folder is no answer the file dialog takes: it opens the folder instead.
    QTest::newRow("save cancelled") << "actionSave_Frame" << "" << "";
    QTest::newRow("save frame under an unknown suffix")
        << "actionSave_Frame" << "frame.unknown"
        << "Save Frame Error: Could not save %1: its name does not end in a kind of picture this program writes; "
               + endings;
    QTest::newRow("save bitmap under an unknown suffix")
        << "actionSave_Bitmap" << "bitmap.unknown"
        << "Save Bitmap Error: Could not save %1: its name does not end in a kind of picture this program writes; "
               + endings;
    QTest::newRow("save over a named pipe")
        << "actionSave_Frame" << "pipe.png" << "Save Frame Error: Could not save %1: it is a named pipe, not a file.";
    QTest::newRow("save to a full disk")
        << "actionSave_Frame" << "full/frame.png" << "Save Frame Error: Could not save %1: " + full + '.';
}

void ViewingTest::fileFailures()
{
    QFETCH(QString, action);
    QFETCH(QString, file);
    QFETCH(QString, box);
    QVERIFY(files.isValid());
    QFile notes(files.filePath(QStringLiteral("notes.png")));
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.write("no picture here\n");
    notes.close();
    QVERIFY(QFile::exists(files.filePath("pipe.png")) || makeNamedPipe(files.filePath("pipe.png")));
    QFile::link(QStringLiteral("/dev/zero"), files.filePath("zero.png"));
    QVERIFY(QDir(files.path()).mkpath(QStringLiteral("full")));

    connectToSimulator();
    sendFrame(3, 3);
    ui()->actionSend_Bitmap->trigger();
    const qint64 frameKey = window->SFPixmap->pixmap().cacheKey();
    const QString path = file.isEmpty() ? QString() : files.filePath(file);
    answers->chooseFile(path);
    // The dialog's own question about replacing what is there.
    answers->answerNextQuestion(QMessageBox::Yes);
    {
        // A disk with room for a few hundred bytes only.
        std::optional<FileSizeLimit> limit;
        if (file.startsWith(QLatin1String("full/")))
            QVERIFY(limit.emplace(300).isValid());
        window->findChild<QAction*>(action)->trigger();
    }
    QStringList boxes;
    for (const ModalAnswerer::Seen& seen : answers->seen()) {
        if (seen.kind == QLatin1String("message") && seen.title.endsWith(QLatin1String(" Error")))
            boxes.append(seen.title + QLatin1String(": ") + seen.text);
    }
    QCOMPARE(boxes.size(), box.isEmpty() ? 0 : 1);
    if (!box.isEmpty())
        QVERIFY2(boxes.first().startsWith(box.arg(path)), qPrintable(boxes.first()));
    QCOMPARE(window->SFPixmap->pixmap().cacheKey(), frameKey);
    // Nothing is left where a save failed; a pipe stays a pipe.
    if (file.startsWith(QLatin1String("pipe")))
        QVERIFY(QFileInfo(path).isReadable() && !QFileInfo(path).isFile());
    else if (!file.isEmpty() && action != QLatin1String("actionOpen"))
        QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files).filter(QFileInfo(path).fileName()),
                 QStringList());
}

void ViewingTest::dumps_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("hIndex");
    QTest::addColumn<int>("vIndex");
    QTest::addColumn<QString>("file");
    QTest::newRow("frame 640 x 480") << "actionDump_Frame" << 0 << 0 << "FRAME000.BMP";
    QTest::newRow("frame 80 x 60") << "actionDump_Frame" << 3 << 3 << "FRAME000.BMP";
    QTest::newRow("bitmap") << "actionDump_Bitmap" << 0 << 0 << "BITMAP00.BMP";
}

void ViewingTest::dumps()
{
    QFETCH(QString, action);
    QFETCH(int, hIndex);
    QFETCH(int, vIndex);
    QFETCH(QString, file);
    connectToSimulator();
    ui()->dfHResComboBox->setCurrentIndex(hIndex);
    ui()->dfVResComboBox->setCurrentIndex(vIndex);
    QVERIFY(!cardRoot().contains(file));

    // A card that reports an error: no file, no new listing.
    simulator->injectFault(sim::Fault::ErrorReport, action == QLatin1String("actionDump_Frame") ? "DF" : "DB", -16);
    window->findChild<QAction*>(action)->trigger();
    const QString title = action == QLatin1String("actionDump_Frame") ? QStringLiteral("Dump Frame Error")
                                                                        : QStringLiteral("Dump Bitmap Error");
    QCOMPARE(answers->describe(), title + QStringLiteral(": The disk may be full"));
    answers->clear();
    QVERIFY(!cardRoot().contains(file));
    QCOMPARE(ui()->diskView->topLevelItemCount(), 0);

    window->findChild<QAction*>(action)->trigger();
    QCOMPARE(answers->describe(), QString());
    QVERIFY(cardRoot().contains(file));
    if (action == QLatin1String("actionDump_Frame")) {
        const QByteArray data = simulator->withCamera([&](sim::Camera& c) {
            QByteArray bytes;
            c.card().read(file.toLatin1(), &bytes);
            return bytes;
        });
        QImage dumped;
        QVERIFY(dumped.loadFromData(data, "BMP"));
        QCOMPARE(dumped.size(), QSize(640 >> hIndex, 480 >> vIndex));
    }
    // The Disk tab lists the new file.
    QVERIFY2(diskViewNames().contains(file), qPrintable(diskViewNames().join(QLatin1Char(' '))));
    QCOMPARE(window->Tarsic4GUIState->text(), QStringLiteral("Ready "));
}

void ViewingTest::transferFailures_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("fault"); // sim::Fault
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("box");
    QTest::newRow("frame rejected") << "actionSend_Frame" << int(sim::Fault::Rejected) << "SF"
                                    << "Send Frame Error: The Tarsic4 rejected the command";
    QTest::newRow("frame lost") << "actionSend_Frame" << int(sim::Fault::NoAnswer) << "SF"
                                << "Send Frame Error: The Tarsic4 is not responding";
    QTest::newRow("bitmap rejected") << "actionSend_Bitmap" << int(sim::Fault::Rejected) << "SB"
                                     << "Send Bitmap Error: The Tarsic4 rejected the command";
    QTest::newRow("bitmap lost") << "actionSend_Bitmap" << int(sim::Fault::NoAnswer) << "SB"
                                 << "Send Bitmap Error: The Tarsic4 is not responding";
}

void ViewingTest::transferFailures()
{
    QFETCH(QString, action);
    QFETCH(int, fault);
    QFETCH(QString, command);
    QFETCH(QString, box);
    connectToSimulator();
    sendFrame(2, 2);
    ui()->actionSend_Bitmap->trigger();
    const qint64 frameKey = window->SFPixmap->pixmap().cacheKey();
    const qint64 bitmapKey = window->SBPixmap->pixmap().cacheKey();
    ui()->sfHResComboBox->setCurrentIndex(0);
    ui()->sfVResComboBox->setCurrentIndex(0);

    simulator->injectFault(sim::Fault(fault), command.toLatin1());
    window->findChild<QAction*>(action)->trigger();
    QCOMPARE(answers->describe(), box);
    // A failed transfer leaves both layers as they were.
    QCOMPARE(window->SFPixmap->pixmap().cacheKey(), frameKey);
    QCOMPARE(window->SBPixmap->pixmap().cacheKey(), bitmapKey);
    QCOMPARE(window->SBPixmap->transform(), QTransform::fromScale(2, 2));
    QCOMPARE(window->Tarsic4GUIState->text(), QStringLiteral("Ready "));
    QCOMPARE(state(), QStringLiteral("Connected "));
}

void ViewingTest::busyActionsAreRefused()
{
    connectToSimulator();
    ui()->actionSend_Bitmap->trigger();
    // The frame command is lost: the transfer waits until its deadline.
    simulator->injectFault(sim::Fault::NoAnswer, "SF");
    double opacityMeanwhile = -1;
    bool clearedMeanwhile = false;
    QTimer::singleShot(100, window.get(), [&] {
        for (QAction* action : {ui()->actionSend_Frame, ui()->actionSend_Bitmap, ui()->actionDump_Frame,
                                ui()->actionDump_Bitmap})
            action->trigger();
        // What takes no lock still works.
        ui()->sentBitmapOpacitySpinBox->setValue(0.25);
        opacityMeanwhile = window->SBPixmap->opacity();
        ui()->actionClear_Bitmap->trigger();
        clearedMeanwhile = window->SBPixmap->pixmap().isNull();
    });
    sendFrame(0, 0);
    const QString busy = QStringLiteral(": Please wait until the graphical user interface is not busy");
    QCOMPARE(answers->describe(), QStringList({"Send Frame Error" + busy, "Send Bitmap Error" + busy,
                                               "Dump Frame Error" + busy, "Dump Bitmap Error" + busy,
                                               "Send Frame Error: The Tarsic4 is not responding"})
                                      .join(QLatin1Char('\n')));
    QCOMPARE(opacityMeanwhile, 0.25);
    QVERIFY(clearedMeanwhile);
    QVERIFY(window->SFPixmap->pixmap().isNull());
    QCOMPARE(window->Tarsic4GUIState->text(), QStringLiteral("Ready "));
    // Nothing was dumped behind the busy boxes.
    QVERIFY(!cardRoot().contains(QStringLiteral("FRAME000.BMP")));
    QVERIFY(!cardRoot().contains(QStringLiteral("BITMAP00.BMP")));
}

void ViewingTest::rubberBandSelection()
{
    connectToSimulator();
    // A tall, narrow frame leaves a margin beside it in the view.
    sendFrame(3, 0);
    QCOMPARE(selectionButtons(), QStringLiteral("disabled"));

    const QPoint from = viewPoint({10, 100}), to = viewPoint({60, 300});
    drag(from, to);
    QCOMPARE(selectionButtons(), QStringLiteral("enabled"));
    // The view's rubber band covers both end pixels.
    const QRect expected =
        ui()->imageView->mapToScene(QRect(from, to).normalized()).boundingRect().toAlignedRect() & QRect(0, 0, 80, 480);
    QCOMPARE(window->SFRect->rect(), QRectF(expected));
    QVERIFY(expected.width() > 40 && expected.height() > 150);

    // A press hides the rectangle until the next drag ends; a click without a drag as well.
    QTest::mousePress(ui()->imageView->viewport(), Qt::LeftButton, {}, viewPoint({40, 40}));
    QCOMPARE(selectionButtons(), QStringLiteral("disabled"));
    QVERIFY(window->SFRect->rect().isEmpty());
    QTest::mouseRelease(ui()->imageView->viewport(), Qt::LeftButton, {}, viewPoint({40, 40}));
    QCOMPARE(selectionButtons(), QStringLiteral("disabled"));

    // A drag across the frame's edge is clipped to the frame.
    drag(viewPoint({40, 400}), viewPoint({200, 470}));
    QCOMPARE(selectionButtons(), QStringLiteral("enabled"));
    QCOMPARE(window->SFRect->rect().right(), 80.0);
    QCOMPARE(window->SFRect->rect().left(), 40.0);

    // Wholly beside the frame: no rectangle, but the buttons are offered.
    const QRect frameInView = ui()->imageView->mapFromScene(QRectF(0, 0, 80, 480)).boundingRect();
    QVERIFY2(ui()->imageView->viewport()->width() - frameInView.right() > 40, "no margin beside the frame");
    drag(QPoint(frameInView.right() + 10, 20), QPoint(frameInView.right() + 35, 120));
    QCOMPARE(selectionButtons(), QStringLiteral("enabled"));
    QVERIFY(window->SFRect->rect().isEmpty());

    // A new frame drops the selection.
    drag(from, to);
    QCOMPARE(selectionButtons(), QStringLiteral("enabled"));
    sendFrame(3, 0);
    QCOMPARE(selectionButtons(), QStringLiteral("disabled"));
    QVERIFY(window->SFRect->rect().isEmpty());
}

void ViewingTest::boundsFromSelection_data()
{
    QTest::addColumn<QList<QRgb>>("pixels"); // one row
    QTest::addColumn<int>("level");
    QTest::addColumn<Bounds>("bounds");
    // Each bound out to the end of its RGB565 step: 8 camera values for red and blue, 4 for green.
    const QList<QRgb> uniform{qRgb(30, 60, 90), qRgb(30, 60, 90), qRgb(30, 60, 90)};
    QTest::newRow("one colour at 99") << uniform << 99 << Bounds{24, 31, 60, 63, 88, 95};
    QTest::newRow("one colour at 0") << uniform << 0 << Bounds{24, 31, 60, 63, 88, 95};
    // Red: mean 105, deviation 5 (97 ... 113 at 50); green: a spread that runs past both ends.
    const QList<QRgb> two{qRgb(100, 0, 10), qRgb(110, 255, 10)};
    QTest::newRow("two pixels at 50") << two << 50 << Bounds{96, 119, 0, 255, 8, 15};
    QTest::newRow("two pixels at 99") << two << 99 << Bounds{48, 159, 0, 255, 8, 15};
    QTest::newRow("two pixels at 0") << two << 0 << Bounds{96, 111, 0, 255, 8, 15};
    QTest::newRow("two pixels at 75") << two << 75 << Bounds{88, 119, 0, 255, 8, 15};
    QTest::newRow("dark and spread at 99")
        << QList<QRgb>{qRgb(0, 0, 0), qRgb(40, 20, 10)} << 99 << Bounds{0, 223, 0, 111, 0, 55};
}

void ViewingTest::boundsFromSelection()
{
    QFETCH(QList<QRgb>, pixels);
    QFETCH(int, level);
    QFETCH(Bounds, bounds);
    QVERIFY(files.isValid());
    connectToSimulator();
    QImage image(int(pixels.size()), 1, QImage::Format_RGB32);
    for (int x = 0; x < pixels.size(); ++x)
        image.setPixel(x, 0, pixels.at(x));
    openFrame(image);

    // No selection drawn: the whole frame counts.
    answers->enterNumber(level);
    window->trackSelection();
    QCOMPARE(answers->describe(), QStringLiteral("Enter the Confidence Level: Confidence Interval Level coefficient"));
    const ModalAnswerer::Seen& asked = answers->seen().at(0);
    QCOMPARE(asked.kind, QStringLiteral("number"));
    QCOMPARE(asked.current, QStringLiteral("50"));
    QCOMPARE(asked.items, QStringList({"0", "99"}));
    QVERIFY(!(asked.flags & (Qt::WindowCloseButtonHint | Qt::WindowContextHelpButtonHint)));
    const auto text = [](const Bounds& b) {
        QStringList numbers;
        for (int v : b)
            numbers.append(QString::number(v));
        return numbers.join(QLatin1Char(' '));
    };
    QCOMPARE(text(boundsShown()), text(bounds));
    QCOMPARE(text(cameraBounds()), text(bounds));
    // The bitmap for those bounds is fetched and stretched over the frame.
    QVERIFY(!window->SBPixmap->pixmap().isNull());
    QCOMPARE(window->SBPixmap->transform(), QTransform::fromScale(pixels.size() / 80.0, 1 / 60.0));
}

void ViewingTest::trackDraggedSelection()
{
    QVERIFY(files.isValid());
    connectToSimulator();
    // Left half dark red, right half green, blue everywhere the same.
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(qRgb(0, 200, 40));
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 20; ++x)
            image.setPixel(x, y, qRgb(200, 0, 40));
    openFrame(image);

    drag(viewPoint({2.2, 2.2}), viewPoint({15.7, 25.5}));
    QCOMPARE(selectionButtons(), QStringLiteral("enabled"));
    QVERIFY(window->SFRect->rect().right() <= 20);
    answers->enterNumber(90);
    {
        // A new frame, all green, arrives while the level is asked: the pixels shown at the
        // press count.
        QImage green(40, 30, QImage::Format_RGB32);
        green.fill(qRgb(0, 200, 40));
        FrameWhileAsked next(window->SFPixmap, QPixmap::fromImage(green));
        QTest::mouseClick(ui()->trackSelectionButton, Qt::LeftButton);
    }
    QCOMPARE(answers->describe(), QStringLiteral("Enter the Confidence Level: Confidence Interval Level coefficient"));
    const Bounds redHalf{200, 207, 0, 3, 40, 47};
    QCOMPARE(boundsShown(), redHalf);
    QCOMPARE(cameraBounds(), redHalf);
    QVERIFY(!window->SBPixmap->pixmap().isNull());
    QCOMPARE(window->Tarsic4GUIState->text(), QStringLiteral("Ready "));

    // A picture of the tab after a real selection, for looking at it.
    const QString grab = qEnvironmentVariable("TARSIC4_VIEWING_GRAB");
    if (!grab.isEmpty()) {
        holdScene();
        sendFrame(0, 0);
        drag(viewPoint({200, 150}), viewPoint({420, 330}));
        ui()->actionSend_Bitmap->trigger();
        window->grab().save(grab);
    }
}

void ViewingTest::trackSelectionCancelledOrRefused()
{
    QVERIFY(files.isValid());
    connectToSimulator();
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(qRgb(120, 130, 140));
    openFrame(image);
    const Bounds untouched = boundsShown();

    // Cancelled: nothing changes and nothing is sent.
    window->trackSelection();
    QCOMPARE(answers->seen().size(), 1);
    QCOMPARE(boundsShown(), untouched);
    QCOMPARE(cameraBounds(), untouched);
    QVERIFY(window->SBPixmap->pixmap().isNull());
    answers->clear();

    // The camera refuses the bounds: the boxes restore them, the bitmap is still fetched.
    simulator->injectFault(sim::Fault::Rejected, "ST");
    answers->enterNumber(50);
    window->trackSelection();
    QCOMPARE(answers->describe(), QStringLiteral("Enter the Confidence Level: Confidence Interval Level coefficient\n"
                                                 "Tracking Parameters Apply Error: The Tarsic4 rejected the command"));
    QCOMPARE(boundsShown(), untouched);
    QCOMPARE(cameraBounds(), untouched);
    QVERIFY(!window->SBPixmap->pixmap().isNull());
}

void ViewingTest::clearSelection()
{
    connectToSimulator();
    sendFrame(2, 2);
    ui()->actionSend_Bitmap->trigger();
    drag(viewPoint({20, 20}), viewPoint({100, 90}));
    QCOMPARE(selectionButtons(), QStringLiteral("enabled"));
    QVERIFY(!window->SFRect->rect().isEmpty());
    QTest::mouseClick(ui()->clearSelectionButton, Qt::LeftButton);
    QVERIFY(window->SFRect->rect().isEmpty());
    QCOMPARE(selectionButtons(), QStringLiteral("disabled"));
    QVERIFY(window->SBPixmap->pixmap().isNull());
    QVERIFY(!ui()->actionClear_Bitmap->isEnabled());
    QVERIFY(!window->SFPixmap->pixmap().isNull());
    QCOMPARE(answers->describe(), QString());
}

QTEST_MAIN(ViewingTest)
#include "tst_viewing.moc"
