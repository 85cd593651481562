#include "colour/colourboundstool.h"

#include "colour/colourboundseditor.h"
#include "colour/tunings.h"
#include "common/appsettings.h"
#include "common/redrawthrottle.h"

#include <QDialog>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// A drag redraws at most this often; the latest bounds win.
constexpr int PreviewIntervalMs = 15;
const char* TuningsKey = "colourBounds/tunings";
} // namespace

ColourBoundsTool::ColourBoundsTool(QMainWindow* window, QGraphicsPixmapItem* frameLayer, const Controls& controls,
                                   const Actions& actions)
    : QObject(window), m_window(window), m_frameLayer(frameLayer), m_controls(controls), m_actions(actions)
{
    // Over the frame and under the camera's bitmap and the selection rectangle; in frame
    // pixels; with the bitmap layer's opacity, not the frame's.
    m_previewItem = new QGraphicsPixmapItem(frameLayer);
    m_previewItem->setFlag(QGraphicsItem::ItemIgnoresParentOpacity);
    m_previewItem->setOpacity(controls.bitmapOpacity->value());
    m_previewItem->setVisible(false);
    // The scene goes before the window's widgets are hidden for the last time.
    if (QGraphicsScene* scene = frameLayer->scene())
        connect(scene, &QObject::destroyed, this, [this] { m_previewItem = nullptr; });
    connect(controls.bitmapOpacity, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            [this](double opacity) { m_previewItem->setOpacity(opacity); });

    m_tunings = new TuningStore(this);
    readSettings();
    connect(m_tunings, &TuningStore::changed, this, &ColourBoundsTool::writeSettings);

    // The workspace places it.
    m_panelEditor = new ColourBoundsEditor(nullptr, ColourBoundsEditor::Layout::Compact);
    m_panelEditor->setObjectName(QStringLiteral("workspaceColourBounds"));
    m_panelEditor->installEventFilter(this);
    m_previewShown = m_panelEditor->previewShown();

    m_throttle = new RedrawThrottle(PreviewIntervalMs, [this] { redrawPreview(); }, this);
    for (QSpinBox* box : controls.bounds)
        connect(box, qOverload<int>(&QSpinBox::valueChanged), this, &ColourBoundsTool::spinBoxChanged);
    connectEditor(m_panelEditor);
}

void ColourBoundsTool::makeDialog()
{
    m_editor = new ColourBoundsEditor(m_tunings);
    m_editor->setTuningAccess([this] { return currentTuning(); }, [this](const Tuning& t) { loadTuning(t); });
    // A window of its own beside the main window, so the picture stays in sight while the
    // bounds are dragged; it does not block the main window.
    m_dialog = new QDialog(m_window);
    m_dialog->setObjectName(QStringLiteral("colourBoundsDialog"));
    m_dialog->setWindowTitle(tr("Colour Bounds"));
    auto* layout = new QVBoxLayout(m_dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_editor);
    m_dialog->installEventFilter(this);
    // What the workspace's editor shows already; the counts follow as it comes into sight.
    m_editor->setPreviewShown(m_previewShown);
    m_editor->setPixels(m_frame, m_selection);
    if (m_comparison)
        m_editor->setComparison(&*m_comparison);
    connectEditor(m_editor);
    if (m_actions.dialogMade)
        m_actions.dialogMade(m_dialog);
}

void ColourBoundsTool::connectEditor(ColourBoundsEditor* editor)
{
    connect(editor, &ColourBoundsEditor::boundsEdited, this, &ColourBoundsTool::editorChanged);
    connect(editor, &ColourBoundsEditor::applyRequested, this, [this] { m_actions.apply(); });
    connect(editor, &ColourBoundsEditor::revertRequested, this, [this] { m_actions.revert(); });
    // One switch, shown in both.
    connect(editor, &ColourBoundsEditor::previewShownChanged, this, [this](bool shown) {
        m_previewShown = shown;
        for (ColourBoundsEditor* each : editors())
            each->setPreviewShown(shown);
        updatePreviewVisibility();
    });
    editor->setBounds(spinBoxBounds());
}

