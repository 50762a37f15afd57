#pragma once
// Playing .wav files.
//
// No sound may hold the program up: a file is handed to the player only when
// its header is that of a whole PCM wave file (the player waits without end
// for the rest of a truncated one), and each new file gets a player of its
// own, so one that never finished loading is never asked again. A file that
// cannot be played is refused (play returns false) and the next one still
// plays.

#include <QString>
#include <memory>

namespace platform {

class WavePlayer;

class Sound {
public:
    virtual ~Sound() = default;
    // Starts playing the file (asynchronously); false when it cannot be played.
    virtual bool play(const QString& wavFile) = 0;
    // Plays the file over and over until stop() or the next play.
    virtual bool playLooping(const QString& wavFile) { return play(wavFile); }
    virtual void stop() = 0;
    // Whether a sound played now reaches the user's ears: false on a machine
    // with no sound device, where a sound plays silently for its length.
    virtual bool heard() { return true; }
};

// True when the file is a RIFF wave file the player can take whole: a "fmt "
// chunk of integer or float samples (8 to 32 bits, 1 to 16 channels, a
// sample rate), then a "data" chunk that is not empty and lies inside the file.
bool isPlayableWave(const QString& wavFile);

class QtSound : public Sound {
public:
    QtSound();
    ~QtSound() override;
    bool play(const QString& wavFile) override;
    bool playLooping(const QString& wavFile) override;
    void stop() override;
    bool heard() override;

private:
    bool start(const QString& wavFile, bool loop);
    std::unique_ptr<WavePlayer> player_;
};

}  // namespace platform
