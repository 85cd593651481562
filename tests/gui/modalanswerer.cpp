/*
 * A repeating timer looks for the active modal widget, so a box is recorded and closed from inside
 * its own nested event loop while the code that opened it is still blocked.
 */
#include "modalanswerer.h"

#include <QApplication>
#include <QComboBox>
#include <QInputDialog>
#include <QMessageBox>

ModalAnswerer::ModalAnswerer()
{
    m_timer.setInterval(10);
    connect(&m_timer, &QTimer::timeout, this, &ModalAnswerer::answer);
    m_timer.start();
}

QStringList ModalAnswerer::titles() const
{
    QStringList titles;
    for (const Seen& seen : m_seen)
        titles.append(seen.title);
    return titles;
}

QString ModalAnswerer::describe() const
{
    QStringList lines;
    for (const Seen& seen : m_seen)
        lines.append(seen.title + QLatin1String(": ") + seen.text);
    return lines.join(QLatin1Char('\n'));
}

void ModalAnswerer::answer()
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible())
        return;
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        // The braces follow the field order of Seen; items and current stay empty because only
        // item dialogs have them.
        m_seen.append({QStringLiteral("message"), box->windowTitle(), box->text(), {}, {}, box->windowFlags()});
        box->done(QMessageBox::Ok);
    } else if (auto* dialog = qobject_cast<QInputDialog*>(modal)) {
        m_seen.append({QStringLiteral("item"), dialog->windowTitle(), dialog->labelText(), dialog->comboBoxItems(),
                       dialog->textValue(), dialog->windowFlags(), dialog->isComboBoxEditable()});
        // An empty queue and a queued -1 both mean cancel, and each item dialog uses up one queued
        // answer.
        const int index = m_itemAnswers.isEmpty() ? -1 : m_itemAnswers.takeFirst();
        if (index < 0) {
            dialog->reject();
        } else {
            // value() gives an empty string for an index past the list's end.
            dialog->setTextValue(dialog->comboBoxItems().value(index));
            dialog->accept();
        }
    }
}
