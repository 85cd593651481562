/*
 * Incoming readings wait in m_pending and reach the QCustomPlot graphs only in replot(), which
 * also drops points older than SpanSeconds and refits the axes. start() empties both stores and
 * chooses which series, legend entries and panels show; the constructor calls it last, once the
 * graphs exist. Pausing stops replot() but not add(), so the queue grows up to one span and is
 * drawn on resuming. Both exports work from the graphs, so readings still pending are in neither
 * the picture nor the CSV.
 */
#include "tracking/timeplot.h"

#include "common/appsettings.h"
#include "common/errorbox.h"
#include "common/filewriter.h"
#include "common/visiblereplot.h"
#include "tracking/plotticks.h"

#include <QBuffer>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QMap>
#include <QMessageBox>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>

#include <qcustomplot.h>

namespace {

struct SeriesLook
{
    const char* name; // as the recording's and the client's columns
    Qt::GlobalColor colour;
    bool pixelsPanel; // else the panel of the values of 0 to 255
};

// Sizes offered for an exported picture; the plot's own size on screen comes last.
const char* const PictureSizes[] = {"1600 x 900", "1920 x 1080", "1200 x 800", "3200 x 1800"};
// Both bounds are inclusive and hold for each side on its own; pictureSize() refuses a size beyond
// them instead of clamping it.
constexpr int SmallestPicture = 200;
constexpr int LargestPicture = 8000;
// The panels share the height two to one.
constexpr double ValueStretch = 2;
constexpr double PixelsStretch = 1;
// The least heights of the panels' plot areas.
constexpr int ValuePanelLeast = 100;
constexpr int PixelsPanelLeast = 50;

// Indexed by TimePlot::Series, so the order must follow the enum: Looks[3] belongs to RedMean. A
// series added to the enum without an entry here would get a null name, because SeriesCount sizes
// the array.
const SeriesLook Looks[TimePlot::SeriesCount] = {
    {"mx", Qt::darkCyan, false},       {"my", Qt::darkMagenta, false}, {"confidence", Qt::darkYellow, false},
    {"RMean", Qt::red, false},         {"GMean", Qt::darkGreen, false}, {"BMean", Qt::blue, false},
    {"pixels", Qt::black, true},
};

} // namespace

