// The window from the keyboard and a screen reader: radio groups keep one button ticked under
// every key, the tab captions fit whatever the style and font, the menus' accelerators and the
// usual shortcuts work, and every control a person can reach has a name to be read out.
#include "support/harness.h"
#include "window/pages/info_page.h"
#include "window/pages/dmflags_page.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QMenuBar>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleFactory>
#include <QTabBar>
#include <QToolButton>
#include <QtTest>

class KeyboardAccessTest : public QObject
{
    Q_OBJECT
private slots:
    void radioGroupsKeepOneTicked_data();
    void radioGroupsKeepOneTicked();
    void tabCaptionsFit_data();
    void tabCaptionsFit();
    void menuAccelerators();
    void shortcuts();
    void everyReachableControlHasAName();
};

namespace {

void showActive(TForm_Zov &form)
{
    form.show();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
}

void showTab(TForm_Zov &form, int tab)
{
    form.TabControl->setTabIndex(tab);
    form.TabControlChange();
}

// A desktop style that pads its tabs more than Fusion does, as themes of the desktop's own
// settings tools do.
class RoomyTabs : public QProxyStyle
{
public:
    RoomyTabs() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override
    {
        const QSize s = QProxyStyle::sizeFromContents(type, option, size, widget);
        return type == CT_TabBarTab ? s + QSize(16, 6) : s;
    }
};

} // namespace

void KeyboardAccessTest::radioGroupsKeepOneTicked_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QStringList>("group");
    QTest::newRow("lightmap") << 0 << QStringList{"lightmap_mono", "lightmap_color", "lightmap_1"};
    QTest::newRow("sample size") << 1 << QStringList{"sound_8bit", "sound_16bit"};
    QTest::newRow("sample rate") << 1 << QStringList{"sound_11kHz", "sound_22kHz"};
    QTest::newRow("skill") << 4 << QStringList{"skill_easy", "skill_normal", "skill_hard"};
}

// Each button of a group ticked and focused, then each key and a click on it: exactly one of
// the group stays ticked, and the other groups on the page keep theirs.
void KeyboardAccessTest::radioGroupsKeepOneTicked()
{
    QFETCH(int, tab);
    QFETCH(QStringList, group);
    testing::StartFolder start;
    testing::Seams seams;
    auto form = testing::makeForm();
    showActive(*form);
    showTab(*form, tab);
    QList<TRadioButton *> all = form->findChildren<TRadioButton *>();
    QList<TRadioButton *> buttons;
    for (const QString &name : group)
        buttons << form->findChild<TRadioButton *>(name);
    auto ticked = [](const QList<TRadioButton *> &list, QWidget *parent) {
        int n = 0;
        for (TRadioButton *b : list)
            n += (!parent || b->parentWidget() == parent) && b->isChecked();
        return n;
    };
    const Qt::Key keys[] = {Qt::Key_Space, Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right};
    for (TRadioButton *start : buttons) {
        for (const Qt::Key key : keys) {
            start->setState(true);
            start->setFocus();
            QTRY_VERIFY(start->hasFocus());
            QTest::keyClick(QApplication::focusWidget(), key);
            QVERIFY2(ticked(buttons, nullptr) == 1,
                     qPrintable(start->objectName() + QStringLiteral(" key ") + QString::number(key)));
            for (TRadioButton *b : all)
                QVERIFY2(ticked(all, b->parentWidget()) == 1, qPrintable(b->objectName()));
        }
        start->setState(true);
        QTest::mouseClick(start, Qt::LeftButton, {}, QPoint(6, start->height() / 2));
        QVERIFY(start->isChecked());
        QCOMPARE(ticked(buttons, nullptr), 1);
    }
}

void KeyboardAccessTest::tabCaptionsFit_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<int>("points");
    for (const char *style : {"Fusion", "Windows", "roomy"})
        for (int points : {8, 12})
            QTest::addRow("%s %d pt", style, points) << QString::fromLatin1(style) << points;
}

void KeyboardAccessTest::tabCaptionsFit()
{
    QFETCH(QString, style);
    QFETCH(int, points);
    const QString before = QApplication::style()->name();
    const auto restore = qScopeGuard([&] { QApplication::setStyle(before); });
    if (style == QLatin1String("roomy"))
        QApplication::setStyle(new RoomyTabs);
    else
        QVERIFY(QApplication::setStyle(style));
    testing::StartFolder start;
    testing::Seams seams;
    auto form = testing::makeForm();
    QFont font = form->font();
    font.setPointSize(points);
    form->setFont(font);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));

    QTabBar *bar = form->TabControl->tabBar();
    QCOMPARE(bar->count(), 6);
    const QFontMetrics metrics(bar->font());
    for (int i = 0; i < bar->count(); ++i) {
        const QRect tab = bar->tabRect(i).translated(bar->pos());
        const QString caption = bar->tabText(i);
        QVERIFY2(metrics.horizontalAdvance(caption) + 8 <= tab.width(), qPrintable(caption));
        QVERIFY2(tab.left() >= 0 && tab.right() < form->TabControl->width(), qPrintable(caption));
        // The caption, centred in its tab, clears the top of the pages below the strip.
        QVERIFY2(tab.center().y() + (metrics.height() + 1) / 2 <= form->openglPage->y(), qPrintable(caption));
    }
    QVERIFY(bar->font().pointSizeF() <= points);
}

