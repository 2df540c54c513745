// Icons made on first use: nothing is made while the icon is only held or measured, the first
// drawing makes it once for every copy, and what is drawn is the made icon.
#include "window/lazy_icon.h"

#include <QPainter>
#include <QtTest>

class LazyIconTest : public QObject
{
    Q_OBJECT
private slots:
    void madeOnceOnFirstDrawing();
};

void LazyIconTest::madeOnceOnFirstDrawing()
{
    int made = 0;
    const QIcon icon = corvane::ui::lazyIcon([&made] {
        ++made;
        QPixmap red(16, 16);
        red.fill(Qt::red);
        return QIcon(red);
    });
    const QIcon copy = icon;
    QVERIFY(!icon.isNull());
    QCOMPARE(icon.actualSize(QSize(16, 16)), QSize(16, 16));
    QCOMPARE(made, 0);

    QImage canvas(16, 16, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        copy.paint(&painter, canvas.rect());
    }
    QCOMPARE(made, 1);
    QCOMPARE(canvas.pixelColor(8, 8), QColor(Qt::red));
    QCOMPARE(icon.pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::red));
    QCOMPARE(icon.availableSizes(), QList<QSize>{QSize(16, 16)});
    QCOMPARE(made, 1);
}

QTEST_MAIN(LazyIconTest)
#include "test_lazy_icon.moc"
