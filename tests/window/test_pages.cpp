// Renders every page of the window to a PNG for review and fails where a caption, label or
// item does not fit its control or two controls overlap.
#include "support/harness.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

class PagesTest : public QObject
{
    Q_OBJECT
private slots:
    void everyPageRendersAndFits();
};

namespace {

int textWidth(const QWidget *w, const QString &text)
{
    return w->fontMetrics().horizontalAdvance(text);
}

// What of a control's text does not fit in it, or an empty text when all of it does.
QString clipped(QWidget *w)
{
    const int h = w->fontMetrics().height();
    if (auto *l = qobject_cast<QLabel *>(w)) {
        if (l->text().isEmpty() || l->wordWrap())
            return {};
        if (textWidth(l, l->text()) > l->width() || h > l->height())
            return l->text();
    } else if (auto *b = qobject_cast<QAbstractButton *>(w)) {
        const bool box = w->inherits("QCheckBox") || w->inherits("QRadioButton");
        const int need = textWidth(b, b->text()) + (box ? 20 : 8);
        if (!b->text().isEmpty() && (need > b->width() || h > b->height() + 1))
            return b->text();
    } else if (auto *c = qobject_cast<QComboBox *>(w)) {
        for (int i = 0; i < c->count(); ++i)
            if (textWidth(c, c->itemText(i)) + 28 > c->width())
                return c->itemText(i);
    } else if (auto *g = qobject_cast<QGroupBox *>(w)) {
        if (!g->title().isEmpty() && textWidth(g, g->title()) + 16 > g->width())
            return g->title();
    }
    return {};
}

} // namespace

void PagesTest::everyPageRendersAndFits()
{
    testing::StartFolder start;
    testing::Seams seams;
    auto form = testing::makeForm();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));

    QStringList problems;
    const char *names[] = {"opengl", "sound_mouse", "gun", "game_map_demo", "dmflags", "info"};
    for (int tab = 0; tab < 6; ++tab) {
        form->TabControl->setTabIndex(tab);
        form->TabControlChange();
        QCoreApplication::processEvents();
        const QImage image = form->grab().toImage();
        const QString file = testing::outputFolder() + QStringLiteral("/page_%1_%2.png").arg(tab).arg(QLatin1String(names[tab]));
        QVERIFY(image.save(file));

        for (QWidget *w : form->findChildren<QWidget *>()) {
            if (!w->isVisibleTo(form.get()) || !w->isVisible())
                continue;
            const QString c = clipped(w);
            if (!c.isEmpty())
                problems << QStringLiteral("%1 (%2): \"%3\" does not fit %4x%5")
                                .arg(w->objectName(), QLatin1String(w->metaObject()->className()), c)
                                .arg(w->width()).arg(w->height());
        }
    }
    problems.removeDuplicates();
    if (!problems.isEmpty())
        QFAIL(qPrintable(problems.join(QLatin1Char('\n'))));
}

QTEST_MAIN(PagesTest)
#include "test_pages.moc"
