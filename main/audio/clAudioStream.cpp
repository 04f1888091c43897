#include "main/audio/clAudioStream.h"

#include "main/audio/AudioPaths.h"
#include "main/audio/clALBuffer.h"
#include "main/audio/clWaveFile.h"
#include "tables/audio/AudioTables.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <cstring>
#include <string>

namespace {

void clearError() {
    (void)alGetError();
}

// Prints the error of the OpenAL call just made, if any. Without a context
// (no sound device) every call fails and nothing is worth a line.
bool reportError() {
    if (!alcGetCurrentContext())
        return false;
    const ALenum err = alGetError();
    if (err == AL_NO_ERROR)
        return false;
    nsAudio::PrintOpenALErrorState(err);
    return true;
}

} // namespace

clAudioStream::clAudioStream()
    : m_endOfData(false), m_loop(true), m_volume(0.0f), m_state(STATE_STOPPED), m_drained(0), m_queued(0),
      m_track(nsAudio::BGM_NONE), m_file(nullptr), m_chunk{}, m_format(0), m_dataSize(0),
      m_frequency(0), m_buffers{}, m_source(0), m_remaining(0), m_formatTag(0), m_dataOffset(0) {}

clAudioStream::~clAudioStream() {
    closeFile();
}

void clAudioStream::closeFile() {
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
}

bool clAudioStream::create() {
    clearError();
    alGenBuffers(kBufferCount, m_buffers);
    clearError();
    alGenSources(1, &m_source);
    clearError();
    return true;
}

bool clAudioStream::release() {
    clearError();
    if (m_source != 0) {
        alSourceStop(m_source);
        alSourcei(m_source, AL_BUFFER, 0);
        alDeleteSources(1, &m_source);
        m_source = 0;
    }
    alDeleteBuffers(kBufferCount, m_buffers);
    std::memset(m_buffers, 0, sizeof m_buffers);
    clearError();
    closeFile();
    return true;
}

bool clAudioStream::seekToData() {
    return m_file && std::fseek(m_file, static_cast<long>(m_dataOffset), SEEK_SET) == 0;
}

bool clAudioStream::readChunk(uint32_t n) {
    const std::size_t got = m_file ? std::fread(m_chunk, 1, n, m_file) : 0;
    if (got < n) {
        std::memset(m_chunk + got, 0, n - got); // a file cut short since its start reads as silence
        return false;
    }
    return true;
}

bool clAudioStream::play(nsAudio::emBgmType track) {
    if (m_state == STATE_PLAYING)
        return false;
    closeFile();
    m_track = track;
    if (track < 0 || track >= nsAudio::kBgmTrackCount)
        return false;
    const std::string path = nsAudio::dataFile(nsAudio::kBgmTracks[track].path);

    uint16_t channels = 0;
    uint16_t bits = 0;
    {
        clWaveFile header;
        if (!header.loadFile(path.c_str()))
            return false;
        m_formatTag = header.formatTag;
        channels = header.channels;
        bits = header.bitsPerSample;
        m_dataSize = header.getDataSize();
        m_frequency = static_cast<int32_t>(header.sampleRate);
        m_dataOffset = header.dataOffset;
    }
    if (m_formatTag != clWaveFile::kFormatPcm) {
        std::fprintf(stderr, "audio: %s: music must be PCM\n", path.c_str());
        return false;
    }
    if ((channels != 1 && channels != 2) || (bits != 8 && bits != 16) || m_frequency <= 0) {
        std::fprintf(stderr, "audio: %s: music of %u channels, %u bits, %d Hz cannot be played\n",
                     path.c_str(), static_cast<unsigned>(channels), static_cast<unsigned>(bits), m_frequency);
        return false;
    }
    if (channels == 1)
        m_format = bits == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
    else
        m_format = bits == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
    const uint32_t frameBytes = channels * (bits / 8u);
    m_dataSize -= m_dataSize % frameBytes; // whole sample frames only

    m_file = std::fopen(path.c_str(), "rb");
    if (!m_file) {
        m_state = STATE_STOPPED;
        return false;
    }

    // A stream that was paused or finished still holds its old queue.
    clearError();
    alSourceStop(m_source);
    alSourcei(m_source, AL_BUFFER, 0);
    clearError();

    m_drained = 0;
    m_queued = 0;
    m_remaining = m_dataSize;
    seekToData();
    while (m_queued < kBufferCount) {
        const bool last = m_remaining <= kChunkSize;
        const uint32_t n = last ? m_remaining : kChunkSize;
        readChunk(n);
        if (last) {
            std::memset(m_chunk + n, 0, kChunkSize - n); // the rest of the last buffer plays as silence
            m_remaining = 0;
        } else {
            m_remaining -= n;
        }
        clearError();
        alBufferData(m_buffers[m_queued], m_format, m_chunk, kChunkSize, m_frequency);
        reportError();
        ++m_queued;
        if (last)
            break;
    }
    clearError();
    alSourceQueueBuffers(m_source, m_queued, m_buffers);
    reportError();
    m_endOfData = false;
    m_state = STATE_PLAYING;
    alSourcePlay(m_source);
    reportError();
    return true;
}

