#pragma once

// Particle arrays: a fixed number of particle records whose attributes are
// start values with linear and quadratic time terms. Each frame the array
// evaluates them into one of two vertex arrays and draws them as primitives
// or point sprites.

#include <cstddef>
#include <cstdint>

#include "engine/core/object/kvObject.h"
#include "engine/gfx/kvGfxEnums.h"
#include "engine/gfx/kvPointSpriteExt.h"
#include "engine/math/kvVec2f.h"
#include "engine/math/kvVec3f.h"
#include "engine/math/kvVec4f.h"

namespace Zuz::Gfx {

class kvVisualContext;
class kvVertexArray;
class kvIndexArray;
class kvPrimLengthArray;

// Particles drawn and updated since start (read by the context's statistics).
extern int64_t gStatParticleCount;
extern int64_t gStatParticleUpdateCount;

// One particle: 45 floats, 180 bytes. The layout is stored in scene files.
struct kvParticle {
    Math::kvVec3f startPosition;
    Math::kvVec3f positionLinear;
    Math::kvVec3f positionQuadratic;
    Math::kvVec4f startColor;
    Math::kvVec4f colorLinear;
    Math::kvVec4f colorQuadratic;
    Math::kvVec2f startSize;
    Math::kvVec2f sizeLinear;
    Math::kvVec2f sizeQuadratic;
    Math::kvVec2f startTexCoords[2];
    float rotationQuadratic = 0;
    float rotationLinear = 0;
    float startRotation = 0;
    float lifetimeRate = 0;
    float lifetimeOffset = 0;
    float reservedValue = 0;
    Math::kvVec2f texCoord0Linear;
    Math::kvVec2f texCoord0Quadratic;
    Math::kvVec2f texCoord1Linear;
    Math::kvVec2f texCoord1Quadratic;
};
static_assert(sizeof(kvParticle) == 180);
static_assert(offsetof(kvParticle, startColor) == 36);
static_assert(offsetof(kvParticle, startSize) == 84);
static_assert(offsetof(kvParticle, startTexCoords) == 108);
static_assert(offsetof(kvParticle, rotationQuadratic) == 124);
static_assert(offsetof(kvParticle, lifetimeRate) == 136);
static_assert(offsetof(kvParticle, texCoord0Linear) == 148);
static_assert(offsetof(kvParticle, texCoord1Quadratic) == 172);

class kvParticleFormat : public Core::kvObject {
    KV_DECLARE_CLASS(kvParticleFormat)

public:
    enum KV_GFX_PARTICLE_COORD : int32_t {
        KV_GFX_PARTICLE_COORD_NONE = 0,
        KV_GFX_PARTICLE_COORD_CONSTANT = 1,
        KV_GFX_PARTICLE_COORD_LINEAR = 2,
        KV_GFX_PARTICLE_COORD_QUADRATIC = 3
    };
    static Core::kvMetaEnum* getKV_GFX_PARTICLE_COORDMetaEnum();

    void copyValues(const kvParticleFormat& other);

