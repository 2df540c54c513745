// The "Gun" tab: the gun's hand, the crosshair and the gun's place, with a view that shows
// them. The player drags the gun with the three track bars; the pictures follow.
#pragma once

#include "window/widgets/controls.h"
#include "window/widgets/picture.h"

#include <QGroupBox>

namespace corvane {
class StoredSettings;
}

namespace corvane::ui {

class GunPage : public QGroupBox
{
    Q_OBJECT
public:
    explicit GunPage(QWidget *parent = nullptr);

    TCheckBox *cl_gun;
    TComboBox *hand, *crosshair;
    TTrackBar *gun_z, *gun_x, *gun_y;
    // The view: a holder of fixed size where the pictures keep their places.
    QWidget *frame_gun_img;
    TPicture *GIFImage1, *gun_img_right, *gun_img_left, *cross_img_cr, *cross_img_d, *cross_img_a,
        *GIFImage2;

    // The lists' items, at their values at start.
    void fill_lists();
    // The stored gun settings and the pictures' stored places.
    void load(const corvane::StoredSettings &s);

    void cl_gunClick();
    void handChange();
    void hand_weapon();
    void crosshairChange();
    void crosshair_weapon();
    void gun_zChange();
    void gun_xChange();

protected:
    bool event(QEvent *event) override;

private:
    // The master box lies over the page's own caption, as wide as its text.
    void place_master();
};

} // namespace corvane::ui
