/*
 * Gathers the ports a camera can be opened on, puts them in order and lets the user choose one.
 * Row i of the list widget shows m_choices[i]; refresh() rebuilds the two together, with network
 * ports entered here ahead of what the caller's function lists. Finding a camera and entering a
 * network one both choose by setting the current row, and portName() reads the answer from that
 * row. The static functions need no dialog: orderedChoices() uses sortPortNames() and describe()
 * to turn system ports into rows.
 */
#include "connection/portdialog.h"

#include "connection/camerafinder.h"
#include "connection/networkportdialog.h"
#include "networkstream.h"
#include "portproblems.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSerialPortInfo>
#include <QVBoxLayout>

#include <algorithm>

QList<SerialPortDescription> systemSerialPorts()
{
    QList<SerialPortDescription> ports;
    // The fields are filled by position, so their order must stay that of SerialPortDescription.
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        ports.append({info.portName(), info.description(), info.manufacturer(), info.serialNumber()});
    return ports;
}

// Customizing the window with the title hint alone leaves out the default close button, so the
// user leaves by Cancel, Esc or a choice.
PortDialog::PortDialog(std::function<QList<PortChoice>()> listPorts, const QString& preferred, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_listPorts(std::move(listPorts)),
      m_preferred(preferred),
      m_label(new QLabel(tr("Available Ports"))),
      m_list(new QListWidget),
      m_buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel))
{
    setObjectName(QStringLiteral("portDialog"));
    setWindowTitle(tr("Select a Serial Port"));
    m_list->setObjectName(QStringLiteral("portList"));
    m_label->setBuddy(m_list);
    QPushButton* refreshButton = m_buttons->addButton(tr("Refresh"), QDialogButtonBox::ResetRole);
    refreshButton->setObjectName(QStringLiteral("portRefreshButton"));
    // Refresh must not take Enter from OK.
    refreshButton->setAutoDefault(false);

    // The label, list and buttons were made without a parent; adding them to this layout makes the
    // dialog their owner, which deletes them.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addWidget(m_list);
    layout->addWidget(m_buttons);

    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    QPushButton* findButton = m_buttons->addButton(tr("Find Camera..."), QDialogButtonBox::ActionRole);
    findButton->setObjectName(QStringLiteral("portFindButton"));
    findButton->setAutoDefault(false);

    QPushButton* networkButton = m_buttons->addButton(tr("&Network Camera..."), QDialogButtonBox::ActionRole);
    networkButton->setObjectName(QStringLiteral("portNetworkButton"));
    networkButton->setAutoDefault(false);
    networkButton->setToolTip(tr("Connect to a camera on another computer, through ser2net there"));

    connect(networkButton, &QPushButton::clicked, this, &PortDialog::chooseNetworkPort);
    connect(refreshButton, &QPushButton::clicked, this, &PortDialog::refresh);
    connect(findButton, &QPushButton::clicked, this, &PortDialog::findCamera);
    connect(m_list, &QListWidget::itemActivated, this, &QDialog::accept);
    connect(m_list, &QListWidget::currentRowChanged, this, &PortDialog::selectionChanged);
    // Fills the list before its width is measured below. A later refresh does not measure again.
    refresh();
    // Wide enough for a port's name and description.
    m_list->setMinimumWidth(m_list->sizeHintForColumn(0) + 2 * m_list->frameWidth() + 24);
}