TimePlot::TimePlot(QWidget* parent)
    : QWidget(parent)
    , m_plot(new QCustomPlot(this))
    , m_replot(new VisibleReplot(m_plot))
    , m_buttons(new QHBoxLayout)
    , m_pause(new QToolButton(this))
{
    setObjectName(QStringLiteral("timePlot"));
    m_plot->setObjectName(QStringLiteral("timePlotView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_buttons);
    layout->addWidget(m_plot, 1);

    m_pause->setObjectName(QStringLiteral("timePlotPauseButton"));
    m_pause->setText(tr("&Pause"));
    m_pause->setToolTip(tr("Hold the plot still; readings go on being taken"));
    m_pause->setCheckable(true);
    // Resuming draws at once what queued up while the plot was held. Pausing needs no action:
    // replot() checks the button itself.
    connect(m_pause, &QToolButton::toggled, this, [this](bool on) {
        if (!on)
            replot();
    });
    auto* picture = new QToolButton(this);
    picture->setObjectName(QStringLiteral("timePlotPictureButton"));
    picture->setText(tr("Export P&icture..."));
    picture->setToolTip(tr("Save the plot as a PNG or PDF file"));
    connect(picture, &QToolButton::clicked, this, &TimePlot::exportPicture);
    auto* data = new QToolButton(this);
    data->setObjectName(QStringLiteral("timePlotDataButton"));
    data->setText(tr("Export &Data..."));
    data->setToolTip(tr("Save the readings the plot shows as a CSV file"));
    connect(data, &QToolButton::clicked, this, &TimePlot::exportData);
    m_buttons->addStretch(1);
    m_buttons->addWidget(m_pause);
    m_buttons->addWidget(picture);
    m_buttons->addWidget(data);

    // The legend, the value panel and, for tracking streams, the pixels panel below it.
    // Below that the panels' numbers would crowd: the tab scrolls first.
    m_plot->setMinimumHeight(ValuePanelLeast + PixelsPanelLeast + 5 * fontMetrics().height());
    QCPLayoutGrid* grid = m_plot->plotLayout();
    QCPAxisRect* values = m_plot->axisRect();
    // An element can lie in one layout at a time, so the legend leaves the inset layout before it
    // gets a row of its own. Inserting row 0 then moves the value panel to row 1.
    values->insetLayout()->take(m_plot->legend);
    grid->insertRow(0);
    // The legend at the left of its row, as wide as its entries.
    auto* legendRow = new QCPLayoutGrid;
    grid->addElement(0, 0, legendRow);
    legendRow->addElement(0, 0, m_plot->legend);
    legendRow->addElement(0, 1, new QCPLayoutElement(m_plot));
    // Stretch factors must be above 0; the tiny one leaves the legend at its least width, and the
    // empty element beside it takes the rest.
    legendRow->setColumnStretchFactors({0.001, 1});
    grid->setRowStretchFactor(0, 0.001);
    grid->setRowStretchFactor(1, ValueStretch);
    m_plot->legend->setVisible(true);
    m_plot->legend->setBorderPen(Qt::NoPen);
    m_plot->legend->setBrush(Qt::NoBrush);
    m_plot->legend->setFillOrder(QCPLayoutGrid::foColumnsFirst);
    // With columns filled first, a wrap at SeriesCount keeps the entries in a single row.
    m_plot->legend->setWrap(SeriesCount);
    m_plot->legend->setMargins(QMargins(0, 2, 0, 0));
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    m_plot->legend->setFont(small);

    // Made outside the layout: showPixelsPanel() puts it into row 2 or takes it out. The plot owns
    // it either way, so the pointer stays valid while the panel is out.
    m_pixelsPanel = new QCPAxisRect(m_plot);
    // Shared side margins keep the two plot areas equally wide however long their tick labels are,
    // so a given second lies at the same x in both.
    auto* edges = new QCPMarginGroup(m_plot);
    for (QCPAxisRect* panel : {values, m_pixelsPanel}) {
        panel->setMarginGroup(QCP::msLeft | QCP::msRight, edges);
        // No orientations means no dragging or zooming by mouse: the ranges come from start() and
        // replot().
        panel->setRangeDrag(Qt::Orientations());
        panel->setRangeZoom(Qt::Orientations());
        for (QCPAxis* axis : {panel->axis(QCPAxis::atBottom), panel->axis(QCPAxis::atLeft)})
            axis->setTicker(QSharedPointer<SpacedTicker>::create(axis));
    }
    values->axis(QCPAxis::atLeft)->setLabel(tr("Value"));
    m_pixelsPanel->axis(QCPAxis::atLeft)->setLabel(tr("Pixels"));
    m_pixelsPanel->axis(QCPAxis::atBottom)->setLabel(tr("Seconds"));
    for (int s = 0; s < SeriesCount; ++s) {
        QCPAxisRect* panel = Looks[s].pixelsPanel ? m_pixelsPanel : values;
        QCPGraph* g = m_plot->addGraph(panel->axis(QCPAxis::atBottom), panel->axis(QCPAxis::atLeft));
        g->setName(QString::fromLatin1(Looks[s].name));
        g->setPen(QPen(QColor(Looks[s].colour), 0));
        // Thousands of points a series: no antialiasing keeps drawing them cheap.
        g->setAntialiased(false);
        m_graphs[size_t(s)] = g;
    }
    PlotTicks::keepFitted(m_plot);
    // Needs the graphs and the pixels panel made above. The statistics series stay hidden until a
    // stream asks for them.
    start(true, false);
}

bool TimePlot::isPaused() const
{
    return m_pause->isChecked();
}

// Goes through the button, so its toggled signal fires and resuming redraws here too. Setting the
// state it already has does nothing.
void TimePlot::setPaused(bool paused)
{
    m_pause->setChecked(paused);
}

// axisRect() counts the panels in layout order, so the upper one is 0 whether or not the pixels
// panel is in.
QCPAxisRect* TimePlot::valuePanel() const
{
    return m_plot->axisRect(0);
}

void TimePlot::showPixelsPanel(bool shown)
{
    QCPLayoutGrid* layout = m_plot->plotLayout();
    // A panel already in the wanted place must be left alone, since row 2 can hold only one
    // element. The row count is checked first because element() complains about a cell outside the
    // grid.
    const bool inLayout = layout->rowCount() > 2 && layout->element(2, 0) == m_pixelsPanel;
    if (shown == inLayout)
        return;
    if (shown) {
        layout->addElement(2, 0, m_pixelsPanel);
        layout->setRowStretchFactor(2, PixelsStretch);
    } else {
        // take() leaves an empty cell behind; simplify() removes its row, so the value panel gets
        // the height and rowCount() is 2 again for the check above.
        layout->take(m_pixelsPanel);
        layout->simplify();
    }
    // Outside the layout the panel's axes still sit on the plot's layers and would be painted at
    // their old place unless hidden.
    m_pixelsPanel->setVisible(shown);
    // The time's numbers and name go under the lowest panel.
    QCPAxis* valueTime = valuePanel()->axis(QCPAxis::atBottom);
    valueTime->setTickLabels(!shown);
    valueTime->setLabel(shown ? QString() : tr("Seconds"));
}

void TimePlot::start(bool tracking, bool statistics)
{
    // Readings of the previous stream must go as well, or the next replot() would draw them into
    // the new one.
    m_pending.clear();
    for (int s = 0; s < SeriesCount; ++s) {
        QCPGraph* g = m_graphs[size_t(s)];
        g->data()->clear();
        // The three means follow `statistics`; all other series, Pixels included, follow
        // `tracking`.
        const bool shown = s == RedMean || s == GreenMean || s == BlueMean ? statistics : tracking;
        g->setVisible(shown);
        if (shown)
            g->addToLegend();
        else
            g->removeFromLegend();
    }
    showPixelsPanel(tracking);
    // Until a first reading arrives the time axis runs from -30 to 0. The pixels panel is reset
    // even while it is out of the layout.
    for (QCPAxisRect* panel : {valuePanel(), m_pixelsPanel}) {
        panel->axis(QCPAxis::atLeft)->setRange(0, 1);
        panel->axis(QCPAxis::atBottom)->setRange(-SpanSeconds, 0);
    }
    // Asked of m_replot directly: this class's replot() would return early, as nothing is pending
    // now.
    m_replot->replot();
}

// Readings must come in time order, since both the trimming below and replot() take the last one
// as the newest.
void TimePlot::add(Series series, double seconds, double value)
{
    m_pending.push_back({series, seconds, value});
    // While the picture is held, readings older than the span will never be shown.
    if (isPaused()) {
        // At 100 s, readings before 70 s go and one at exactly 70 s stays. The loop ends at the
        // latest at the reading just pushed, so front() is not called on an empty queue.
        while (m_pending.front().seconds < seconds - SpanSeconds)
            m_pending.pop_front();
    }
}

// The four readings carry the same time, which lets saveData() put them in one row.
void TimePlot::addTracking(double seconds, const Tarsic4_tracking_data_t& p)
{
    add(CentroidX, seconds, p.mx);
    add(CentroidY, seconds, p.my);
    add(Confidence, seconds, p.confidence);
    add(Pixels, seconds, p.pixels);
}

void TimePlot::addStatistics(double seconds, const Tarsic4_statistics_data_t& p)
{
    add(RedMean, seconds, p.RMean);
    add(GreenMean, seconds, p.GMean);
    add(BlueMean, seconds, p.BMean);
}

void TimePlot::replot()
{
    if (isPaused() || m_pending.empty())
        return;
    // Read before the queue is cleared below; both the trimming and the time axes depend on it.
    const double latest = m_pending.back().seconds;
    for (const Reading& r : m_pending)
        m_graphs[size_t(r.series)]->addData(r.seconds, r.value);
    m_pending.clear();
    // All graphs are trimmed, not just those with new readings, so a series that falls silent runs
    // out of the picture too. With the latest at 95 s, points before 65 s go.
    for (QCPGraph* g : m_graphs)
        g->data()->removeBefore(latest - SpanSeconds);
    // Both panels show the same seconds; each value axis fits what it shows, from 0 up.
    for (QCPAxisRect* panel : {valuePanel(), m_pixelsPanel}) {
        panel->axis(QCPAxis::atBottom)->setRange(latest - SpanSeconds, latest);
        QCPAxis* axis = panel->axis(QCPAxis::atLeft);
        // Starting from 1 keeps the axis from collapsing when a panel has no points or only zeros.
        // The top gets 5 % of headroom: a highest value of 200 gives an axis from 0 to 210.
        double upper = 1;
        for (QCPGraph* g : m_graphs) {
            if (g->valueAxis() != axis || !g->visible())
                continue;
            // Stays false for a graph without points, whose returned range would mean nothing.
            bool found = false;
            const QCPRange range = g->getValueRange(found);
            if (found)
                upper = qMax(upper, range.upper);
        }
        axis->setRange(0, upper * 1.05);
    }
    // Behind another tab it is drawn once it is in view again.
    m_replot->replot();
}

QString TimePlot::savePicture(const QString& path, const QSize& size)
{
    const bool pdf = path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive);
    const QByteArray picture = drawPicture(size, pdf);
    // Drawn at the picture's size: laid out again for the screen.
    m_plot->replot();
    // Nothing is written when drawing failed, so `path` is then left as it was. An empty answer
    // from WholeFile::save() means success.
    const QString why = picture.isEmpty() ? tr("the picture could not be drawn") : WholeFile::save(path, picture);
    if (why.isEmpty())
        return {};
    return tr("Could not save the plot to %1: %2.").arg(QDir::toNativeSeparators(path), why);
}

QByteArray TimePlot::drawPicture(const QSize& size, bool pdf)
{
    // Drawn in memory, so that the file is written whole by the one writer or not at all.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (pdf) {
        QPdfWriter writer(&buffer);
        // At the screen's resolution the labels keep their size beside the lines.
        writer.setResolution(m_plot->logicalDpiX());
        // ExactMatch keeps Qt from swapping in a standard paper size that is merely close.
        writer.setPageSize(QPageSize(QSizeF(size), QPageSize::Point, QString(), QPageSize::ExactMatch));
        writer.setPageMargins(QMarginsF());
        writer.setCreator(QCoreApplication::applicationName());
        QCPPainter painter;
        if (!painter.begin(&writer))
            return {};
        painter.setMode(QCPPainter::pmVectorized);
        // Maps the plot's units onto the whole page: for 1600 x 900 the plot is laid out 1600
        // units wide on a page 1600 points wide, whatever the resolution.
        painter.setWindow(QRect(QPoint(0, 0), size));
        m_plot->toPainter(&painter, size.width(), size.height());
        // Ending the painter completes the PDF in the buffer, so this must come before the buffer
        // is read.
        painter.end();
    } else {
        const QImage image = m_plot->toPixmap(size.width(), size.height()).toImage();
        if (image.isNull() || !image.save(&buffer, "PNG"))
            return {};
    }
    return buffer.data();
}

