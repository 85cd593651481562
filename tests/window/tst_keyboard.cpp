// The window without a mouse: a mnemonic on every menu, menu entry and button, Tab going
// through a tab's controls as they are laid out, the window's shortcuts working while one of
// its tool windows is in front, and a name for every control a screen reader comes to.
#include "windowfixture.h"

#include "colour/colourboundstool.h"
#include "connection/networkportdialog.h"
#include "connection/portdialog.h"
#include "connection/trafficdock.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMultiMap>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolButton>

#include <memory>

namespace {

// The letter after the single '&' of a text, lower case; none when there is no mnemonic.
QChar mnemonic(const QString& text)
{
    for (int i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&'))
            continue;
        if (text[i + 1] != QLatin1Char('&'))
            return text[i + 1].toLower();
        ++i; // "&&" is an ampersand shown
    }
    return {};
}

// The controls of a page that Tab reaches, in sight.
QList<QWidget*> tabStops(QWidget* page)
{
    QList<QWidget*> found;
    for (QWidget* w : page->findChildren<QWidget*>()) {
        // A view's viewport and scroll bars are parts of the view.
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(page) && w->isEnabled()
            && !w->objectName().startsWith(QLatin1String("qt_")) && !qobject_cast<QAbstractScrollArea*>(w->parentWidget()))
            found.append(w);
    }
    return found;
}

QGroupBox* groupOf(QWidget* w, QWidget* page)
{
    // A group that can be ticked is the first stop of its own controls.
    if (auto* group = qobject_cast<QGroupBox*>(w))
        return group;
    for (QWidget* p = w->parentWidget(); p && p != page; p = p->parentWidget()) {
        if (auto* group = qobject_cast<QGroupBox*>(p))
            return group;
    }
    return nullptr;
}

bool interactive(QWidget* w)
{
    return qobject_cast<QAbstractButton*>(w) || qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QComboBox*>(w)
        || qobject_cast<QAbstractSlider*>(w) || qobject_cast<QAbstractItemView*>(w)
        || (qobject_cast<QLineEdit*>(w) && !qobject_cast<QAbstractSpinBox*>(w->parentWidget())
            && !qobject_cast<QComboBox*>(w->parentWidget()));
}

} // namespace

class KeyboardTest : public WindowFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init() { initFixture(); }
    void cleanup() { cleanupFixture(); }

    void menusHaveMnemonics();
    void buttonsHaveMnemonics_data();
    void buttonsHaveMnemonics();
    void noTwoControlsShareALetter_data();
    void noTwoControlsShareALetter();
    void tabOrderFollowsTheLayout_data();
    void tabOrderFollowsTheLayout();
    void shortcutsInToolWindows_data();
    void shortcutsInToolWindows();
    void everyControlIsNamed();

private:
    void addTabs()
    {
        QTest::addColumn<QString>("tab");
        QTest::newRow("Tracking") << "Tracking";
        QTest::newRow("Options") << "Options";
        QTest::newRow("Disk") << "Disk";
    }
    QWidget* showTab(const QString& name)
    {
        window->resize(1280, 900);
        QWidget* page = window->findChild<QWidget*>(name);
        ui()->tabWidget->setCurrentWidget(page);
        if (!QTest::qWaitForWindowExposed(window.get()))
            return nullptr;
        // Whatever the tab starts (reading the card) has come back.
        if (!QTest::qWaitFor([this] { return guiState() == QLatin1String("Ready "); }))
            return nullptr;
        QApplication::processEvents();
        return page;
    }
};

// Alt and a letter opens each menu, and each entry of a menu has a letter of its own there.
void KeyboardTest::menusHaveMnemonics()
{
    connectToSimulator();
    QSet<QChar> menuLetters;
    for (QAction* entry : window->menuBar()->actions()) {
        const QChar letter = mnemonic(entry->text());
        QVERIFY2(!letter.isNull(), qPrintable(entry->text()));
        QVERIFY2(!menuLetters.contains(letter), qPrintable(entry->text()));
        menuLetters.insert(letter);
        QMenu* menu = entry->menu();
        QVERIFY(menu);
        QSet<QChar> letters;
        for (QAction* action : menu->actions()) {
            if (action->isSeparator())
                continue;
            const QString where = entry->text() + QLatin1String(" > ") + action->text();
            const QChar own = mnemonic(action->text());
            QVERIFY2(!own.isNull(), qPrintable(where + " has no mnemonic"));
            QVERIFY2(!letters.contains(own), qPrintable(where + " shares its mnemonic"));
            letters.insert(own);
        }
    }
}

void KeyboardTest::buttonsHaveMnemonics_data()
{
    addTabs();
    QTest::newRow("Viewing") << "Viewing";
}

