#pragma once
// One background-music track played straight from its WAV file: the sample
// data is read in chunks of 16384 bytes into a ring of 80 OpenAL buffers
// queued on one source, and every buffer the source has used is refilled with
// the next chunk. A track loops without a gap or ends, can be paused and
// resumed, and reports its progress.
#include "main/audio/emAudioTypes.h"

#include <cstdint>
#include <cstdio>

class clAudioStream {
public:
    static constexpr uint32_t kChunkSize = 16384;
    static constexpr int kBufferCount = 80;
    static constexpr float kGainCeiling = 0.3f;

    enum emState : int32_t {
        STATE_STOPPED = 0,
        STATE_PLAYING = 1,
        STATE_PAUSED = 2,
        STATE_FINISHED = 4,
    };

    clAudioStream();
    ~clAudioStream();
    clAudioStream(const clAudioStream&) = delete;
    clAudioStream& operator=(const clAudioStream&) = delete;

    // The OpenAL buffers and source.
    bool create();
    bool release();

    // Starts a track of the track table (0-101) from its file; false when the
    // stream already plays or the file is refused.
    bool play(nsAudio::emBgmType track);
    // Refills the buffers the source has used; once per frame.
    void update();
    bool stop();
    bool pause();
    // Resumes a paused stream.
    bool play();

    void setLoop(bool on) { m_loop = on; }
    bool getLoop() const { return m_loop; }
    bool isPlaying() const { return (m_state & STATE_PLAYING) != 0; }
    bool isPaused() const { return m_state == STATE_PAUSED; }
    bool isFinished() const { return (m_state & STATE_FINISHED) != 0; }
    int32_t getState() const { return m_state; }
    nsAudio::emBgmType getBgmType() const { return m_track; }
    void setVolume(float v);
    float getVolume() const { return m_volume; }
    // Percentage of the data read so far (0-100); 0 when stopped.
    unsigned getProgress() const;
    uint32_t getSourceName() const { return m_source; }

private:
    void closeFile();
    // Reads n bytes of sample data into the chunk; false when the file ran short.
    bool readChunk(uint32_t n);
    bool seekToData();

    bool m_endOfData;
    bool m_loop;
    float m_volume;
    int32_t m_state;
    int32_t m_drained;
    int32_t m_queued;
    nsAudio::emBgmType m_track;
    std::FILE* m_file;
    uint8_t m_chunk[kChunkSize];
    int32_t m_format;
    uint32_t m_dataSize;
    int32_t m_frequency;
    uint32_t m_buffers[kBufferCount];
    uint32_t m_source;
    uint32_t m_remaining;
    int32_t m_formatTag;
    uint64_t m_dataOffset;
};
