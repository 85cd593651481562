// The window on a small screen and at its first size: every control of a tab whole and
// reachable at 1024 x 768 (at most a vertical scroll bar), the controls the manual's recipes
// name in sight without scrolling, and plots whose labels read: areas of a useful height,
// level labels that never run into each other, the Tracking View at the camera's shape.
#include "common/windowfit.h"
#include "tracking/timeplot.h"
#include "windowfixture.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGraphicsView>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

#include <qcustomplot.h>

namespace {

const QSize SmallScreen(1024, 768);
const QSize LargeScreen(1920, 1080);

QString describe(const QWidget* widget)
{
    const QRect r = widget->geometry();
    return QStringLiteral("%1 (%2) at %3,%4 %5x%6")
        .arg(widget->objectName(), QString::fromLatin1(widget->metaObject()->className()))
        .arg(r.x())
        .arg(r.y())
        .arg(r.width())
        .arg(r.height());
}

// The widget can be seen and worked, text and all: not squeezed below what it needs, not cut
// by any widget around it up to `top` (sideways always; up and down too unless a scroll area
// on the way moves it into sight).
QString clipping(QWidget* widget, QWidget* top)
{
    const QSize needed = widget->minimumSizeHint();
    if (widget->width() < needed.width() || widget->height() < needed.height())
        return QStringLiteral("%1 is smaller than the %2x%3 it needs")
            .arg(describe(widget))
            .arg(needed.width())
            .arg(needed.height());
    if (auto* label = qobject_cast<QLabel*>(widget); label && !label->text().isEmpty()) {
        // A label with a buddy shows its mnemonic's '&' as an underline.
        QString shown = label->text();
        if (label->buddy())
            shown.replace(QRegularExpression(QStringLiteral("&(.)")), QStringLiteral("\\1"));
        const bool cut = label->wordWrap() ? label->height() < label->heightForWidth(label->width())
                                           : label->textFormat() != Qt::RichText
                && label->fontMetrics().horizontalAdvance(shown) > label->contentsRect().width();
        if (cut)
            return QStringLiteral("%1 cuts its text \"%2\"").arg(describe(widget), label->text());
    }
    bool scrolled = false;
    QRect shown = widget->rect();
    for (QWidget* w = widget; w != top && w->parentWidget(); w = w->parentWidget()) {
        QWidget* parent = w->parentWidget();
        shown.translate(w->pos());
        const QRect room = parent->rect();
        if (shown.left() < room.left() || shown.right() > room.right())
            return QStringLiteral("%1 is cut sideways by %2").arg(describe(widget), describe(parent));
        if (qobject_cast<QScrollArea*>(parent->parentWidget()))
            scrolled = true; // the viewport of a scroll area: up and down it scrolls
        else if (!scrolled && (shown.top() < room.top() || shown.bottom() > room.bottom()))
            return QStringLiteral("%1 is cut by %2").arg(describe(widget), describe(parent));
        shown &= room;
    }
    return QString();
}

// Whether the whole widget is on screen in its tab without anything scrolled.
bool inSight(QWidget* widget, QWidget* page)
{
    const QRect onPage(widget->mapTo(page, QPoint(0, 0)), widget->size());
    for (QScrollArea* area : page->findChildren<QScrollArea*>()) {
        if (!area->isAncestorOf(widget))
            continue;
        const QRect viewport(area->viewport()->mapTo(page, QPoint(0, 0)), area->viewport()->size());
        if (!viewport.contains(onPage))
            return false;
    }
    return page->rect().contains(onPage);
}

bool isControl(QWidget* w)
{
    return qobject_cast<QAbstractButton*>(w) || qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QComboBox*>(w)
        || qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSlider*>(w) || qobject_cast<QLabel*>(w)
        || (qobject_cast<QAbstractItemView*>(w) && !qobject_cast<QComboBox*>(w->parentWidget()))
        || qobject_cast<QGraphicsView*>(w) || qobject_cast<QCustomPlot*>(w);
}

// Labels of `axis` overlap on screen, or stand closer than a few pixels.
QString crowdedLabels(QCPAxis* axis)
{
    const QFontMetrics metrics(axis->tickLabelFont());
    const QVector<double> ticks = axis->tickVector();
    const QVector<QString> labels = axis->tickVectorLabels();
    double lastEnd = -1e9;
    for (int i = 0; i < ticks.size(); ++i) {
        const double centre = axis->coordToPixel(ticks[i]);
        const double half = axis->orientation() == Qt::Horizontal ? metrics.horizontalAdvance(labels[i]) / 2.0
                                                                   : metrics.height() / 2.0;
        const double begin = axis->orientation() == Qt::Horizontal ? centre - half : -(centre + half);
        if (begin < lastEnd + 3)
            return QStringLiteral("\"%1\" runs into the label before it on the %2 axis")
                .arg(labels[i], axis->label());
        lastEnd = begin + 2 * half;
    }
    return QString();
}

} // namespace

class SmallScreenTest : public WindowFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init() { initFixture(); }
    void cleanup() { cleanupFixture(); }

    void tabsAt1024x768_data();
    void tabsAt1024x768();
    void toolBarShowsEveryAction();
    void statusBarReads();
    void plotsRead_data();
    void plotsRead();

