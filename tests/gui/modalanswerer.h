#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

// Answers the modal boxes and dialogs the window opens while a test drives it, and records
// what they said. Message boxes are answered with OK; item dialogs with the answer queued
// for them (an item index, or cancel when none is queued).
class ModalAnswerer : public QObject
{
    Q_OBJECT

public:
    struct Seen
    {
        QString kind; // "message" or "item"
        QString title;
        QString text;
        QStringList items;
        QString current;
        Qt::WindowFlags flags;
        bool editable = false;
    };

    ModalAnswerer();

    void chooseItem(int index) { m_itemAnswers.append(index); }
    void cancelNextDialog() { m_itemAnswers.append(-1); }

    const QList<Seen>& seen() const { return m_seen; }
    QStringList titles() const;
    // "title: text" of everything seen, one a line.
    QString describe() const;
    void clear() { m_seen.clear(); }

private:
    void answer();

    QTimer m_timer;
    QList<int> m_itemAnswers;
    QList<Seen> m_seen;
};
