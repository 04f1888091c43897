#pragma once
// The numbers by which the program names its sounds and music.
#include <cstdint>

namespace nsAudio {

// Which of the two stored volumes is in use.
enum emVolumeType : int32_t {
    VOLUME_TYPE_GAME = 0,
    VOLUME_TYPE_ATTRACT = 1,
};

// The car sounds as the game names them; each reaches a loop slot of the same
// number, except the valve, which plays a one-shot chosen by the car type.
enum emCarSoundType : int32_t {
    CAR_SOUND_AIR = 0,
    CAR_SOUND_TURBIN = 1,
    CAR_SOUND_BRAKE = 2,
    CAR_SOUND_SLIP = 3,
    CAR_SOUND_VALB = 4,
    CAR_SOUND_REV = 5,
    CAR_SOUND_WALL = 6,
    CAR_SOUND_DART1 = 7,
    CAR_SOUND_DART2 = 8,
    CAR_SOUND_TR1 = 9,
    CAR_SOUND_TR2 = 10,
};

// The one-shot effects.
enum emOneshotType : int32_t {
    ONESHOT_VALB1 = 0,
    ONESHOT_VALB2 = 1,
    ONESHOT_VALB3 = 2,
    ONESHOT_GYAP = 3,
    ONESHOT_CRASH1 = 4,
    ONESHOT_CRASH2 = 5,
    ONESHOT_CRASH3 = 6,
    ONESHOT_CRASH4 = 7,
    ONESHOT_CRASH5 = 8,
    ONESHOT_BACKFIRE1 = 9,
    ONESHOT_BACKFIRE2 = 10,
    ONESHOT_CREDIT = 11,
    ONESHOT_START321 = 12,
    ONESHOT_STARTGO = 13,
    ONESHOT_TURNING = 14,
    ONESHOT_TICOUNT = 15,
    ONESHOT_REVERSE = 16,
    ONESHOT_PHONE = 17,
    ONESHOT_PHONE2 = 18,
    ONESHOT_CHALLENG = 19,
    ONESHOT_CONTINUE1 = 20,
    ONESHOT_CONTINUE2 = 21,
    ONESHOT_SOUNDTEST_LR = 22,
    ONESHOT_SOUNDTEST_L = 23,
    ONESHOT_SOUNDTEST_R = 24,
    ONESHOT_CURSOR = 25,
    ONESHOT_SELECT = 26,
    ONESHOT_CANCEL = 27,
    ONESHOT_NAMECUR = 28,
    ONESHOT_NAMESEL = 29,
    ONESHOT_TUNING = 30,
    ONESHOT_APPROACH1 = 31,
    ONESHOT_APPROACH2 = 32,
    ONESHOT_CUTIN1 = 33,
    ONESHOT_CUTIN2 = 34,
    ONESHOT_FINISH1 = 35,
    ONESHOT_FINISH2 = 36,
    ONESHOT_WINDOW = 37,
    ONESHOT_RESULT = 38,
    ONESHOT_GAMEOVER = 39,
    ONESHOT_CHALLENGE2 = 40,
    ONESHOT_RESULT2 = 41,
    ONESHOT_TURNING2 = 42,
    ONESHOT_TURNING3 = 43,
    ONESHOT_WIN = 44,
    ONESHOT_APPROACH3 = 45,
    ONESHOT_HANABI1 = 46,
    ONESHOT_HANABI2 = 47,
    ONESHOT_RANK = 48,
    ONESHOT_TICOUNT2 = 49,
    ONESHOT_CRASH6 = 50,
    ONESHOT_APPROACH6 = 51,
    ONESHOT_LEVELUP = 52,
    ONESHOT_ODOCOUNT = 53,
    ONESHOT_RESULTPASS = 54,
    ONESHOT_TITLEGET = 55,
    ONESHOT_WINBIGSTAR = 56,
    ONESHOT_TURNING4 = 57,
    ONESHOT_TURNING5 = 58,
    ONESHOT_TURNING6 = 59,
    ONESHOT_DOOROPEN = 60,
    ONESHOT_DOORCLOSE = 61,
    ONESHOT_ENGINESTART = 62,
    ONESHOT_GAMESTART = 63,
    ONESHOT_NAMEBUZZER = 64,
    ONESHOT_PARTSEQUIP = 65,
    ONESHOT_PARTSGET = 66,
    ONESHOT_TUNINGBAR = 67,
    ONESHOT_HERI = 68,
    ONESHOT_JET = 69,
    ONESHOT_JACKDOWN = 70,
    ONESHOT_JACKUP = 71,
    ONESHOT_PARTSCOMP = 72,
    ONESHOT_RIVALINTRO = 73,
    ONESHOT_TUNING1 = 74,
    ONESHOT_TUNING2 = 75,
    ONESHOT_CUTIN2_TEN = 76,
    ONESHOT_APPROACH2_TEN = 77,
    ONESHOT_APPROACH3_TEN = 78,
    ONESHOT_PARTSCOMP_TEN = 79,
};

// The other-sound slots (the sounds of traffic cars in a race).
enum emOtherType : int32_t {
    OTHER_0 = 0,
    OTHER_1 = 1,
    OTHER_2 = 2,
    OTHER_3 = 3,
    OTHER_4 = 4,
    OTHER_5 = 5,
    OTHER_6 = 6,
    OTHER_7 = 7,
};

// A background track: -1 no music, 0-101 an entry of the track table.
enum emBgmType : int32_t {
    BGM_NONE = -1,
    BGM_FIRST = 0,
    BGM_STORY_RESULT = 100,
    BGM_TEST = 101,
    BGM_LAST = 101,
};

// How a track start treats the music already playing.
enum emSndCtlType : int32_t {
    SND_CTL_RESTART = 0,  // start the requested track anew
    SND_CTL_CONTINUE = 1, // leave it when the same track already plays
};

// The music volume chosen on the player's card.
enum emBgmVolumeType : int32_t {
    BGM_VOLUME_TYPE_NONE = 0,
    BGM_VOLUME_TYPE_SMALL = 1,
    BGM_VOLUME_TYPE_MIDDLE = 2,
    BGM_VOLUME_TYPE_LARGE = 3,
};

inline constexpr int kEngineCount = 4;
inline constexpr int kLoopCount = 15;
inline constexpr int kOneshotCount = 80;
inline constexpr int kOtherCount = 8;
inline constexpr int kBgmCount = 102;

} // namespace nsAudio