private:
    // Connected, the window fitted to a screen of that size, the tab of that name shown.
    void showTab(const QSize& screen, const QString& tab)
    {
        connectToSimulator();
        WindowFit::fitWindow(window.get(), ui()->tabWidget, QRect(QPoint(0, 0), screen));
        QTabWidget* tabs = ui()->tabWidget;
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->tabText(i).remove(QLatin1Char('&')) == tab)
                tabs->setCurrentIndex(i);
        }
        QTRY_COMPARE(tabs->tabText(tabs->currentIndex()).remove(QLatin1Char('&')), tab);
        // Reading the card or anything else the tab starts has come back.
        QTRY_COMPARE(guiState(), QStringLiteral("Ready "));
        QTRY_VERIFY(tabs->currentWidget()->isVisible());
        QApplication::processEvents();
        answers->clear();
    }
};

void SmallScreenTest::tabsAt1024x768_data()
{
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QStringList>("named"); // what the manual's recipes press, in sight without scrolling
    QTest::newRow("Viewing") << "Viewing"
                             << QStringList{"liveButton", "trackSelectionButton", "clearSelectionButton",
                                            "colourBoundsButton", "imageView"};
    QTest::newRow("Tracking") << "Tracking"
                              << QStringList{"TCStartPushButton", "TCStopPushButton", "TWStartPushButton",
                                             "GMStartPushButton", "GMStopPushButton", "GHStartPushButton",
                                             "GHStopPushButton", "colorTrackingView", "colorStatisticsView"};
    QTest::newRow("Options") << "Options"
                             << QStringList{"agcCheckBox", "tpApplyPushButton", "tpColourBoundsButton", "panGroupBox",
                                            "tiltGroupBox", "APGroupBox", "APReversedCheckBox", "APApplyPushButton"};
    QTest::newRow("Disk") << "Disk"
                          << QStringList{"diskView", "CDPRPushButton", "saveAsPushButton", "RMPushButton",
                                         "LSPushButton", "PLPushButton", "MKPushButton", "FMPushButton",
                                         "UMPushButton"};
}

// At 1024 x 768 no control of the tab is squeezed or cut, nothing needs a sideways scroll bar,
// and the controls the recipes name are in sight as the tab opens.
void SmallScreenTest::tabsAt1024x768()
{
    QFETCH(QString, tab);
    QFETCH(QStringList, named);
    showTab(SmallScreen, tab);
    QWidget* page = ui()->tabWidget->currentWidget();
    for (QScrollArea* area : page->findChildren<QScrollArea*>()) {
        QStringList wide;
        if (area->widget() && area->widget()->layout()) {
            QLayout* layout = area->widget()->layout();
            for (int i = 0; i < layout->count(); ++i) {
                if (QWidget* w = layout->itemAt(i)->widget())
                    wide.append(QStringLiteral("%1 %2").arg(w->objectName()).arg(w->minimumSizeHint().width()));
            }
        }
        QVERIFY2(!area->horizontalScrollBar()->isVisible(),
                 qPrintable(QStringLiteral("%1 scrolls sideways: %2 wide in %3 (%4)")
                                .arg(area->objectName())
                                .arg(area->widget()->minimumSizeHint().width())
                                .arg(area->viewport()->width())
                                .arg(wide.join(QLatin1String(", ")))));
    }
    QStringList problems;
    int checked = 0;
    for (QWidget* w : page->findChildren<QWidget*>()) {
        // A control's own parts (a spin box's line edit, a list's header) are its business.
        if (!w->isVisibleTo(page) || !isControl(w) || w->objectName().startsWith(QLatin1String("qt_"))
            || w->objectName().isEmpty())
            continue;
        ++checked;
        const QString problem = clipping(w, page);
        if (!problem.isEmpty())
            problems.append(problem);
    }
    QVERIFY(checked > 5);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    for (const QString& name : named) {
        auto* w = page->findChild<QWidget*>(name);
        QVERIFY2(w, qPrintable(name));
        QVERIFY2(inSight(w, page), qPrintable(describe(w) + " is not in sight"));
    }
}

