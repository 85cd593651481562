#include "common/errorbox.h"

#include <QMessageBox>
#include <QTextDocument>

namespace {

std::function<void(const QString&, const QString&)>& taker()
{
    static std::function<void(const QString&, const QString&)> noted;
    return noted;
}

} // namespace

void showErrorBox(QWidget* parent, const QString& title, const QString& text, const QString& advice)
{
    if (taker())
        taker()(title, advice.isEmpty() ? text : text + QLatin1Char('\n') + advice);
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    if (!advice.isEmpty())
        // The box takes no text format for this part; escaped, it still shows the text as it is.
        box.setInformativeText(Qt::convertFromPlainText(advice));
    box.exec();
}

void setErrorBoxTaker(std::function<void(const QString& title, const QString& text)> noteTaker)
{
    taker() = std::move(noteTaker);
}
