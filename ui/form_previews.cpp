// Pictures that mirror the settings, the animation timer, sound samples and the master
// check boxes that enable or grey out their controls.
#include "ui/TForm_Zov.h"

// Handlers for the preview, sample and weapon controls. The two mipmap up-downs write their
// position, formatted by updownClick, into the text beside them. Each sound-format button and the
// grunt control routes to sound_play, and hand and crosshair changes route to their weapon
// methods.
void TForm_Zov::Random_pict() {}
// The field is rewritten from the up-down's position on every change, so it never holds a value of
// its own; the sky pair below uses the same arguments.
void TForm_Zov::change_pict() { mipmap_texture_txt->setText(updownClick(mipmap_texture_updown->position(), 10, 2, 1)); }
void TForm_Zov::mipmap_sky_change() { mipmap_sky_txt->setText(updownClick(mipmap_sky_updown->position(), 10, 2, 1)); }
void TForm_Zov::lightmap_monoClick() {}
void TForm_Zov::lightmap_colorClick() {}
void TForm_Zov::lightmap_1Click() {}
void TForm_Zov::cl_particlesClick() {}
void TForm_Zov::mouse() {}
void TForm_Zov::mouse_imgClick() {}
void TForm_Zov::sound() {}
void TForm_Zov::cd_ximg() {}
void TForm_Zov::footstep_img() {}
void TForm_Zov::step_imgClick() {}
void TForm_Zov::cl_gunClick() {}
void TForm_Zov::handChange() { hand_weapon(); }
void TForm_Zov::hand_weapon() {}
void TForm_Zov::crosshairChange() { crosshair_weapon(); }
void TForm_Zov::crosshair_weapon() {}
void TForm_Zov::gun_zChange() {}
void TForm_Zov::gun_xChange() {}
void TForm_Zov::skill_deathClick() {}
void TForm_Zov::sound_play() {}
// Each of the four format buttons replays the sample on mouse release, whether or not the release
// changed which button is checked.
void TForm_Zov::sound_8bitMouseUp() { sound_play(); }
void TForm_Zov::sound_16bitMouseUp() { sound_play(); }
void TForm_Zov::sound_11kHzMouseUp() { sound_play(); }
void TForm_Zov::sound_22kHzMouseUp() { sound_play(); }
void TForm_Zov::sound_imgClick() {}
void TForm_Zov::cd_imgClick() {}
void TForm_Zov::sound_gruntClick() { sound_play(); }
void TForm_Zov::draw_pictures() {}
