// The colour-bounds editor in the window: a drag in one plane changes exactly the bounds of
// its two channels, and the planes, the spin boxes and the preview over the frame stay in
// step; Apply sends the bounds and the camera's bitmap is set against the preview; Revert
// goes back to what the camera accepted; tunings are saved, loaded and deleted, and imported
// from files whose names are shown as they are and which may be no files at all.
#include "common/appsettings.h"
#include "colour/colourboundseditor.h"
#include "colour/colourboundstool.h"
#include "oddfiles.h"
#include "windowfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGraphicsPixmapItem>
#include <QPushButton>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>

#include <array>

using Six = std::array<int, 6>; // red min, max, green min, max, blue min, max
Q_DECLARE_METATYPE(Six)

class ColourBoundsEditorTest : public WindowFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        initFixture();
        connectToSimulator();
    }
    void cleanup() { cleanupFixture(); }

    void dragInOnePlane_data();
    void dragInOnePlane();
    void spinBoxesAndPreviewInStep();
    void applyShowsTheCameraAnswerAndRevertGoesBack();
    void aFrameIsStudiedOnceWhole();
    void opensInStepWithTheWorkspace();
    void tunings();
    void importedNamesShownAsText();
    void importNoFile_data();
    void importNoFile();

private:
    QPushButton* editorButton(const QString& text) const
    {
        for (QPushButton* button : editor()->findChildren<QPushButton*>()) {
            if (button->text() == text)
                return button;
        }
        return nullptr;
    }
    // Import... answered with `path`.
    void import(const QString& path)
    {
        answers->chooseFile(path);
        QPushButton* button = editorButton(QStringLiteral("Import..."));
        QVERIFY(button);
        button->click();
    }
    QTemporaryDir files;
    ColourBoundsTool* tool() const { return window->colourBounds; }
    ColourBoundsEditor* editor() const { return tool()->editor(); }
    std::array<QSpinBox*, 6> boxes() const
    {
        return {ui()->redMinSpinBox,   ui()->redMaxSpinBox,  ui()->greenMinSpinBox,
                ui()->greenMaxSpinBox, ui()->blueMinSpinBox, ui()->blueMaxSpinBox};
    }
    Six shown() const
    {
        Six six;
        for (int i = 0; i < 6; ++i)
            six[size_t(i)] = boxes()[size_t(i)]->value();
        return six;
    }
    void setShown(const Six& six)
    {
        for (int i = 0; i < 6; ++i)
            boxes()[size_t(i)]->setValue(six[size_t(i)]);
    }
    void openEditor()
    {
        window->findChild<QPushButton*>(QStringLiteral("colourBoundsButton"))->click();
        QVERIFY(QTest::qWaitForWindowExposed(tool()->dialog()));
    }
    // A frame of four flat colours, one in each quarter.
    void showQuarters()
    {
        QImage image(160, 120, QImage::Format_RGB32);
        const QRgb colours[4] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 255)};
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 160; ++x)
                image.setPixel(x, y, colours[(y / 60) * 2 + x / 80]);
        window->showFrame(QPixmap::fromImage(image));
    }
    void dragPlane(ColourPlane* plane, const QPointF& from, const QPointF& to)
    {
        QTest::mousePress(plane, Qt::LeftButton, {}, from.toPoint());
        QTest::mouseMove(plane, ((from + to) / 2).toPoint());
        QTest::mouseMove(plane, to.toPoint());
        QTest::mouseRelease(plane, Qt::LeftButton, {}, to.toPoint());
    }
};

void ColourBoundsEditorTest::dragInOnePlane_data()
{
    QTest::addColumn<int>("plane");
    QTest::addColumn<bool>("whole");
    QTest::addColumn<Six>("expected");

    // From red, green and blue 64 ... 127 each; the corner is the high, high one; the steps
    // of 8 (red, blue) and 4 (green) snap the values.
    QTest::newRow("red-green corner") << 0 << false << Six{64, 191, 64, 191, 64, 127};
    QTest::newRow("green-blue corner") << 1 << false << Six{64, 127, 64, 191, 64, 191};
    QTest::newRow("blue-red corner") << 2 << false << Six{64, 191, 64, 127, 64, 191};
    QTest::newRow("red-green whole") << 0 << true << Six{128, 191, 128, 191, 64, 127};
    QTest::newRow("green-blue whole") << 1 << true << Six{64, 127, 128, 191, 128, 191};
    QTest::newRow("blue-red whole") << 2 << true << Six{128, 191, 64, 127, 128, 191};
}

