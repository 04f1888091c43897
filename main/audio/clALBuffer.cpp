#include "main/audio/clALBuffer.h"

#include "main/audio/ImaAdpcm.h"

#include <AL/al.h>
#include <AL/alext.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace nsAudio {
namespace {

bool g_imaFourInOpenAL = false;

// The description the board's ADPCM entry point takes.
struct stAdpcmDescription {
    int32_t format;
    int32_t sampleRate;
    int32_t bitsPerSample;
    int32_t bitsPerSample2;
    int32_t channels;
    int32_t channelMask;
};
using tdBufferDataNV = void(AL_APIENTRY*)(ALuint buffer, const stAdpcmDescription* description,
                                          const ALvoid* data, ALsizei size);

void clearError() {
    (void)alGetError();
}

// Sources may play above unity gain up to what the implementation allows, so a
// sound asked for at gain 1.65 is heard at 1.65.
void raiseGainLimit(ALuint source) {
    if (!alIsExtensionPresent("AL_SOFT_gain_clamp_ex"))
        return;
    const ALfloat limit = alGetFloat(AL_GAIN_LIMIT_SOFT);
    if (limit > 1.0f)
        alSourcef(source, AL_MAX_GAIN, limit);
    clearError();
}

} // namespace

void PrintOpenALErrorState(int code) {
    const char* name = "OTHER ERROR_STATE";
    switch (code) {
    case AL_INVALID_NAME:
        name = "AL_INVALID_NAME";
        break;
    case AL_INVALID_ENUM:
        name = "AL_INVALID_ENUM";
        break;
    case AL_INVALID_VALUE:
        name = "AL_INVALID_VALUE";
        break;
    case AL_INVALID_OPERATION:
        name = "AL_INVALID_OPERATION";
        break;
    case AL_OUT_OF_MEMORY:
        name = "AL_OUT_OF_MEMORY";
        break;
    default:
        break;
    }
    std::printf("%s\n", name);
}

void clALBuffer::allowImaFourInOpenAL(bool on) {
    g_imaFourInOpenAL = on;
}

clALBuffer::clALBuffer() : buffer(0), source(0), position{}, velocity{} {
    clearError();
    alGenBuffers(1, &buffer);
    clearError();
    alGenSources(1, &source);
    clearError();
    if (source != 0)
        raiseGainLimit(source);
}

clALBuffer::~clALBuffer() {
    release();
}

bool clALBuffer::load(const char* path) {
    const bool read = wave.loadFile(path);
    const bool handed = setFileFormat();
    return read && handed;
}

bool clALBuffer::setFileFormat() {
    m_adpcmPath = ADPCM_NONE;
    if (wave.formatTag == clWaveFile::kFormatPcm) {
        ALenum format;
        if (wave.channels == 1)
            format = wave.bitsPerSample == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
        else
            format = wave.bitsPerSample == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
        clearError();
        alBufferData(buffer, format, wave.getData(), static_cast<ALsizei>(wave.getDataSize()),
                     static_cast<ALsizei>(wave.sampleRate));
        return alGetError() == AL_NO_ERROR;
    }
    if (wave.formatTag == clWaveFile::kFormatAdpcm)
        return handAdpcm();
    return true;
}

