// Pictures that mirror the settings, the animation timer, sound samples and the master
// check boxes that enable or grey out their controls.
#include "window/TForm_Zov.h"
#include "window/local_text.h"

#include "window/pages/page_kit.h"
#include "window/pages/sound_mouse_page.h"
#include "window/pictures.h"
#include "window/seams.h"

#include <QCursor>
#include <QDir>
#include <QGroupBox>
#include <QToolTip>
#include <filesystem>
#include <initializer_list>
#include <stdexcept>

namespace {

using corvane::ui::page_kit::colour;
using corvane::ui::page_kit::enable;

// The mipmap thresholds: levels below 0.8, 0.8 to 1.7, 1.8 and above.
int mipmap_level(int position)
{
    return position < 8 ? 0 : position < 18 ? 1 : 2;
}

int draw(std::mt19937 &generator, int low, int high)
{
    return std::uniform_int_distribution<int>(low, high)(generator);
}

} // namespace

void TForm_Zov::Random_pict()
{
    if (draw(Random, 0, 4) == 1) {
        const int base = 1 + 3 * mipmap_level(mipmap_pl_updown->position());
        mipmap_player_img->setFrame(base + draw(Random, 0, 2));
    }
    if (gl_dynamic->isChecked()) {
        if (lightmap_mono->isChecked())
            litemap_img->setFrame(1 + draw(Random, 0, 2));
        else if (lightmap_color->isChecked())
            litemap_img->setFrame(4 + draw(Random, 0, 2));
    }
    if (GruntTicks >= 0 && draw(Random, 0, 1) == 1) {
        // A page not made yet shows the first frame when it is.
        if (auto *sound = soundPage.built()) {
            switch (GruntTicks) {
            case 2:
                sound->sound_grunt->setFrame(2);
                break;
            case 1:
                sound->sound_grunt->setFrame(3);
                break;
            case 0:
                sound->sound_grunt->setFrame(1);
                break;
            }
        }
        --GruntTicks;
    }
}

void TForm_Zov::change_pict()
{
    const int position = mipmap_texture_updown->position();
    mipmap_texture_txt->setText(updownClick(position, 10, 2, 1));
    mipmap_texture_img->setFrame(1 + mipmap_level(position));
}

void TForm_Zov::mipmap_sky_change()
{
    const int position = mipmap_sky_updown->position();
    mipmap_sky_txt->setText(updownClick(position, 10, 2, 1));
    mipmap_sky_img->setFrame(1 + mipmap_level(position));
}

void TForm_Zov::lightmap_monoClick()
{
    litemap_img->setFrame(1);
    litemap_img->show();
}

void TForm_Zov::lightmap_colorClick()
{
    litemap_img->setFrame(4);
    litemap_img->show();
}

void TForm_Zov::lightmap_1Click()
{
    litemap_img->hide();
}

void TForm_Zov::cl_particlesClick()
{
    const bool on = cl_particles->isChecked();
    colour({gl_particle_att_a_txt, gl_particle_att_b_txt, gl_particle_att_c_txt, gl_particle_max_size_txt,
            gl_particle_min_size_txt, gl_particle_size_txt},
           on);
    enable({gl_particle_att_a, gl_particle_att_b, gl_particle_att_c, gl_particle_max_size,
            gl_particle_min_size, gl_particle_size},
           on);
}

void TForm_Zov::sound_play()
{
    const QString suffix = soundPage->sound_11kHz->isChecked() ? QStringLiteral("11.wav") : QStringLiteral("22.wav");
    const QString name =
        (soundPage->sound_8bit->isChecked() ? QStringLiteral("sound8_") : QStringLiteral("sound16_")) + suffix;
    // The sample is opened by its full path, so the current directory stays where it is.
    const QString file = StartDir + QDir::separator() + name;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(corvane::ui::local(file), ec))
        return;
    GruntTicks = 2;
    const auto failure = corvane::seams::playSample(file);
    if (!failure)
        return;
    const QString text = QStringLiteral("Cannot play %1: %2").arg(corvane::ui::shownText(file), *failure);
    // A box the first time in a run; later attempts fail for the same reason, so they say it
    // beside the controls that play, where the pointer is, and leave the window free.
    if (!sample_failure_told_) {
        sample_failure_told_ = true;
        throw std::runtime_error(text.toStdString());
    }
    soundPage->Frame_quality->setToolTip(corvane::ui::plainToolTip(text));
    QToolTip::showText(QCursor::pos(), corvane::ui::plainToolTip(text), soundPage->Frame_quality);
}

void TForm_Zov::sound_8bitMouseUp()
{
    sound_play();
}

void TForm_Zov::sound_16bitMouseUp()
{
    sound_play();
}

void TForm_Zov::sound_11kHzMouseUp()
{
    sound_play();
}

void TForm_Zov::sound_22kHzMouseUp()
{
    sound_play();
}

void TForm_Zov::sound_gruntClick()
{
    sound_play();
}

void TForm_Zov::draw_pictures()
{
    namespace pic = corvane::pictures;
    mipmap_player_img->setDrawer(pic::mipmap_player);
    mipmap_texture_img->setDrawer(pic::mipmap_texture);
    mipmap_sky_img->setDrawer(pic::mipmap_sky);
    litemap_img->setDrawer(pic::lightmap);
}