void clAudioStream::update() {
    if (m_state != STATE_PLAYING)
        return;
    ALint processed = 0;
    alGetSourcei(m_source, AL_BUFFERS_PROCESSED, &processed);
    clearError();
    for (ALint i = 0; i < processed; ++i) {
        ALuint buffer = 0;
        if (m_endOfData) {
            alSourceUnqueueBuffers(m_source, 1, &buffer);
            clearError();
            if (++m_drained >= m_queued)
                m_state = STATE_FINISHED;
            return; // after the end of the data, one buffer per frame
        }
        clearError();
        alSourceUnqueueBuffers(m_source, 1, &buffer);
        if (reportError())
            return;
        const uint32_t n = m_remaining < kChunkSize ? m_remaining : kChunkSize;
        if (n == m_remaining)
            m_endOfData = true;
        readChunk(n);
        m_remaining -= n;
        if (m_endOfData && m_loop) {
            seekToData();
            m_endOfData = false;
            m_drained = 0;
            m_remaining = m_dataSize;
        }
        clearError();
        alBufferData(buffer, m_format, m_chunk, static_cast<ALsizei>(n), m_frequency);
        reportError();
        alSourceQueueBuffers(m_source, 1, &buffer);
        reportError();
    }
}

bool clAudioStream::stop() {
    if (m_state == STATE_STOPPED)
        return false;
    clearError();
    alSourceStop(m_source);
    alSourcei(m_source, AL_BUFFER, 0);
    clearError();
    m_state = STATE_STOPPED;
    m_track = nsAudio::BGM_NONE;
    closeFile();
    return true;
}

// Paused, the source keeps its place in the queue and goes on from there.
bool clAudioStream::pause() {
    if (m_state != STATE_PLAYING)
        return false;
    m_state = STATE_PAUSED;
    alSourcePause(m_source);
    clearError();
    return true;
}

bool clAudioStream::play() {
    if (m_state != STATE_PAUSED)
        return false;
    m_state = STATE_PLAYING;
    alSourcePlay(m_source);
    clearError();
    return true;
}

void clAudioStream::setVolume(float v) {
    if (v < 0.0f || v != v)
        v = 0.0f;
    else if (v > 1.0f)
        v = 1.0f;
    m_volume = v;
    alSourcef(m_source, AL_GAIN, v * kGainCeiling);
    clearError();
}

unsigned clAudioStream::getProgress() const {
    if (m_state == STATE_STOPPED || m_dataSize == 0)
        return 0;
    return static_cast<unsigned>((static_cast<uint64_t>(m_dataSize - m_remaining) * 100u) / m_dataSize);
}
