// SPDX-License-Identifier: GPL-3.0-or-later
// Wave files: played or skipped without hanging (headless, usually without an audio device),
// and the hourglass rule of the waiting forms.
#include <QApplication>
#include <QTest>

#include <cstdint>
#include <string>

#include "teboutil/ui/sound.h"
#include "testsupport/testsupport.h"
#include "testsupport/ui/qtest.h"

namespace {

std::string le(uint32_t v, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}

// A tenth of a second of silence, 8 kHz, 8 bits, mono.
std::string shortWave() {
    const uint32_t rate = 8000, size = 800;
    const std::string body =
        "WAVE"
        "fmt " +
        le(16, 4) + le(1, 2) + le(1, 2) + le(rate, 4) + le(rate, 4) + le(1, 2) + le(8, 2) + "data" +
        le(size, 4) + std::string(size, '\x80');
    return "RIFF" + le(static_cast<uint32_t>(body.size()), 4) + body;
}

}  // namespace

class SoundTest : public QObject {
    Q_OBJECT
  private slots:
    void playsOrSkipsWithoutHanging() {
        tebo::test::ScratchDir dir;
        tebo::test::writeBytes(dir.file("a.wav"), shortWave());
        tebo::test::writeBytes(dir.file("bad.wav"), "RIFF----WAVEjunk");
        const QString good = QString::fromStdString(dir.file("a.wav"));
        for (const QString& file : {good, QString::fromStdString(dir.file("bad.wav")),
                                    QString::fromStdString(dir.file("missing.wav"))}) {
            PLAYWAVE(file, 0);
            PLAYWAVE(file, 1);
            QVERIFY(!QApplication::overrideCursor());
        }
        QTest::qWait(300);  // the sounds started without waiting end or are dropped
    }

    void hourglassStaysForWaitOtherThanOne() {
        PLAYWAVE("/nonexistent.wav", 2);
        QVERIFY(QApplication::overrideCursor());
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        QApplication::restoreOverrideCursor();
        QVERIFY(!QApplication::overrideCursor());
    }
};

TEBO_QTEST(SoundTest)
#include "sound_qtest.moc"
