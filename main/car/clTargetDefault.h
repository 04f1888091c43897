#pragma once
// The built-in opponents a new cabinet starts with: the target holders that
// become built-in target records, and the entries of the default time-attack
// rankings. Both hold one index into a constant table.
#include <string>

#include "main/car/clEffIdType.h"

class clCarStyle;

class clTargetDefault {
public:
    struct stData {
        int carNumber;
        const char* fileName;
        const char* latinName;
        const wchar_t* name;
        const wchar_t* latinWideName;
        int title;
        int playerClass;
        int car;
        int customColor;
        int vinyl;
        int bonnet;
        int wing;
        int aero;
        int aeroMirror;
        int wheel;
        int neon;
        int dressUp;
        int tunePower;
        int tuneHandling;
        int odoCount;
        int crownArea; // 0-5, 6 for none
    };

    explicit clTargetDefault(int index) : index_(index) {}

    static int size();
    const stData* data() const;
    int getCarNumber() const { return data()->carNumber; }
    const char* getFileName() const { return data()->fileName; }
    std::wstring getName() const { return data()->name; }
    // A default car style set from the record, each value clamped into its range.
    clCarStyle getCarStyle() const;

private:
    int index_;
};

class clRankingDefault {
public:
    struct stData {
        int number;
        const char* name;
        const char* latinName;
        const wchar_t* wideName;
        const wchar_t* latinWideName;
        int one;
        int zero;
        int car;
        int customColor;
        int vinyl;
        int bonnet;
        int wing;
        int aero;
        int aeroMirror;
        int wheel;
        int neon;
        int tunePower;
        int tuneHandling;
        int dressUp;
    };

    explicit clRankingDefault(int entry) : entry_(entry) {}

    static int size() { return 100; }
    // Entry i reads record i mod 47.
    const stData* data() const;
    clEffIdType getId() const;
    std::wstring getName() const { return data()->wideName; }
    // Sets the record's car and parts on the style; its other fields keep their values.
    void getCarStyle(clCarStyle& style) const;

private:
    int entry_;
};
