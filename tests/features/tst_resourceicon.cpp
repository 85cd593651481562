// The program's icons, read when first drawn, look as icons read at once do, in every mode and
// size; a resource that is not there makes a null icon.
#include "common/resourceicon.h"
#include "testsupport.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QTest>

class ResourceIconTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { failOnAnyWarning(); }

    void drawsAsTheFileDoes_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("logo") << QStringLiteral(":/Icons/TarsicLogo.png");
        QTest::newRow("tool bar") << QStringLiteral(":/Icons/sendFrame.png");
        QTest::newRow("menu") << QStringLiteral(":/Icons/exit.png");
    }
    void drawsAsTheFileDoes()
    {
        QFETCH(QString, path);
        const QIcon lazy = resourceIcon(path);
        const QIcon plain(path);
        QVERIFY(!lazy.isNull());
        QCOMPARE(lazy.availableSizes(), plain.availableSizes());
        for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected}) {
            for (const int side : {16, 24, 32, 64, 96}) {
                const QSize size(side, side);
                QCOMPARE(lazy.actualSize(size, mode), plain.actualSize(size, mode));
                QCOMPARE(lazy.pixmap(size, mode).toImage(), plain.pixmap(size, mode).toImage());
                QCOMPARE(lazy.pixmap(size, 2.0, mode).toImage(), plain.pixmap(size, 2.0, mode).toImage());
            }
        }
        // Copies share the one reading.
        const QIcon copy = lazy;
        QCOMPARE(copy.pixmap(24).toImage(), plain.pixmap(24).toImage());
    }

    void missingResourceIsNull()
    {
        const QIcon icon = resourceIcon(QStringLiteral(":/Icons/notThere.png"));
        QVERIFY(icon.isNull());
        QVERIFY(icon.pixmap(24).isNull());
        QVERIFY(icon.isNull());
    }
};

QTEST_MAIN(ResourceIconTest)
#include "tst_resourceicon.moc"