// Every action of the tool bar is on it, none in the overflow menu, at 1024 x 768.
void SmallScreenTest::toolBarShowsEveryAction()
{
    showTab(SmallScreen, QStringLiteral("Viewing"));
    QToolBar* bar = ui()->ToolBar;
    QList<QWidget*> buttons;
    for (QAction* action : bar->actions()) {
        if (action->isSeparator())
            continue;
        QWidget* button = bar->widgetForAction(action);
        QVERIFY2(button && button->isVisible(), qPrintable(action->text()));
        QVERIFY2(bar->rect().contains(button->geometry()), qPrintable(action->text() + " is cut off"));
        buttons.append(button);
    }
    // Begin, End, Stop, Sleep, Send Frame, Send Bitmap, Live, Dump to Card.
    QCOMPARE(buttons.size(), 8);
    // The extension button (">>") appears only when actions do not fit.
    for (QToolButton* extension : bar->findChildren<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
        QVERIFY(!extension->isVisible());
    // The groups hold both their actions.
    for (const auto& [name, actions] :
         {std::pair{"sleepToolButton", QList<QAction*>{ui()->actionSleep_Lightly, ui()->actionSleep_Deeply}},
          std::pair{"dumpToolButton", QList<QAction*>{ui()->actionDump_Frame, ui()->actionDump_Bitmap}}}) {
        auto* group = bar->findChild<QToolButton*>(QLatin1String(name));
        QVERIFY2(group && group->menu(), name);
        QCOMPARE(group->menu()->actions(), actions);
        QVERIFY(group->isEnabled());
    }
}

// The status bar's words are whole at 1024 x 768, on every tab.
void SmallScreenTest::statusBarReads()
{
    showTab(SmallScreen, QStringLiteral("Disk"));
    // The bar lays itself out again after a text changes, in the event loop.
    const auto problems = [this] {
        QStringList found;
        for (QLabel* label : window->statusBar()->findChildren<QLabel*>()) {
            const QString problem = label->isVisible() ? clipping(label, window.get()) : QString();
            if (!problem.isEmpty())
                found.append(problem + QLatin1String(": ") + label->text());
        }
        return found.join(QLatin1Char('\n'));
    };
    QTRY_COMPARE(problems(), QString());
}

void SmallScreenTest::plotsRead_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<int>("bins"); // the histogram's bins index
    QTest::newRow("1024 x 768, 16 bins") << SmallScreen << 4;
    QTest::newRow("1024 x 768, 64 bins") << SmallScreen << 6;
    QTest::newRow("first size, 16 bins") << LargeScreen << 4;
    QTest::newRow("first size, 64 bins") << LargeScreen << 6;
}

// The Statistics View gives its boxes and bars an area at least 150 pixels high, with level
// labels apart from each other; the Tracking View keeps the camera's 4:3 at 150 pixels or
// more; the plot over time keeps its legend out of its panels.
void SmallScreenTest::plotsRead()
{
    QFETCH(QSize, screen);
    QFETCH(int, bins);
    showTab(screen, QStringLiteral("Tracking"));
    QCustomPlot* plot = ui()->colorStatisticsView;

    window->statisticsData = {129, 121, 109, 135, 125, 111, 97, 93, 89, 25, 21, 18};
    window->showStatistics();
    plot->replot();
    QApplication::processEvents(); // a second layout once the axes know their lengths
    QVERIFY2(plot->axisRect()->height() >= 150, qPrintable(QString::number(plot->axisRect()->height())));
    QCOMPARE(plot->xAxis->tickLabelRotation(), 0.0);
    QCOMPARE(plot->xAxis->tickVectorLabels(), (QVector<QString>{"Red Box", "Green Box", "Blue Box"}));
    QCOMPARE(crowdedLabels(plot->xAxis), QString());
    QCOMPARE(crowdedLabels(plot->yAxis), QString());

    window->latchedBins = bins;
    uint8_t* values = const_cast<uint8_t*>(window->histogramBins());
    for (int i = 0; i < (1 << bins); ++i)
        values[i] = uint8_t(i * 7);
    window->showHistogram();
    plot->replot();
    QApplication::processEvents();
    QVERIFY(plot->axisRect()->height() >= 150);
    QCOMPARE(plot->xAxis->tickLabelRotation(), 0.0);
    QVERIFY(plot->xAxis->tickVectorLabels().size() >= 2);
    QCOMPARE(plot->xAxis->tickVectorLabels().first(), QStringLiteral("0 to %1").arg(256 / (1 << bins) - 1));
    QCOMPARE(crowdedLabels(plot->xAxis), QString());
    QCOMPARE(crowdedLabels(plot->yAxis), QString());

    QGraphicsView* view = ui()->colorTrackingView;
    QVERIFY2(view->height() >= 150, qPrintable(describe(view)));
    QVERIFY2(qAbs(view->width() * 3 - view->height() * 4) <= 4, qPrintable(describe(view)));

    TimePlot* timePlot = ui()->timePlot;
    timePlot->start(true, true);
    timePlot->plot()->replot();
    QApplication::processEvents();
    const QRect legend = timePlot->plot()->legend->outerRect();
    for (QCPAxisRect* panel : {timePlot->valuePanel(), timePlot->pixelsPanel()}) {
        QVERIFY(!legend.intersects(panel->rect()));
        QVERIFY2(panel->height() >= 40, qPrintable(QString::number(panel->height())));
    }
    // Confidence and pixels each in a panel of its own, named on its axis.
    QCPGraph* confidence = timePlot->graph(TimePlot::Confidence);
    QCPGraph* pixels = timePlot->graph(TimePlot::Pixels);
    QVERIFY(confidence->keyAxis()->axisRect() != pixels->keyAxis()->axisRect());
    QCOMPARE(pixels->valueAxis()->label(), QStringLiteral("Pixels"));
    QCOMPARE(confidence->valueAxis()->label(), QStringLiteral("Value"));
}

QTEST_MAIN(SmallScreenTest)
#include "tst_smallscreen.moc"
