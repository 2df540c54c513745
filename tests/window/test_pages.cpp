// Renders every page of the window, with the bottom strip, to PNGs for review, under a light
// and a dark desktop palette, and fails where a text does not fit its control or two controls
// overlap.
#include "support/harness.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QtTest>

// Two checks run against the real window: one renders all six pages under a light and a dark
// palette and collects every clipped caption and overlap, the other switches the application
// palette and watches chosen text colours follow it.
class PagesTest : public QObject
{
    Q_OBJECT
private slots:
    void everyPageRendersAndFits_data();
    void everyPageRendersAndFits();
    void textColoursFollowTheDesktop();
};

namespace {

// Dark palette used by both tests; its text colour 0xee has a lightness near 238, well above the
// 150 that the colour test asks of lightened texts.
QPalette darkPalette()
{
    QPalette p;
    const QColor window(0x35, 0x35, 0x35), base(0x2a, 0x2a, 0x2a), text(0xee, 0xee, 0xee);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, QColor(0x42, 0x42, 0x42));
    p.setColor(QPalette::ToolTipBase, window);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, QColor(0x90, 0x90, 0x90));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::red);
    p.setColor(QPalette::Light, QColor(0x50, 0x50, 0x50));
    p.setColor(QPalette::Midlight, QColor(0x45, 0x45, 0x45));
    p.setColor(QPalette::Mid, QColor(0x2a, 0x2a, 0x2a));
    p.setColor(QPalette::Dark, QColor(0x20, 0x20, 0x20));
    p.setColor(QPalette::Shadow, QColor(0x14, 0x14, 0x14));
    p.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(0x2a, 0x82, 0xda));
    // Disabled text in all three text roles becomes a middle grey, distinct from both the dark
    // backgrounds and the enabled text.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, QColor(0x7f, 0x7f, 0x7f));
    return p;
}

int textWidth(const QWidget *w, const QString &text)
{
    return w->fontMetrics().horizontalAdvance(text);
}

// The room a check box or radio button leaves for its caption.
int captionRoom(QAbstractButton *b)
{
    // The style's contents rectangle for the button leaves out the indicator, so the width
    // returned is what remains for the caption beside the box or circle.
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = b->text();
    const bool radio = b->inherits("QRadioButton");
    return b->style()
        ->subElementRect(radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &opt, b)
        .width();
}

// What of a control's text does not fit in it, or an empty text when all of it does.
QString clipped(QWidget *w)
{
    const int h = w->fontMetrics().height();
    if (auto *l = qobject_cast<QLabel *>(w)) {
        // Wrapped labels are skipped because their text may span several lines, so a one-line
        // width would report them as cut when they are not.
        if (l->text().isEmpty() || l->wordWrap())
            return {};
        if (textWidth(l, l->text()) > l->contentsRect().width() || h > l->height())
            return l->text();
    } else if (auto *b = qobject_cast<QAbstractButton *>(w)) {
        if (b->text().isEmpty())
            return {};
        const bool box = w->inherits("QCheckBox") || w->inherits("QRadioButton");
        // Push buttons get 6 pixels less than their width for the frame: a 100 pixel button with a
        // 95 pixel caption leaves room 94 and is reported.
        const int room = box ? captionRoom(b) : b->width() - 6;
        if (textWidth(b, b->text()) > room || h > b->height())
            return b->text();
    } else if (auto *c = qobject_cast<QComboBox *>(w)) {
        // Every item is measured, not just the current one, since any of them can be chosen; an
        // editable combo is measured by its line edit less 4, another by its width less 28 for the
        // arrow and frame.
        const int room = c->lineEdit() ? c->lineEdit()->width() - 4 : c->width() - 28;
        for (int i = 0; i < c->count(); ++i)
            if (textWidth(c, c->itemText(i)) > room)
                return c->itemText(i);
    } else if (auto *g = qobject_cast<QGroupBox *>(w)) {
        // A group title needs 16 pixels beyond its text for the frame corners around it.
        if (!g->title().isEmpty() && textWidth(g, g->title()) + 16 > g->width())
            return g->title();
    } else if (auto *list = qobject_cast<QListWidget *>(w)) {
        const int room = list->viewport()->width() - 6;
        for (int i = 0; i < list->count(); ++i)
            if (textWidth(list, list->item(i)->text()) > room)
                return list->item(i)->text();
    } else if (auto *bar = qobject_cast<QTabBar *>(w)) {
        // A tab is cut when its rectangle is under its text plus 8, or when its right edge lies
        // past the strip's parent, meaning it is pushed out of view.
        for (int i = 0; i < bar->count(); ++i)
            if (textWidth(bar, bar->tabText(i)) + 8 > bar->tabRect(i).width()
                || bar->tabRect(i).right() >= bar->parentWidget()->width())
                return bar->tabText(i);
    }
    return {};
}

