// The Viewing tab's workspace beside the picture, used as a user would on the simulated
// camera: everything in reach at 1024 x 768 and in reading order from the keyboard.
#include "windowfixture.h"

#include "colour/colourboundstool.h"
#include "viewing/workspacepanel.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGraphicsView>
#include <QGroupBox>
#include <QScrollArea>
#include <QScrollBar>

class WorkspaceTest : public WindowFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init() { initFixture(); }
    void cleanup() { cleanupFixture(); }

    void wholeAtSmallScreen();
    void tabOrderReadsLikeTheLayout();

private:
    // The controls of the workspace that take the keyboard, as they show.
    QList<QWidget*> panelControls() const
    {
        QList<QWidget*> found;
        for (QWidget* w : ui()->viewingScrollContents->findChildren<QWidget*>()) {
            if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(ui()->Viewing))
                found.append(w);
        }
        return found;
    }
};

// At 1024 x 768 the column beside the picture shows whole: no scroll bar, no control cut
// off, the recipe's buttons among them, and the picture keeps most of the width.
void WorkspaceTest::wholeAtSmallScreen()
{
    connectToSimulator();
    window->resize(1024, 768);
    ui()->tabWidget->setCurrentWidget(ui()->Viewing);
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QTRY_COMPARE(window->size(), QSize(1024, 768));
    QApplication::processEvents();

    QVERIFY(!ui()->viewingScrollArea->verticalScrollBar()->isVisible());
    const QStringList named{QStringLiteral("Track Selection"), QStringLiteral("Clear Selection"),
                            QStringLiteral("Colour Bounds..."), QStringLiteral("Live"), QStringLiteral("Apply"),
                            QStringLiteral("Revert")};
    QStringList seen;
    for (QWidget* control : panelControls()) {
        const QRect shown = control->visibleRegion().boundingRect();
        QVERIFY2(shown == control->rect(),
                 qPrintable(QStringLiteral("%1 cut to %2x%3 of %4x%5")
                                .arg(control->objectName())
                                .arg(shown.width()).arg(shown.height())
                                .arg(control->width()).arg(control->height())));
        if (auto* button = qobject_cast<QAbstractButton*>(control))
            seen.append(button->text().remove(QLatin1Char('&')));
    }
    for (const QString& name : named)
        QVERIFY2(seen.contains(name), qPrintable(name + QStringLiteral(" not in sight: ") + seen.join(u',')));
    const QSize picture = ui()->imageView->viewport()->size();
    QVERIFY2(picture.width() >= 500 && picture.height() >= 375,
             qPrintable(QStringLiteral("picture %1x%2").arg(picture.width()).arg(picture.height())));
}

// Tab from the picture goes through the workspace's sections top to bottom, each row from
// the left, and every control of the column once.
void WorkspaceTest::tabOrderReadsLikeTheLayout()
{
    connectToSimulator();
    window->resize(1024, 768);
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QApplication::processEvents();
    const QList<QWidget*> controls = panelControls();
    QWidget* at = ui()->imageView;
    QList<QWidget*> visited;
    for (int i = 0; i < 200 && visited.size() < controls.size(); ++i) {
        at = at->nextInFocusChain();
        if (controls.contains(at) && !visited.contains(at))
            visited.append(at);
        else if (at == ui()->imageView)
            break;
    }
    QCOMPARE(visited.size(), controls.size());
    for (int i = 1; i < visited.size(); ++i) {
        const QPoint before = visited[i - 1]->mapTo(ui()->viewingScrollContents, QPoint(0, 0));
        const QPoint now = visited[i]->mapTo(ui()->viewingScrollContents, QPoint(0, 0));
        const bool sameRow = std::abs(before.y() - now.y()) < visited[i - 1]->height() / 2;
        QVERIFY2(sameRow ? now.x() > before.x() : now.y() > before.y(),
                 qPrintable(visited[i - 1]->objectName() + QStringLiteral(" then ") + visited[i]->objectName()));
    }
}

QTEST_MAIN(WorkspaceTest)
#include "tst_workspace.moc"
