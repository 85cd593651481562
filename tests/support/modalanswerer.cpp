#include "modalanswerer.h"

#include "connection/networkportdialog.h"
#include "connection/portdialog.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTextDocument>

namespace {

// A box's text as the user sees it: markup, where the box reads the text as such, is
// rendered, so that a name shown as markup does not pass for the name itself.
QString shown(const QString& text, Qt::TextFormat format)
{
    if (format == Qt::PlainText || (format == Qt::AutoText && !Qt::mightBeRichText(text)))
        return text;
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

} // namespace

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
    if (!modal || !modal->isVisible() || modal == m_answering)
        return;
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        // The informative part takes no format of its own: it is read as markup when it looks like it.
        m_seen.append({QStringLiteral("message"), box->windowTitle(), shown(box->text(), box->textFormat()), {}, {},
                       box->windowFlags(), false, box->standardButtons(),
                       shown(box->informativeText(), Qt::AutoText),
                       box->defaultButton() ? box->standardButton(box->defaultButton()) : QMessageBox::NoButton});
        if (m_look)
            m_look();
        QAbstractButton* queued = m_buttonAnswers.isEmpty() ? nullptr : box->button(m_buttonAnswers.first());
        if (queued) {
            m_buttonAnswers.removeFirst();
            queued->click();
        } else {
            box->done(QMessageBox::Ok);
        }
    } else if (auto* dialog = qobject_cast<QInputDialog*>(modal); dialog && dialog->inputMode() == QInputDialog::IntInput) {
        // Number dialogs: text the label, current the start value, items the range.
        m_seen.append({QStringLiteral("number"), dialog->windowTitle(), dialog->labelText(),
                       {QString::number(dialog->intMinimum()), QString::number(dialog->intMaximum())},
                       QString::number(dialog->intValue()), dialog->windowFlags()});
        if (m_numberAnswers.isEmpty()) {
            dialog->reject();
        } else {
            dialog->setIntValue(m_numberAnswers.takeFirst());
            dialog->accept();
        }
    } else if (auto* files = qobject_cast<QFileDialog*>(modal)) {
        // File dialogs: text the name filters, current the start directory, items the files
        // selected at the start.
        m_seen.append({QStringLiteral("file"), files->windowTitle(), files->nameFilters().join(QLatin1String(";;")),
                       files->selectedFiles(), files->directory().absolutePath(), files->windowFlags()});
        const QString path = m_fileAnswers.isEmpty() ? QString() : m_fileAnswers.takeFirst();
        if (path.isNull()) {
            files->reject();
        } else {
            // Accepting runs the dialog's own checks, which may ask in a box of their own (an
            // existing file); that box needs this timer, so accept from outside its slot.
            m_answering = files;
            QMetaObject::invokeMethod(
                this,
                [this, files = QPointer<QFileDialog>(files), path] {
                    if (files) {
                        files->selectFile(path);
                        // selectFile() leaves a focused name field alone.
                        if (auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                            name->setText(path);
                        static_cast<QDialog*>(files.data())->accept();
                    }
                    m_answering = nullptr;
                },
                Qt::QueuedConnection);
        }
    } else if (auto* dialog = qobject_cast<QInputDialog*>(modal);
               dialog && dialog->comboBoxItems().isEmpty() && !m_textAnswers.isEmpty()) {
        m_seen.append({QStringLiteral("text"), dialog->windowTitle(), dialog->labelText(), {}, dialog->textValue(),
                       dialog->windowFlags()});
        dialog->setTextValue(m_textAnswers.takeFirst());
        dialog->accept();
    } else if (auto* ports = qobject_cast<PortDialog*>(modal)) {
        // The port dialog is answered as an item dialog: items its rows, current the
        // preselected row.
        m_seen.append({QStringLiteral("item"), ports->windowTitle(), ports->labelText(), ports->items(),
                       ports->currentText(), ports->windowFlags(), false});
        const int index = m_itemAnswers.isEmpty() ? -1 : m_itemAnswers.takeFirst();
        if (index == NetworkCamera) {
            // The button opens a dialog of its own, which this timer must answer too.
            m_answering = ports;
            QMetaObject::invokeMethod(
                this,
                [this, ports = QPointer<PortDialog>(ports)] {
                    m_answering = nullptr;
                    if (ports)
                        ports->chooseNetworkPort();
                },
                Qt::QueuedConnection);
        } else if (index < 0) {
            ports->reject();
        } else {
            ports->setCurrentRow(index);
            ports->accept();
        }
    } else if (auto* network = qobject_cast<NetworkPortDialog*>(modal)) {
        // Text the address it starts from.
        m_seen.append({QStringLiteral("text"), network->windowTitle(), network->portName(), {}, {},
                       network->windowFlags()});
        if (!m_textAnswers.isEmpty() && network->setPortName(m_textAnswers.takeFirst()))
            network->accept();
        else
            network->reject();
    } else if (auto* dialog = qobject_cast<QInputDialog*>(modal)) {
        m_seen.append({QStringLiteral("item"), dialog->windowTitle(), dialog->labelText(), dialog->comboBoxItems(),
                       dialog->textValue(), dialog->windowFlags(), dialog->isComboBoxEditable()});
        const int index = m_itemAnswers.isEmpty() ? -1 : m_itemAnswers.takeFirst();
        if (index < 0) {
            dialog->reject();
        } else {
            dialog->setTextValue(dialog->comboBoxItems().value(index));
            dialog->accept();
        }
    }
}
