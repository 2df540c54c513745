// The "OpenGL" tab: the renderer's switches in a column, the mipmap levels, the lightmap and
// the particles with pictures that show them, the brightness steppers, the screen size and
// the texture modes.
#pragma once

#include "window/widgets/controls.h"
#include "window/widgets/picture.h"
#include "window/widgets/updown.h"

#include "core/engines/engine.h"

#include <QGroupBox>
#include <QString>
#include <random>
#include <string>

namespace corvane {
class StoredSettings;
}

namespace corvane::ui {

class OpenGLPage : public QGroupBox
{
    Q_OBJECT
public:
    explicit OpenGLPage(QWidget *parent = nullptr);

    TCheckBox *gl_3dlabs_broken, *gl_allow_software, *gl_bitdepth, *gl_clear, *gl_cull,
        *gl_ext_compiled_vertex_array, *gl_ext_multitexture, *gl_ext_palettedtexture,
        *gl_ext_point_parameters, *gl_ext_swapinterval, *gl_finish, *gl_flashblend, *gl_lightmap,
        *gl_lockpvs, *gl_log, *gl_nobind, *gl_nosubimage, *gl_polyblend, *gl_round_down,
        *gl_saturatelighting, *gl_shadows, *gl_showtris, *gl_vertex_arrays, *gl_ztrick;
    QGroupBox *Frame_Mipmap, *Frame_Lightmap, *frame_particle;
    TUpDown *mipmap_pl_updown, *mipmap_texture_updown, *mipmap_sky_updown;
    TReadout *mipmap_pl_txt, *mipmap_texture_txt, *mipmap_sky_txt;
    TPicture *mipmap_player_img, *mipmap_texture_img, *mipmap_sky_img, *litemap_img;
    TRadioButton *lightmap_mono, *lightmap_color, *lightmap_1;
    TCheckBox *gl_dynamic, *cl_particles;
    TUpDown *gl_particle_att_a, *gl_particle_att_b, *gl_particle_att_c, *gl_particle_max_size,
        *gl_particle_min_size, *gl_particle_size;
    TReadout *gl_particle_att_a_txt, *gl_particle_att_b_txt, *gl_particle_att_c_txt,
        *gl_particle_max_size_txt, *gl_particle_min_size_txt, *gl_particle_size_txt;
    TUpDown *intensity, *gl_modulate, *gl_swapinterval, *Brightness;
    TReadout *intensity_txt, *gl_modulate_txt, *gl_swapinterval_txt, *Brightness_txt;
    TComboBox *resolution, *Texture_mode, *Texturealphamode, *Texturesolidmode;
    TCheckBox *Full_screen;

    // The stored OpenGL settings: the switches, the lightmap and its picture, the steppers
    // with their readouts and pictures, the lists and the screen size.
    void load(const corvane::StoredSettings &s);

    // One tick of the pictures' animation: the player's pose, the lamp's flicker.
    void animate(std::mt19937 &random);

    // The screen size list: the original's ten modes, this screen's size, today's common sizes.
    void fill_resolution();
    // The chosen size when it is none of the ten modes ("1366x768"), else empty.
    std::string resolution_size() const;
    // Selects the stored choice: one of the ten by its index, any other by its size.
    void set_resolution(int index, const std::string &size);
    // The choice the list holds becomes the one a refused entry returns to.
    void keep_resolution();
    // The list goes back to the choice kept last.
    void restore_resolution();
    // The entries the engine cannot take are disabled, with a tooltip saying why.
    void update_resolution_entries(corvane::Engine engine);

    void intensityClick();
    void gl_modulateClick();
    void gl_swapintervalClick();
    void BrightnessClick();
    void gl_particle_att_aClick();
    void gl_particle_att_bClick();
    void gl_particle_att_cClick();
    void gl_particle_max_sizeClick();
    void gl_particle_min_sizeClick();
    void gl_particle_sizeClick();
    void mipmap_pl_updownClick();
    void mipmap_texture_updownClick();
    void mipmap_sky_updownClick();
    void change_pict();
    void mipmap_sky_change();
    void lightmap_monoClick();
    void lightmap_colorClick();
    void lightmap_1Click();
    void cl_particlesClick();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The page's contents rise into its caption's band on the right (see PageRise).
    void lift();
    // The particles' master box lies across its group's top edge; the colours' legend stands
    // on the page's top edge, right of its caption.
    void place_overlays();
    // The texture modes' lists, at their values at start.
    void fill_texture_modes();

    QLabel *legend_[3];
    // The last accepted screen size, for a refused entry to return to.
    int resolution_kept_index_ = 3;
    QString resolution_kept_size_;
};

} // namespace corvane::ui
