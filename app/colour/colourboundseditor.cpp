/*
 * Lets a user edit six colour bounds by dragging rectangles on three colour planes, and shows how
 * many pixels fall within them. m_bounds is the one copy of the edited state: a drag or a loaded
 * tuning goes through setBounds, which redraws the planes and the text, and only then out as
 * boundsEdited. Bounds set from outside take the same path without the signal, so an owner can
 * answer boundsEdited with setBounds and cause no loop. Pixels, counts and the camera comparison
 * are pushed in by the owner; nothing here computes them. The full layout adds a comparison
 * picture and named tunings kept in the store, so the members for those stay null in the compact
 * one.
 */
#include "colour/colourboundseditor.h"

#include "common/errorbox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using Span = ColourPlane::Span;

// The planes in their order, each channel across and upwards.
constexpr ColourPlane::Channel PlaneChannels[3][2] = {
    {ColourPlane::Red, ColourPlane::Green},
    {ColourPlane::Green, ColourPlane::Blue},
    {ColourPlane::Blue, ColourPlane::Red},
};

// Picks one channel's minimum and maximum out of the six bounds; setSpan is its inverse. Together
// they let the rest of the code work from PlaneChannels without naming a channel.
Span spanOf(const ColourBounds::Bounds& b, ColourPlane::Channel c)
{
    switch (c) {
    case ColourPlane::Red: return {b.redMin, b.redMax};
    case ColourPlane::Green: return {b.greenMin, b.greenMax};
    case ColourPlane::Blue: return {b.blueMin, b.blueMax};
    }
    return {};
}

// Writes only the named channel's pair, so the other four numbers of `b` keep their values.
// planeDragged relies on this for the channel its plane does not show.
void setSpan(ColourBounds::Bounds& b, ColourPlane::Channel c, const Span& s)
{
    switch (c) {
    case ColourPlane::Red: b.redMin = s.min, b.redMax = s.max; break;
    case ColourPlane::Green: b.greenMin = s.min, b.greenMax = s.max; break;
    case ColourPlane::Blue: b.blueMin = s.min, b.blueMax = s.max; break;
    }
}

// "19,200 of the frame's 307,200 pixels (6.3 %)"
QString share(const ColourPreview::Counts& c, const QString& whose)
{
    const QLocale locale;
    // All four texts go in with a single arg call, so nothing inside an inserted text is taken for
    // a place marker. Zero pixels give 0.0 % instead of a division by zero.
    return ColourBoundsEditor::tr("%1 of %2 %3 pixels (%4 %)")
        .arg(locale.toString(c.within), whose, locale.toString(c.pixels),
             locale.toString(c.pixels > 0 ? 100.0 * double(c.within) / double(c.pixels) : 0.0, 'f', 1));
}

} // namespace

