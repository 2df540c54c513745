// The sample player, a module of its own: Qt Multimedia and the twenty-odd libraries behind it
// are loaded when the first sample plays, so they cost the program's start nothing.
#include <QAudioDevice>
#include <QAudioOutput>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>

// Whether the machine offers a device to play sound on.
extern "C" Q_DECL_EXPORT bool corvane_sound_device()
{
    return !QMediaDevices::audioOutputs().isEmpty();
}

// Plays the WAV file at `path` without waiting, closing the sample before. A failure reaches
// `report` once per sample, as a text naming the file: a broken file makes the player report
// more than one error, and without a sound device the player plays silently and reports none.
extern "C" Q_DECL_EXPORT void corvane_play_sample(const QString &path, void (*report)(const QString &text))
{
    static QMediaPlayer *player = nullptr;
    static QAudioOutput *output = nullptr;
    static QString playing;
    static bool reported = false;
    static void (*reporter)(const QString &) = nullptr;
    reporter = report;
    if (!player) {
        player = new QMediaPlayer(QCoreApplication::instance());
        output = new QAudioOutput(QCoreApplication::instance());
        player->setAudioOutput(output);
        QObject::connect(player, &QMediaPlayer::errorOccurred, QCoreApplication::instance(),
                         [](QMediaPlayer::Error, const QString &text) {
                             if (reported)
                                 return;
                             reported = true;
                             reporter(QStringLiteral("Cannot play %1: %2").arg(playing, text));
                         });
    }
    player->stop();
    if (QMediaDevices::audioOutputs().isEmpty()) {
        report(QStringLiteral("Cannot play %1: no sound device").arg(path));
        return;
    }
    playing = path;
    reported = false;
    player->setSource(QUrl::fromLocalFile(path));
    player->play();
}