// Every button and check box of a tab has a mnemonic, but for those whose text the tab
// repeats (each group's Apply and Reset, each stream's Stop): a letter shared presses none of
// them, so Tab reaches them from their group.
void KeyboardTest::buttonsHaveMnemonics()
{
    QFETCH(QString, tab);
    connectToSimulator();
    QWidget* page = showTab(tab);
    QVERIFY(page);
    QHash<QString, int> texts;
    for (QAbstractButton* button : page->findChildren<QAbstractButton*>())
        ++texts[button->text()];
    QStringList without;
    for (QAbstractButton* button : page->findChildren<QAbstractButton*>()) {
        if (texts.value(button->text()) > 1) {
            QVERIFY2(mnemonic(button->text()).isNull(), qPrintable(button->objectName() + " shares its letter"));
            continue;
        }
        // A tool button of an action with keys of its own (Record: Ctrl+R, Live: F8) needs none.
        auto* tool = qobject_cast<QToolButton*>(button);
        const bool ownKeys = tool && tool->defaultAction() && !tool->defaultAction()->shortcut().isEmpty();
        if (!(qobject_cast<QPushButton*>(button) || qobject_cast<QCheckBox*>(button) || tool) || ownKeys
            || !button->isVisibleTo(page) || button->text().isEmpty())
            continue;
        if (mnemonic(button->text()).isNull())
            without.append(button->objectName() + QLatin1String(" \"") + button->text() + QLatin1Char('"'));
    }
    QVERIFY2(without.isEmpty(), qPrintable(without.join(QLatin1String(", "))));
}

void KeyboardTest::noTwoControlsShareALetter_data()
{
    addTabs();
    QTest::newRow("Viewing") << "Viewing";
    QTest::newRow("Colour Bounds window") << "colour bounds";
    QTest::newRow("port dialog") << "port dialog";
    QTest::newRow("network camera dialog") << "network dialog";
}

// Alt and a letter presses a control only when nothing else in sight has that letter: the
// menu bar, the tool bar, the tab shown and the panels beside it, or a tool window, each
// take a letter once.
void KeyboardTest::noTwoControlsShareALetter()
{
    QFETCH(QString, tab);
    connectToSimulator();
    QWidget* top = window.get();
    std::unique_ptr<QDialog> dialog;
    if (tab == QLatin1String("port dialog")) {
        dialog = std::make_unique<PortDialog>(
            [] { return QList<PortChoice>{{QStringLiteral("Simulated camera"), QStringLiteral("/dev/null")}}; },
            QString(), window.get());
    } else if (tab == QLatin1String("network dialog")) {
        dialog = std::make_unique<NetworkPortDialog>(QString(), window.get());
    }
    if (dialog) {
        dialog->show();
        top = dialog.get();
        QVERIFY(QTest::qWaitForWindowExposed(top));
    } else if (tab == QLatin1String("colour bounds")) {
        window->colourBounds->show();
        top = window->colourBounds->dialog();
        QVERIFY(QTest::qWaitForWindowExposed(top));
    } else {
        QVERIFY(showTab(tab));
    }
    QMultiMap<QChar, QString> holders;
    const auto note = [&](const QString& text, const QString& who) {
        const QChar letter = mnemonic(text);
        if (!letter.isNull())
            holders.insert(letter, who + QLatin1String(" \"") + text + QLatin1Char('"'));
    };
    if (top == window.get()) {
        for (QAction* entry : window->menuBar()->actions())
            note(entry->text(), QStringLiteral("menu"));
    }
    for (QWidget* w : top->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(top) || w->window() != top)
            continue;
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            note(button->text(), w->objectName());
        else if (auto* group = qobject_cast<QGroupBox*>(w))
            note(group->title(), w->objectName());
        else if (auto* label = qobject_cast<QLabel*>(w); label && label->buddy())
            note(label->text(), w->objectName());
    }
    QStringList shared;
    for (const QChar letter : holders.uniqueKeys()) {
        const QStringList who = holders.values(letter);
        if (who.size() > 1)
            shared.append(QStringLiteral("Alt+%1: %2").arg(letter.toUpper(), who.join(QLatin1String(", "))));
    }
    QVERIFY2(shared.isEmpty(), qPrintable(shared.join(QLatin1String("; "))));
}

void KeyboardTest::tabOrderFollowsTheLayout_data()
{
    addTabs();
}