void ColourBoundsEditorTest::dragInOnePlane()
{
    QFETCH(int, plane);
    QFETCH(bool, whole);
    QFETCH(Six, expected);

    showQuarters();
    openEditor();
    setShown({64, 127, 64, 127, 64, 127});
    ColourPlane* p = editor()->plane(plane);
    const QPointF from = whole ? p->pointOf(96, 96) : p->pointOf(128, 128);
    dragPlane(p, from, from + (p->pointOf(128, 128) - p->pointOf(64, 64)));
    QCOMPARE(shown(), expected);

    // Every plane shows the spin boxes' bounds.
    const ColourBounds::Bounds b = editor()->bounds();
    QCOMPARE((Six{b.redMin, b.redMax, b.greenMin, b.greenMax, b.blueMin, b.blueMax}), expected);
    for (int i = 0; i < 3; ++i) {
        ColourPlane* other = editor()->plane(i);
        const int spans[3][2] = {{b.redMin, b.redMax}, {b.greenMin, b.greenMax}, {b.blueMin, b.blueMax}};
        QCOMPARE(other->acrossSpan(), (ColourPlane::Span{spans[other->across()][0], spans[other->across()][1]}));
        QCOMPARE(other->upwardsSpan(), (ColourPlane::Span{spans[other->upwards()][0], spans[other->upwards()][1]}));
    }
}

void ColourBoundsEditorTest::spinBoxesAndPreviewInStep()
{
    showQuarters();
    openEditor();
    QGraphicsPixmapItem* previewItem = nullptr;
    for (QGraphicsItem* child : window->SFPixmap->childItems()) {
        if (!previewItem)
            previewItem = dynamic_cast<QGraphicsPixmapItem*>(child);
    }
    QVERIFY(previewItem);
    // Bounds that take in everything mark nothing, as in the live view.
    QCOMPARE(editor()->bounds(), ColourBounds::Bounds());
    QVERIFY(!previewItem->isVisible());

    // Red only: the top-left quarter (red) and the bottom-right (white, red 255 as well).
    setShown({248, 255, 0, 3, 0, 7});
    tool()->flushPreview();
    QCOMPARE(editor()->plane(0)->acrossSpan(), (ColourPlane::Span{248, 255}));
    QCOMPARE(editor()->plane(2)->upwardsSpan(), (ColourPlane::Span{248, 255}));
    QCOMPARE(tool()->preview().frame.within, 80 * 60);
    QVERIFY(previewItem->isVisible());
    // Drawn outlined: solid at the quarter's edge, a faint tint inside, nothing elsewhere; in
    // a colour that stands out against red.
    const QImage marks = previewItem->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(qAlpha(marks.pixel(0, 10)), 255);
    QCOMPARE(qAlpha(marks.pixel(79, 10)), 255);
    QVERIFY(qAlpha(marks.pixel(10, 10)) > 0 && qAlpha(marks.pixel(10, 10)) < 128);
    QCOMPARE(qAlpha(marks.pixel(100, 10)), 0);
    QCOMPARE(qAlpha(marks.pixel(150, 110)), 0);
    QCOMPARE(QColor(marks.pixel(0, 10)).rgb(), qRgb(0, 255, 255));

    // The preview has the bitmap layer's opacity, whatever the frame's.
    ui()->sentBitmapOpacitySpinBox->setEnabled(true);
    ui()->sentBitmapOpacitySpinBox->setValue(0.8);
    ui()->sentFrameOpacitySpinBox->setValue(0.2);
    QCOMPARE(previewItem->effectiveOpacity(), 0.8);

    // The selection's count: a drag over the red and green quarters' border.
    const QPoint from = ui()->imageView->mapFromScene(QPointF(60, 20)), to = ui()->imageView->mapFromScene(QPointF(99, 39));
    QWidget* viewport = ui()->imageView->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    QTest::mouseMove(viewport, (from + to) / 2);
    QTest::mouseMove(viewport, to);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
    const QRect selected = window->SFRect->rect().toRect();
    QVERIFY(selected.left() < 80 && selected.right() >= 80);
    QCOMPARE(tool()->preview().selection.pixels, qint64(selected.width()) * selected.height());
    QCOMPARE(tool()->preview().selection.within, qint64(80 - selected.left()) * selected.height());

    // The workspace beside the picture keeps them when the editor's window closes; its
    // switch takes them off, in both editors.
    tool()->dialog()->close();
    QVERIFY(previewItem->isVisible());
    QVERIFY(tool()->panelEditor()->isVisible());
    tool()->panelEditor()->findChild<QCheckBox*>()->click();
    QVERIFY(!previewItem->isVisible());
    QVERIFY(!editor()->previewShown());

    // A picture that comes while the preview is off is marked once it is on again: the red
    // quarter now top right, and nothing left of it.
    QImage mirrored(160, 120, QImage::Format_RGB32);
    mirrored.fill(qRgb(0, 0, 255));
    for (int y = 0; y < 60; ++y)
        for (int x = 80; x < 160; ++x)
            mirrored.setPixel(x, y, qRgb(255, 0, 0));
    window->showFrame(QPixmap::fromImage(mirrored));
    tool()->flushPreview();
    QVERIFY(!previewItem->isVisible());
    tool()->panelEditor()->findChild<QCheckBox*>()->click();
    QVERIFY(previewItem->isVisible());
    const QImage remarked = previewItem->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(qAlpha(remarked.pixel(10, 10)), 0);
    QVERIFY(qAlpha(remarked.pixel(120, 30)) > 0);
}

