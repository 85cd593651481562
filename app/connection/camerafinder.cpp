/*
 * Probes a list of serial ports one at a time and lets the user pick one that answered. Showing
 * the dialog starts probeNext(), which hands one probe to the device thread; the watcher's
 * finished signal brings the result back to probed(), which fills in the row and calls probeNext()
 * again. The chain ends in finished() once the ports run out or `stopped` is set. Rows and ports
 * share their index, and `next` is that of the port in flight, so it moves on only when a result
 * is in.
 */
#include "connection/camerafinder.h"

#include "devicethread.h"
#include "globals.h"
#include "resultmessages.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
enum Column { PortColumn, ResultColumn };
// Set to true on a row whose probe found a camera; on the other rows it stays unset, which reads
// as false.
constexpr int FoundRole = Qt::UserRole;
} // namespace

QString CameraFinder::find(const QList<Port>& ports, QWidget* parent)
{
    if (ports.isEmpty())
        return {};
    const QMessageBox::StandardButton answer = QMessageBox::question(
        parent, tr("Find Camera"),
        tr("Finding the camera tries each port listed (%1 in all), one after the other: each is opened and sent "
           "the camera's reset at three baud rates, which may disturb another board attached to it. A port with "
           "no camera takes about nine seconds. Ports that cannot be opened or are in use are skipped.\n\n"
           "Probe the ports now?")
            .arg(ports.size()),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return {};
    CameraFinder finder(ports, parent);
    return finder.exec() == QDialog::Accepted ? finder.chosenPort() : QString();
}

CameraFinder::CameraFinder(const QList<Port>& ports, QWidget* parent)
    : QDialog(parent), ports(ports)
{
    setWindowTitle(tr("Find Camera"));
    setObjectName(QStringLiteral("cameraFinder"));
    auto* layout = new QVBoxLayout(this);
    status = new QLabel(this);
    status->setObjectName(QStringLiteral("cameraFinderStatus"));
    status->setWordWrap(true);
    // It names ports as the system or the user gave them.
    status->setTextFormat(Qt::PlainText);
    layout->addWidget(status);
    results = new QTreeWidget(this);
    results->setObjectName(QStringLiteral("cameraFinderResults"));
    results->setHeaderLabels({tr("Port"), tr("Result")});
    results->setRootIsDecorated(false);
    results->header()->setSectionResizeMode(PortColumn, QHeaderView::ResizeToContents);
    results->setMinimumWidth(520);
    for (const Port& port : ports) {
        auto* item = new QTreeWidgetItem(results, {port.text, tr("Waiting")});
        // A disabled row cannot be selected; probed() enables it once its result is in.
        item->setDisabled(true);
    }
    layout->addWidget(results);
    buttons = new QDialogButtonBox(this);
    useButton = buttons->addButton(tr("Use This Port"), QDialogButtonBox::AcceptRole);
    useButton->setObjectName(QStringLiteral("cameraFinderUseButton"));
    useButton->setEnabled(false);
    stopButton = buttons->addButton(tr("Stop"), QDialogButtonBox::ActionRole);
    stopButton->setObjectName(QStringLiteral("cameraFinderStopButton"));
    buttons->addButton(QDialogButtonBox::Close);
    layout->addWidget(buttons);

    // Accepting does not pass through stop(): a port can be used while a later one is still being
    // probed, and the destructor then interrupts that probe.
    connect(useButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(stopButton, &QPushButton::clicked, this, &CameraFinder::stop);
    connect(buttons, &QDialogButtonBox::rejected, this, &CameraFinder::reject);
    connect(results, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        useButton->setEnabled(item && item->data(PortColumn, FoundRole).toBool());
    });
    connect(results, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (item->data(PortColumn, FoundRole).toBool())
            accept();
    });
    connect(&watcher, &QFutureWatcher<CameraProbe>::finished, this, &CameraFinder::probed);
    interruptAgain.setInterval(10);
    connect(&interruptAgain, &QTimer::timeout, this, [] { Tarlink.interrupt(); });
}

CameraFinder::~CameraFinder()
{
    // A probe still running only holds the port: let it end at once.
    if (watcher.isRunning())
        Tarlink.interrupt();
}

QString CameraFinder::chosenPort() const
{
    const QTreeWidgetItem* item = results->currentItem();
    return item && item->data(PortColumn, FoundRole).toBool() ? item->text(PortColumn) : QString();
}

void CameraFinder::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Starts the chain on the first show only. `next` is still 0 during the first probe, so
    // `probing` is needed too, or a second show would start another.
    if (next == 0 && !probing)
        probeNext();
}

void CameraFinder::reject()
{
    stop();
    QDialog::reject();
}

void CameraFinder::stop()
{
    if (stopped)
        return;
    // Set before the interrupt, so that when the probe's result arrives probeNext() goes to
    // finished() instead of the next port. With a probe in flight finished() is left to that path;
    // only an idle dialog calls it here.
    stopped = true;
    if (probing) {
        Tarlink.interrupt();
        interruptAgain.start();
    } else {
        finished();
    }
}

void CameraFinder::probeNext()
{
    if (stopped || next >= ports.size()) {
        finished();
        return;
    }
    status->setText(tr("Probing %1 (%2 of %3)...").arg(ports.at(next).text).arg(next + 1).arg(ports.size()));
    results->topLevelItem(next)->setText(ResultColumn, tr("Probing..."));
    probing = true;
    watcher.setFuture(runOnDevice(probeCamera, ports.at(next).name));
}

void CameraFinder::probed()
{
    interruptAgain.stop();
    probing = false;
    const CameraProbe probe = watcher.result();
    // Counted on before finished() can run, since that marks rows from `next` on as not tried.
    // With three ports and Stop during the second, `next` becomes 2: row 1 reads "Stopped" and row
    // 2 "Not tried".
    QTreeWidgetItem* item = results->topLevelItem(next++);
    item->setDisabled(false);
    QString text;
    if (!probe.openError.isEmpty()) {
        text = tr("Skipped: cannot be opened (%1)").arg(probe.openError);
    } else if (probe.found()) {
        text = tr("Tarsic4, firmware %1").arg(probe.firmware());
        // Must come before setCurrentItem(), whose change signal reads this role to enable the use
        // button.
        item->setData(PortColumn, FoundRole, true);
        QFont font = item->font(ResultColumn);
        font.setBold(true);
        item->setFont(ResultColumn, font);
        // The first camera found becomes the current row; a later one does not take the selection
        // from a row that already holds a camera.
        if (!results->currentItem() || !results->currentItem()->data(PortColumn, FoundRole).toBool())
            results->setCurrentItem(item);
    } else if (stopped) {
        text = tr("Stopped");
    } else if (const char* message = resultMessage(probe.result)) {
        text = tr("No Tarsic4: %1").arg(tr(message));
    } else {
        text = tr("No Tarsic4 (result %1)").arg(probe.result);
    }
    item->setText(ResultColumn, text);
    item->setToolTip(ResultColumn, text);
    probeNext();
}

void CameraFinder::finished()
{
    stopButton->setEnabled(false);
    int found = 0;
    for (int i = 0; i < results->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = results->topLevelItem(i);
        found += item->data(PortColumn, FoundRole).toBool() ? 1 : 0;
        if (i >= next)
            item->setText(ResultColumn, tr("Not tried"));
    }
    if (found > 0)
        status->setText(tr("Ports with a Tarsic4: %1. Choose one and use it, or close.").arg(found));
    else
        status->setText(tr("No Tarsic4 answered. Check the wiring (the camera's TX to the adapter's RX and back), "
                           "its power, and that no other program holds the port."));
}