// A check box that lies across a group box's top edge, where it stands for the caption.
bool onTopEdge(const QWidget *a, const QWidget *b)
{
    const auto *group = qobject_cast<const QGroupBox *>(a);
    if (!group || !b->inherits("QCheckBox"))
        return false;
    const QRect g = group->geometry(), c = b->geometry();
    // The box may start one pixel left of the group and must end inside it, and its vertical
    // centre must be within 10 pixels of the group's top edge.
    return c.left() >= g.left() - 1 && c.right() <= g.right() && qAbs(c.center().y() - g.top()) <= 10;
}

// Controls laid side by side that cover one another. Pictures in the gun view are layered
// on purpose; a strip of one pixel is where the given frame edges meet.
QStringList overlaps(QMainWindow *form)
{
    QStringList out;
    // Only direct children of the central widget, of each group box and of the tab control are
    // compared pairwise, so a widget is never compared with one inside another parent.
    QList<QWidget *> parents{form->centralWidget()};
    for (QGroupBox *g : form->centralWidget()->findChildren<QGroupBox *>())
        parents << g;
    parents << form->findChild<QWidget *>(QStringLiteral("TabControl"));
    for (QWidget *parent : parents) {
        QList<QWidget *> children;
        for (QObject *o : parent->children())
            if (auto *w = qobject_cast<QWidget *>(o); w && w->isVisible())
                children << w;
        for (int i = 0; i < children.size(); ++i)
            for (int j = i + 1; j < children.size(); ++j) {
                QWidget *a = children[i], *b = children[j];
                const QRect both = a->geometry() & b->geometry();
                // Intersections one pixel thick are frame edges meeting; onTopEdge is tried both
                // ways because the pair's order follows the children list.
                if (both.width() <= 1 || both.height() <= 1 || onTopEdge(a, b) || onTopEdge(b, a))
                    continue;
                // A control is named by its object name, else by a label's text, else by its
                // class.
                auto name = [](QWidget *w) {
                    if (!w->objectName().isEmpty())
                        return w->objectName();
                    if (auto *l = qobject_cast<QLabel *>(w))
                        return QStringLiteral("label \"%1\"").arg(l->text());
                    return QString::fromLatin1(w->metaObject()->className());
                };
                out << QStringLiteral("%1 overlaps %2").arg(name(a), name(b));
            }
    }
    return out;
}

} // namespace