// Puts each name in one of seven groups, sorts the numbered groups and joins them all in turn:
// ttyUSB0, COM10, cu.modem, COM3 come out as COM3, COM10, ttyUSB0, cu.modem.
QStringList PortDialog::sortPortNames(const QStringList& enumerated)
{
    // An index in this table is also a group number. The patterns are not anchored, so they match
    // anywhere in a name, and the first match decides.
    static const QRegularExpression numbered[] = {
        QRegularExpression(QStringLiteral("COM\\d")),
        QRegularExpression(QStringLiteral("ttyACM\\d")),
        QRegularExpression(QStringLiteral("ttyUSB\\d")),
        QRegularExpression(QStringLiteral("ttyS\\d")),
    };
    static const QRegularExpression digit(QStringLiteral("\\d"));
    // Groups 0 to 3 follow the patterns above, 4 holds cu. names, 5 tty. names and 6 the rest. The
    // literal 4s below stand for the number of patterns and must change with it.
    constexpr int Groups = 7;

    struct Port
    {
        QString name;
        int number;
    };
    QList<Port> groups[Groups];
    for (const QString& name : enumerated) {
        int group = 0;
        while (group < 4 && !numbered[group].match(name).hasMatch())
            ++group;
        if (group == 4 && !name.startsWith(QLatin1String("cu.")))
            group = name.startsWith(QLatin1String("tty.")) ? 5 : 6;
        int number = 0;
        if (group < 4) {
            bool whole = false;
            // Reads from the first digit to the end of the name, so ttyUSB12 gives 12. Trailing
            // text, as in COM1x, or a value too large for an int counts as 0.
            number = name.mid(int(digit.match(name).capturedStart())).toInt(&whole, 10);
            if (!whole)
                number = 0;
        }
        groups[group].append({name, number});
    }

    QStringList sorted;
    for (int group = 0; group < Groups; ++group) {
        QList<Port>& ports = groups[group];
        if (group < 4) {
            // Of two equal numbers, the one enumerated later comes first.
            std::reverse(ports.begin(), ports.end());
            // A stable sort keeps the reversed order among equals: COM1x and COM0, enumerated in
            // that order, both count as 0 and come out as COM0, COM1x.
            std::stable_sort(ports.begin(), ports.end(),
                             [](const Port& a, const Port& b) { return a.number < b.number; });
        }
        for (const Port& port : ports)
            sorted.append(port.name);
    }
    return sorted;
}

// Leaves out blank parts and a manufacturer that only repeats the product: ttyUSB0 with "USB
// Serial" for both and serial number A1 reads "ttyUSB0 — USB Serial, serial number A1". With
// nothing known, the bare name is returned.
QString PortDialog::describe(const SerialPortDescription& port)
{
    QStringList parts;
    for (const QString& part : {port.product.trimmed(), port.manufacturer.trimmed()}) {
        if (!part.isEmpty() && !parts.contains(part))
            parts.append(part);
    }
    if (!port.serialNumber.trimmed().isEmpty())
        parts.append(tr("serial number %1").arg(port.serialNumber.trimmed()));
    if (parts.isEmpty())
        return port.portName;
    // One arg() call fills both places in a single pass, so a %1 or %2 inside a device's own text
    // stays as it is.
    return tr("%1 \u2014 %2").arg(port.portName, parts.join(QLatin1String(", ")));
}

QList<PortChoice> PortDialog::orderedChoices(const QList<PortChoice>& namedFirst,
                                             const QList<SerialPortDescription>& system)
{
    QList<PortChoice> choices = namedFirst;
    QStringList names;
    QList<SerialPortDescription> described;
    for (const SerialPortDescription& port : system) {
        const QString location = serialPortLocation(port.portName);
        // A port named first is recognised by its location, while repeats within the system's list
        // are recognised by name, and the first one is kept.
        const bool listed = std::any_of(namedFirst.begin(), namedFirst.end(), [&](const PortChoice& choice) {
            return serialPortLocation(choice.portName) == location;
        });
        if (!listed && !names.contains(port.portName)) {
            names.append(port.portName);
            described.append(port);
        }
    }
    for (const QString& name : sortPortNames(names)) {
        // Each sorted name was taken from `described`, where it occurs once, so the search finds
        // its port and the iterator can be dereferenced.
        const auto port = std::find_if(described.begin(), described.end(),
                                       [&](const SerialPortDescription& p) { return p.portName == name; });
        choices.append({describe(*port), name});
    }
    return choices;
}

