// The real sound player: which files it takes, and that no file, however
// broken, holds the program up or silences the sounds after it.
#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/sound.h"
#include "tests/support/world.h"

using platform::isPlayableWave;

namespace {

QByteArray le32(quint32 v) {
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i) b[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return b;
}

QByteArray le16(quint16 v) { return le32(v).left(2); }

QByteArray fmtChunk(quint16 format, quint16 channels, quint32 rate, quint16 bits, quint32 size = 16) {
    QByteArray body = le16(format) + le16(channels) + le32(rate) + le32(rate * channels * bits / 8) +
                      le16(static_cast<quint16>(channels * bits / 8)) + le16(bits);
    body.resize(size, '\0');
    return "fmt " + le32(size) + body;
}

// A whole RIFF file around the chunks; riffSize replaces the true size.
QByteArray riff(const QByteArray& chunks) { return "RIFF" + le32(4 + chunks.size()) + "WAVE" + chunks; }

QByteArray dataChunk(int bytes, quint32 claimed = 0) {
    return "data" + le32(claimed ? claimed : static_cast<quint32>(bytes)) + QByteArray(bytes, '\x10');
}

QByteArray goodWave(int samples = 4410) { return riff(fmtChunk(1, 1, 22050, 16) + dataChunk(samples * 2)); }

QString write(testsupport::World& w, const QString& name, const QByteArray& bytes) {
    const QString path = w.path(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

}  // namespace

TEST(SoundFiles, OnlyWholePcmWaveFilesAreTaken) {
    const QByteArray good = goodWave();
    const struct {
        const char* name;
        QByteArray bytes;
        bool playable;
    } cases[] = {
        {"good.wav", good, true},
        {"list-chunk-first.wav", riff("LIST" + le32(3) + "abc" + QByteArray(1, '\0') + fmtChunk(1, 2, 44100, 16) + dataChunk(8)), true},
        {"float.wav", riff(fmtChunk(3, 2, 48000, 32) + dataChunk(16)), true},
        {"long-fmt.wav", riff(fmtChunk(1, 1, 8000, 8, 18) + dataChunk(3)), true},
        {"four-bytes.wav", "RIFF", false},
        {"empty.wav", "", false},
        {"header-only.wav", good.left(12), false},
        {"cut-in-fmt.wav", good.left(30), false},
        {"cut-in-data.wav", good.left(good.size() - 100), false},
        {"data-claims-4-GB.wav", riff(fmtChunk(1, 1, 22050, 16) + dataChunk(10, 0xFFFFFFF0u)), false},
        {"fmt-claims-4-GB.wav", riff("fmt " + le32(0xFFFFFFFFu) + QByteArray(16, '\1')), false},
        {"no-fmt.wav", riff(dataChunk(100)), false},
        {"empty-data.wav", riff(fmtChunk(1, 1, 22050, 16) + dataChunk(0)), false},
        {"short-fmt.wav", riff("fmt " + le32(8) + QByteArray(8, '\1') + dataChunk(10)), false},
        {"mp3-in-riff.wav", riff(fmtChunk(0x55, 2, 44100, 16) + dataChunk(10)), false},
        {"no-channels.wav", riff(fmtChunk(1, 0, 22050, 16) + dataChunk(10)), false},
        {"no-rate.wav", riff(fmtChunk(1, 1, 0, 16) + dataChunk(10)), false},
        {"12-bits.wav", riff(fmtChunk(1, 1, 22050, 12) + dataChunk(10)), false},
        {"rifx.wav", "RIFX" + good.mid(4), false},
        {"many-chunks.wav", riff(QByteArray("JUNK" + le32(0)).repeated(100) + fmtChunk(1, 1, 8000, 8) + dataChunk(4)), false},
        {"text.wav", "hello, this is not a sound at all, only some text in a file", false},
        {"name with * ? [ ' quotes.wav", good, true},
    };
    testsupport::World w;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isPlayableWave(write(w, QString::fromUtf8(c.name), c.bytes)), c.playable);
    }
    EXPECT_FALSE(isPlayableWave(w.path("missing.wav")));
    EXPECT_FALSE(isPlayableWave(w.root()));
    EXPECT_FALSE(isPlayableWave(QString()));
    // The sounds the program brings are taken.
    for (const char* name : {"applause.wav", "default.wav", "expired.wav", "silence.wav"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(isPlayableWave(testsupport::sourceResourcesFolder() + QLatin1Char('/') + QLatin1String(name)));
    }
}

// Whether a library whose file name starts with name is loaded in this process.
bool loaded(const QByteArray& name) {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) return false;
    for (const QByteArray& line : maps.readAll().split('\n'))
        if (line.mid(line.lastIndexOf('/') + 1).startsWith(name)) return true;
    return false;
}

// Qt's sound library and the libraries under it cost every start of the
// program their loading: they come with the first sound. Runs before any
// other test of this program plays.
TEST(SoundFiles, QtsSoundLibraryIsLoadedAtTheFirstSoundAndNotBefore) {
    qputenv("PULSE_SERVER", "unix:/nonexistent/zedozada-test");  // no sound device is touched
    testsupport::World w;
    const QString good = write(w, "applause.wav", goodWave());
    EXPECT_FALSE(loaded("libQt6Multimedia"));
    platform::QtSound s;
    EXPECT_FALSE(s.play(w.path("missing.wav")));
    EXPECT_FALSE(loaded("libQt6Multimedia"));  // nothing to play: nothing loaded
    EXPECT_TRUE(s.play(good));
    EXPECT_TRUE(loaded("libQt6Multimedia"));
    EXPECT_FALSE(s.heard());  // no sound server: no device
    s.stop();
}

// A broken file, then good ones, on one player. The player used to stay
// "loading" on a truncated file for ever, and the next file then stopped the
// program inside the player for good: a watchdog ends the test if it hangs.
TEST(SoundFiles, ABrokenFileIsRefusedAndTheNextSoundStillPlays) {
    qputenv("PULSE_SERVER", "unix:/nonexistent/zedozada-test");  // no sound device is touched
    testsupport::World w;
    const QString broken = write(w, "expired.wav", "RIFF");
    const QString truncated = write(w, "cut.wav", goodWave().left(60));
    const QString good = write(w, "applause.wav", goodWave());
    const QString other = write(w, "other.wav", goodWave(2000));

    std::atomic<bool> done{false};
    std::thread watchdog([&] {
        for (int i = 0; i < 300 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!done) {
            std::fprintf(stderr, "the sound player froze the program\n");
            std::_Exit(3);
        }
    });
    {
        platform::QtSound s;
        QElapsedTimer t;
        t.start();
        EXPECT_FALSE(s.play(broken));
        QTest::qWait(200);
        EXPECT_TRUE(s.play(good));
        QTest::qWait(200);
        EXPECT_FALSE(s.playLooping(truncated));
        EXPECT_TRUE(s.playLooping(other));
        QTest::qWait(200);
        EXPECT_TRUE(s.play(good));
        EXPECT_TRUE(s.play(good));  // the same file again
        s.stop();
        EXPECT_LT(t.elapsed(), 10000);
    }
    done = true;
    watchdog.join();
}