QList<ColourBoundsEditor*> ColourBoundsTool::editors() const
{
    QList<ColourBoundsEditor*> list;
    for (ColourBoundsEditor* editor : {m_editor, m_panelEditor.data()}) {
        if (editor)
            list.append(editor);
    }
    return list;
}

ColourBoundsTool::~ColourBoundsTool()
{
    // Not placed in the workspace, it has no parent to take it.
    if (m_panelEditor && !m_panelEditor->parent())
        delete m_panelEditor;
}

void ColourBoundsTool::show()
{
    if (!m_dialog)
        makeDialog();
    if (!m_placed) {
        m_placed = true;
        // Beside the window when the screen has room, so the picture stays in sight.
        m_dialog->resize(std::max(760, m_dialog->sizeHint().width()), m_dialog->sizeHint().height());
        const QRect frame = m_window->frameGeometry();
        const QRect screen = m_window->screen()->availableGeometry();
        QPoint at(frame.right() + 8, frame.top());
        if (at.x() + m_dialog->width() > screen.right())
            at = QPoint(screen.right() - m_dialog->width(), frame.top() + 60);
        m_dialog->move(at.x() < screen.left() ? screen.left() : at.x(), at.y());
    }
    if (m_dialog->isVisible()) {
        // Already open, perhaps behind the window.
        m_dialog->raise();
        m_dialog->activateWindow();
        return;
    }
    m_dialog->show();
    redrawPreview();
}

bool ColourBoundsTool::eventFilter(QObject* watched, QEvent* event)
{
    const bool shownOrHidden = event->type() == QEvent::Show || event->type() == QEvent::Hide;
    // The panel's editor sends events while it is being destroyed too, when it is no longer a
    // ColourBoundsEditor and the guarded pointer must not be read.
    const bool panelEditor = qobject_cast<ColourBoundsEditor*>(watched) && watched == m_panelEditor;
    if (shownOrHidden && (watched == m_dialog || panelEditor)) {
        // Coming into sight: the preview may be behind what the spin boxes hold.
        if (event->type() == QEvent::Show && m_throttle)
            m_throttle->request();
        updatePreviewVisibility();
    }
    // Apply stays: without a camera it says what it needs.
    return false;
}

ColourBounds::Bounds ColourBoundsTool::spinBoxBounds() const
{
    const auto& b = m_controls.bounds;
    return {b[0]->value(), b[1]->value(), b[2]->value(), b[3]->value(), b[4]->value(), b[5]->value()};
}

void ColourBoundsTool::spinBoxChanged()
{
    if (m_writingSpinBoxes)
        return;
    for (ColourBoundsEditor* editor : editors())
        editor->setBounds(spinBoxBounds());
    m_throttle->request();
}

void ColourBoundsTool::editorChanged(const ColourBounds::Bounds& b)
{
    m_writingSpinBoxes = true;
    const int values[6] = {b.redMin, b.redMax, b.greenMin, b.greenMax, b.blueMin, b.blueMax};
    for (int i = 0; i < 6; ++i)
        m_controls.bounds[size_t(i)]->setValue(values[i]);
    m_writingSpinBoxes = false;
    // The other editor follows.
    for (ColourBoundsEditor* editor : editors())
        editor->setBounds(b);
    m_throttle->request();
}

void ColourBoundsTool::frameChanged()
{
    m_arriving = false;
    const QPixmap pixmap = m_frameLayer->pixmap();
    m_frame = pixmap.isNull() ? QImage() : ColourPreview::rgb565(pixmap.toImage());
    // A selection still drawn over the new picture (the live view's next frame) is studied
    // in it; the window clears the selection itself when the picture takes it away.
    m_selection &= m_frame.rect();
    for (ColourBoundsEditor* editor : editors())
        editor->setPixels(m_frame, m_selection);
    m_throttle->cancel();
    redrawPreview();
    Q_EMIT pictureChanged();
}

