// Playing .wav files through QSoundEffect.
#include "platform/sound.h"

#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>

namespace platform {

QtSound::QtSound() = default;

QtSound::~QtSound() = default;

bool QtSound::play(const QString& wavFile) { return start(wavFile, false); }

bool QtSound::playLooping(const QString& wavFile) { return start(wavFile, true); }

bool QtSound::start(const QString& wavFile, bool loop) {
    const QFileInfo fi(wavFile);
    if (wavFile.isEmpty() || !fi.isFile() || !fi.isReadable()) return false;
    if (!effect_) effect_ = std::make_unique<QSoundEffect>();
    effect_->stop();
    const QUrl url = QUrl::fromLocalFile(fi.absoluteFilePath());
    if (effect_->source() != url) effect_->setSource(url);
    if (effect_->status() == QSoundEffect::Error) return false;
    effect_->setLoopCount(loop ? QSoundEffect::Infinite : 1);
    effect_->play();
    return true;
}

void QtSound::stop() {
    if (effect_) effect_->stop();
}

}  // namespace platform