    KV_GFX_PARTICLE_COORD _position = KV_GFX_PARTICLE_COORD_NONE;
    KV_GFX_PARTICLE_COORD _color = KV_GFX_PARTICLE_COORD_NONE;
    KV_GFX_PARTICLE_COORD _width = KV_GFX_PARTICLE_COORD_NONE;
    KV_GFX_PARTICLE_COORD _height = KV_GFX_PARTICLE_COORD_NONE;
    KV_GFX_PARTICLE_COORD _textureCoord = KV_GFX_PARTICLE_COORD_NONE;
    KV_GFX_DRAW _primType = KV_GFX_DRAW_POINTS;
    kvPointSpriteExt::KV_GFX_SPRITE_TYPE _spriteType = kvPointSpriteExt::KV_GFX_SPRITE_TYPE_POINTS;
    kvPointSpriteExt::KV_GFX_SPRITE_SIZE_SPACE _spriteSpace =
        kvPointSpriteExt::KV_GFX_SPRITE_SIZE_WORLD_COORDINATE;
    KV_GFX_PARTICLE_COORD _rotation = KV_GFX_PARTICLE_COORD_NONE;
    KV_GFX_PARTICLE_COORD _lifetime = KV_GFX_PARTICLE_COORD_NONE;
    KV_FIELD_HANDLES(_position, _color, _width, _height, _textureCoord, _primType, _spriteType, _spriteSpace,
                     _rotation, _lifetime)
};

// Writes count particles from first at time t into a vertex array (through
// the sprite extension when one is given).
using kvParticleUpdateFunction = void (*)(float t, unsigned int count, unsigned int first, float* records,
                                          unsigned int stride, kvVertexArray* vertexArray,
                                          kvPointSpriteExt* sprites);

class kvParticleArray : public Core::kvObject {
    KV_DECLARE_CLASS(kvParticleArray)

public:
    using KV_GFX_PARTICLE_COORD = kvParticleFormat::KV_GFX_PARTICLE_COORD;
    enum KV_GFX_PARTICLE_ARRAY_LIFE : int32_t {
        KV_GFX_PARTICLE_ARRAY_ACTIVE = 0,
        KV_GFX_PARTICLE_ARRAY_DEAD = 1,
        KV_GFX_PARTICLE_ARRAY_NOTACTIVE = 2
    };
    enum KV_GFX_PARTICLE_ARRAY_LIFE_CONTROL : int32_t {
        KV_GFX_PARTICLE_ARRAY_NONE = 0,
        KV_GFX_PARTICLE_ARRAY_LOOP = 1,
        KV_GFX_PARTICLE_ARRAY_START_END = 2
    };
    static Core::kvMetaEnum* getKV_GFX_PARTICLE_ARRAY_LIFEMetaEnum();
    static Core::kvMetaEnum* getKV_GFX_PARTICLE_ARRAY_LIFE_CONTROLMetaEnum();

    static constexpr unsigned kParticleSize = sizeof(kvParticle);

    void userDestruct() override;
    void userResetFields(bool byReference) override;
    void postFileRead() override;

    virtual bool useHardwareParticles() { return false; }
    virtual int configure(const kvParticleFormat* format, unsigned int maxNum, float lifeStart, float lifeEnd,
                          Core::kvContext* context);
    virtual int appendParticle(kvParticle* particle);
    virtual void setParticle(kvParticle* particle, unsigned int slot);
    virtual kvParticle* getEditableParticle(unsigned int slot);
    virtual void commitParticleEdits(const kvParticle&);
    virtual bool updateParticle(float time, unsigned int count, unsigned int offset,
                                KV_GFX_PARTICLE_ARRAY_LIFE* status);
    virtual void renderParticle();
    virtual void setPrimLengthArray(kvPrimLengthArray* array, unsigned int num, unsigned int offset);
    virtual unsigned int getParticleCount() { return _maxNum; }
    virtual kvParticleFormat* getParticleFormat() { return _particleFormat; }
    virtual float getParticleCurrentTime() { return _currentTime; }
    virtual void setParticleArrayLifeStart(float value) { _particleLifeStart = value; }
    virtual void setParticleArrayLifeEnd(float value) { _particleLifeEnd = value; }
    virtual float getParticleArrayLifeStart() { return _particleLifeStart; }
    virtual float getParticleArrayLifeEnd() { return _particleLifeEnd; }
    virtual void reset();
    virtual void setTimeControlState(KV_GFX_PARTICLE_ARRAY_LIFE_CONTROL state) { _timeControlState = state; }

    // The evaluator chosen for a format, or null when the general one must run.
    static kvParticleUpdateFunction chooseUpdateFunction(const kvParticleFormat& format,
                                                         kvVertexFormat vertexFormat, float xImageCount,
                                                         float yImageCount, bool hasTextureCoordinates,
                                                         bool continuousTime);
    // Entry i of the 36-entry evaluator table.
    static kvParticleUpdateFunction getUpdateFunction(unsigned index);

    static void userRegister();
    static void userUnregister();