QSize TimePlot::pictureSize(const QString& text)
{
    // Not anchored at the end, so the "(as shown)" after the last size offered does no harm. Five
    // digits at most keep toInt() from overflowing.
    static const QRegularExpression pattern(QStringLiteral("^\\s*(\\d{1,5})\\s*[xX\u00d7*]\\s*(\\d{1,5})"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return {};
    const QSize size(match.captured(1).toInt(), match.captured(2).toInt());
    const auto fits = [](int side) { return side >= SmallestPicture && side <= LargestPicture; };
    // "1600 x 900" passes; "150 x 900" gives an invalid size, because 150 is below the least side.
    return fits(size.width()) && fits(size.height()) ? size : QSize();
}

QString TimePlot::saveData(const QString& path) const
{
    // One row a moment, a column a series shown; empty where a series has no reading then.
    QList<int> columns;
    for (int s = 0; s < SeriesCount; ++s) {
        if (m_graphs[size_t(s)]->visible())
            columns.append(s);
    }
    // Sorted by time, so the rows come out in order although the graphs are read one after
    // another.
    QMap<double, QVector<QString>> rows;
    for (int c = 0; c < columns.size(); ++c) {
        for (const QCPGraphData& d : *m_graphs[size_t(columns[c])]->data()) {
            // The first series with this time creates the row; for later ones resize() changes
            // nothing and the cells already filled stay.
            QVector<QString>& row = rows[d.key];
            row.resize(columns.size());
            row[c] = QString::number(d.value);
        }
    }
    QByteArray text = "time";
    for (int s : columns)
        text += ',' + QByteArray(Looks[s].name);
    text += '\n';
    for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
        // Times are told apart exactly but written with three decimals: 12.0001 and 12.0004 stay
        // two rows, both labelled 12.000.
        text += QByteArray::number(it.key(), 'f', 3);
        for (const QString& cell : it.value())
            text += ',' + cell.toLatin1();
        text += '\n';
    }
    const QString why = WholeFile::save(path, text);
    if (why.isEmpty())
        return {};
    return tr("Could not save the plot's readings to %1: %2.").arg(QDir::toNativeSeparators(path), why);
}

void TimePlot::exportPicture()
{
    const QString path = QFileDialog::getSaveFileName(this, tr("Export Plot Picture"),
                                                      QDir(AppSettings().saveFolder()).filePath(QStringLiteral("plot.png")),
                                                      tr("Pictures (*.png *.pdf)"));
    if (path.isEmpty())
        return;
    // Remembered as soon as a file is chosen, even if the size is then cancelled or refused.
    AppSettings().setSaveFolder(QFileInfo(path).absolutePath());
    // The picture is drawn afresh at the size asked for, not copied off the screen.
    QStringList sizes;
    for (const char* size : PictureSizes)
        sizes.append(QString::fromLatin1(size));
    sizes.append(tr("%1 x %2 (as shown)").arg(m_plot->width()).arg(m_plot->height()));
    bool chosen = false;
    // The list is editable, so the answer may be any text and goes through pictureSize().
    const QString answer = QInputDialog::getItem(this, tr("Export Plot Picture"),
                                                 tr("Size of the picture in pixels, width x height:"), sizes, 0, true,
                                                 &chosen);
    if (!chosen)
        return;
    const QSize size = pictureSize(answer);
    if (!size.isValid()) {
        showErrorBox(this, tr("Export Plot Picture Error"),
                     tr("\"%1\" is not a size the picture can have.").arg(answer),
                     tr("Type the width and the height in pixels, each from %1 to %2, such as 1600 x 900.")
                         .arg(SmallestPicture)
                         .arg(LargestPicture));
        return;
    }
    const QString error = savePicture(path, size);
    if (!error.isEmpty())
        showErrorBox(this, tr("Export Plot Picture Error"), error);
}

// While the plot is paused this saves the span held on screen, not the readings queued since.
void TimePlot::exportData()
{
    const QString path = QFileDialog::getSaveFileName(this, tr("Export Plot Data"),
                                                      QDir(AppSettings().saveFolder()).filePath(QStringLiteral("plot.csv")),
                                                      tr("CSV files (*.csv)"));
    if (path.isEmpty())
        return;
    AppSettings().setSaveFolder(QFileInfo(path).absolutePath());
    const QString error = saveData(path);
    if (!error.isEmpty())
        showErrorBox(this, tr("Export Plot Data Error"), error);
}