ColourBoundsEditor::ColourBoundsEditor(TuningStore* store, Layout layout, QWidget* parent)
    : QWidget(parent), m_store(store), m_layout(layout)
{
    const bool compact = layout == Layout::Compact;
    auto* planes = new QHBoxLayout;
    planes->setSpacing(compact ? 4 : 6);
    for (int i = 0; i < 3; ++i) {
        m_planes[size_t(i)] = new ColourPlane(PlaneChannels[i][0], PlaneChannels[i][1], this);
        if (compact)
            m_planes[size_t(i)]->setPreferredSide(124);
        // The index is captured by value, so the one handler knows which plane was dragged and can
        // look up its two channels.
        connect(m_planes[size_t(i)], &ColourPlane::spansDragged, this,
                [this, i](const Span& across, const Span& upwards) { planeDragged(i, across, upwards); });
        planes->addWidget(m_planes[size_t(i)], 1);
    }
    m_boundsText = new QLabel(this);
    m_boundsText->setObjectName(QStringLiteral("colourBoundsText"));
    m_countsText = new QLabel(this);
    m_countsText->setObjectName(QStringLiteral("colourBoundsCounts"));
    m_countsText->setWordWrap(true);
    // Only the compact texts carry keyboard mnemonics, here Alt+W, with Alt+A and Alt+T on the two
    // buttons below.
    m_showPreview = new QCheckBox(compact ? tr("Sho&w on the picture") : tr("Show on the picture"), this);
    m_showPreview->setChecked(true);
    m_showPreview->setToolTip(tr("Marks the pixels within the bounds in the Viewing tab's picture"));
    connect(m_showPreview, &QCheckBox::toggled, this, &ColourBoundsEditor::previewShownChanged);
    m_apply = new QPushButton(compact ? tr("&Apply") : tr("Apply"), this);
    m_apply->setToolTip(tr("Sends the bounds to the camera; its bitmap then shows what it tracks"));
    m_revert = new QPushButton(compact ? tr("Rever&t") : tr("Revert"), this);
    m_revert->setToolTip(tr("Back to the bounds the camera last accepted"));
    connect(m_apply, &QPushButton::clicked, this, &ColourBoundsEditor::applyRequested);
    connect(m_revert, &QPushButton::clicked, this, &ColourBoundsEditor::revertRequested);
    m_comparisonText = new QLabel(this);
    m_comparisonText->setObjectName(QStringLiteral("colourBoundsComparison"));
    m_comparisonText->setWordWrap(true);

    auto* numbers = new QHBoxLayout;
    numbers->addWidget(m_boundsText, 1);
    numbers->addWidget(m_showPreview);
    auto* layoutOfAll = new QVBoxLayout(this);
    if (compact) {
        layoutOfAll->setContentsMargins(0, 0, 0, 0);
        layoutOfAll->setSpacing(4);
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(m_apply);
        buttons->addWidget(m_revert);
        buttons->addWidget(m_comparisonText, 1);
        layoutOfAll->addLayout(planes, 1);
        layoutOfAll->addLayout(numbers);
        layoutOfAll->addWidget(m_countsText);
        layoutOfAll->addLayout(buttons);
    } else {
        numbers->addWidget(m_apply);
        numbers->addWidget(m_revert);
        auto* camera = new QGroupBox(tr("Camera's Answer"), this);
        m_comparisonPicture = new QLabel(camera);
        m_comparisonPicture->setFixedSize(160, 120);
        m_comparisonPicture->setFrameShape(QFrame::Box);
        // The label was made for both layouts as a child of the editor; here it moves into the
        // group box that holds its layout.
        m_comparisonText->setParent(camera);
        auto* cameraLayout = new QHBoxLayout(camera);
        cameraLayout->addWidget(m_comparisonPicture);
        cameraLayout->addWidget(m_comparisonText, 1);
        auto* lower = new QHBoxLayout;
        lower->addWidget(camera, 1);
        lower->addWidget(makeTunings());
        layoutOfAll->addLayout(planes, 1);
        layoutOfAll->addLayout(numbers);
        layoutOfAll->addWidget(m_countsText);
        layoutOfAll->addLayout(lower);
    }
    // These come last because they write to the planes, the labels and, in the full layout, the
    // picture made above. The null comparison and the zero counts put up the starting texts, and
    // m_bounds still holds the full range.
    setComparison(nullptr);
    setBounds(m_bounds);
    setCounts({}, {});
}

// Called for the full layout only. It uses m_store without a null check, so that layout needs a
// store, while the compact one may go without.
QWidget* ColourBoundsEditor::makeTunings()
{
    auto* tunings = new QGroupBox(tr("Saved Tunings"), this);
    m_tuningNames = new QComboBox(tunings);
    m_tuningNames->setMinimumContentsLength(14);
    auto* save = new QPushButton(tr("Save..."), tunings);
    save->setToolTip(tr("Keeps the bounds with the Track Window ranges and the noise filter under a name"));
    m_loadTuning = new QPushButton(tr("Load"), tunings);
    m_deleteTuning = new QPushButton(tr("Delete"), tunings);
    m_exportTunings = new QPushButton(tr("Export..."), tunings);
    auto* import = new QPushButton(tr("Import..."), tunings);
    auto* tuningsLayout = new QGridLayout(tunings);
    tuningsLayout->addWidget(m_tuningNames, 0, 0, 1, 3);
    tuningsLayout->addWidget(m_loadTuning, 1, 0);
    tuningsLayout->addWidget(save, 1, 1);
    tuningsLayout->addWidget(m_deleteTuning, 1, 2);
    tuningsLayout->addWidget(import, 2, 0);
    tuningsLayout->addWidget(m_exportTunings, 2, 1);
    connect(save, &QPushButton::clicked, this, &ColourBoundsEditor::saveTuning);
    connect(m_loadTuning, &QPushButton::clicked, this, &ColourBoundsEditor::loadTuning);
    connect(m_deleteTuning, &QPushButton::clicked, this, &ColourBoundsEditor::deleteTuning);
    connect(m_exportTunings, &QPushButton::clicked, this, &ColourBoundsEditor::exportTunings);
    connect(import, &QPushButton::clicked, this, &ColourBoundsEditor::importTunings);
    // currentText() returns a copy taken before the list is cleared, so the selected name survives
    // a change of the store if it is still there.
    connect(m_store, &TuningStore::changed, this, [this] { refreshTuningNames(m_tuningNames->currentText()); });
    refreshTuningNames();
    return tunings;
}

