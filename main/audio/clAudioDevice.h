#pragma once
// Where sound goes: the default OpenAL device in cabinet use, or OpenAL Soft's
// loopback device, which renders only when asked (a frame's worth of samples
// per game frame), so that tests are deterministic and need no sound card.
#include <cstdint>

// As <AL/alc.h> names them.
typedef struct ALCdevice_struct ALCdevice;
typedef struct ALCcontext_struct ALCcontext;

namespace nsAudio {

class clAudioDevice {
public:
    // From now on open() makes a loopback device rendering 32-bit float
    // samples at `frequency` Hz with `channels` (1 or 2) channels.
    static void useLoopback(int frequency, int channels = 2);
    static void useDefaultDevice();
    static bool isLoopback();
    static int loopbackFrequency();
    static int loopbackChannels();

    // Opens the device and makes its context; both null when that fails.
    // A failure is reported once per run with a warning on standard error.
    static bool open(ALCdevice*& device, ALCcontext*& context);

    // Renders `frames` sample frames of the loopback device into out
    // (frames x channels floats); false when there is no loopback device.
    static bool render(ALCdevice* device, float* out, int frames);
};

} // namespace nsAudio
