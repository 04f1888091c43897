#pragma once
// A loaded sound effect: the owner of one clALBuffer and a link in the list of
// loaded sounds (headed by clAudioManage::ms_pPerformance, in load order).
namespace nsAudio {

class clALBuffer;

class clAudioPerformance {
public:
    clAudioPerformance();
    // Makes a buffer and loads it from path (a file that cannot be read gives a silent buffer).
    explicit clAudioPerformance(const char* path);
    ~clAudioPerformance();
    clAudioPerformance(const clAudioPerformance&) = delete;
    clAudioPerformance& operator=(const clAudioPerformance&) = delete;

    // Replaces the buffer by a new one loaded from path.
    bool load(const char* path);

    clALBuffer* getALBufferPtr() const { return buffer; }
    clAudioPerformance* getNextPtr() const { return next; }

    bool play();
    bool stop();
    bool setLooping(bool on);
    bool isPlaying() const;

    // Appends p after the last entry of the chain that follows this one.
    bool addNext(clAudioPerformance* p);
    // Unlinks p from the entries after this one; false when it is not there.
    bool release(clAudioPerformance* p);

private:
    clALBuffer* buffer;
    clAudioPerformance* next;
};

} // namespace nsAudio