// Redraws all three planes, since each channel appears on two of them: a new green range moves the
// rectangle in plane 0 and in plane 1. It must not emit boundsEdited, because owners call it from
// their handler of that signal.
void ColourBoundsEditor::setBounds(const ColourBounds::Bounds& bounds)
{
    m_bounds = bounds;
    for (int i = 0; i < 3; ++i)
        m_planes[size_t(i)]->setSpans(spanOf(bounds, PlaneChannels[i][0]), spanOf(bounds, PlaneChannels[i][1]));
    showBoundsText();
}

// Starts from the current bounds and replaces two channels. A drag in plane 1, for example, sets
// green from `across` and blue from `upwards` and leaves red alone.
void ColourBoundsEditor::planeDragged(int index, const Span& across, const Span& upwards)
{
    ColourBounds::Bounds b = m_bounds;
    setSpan(b, PlaneChannels[index][0], across);
    setSpan(b, PlaneChannels[index][1], upwards);
    // A drag that ends on the same numbers stops here, so listeners hear of real changes only.
    if (b == m_bounds)
        return;
    // Before the signal, so that a listener reading bounds() gets the new values.
    setBounds(b);
    Q_EMIT boundsEdited(b);
}

void ColourBoundsEditor::showBoundsText()
{
    const ColourBounds::Bounds& b = m_bounds;
    m_boundsText->setText(tr("Red %1-%2, Green %3-%4, Blue %5-%6")
                              .arg(b.redMin)
                              .arg(b.redMax)
                              .arg(b.greenMin)
                              .arg(b.greenMax)
                              .arg(b.blueMin)
                              .arg(b.blueMax));
}

void ColourBoundsEditor::setPixels(const QImage& rgb565, const QRect& selection)
{
    // An empty selection means the whole frame. A null image has an empty rectangle, so the planes
    // then get an empty area.
    const QRect area = selection.isEmpty() ? rgb565.rect() : selection;
    for (ColourPlane* plane : m_planes)
        plane->setPixels(rgb565, area);
}

void ColourBoundsEditor::setCounts(const ColourPreview::Counts& frame, const ColourPreview::Counts& selection)
{
    if (frame.pixels == 0) {
        m_countsText->setText(tr("No frame: send a frame or open a picture to see its colours."));
        return;
    }
    QString text = tr("Within the bounds: %1").arg(share(frame, tr("the frame's")));
    // Added only for a selection with pixels, giving for instance ", 5 of the selection's 40
    // pixels (12.5 %)" after the frame's share.
    if (selection.pixels > 0)
        text += tr(", %1").arg(share(selection, tr("the selection's")));
    m_countsText->setText(text + QLatin1Char('.'));
}

// Writes to the same label as setCounts, so the message stays until the next counts replace it.
void ColourBoundsEditor::showFrameArriving()
{
    m_countsText->setText(tr("The frame is arriving: its colours show here once it is whole."));
}

// The comparison is read during the call and its pointer is not kept, so the caller may change or
// drop it afterwards.
void ColourBoundsEditor::setComparison(const ColourPreview::Comparison* comparison)
{
    const bool compact = m_layout == Layout::Compact;
    if (!comparison) {
        if (m_comparisonPicture) {
            QPixmap empty(m_comparisonPicture->size());
            empty.fill(Qt::black);
            m_comparisonPicture->setPixmap(empty);
        }
        m_comparisonText->setText(compact ? tr("Apply sends the bounds; the camera's bitmap then shows what it "
                                               "tracks.")
                                          : tr("Apply the bounds: the camera's bitmap then shows here against the "
                                               "preview. Blue: both mark the cell; orange: only the camera; "
                                               "magenta: only the preview."));
        m_comparisonText->setToolTip(QString());
        return;
    }
    // Cells marked by both are left out of the difference: 30 only from the camera and 12 only
    // from the preview make 42, whatever `both` is.
    const int differ = comparison->cameraOnly + comparison->previewOnly;
    const QString details =
        tr("Camera and preview differ in %1 of 4800 cells: %2 only the camera marks (orange), %3 only the preview "
           "(magenta); both mark %4 (blue).")
            .arg(differ)
            .arg(comparison->cameraOnly)
            .arg(comparison->previewOnly)
            .arg(comparison->both);
    // Scaled without smoothing by default, so the cells keep their plain colours and match the
    // legend in the text.
    if (m_comparisonPicture)
        m_comparisonPicture->setPixmap(QPixmap::fromImage(comparison->picture.scaled(m_comparisonPicture->size())));
    if (compact) {
        // The whole story in the tool tip; the line says whether they agree.
        m_comparisonText->setText(tr("Camera and preview differ in %1 of 4800 cells.").arg(differ));
        m_comparisonText->setToolTip(details);
    } else {
        m_comparisonText->setText(details);
    }
}

