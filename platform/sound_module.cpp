// The wave player over QSoundEffect, built as a module the program loads at
// its first sound (wave_player.h).
#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>

#include "platform/wave_player.h"

namespace {

class EffectPlayer : public platform::WavePlayer {
public:
    explicit EffectPlayer(const QUrl& url) : effect_(new QSoundEffect) { effect_->setSource(url); }
    // The player goes once the event loop is back: it may still be loading.
    ~EffectPlayer() override {
        effect_->stop();
        effect_->deleteLater();
    }
    QUrl source() const override { return effect_->source(); }
    bool failed() const override { return effect_->status() == QSoundEffect::Error; }
    void play(bool loop) override {
        effect_->setLoopCount(loop ? QSoundEffect::Infinite : 1);
        effect_->play();
    }
    void stop() override { effect_->stop(); }

private:
    QSoundEffect* effect_;
};

}  // namespace

extern "C" Q_DECL_EXPORT platform::WavePlayer* zedozada_new_wave_player(const QUrl& url) {
    return new EffectPlayer(url);
}

extern "C" Q_DECL_EXPORT bool zedozada_sound_device_present() {
    return !QMediaDevices::defaultAudioOutput().isNull();
}
