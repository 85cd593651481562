/*
 * Collects boxes marked on the picture as samples, has bounds worked out for them in the
 * background, and offers the resulting curve by a slider. Every change of the samples ends in
 * learn(), which teaches from a copy of the list. takeLesson() receives the result and hands over
 * to offerPoint(), which shows the slider's point and passes its bounds to the host. Applying
 * sends those bounds through the host and arms a check that the next bitmapCompared() answers. The
 * texts and the plot are derived from m_samples, m_lesson and the slider's value together; while a
 * lesson runs, m_lesson is still the one before it.
 */
#include "colour/teachingpanel.h"

#include "common/visiblereplot.h"
#include "qcustomplot.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <algorithm>

namespace {

using BoundsTeacher::Sample;

// The curve's axis of spill is logarithmic: no spill at all sits at its left end.
constexpr double LeastSpillPercent = 0.001;
// Frames of the thumbnails by kind of sample; the object's colour also fills the large point on
// the curve.
const QColor ObjectColour(46, 125, 50);
const QColor BackgroundColour(198, 40, 40);
constexpr QSize ThumbnailSize(56, 42);

// `share` is a fraction of 1, shown with three significant digits: 0.12345 becomes "12.3 %", with
// the locale's decimal sign.
QString percent(double share)
{
    return QLocale().toString(100 * share, 'g', 3) + QStringLiteral(" %");
}

// Long texts wrap to the column's width instead of widening it, which would squeeze the picture.
QLabel* wrappingLabel(const QString& objectName, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

// Cuts the sample's area out of its picture and fits it into 50 x 36 pixels, which leaves 3 pixels
// on each side for the frame. A square area becomes 36 x 36 at (10, 3); the frame, 3 pixels wide,
// then covers rows 0 to 2 and 39 to 41 and so just fits the height of 42 without hiding any of the
// picture.
QIcon thumbnail(const Sample& sample)
{
    QPixmap pixmap(ThumbnailSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    const QImage part = sample.picture.copy(sample.area())
                            .scaled(ThumbnailSize - QSize(6, 6), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    const QRect place(QPoint((ThumbnailSize.width() - part.width()) / 2, (ThumbnailSize.height() - part.height()) / 2),
                      part.size());
    painter.drawImage(place, part);
    painter.setPen(QPen(sample.kind == Sample::Kind::Include ? ObjectColour : BackgroundColour, 3));
    painter.drawRect(place.adjusted(-2, -2, 1, 1));
    return QIcon(pixmap);
}

} // namespace

// Signals are connected only after the widgets have their first values: setting the slider would
// otherwise call offerPoint() before the labels and the plot it fills exist. The two calls at the
// end then bring the list, the buttons and the texts into the state for no samples.
TeachingPanel::TeachingPanel(const Host& host, QWidget* parent)
    : QWidget(parent)
    , m_host(host)
{
    setObjectName(QStringLiteral("teachingPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* marking = new QHBoxLayout;
    m_mark = new QToolButton(this);
    m_mark->setObjectName(QStringLiteral("markSamplesButton"));
    m_mark->setText(tr("&Mark Samples"));
    m_mark->setCheckable(true);
    m_mark->setToolTip(tr("While on, a box dragged on the picture is a sample of the object, or with Shift held "
                          "of the background"));
    m_addObject = new QPushButton(tr("Add as &Object"), this);
    m_addObject->setObjectName(QStringLiteral("addObjectSampleButton"));
    m_addObject->setToolTip(tr("The box selected on the picture is a sample of the object"));
    m_addBackground = new QPushButton(tr("Add as Back&ground"), this);
    m_addBackground->setObjectName(QStringLiteral("addBackgroundSampleButton"));
    m_addBackground->setToolTip(tr("The box selected on the picture is a sample of the background"));
    marking->addWidget(m_mark);
    marking->addWidget(m_addObject);
    marking->addWidget(m_addBackground);
    marking->addStretch();
    layout->addLayout(marking);

    // The rest shows once there is something to show: marking on, or samples taken.
    m_details = new QWidget(this);
    m_details->setObjectName(QStringLiteral("teachingDetails"));
    layout->addWidget(m_details);
    // From here `layout` is the column inside m_details, and `outer` keeps the panel's own.
    // Widgets made below with `this` as parent move to m_details when their layout joins that
    // column, so hiding m_details hides them as well.
    auto* outer = layout;
    layout = new QVBoxLayout(m_details);
    layout->setContentsMargins(0, 0, 0, 0);

    m_list = new QListWidget(m_details);
    m_list->setObjectName(QStringLiteral("sampleList"));
    m_list->setAccessibleName(tr("Samples"));
    m_list->setIconSize(ThumbnailSize);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Room for three to four thumbnails, 3 * 48 = 144 to 4 * 48 = 192 pixels; a longer list
    // scrolls.
    m_list->setMinimumHeight(3 * (ThumbnailSize.height() + 6));
    m_list->setMaximumHeight(4 * (ThumbnailSize.height() + 6));
    m_list->setToolTip(tr("Each sample with its picture and pixel count; Delete removes the selected ones"));
    // Key presses go to the list while it has the focus, so the panel has to watch them there to
    // see Delete.
    m_list->installEventFilter(this);
    layout->addWidget(m_list);

    auto* listButtons = new QHBoxLayout;
    m_remove = new QPushButton(tr("Remove"), this);
    m_remove->setObjectName(QStringLiteral("removeSampleButton"));
    m_clear = new QPushButton(tr("Clear Samples"), this);
    m_clear->setObjectName(QStringLiteral("clearSamplesButton"));
    listButtons->addWidget(m_remove);
    listButtons->addWidget(m_clear);
    listButtons->addStretch();
    layout->addLayout(listButtons);

    auto* sliderRow = new QHBoxLayout;
    auto* strict = new QLabel(tr("Strict"), this);
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setObjectName(QStringLiteral("spillSlider"));
    m_slider->setAccessibleName(tr("From strict to generous"));
    // The slider's value is an index, used both for curveLimits() and for the lesson's curve, so
    // the two must run in the same order.
    m_slider->setRange(0, int(BoundsSearch::curveLimits().size()) - 1);
    // The default has to be one of the limits exactly: were it not found, indexOf() would give -1
    // and the slider would start at its strict end, 0.
    m_slider->setValue(int(BoundsSearch::curveLimits().indexOf(BoundsTeacher::DefaultSpill)));
    m_slider->setPageStep(1);
    m_slider->setTickPosition(QSlider::TicksBelow);
    m_slider->setToolTip(tr("Strict takes in less of the background and may miss some of the object; generous "
                            "takes in more of both"));
    sliderRow->addWidget(strict);
    sliderRow->addWidget(m_slider, 1);
    sliderRow->addWidget(new QLabel(tr("Generous"), this));
    layout->addLayout(sliderRow);
    m_limit = wrappingLabel(QStringLiteral("spillLimitLabel"), this);
    layout->addWidget(m_limit);

    m_plot = new QCustomPlot(this);
    m_plot->setObjectName(QStringLiteral("spillCurve"));
    m_replot = new VisibleReplot(m_plot);
    m_plot->setMinimumHeight(120);
    m_plot->setToolTip(tr("Each point: how much of the object (up) and of the background (across) bounds take in, "
                          "from strict at the left to generous at the right; the large point is the one shown"));
    m_plot->xAxis->setScaleType(QCPAxis::stLogarithmic);
    m_plot->xAxis->setTicker(QSharedPointer<QCPAxisTickerLog>::create());
    m_plot->xAxis->setRange(LeastSpillPercent, 100);
    m_plot->xAxis->setLabel(tr("Background taken in (%)"));
    // A little above 100, so that points at full coverage are not cut in half by the edge.
    m_plot->yAxis->setRange(0, 105);
    m_plot->yAxis->setLabel(tr("Object (%)"));
    m_curve = m_plot->addGraph();
    m_curve->setPen(QPen(palette().color(QPalette::WindowText), 1));
    m_curve->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, 4));
    m_current = m_plot->addGraph();
    m_current->setLineStyle(QCPGraph::lsNone);
    m_current->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, ObjectColour, 9));
    layout->addWidget(m_plot);

    m_summary = wrappingLabel(QStringLiteral("teachingSummaryLabel"), this);
    layout->addWidget(m_summary);
    m_explanation = wrappingLabel(QStringLiteral("teachingExplanationLabel"), this);
    m_explanation->hide();
    layout->addWidget(m_explanation);

    auto* applyRow = new QHBoxLayout;
    m_apply = new QPushButton(tr("Apply Taught Bounds"), this);
    m_apply->setObjectName(QStringLiteral("applyTaughtButton"));
    m_apply->setToolTip(tr("Send the bounds shown to the camera, then check its next bitmap against the preview"));
    applyRow->addWidget(m_apply);
    applyRow->addStretch();
    layout->addLayout(applyRow);
    m_check = wrappingLabel(QStringLiteral("teachingCheckLabel"), this);
    layout->addWidget(m_check);
    // The stretch goes to the panel's own layout, which keeps the buttons at the top when
    // m_details is hidden.
    outer->addStretch();

    connect(m_remove, &QPushButton::clicked, this, [this] {
        QList<int> rows;
        for (const QListWidgetItem* item : m_list->selectedItems())
            rows.append(m_list->row(item));
        // From the last row to the first, so that a removal does not shift the rows still to come.
        // With rows 1 and 3 selected, removing 1 first would move the other sample to 2, and
        // removing 3 would then miss it.
        std::sort(rows.begin(), rows.end(), std::greater<>());
        for (int row : rows)
            m_samples.removeAt(row);
        // One lesson for all the samples removed together, and none when nothing was selected.
        if (!rows.isEmpty())
            learn();
    });
    connect(m_clear, &QPushButton::clicked, this, &TeachingPanel::clearSamples);
    connect(m_addObject, &QPushButton::clicked, this, [this] { addSample(m_host.selection(), false); });
    connect(m_addBackground, &QPushButton::clicked, this, [this] { addSample(m_host.selection(), true); });
    connect(m_list, &QListWidget::itemSelectionChanged, this,
            [this] { m_remove->setEnabled(!m_list->selectedItems().isEmpty()); });
    connect(m_slider, &QSlider::valueChanged, this, &TeachingPanel::offerPoint);
    connect(m_apply, &QPushButton::clicked, this, &TeachingPanel::applyPoint);
    // Turning marking on or off can show or hide the details, which showSamples() decides.
    connect(m_mark, &QToolButton::toggled, this, &TeachingPanel::showSamples);
    // The watcher lives in the panel's thread, so takeLesson() runs there and may touch the
    // widgets.
    connect(&m_watcher, &QFutureWatcherBase::finished, this, &TeachingPanel::takeLesson);
    showSamples();
    showPoint();
}

TeachingPanel::~TeachingPanel()
{
    // The lesson in the background uses copies of the samples; it only has to end.
    m_watcher.waitForFinished();
}

void TeachingPanel::pictureChanged()
{
    // The number only tells pictures apart. It also counts pictures without samples, so
    // pictureNumber() turns it into the number the user sees.
    ++m_frame;
}

bool TeachingPanel::isMarking() const
{
    return m_mark->isChecked();
}

void TeachingPanel::boxDrawn(const QRect& box, bool background)
{
    if (isMarking())
        addSample(box, background);
}

// Takes boxes from both ways of marking, dragging and the two buttons. A box dragged up or to the
// left has a negative width or height, which normalized() turns round.
void TeachingPanel::addSample(const QRect& box, bool background)
{
    // The picture as it is now: in the live view the next frame replaces it.
    const Sample sample{background ? Sample::Kind::Exclude : Sample::Kind::Include, m_frame, m_host.picture(),
                        box.normalized()};
    // Covers a missing picture as well as an empty box, and the text tells which it was.
    if (sample.pixelCount() == 0) {
        m_summary->setText(sample.picture.isNull() ? tr("There is no picture to take a sample from.")
                                                   : tr("Select a box on the picture first: drag over it, or use "
                                                        "the arrow keys."));
        // The message stands in m_details, which is still hidden when a button is pressed with
        // marking off and no samples taken.
        m_details->show();
        return;
    }
    m_samples.append(sample);
    learn();
}

void TeachingPanel::removeSample(int index)
{
    if (index < 0 || index >= m_samples.size())
        return;
    m_samples.removeAt(index);
    learn();
}

void TeachingPanel::clearSamples()
{
    // With nothing to clear, the last check stays on show and learnt() is not emitted.
    if (m_samples.isEmpty())
        return;
    m_samples.clear();
    learn();
}

// Lets at most one lesson run at a time. Add samples A, B and C quickly: A starts a lesson, B and
// C only set m_stale, and when A's lesson ends takeLesson() calls this once more, which teaches
// from all three together. isLearning() stays true throughout.
void TeachingPanel::learn()
{
    showSamples();
    // The last check was of bounds taught from other samples.
    if (!m_awaitingCheck)
        m_check->clear();
    if (m_watcher.isRunning()) {
        m_stale = true;
        return;
    }
    m_stale = false;
    // Nothing to teach, so the empty lesson takes effect at once; here learnt() is emitted before
    // the call returns, not later from takeLesson().
    if (m_samples.isEmpty()) {
        m_learning = false;
        m_lesson = {};
        showPoint();
        Q_EMIT learnt();
        return;
    }
    m_learning = true;
    m_summary->setText(tr("Finding the bounds..."));
    // The lambda holds its own copy of the list, so samples added or removed meanwhile do not
    // touch the one the other thread reads.
    m_watcher.setFuture(QtConcurrent::run([samples = m_samples] { return BoundsTeacher::teach(samples); }));
}

void TeachingPanel::takeLesson()
{
    // This result belongs to samples that have changed since. It is dropped without learnt(),
    // which listeners get only for the lesson that is shown.
    if (m_stale) {
        learn();
        return;
    }
    m_learning = false;
    m_lesson = m_watcher.result();
    // The slider keeps its place, and the new lesson's bounds for that place go to the host
    // without the user moving it.
    offerPoint();
    Q_EMIT learnt();
}

int TeachingPanel::position() const
{
    return m_slider->value();
}

// The slider limits the value to its range, and calls offerPoint() only when the value really
// changes.
void TeachingPanel::setPosition(int position)
{
    m_slider->setValue(position);
}

// Gives the empty point while the curve has none at the slider's place, as before the first
// lesson. Otherwise the reference points into m_lesson and must not be kept beyond the next
// lesson. Callers test `included` before they use the bounds.
const BoundsSearch::Point& TeachingPanel::shownPoint() const
{
    static const BoundsSearch::Point none{};
    const int at = m_slider->value();
    return at >= 0 && at < m_lesson.curve.size() ? m_lesson.curve[at] : none;
}

// Samples from frames 2, 5 and 5 give pictures 1, 2 and 2. Removing the first sample makes frame 5
// picture 1, so the number is worked out anew each time and not stored. A frame without samples
// gives 0.
int TeachingPanel::pictureNumber(int frame) const
{
    QList<int> frames;
    for (const Sample& sample : m_samples) {
        if (!frames.contains(sample.frame))
            frames.append(sample.frame);
    }
    return int(frames.indexOf(frame)) + 1;
}

QString TeachingPanel::sampleName(int index) const
{
    const Sample& sample = m_samples[index];
    const int picture = pictureNumber(sample.frame);
    return sample.kind == Sample::Kind::Include ? tr("sample %1 (object, picture %2)").arg(index + 1).arg(picture)
                                                : tr("sample %1 (background, picture %2)").arg(index + 1).arg(picture);
}

// Builds the list anew so that row i is sample i; the Remove button and the marking of a colliding
// sample in showPoint() rely on that.
void TeachingPanel::showSamples()
{
    m_list->clear();
    for (int i = 0; i < m_samples.size(); ++i) {
        const Sample& sample = m_samples[i];
        const QString kind = sample.kind == Sample::Kind::Include ? tr("Object") : tr("Background");
        // Created with the list as its parent, the item appends itself and is deleted by the
        // list's clear().
        auto* item = new QListWidgetItem(thumbnail(sample),
                                         tr("%1 %2, picture %3\n%4 pixels")
                                             .arg(kind)
                                             .arg(i + 1)
                                             .arg(pictureNumber(sample.frame))
                                             .arg(QLocale().toString(sample.pixelCount())),
                                         m_list);
        item->setToolTip(tr("%1 x %2 pixels at %3, %4").arg(sample.area().width()).arg(sample.area().height())
                             .arg(sample.area().x()).arg(sample.area().y()));
    }
    // Clearing the list has dropped the selection too.
    m_remove->setEnabled(false);
    m_clear->setEnabled(!m_samples.isEmpty());
    m_details->setVisible(isMarking() || !m_samples.isEmpty());
}

// Shows the limit, the curve and the texts for the slider's place without telling the host. The
// early returns run from the least known to the most: no samples, no object samples, good
// coverage; only past them is there something to explain.
void TeachingPanel::showPoint()
{
    const QList<double>& limits = BoundsSearch::curveLimits();
    m_limit->setText(tr("At most %1 of the background").arg(percent(limits.value(m_slider->value()))));

    QVector<double> spills, coverages;
    for (const BoundsSearch::Point& point : m_lesson.curve) {
        // A logarithmic axis has no place for 0: a spill of 0 is drawn at 0.001, one of 0.02 at 2.
        spills.append(std::max(LeastSpillPercent, 100 * point.spill));
        coverages.append(100 * point.coverage);
    }
    // The last argument promises QCustomPlot keys in ascending order, so the lesson's curve must
    // come sorted by spill.
    m_curve->setData(spills, coverages, true);
    const BoundsSearch::Point& point = shownPoint();
    // False with background samples only, and where the point takes in nothing; then there is no
    // large point and nothing to apply.
    const bool hasBounds = m_lesson.objectPixels > 0 && point.included > 0;
    if (hasBounds)
        m_current->setData({std::max(LeastSpillPercent, 100 * point.spill)}, {100 * point.coverage});
    else
        m_current->data()->clear();
    m_replot->replot();

    m_apply->setEnabled(hasBounds);
    // Hidden before the returns below, so that an explanation of an earlier point does not stay.
    m_explanation->hide();
    if (m_samples.isEmpty()) {
        m_summary->setText(tr("Turn on Mark Samples and drag boxes on the object, and with Shift held on the "
                              "background; or select a box and add it. Samples may come from several pictures, "
                              "live ones too."));
        return;
    }
    if (m_lesson.objectPixels == 0) {
        m_summary->setText(tr("Mark the object too: a box on it, dragged without Shift or added as object."));
        return;
    }
    const QLocale locale;
    m_summary->setText(tr("Takes in %1 of the object (%2 pixels) and %3 of the background (%4 pixels%5).")
                           .arg(percent(point.coverage), locale.toString(m_lesson.objectPixels),
                                percent(point.spill), locale.toString(m_lesson.backgroundPixels),
                                m_lesson.implicitBackground ? tr(", all away from the object's boxes") : QString()));

    // Apart from the lesson's own spill, the slider may sit where the bounds separate or not.
    if (point.coverage >= BoundsTeacher::GoodCoverage)
        return;
    QString text = tr("No bounds here tell the object from the background: they take in only %1 of it.")
                       .arg(percent(point.coverage));
    const BoundsTeacher::Collision& worst = m_lesson.collision;
    // `separates` speaks for the whole lesson, the coverage above only for this point. With the
    // slider too strict on samples that can be told apart, no sample is blamed. A negative
    // worst.sample means the collision is with the rest of a picture, named by its frame.
    if (!m_lesson.separates && worst.pixels > 0) {
        const QString what = worst.sample >= 0 ? sampleName(worst.sample)
                                               : tr("the background of picture %1").arg(pictureNumber(worst.frame));
        text += u' '
            + tr("Its colours are shared most by %1: %2 of it lies within bounds that take in %3 of the object.")
                  .arg(what, percent(worst.share), percent(BoundsTeacher::GoodCoverage));
        // Making it the current row also selects it, which enables Remove for that sample.
        if (worst.sample >= 0 && worst.sample < m_list->count())
            m_list->setCurrentRow(worst.sample);
    }
    QStringList advice;
    for (const BoundsTeacher::Advice a : m_lesson.advice)
        advice.append(BoundsTeacher::adviceText(a));
    if (!advice.isEmpty())
        text += u' ' + tr("What may help: %1.").arg(advice.join(QStringLiteral("; ")));
    m_explanation->setText(text);
    m_explanation->show();
}

void TeachingPanel::offerPoint()
{
    showPoint();
    const BoundsSearch::Point& point = shownPoint();
    // Without usable bounds the window's controls keep what they hold.
    if (m_lesson.objectPixels > 0 && point.included > 0)
        m_host.show(point.bounds());
}

// Puts the bounds into the controls once more before sending, since apply() sends what the
// controls show and they may have been changed since the slider last moved.
void TeachingPanel::applyPoint()
{
    const BoundsSearch::Point& point = shownPoint();
    if (point.included == 0)
        return;
    m_host.show(point.bounds());
    // The bitmap may come while Apply runs.
    m_awaitingCheck = true;
    m_check->setText(tr("Sent; waiting for the camera's next bitmap to check it..."));
    // Nothing was sent, so the check is called off; otherwise the next bitmap would be reported as
    // the answer to these bounds.
    if (!m_host.apply()) {
        m_awaitingCheck = false;
        m_check->clear();
    }
}

void TeachingPanel::bitmapCompared(const ColourPreview::Comparison& comparison)
{
    if (!m_awaitingCheck)
        return;
    m_awaitingCheck = false;
    // The four counts exclude each other, so their sum is the whole grid. With 300 both, 50 only
    // the camera, 40 only the preview and 4410 neither, 4710 of 4800 cells agree.
    const int cells = comparison.both + comparison.cameraOnly + comparison.previewOnly + comparison.neither;
    m_check->setText(tr("The camera's bitmap agrees with the prediction in %1 of %2 cells: %3 marked by both, %4 "
                        "only by the camera, %5 only by the prediction.")
                         .arg(cells - comparison.cameraOnly - comparison.previewOnly)
                         .arg(cells)
                         .arg(comparison.both)
                         .arg(comparison.cameraOnly)
                         .arg(comparison.previewOnly));
    // As many marks as predicted but in other places: the scene changed after the picture.
    const int camera = comparison.both + comparison.cameraOnly;
    const int predicted = comparison.both + comparison.previewOnly;
    // Fewer than half of the smaller count coincide, yet neither count is more than twice the
    // other. With 200 by the camera, 180 predicted and 60 shared, 120 < 180 and 200 <= 360, so the
    // note appears. With 400 by the camera it does not, as the counts themselves then differ too
    // much to speak of movement.
    if (camera > 0 && predicted > 0 && 2 * comparison.both < std::min(camera, predicted)
        && std::max(camera, predicted) <= 2 * std::min(camera, predicted)) {
        m_check->setText(m_check->text() + u' '
                         + tr("The camera marks about as much as predicted, but elsewhere: the object has probably "
                              "moved since the picture was taken. The live view (F8) checks each new picture."));
    }
}

bool TeachingPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace) {
            // Goes through the button so that both ways share one handler. A disabled button
            // ignores click(), so without a selection the key does nothing.
            m_remove->click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