// While a new frame fills in there is nothing to study: both editors say so and mark nothing,
// and once it is whole they show its colours.
void ColourBoundsEditorTest::aFrameIsStudiedOnceWhole()
{
    window.reset();
    simulator.reset();
    // Paced, so that the frame is still on its way when it is looked at.
    connectToSimulator(102, true);
    showQuarters();
    openEditor();
    setShown({248, 255, 0, 3, 0, 7});
    tool()->flushPreview();
    QVERIFY(tool()->preview().frame.within > 0);
    const auto counts = [](ColourBoundsEditor* editor) {
        return editor->findChild<QLabel*>(QStringLiteral("colourBoundsCounts"))->text();
    };
    ui()->sfHResComboBox->setCurrentIndex(2);
    ui()->sfVResComboBox->setCurrentIndex(2);

    QStringList whileFilling;
    bool frameWhileFilling = true;
    QTimer looker;
    QObject::connect(&looker, &QTimer::timeout, [&] {
        if (whileFilling.isEmpty() && window->frameFilling && window->progressiveFrame.columnsReceived() > 0) {
            whileFilling = {counts(editor()), counts(tool()->panelEditor())};
            frameWhileFilling = !tool()->frame565().isNull() || tool()->preview().frame.pixels > 0;
        }
    });
    looker.start(1);
    ui()->actionSend_Frame->trigger();
    looker.stop();
    QCOMPARE(whileFilling.size(), 2);
    for (const QString& text : whileFilling)
        QVERIFY2(text.startsWith(QStringLiteral("The frame is arriving")), qPrintable(text));
    QVERIFY(!frameWhileFilling);

    QCOMPARE(tool()->frame565().size(), QSize(160, 120));
    QCOMPARE(tool()->preview().frame.pixels, 160 * 120);
    for (ColourBoundsEditor* each : {editor(), tool()->panelEditor()})
        QVERIFY2(counts(each).startsWith(QStringLiteral("Within the bounds")), qPrintable(counts(each)));
}

