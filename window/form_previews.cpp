// The animation timer that moves the pages' pictures, and the sound samples the sound
// page's controls play.
#include "window/TForm_Zov.h"
#include "window/local_text.h"

#include "window/pages/opengl_page.h"
#include "window/pages/sound_mouse_page.h"
#include "window/seams.h"

#include <QCursor>
#include <QDir>
#include <QGroupBox>
#include <QToolTip>
#include <filesystem>
#include <stdexcept>

namespace {

int draw(std::mt19937 &generator, int low, int high)
{
    return std::uniform_int_distribution<int>(low, high)(generator);
}

} // namespace

void TForm_Zov::Random_pict()
{
    // The pictures of a page not made yet start from their first frames when it is.
    if (corvane::ui::OpenGLPage *opengl = openglPage.built())
        opengl->animate(Random);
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