void ColourBoundsTool::frameArriving()
{
    m_frame = QImage();
    m_selection = QRect();
    m_arriving = true;
    for (ColourBoundsEditor* editor : editors())
        editor->setPixels(m_frame, m_selection);
    m_throttle->cancel();
    redrawPreview();
    Q_EMIT pictureChanged();
}

void ColourBoundsTool::selectionChanged(const QRect& selection)
{
    if (selection == m_selection)
        return;
    m_selection = selection;
    for (ColourBoundsEditor* editor : editors())
        editor->setPixels(m_frame, m_selection);
    m_throttle->cancel();
    redrawPreview();
}

void ColourBoundsTool::marksChanged()
{
    m_throttle->cancel();
    redrawPreview();
}

void ColourBoundsTool::flushPreview()
{
    m_throttle->flush();
}

void ColourBoundsTool::redrawPreview()
{
    // Nobody looks: coming into sight draws it. The mask is then older than the frame, and no
    // marks are drawn from it.
    if (!inSight()) {
        m_marksStale = false;
        return;
    }
    m_mask = ColourPreview::mask(m_frame, spinBoxBounds(), m_selection, m_mask.image);
    for (ColourBoundsEditor* editor : editors()) {
        if (m_arriving)
            editor->showFrameArriving();
        else
            editor->setCounts(m_mask.frame, m_mask.selection);
    }
    // The marks are drawn when they show: bounds that take in everything, or a preview switched
    // off, still count.
    m_marksStale = true;
    updatePreviewVisibility();
    ++m_redraws;
}

bool ColourBoundsTool::inSight() const
{
    return (m_dialog && m_dialog->isVisible()) || (m_panelEditor && m_panelEditor->isVisible());
}

void ColourBoundsTool::updatePreviewVisibility()
{
    if (!m_previewItem)
        return;
    // Bounds that take in every colour mark nothing, as the camera's bitmap is not fetched then:
    // a picture tinted all over would look like wrong colours to someone who has taught nothing.
    const bool shown = inSight() && m_previewShown && !m_frame.isNull()
                       && spinBoxBounds() != ColourBounds::Bounds();
    if (shown && m_marksStale) {
        m_marksStale = false;
        const QRgb mean = ColourPreview::meanWithin(m_frame, m_mask.image);
        const QColor colour = m_actions.markColour ? m_actions.markColour(mean) : QColor(Qt::blue);
        m_previewItem->setPixmap(m_mask.image.isNull()
                                     ? QPixmap()
                                     : QPixmap::fromImage(ColourPreview::outlined(m_mask.image, colour.rgb())));
    }
    m_previewItem->setVisible(shown);
}

void ColourBoundsTool::bitmapArrived(const Tarsic4_image_data_t& bitmap)
{
    if (m_frame.isNull())
        return;
    // Against the bounds the camera holds, which may not be those being edited.
    const ColourPreview::Mask held = ColourPreview::mask(m_frame, m_actions.cameraBounds(), QRect());
    m_comparison = ColourPreview::compare(held.image, bitmap);
    for (ColourBoundsEditor* editor : editors())
        editor->setComparison(&*m_comparison);
    Q_EMIT bitmapCompared(*m_comparison);
}

Tuning ColourBoundsTool::currentTuning() const
{
    Tuning t;
    t.bounds = spinBoxBounds();
    for (int i = 0; i < 3; ++i)
        t.ranges[size_t(i)] = m_controls.ranges[size_t(i)]->value();
    t.noiseFilter = m_controls.noiseFilter->value();
    return t;
}

void ColourBoundsTool::loadTuning(const Tuning& t)
{
    for (int i = 0; i < 3; ++i)
        m_controls.ranges[size_t(i)]->setValue(t.ranges[size_t(i)]);
    m_controls.noiseFilter->setValue(t.noiseFilter);
}

void ColourBoundsTool::readSettings()
{
    const QByteArray json = AppSettings().value(QLatin1String(TuningsKey)).toByteArray();
    if (!json.isEmpty())
        m_tunings->fromJson(json, nullptr);
}

void ColourBoundsTool::writeSettings() const
{
    AppSettings().setValue(QLatin1String(TuningsKey), m_tunings->toJson());
}