void PagesTest::everyPageRendersAndFits_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void PagesTest::everyPageRendersAndFits()
{
    QFETCH(bool, dark);
    // The old palette is restored by a scope guard so that later tests get it back even when a
    // QVERIFY returns early.
    const QPalette before = QApplication::palette();
    QApplication::setPalette(dark ? darkPalette() : QApplication::style()->standardPalette());
    const auto restore = qScopeGuard([&] { QApplication::setPalette(before); });

    testing::StartFolder start;
    testing::Seams seams;
    auto form = testing::makeForm();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    // The strip's captions are in the window's face, a step smaller where the style's tabs
    // would not hold all six at the window's size.
    const QFont strip = form->TabControl->tabBar()->font();
    QCOMPARE(strip.family(), form->font().family());
    QVERIFY(strip.pointSizeF() <= form->font().pointSizeF() && strip.pointSizeF() >= form->font().pointSizeF() - 1);

    QStringList problems;
    const char *names[] = {"opengl", "sound_mouse", "gun", "game_map_demo", "dmflags", "info"};
    // The names array follows tab order, giving files such as page_0_opengl_dark.png in the output
    // folder.
    for (int tab = 0; tab < 6; ++tab) {
        form->TabControl->setTabIndex(tab);
        // The change handler is called directly after setting the index, and pending events are
        // then processed so the new page is laid out before it is grabbed and measured.
        form->TabControlChange();
        QCoreApplication::processEvents();
        const QImage image = form->grab().toImage();
        const QString file = testing::outputFolder()
                             + QStringLiteral("/page_%1_%2_%3.png")
                                   .arg(tab)
                                   .arg(QLatin1String(names[tab]), QLatin1String(dark ? "dark" : "light"));
        QVERIFY(image.save(file));

        for (QWidget *w : form->findChildren<QWidget *>()) {
            if (!w->isVisible())
                continue;
            const QString c = clipped(w);
            if (!c.isEmpty())
                problems << QStringLiteral("%1 (%2): \"%3\" does not fit %4x%5")
                                .arg(w->objectName(), QLatin1String(w->metaObject()->className()), c)
                                .arg(w->width())
                                .arg(w->height());
        }
        // Overlaps are gathered once per tab; controls outside the pages, such as the bottom
        // strip, repeat on every tab, hence the removal of duplicates below.
        problems += overlaps(form.get());
    }
    problems.removeDuplicates();
    // Failing only after the loop leaves all twelve images saved and every problem listed in one
    // message.
    if (!problems.isEmpty())
        QFAIL(qPrintable(problems.join(QLatin1Char('\n'))));
}

// A colour of the window's own that would vanish on a dark desktop turns lighter while the
// desktop is dark and comes back when it is light again; one on the silver page stays.
void PagesTest::textColoursFollowTheDesktop()
{
    const QPalette before = QApplication::palette();
    const auto restore = qScopeGuard([&] { QApplication::setPalette(before); });
    // The standard palette is set first so the label's colour starts from the light desktop, where
    // it must be exactly navy.
    QApplication::setPalette(QApplication::style()->standardPalette());
    testing::StartFolder start;
    testing::Seams seams;
    TForm_Zov form(false);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.build_pages();
    auto *label = form.findChild<QLabel *>(QStringLiteral("DF_NO_HEALTH_label"));
    QVERIFY(label);
    const QColor navy(0x00, 0x00, 0x80), olive(0x80, 0x80, 0x00);
    QCOMPARE(label->palette().color(QPalette::WindowText), navy);

    QApplication::setPalette(darkPalette());
    // QTRY_VERIFY waits because the palette change reaches the label through events rather than at
    // once.
    QTRY_VERIFY(label->palette().color(QPalette::WindowText).lightness() > 150);
    const QColor onDark = label->palette().color(QPalette::WindowText);
    // The lightened colour keeps a blue cast, so it is still recognisably the navy text.
    QVERIFY(onDark.blue() > onDark.red());
    QVERIFY(form.Save_q2config_cfg->palette().color(QPalette::ButtonText).lightness() > 150);
    // Colours on the OpenGL page, which paints its own silver background, are left as they were:
    // olive, silver and black.
    QCOMPARE(form.openglPage->gl_lightmap->palette().color(QPalette::WindowText), olive);
    QCOMPARE(form.openglPage->palette().color(QPalette::Window), QColor(0xC0, 0xC0, 0xC0));
    QCOMPARE(form.openglPage->intensity_txt->palette().color(QPalette::WindowText), QColor(Qt::black));

    QApplication::setPalette(QApplication::style()->standardPalette());
    // On the light desktop again the label returns to exactly navy, not to a near colour.
    QTRY_COMPARE(label->palette().color(QPalette::WindowText), navy);
}

QTEST_MAIN(PagesTest)
#include "test_pages.moc"
