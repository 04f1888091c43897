#pragma once
// The operator's settings record: 34 words, each with its range and default,
// named by its key in the settings file.
#include "main/util/text/teBound.h"

#include <cstdint>
#include <string>

template <int Upper, int Default = 0> using tdTestModeWord = teBound<int, 0, Upper, Default, Upper>;
using tdTestModeClose = teBound<int, 0, 96, 96, 96>;
using tdTestModeVersion = teBound<std::uint32_t, 0, 0xFFFFFFFFu, 0, 0xFFFFFFFFu>;

struct stTestModePimpl {
    static constexpr int kNoClosingTime = 96;

    tdTestModeWord<255> Ver;
    tdTestModeWord<255> Group;
    tdTestModeWord<3> PcbId;
    tdTestModeWord<3> TotalMachine;
    tdTestModeWord<2> CardRW;
    tdTestModeWord<1, 1> SteeringPower;
    tdTestModeWord<1, 1> WinsAndRemains;
    tdTestModeWord<1> EventMode;
    tdTestModeWord<65535, 30912> CalibrationSteering;
    tdTestModeWord<65535, 0x7600> CalibrationGas;
    tdTestModeWord<65535, 32320> CalibrationBrake;
    tdTestModeWord<1023, 511> CalibrationMotorCenter;
    tdTestModeWord<19, 2> GameCost;
    tdTestModeWord<19, 2> ContinueCost;
    tdTestModeWord<19, 4> FullCourseCost;
    tdTestModeWord<19, 2> BuyCardCost;
    tdTestModeWord<19, 2> RenewalCardCost;
    tdTestModeWord<19, 1> TransferCardCost;
    tdTestModeWord<1> FreePlay;
    tdTestModeWord<15, 8> VolumeGame;
    tdTestModeWord<15, 8> VolumeAttract;
    tdTestModeWord<5, 5> OutputLevelMonitorLeft;
    tdTestModeWord<5, 5> OutputLevelMonitorRight;
    tdTestModeWord<5, 5> OutputLevelSeatLeft;
    tdTestModeWord<5, 5> OutputLevelSeatRight;
    tdTestModeClose Close[7]; // Sunday first
    tdTestModeVersion CardVersion;
    tdTestModeVersion TargetVersion;

    // The file's order, keys and section comments; a blank line ends each section.
    template <class Archive> void apply(Archive& ar) {
        ar("-- SYSTEM");
        ar(Ver, "Ver");
        ar("");
        ar("-- GAME OPTION");
        ar(PcbId, "PcbId");
        ar(TotalMachine, "TotalMachine");
        ar(CardRW, "CardRW");
        ar(SteeringPower, "SteeringPower");
        ar(WinsAndRemains, "WinsAndRemains");
        ar(EventMode, "EventMode");
        ar(Group, "Group");
        ar("");
        ar("-- I/O TEST,  I/F INITIALIZE");
        ar(CalibrationSteering, "CalibrationSteering");
        ar(CalibrationGas, "CalibrationGas");
        ar(CalibrationBrake, "CalibrationBrake");
        ar(CalibrationMotorCenter, "CalibrationMotorCenter");
        ar("");
        ar("-- COIN OPTION");
        ar(GameCost, "GameCost");
        ar(ContinueCost, "ContinueCost");
        ar(FullCourseCost, "FullCourseCost");
        ar(BuyCardCost, "BuyCardCost");
        ar(RenewalCardCost, "RenewalCardCost");
        ar(TransferCardCost, "TransferCardCost");
        ar(FreePlay, "FreePlay");
        ar("");
        ar("-- SOUND OPTION");
        ar(VolumeGame, "VolumeGame");
        ar(VolumeAttract, "VolumeAttract");
        ar(OutputLevelMonitorLeft, "OutputLevelMonitorLeft");
        ar(OutputLevelMonitorRight, "OutputLevelMonitorRight");
        ar(OutputLevelSeatLeft, "OutputLevelSeatLeft");
        ar(OutputLevelSeatRight, "OutputLevelSeatRight");
        ar("");
        ar("-- CLOSE SETTING");
        static const char* const kCloseKeys[7] = {"CloseSun", "CloseMon", "CloseTue", "CloseWed",
                                                  "CloseThu", "CloseFri", "CloseSat"};
        for (int day = 0; day < 7; ++day)
            ar(Close[day], kCloseKeys[day]);
        ar("");
        ar("-- DEVELOPE");
        ar(CardVersion, "CardVersion");
        ar(TargetVersion, "TargetVersion");
        ar("");
    }
};
