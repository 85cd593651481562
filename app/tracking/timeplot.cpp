#include "tracking/timeplot.h"

#include "common/appsettings.h"
#include "common/errorbox.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMap>
#include <QMessageBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <qcustomplot.h>

namespace {

struct SeriesLook
{
    const char* name; // as the recording's and the client's columns
    Qt::GlobalColor colour;
    bool rightAxis;
};

const SeriesLook Looks[TimePlot::SeriesCount] = {
    {"mx", Qt::darkCyan, false},       {"my", Qt::darkMagenta, false}, {"confidence", Qt::darkYellow, false},
    {"RMean", Qt::red, false},         {"GMean", Qt::darkGreen, false}, {"BMean", Qt::blue, false},
    {"pixels", Qt::darkGray, true},
};

} // namespace

TimePlot::TimePlot(QWidget* parent)
    : QWidget(parent)
    , m_plot(new QCustomPlot(this))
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
    m_pause->setText(tr("Pause"));
    m_pause->setToolTip(tr("Hold the plot still; readings go on being taken"));
    m_pause->setCheckable(true);
    connect(m_pause, &QToolButton::toggled, this, [this](bool on) {
        if (!on)
            replot();
    });
    auto* picture = new QToolButton(this);
    picture->setObjectName(QStringLiteral("timePlotPictureButton"));
    picture->setText(tr("Export Picture..."));
    picture->setToolTip(tr("Save the plot as a PNG or PDF file"));
    connect(picture, &QToolButton::clicked, this, &TimePlot::exportPicture);
    auto* data = new QToolButton(this);
    data->setObjectName(QStringLiteral("timePlotDataButton"));
    data->setText(tr("Export Data..."));
    data->setToolTip(tr("Save the readings the plot shows as a CSV file"));
    connect(data, &QToolButton::clicked, this, &TimePlot::exportData);
    m_buttons->addStretch(1);
    m_buttons->addWidget(m_pause);
    m_buttons->addWidget(picture);
    m_buttons->addWidget(data);

    m_plot->setMinimumHeight(100);
    m_plot->xAxis->setLabel(tr("Seconds"));
    m_plot->yAxis->setLabel(tr("Value"));
    m_plot->yAxis2->setLabel(tr("Pixels"));
    m_plot->xAxis->setRange(-SpanSeconds, 0);
    m_plot->yAxis->setRange(0, 255);
    m_plot->legend->setVisible(true);
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * 0.8);
    m_plot->legend->setFont(small);
    // One row at the top, over the oldest readings.
    m_plot->legend->setFillOrder(QCPLayoutGrid::foColumnsFirst);
    m_plot->legend->setWrap(SeriesCount);
    m_plot->legend->setBrush(QColor(255, 255, 255, 200));
    m_plot->axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignLeft | Qt::AlignTop);
    for (int s = 0; s < SeriesCount; ++s) {
        QCPGraph* g = m_plot->addGraph(m_plot->xAxis, Looks[s].rightAxis ? m_plot->yAxis2 : m_plot->yAxis);
        g->setName(QString::fromLatin1(Looks[s].name));
        g->setPen(QPen(QColor(Looks[s].colour), 0));
        // Thousands of points a series: no antialiasing keeps drawing them cheap.
        g->setAntialiased(false);
        m_graphs[size_t(s)] = g;
    }
    start(true, false);
}

bool TimePlot::isPaused() const
{
    return m_pause->isChecked();
}

void TimePlot::setPaused(bool paused)
{
    m_pause->setChecked(paused);
}

void TimePlot::start(bool tracking, bool statistics)
{
    m_pending.clear();
    for (int s = 0; s < SeriesCount; ++s) {
        QCPGraph* g = m_graphs[size_t(s)];
        g->data()->clear();
        const bool shown = s == RedMean || s == GreenMean || s == BlueMean ? statistics : tracking;
        g->setVisible(shown);
        if (shown)
            g->addToLegend();
        else
            g->removeFromLegend();
    }
    m_plot->yAxis2->setVisible(tracking);
    m_plot->yAxis2->setRange(0, 1);
    m_plot->yAxis->setRange(0, 1);
    m_plot->xAxis->setRange(-SpanSeconds, 0);
    m_plot->replot();
}

void TimePlot::add(Series series, double seconds, double value)
{
    m_pending.push_back({series, seconds, value});
    // While the picture is held, readings older than the span will never be shown.
    if (isPaused()) {
        while (m_pending.front().seconds < seconds - SpanSeconds)
            m_pending.pop_front();
    }
}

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
    const double latest = m_pending.back().seconds;
    for (const Reading& r : m_pending)
        m_graphs[size_t(r.series)]->addData(r.seconds, r.value);
    m_pending.clear();
    for (QCPGraph* g : m_graphs)
        g->data()->removeBefore(latest - SpanSeconds);
    m_plot->xAxis->setRange(latest - SpanSeconds, latest);
    // The value axes fit what is shown, from 0 up.
    for (QCPAxis* axis : {m_plot->yAxis, m_plot->yAxis2}) {
        double upper = 1;
        for (QCPGraph* g : m_graphs) {
            if (g->valueAxis() != axis || !g->visible())
                continue;
            bool found = false;
            const QCPRange range = g->getValueRange(found);
            if (found)
                upper = qMax(upper, range.upper);
        }
        axis->setRange(0, upper * 1.05);
    }
    m_plot->replot();
}

QString TimePlot::savePicture(const QString& path)
{
    const bool pdf = path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive);
    const bool saved = pdf ? m_plot->savePdf(path) : m_plot->savePng(path);
    if (saved)
        return {};
    return tr("Could not save the plot to %1. Check that the folder exists and can be written to.")
        .arg(QDir::toNativeSeparators(path));
}

QString TimePlot::saveData(const QString& path) const
{
    // One row a moment, a column a series shown; empty where a series has no reading then.
    QList<int> columns;
    for (int s = 0; s < SeriesCount; ++s) {
        if (m_graphs[size_t(s)]->visible())
            columns.append(s);
    }
    QMap<double, QVector<QString>> rows;
    for (int c = 0; c < columns.size(); ++c) {
        for (const QCPGraphData& d : *m_graphs[size_t(columns[c])]->data()) {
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
        text += QByteArray::number(it.key(), 'f', 3);
        for (const QString& cell : it.value())
            text += ',' + cell.toLatin1();
        text += '\n';
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size() || !file.flush())
        return tr("Could not save the plot's readings to %1: %2.").arg(QDir::toNativeSeparators(path),
                                                                        file.errorString());
    return {};
}

void TimePlot::exportPicture()
{
    const QString path = QFileDialog::getSaveFileName(this, tr("Export Plot Picture"),
                                                      QDir(AppSettings().saveFolder()).filePath(QStringLiteral("plot.png")),
                                                      tr("Pictures (*.png *.pdf)"));
    if (path.isEmpty())
        return;
    AppSettings().setSaveFolder(QFileInfo(path).absolutePath());
    const QString error = savePicture(path);
    if (!error.isEmpty())
        showErrorBox(this, tr("Export Plot Picture Error"), error);
}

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