// Tab goes through every control of the tab once, a group at a time, and in a group the rows
// from the top, each row from the left.
void KeyboardTest::tabOrderFollowsTheLayout()
{
    QFETCH(QString, tab);
    connectToSimulator();
    QWidget* page = showTab(tab);
    QVERIFY(page);
    const QList<QWidget*> controls = tabStops(page);
    QVERIFY(controls.size() > 3);
    QWidget* first = controls.first();
    first->setFocus();
    QWidget* at = first;
    QList<QWidget*> visited{first};
    for (int i = 0; i < 500 && visited.size() < controls.size(); ++i) {
        at = at->nextInFocusChain();
        if (at == first)
            break;
        if (controls.contains(at) && !visited.contains(at))
            visited.append(at);
    }
    QStringList missed;
    for (QWidget* w : controls) {
        if (!visited.contains(w))
            missed.append(w->objectName());
    }
    QVERIFY2(missed.isEmpty(), qPrintable(missed.join(QLatin1String(", "))));

    // The chain is a circle: read it from the control at the top left of the page.
    const auto topLeft = [page](QWidget* w) { return w->mapTo(page, QPoint(0, 0)); };
    int start = 0;
    for (int i = 1; i < visited.size(); ++i) {
        const QPoint p = topLeft(visited[i]), best = topLeft(visited[start]);
        if (p.y() < best.y() - 4 || (qAbs(p.y() - best.y()) <= 4 && p.x() < best.x()))
            start = i;
    }
    std::rotate(visited.begin(), visited.begin() + start, visited.end());

    QList<QGroupBox*> groupsDone;
    for (int i = 1; i < visited.size(); ++i) {
        QWidget* before = visited[i - 1];
        QWidget* now = visited[i];
        const auto named = [](QWidget* w) {
            return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) + QLatin1String(" in ")
                    + w->parentWidget()->objectName()
                                             : w->objectName();
        };
        const QString step = named(before) + QLatin1String(" then ") + named(now);
        QGroupBox* group = groupOf(now, page);
        if (group != groupOf(before, page)) {
            QVERIFY2(!group || !groupsDone.contains(group), qPrintable(step + ": back into a group already left"));
            if (QGroupBox* left = groupOf(before, page))
                groupsDone.append(left);
            continue;
        }
        // Onwards: right along the row, down, or up into the next column; never back.
        const QPoint a = before->mapTo(page, QPoint(0, before->height() / 2));
        const QPoint b = now->mapTo(page, QPoint(0, now->height() / 2));
        const bool sameRow = qAbs(a.y() - b.y()) < qMax(before->height(), now->height()) / 2;
        const bool onwards = sameRow ? b.x() > a.x() : b.y() > a.y() || b.x() > a.x() + before->width() / 2;
        QVERIFY2(onwards, qPrintable(step));
    }
}

void KeyboardTest::shortcutsInToolWindows_data()
{
    QTest::addColumn<QString>("tool");
    QTest::newRow("Colour Bounds window") << "colour bounds";
    QTest::newRow("Serial Traffic dock, floating") << "traffic dock";
}

// F6 (Send Bitmap) pressed while the tool window is in front takes a bitmap.
void KeyboardTest::shortcutsInToolWindows()
{
    QFETCH(QString, tool);
    connectToSimulator();
    QWidget* front = nullptr;
    if (tool == QLatin1String("colour bounds")) {
        window->colourBounds->show();
        front = window->colourBounds->dialog();
    } else {
        window->trafficDock->show();
        // The offscreen platform cannot raise a window; a desktop can.
        if (QGuiApplication::platformName() == QLatin1String("offscreen"))
            QTest::ignoreMessage(QtWarningMsg, "This plugin does not support raise()");
        window->trafficDock->setFloating(true);
        front = window->trafficDock;
    }
    QVERIFY(QTest::qWaitForWindowExposed(front));
    front->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(front));
    QCOMPARE(QApplication::activeWindow(), front);
    QTest::keySequence(front, QKeySequence(Qt::Key_F6));
    QTRY_VERIFY(!window->SBPixmap->pixmap().isNull());
    QVERIFY2(answers->seen().isEmpty(), qPrintable(answers->describe()));
}

// Every control of every tab, the tool bar and the tool windows has a name a screen reader
// can say: its text, or an accessible name where it has none (a spin box, a list, a plot).
void KeyboardTest::everyControlIsNamed()
{
    connectToSimulator();
    window->colourBounds->show();
    window->trafficDock->show();
    QStringList unnamed;
    int seen = 0;
    QList<QWidget*> all = window->findChildren<QWidget*>();
    all += window->colourBounds->dialog()->findChildren<QWidget*>();
    for (QWidget* w : all) {
        // Scroll bars and list headers are parts of their control.
        if (!interactive(w) || w->objectName().startsWith(QLatin1String("qt_")) || qobject_cast<QScrollBar*>(w)
            || qobject_cast<QHeaderView*>(w))
            continue;
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
        QVERIFY(face);
        ++seen;
        if (face->text(QAccessible::Name).trimmed().isEmpty())
            unnamed.append(QStringLiteral("%1 (%2)").arg(w->objectName(),
                                                         QString::fromLatin1(w->metaObject()->className())));
    }
    QVERIFY(seen > 100);
    unnamed.sort();
    QVERIFY2(unnamed.isEmpty(), qPrintable(QString::number(unnamed.size()) + " unnamed: " + unnamed.join(", ")));
}

QTEST_MAIN(KeyboardTest)
#include "tst_keyboard.moc"
