#pragma once

#include "engine/core/object/kvClassMacros.h"
#include "engine/core/object/kvMetaEnum.h"
#include "engine/utils/kvMersenneTwister.h"

#include <cstdint>

namespace Zuz::Utils {

// Abstract generator; asking for one yields a Mersenne Twister.
class kvRandomNumber : public Core::kvObject {
    KV_DECLARE_CLASS(kvRandomNumber)

public:
    virtual void seed(unsigned int) {}
    virtual uint32_t getNumber() { return 0; }
    static void userRegister();
};

// MT19937 seeded by the 69069 rule; every new or reset generator runs the sequence of seed 5150.
class kvMersenneTwisterRandomNumber : public kvRandomNumber {
    KV_DECLARE_CLASS(kvMersenneTwisterRandomNumber)

public:
    enum constants { N = MersenneTwister::N, M = MersenneTwister::M };
    static Core::kvMetaEnum* getconstantsMetaEnum();
    static Core::kvMetaEnum* constants_Meta;

    static constexpr unsigned int kDefaultSeed = 5150;

    void userResetFields(bool full) override;
    void seed(unsigned int s) override { MersenneTwister::seed(_mt, _mti, s); }
    uint32_t getNumber() override { return getNumberNonVirtual(); }
    uint32_t getNumberNonVirtual() { return MersenneTwister::next(_mt, _mti); }

    int _mti = N;
    uint32_t _mt[N] = {};
    KV_FIELD_HANDLES(_mti, _mt)
};

} // namespace Zuz::Utils