bool clALBuffer::handAdpcm() {
    const auto board = reinterpret_cast<tdBufferDataNV>(alGetProcAddress("alBufferDataNV"));
    const ALenum boardFormat = alGetEnumValue("AL_FORMAT_NVADPCM_NV");
    if (board && boardFormat != 0) {
        stAdpcmDescription d{};
        if (wave.channels == 1)
            d.channelMask = alGetEnumValue("AL_CHANNELMASK_MONO_NV");
        else if (wave.channels == 2)
            d.channelMask = alGetEnumValue("AL_CHANNELMASK_STEREO_NV");
        d.format = boardFormat;
        d.sampleRate = static_cast<int32_t>(wave.sampleRate);
        d.bitsPerSample = wave.bitsPerSample;
        d.bitsPerSample2 = wave.bitsPerSample;
        d.channels = wave.channels;
        clearError();
        board(buffer, &d, wave.getData(), static_cast<ALsizei>(wave.getDataSize()));
        if (alGetError() == AL_NO_ERROR) {
            m_adpcmPath = ADPCM_BOARD;
            return true;
        }
    }

    const int framesPerBlock = imaSamplesPerBlock(wave.blockAlign, wave.channels);
    if (framesPerBlock == 0 || wave.sampleRate == 0) {
        std::fprintf(stderr, "audio: ADPCM sound refused: %u channels, blocks of %u bytes, %u Hz\n",
                     static_cast<unsigned>(wave.channels), static_cast<unsigned>(wave.blockAlign),
                     static_cast<unsigned>(wave.sampleRate));
        return false;
    }

    // OpenAL's IMA4 takes whole blocks only; a last block cut short is decoded here.
    if (g_imaFourInOpenAL && alIsExtensionPresent("AL_EXT_IMA4") &&
        alIsExtensionPresent("AL_SOFT_block_alignment") && wave.getDataSize() % wave.blockAlign == 0) {
        clearError();
        alBufferi(buffer, AL_UNPACK_BLOCK_ALIGNMENT_SOFT, framesPerBlock);
        alBufferData(buffer, wave.channels == 1 ? AL_FORMAT_MONO_IMA4 : AL_FORMAT_STEREO_IMA4, wave.getData(),
                     static_cast<ALsizei>(wave.getDataSize()), static_cast<ALsizei>(wave.sampleRate));
        const bool ok = alGetError() == AL_NO_ERROR;
        alBufferi(buffer, AL_UNPACK_BLOCK_ALIGNMENT_SOFT, 0);
        clearError();
        if (ok) {
            m_adpcmPath = ADPCM_IMA4;
            return true;
        }
    }

    std::vector<int16_t> pcm;
    std::string why;
    if (!decodeImaAdpcm(wave.getData(), wave.getDataSize(), wave.channels, wave.blockAlign, pcm, &why)) {
        std::fprintf(stderr, "audio: ADPCM sound refused: %s\n", why.c_str());
        return false;
    }
    clearError();
    alBufferData(buffer, wave.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, pcm.data(),
                 static_cast<ALsizei>(pcm.size() * sizeof(int16_t)), static_cast<ALsizei>(wave.sampleRate));
    if (alGetError() != AL_NO_ERROR)
        return false;
    m_adpcmPath = ADPCM_SOFTWARE;
    return true;
}

int clALBuffer::play() {
    clearError();
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, 0);
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcePlay(source);
    return alGetError();
}

int clALBuffer::stop() {
    if (source == 0)
        return AL_NO_ERROR;
    clearError();
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, 0);
    return alGetError();
}

bool clALBuffer::isPlaying() const {
    if (source == 0)
        return false;
    ALint state = AL_STOPPED;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    clearError();
    return state == AL_PLAYING;
}

void clALBuffer::setVolume(float gain, float pan) {
    if (source == 0)
        return;
    if (!(gain >= 0.0f))
        gain = 0.0f;
    clearError();
    alSourcef(source, AL_GAIN, gain);
    if (pan != 0.0f)
        alSource3f(source, AL_POSITION, pan, 0.0f, 0.0f);
    clearError();
}

void clALBuffer::setFreq(float pitch) {
    if (source == 0)
        return;
    if (!(pitch >= 0.0f))
        pitch = 0.0f;
    clearError();
    alSourcef(source, AL_PITCH, pitch);
    clearError();
}

float clALBuffer::getFreq() const {
    ALfloat pitch = 0.0f;
    alGetSourcef(source, AL_PITCH, &pitch);
    clearError();
    return pitch;
}

void clALBuffer::setLooping(bool on) {
    if (source == 0)
        return;
    clearError();
    alSourcei(source, AL_LOOPING, on ? AL_TRUE : AL_FALSE);
    clearError();
}

void clALBuffer::setPosition(float x, float y, float z) {
    if (source == 0)
        return;
    position[0] = x;
    position[1] = y;
    position[2] = z;
    clearError();
    alSource3f(source, AL_POSITION, x, y, z);
    clearError();
}

void clALBuffer::setVelocity(float x, float y, float z) {
    if (source == 0)
        return;
    velocity[0] = x;
    velocity[1] = y;
    velocity[2] = z;
    clearError();
    alSource3f(source, AL_VELOCITY, x, y, z);
    clearError();
}

void clALBuffer::getPosition(float* out) const {
    if (source == 0)
        return;
    out[0] = position[0];
    out[1] = position[1];
    out[2] = position[2];
}

void clALBuffer::release() {
    clearError();
    if (source != 0) {
        alSourceStop(source);
        alSourcei(source, AL_BUFFER, 0);
        alSourcei(source, AL_BUFFER, 0);
        alDeleteSources(1, &source);
        source = 0;
    }
    if (buffer != 0) {
        alDeleteBuffers(1, &buffer);
        buffer = 0;
    }
    clearError();
}

} // namespace nsAudio
