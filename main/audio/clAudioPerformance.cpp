#include "main/audio/clAudioPerformance.h"

#include "main/audio/clALBuffer.h"

namespace nsAudio {

clAudioPerformance::clAudioPerformance() : buffer(nullptr), next(nullptr) {}

clAudioPerformance::clAudioPerformance(const char* path) : buffer(nullptr), next(nullptr) {
    buffer = new clALBuffer;
    buffer->load(path);
}

clAudioPerformance::~clAudioPerformance() {
    if (buffer) {
        buffer->stop();
        buffer->release();
        delete buffer;
        buffer = nullptr;
    }
}

bool clAudioPerformance::load(const char* path) {
    if (buffer) {
        buffer->release();
        delete buffer;
    }
    buffer = new clALBuffer;
    return buffer->load(path);
}

bool clAudioPerformance::play() {
    if (buffer)
        buffer->play();
    return true;
}

bool clAudioPerformance::stop() {
    if (buffer)
        buffer->stop();
    return true;
}

bool clAudioPerformance::setLooping(bool on) {
    if (buffer)
        buffer->setLooping(on);
    return true;
}

bool clAudioPerformance::isPlaying() const {
    return buffer && buffer->isPlaying();
}

bool clAudioPerformance::addNext(clAudioPerformance* p) {
    clAudioPerformance* last = this;
    while (last->next)
        last = last->next;
    last->next = p;
    return true;
}

bool clAudioPerformance::release(clAudioPerformance* p) {
    for (clAudioPerformance* prev = this; prev->next; prev = prev->next) {
        if (prev->next == p) {
            prev->next = p->next;
            p->next = nullptr;
            return true;
        }
    }
    return false;
}

} // namespace nsAudio