    kvParticleFormat* _particleFormat = nullptr;
    uint32_t _maxNum = 0;
    uint32_t _arrayIndex = 0;
    float _particleLifeStart = 0.0f;
    float _particleLifeEnd = 1.0f;
    float _currentTime = 0.0f;
    uint32_t _particleDataSize = 0;
    float* _particleArray = nullptr;
    kvVertexArray* _internalVertexArray = nullptr;
    kvVisualContext* _context = nullptr;
    kvPointSpriteExt* _pointSpriteInterface = nullptr;
    uint32_t _particleOffset = 0;
    uint32_t _particleNum = 0;
    int32_t _primLengthArrayNum = 0;
    int32_t _primLengthArrayOffset = 0;
    kvPrimLengthArray* _primLengthArray = nullptr;
    bool _setConstant = false;
    bool _configured = false;
    kvParticleUpdateFunction _updateFunction = nullptr;
    KV_GFX_PARTICLE_ARRAY_LIFE_CONTROL _timeControlState = KV_GFX_PARTICLE_ARRAY_NONE;
    float _particleLifetimeEndOffset = 0.0f;
    uint32_t _aliveParticleNum = 0;
    bool _useIndexArray = false;
    kvIndexArray* _internalIndexArray = nullptr;
    float _xImageCount = 1.0f;
    float _yImageCount = 1.0f;
    bool _loopTime = true;
    bool _continuousTime = false;
    float _startOffset = 0.0f;
    bool _hasTextureCoordinates = false;
    kvVertexArray* _internalVertexArrayDouble = nullptr;
    bool _whichVertexArray = false;
    bool _setConstantDouble = false;
    bool _hardwareSupport = false;
    KV_FIELD_HANDLES(_particleFormat, _maxNum, _arrayIndex, _particleLifeStart, _particleLifeEnd,
                     _currentTime, _particleDataSize, _particleArray, _internalVertexArray, _context,
                     _pointSpriteInterface, _particleOffset, _particleNum, _primLengthArrayNum,
                     _primLengthArrayOffset, _primLengthArray, _setConstant, _configured, _updateFunction,
                     _timeControlState, _particleLifetimeEndOffset, _aliveParticleNum, _useIndexArray,
                     _internalIndexArray, _xImageCount, _yImageCount, _loopTime, _continuousTime,
                     _startOffset, _hasTextureCoordinates, _internalVertexArrayDouble, _whichVertexArray,
                     _setConstantDouble, _hardwareSupport)

    static kvIndexArray* _sharedIndexArray;

protected:
    kvParticle* record(unsigned int slot) const {
        return reinterpret_cast<kvParticle*>(reinterpret_cast<unsigned char*>(_particleArray) +
                                             size_t(slot) * _particleDataSize);
    }
    bool computeParticleLifetime(const Math::kvVec2f& lifetime, float& t) const;
    void setConstantParticle();
    void setNonConstantParticle(bool perParticleTime, KV_GFX_PARTICLE_COORD threshold);
    void snapToImageGrid(Math::kvVec2f& corner) const;
    void unbindSpriteExtension();
};

class kvParticleArrayHelper : public Core::kvObject {
    KV_DECLARE_CLASS(kvParticleArrayHelper)

public:
    enum KV_GFX_PARTICLE_ARRAY_HELPER_COMPONENT : int32_t {
        KV_GFX_PARTICLE_ARRAY_HELPER_POSITION = 0,
        KV_GFX_PARTICLE_ARRAY_HELPER_COLOR = 1,
        KV_GFX_PARTICLE_ARRAY_HELPER_SIZE = 2,
        KV_GFX_PARTICLE_ARRAY_HELPER_RADIAN = 3,
        KV_GFX_PARTICLE_ARRAY_HELPER_LIFETIME = 4
    };
    static Core::kvMetaEnum* getKV_GFX_PARTICLE_ARRAY_HELPER_COMPONENTMetaEnum();

    kvParticleArray* _particleArray = nullptr;
    float _randomVector[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    bool _globalRandomNumber = false;
    KV_FIELD_HANDLES(_particleArray, _randomVector, _globalRandomNumber)
};

} // namespace Zuz::Gfx
