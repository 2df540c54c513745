// A valid sample on a machine without a sound device: the real sample player behind the seam
// reports it in one error box per sample, where it would otherwise play to no one in silence.
#include "support/harness.h"

#include <QAudioDevice>
#include <QFile>
#include <QLibrary>
#include <QMediaDevices>
#include <QtTest>

class SoundDeviceTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void noSoundDeviceIsReported();
};

void SoundDeviceTest::initTestCase()
{
    // No sound server to find, whatever this machine runs; set before the player's libraries load.
    qputenv("PULSE_SERVER", "unix:/nonexistent/corvane-test");
    if (!QMediaDevices::audioOutputs().isEmpty())
        QSKIP("this machine offers a sound device even so");
}

void SoundDeviceTest::noSoundDeviceIsReported()
{
    using Play = void (*)(const QString &, void (*)(const QString &));
    QLibrary module(QStringLiteral(CORVANE_SOUND_MODULE));
    const auto play = reinterpret_cast<Play>(module.resolve("corvane_play_sample"));
    QVERIFY2(play, qPrintable(module.errorString()));

    testing::StartFolder start;
    testing::Seams seams;
    auto form = testing::makeForm();
    seams.boxes.clear();
    QVERIFY(QFile::copy(QFINDTESTDATA("../../assets/samples/sound8_11.wav"), start.file("sound8_11.wav")));
    // The seam as the program has it, with the module found in the build.
    corvane::seams::setSampleScript([&](const QString &path) -> std::optional<QString> {
        seams.samples.push_back(path);
        play(path, [](const QString &text) { corvane::seams::error(text); });
        return std::nullopt;
    });
    form->show();
    form->TabControl->setTabIndex(1);
    form->TabControlChange();
    form->GruntTicks = -1;

    for (int attempt = 1; attempt <= 2; ++attempt) {
        QTest::mouseClick(form->sound_grunt, Qt::LeftButton);
        QCOMPARE(seams.samples.size(), size_t(attempt));
        QCOMPARE(seams.boxes.size(), size_t(attempt));
        const corvane::seams::Box &box = seams.boxes.back();
        QCOMPARE(box.kind, corvane::seams::BoxKind::Error);
        QVERIFY2(box.text.contains(QStringLiteral("no sound device")), qPrintable(box.text));
        QVERIFY2(box.text.contains(QStringLiteral("sound8_11.wav")), qPrintable(box.text));
        // The grunt still runs through its frames, as for any sample that cannot play.
        QCOMPARE(form->GruntTicks, 2);
    }
}

QTEST_MAIN(SoundDeviceTest)
#include "test_sound_device.moc"
