// The "Sound, mouse" tab: the sound's switch, volume, quality and mixahead with pictures
// that show them, and the mouse's switch, sensitivity, look and speeds.
#pragma once

#include "window/widgets/controls.h"
#include "window/widgets/picture.h"
#include "window/widgets/updown.h"

#include <QGroupBox>

namespace corvane {
class StoredSettings;
}

namespace corvane::ui {

class SoundMousePage : public QGroupBox
{
    Q_OBJECT
public:
    explicit SoundMousePage(QWidget *parent = nullptr);

    QGroupBox *Frame_Sound, *Frame_quality, *frame_freq, *Frame_mouse;
    TCheckBox *sound_on;
    TTrackBar *s_volume;
    TRadioButton *sound_8bit, *sound_16bit, *sound_11kHz, *sound_22kHz;
    TUpDown *s_mixahead;
    TReadout *s_mixahead_txt;
    TCheckBox *cd, *footstep, *s_primary;
    TPicture *sound_img, *cd_img, *step_img, *sound_grunt, *mouse_img;
    TCheckBox *mouse_on;
    TTrackBar *sensitivity;
    TCheckBox *freelook, *m_filter, *Joystick;
    TUpDown *m_forward, *m_side, *m_pitch, *m_yaw;
    TReadout *m_forward_txt, *m_side_txt, *m_pitch_txt, *m_yaw_txt;
    TCheckBox *always_run;

    // The stored sound and mouse settings, each switch's pictures and greying with them.
    void load(const corvane::StoredSettings &s);

    void s_mixaheadClick();
    void m_forwardClick();
    void m_sideClick();
    void m_pitchClick();
    void m_yawClick();
    void mouse();
    void mouse_imgClick();
    void sound();
    void cd_ximg();
    void footstep_img();
    void step_imgClick();
    void sound_imgClick();
    void cd_imgClick();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Each master box lies across its group's top edge, where it stands for the caption.
    void place_masters();
};

} // namespace corvane::ui
