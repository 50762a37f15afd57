// Playing .wav files through the sound module (wave_player.h).
#include "platform/sound.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QUrl>

#include "platform/wave_player.h"

namespace platform {

namespace {

// Each byte goes through uchar first, since a signed char of 0x80 or more would spread its sign
// over the higher bits. The caller makes sure that at + 3 lies inside b.
quint32 le32(const QByteArray& b, int at) {
    return static_cast<quint32>(static_cast<uchar>(b[at])) | static_cast<quint32>(static_cast<uchar>(b[at + 1])) << 8 |
           static_cast<quint32>(static_cast<uchar>(b[at + 2])) << 16 |
           static_cast<quint32>(static_cast<uchar>(b[at + 3])) << 24;
}

quint16 le16(const QByteArray& b, int at) {
    return static_cast<quint16>(static_cast<uchar>(b[at]) | static_cast<uchar>(b[at + 1]) << 8);
}

// Reads up to offset 15, so fmt must hold 16 bytes; isPlayableWave checks the chunk's length
// before it calls this.
bool goodFormat(const QByteArray& fmt) {
    const quint16 format = le16(fmt, 0), channels = le16(fmt, 2), bits = le16(fmt, 14);
    const quint32 rate = le32(fmt, 4);
    const bool known = format == 1 || format == 3 || format == 0xFFFE;  // integer, float, extensible
    return known && channels >= 1 && channels <= 16 && rate >= 1 && rate <= 768000 &&
           (bits == 8 || bits == 16 || bits == 24 || bits == 32);
}

// The sound module's entries, loaded at the first sound and kept: from the
// build, else beside the program. Null when it cannot be loaded (no sound
// then).
struct SoundModule {
    NewWavePlayer newPlayer = nullptr;
    SoundDevicePresent devicePresent = nullptr;
};

const SoundModule& soundModule() {
    // Runs once, and a failure is kept too: when neither file loads, later sounds do not try
    // again.
    static const SoundModule module = [] {
        for (const QString& file :
             {QStringLiteral(ZEDOZADA_SOUND_MODULE),
              QCoreApplication::applicationDirPath() + QStringLiteral("/") +
                  QFileInfo(QStringLiteral(ZEDOZADA_SOUND_MODULE)).fileName()}) {
            // The QLibrary object goes at the end of the pass, but its destructor does not unload
            // the library, so the resolved pointers stay good.
            QLibrary library(file);
            if (auto f = reinterpret_cast<NewWavePlayer>(library.resolve(kNewWavePlayerSymbol)))
                return SoundModule{f, reinterpret_cast<SoundDevicePresent>(library.resolve(kSoundDevicePresentSymbol))};
        }
        return SoundModule{};
    }();
    return module;
}

}  // namespace

bool isPlayableWave(const QString& wavFile) {
    QFile f(wavFile);
    if (wavFile.isEmpty() || !QFileInfo(wavFile).isFile() || !f.open(QIODevice::ReadOnly)) return false;
    const qint64 size = f.size();
    const QByteArray head = f.read(12);
    if (head.size() < 12 || !head.startsWith("RIFF") || head.mid(8, 4) != "WAVE") return false;
    bool format = false;
    // The limit bounds the work on a file made of countless tiny chunks; no data chunk among the
    // first 64 means refusal.
    for (int chunks = 0; chunks < 64; ++chunks) {
        const QByteArray chunk = f.read(8);
        if (chunk.size() < 8) return false;
        // Held in 64 bits so that body + length cannot wrap for a length near 4 GB.
        const qint64 length = le32(chunk, 4);
        const qint64 body = f.pos();
        if (body + length > size) return false;  // claims more than the file holds
        if (chunk.startsWith("fmt ")) {
            if (length < 16) return false;
            format = goodFormat(f.read(16));
            if (!format) return false;
        } else if (chunk.startsWith("data")) {
            // A data chunk that comes before "fmt " is refused, as format is still false.
            return format && length > 0;
        }
        // RIFF pads odd chunks to an even length. With a body at 20, lengths 17 and 18 both lead
        // to the next header at 38. Seeking from body also skips what is left of a format chunk
        // longer than 16 bytes.
        if (!f.seek(body + length + (length % 2))) return false;
    }
    return false;
}

QtSound::QtSound() = default;

QtSound::~QtSound() = default;

bool QtSound::play(const QString& wavFile) { return start(wavFile, false); }

bool QtSound::playLooping(const QString& wavFile) { return start(wavFile, true); }

bool QtSound::start(const QString& wavFile, bool loop) {
    if (!isPlayableWave(wavFile)) return false;
    const QUrl url = QUrl::fromLocalFile(QFileInfo(wavFile).absoluteFilePath());
    // The same file reuses its loaded player, stopped first so that it plays from the beginning;
    // one that failed is replaced.
    if (player_ && player_->source() == url && !player_->failed()) {
        player_->stop();
    } else {
        // A new file, a new player: the player may wait for ever when its
        // source is changed while the previous one is still loading.
        player_.reset();
        // The old player is already gone here, so its sound has ended even when no new one can be
        // made.
        const NewWavePlayer make = soundModule().newPlayer;
        if (!make) return false;
        player_.reset(make(url));
    }
    // Catches only a failure known by now. One that comes up while loading shows at the next call,
    // through the test above.
    if (player_->failed()) return false;
    player_->play(loop);
    return true;
}

void QtSound::stop() {
    if (player_) player_->stop();
}

// May load the module, if no sound has done so yet; either a missing module or a missing entry
// counts as not heard.
bool QtSound::heard() {
    const SoundDevicePresent present = soundModule().devicePresent;
    return present && present();
}

}  // namespace platform
