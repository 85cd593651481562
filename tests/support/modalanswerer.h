#pragma once

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

// Answers the modal boxes and dialogs the window opens while a test drives it, and records
// what they said: a message box's texts as they show, any markup rendered. Message boxes are
// answered with OK; item dialogs with the answer queued for them (an item index, or cancel
// when none is queued); number dialogs and file dialogs likewise with the number or the file
// queued for them.
class ModalAnswerer : public QObject
{
    Q_OBJECT

public:
    struct Seen
    {
        QString kind; // "message", "item", "text", "number" or "file"
        QString title;
        QString text;
        QStringList items;
        QString current;
        Qt::WindowFlags flags;
        bool editable = false;
        QMessageBox::StandardButtons buttons; // of a message box
        QString informative;
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    };

    ModalAnswerer();
    // How often it looks for a dialog to answer (10 ms unless set).
    void setInterval(int ms) { m_timer.setInterval(ms); }

    void chooseItem(int index) { m_itemAnswers.append(index); }
    void cancelNextDialog() { m_itemAnswers.append(-1); }
    // The port dialog's next answer is its Network Camera... button; that dialog then takes
    // the text queued with enterText() (rfc2217://HOST:PORT), or is cancelled without one.
    void chooseNetworkCamera() { m_itemAnswers.append(NetworkCamera); }
    void answerNextQuestion(QMessageBox::StandardButton button) { m_buttonAnswers.append(button); }
    void enterNumber(int value) { m_numberAnswers.append(value); }
    // A file dialog accepts this path as if typed; a null path cancels it.
    void chooseFile(const QString& path) { m_fileAnswers.append(path); }
    // A text dialog accepts this text as if typed.
    void enterText(const QString& text) { m_textAnswers.append(text); }

    // Called with each message box as it is seen, before it is answered.
    void whenAsked(std::function<void()> look) { m_look = std::move(look); }

    const QList<Seen>& seen() const { return m_seen; }
    QStringList titles() const;
    // "title: text" of everything seen, one a line.
    QString describe() const;
    void clear() { m_seen.clear(); }

private:
    static constexpr int NetworkCamera = -2;
    void answer();

    QTimer m_timer;
    std::function<void()> m_look;
    QList<int> m_itemAnswers;
    QList<QMessageBox::StandardButton> m_buttonAnswers;
    QList<int> m_numberAnswers;
    QStringList m_fileAnswers;
    QStringList m_textAnswers;
    QPointer<QWidget> m_answering; // a dialog whose answer is on its way
    QList<Seen> m_seen;
};