void ColourBoundsEditor::setCameraControlsEnabled(bool enabled)
{
    m_apply->setEnabled(enabled);
    m_revert->setEnabled(enabled);
}

bool ColourBoundsEditor::previewShown() const
{
    return m_showPreview->isChecked();
}

void ColourBoundsEditor::setPreviewShown(bool shown)
{
    m_showPreview->setChecked(shown);
}

// Either function may be empty: saving then starts from a default Tuning, and loading sets the
// bounds alone.
void ColourBoundsEditor::setTuningAccess(std::function<Tuning()> current, std::function<void(const Tuning&)> load)
{
    m_currentTuning = std::move(current);
    m_loadTuningParts = std::move(load);
}

void ColourBoundsEditor::refreshTuningNames(const QString& current)
{
    if (!m_tuningNames)
        return;
    m_tuningNames->clear();
    m_tuningNames->addItems(m_store->names());
    // The match is exact and case-sensitive. When the name is gone, the box stays on the first
    // entry, which it selected as the list was filled.
    const int index = m_tuningNames->findText(current);
    if (index >= 0)
        m_tuningNames->setCurrentIndex(index);
    const bool any = m_tuningNames->count() > 0;
    m_loadTuning->setEnabled(any);
    m_deleteTuning->setEnabled(any);
    m_exportTunings->setEnabled(any);
}

void ColourBoundsEditor::saveTuning()
{
    bool entered = false;
    const QString name = QInputDialog::getText(this, tr("Save Tuning"), tr("Name of the tuning"), QLineEdit::Normal,
                                               m_tuningNames->currentText(), &entered)
                             .trimmed();
    // Tells Cancel, which ends quietly, from an accepted name that is empty or only spaces, which
    // gets the error below.
    if (!entered)
        return;
    if (name.isEmpty()) {
        showErrorBox(this, tr("Save Tuning Error"), tr("A tuning needs a name."));
        return;
    }
    Tuning tuning = m_currentTuning ? m_currentTuning() : Tuning();
    tuning.name = name;
    // The editor's own bounds replace whatever the callback put there, so the tuning holds what
    // the planes show.
    tuning.bounds = m_bounds;
    m_store->save(tuning);
    // The refresh on the store's signal keeps the earlier selection; this one selects the name
    // just saved.
    refreshTuningNames(name);
}

// The callback gets the parts held outside the editor first, then the bounds follow by the same
// route as a drag. Unlike a drag, loading emits boundsEdited even when the bounds are unchanged.
void ColourBoundsEditor::loadTuning()
{
    const std::optional<Tuning> tuning = m_store->find(m_tuningNames->currentText());
    if (!tuning)
        return;
    if (m_loadTuningParts)
        m_loadTuningParts(*tuning);
    setBounds(tuning->bounds);
    Q_EMIT boundsEdited(tuning->bounds);
}

// The list is not touched here; it is refilled when the store signals a change, as after an
// import.
void ColourBoundsEditor::deleteTuning()
{
    m_store->remove(m_tuningNames->currentText());
}

void ColourBoundsEditor::exportTunings()
{
    // cleanPath turns the platform's separator into the forward slash that Qt uses in paths.
    const QString start = QDir::cleanPath(QDir::homePath() + QDir::separator() + QStringLiteral("tunings.json"));
    const QString path = QFileDialog::getSaveFileName(this, tr("Export Tunings"), start, tr("Colour tunings (*.json)"));
    // An empty path means the dialog was cancelled, which is no error.
    if (path.isEmpty())
        return;
    QString error;
    if (!m_store->exportFile(path, &error))
        showErrorBox(this, tr("Export Tunings Error"), error);
}

void ColourBoundsEditor::importTunings()
{
    const QString path =
        QFileDialog::getOpenFileName(this, tr("Import Tunings"), QDir::homePath(), tr("Colour tunings (*.json)"));
    if (path.isEmpty())
        return;
    QString error;
    if (!m_store->importFile(path, &error))
        showErrorBox(this, tr("Import Tunings Error"), error);
}
