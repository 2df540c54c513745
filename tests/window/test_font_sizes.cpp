// The window at larger faces: the shell and the pages laid out in rows and columns grow with
// the font and cut no caption; at the default face the window fits a 1366x768 screen.
#include "support/harness.h"
#include "window/pages/dmflags_page.h"
#include "window/pages/info_page.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QtTest>

class FontSizesTest : public QObject
{
    Q_OBJECT
private slots:
    void nothingIsCut_data();
    void nothingIsCut();
    // Shows the real window at several font sizes and reports each visible caption its control
    // cannot hold, then checks the default window's size and how it grows.
    void fitsTheScreenAndResizes();
};

namespace {

// What of a caption does not fit its control, or an empty text when all of it does.
QString cut(QWidget *w)
{
    // The widget's own metrics, so the point size set on the form reaches every child that
    // inherits its font.
    const QFontMetrics fm = w->fontMetrics();
    if (auto *l = qobject_cast<QLabel *>(w)) {
        // A label counts as cut when its text is wider than its contents rectangle or one line of
        // the font is taller than the label; an empty label never does.
        if (!l->text().isEmpty()
            && (fm.horizontalAdvance(l->text()) > l->contentsRect().width() || fm.height() > l->height()))
            return l->text();
    } else if (auto *b = qobject_cast<QAbstractButton *>(w)) {
        if (b->text().isEmpty())
            return {};
        // Push buttons get their width less a fixed 6 pixels; check boxes and radio buttons use
        // the style's contents rectangle instead, since their indicator takes part of the width.
        int room = b->width() - 6;
        if (w->inherits("QCheckBox") || w->inherits("QRadioButton")) {
            QStyleOptionButton opt;
            opt.initFrom(b);
            opt.text = b->text();
            room = b->style()
                       ->subElementRect(w->inherits("QRadioButton") ? QStyle::SE_RadioButtonContents
                                                                    : QStyle::SE_CheckBoxContents,
                                        &opt, b)
                       .width();
        }
        if (fm.horizontalAdvance(b->text()) > room || fm.height() > b->height())
            return b->text();
    } else if (auto *g = qobject_cast<QGroupBox *>(w)) {
        // The title needs 16 pixels beyond its text to count as fitting.
        if (!g->title().isEmpty() && fm.horizontalAdvance(g->title()) + 16 > g->width())
            return g->title();
    } else if (auto *bar = qobject_cast<QTabBar *>(w)) {
        // Each tab must hold its text plus 8 pixels, and its right edge, mapped into the window,
        // must fall inside the window's width, so a tab pushed past the edge is reported too.
        for (int i = 0; i < bar->count(); ++i)
            if (fm.horizontalAdvance(bar->tabText(i)) + 8 > bar->tabRect(i).width()
                || bar->mapTo(bar->window(), bar->tabRect(i).topRight()).x() >= bar->window()->width())
                return bar->tabText(i);
    }
    return {};
}

} // namespace

void FontSizesTest::nothingIsCut_data()
{
    QTest::addColumn<int>("points");
    for (int points : {8, 10, 12, 14})
        QTest::addRow("%d pt", points) << points;
}

void FontSizesTest::nothingIsCut()
{
    QFETCH(int, points);
    testing::StartFolder start;
    testing::Seams seams;
    auto form = testing::makeForm();
    QFont font = form->font();
    font.setPointSize(points);
    form->setFont(font);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));

    QStringList problems;
    const QList<QWidget *> shell{form->TabControl->tabBar(), form->Save_q2config_cfg, form->Frame_more};
    // Tabs 4 and 5 hold the dmflags and info pages; the change handler is called by hand after the
    // index is set, and pending events run so the layout settles before anything is measured.
    for (int tab : {4, 5}) {
        form->TabControl->setTabIndex(tab);
        form->TabControlChange();
        QCoreApplication::processEvents();
        QList<QWidget *> seen = shell;
        QWidget *page = tab == 4 ? static_cast<QWidget *>(form->dmflagsPage) : form->infoPage;
        seen << page << page->findChildren<QWidget *>();
        for (QWidget *parent : shell)
            seen << parent->findChildren<QWidget *>();
        // Only visible widgets are measured.
        for (QWidget *w : seen)
            if (w->isVisible())
                if (const QString text = cut(w); !text.isEmpty())
                    problems << QStringLiteral("%1: \"%2\" in %3x%4").arg(w->objectName(), text).arg(w->width()).arg(w->height());
    }
    // The shell is measured on both tabs, so a shell widget cut on both would otherwise be listed
    // twice.
    problems.removeDuplicates();
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

void FontSizesTest::fitsTheScreenAndResizes()
{
    testing::StartFolder start;
    testing::Seams seams;
    auto form = testing::makeForm();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QVERIFY(form->frameGeometry().width() <= 1366);
    QVERIFY(form->frameGeometry().height() <= 768);
    QVERIFY(form->minimumWidth() < form->maximumWidth());
    QVERIFY(form->minimumHeight() < form->maximumHeight());
    const QSize before = form->size();
    // QTRY_COMPARE polls, as the new size may take effect only after events are processed.
    form->resize(before + QSize(120, 80));
    QTRY_COMPARE(form->size(), before + QSize(120, 80));
    // The page area takes the room; the main button and the strip stay at the bottom.
    QCOMPARE(form->Frame_more->geometry().bottom(), form->centralWidget()->height() - 1);
    QVERIFY(form->dmflagsPage->width() > 441 || form->openglPage->width() > 441);
}

QTEST_MAIN(FontSizesTest)
#include "test_font_sizes.moc"
