/*
 * Builds the Gun tab with hand and crosshair lists above a fixed white view. The view stacks
 * pictures of a corridor, two guns, three crosshairs and a status strip, with track bar gun_z
 * beside it and gun_x and gun_y below. The lists and bars drive the pictures: hand_weapon picks
 * the gun, crosshair_weapon picks the crosshair, and gun_zChange and gun_xChange shift both guns
 * Step pixels per bar step from their home places. load applies stored choices, then updates the
 * pictures itself and places the guns from stored coordinates. The cl_gun box is placed by hand
 * over the group box's corner, on construction and on font or style changes.
 */
#include "window/pages/gun_page.h"

#include "window/pages/page_kit.h"
#include "window/pictures.h"
#include "window/settings_binding.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>

namespace corvane::ui {

using page_kit::caption;
using page_kit::named;

namespace {

// The pictures' home places in the view, and how far one step of a track bar moves them.
constexpr int RightGunLeft = 136, LeftGunLeft = -36, GunTop = 112, Step = 10;

// Pictures are placed by absolute geometry inside the view, not by a layout, so they overlap as
// layers.
TPicture *picture(const char *name, QWidget *parent, int x, int y, int w, int h)
{
    auto *p = named(new TPicture(1, parent), name);
    p->setGeometry(x, y, w, h);
    return p;
}

// Pictures keep to a plane the window can hold whatever a hand-edited file says.
int place(int stored)
{
    // Clamps to the 16-bit signed range, so a stored 100000 becomes 32767 and -40000 becomes
    // -32768.
    return std::clamp(stored, -32768, 32767);
}

} // namespace

GunPage::GunPage(QWidget *parent) : QGroupBox(QStringLiteral("Gun"), parent)
{
    setObjectName(QStringLiteral("Frame_gun"));

    cl_gun = named(new TCheckBox(QStringLiteral("Gun"), this), "cl_gun");
    // Starts checked, so the five controls it governs start enabled.
    cl_gun->setChecked(true);
    cl_gun->setAutoFillBackground(true);
    page_kit::setTextColor(cl_gun, QColor(0xFF, 0x00, 0x00));

    // Hand and crosshair side by side above the view.
    hand = named(new TComboBox(this), "hand");
    crosshair = named(new TComboBox(this), "crosshair");
    auto *lists = new QHBoxLayout;
    lists->setSpacing(20);
    // The stretches 180 and 193 share the row's width between the two columns in that ratio.
    for (auto [text, combo, stretch] :
         {std::tuple{"Hand", hand, 180}, std::tuple{"Crosshair", crosshair, 193}}) {
        auto *column = new QVBoxLayout;
        column->setSpacing(0);
        QLabel *above = caption(QString::fromLatin1(text), this);
        page_kit::atLeast(above, 0, 14);
        column->addWidget(above);
        combo->setMinimumHeight(22);
        column->addWidget(combo);
        lists->addLayout(column, stretch);
    }

    // The view: the corridor, the two guns, the three crosshairs and the status strip.
    frame_gun_img = named(new QWidget(this), "frame_gun_img");
    // Same size as the corridor picture, which fills it at (0,0).
    frame_gun_img->setFixedSize(241, 217);
    frame_gun_img->setAutoFillBackground(true);
    {
        // A fixed white-and-black palette, so the view does not follow the window's colours.
        QPalette pal = frame_gun_img->palette();
        pal.setColor(QPalette::Window, Qt::white);
        pal.setColor(QPalette::WindowText, Qt::black);
        pal.setColor(QPalette::Text, Qt::black);
        pal.setColor(QPalette::Base, Qt::white);
        frame_gun_img->setPalette(pal);
    }
    // Creation order is stacking order: the corridor lies under the guns, and they lie under the
    // crosshairs and the status strip.
    GIFImage1 = picture("GIFImage1", frame_gun_img, 0, 0, 241, 217);
    // The right gun starts at x 136 with width 140, so its last 35 pixels fall outside the
    // 241-wide view and are clipped.
    gun_img_right = picture("gun_img_right", frame_gun_img, RightGunLeft, GunTop, 140, 115);
    gun_img_left = picture("gun_img_left", frame_gun_img, LeftGunLeft, GunTop, 140, 114);
    gun_img_left->hide();
    // The cross and the angle (8x8 at 117,105) and the dot (2x2 at 120,108) all centre on the same
    // point, (121,109).
    cross_img_cr = picture("cross_img_cr", frame_gun_img, 117, 105, 8, 8);
    cross_img_d = picture("cross_img_d", frame_gun_img, 120, 108, 2, 2);
    cross_img_a = picture("cross_img_a", frame_gun_img, 117, 105, 8, 8);
    // Only the X crosshair shows at first, matching index 1, which fill_lists selects.
    cross_img_d->hide();
    cross_img_a->hide();
    GIFImage2 = picture("GIFImage2", frame_gun_img, 61, 194, 119, 23);
    namespace pic = corvane::pictures;
    GIFImage1->setDrawer(pic::gun_view);
    gun_img_right->setDrawer(pic::gun_right);
    gun_img_left->setDrawer(pic::gun_left);
    cross_img_cr->setDrawer(pic::crosshair_x);
    cross_img_d->setDrawer(pic::crosshair_dot);
    cross_img_a->setDrawer(pic::crosshair_angle);
    GIFImage2->setDrawer(pic::status_strip);

    gun_z = named(new TTrackBar(Qt::Vertical, -10, 10, this), "gun_z");
    gun_z->setFixedWidth(30);
    // Drawn with its minimum at the top, as the pictures rise with a lower value; the arrow
    // keys and the wheel then move the thumb the way it is drawn.
    gun_z->setInvertedAppearance(true);
    gun_z->setInvertedControls(true);
    gun_x = named(new TTrackBar(Qt::Horizontal, -10, 10, this), "gun_x");
    gun_y = named(new TTrackBar(Qt::Horizontal, -10, 10, this), "gun_y");
    for (TTrackBar *bar : {gun_x, gun_y})
        bar->setFixedHeight(26);

    // The view with its track bars: gun_z on its right, gun_x and gun_y below, their captions
    // on the left; empty rows and columns are the gaps between them.
    auto *view = new QGridLayout;
    view->setSpacing(0);
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    QLabel *up = caption(QStringLiteral("gun_z"), this);
    page_kit::atLeast(up, 0, 14);
    // Columns 2 and 4 hold the view and gun_z, and column 0 holds the captions. Rows 1, 3 and 5
    // and columns 1 and 3 are empty gaps of fixed minimum size.
    view->addWidget(up, 0, 4, Qt::AlignLeft | Qt::AlignBottom);
    view->setRowMinimumHeight(1, 2);
    view->addWidget(frame_gun_img, 2, 2);
    view->addWidget(gun_z, 2, 4, Qt::AlignLeft);
    view->setRowMinimumHeight(3, 5);
    view->addWidget(caption(QStringLiteral("gun_x"), this, right), 4, 0);
    view->addWidget(gun_x, 4, 2);
    view->setRowMinimumHeight(5, 8);
    view->addWidget(caption(QStringLiteral("Back"), this, right), 6, 0);
    view->addWidget(gun_y, 6, 2);
    view->addWidget(caption(QStringLiteral("Forward"), this), 6, 4);
    view->setColumnMinimumWidth(0, 50);
    view->setColumnMinimumWidth(1, 6);
    view->setColumnMinimumWidth(3, 5);
    view->setColumnMinimumWidth(4, 60);
    auto *centred = new QHBoxLayout;
    centred->addSpacing(8);
    centred->addLayout(view);
    centred->addStretch(1);

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(21, 9, 21, 8);
    page->setSpacing(0);
    page->addLayout(lists);
    page->addSpacing(2);
    page->addLayout(centred);
    page->addStretch(1);

    const std::pair<QWidget *, const char *> names[] = {
        {hand, "Hand"},
        {crosshair, "Crosshair"},
        {gun_z, "gun_z, gun up or down"},
        {gun_x, "gun_x, gun left or right"},
        {gun_y, "Gun back or forward"},
    };
    for (const auto &[widget, name] : names)
        widget->setAccessibleName(QString::fromLatin1(name));

    // The track bar gun_y gets no handler here, so moving it moves no picture.
    cl_gun->OnClick = [this] { cl_gunClick(); };
    hand->OnChange = [this] { handChange(); };
    crosshair->OnChange = [this] { crosshairChange(); };
    gun_z->OnChange = [this] { gun_zChange(); };
    gun_x->OnChange = [this] { gun_xChange(); };
    // Run once the box exists; event repeats this whenever the font or style changes.
    place_master();
}

bool GunPage::event(QEvent *event)
{
    const bool done = QGroupBox::event(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        place_master();
    return done;
}

void GunPage::place_master()
{
    // Example: a line height of 13 gives height 16 (the floor), and a line height of 15 gives 18;
    // the width is the text's hint plus four pixels.
    cl_gun->setGeometry(0, 0, cl_gun->sizeHint().width() + 4, std::max(16, cl_gun->fontMetrics().height() + 3));
}

void GunPage::fill_lists()
{
    hand->clear();
    hand->addItems({QStringLiteral("Gun on the right"), QStringLiteral("Gun on the left"), QStringLiteral("No gun")});
    // Gun on the right, matching the right gun picture shown at construction.
    hand->setItemIndex(0);
    crosshair->clear();
    crosshair->addItems({QStringLiteral("crosshair disabled"), QStringLiteral("X crosshair enabled"),
                         QStringLiteral("Dot crosshair enabled"), QStringLiteral("Angle crosshair enabled")});
    crosshair->setItemIndex(1);
}

void GunPage::load(const corvane::StoredSettings &s)
{
    // The track bars raise nothing, so the pictures take the stored places.
    apply_stored(*this, s, "cl_gun");
    // Each list's pictures are brought in step right after it takes its stored index.
    apply_stored(*this, s, "hand");
    hand_weapon();
    apply_stored(*this, s, "crosshair");
    crosshair_weapon();
    apply_stored(*this, s, {"gun_z", "gun_x", "gun_y"});
    // Clamped stored places override the bars' values. The left gun keeps 136 - (-36) = 172 pixels
    // left of the right one: a stored left of 146 puts the right gun at 146 and the left at -26.
    const int top = place(s.integer("gun_img.top"));
    gun_img_right->move(gun_img_right->x(), top);
    gun_img_left->move(gun_img_left->x(), top);
    const int left = place(s.integer("gun_img.left"));
    gun_img_right->move(left, top);
    gun_img_left->move(left - (RightGunLeft - LeftGunLeft), top);
}

void GunPage::cl_gunClick()
{
    // All five controls follow the gun box together.
    for (QWidget *c : std::initializer_list<QWidget *>{hand, crosshair, gun_z, gun_x, gun_y})
        c->setEnabled(cl_gun->isChecked());
}

void GunPage::handChange()
{
    hand_weapon();
}

void GunPage::hand_weapon()
{
    // With nothing selected the left gun shows, as for "Gun on the left".
    const int index = hand->itemIndex();
    // Index 0 shows only the right gun, and index 2 ("No gun") shows neither. Index 1 and an
    // unselected -1 show the left gun.
    gun_img_right->setVisible(index == 0);
    gun_img_left->setVisible(index != 0 && index != 2);
}

void GunPage::crosshairChange()
{
    crosshair_weapon();
}

void GunPage::crosshair_weapon()
{
    // Hiding all three first leaves at most one shown; index 0 or -1 shows none.
    cross_img_cr->hide();
    cross_img_d->hide();
    cross_img_a->hide();
    switch (crosshair->itemIndex()) {
    case 1:
        cross_img_cr->show();
        break;
    case 2:
        cross_img_d->show();
        break;
    case 3:
        cross_img_a->show();
        break;
    }
}

void GunPage::gun_zChange()
{
    // Example: a value of -3 gives 82, so the guns rise 30 pixels above their home at 112; a value
    // of 10 gives 212.
    const int top = Step * gun_z->value() + GunTop;
    gun_img_right->move(gun_img_right->x(), top);
    gun_img_left->move(gun_img_left->x(), top);
}

void GunPage::gun_xChange()
{
    // Both guns move by the same offset and keep their heights. For example, 2 puts the right gun
    // at 156 and the left at -16, still 172 apart.
    const int p = gun_x->value();
    gun_img_right->move(Step * p + RightGunLeft, gun_img_right->y());
    gun_img_left->move(Step * p + LeftGunLeft, gun_img_left->y());
}

} // namespace corvane::ui