// Every menu and every item has one accelerator, no two alike in a menu; Alt and the letter
// opens the menu.
void KeyboardAccessTest::menuAccelerators()
{
    testing::StartFolder start;
    testing::Seams seams;
    auto form = testing::makeForm();
    showActive(*form);
    QList<QList<QAction *>> menus{form->menuBar()->actions()};
    for (QMenu *menu : form->menuBar()->findChildren<QMenu *>())
        menus << menu->actions();
    for (const QList<QAction *> &actions : menus) {
        QStringList letters;
        for (QAction *a : actions) {
            if (a->isSeparator() || a->actionGroup())
                continue;
            const QKeySequence key = QKeySequence::mnemonic(a->text());
            QVERIFY2(!key.isEmpty(), qPrintable(a->text()));
            QVERIFY2(!letters.contains(key.toString()), qPrintable(a->text()));
            letters << key.toString();
        }
    }
    QCOMPARE(form->Menu_File->title(), QStringLiteral("&File"));
    QCOMPARE(form->Menu_File_Saveas->text(), QStringLiteral("Save &as..."));
    QTest::keyClick(form.get(), Qt::Key_F, Qt::AltModifier);
    QTRY_VERIFY(form->Menu_File->isVisible());
    form->Menu_File->close();
}

void KeyboardAccessTest::shortcuts()
{
    testing::LocatedGame game;
    TForm_Zov &form = *game.form;
    showActive(form);
    const QString settings = game.start.file(QStringLiteral("crvx.ini"));

    QVERIFY(QFile::remove(settings));
    QTest::keyClick(&form, Qt::Key_S, Qt::ControlModifier);
    QVERIFY(QFile::exists(settings));

    const size_t dialogs = game.seams.dialogs.size();
    QTest::keyClick(&form, Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(game.seams.dialogs.size(), dialogs + 1);
    QVERIFY(!game.seams.dialogs.back().save);

    testing::writeFile(game.baseq2(QStringLiteral("maps/new.bsp")), "x");
    QTest::keyClick(&form, Qt::Key_F5);
    QCOMPARE(form.gamePage->map_FileListBox->items(), QStringList{"new.bsp"});

    // Next and previous page, round the ends, each shown as a click on the tab shows it.
    showTab(form, 0);
    const std::pair<Qt::Key, Qt::KeyboardModifiers> moves[] = {
        {Qt::Key_Tab, Qt::ControlModifier},       {Qt::Key_PageDown, Qt::ControlModifier},
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier},
        {Qt::Key_PageUp, Qt::ControlModifier},    {Qt::Key_PageUp, Qt::ControlModifier},
    };
    const int expected[] = {1, 2, 1, 0, 5};
    for (size_t i = 0; i < std::size(moves); ++i) {
        QTest::keyClick(QApplication::focusWidget(), moves[i].first, moves[i].second);
        QCOMPARE(form.TabControl->tabIndex(), expected[i]);
        QWidget *pages[] = {form.openglPage, form.soundPage, form.gunPage,
                            form.gamePage,  form.dmflagsPage,     form.infoPage};
        QVERIFY(pages[expected[i]]->isVisible());
    }
}

// What a screen reader would say for each control: a control that takes the focus or a click
// (the steppers' arrows and the pictures that act too) has a name. The parts Qt builds inside
// a combo box, a spin box, a list or the menu bar (a field, a viewport, scroll bars, the
// overflow button) speak for the whole.
void KeyboardAccessTest::everyReachableControlHasAName()
{
    testing::StartFolder start;
    testing::Seams seams;
    auto form = testing::makeForm();
    showActive(*form);
    auto partOfAnother = [](QWidget *w) {
        QWidget *p = w->parentWidget();
        return qobject_cast<QComboBox *>(p) || qobject_cast<QAbstractSpinBox *>(p) || qobject_cast<QMenuBar *>(p) ||
               (p && qobject_cast<QAbstractScrollArea *>(p->parentWidget()) &&
                !qobject_cast<QAbstractScrollArea *>(w));
    };
    QStringList nameless;
    int walked = 0;
    for (QWidget *w : form->findChildren<QWidget *>()) {
        const auto *picture = qobject_cast<TPicture *>(w);
        const bool reachable = (w->focusPolicy() & Qt::TabFocus) || (w->focusPolicy() & Qt::ClickFocus) ||
                               qobject_cast<QAbstractButton *>(w) || (picture && picture->OnClick);
        // A combo box's drop-down list is a window of its own that the combo box opens.
        if (!reachable || partOfAnother(w) || w->window() != form.get())
            continue;
        ++walked;
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
        if (!iface || iface->text(QAccessible::Name).trimmed().isEmpty())
            nameless << QStringLiteral("%1 (%2) in %3")
                            .arg(w->objectName(), QLatin1String(w->metaObject()->className()),
                                 w->parentWidget()->objectName());
    }
    QVERIFY(walked > 0);
    QVERIFY2(nameless.isEmpty(), qPrintable(nameless.join(QLatin1Char('\n'))));

    auto nameOf = [](QWidget *w) { return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name); };
    QCOMPARE(nameOf(form->openglPage->mipmap_pl_updown->findChild<QToolButton *>(QStringLiteral("up"))),
             QStringLiteral("Player mipmap level, up"));
    QCOMPARE(nameOf(form->openglPage->mipmap_pl_updown), QStringLiteral("Player mipmap level"));
    QCOMPARE(nameOf(form->soundPage->sound_8bit), QStringLiteral("8 bit"));
}

QTEST_MAIN(KeyboardAccessTest)
#include "test_keyboard_access.moc"
