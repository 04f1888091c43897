#include "main/audio/clAudioDevice.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace nsAudio {
namespace {

bool g_loopback = false;
int g_frequency = 44100;
int g_channels = 2;
bool g_warned = false;

void warnNoSound(const char* what) {
    if (g_warned)
        return;
    g_warned = true;
    std::fprintf(stderr, "audio: %s; the program runs on without sound\n", what);
}

void silentAlsa(const char*, int, const char*, int, const char*, ...) {}

// A machine without a sound card: the sound library and the ALSA library it loads would each print
// their own lines about it. The program says it once (warnNoSound); their logs stay quiet unless
// the user asks for OpenAL's log by its variable.
void quietSoundLibraries() {
    static bool done = false;
    if (done)
        return;
    done = true;
    setenv("ALSOFT_LOGLEVEL", "0", 0);
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    // The library OpenAL loads later is this one; it stays loaded for the process.
    if (void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL)) {
        using SetHandler = int (*)(Handler);
        if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
            set(&silentAlsa);
    }
}

} // namespace

void clAudioDevice::useLoopback(int frequency, int channels) {
    g_loopback = true;
    g_frequency = frequency;
    g_channels = channels == 1 ? 1 : 2;
}

void clAudioDevice::useDefaultDevice() {
    g_loopback = false;
}
bool clAudioDevice::isLoopback() {
    return g_loopback;
}
int clAudioDevice::loopbackFrequency() {
    return g_frequency;
}
int clAudioDevice::loopbackChannels() {
    return g_channels;
}

bool clAudioDevice::open(ALCdevice*& device, ALCcontext*& context) {
    device = nullptr;
    context = nullptr;
    quietSoundLibraries();
    if (!g_loopback) {
        device = alcOpenDevice(nullptr);
        if (!device) {
            warnNoSound("no sound device can be opened");
            return false;
        }
        context = alcCreateContext(device, nullptr);
        if (!context) {
            warnNoSound("the sound device gives no context");
            return false;
        }
        return true;
    }

    const auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    if (!openLoopback || !(device = openLoopback(nullptr))) {
        warnNoSound("no loopback device can be opened");
        return false;
    }
    std::vector<ALCint> attrs = {ALC_FORMAT_CHANNELS_SOFT,
                                 g_channels == 1 ? ALC_MONO_SOFT : ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,
                                 ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY,
                                 g_frequency};
    // What is rendered is what the sources ask for: no head-related filters,
    // no output limiter.
    if (alcIsExtensionPresent(device, "ALC_SOFT_HRTF"))
        attrs.insert(attrs.end(), {ALC_HRTF_SOFT, ALC_FALSE});
    if (alcIsExtensionPresent(device, "ALC_SOFT_output_limiter"))
        attrs.insert(attrs.end(), {ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE});
    attrs.push_back(0);
    context = alcCreateContext(device, attrs.data());
    if (!context) {
        warnNoSound("the loopback device gives no context");
        return false;
    }
    return true;
}

bool clAudioDevice::render(ALCdevice* device, float* out, int frames) {
    if (!g_loopback || !device)
        return false;
    static const auto renderSamples =
        reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!renderSamples)
        return false;
    renderSamples(device, out, frames);
    return true;
}

} // namespace nsAudio