void ColourBoundsEditorTest::applyShowsTheCameraAnswerAndRevertGoesBack()
{
    simulator->withCamera([](sim::Camera& c) { c.holdScene(5000); });
    ui()->sfHResComboBox->setCurrentIndex(2);
    ui()->sfVResComboBox->setCurrentIndex(2);
    ui()->actionSend_Frame->trigger();
    QCOMPARE(answers->describe(), QString());
    openEditor();

    // The red ball: high red, low green and blue.
    const Six ball{160, 255, 0, 95, 0, 103};
    setShown(ball);
    tool()->flushPreview();
    QVERIFY(tool()->preview().frame.within > 20);
    editor()->findChild<QPushButton*>(QString(), Qt::FindDirectChildrenOnly);
    QPushButton* apply = nullptr;
    QPushButton* revert = nullptr;
    for (QPushButton* button : editor()->findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("Apply"))
            apply = button;
        if (button->text() == QStringLiteral("Revert"))
            revert = button;
    }
    QVERIFY(apply && revert && apply->isEnabled());
    apply->click();
    QCOMPARE(answers->describe(), QString());
    const sim::Bounds held = simulator->withCamera([](sim::Camera& c) { return c.tracking().bounds; });
    QCOMPARE((Six{held.min[0], held.max[0], held.min[1], held.max[1], held.min[2], held.max[2]}), ball);
    QVERIFY(!window->SBPixmap->pixmap().isNull());

    // Camera and host agree on the ball, up to its rim.
    const QString comparison = editor()->findChild<QLabel*>(QStringLiteral("colourBoundsComparison"))->text();
    const QRegularExpressionMatch numbers =
        QRegularExpression(QStringLiteral("differ in (\\d+) of 4800.*both mark (\\d+)")).match(comparison);
    QVERIFY2(numbers.hasMatch(), qPrintable(comparison));
    QVERIFY2(numbers.captured(2).toInt() > 10 && numbers.captured(1).toInt() <= numbers.captured(2).toInt() / 2,
             qPrintable(comparison));

    // Edits, then Revert: back to what the camera accepted.
    setShown({0, 255, 0, 255, 0, 255});
    revert->click();
    QCOMPARE(shown(), ball);
    QCOMPARE(editor()->bounds(), (ColourBounds::Bounds{160, 255, 0, 95, 0, 103}));

    // Disconnected, Apply says what it needs and sends nothing.
    ui()->actionEnd->trigger();
    answers->clear();
    apply->click();
    QVERIFY(answers->seen().isEmpty());
    QVERIFY2(window->teachHint->text().contains(QStringLiteral("Apply needs the camera")),
             qPrintable(window->teachHint->text()));
}

void ColourBoundsEditorTest::opensInStepWithTheWorkspace()
{
    // The window of its own is made when first opened: what the workspace's editor was given
    // before shows in it at once.
    QVERIFY(!tool()->dialog());
    simulator->withCamera([](sim::Camera& c) { c.holdScene(5000); });
    ui()->sfHResComboBox->setCurrentIndex(2);
    ui()->sfVResComboBox->setCurrentIndex(2);
    ui()->actionSend_Frame->trigger();
    const Six ball{160, 255, 0, 95, 0, 103};
    setShown(ball);
    ColourBoundsEditor* panel = tool()->panelEditor();
    for (QPushButton* button : panel->findChildren<QPushButton*>()) {
        if (button->text().remove(u'&') == QStringLiteral("Apply"))
            button->click();
    }
    QCOMPARE(answers->describe(), QString());
    panel->findChild<QCheckBox*>()->click();
    QVERIFY(!panel->previewShown());

    openEditor();
    QCOMPARE(editor()->bounds(), (ColourBounds::Bounds{160, 255, 0, 95, 0, 103}));
    QVERIFY(!editor()->previewShown());
    const QString comparison = editor()->findChild<QLabel*>(QStringLiteral("colourBoundsComparison"))->text();
    QVERIFY2(comparison.contains(QRegularExpression(QStringLiteral("differ in \\d+ of 4800"))), qPrintable(comparison));
    const QString counts = editor()->findChild<QLabel*>(QStringLiteral("colourBoundsCounts"))->text();
    QVERIFY2(counts.startsWith(QStringLiteral("Within the bounds")), qPrintable(counts));
    // Its shortcuts are the window's.
    QVERIFY(tool()->dialog()->actions().contains(ui()->actionSend_Frame));
}

