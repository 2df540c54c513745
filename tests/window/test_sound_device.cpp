// A valid sample on a machine without a sound device: the real sample player behind the seam
// reports it, where it would otherwise play to no one in silence: in one error box, the first
// time in a run; later attempts say it in the quality group's tooltip, with no box.
#include "support/harness.h"

#include <QAudioDevice>
#include <QFile>
#include <QGroupBox>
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
    testing::StartFolder start;
    testing::Seams seams;
    auto form = testing::makeForm();
    seams.boxes.clear();
    for (const char *name : {"sound8_11.wav", "sound16_11.wav"}) {
        QFile::remove(start.file(QLatin1String(name))); // the program's own copy, put there at its start
        QVERIFY(QFile::copy(QFINDTESTDATA(QStringLiteral("../../assets/samples/") + QLatin1String(name)),
                            start.file(QLatin1String(name))));
    }
    // The seam as the program has it, with the module found in the build.
    corvane::seams::setSampleScript([&](const QString &path) {
        seams.samples.push_back(path);
        return corvane::seams::playSampleWith(QStringLiteral(CORVANE_SOUND_MODULE), path);
    });
    form->show();
    form->TabControl->setTabIndex(1);
    form->TabControlChange();
    form->GruntTicks = -1;

    QTest::mouseClick(form->soundPage->sound_grunt, Qt::LeftButton);
    QCOMPARE(seams.samples.size(), size_t(1));
    QCOMPARE(seams.boxes.size(), size_t(1));
    const corvane::seams::Box &box = seams.boxes.back();
    QCOMPARE(box.kind, corvane::seams::BoxKind::Error);
    QVERIFY2(box.text.contains(QStringLiteral("no sound device")), qPrintable(box.text));
    QVERIFY2(box.text.contains(QStringLiteral("sound8_11.wav")), qPrintable(box.text));
    // The grunt still runs through its frames, as for any sample that cannot play.
    QCOMPARE(form->GruntTicks, 2);

    for (TRadioButton *radio : {form->soundPage->sound_16bit, form->soundPage->sound_8bit, form->soundPage->sound_16bit}) {
        QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
        QVERIFY(radio->isChecked());
    }
    QCOMPARE(seams.samples.size(), size_t(4));
    QCOMPARE(seams.boxes.size(), size_t(1));
    QVERIFY2(form->soundPage->Frame_quality->toolTip().contains(QStringLiteral("no sound device")),
             qPrintable(form->soundPage->Frame_quality->toolTip()));
    QVERIFY(form->soundPage->Frame_quality->toolTip().contains(QStringLiteral("sound16_11.wav")));
}

QTEST_MAIN(SoundDeviceTest)
#include "test_sound_device.moc"
