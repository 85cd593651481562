#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QDialogButtonBox;
class QLabel;
class QListWidget;

// One serial port as the system describes it.
struct SerialPortDescription
{
    QString portName;
    QString product; // what Qt Serial Port calls the description
    QString manufacturer;
    QString serialNumber;
};
// The computer's serial ports, as Qt Serial Port lists them.
QList<SerialPortDescription> systemSerialPorts();

// A row of the port dialog: what it shows, and the port it opens.
struct PortChoice
{
    QString text;
    QString portName;
};

// Lets the user pick the camera's serial port from a list that Refresh asks for again (an
// adapter plugged in after the dialog opened).
class PortDialog : public QDialog
{
    Q_OBJECT

public:
    // `preferred` is the port selected whenever it is listed; otherwise the first row is.
    PortDialog(std::function<QList<PortChoice>()> listPorts, const QString& preferred, QWidget* parent = nullptr);

    // The ports in the order the dialog offers them: the ones named first as given, then the
    // system's, sorted by sortPortNames() and each followed by its description. A system
    // port that is also named first is not listed twice.
    static QList<PortChoice> orderedChoices(const QList<PortChoice>& namedFirst,
                                            const QList<SerialPortDescription>& system);
    // Port names in the order offered: COM, ttyACM, ttyUSB and ttyS ports by number, then
    // cu. and tty. names, then the rest.
    static QStringList sortPortNames(const QStringList& enumerated);
    // "name — product, manufacturer, serial number ..." with what the system knows.
    static QString describe(const SerialPortDescription& port);

    // The port of the selected row; empty when there is none.
    QString portName() const;
    QString labelText() const;
    QStringList items() const;
    QString currentText() const;
    void setCurrentRow(int row);
    // The text of a network port's row.
    static QString describeNetworkPort(const QString& name);

    // OK, Cancel, Refresh, Find Camera and Network Camera; other ways of finding the port add their buttons here.
    QDialogButtonBox* buttonBox() const { return m_buttons; }

public Q_SLOTS:
    // Lists the ports again, keeping the selected one selected while it is there.
    void refresh();
    // Probes the listed ports, after asking, and selects the camera the user chose.
    void findCamera();
    // Asks for a camera on another computer (Network Camera...); connects to it when given.
    void chooseNetworkPort();
    // Lists rfc2217://HOST:PORT (first, unless listed already) and selects it.
    void selectNetworkPort(const QString& name);

private:
    void selectionChanged();

    std::function<QList<PortChoice>()> m_listPorts;
    QList<PortChoice> m_choices;
    QList<PortChoice> m_network; // network ports entered here, listed first
    QString m_preferred;
    QLabel* m_label;
    QListWidget* m_list;
    QDialogButtonBox* m_buttons;
};
