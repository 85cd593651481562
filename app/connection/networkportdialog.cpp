/*
 * Asks for a host and a TCP port and turns them into one network port name. Each edit of either
 * field runs check(), which shows why a host is refused and enables OK only while portName() has
 * something to return. The name is built and judged by the functions in networkstream.h, so the
 * dialog holds no address rules of its own.
 */
#include "connection/networkportdialog.h"

#include "networkstream.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

NetworkPortDialog::NetworkPortDialog(const QString& initial, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_host(new QLineEdit),
      m_port(new QSpinBox),
      m_problem(new QLabel),
      m_buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel))
{
    setObjectName(QStringLiteral("networkPortDialog"));
    setWindowTitle(tr("Network Camera"));
    m_host->setObjectName(QStringLiteral("networkHostEdit"));
    m_host->setPlaceholderText(tr("robot.local, 192.168.1.20 or ::1"));
    m_host->setAccessibleName(tr("Host"));
    m_port->setObjectName(QStringLiteral("networkPortSpinBox"));
    // Keeps the value within 16 bits, so the casts to quint16 below lose nothing; port 0 cannot be
    // entered.
    m_port->setRange(1, 65535);
    m_port->setValue(DefaultPort);
    m_port->setAccessibleName(tr("Port"));
    m_problem->setObjectName(QStringLiteral("networkProblemLabel"));
    m_problem->setWordWrap(true);

    auto* intro = new QLabel(tr("A Tarsic4 on another computer, whose serial port is served there over the "
                                "network by ser2net (an accepter telnet(rfc2217),tcp,PORT) or by "
                                "tarsic4-sim --listen."));
    intro->setWordWrap(true);
    auto* safety = new QLabel(tr("<b>Safety:</b> RFC 2217 has no password and no encryption; whoever reaches the "
                                 "port can use the camera. Let ser2net listen on the robot's loopback "
                                 "(127.0.0.1) and reach it through <tt>ssh -L 3333:127.0.0.1:3333 robot</tt> "
                                 "(then connect to localhost here), or use it only on a network you trust."));
    safety->setObjectName(QStringLiteral("networkSafetyLabel"));
    safety->setWordWrap(true);
    safety->setTextFormat(Qt::RichText);

    auto* form = new QFormLayout;
    form->addRow(tr("&Host:"), m_host);
    form->addRow(tr("&Port:"), m_port);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(form);
    layout->addWidget(m_problem);
    layout->addWidget(safety);
    layout->addWidget(m_buttons);
    setMinimumWidth(460);

    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_host, &QLineEdit::textChanged, this, [this](const QString& text) {
        // A whole address pasted into the host field is taken apart.
        if (isNetworkPortName(text.trimmed()) && setPortName(text.trimmed()))
            return;
        check();
    });
    connect(m_port, &QSpinBox::valueChanged, this, &NetworkPortDialog::check);
    setPortName(initial);
    // Needed even after setPortName(): an initial name that does not parse changes no field, so no
    // signal would have set the OK button.
    check();
}

QString NetworkPortDialog::portName() const
{
    const QString host = m_host->text().trimmed();
    if (host.isEmpty())
        return {};
    const QString name = networkPortName(host, quint16(m_port->value()));
    // Parsed back after it is built, so the caller gets either a name that parses or an empty one.
    return parseNetworkPortName(name, nullptr) ? name : QString();
}

bool NetworkPortDialog::setPortName(const QString& name)
{
    NetworkPortName parsed;
    if (!parseNetworkPortName(name, &parsed))
        return false;
    // Nothing is touched until the name has parsed. The port goes first, so the check set off by
    // the new host already sees the port that belongs to it.
    m_port->setValue(parsed.port);
    m_host->setText(parsed.host);
    return true;
}

void NetworkPortDialog::check()
{
    QString why;
    const QString host = m_host->text().trimmed();
    // An empty host gives no complaint, as nothing has been typed yet, but OK stays disabled
    // because portName() is empty.
    if (!host.isEmpty())
        parseNetworkPortName(networkPortName(host, quint16(m_port->value())), nullptr, &why);
    m_problem->setText(why.isEmpty() ? QString() : tr("Not a host: %1.").arg(why));
    m_problem->setVisible(!why.isEmpty());
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(!portName().isEmpty());
}