void ColourBoundsEditorTest::tunings()
{
    showQuarters();
    openEditor();
    setShown({8, 15, 4, 7, 16, 23});
    ui()->TWRedRangeSpinBox->setValue(11);
    ui()->noiseFilterSpinBox->setValue(3);
    QPushButton* save = nullptr;
    QPushButton* load = nullptr;
    QPushButton* remove = nullptr;
    for (QPushButton* button : editor()->findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("Save..."))
            save = button;
        if (button->text() == QStringLiteral("Load"))
            load = button;
        if (button->text() == QStringLiteral("Delete"))
            remove = button;
    }
    QVERIFY(save && load && remove);
    QVERIFY(!load->isEnabled());
    answers->enterText(QStringLiteral("Dark"));
    save->click();
    QCOMPARE(answers->describe(), QStringLiteral("Save Tuning: Name of the tuning"));
    QCOMPARE(tool()->tunings()->names(), QStringList{QStringLiteral("Dark")});

    // Kept with the settings: a new window has it.
    QVERIFY(AppSettings().value(QStringLiteral("colourBounds/tunings")).toByteArray().contains("Dark"));

    setShown({0, 255, 0, 255, 0, 255});
    ui()->TWRedRangeSpinBox->setValue(30);
    ui()->noiseFilterSpinBox->setValue(0);
    load->click();
    QCOMPARE(shown(), (Six{8, 15, 4, 7, 16, 23}));
    QCOMPARE(ui()->TWRedRangeSpinBox->value(), 11);
    QCOMPARE(ui()->noiseFilterSpinBox->value(), 3);

    remove->click();
    QVERIFY(tool()->tunings()->names().isEmpty());
    QVERIFY(!load->isEnabled());
}

// Tunings are shared as files: their names, markup or not, show as they are written.
void ColourBoundsEditorTest::importedNamesShownAsText()
{
    const QString image = QStringLiteral("<img src=\"file:///etc/hosts\">");
    const QString bold = QStringLiteral("<b>Bold</b>");
    // A file of tunings of these names.
    const auto write = [&](const QString& file, const QStringList& tuningNames) {
        QJsonArray list;
        for (const QString& name : tuningNames)
            list.append(QJsonObject{{"name", name},
                                    {"red", QJsonArray{0, 10}},
                                    {"green", QJsonArray{20, 30}},
                                    {"blue", QJsonArray{40, 50}},
                                    {"ranges", QJsonArray{1, 2, 3}},
                                    {"noiseFilter", 4}});
        const QJsonObject root{{"format", "tarsic4-tunings"}, {"version", 1}, {"tunings", list}};
        QFile out(files.filePath(file));
        return out.open(QIODevice::WriteOnly) && out.write(QJsonDocument(root).toJson()) > 0;
    };
    QVERIFY(write(QStringLiteral("shared.json"), {image, bold}));
    QVERIFY(write(QStringLiteral("twice.json"), {image, image}));
    openEditor();
    import(files.filePath(QStringLiteral("shared.json")));
    QCOMPARE(answers->describe(), QStringLiteral("Import Tunings: Colour tunings (*.json)"));
    QCOMPARE(tool()->tunings()->names(), (QStringList{image, bold}));
    auto* names = editor()->findChild<QComboBox*>();
    QVERIFY(names);
    QCOMPARE(names->itemText(0), image);
    QCOMPARE(names->itemText(1), bold);

    // The box that says what is wrong names the tuning as it is written.
    answers->clear();
    import(files.filePath(QStringLiteral("twice.json")));
    QCOMPARE(answers->seen().size(), 2);
    QCOMPARE(answers->seen().at(1).text, "Could not import tunings from " + files.filePath("twice.json") +
                                             ": the name \"" + image + "\" is there twice. Nothing was changed.");
}

void ColourBoundsEditorTest::importNoFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("why");
    QTest::newRow("named pipe") << "pipe.json" << "it is a named pipe, not a file";
    // Claims no size and never ends: the window neither waits nor fills its memory.
    QTest::newRow("a link to /dev/zero") << "zero.json" << "it is a device, not a file";
}

void ColourBoundsEditorTest::importNoFile()
{
    QFETCH(QString, name);
    QFETCH(QString, why);
    QVERIFY(QFile::exists(files.filePath("pipe.json")) || makeNamedPipe(files.filePath("pipe.json")));
    QFile::link(QStringLiteral("/dev/zero"), files.filePath("zero.json"));
    openEditor();
    import(files.filePath(name));
    QCOMPARE(answers->describe(), "Import Tunings: Colour tunings (*.json)\nImport Tunings Error: Could not import "
                                  "tunings from " + files.filePath(name) + ": " + why + ". Nothing was changed.");
    QVERIFY(tool()->tunings()->names().isEmpty());
}

QTEST_MAIN(ColourBoundsEditorTest)
#include "tst_colourboundseditor.moc"
