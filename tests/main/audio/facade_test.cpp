#include "main/audio/SND.h"
#include "main/audio/clAudio.h"

#include <gtest/gtest.h>

TEST(AudioFacade, CreateMakesOneFacadeReachedThroughTheSingleton) {
    nsAudio::clAudio* const audio = nsAudio::clAudio::create();
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(teSingleton<nsAudio::clAudio>::sm_instance, audio);
    EXPECT_EQ(nsAudio::clAudio::create(), audio);
    nsAudio::SNDSetMasterVolume(0.5f);
    delete audio;
    EXPECT_EQ(teSingleton<nsAudio::clAudio>::sm_instance, nullptr);
}
