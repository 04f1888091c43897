#pragma once
// The checks and look-ups every menu screen shares: may the player pay for a
// game, a continue or a card; may a card be used or issued now; which sprite
// shows a car, an area's crown, a course, a ramp, a story episode; the music
// the player may pick and its name; the area, handling and power texts; the
// aura a card's car earns. Table look-ups clamp their indices into the table.
#include "main/audio/emAudioTypes.h"
#include "main/car/CarModelData.h"
#include "main/race/control/SConfigPlay.h"

#include <string>

class clK3V9Card;

namespace nsMenuCheck {

bool checkCoinPlay(int* missing);
bool checkCoinContinue(int* missing);
bool checkCoinCardBuy(int* missing);
bool subCoinContinue();
bool subCoinCardBuy();
int getCostContinue();
int getCostCardBuy();
int getCoinIn();

bool checkCardCleaning();
bool checkCardUse();
bool checkCardPublish();

bool evtTimeOut();
bool evtCardMustBuy();
bool evtPasswordDraw();

int getCarLogoSprite(nsCarParts::emCarModelID model, int kind);
int getCrownSpriteM(int area);
int getCrownSprite4RivalSelect(int area);
int getCrownSprite4MatchingInformation(int area);
int getCrownSprite4CrownGetL(int area);
int getCrownSprite4CrownGetS(int area);
int getCrownSprite4CrownGetMsg(int area);
int getCourseNameSprite4CourseDecide(int index);
int getRampNameSprite4CourseDecide(int index);
int getBgSprite4CourseDecide(int index, int night);
int getTimeSprite4CourseDecide(int time);
int getRampImageIdx(int ramp);
int getRampImageBg(int row, int night);
int getRampImageStoryInfo(int row);
int getCourseImageTaIdx(int course);
int getCourseImageTaBg(int row, int night);
int getCourseImageTaCourseName(int row);
int getCourseImageTaRampName(int row);
int getStoryImageIdx(int story);
int getStoryImageScenario(int row);
int getStoryImageTitle(int row);
int getCarImageTitle(int row);
int getStCharCarImage(nsCarParts::emCarModelID model);

bool checkSrotyIrregularRival(int story, int slot);
bool checkSrotyIrregularRival(ECharacter character);

int getBgmSelect1st(int group);
int getBgmSelectNext(int group, int entry);
int getBgmSelectId(int group, int entry);
int getBgmSelectIdx(int group, nsAudio::emBgmType bgm);
std::wstring getBgmSelectName(int group, int entry);
int getBgmSelectIcon(int group, int entry);
int getBgmIcon(int group, nsAudio::emBgmType bgm);
std::wstring getBgmName(int group, nsAudio::emBgmType bgm);

std::wstring getAreaName(int area);
std::wstring getHandleName(int handling);
std::wstring getPowerName(int horsePower);

bool checkAura(const clK3V9Card& card, int* type, float* scale);

} // namespace nsMenuCheck
