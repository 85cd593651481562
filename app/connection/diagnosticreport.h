#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class QMainWindow;
class TrafficDock;

// The text a user pastes into a forum post when asking for help: the program's and Qt's
// versions, the platform, the port and what the system says it is, the camera's firmware,
// the last error box and the last lines of the serial traffic.
class DiagnosticReport : public QObject
{
    Q_OBJECT

public:
    // `firmware` gives the connected camera's firmware ("1.02"), or nothing when none is.
    DiagnosticReport(TrafficDock* traffic, std::function<QString()> firmware, QMainWindow* window);
    ~DiagnosticReport() override;

    // "Copy Diagnostic Report" in the Help menu copies the report.
    void setAction(QAction* copy);

    // The port last chosen for the camera.
    void setPort(const QString& name) { port = name; }
    // An error box is being shown (every box: the report takes them from showErrorBox).
    void noteError(const QString& title, const QString& text);

    QString text() const;

public Q_SLOTS:
    void copyToClipboard();

private:
    TrafficDock* traffic;
    std::function<QString()> firmware;
    QString port;
    QString lastError;
};
