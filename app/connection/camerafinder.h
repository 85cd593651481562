#pragma once

#include "cameraprobe.h"

#include <QDialog>
#include <QFutureWatcher>
#include <QTimer>
#include <QList>
#include <QString>

class QDialogButtonBox;
class QLabel;
class QPushButton;
class QTreeWidget;

// "Find Camera": tries the listed serial ports one after the other with the normal
// connection sequence and shows which answer as a Tarsic4, with which firmware, and which
// could not be tried and why. The probes run on the device thread, where the port lives;
// the dialog stays responsive and can stop them.
class CameraFinder : public QDialog
{
    Q_OBJECT

public:
    struct Port
    {
        QString text; // as the port dialog lists it
        QString name; // the port to open
    };

    // Asks first (probing resets whatever is attached to each port), then probes. The list
    // text of the port the user chose to use, or an empty text.
    static QString find(const QList<Port>& ports, QWidget* parent);

    CameraFinder(const QList<Port>& ports, QWidget* parent = nullptr);
    ~CameraFinder() override;

    // The list text of the port chosen, once the dialog was accepted.
    QString chosenPort() const;
    // Until the last probe's result is shown, not merely until the probe ended.
    bool isProbing() const { return probing; }

public Q_SLOTS:
    // Ends the probe in flight at once and probes no further.
    void stop();

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    void probeNext();
    void probed();
    void finished();

    QList<Port> ports;
    int next = 0;
    bool stopped = false;
    bool probing = false;
    QFutureWatcher<CameraProbe> watcher;
    // Interrupts the probe in flight until it ends: one that opens its port after Stop
    // would otherwise forget the interrupt and run its whole course.
    QTimer interruptAgain;
    QLabel* status;
    QTreeWidget* results;
    QPushButton* useButton;
    QPushButton* stopButton;
    QDialogButtonBox* buttons;
};