void PortDialog::refresh()
{
    // Must be read before m_choices is replaced and the list cleared, because portName() looks up
    // the current row in m_choices.
    const QString selected = portName();
    m_choices = m_network;
    for (const PortChoice& choice : m_listPorts()) {
        if (!std::any_of(m_network.begin(), m_network.end(), [&](const PortChoice& c) { return c.portName == choice.portName; }))
            m_choices.append(choice);
    }
    m_list->clear();
    const auto rowOf = [this](const QString& port) {
        for (int row = 0; row < m_choices.size(); ++row) {
            // An empty name matches no row, so having no earlier selection or no preferred port
            // gives -1.
            if (!port.isEmpty() && m_choices.at(row).portName == port)
                return row;
        }
        return -1;
    };
    for (const PortChoice& choice : std::as_const(m_choices))
        m_list->addItem(choice.text);
    // A camera on another computer needs no serial port here.
    m_label->setText(m_choices.isEmpty() ? tr("No serial ports found. Plug in the camera's adapter and press "
                                              "Refresh, or choose Network Camera... for a camera on another "
                                              "computer.")
                                         : tr("Available Ports"));
    m_label->setWordWrap(m_choices.isEmpty());
    // The earlier selection wins, then the preferred port, then row 0.
    int current = rowOf(selected);
    if (current < 0)
        current = rowOf(m_preferred);
    if (!m_choices.isEmpty())
        m_list->setCurrentRow(std::max(current, 0));
    // Called directly because an empty list may cause no row change, as on the first fill, and OK
    // would then stay enabled with nothing to open.
    selectionChanged();
}

void PortDialog::findCamera()
{
    QList<CameraFinder::Port> ports;
    for (const PortChoice& choice : std::as_const(m_choices))
        ports.append({choice.text, choice.portName});
    const QString found = CameraFinder::find(ports, this);
    // The finder's answer is compared with the row's text, not its port name. An empty answer
    // leaves the selection alone.
    for (int row = 0; row < m_choices.size(); ++row) {
        if (!found.isEmpty() && m_choices.at(row).text == found)
            m_list->setCurrentRow(row);
    }
}

QString PortDialog::describeNetworkPort(const QString& name)
{
    return tr("Network camera at %1").arg(name);
}

void PortDialog::chooseNetworkPort()
{
    // The selected row's address to start from, else the most recent network port listed.
    QString initial = isNetworkPortName(portName()) ? portName() : QString();
    // Only the first network port found is taken, since `initial` is no longer empty after it.
    // Entries made here are prepended to m_network, so the newest is met first.
    for (const PortChoice& choice : std::as_const(m_choices)) {
        if (initial.isEmpty() && isNetworkPortName(choice.portName))
            initial = choice.portName;
    }
    NetworkPortDialog dialog(initial, this);
    if (dialog.exec() != QDialog::Accepted || dialog.portName().isEmpty())
        return;
    // The row must be selected before accept(), since the caller can learn the port only from the
    // current row.
    selectNetworkPort(dialog.portName());
    accept();
}

void PortDialog::selectNetworkPort(const QString& name)
{
    const bool listed = std::any_of(m_choices.begin(), m_choices.end(), [&](const PortChoice& c) { return c.portName == name; });
    if (!listed)
        m_network.prepend({describeNetworkPort(name), name});
    // Brings the new entry into m_choices and the list, but keeps the old selection, so the row
    // still has to be looked up and selected afterwards.
    refresh();
    for (int row = 0; row < m_choices.size(); ++row) {
        if (m_choices.at(row).portName == name)
            m_list->setCurrentRow(row);
    }
}

void PortDialog::selectionChanged()
{
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(m_list->currentRow() >= 0);
}

QString PortDialog::portName() const
{
    const int row = m_list->currentRow();
    // The upper bound matters while refresh() is at work, when the list and m_choices can differ
    // in length.
    return row >= 0 && row < m_choices.size() ? m_choices.at(row).portName : QString();
}

QString PortDialog::labelText() const
{
    return m_label->text();
}

QStringList PortDialog::items() const
{
    QStringList texts;
    for (const PortChoice& choice : m_choices)
        texts.append(choice.text);
    return texts;
}

QString PortDialog::currentText() const
{
    const int row = m_list->currentRow();
    return row >= 0 && row < m_choices.size() ? m_choices.at(row).text : QString();
}

void PortDialog::setCurrentRow(int row)
{
    // A row of -1 leaves nothing selected, which disables OK through selectionChanged().
    m_list->setCurrentRow(row);
}
