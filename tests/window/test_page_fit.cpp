// The pages laid out by Qt layouts grow with the font and the screen's scale and cut no text;
// the window fits a 1366x768 screen at the default font. A scale other than 1 runs this same
// program again with QT_SCALE_FACTOR set, since Qt takes the scale once, at start.
#include "support/harness.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QtTest>
#include <memory>

class PageFitTest : public QObject
{
    Q_OBJECT
private slots:
    void pagesCutNoText_data();
    void pagesCutNoText();
    void windowFitsTheScreenAtTheDefault();
};

namespace {

const bool InChild = qEnvironmentVariableIsSet("CORVANE_FIT_SCALE");

std::unique_ptr<QWidget> makePage(const QString &name)
{
    if (name == QLatin1String("OpenGL"))
        return std::make_unique<corvane::ui::OpenGLPage>();
    if (name == QLatin1String("Gun"))
        return std::make_unique<corvane::ui::GunPage>();
    if (name == QLatin1String("Game, map, demo"))
        return std::make_unique<corvane::ui::GamePage>();
    return std::make_unique<corvane::ui::SoundMousePage>();
}

// Every caption of the page that its widget does not show whole.
QStringList cut(QWidget *page)
{
    QStringList out;
    for (QWidget *w : page->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(page))
            continue;
        QString text;
        if (auto *l = qobject_cast<QLabel *>(w))
            text = l->text();
        else if (auto *b = qobject_cast<QAbstractButton *>(w))
            text = b->text();
        if (text.isEmpty())
            continue;
        if (w->width() < w->sizeHint().width() || w->height() < w->fontMetrics().height())
            out << QStringLiteral("%1 (%2x%3, needs %4x%5)")
                       .arg(text)
                       .arg(w->width())
                       .arg(w->height())
                       .arg(w->sizeHint().width())
                       .arg(w->fontMetrics().height());
    }
    return out;
}

} // namespace

void PageFitTest::pagesCutNoText_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<int>("points");
    QTest::addColumn<double>("scale");
    const double scales[] = {1.0, 1.25, 1.5, 2.0};
    for (const char *page : {"OpenGL", "Gun", "Sound, mouse", "Game, map, demo"})
        for (int points : {8, 10, 12, 14})
            for (double scale : scales) {
                if (InChild && scale != 1.0)
                    continue;
                QTest::addRow("%s %dpt x%.2f", page, points, scale)
                    << QString::fromLatin1(page) << points << scale;
            }
}

void PageFitTest::pagesCutNoText()
{
    QFETCH(QString, page);
    QFETCH(int, points);
    QFETCH(double, scale);
    if (scale != 1.0) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(scale));
        env.insert(QStringLiteral("CORVANE_FIT_SCALE"), QString::number(scale));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("pagesCutNoText:%1 %2pt x1.00").arg(page).arg(points)});
        QVERIFY(child.waitForFinished(60000));
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 child.readAllStandardOutput().constData());
        return;
    }
    if (InChild)
        QCOMPARE(qApp->primaryScreen()->devicePixelRatio(), qEnvironmentVariable("CORVANE_FIT_SCALE").toDouble());

    auto w = makePage(page);
    QFont font(QStringLiteral("Sans Serif"));
    font.setPointSize(points);
    w->setFont(font);
    // The page at the least size its layout allows, where text is the first to be cut.
    w->resize(w->minimumSizeHint());
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QCoreApplication::processEvents();
    const QStringList problems = cut(w.get());
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
    // At the window's own font the page fits the place the tab strip gives it.
    if (points == 8) {
        QVERIFY2(w->minimumSizeHint().width() <= 441 && w->minimumSizeHint().height() <= 409,
                 qPrintable(QStringLiteral("%1x%2").arg(w->minimumSizeHint().width()).arg(w->minimumSizeHint().height())));
    }
}

void PageFitTest::windowFitsTheScreenAtTheDefault()
{
    testing::StartFolder start;
    testing::Seams seams;
    auto form = testing::makeForm();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    const QSize size = form->frameGeometry().size();
    QVERIFY2(size.width() <= 1366 && size.height() <= 768,
             qPrintable(QStringLiteral("%1x%2").arg(size.width()).arg(size.height())));
}

QTEST_MAIN(PageFitTest)
#include "test_page_fit.moc"
