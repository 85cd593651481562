#pragma once

#include <QDialog>
#include <QString>

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QSpinBox;

// Asks for a camera on another computer: the host and the TCP port of its serial port server
// (ser2net with an RFC 2217 accepter, or tarsic4-sim --listen), with a word on safety.
class NetworkPortDialog : public QDialog
{
    Q_OBJECT

public:
    // Starts from `initial` (rfc2217://HOST:PORT) when it is one, else empty on port 3333.
    explicit NetworkPortDialog(const QString& initial, QWidget* parent = nullptr);

    // rfc2217://HOST:PORT as entered; empty while what is entered is not one.
    QString portName() const;
    // Fills the fields from rfc2217://HOST:PORT; false, leaving them, when it is not one.
    bool setPortName(const QString& name);

    static constexpr int DefaultPort = 3333;

private:
    void check();

    QLineEdit* m_host;
    QSpinBox* m_port;
    QLabel* m_problem;
    QDialogButtonBox* m_buttons;
};
