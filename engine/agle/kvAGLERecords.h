#pragma once

// The plain records the OpenGL render context keeps in its slot arrays and
// hands between its parts: draw record, render destinations and their
// frame-buffer objects, lights, materials and textures.

#include <cstdint>

#include "engine/agle/kvAGLEGL.h"
#include "engine/gfx/kvGfxEnums.h"
#include "engine/math/kvMatrix44f.h"
#include "engine/math/kvVec3f.h"
#include "engine/math/kvVec4f.h"

namespace Zuz::Gfx {

class kvAGLEVertexArray1_1;
class kvImage;
class kvAGLEVisualContext;

// What one draw feeds to OpenGL, rewritten for every draw.
struct DisplayListInfo {
    kvAGLEVertexArray1_1* _vertexArray;
    uint32_t _vertexMask;
    bool _positionOn;
    bool _normalOn;
    bool _colorOn;
    bool _binormalOn;
    bool _tangentOn;
    bool _texCoordOn[8];
    int32_t _texCoordSet[8];
    int32_t _texCoordSetCount;
    int32_t _vertexOffset;
    int32_t _indexOffset;
};

// The frame-buffer object of a texture destination. A name of all bits set
// marks a record prepared and not built.
struct InternalFBO {
    static constexpr uint32_t kNotBuilt = 0xFFFFFFFFu;
    uint32_t framebufferName;
    uint32_t colorTextureName;
    uint32_t depthTextureName;
    bool createdColorTexture;
    bool createdDepthTexture;
};

struct InternalPBuffer {};

struct Texture;

struct RenderDestination {
    int width;
    int height;
    int colorBits;
    int depthBits;
    int alphaBits;
    int stencilBits;
    float pixelAspectRatio;
    KV_GFX_RENDERDESTINATION_TYPE type;
    InternalFBO fbo;
    Texture* colorTexture;
    int colorTextureHandle;
    bool ownsColorTexture;
    Texture* depthTexture;
    int depthTextureHandle;
    bool ownsDepthTexture;

    void initDefault();
};

// Frame-buffer objects of texture destinations.
class FBOInterface {
public:
    bool init(kvAGLEVisualContext* context);
    void destroy(InternalFBO& fbo);
    bool create(InternalFBO& fbo, RenderDestination* destination);
    bool internalCreate(InternalFBO& fbo, RenderDestination* destination);
    void setColorTexture(InternalFBO& fbo, int textureName);
    void setDepthTexture(InternalFBO& fbo, int textureName);
    void makeCurrent(RenderDestination* destination);
    void unmakeCurrent();

    uint32_t currentFramebuffer = 0;
};

// Pixel buffers: created with the context, doing nothing.
class PBufferInterface {
public:
    bool init(kvAGLEVisualContext*) { return true; }
    bool create(InternalPBuffer&, RenderDestination*) { return false; }
    void makeCurrent(RenderDestination*) {}
    void unmakeCurrent() {}
    void destroy(InternalPBuffer&) {}
    void updateTexture(RenderDestination*, int) {}
    void bindPBuffer(RenderDestination*, int) {}
};

// The status of the bound frame buffer, reported with where; 0 or -1.
int GL_FBO_GET_ERR(const char* where);
extern int fboError;

struct InternalLightObj {
    int32_t _glLightIndex;
    Math::kvMatrix44f _modelViewMatrix;
    Math::kvVec4f _diffuse;
    Math::kvVec4f _ambient;
    Math::kvVec4f _specular;
    Math::kvVec4f _position;
    Math::kvVec4f _direction;
    Math::kvVec4f _eyePosition;
    Math::kvVec4f _eyeDirection;
    float _cutoffAngle;
    float _falloffRate;
    Math::kvVec3f _attenuation;
    bool _bEnabled;
    bool _bHasSpecular;
    KV_GFX_LIGHT_TYPE _type;

    void initDefault();
};

struct InternalMaterialObj {
    Math::kvVec4f _diffuse;
    Math::kvVec4f _ambient;
    Math::kvVec4f _specular;
    Math::kvVec4f _emissive;
    float _shininess;

    void initDefault();
};

struct Texture {
    KV_GFX_TEXTURE_FORMAT _format;
    KV_GFX_TEXTURE_FILTER _minFilter;
    KV_GFX_TEXTURE_FILTER _magFilter;
    KV_GFX_TEXTURE_WRAP _wrapS;
    KV_GFX_TEXTURE_WRAP _wrapT;
    KV_GFX_TEXTURE_SOURCE _source;
    uint32_t _mode;
    int32_t _depth;
    uint8_t _border;
    int32_t _width;
    int32_t _height;
    kvImage** _sourceImages;
    kvImage** _uploadImages;
    int32_t _slotCount;
    uint32_t _maxLevel;
    GLenum _target;
    bool _isCubeMap;
    int32_t _glName;
    int32_t _handle;
    GLint _internalFormat;
    GLint _pixelFormat;
    GLint _pixelType;
    uint32_t _redBits;
    uint32_t _greenBits;
    uint32_t _blueBits;
    uint32_t _alphaBits;
    unsigned char* _palette;
    int32_t _paletteId;
    int32_t _paletteSize;
    int32_t _sourceBuffer;
    int32_t _loadState;
    uint32_t _dirtyLevels[6];

    void initDefault();
    void releaseMemory();
    void setFormats();
    int faces() const { return _isCubeMap ? 6 : 1; }
};

// The OpenGL pixel format and internal format of a texture format; false for
// a format without a row in the tables.
bool textureFormatTable(KV_GFX_TEXTURE_FORMAT format, GLint& pixelFormat, GLint& internalFormat);
// Defines a texture in OpenGL on the active unit (see the texture sources).
void defTexture(Texture& texture, int anisotropy);
// The smallest power of two above size, at most the driver's largest texture.
unsigned roundUpToNextTextureSize(unsigned size);

extern bool gDiscardOriginalTextureImages;

// The process-wide counters of the back end's statistics.
extern int64_t gStatFrameCount;
extern int64_t gStatVertexCount;
extern int64_t gStatMeshCount;
extern int64_t gStatDrawCallCount;
extern int64_t gStatStateChangeCount;
extern int64_t gStatTexMemSize;
extern int64_t gStatTexMemFreeSize;

// The hardware light slots shared by every context.
constexpr int gMaxLightHandles = 8;
extern int* gLightHandles;
extern Math::kvMatrix44f gLightIdentMatrix;

} // namespace Zuz::Gfx
