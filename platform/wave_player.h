#pragma once
// The player of one wave file, in a module of its own (sound_module.cpp):
// Qt's sound library and the thirty libraries under it are loaded at the
// first sound, not at every start of the program.
//
// A player is made for one file and plays it once or over and over; it is
// let go by deleting it, which stops it.

#include <QUrl>

namespace platform {

class WavePlayer {
public:
    virtual ~WavePlayer() = default;
    virtual QUrl source() const = 0;
    // The file could not be loaded: the player plays nothing.
    virtual bool failed() const = 0;
    virtual void play(bool loop) = 0;
    virtual void stop() = 0;
};

// The module's entries: a new player of the file at url, and whether the
// machine has a sound device now.
using NewWavePlayer = WavePlayer* (*)(const QUrl& url);
inline constexpr const char* kNewWavePlayerSymbol = "zedozada_new_wave_player";
using SoundDevicePresent = bool (*)();
inline constexpr const char* kSoundDevicePresentSymbol = "zedozada_sound_device_present";

}  // namespace platform
