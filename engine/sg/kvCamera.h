#pragma once

// Scene nodes that describe a view; the depth-of-field camera also drives a
// depth-of-field shader.

#include <cstdint>

#include "engine/sg/kvNode.h"

namespace Zuz::Core {
class kvMetaEnum;
}

namespace Zuz::Sg {

class kvDOFShader;

class kvCamera : public kvNode {
    KV_DECLARE_CLASS(kvCamera)

public:
    enum CameraType : int32_t { CameraPoint = 0, CameraTarget = 1 };
    enum CameraProjectionType : int32_t { CameraPerspective = 0, CameraOrthographic = 1 };
    static Core::kvMetaEnum* getCameraTypeMetaEnum();
    static Core::kvMetaEnum* getCameraProjectionTypeMetaEnum();

    bool isTransformable() const override { return false; }
    virtual void activate() {}
    virtual void deactivate() {}

    int32_t _cameraType = CameraPoint;
    float _horizontalFieldOfView = 45.0f;
    float _nearPlane = 0.0f;
    float _farPlane = 0.0f;
    bool _deadfield1 = false;
    float _left = 0.0f;
    float _right = 0.0f;
    float _top = 0.0f;
    float _bottom = 0.0f;
    int32_t _projectionType = CameraPerspective;
    KV_FIELD_HANDLES(_cameraType, _horizontalFieldOfView, _nearPlane, _farPlane, _deadfield1, _left, _right,
                     _top, _bottom, _projectionType)
};

class kvDOFCamera : public kvCamera {
    KV_DECLARE_CLASS(kvDOFCamera)

public:
    void activate() override;
    void deactivate() override;

    float _focusDistance = 5.0f;
    float _blurriness = 2.0f;
    kvDOFShader* _shader = nullptr;
    KV_FIELD_HANDLES(_focusDistance, _blurriness, _shader)
};

} // namespace Zuz::Sg
