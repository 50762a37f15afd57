#pragma once
// Playing .wav files.

#include <QString>
#include <memory>

class QSoundEffect;

namespace platform {

class Sound {
public:
    virtual ~Sound() = default;
    // Starts playing the file (asynchronously); false when it cannot be played.
    virtual bool play(const QString& wavFile) = 0;
    // Plays the file over and over until stop() or the next play.
    virtual bool playLooping(const QString& wavFile) { return play(wavFile); }
    virtual void stop() = 0;
};

class QtSound : public Sound {
public:
    QtSound();
    ~QtSound() override;
    bool play(const QString& wavFile) override;
    bool playLooping(const QString& wavFile) override;
    void stop() override;

private:
    bool start(const QString& wavFile, bool loop);
    std::unique_ptr<QSoundEffect> effect_;
};

}  // namespace platform
