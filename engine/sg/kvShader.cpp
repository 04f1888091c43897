#include "engine/sg/kvShader.h"

#include <algorithm>

#include "engine/attrs/kvMatrixAttrs.h"
#include "engine/attrs/kvStateAttrs.h"
#include "engine/attrs/kvTextureAttr.h"
#include "engine/attrs/kvTextureFunctionAttr.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvMetaEnum.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/core/object/kvSmartPointer.h"
#include "engine/gfx/kvImage.h"
#include "engine/sg/kvCommonTraversal.h"
#include "engine/sg/kvShaderFields.h"
#include "engine/utils/kvDataPump.h"

namespace Zuz::Sg {

using namespace Core;
using namespace Attrs;
using namespace Sg::Fields;

namespace {
// Entry index of an object list takes a counted reference on object and
// drops the one it held.
void setCounted(kvObjectList* list, int index, kvObject* object) {
    if (!list || index < 0 || index >= list->getCount())
        return;
    kvObject* old = list->get(index);
    if (object == old)
        return;
    if (object && list->holdsReferences())
        object->incrementRefCount();
    list->set(index, object);
    if (old && list->holdsReferences())
        old->decrementRefCount();
}

} // namespace

// kvShader -------------------------------------------------------------------

KV_IMPLEMENT_CLASS(kvShader, kvGroup)
KV_FIELDS(kvShader)
copies(constructed(KV_OBJECT_FIELD(_attrLists, kvAttrListList)), kvMetaField::kCopyByValueShallow,
       kvMetaField::kCopyByValue);
KV_FIELD(_defaultPass, kvIntMetaField)->setDefault(-1);
KV_FIELD(_passInherit, kvBoolMetaField);
copies(constructed(KV_OBJECT_FIELD(_transformList, Math::kvMatrix44fList)), kvMetaField::kCopyByValue,
       kvMetaField::kCopyByValue);
copies(constructed(KV_OBJECT_FIELD(_mvmList, kvModelViewMatrixAttrList)), kvMetaField::kCopyByValueShallow,
       kvMetaField::kCopyByValue);
constructed(KV_OBJECT_FIELD(_passMask, kvBitMask));
genericEnum(KV_FIELD(_childMode, kvEnumMetaField), ONE_PER_PASS);
KV_FIELDS_END

kvMetaEnum* kvShader::getCHILD_MODEMetaEnum() {
    static const char* const names[] = {"ONE_PER_PASS", "ALL_PER_PASS"};
    static const int values[] = {0, 1};
    return kvLazyMetaEnum(&CHILD_MODE_Meta, "CHILD_MODE", names, values, 2);
}

// A shader made at run time (not read from a file) draws every pass.
void kvShader::userInstantiate(bool bootstrap) {
    kvGroup::userInstantiate(bootstrap);
    if (!bootstrap && _passMask)
        _passMask->setAll();
}

void kvShader::reset() {
    for (int pass = 0; pass < getPassCount(); ++pass)
        if (kvAttrList* list = _attrLists->get(pass))
            for (int i = 0; i < list->getCount(); ++i)
                if (kvAttr* attr = list->get(i))
                    attr->reset();
    kvGroup::reset();
}

void kvShader::setPassCount(int count) {
    count = std::max(count, 0);
    if (!_attrLists)
        _attrLists = kvAttrListList::_instantiate(getMemoryPool());
    if (!_transformList)
        _transformList = Math::kvMatrix44fList::_instantiate(getMemoryPool());
    if (!_mvmList)
        _mvmList = kvModelViewMatrixAttrList::_instantiate(getMemoryPool());
    if (!_passMask)
        _passMask = kvBitMask::_instantiate(getMemoryPool());
    if (!_attrLists || !_transformList || !_mvmList || !_passMask)
        return;
    const int before = _attrLists->getCount();
    _attrLists->setCount(count);
    for (int pass = before; pass < count; ++pass)
        if (kvAttrList* list = kvAttrList::_instantiate(getMemoryPool())) {
            setCounted(_attrLists, pass, list);
            list->decrementRefCount();
        }
    _transformList->setCount(count);
    _mvmList->setCount(count);
    _passMask->setBitCount(uint32_t(count));
    for (int pass = 0; pass < count; ++pass) {
        (*_transformList)[pass] = Math::kvMatrix44f::zeroMatrix;
        setCounted(_mvmList, pass, nullptr);
    }
    _passMask->setAll();
}

void kvShader::appendAttr(int pass, kvAttr* attr) {
    if (kvAttrList* list = pass >= 0 && pass < getPassCount() ? _attrLists->get(pass) : nullptr)
        list->append(attr);
}

kvAttr* kvShader::getAttr(int pass, int index) const {
    kvAttrList* list = pass >= 0 && pass < getPassCount() ? _attrLists->get(pass) : nullptr;
    return list && index >= 0 && index < list->getCount() ? list->get(index) : nullptr;
}

void kvShader::removeAllPasses() {
    if (_attrLists)
        _attrLists->setCount(0);
    if (_transformList)
        _transformList->setCount(0);
}

// A pass with a matrix gets its own model-view attribute the first time.
void kvShader::setMatrix(int pass, const Math::kvMatrix44f& matrix) {
    if (!_transformList || pass < 0 || pass >= _transformList->getCount())
        return;
    (*_transformList)[pass] = matrix;
    if (_mvmList && pass < _mvmList->getCount() && !_mvmList->get(pass))
        if (auto* mvm = kvModelViewMatrixAttr::_instantiate(getMemoryPool())) {
            setCounted(_mvmList, pass, mvm);
            mvm->decrementRefCount();
        }
}

void kvShader::setPassState(int pass, bool on) {
    if (_passMask && pass >= 0 && uint32_t(pass) < _passMask->getBitCount())
        _passMask->setBit(uint32_t(pass), on);
}

int kvShader::getPassCount() const {
    return _attrLists ? _attrLists->getCount() : 0;
}

bool kvShader::getPassState(int pass) const {
    return _passMask && pass >= 0 && uint32_t(pass) < _passMask->getBitCount() &&
           _passMask->getBit(uint32_t(pass));
}

kvAttr* kvShader::getModelViewMatrix(int pass) const {
    if (!_mvmList || pass < 0 || pass >= _mvmList->getCount())
        return nullptr;
    return _mvmList->get(pass);
}

Math::kvMatrix44f* kvShader::getMatrix(int pass) const {
    if (!_transformList || pass < 0 || pass >= _transformList->getCount())
        return nullptr;
    return &(*_transformList)[pass];
}

// kvShader2 ------------------------------------------------------------------

KV_IMPLEMENT_ABSTRACT_CLASS(kvShader2, kvGroup)
KV_FIELDS(kvShader2)
KV_FIELD(_isTransparent, kvBoolMetaField);
notSaved(KV_FIELD(_configured, kvBoolMetaField));
KV_FIELD(_useRenderPackage, kvBoolMetaField);
KV_FIELDS_END

void kvShader2::userInstantiate(bool bootstrap) {
    kvGroup::userInstantiate(bootstrap);
    reset();
}

// A reset shader configures itself again before its next draw.
void kvShader2::reset() {
    _configured = false;
    kvGroup::reset();
}

bool kvShader2::configureRequired() {
    return !_configured;
}

void kvShader2::update(kvCommonTraversal*) {}

// kvShaderData ---------------------------------------------------------------

KV_IMPLEMENT_CLASS(kvShaderData, kvObject)
KV_FIELDS(kvShaderData)
constructed(KV_OBJECT_FIELD(_attrPushLists, kvAttrListList));
constructed(KV_OBJECT_FIELD(_attrPopLists, kvAttrListList));
KV_OBJECT_FIELD(_dataPumps, Utils::kvDataPumpInfo);
constructed(KV_OBJECT_FIELD(_childLists, kvNodeListList));
KV_FIELDS_END

namespace {
template <class L> L* ensureList(kvObject* owner, L*& list) {
    if (!list)
        list = L::_instantiate(owner->getMemoryPool());
    return list;
}

template <class L, class E> void appendOrNull(L* list, E* element) {
    if (list)
        list->append(element);
}
} // namespace

// Lists a file left out (or that older files lack) exist again, so a pass
// index is good in all three.
void kvShaderData::postFileRead() {
    kvObject::postFileRead();
    ensureList(this, _attrPushLists);
    ensureList(this, _attrPopLists);
    ensureList(this, _childLists);
    if (_childLists->getCount() != _attrPushLists->getCount())
        _childLists->setCount(_attrPushLists->getCount());
}

int kvShaderData::getPassCount() const {
    return _attrPushLists ? _attrPushLists->getCount() : 0;
}

void kvShaderData::setPassCount(int count) {
    if (count < 0)
        count = 0;
    ensureList(this, _attrPushLists)->setCount(count);
    ensureList(this, _attrPopLists)->setCount(count);
    ensureList(this, _childLists)->setCount(count);
}

void kvShaderData::appendPass(kvAttrList* push, kvAttrList* pop, kvNodeList* children) {
    appendOrNull(ensureList(this, _attrPushLists), push);
    appendOrNull(ensureList(this, _attrPopLists), pop);
    appendOrNull(ensureList(this, _childLists), children);
}

void kvShaderData::removeAll() {
    setPassCount(0);
    if (_dataPumps)
        _dataPumps->decrementRefCount();
    _dataPumps = nullptr;
}

void kvShaderData::setPushList(int pass, kvAttrList* list) {
    if (_attrPushLists && pass >= 0 && pass < _attrPushLists->getCount())
        setCounted(_attrPushLists, pass, list);
}

void kvShaderData::setPopList(int pass, kvAttrList* list) {
    if (_attrPopLists && pass >= 0 && pass < _attrPopLists->getCount())
        setCounted(_attrPopLists, pass, list);
}

void kvShaderData::setChildList(int pass, kvNodeList* list) {
    if (_childLists && pass >= 0 && pass < _childLists->getCount())
        setCounted(_childLists, pass, list);
}

// kvTransientShaderData ------------------------------------------------------

KV_IMPLEMENT_CLASS(kvTransientShaderData, kvShaderData)
KV_FIELDS(kvTransientShaderData)
notSaved(constructed(KV_REDECLARE_OBJECT_FIELD(_attrPushLists, kvAttrListList)));
notSaved(constructed(KV_REDECLARE_OBJECT_FIELD(_attrPopLists, kvAttrListList)));
notSaved(KV_REDECLARE_OBJECT_FIELD(_dataPumps, Utils::kvDataPumpInfo));
notSaved(constructed(KV_REDECLARE_OBJECT_FIELD(_childLists, kvNodeListList)));
KV_FIELDS_END

// kvShaderProcessor ----------------------------------------------------------

KV_IMPLEMENT_CLASS(kvShaderProcessor, kvObject)
KV_NO_FIELDS(kvShaderProcessor)

bool kvShaderProcessor::configureRequired(kvSimpleShader*) {
    return false;
}

// The standard passes need at least one pass to run.
bool kvShaderProcessor::configure(kvSimpleShader* shader, Gfx::kvCapabilityManager*) {
    return shader && shader->_shaderData && shader->_shaderData->getPassCount() > 0;
}

void kvShaderProcessor::update(kvSimpleShader*, kvCommonTraversal*) {}

// Per pass: the push list goes on as overrides, the pass draws its own child
// list or the shader's children (when its bit is on), and the pop list comes
// off in reverse order. A STOP from a child ends the shading after the pass's
// pops.
KV_TRAVERSAL_RETURN kvShaderProcessor::shade(kvSimpleShader* shader, kvCommonTraversal* traversal) {
    kvShaderData* data = shader ? shader->_shaderData : nullptr;
    const int passes = data ? data->getPassCount() : 0;
    if (passes == 0 || !traversal)
        return KV_TRAVERSAL_CONTINUE;
    kvAttrStackManager* stacks = traversal->_attrStack;
    for (int pass = 0; pass < passes; ++pass) {
        kvAttrList* push = data->_attrPushLists->get(pass);
        kvAttrList* pop = data->_attrPopLists && pass < data->_attrPopLists->getCount()
                              ? data->_attrPopLists->get(pass)
                              : nullptr;
        for (int i = 0; stacks && push && i < push->getCount(); ++i)
            if (kvAttr* attr = push->get(i))
                stacks->pushOverride(attr);
        bool stop = false;
        if (shader->getPassState(pass)) {
            kvNodeList* children = data->_childLists && pass < data->_childLists->getCount()
                                       ? data->_childLists->get(pass)
                                       : nullptr;
            if (children) {
                for (int i = 0; i < children->getCount() && !stop; ++i)
                    stop = traversal->dispatch(children->get(i)) == KV_TRAVERSAL_STOP;
            } else {
                stop = kvTraverseGroup(traversal, shader) == KV_TRAVERSAL_STOP;
            }
        }
        for (int i = pop ? pop->getCount() - 1 : -1; stacks && i >= 0; --i)
            if (kvAttr* attr = pop->get(i))
                stacks->popOverride(attr);
        if (stop)
            return KV_TRAVERSAL_STOP;
    }
    return KV_TRAVERSAL_CONTINUE;
}

// kvSimpleShader -------------------------------------------------------------

KV_IMPLEMENT_CLASS(kvSimpleShader, kvShader2)
KV_FIELDS(kvSimpleShader)
constructed(KV_OBJECT_FIELD(_shaderData, kvShaderData));
constructed(KV_OBJECT_FIELD(_processor, kvShaderProcessor));
constructed(KV_OBJECT_FIELD(_passMask, kvBitMask));
notSaved(KV_OBJECT_FIELD(_dataPumpManager, Utils::kvDataPumpManager));
KV_FIELDS_END

bool kvSimpleShader::configureRequired() {
    return !_configured || (_processor && _processor->configureRequired(this));
}

bool kvSimpleShader::configure(Gfx::kvCapabilityManager* capabilities) {
    if (_dataPumpManager)
        _dataPumpManager->decrementRefCount();
    _dataPumpManager = nullptr;
    _configured = _processor && _processor->configure(this, capabilities);
    if (!_configured)
        return false;
    const int passes = _shaderData ? _shaderData->getPassCount() : 0;
    if (passes > 0 && (!_passMask || _passMask->getBitCount() < uint32_t(passes)))
        setPassState(passes - 1, true);
    Utils::kvDataPumpInfo* pumps = _shaderData ? _shaderData->_dataPumps : nullptr;
    if (pumps && pumps->getList() && pumps->getList()->getCount() > 0) {
        _dataPumpManager = Utils::kvDataPumpManager::_instantiate(getMemoryPool());
        if (_dataPumpManager)
            _dataPumpManager->append(pumps);
    }
    return true;
}

void kvSimpleShader::update(kvCommonTraversal* traversal) {
    if (_dataPumpManager && traversal)
        _dataPumpManager->update(traversal->getTimeAsLong());
    if (_processor)
        _processor->update(this, traversal);
}

KV_TRAVERSAL_RETURN kvSimpleShader::shade(kvCommonTraversal* traversal) {
    return _processor ? _processor->shade(this, traversal) : KV_TRAVERSAL_CONTINUE;
}

// New data or a new processor is configured again before the next draw.
void kvSimpleShader::setShaderData(kvShaderData* data) {
    kvSmartPointerAssign(_shaderData, data);
    _configured = false;
}

void kvSimpleShader::setShaderProcessor(kvShaderProcessor* processor) {
    kvSmartPointerAssign(_processor, processor);
    _configured = false;
}

// A pass past the mask grows it, every new pass enabled.
void kvSimpleShader::setPassState(int pass, bool on) {
    if (pass < 0)
        return;
    if (!_passMask)
        _passMask = kvBitMask::_instantiate(getMemoryPool());
    if (!_passMask)
        return;
    const uint32_t before = _passMask->getBitCount();
    if (uint32_t(pass) >= before) {
        _passMask->setBitCount(uint32_t(pass) + 1);
        for (uint32_t bit = before; bit <= uint32_t(pass); ++bit)
            _passMask->setBit(bit, true);
    }
    _passMask->setBit(uint32_t(pass), on);
}

bool kvSimpleShader::getPassState(int pass) const {
    if (pass < 0)
        return false;
    if (!_passMask || uint32_t(pass) >= _passMask->getBitCount())
        return true;
    return _passMask->getBit(uint32_t(pass));
}

// kvMultiTextureShader -------------------------------------------------------

KV_IMPLEMENT_CLASS(kvMultiTextureShader, kvShader)
KV_FIELDS(kvMultiTextureShader)
notSaved(KV_FIELD(_numTextureStages, kvUnsignedShortMetaField))->setDefault(uint16_t(1));
notSaved(KV_FIELD(_numTotalPasses, kvUnsignedShortMetaField));
notSaved(KV_FIELD(_isOptimized, kvBoolMetaField));
notSaved(constructed(KV_OBJECT_FIELD(_platformAttrLists, kvAttrListList)));
KV_FIELDS_END

void kvMultiTextureShader::postRead() {
    kvShader::postRead();
    _numTextureStages = 1;
    _isOptimized = false;
}

void kvMultiTextureShader::reset() {
    _numTextureStages = 1;
    _isOptimized = false;
    if (_platformAttrLists)
        _platformAttrLists->setCount(0);
    kvShader::reset();
}

namespace {
// Layer attribute k (function, coordinate source, bind, state) of a layer.
template <class A> A* layerAttr(kvMultiTextureShader* shader, int layer, int k) {
    kvAttr* a = shader->getAttr(layer, k);
    return a && a->isOfType(A::getClassMeta()) ? static_cast<A*>(a) : nullptr;
}
template <class A> A* made(kvObject* owner) {
    return A::_instantiate(owner->getMemoryPool());
}
} // namespace

void kvMultiTextureShader::setTexture(int layer, kvTextureAttr* texture, kvMipMapAttr* mipmap) {
    if (layer < 0)
        return;
    if (layer < _numTotalPasses) {
        if (auto* bind = layerAttr<kvTextureBindAttr>(this, layer, 2))
            bind->setTexture(texture);
        return;
    }
    // A new layer: the pass count grows, earlier layers keep their lists.
    setPassCount(layer + 1);
    auto* function = made<kvTextureFunctionAttr>(this);
    auto* source = made<kvTextureCoordSourceAttr>(this);
    auto* bind = made<kvTextureBindAttr>(this);
    auto* state = made<kvTextureStateAttr>(this);
    if (!function || !source || !bind || !state)
        return;
    source->setCoordIndex(layer);
    bind->setTexture(texture);
    state->setState(true);
    for (kvAttr* a : std::initializer_list<kvAttr*>{function, source, bind, state}) {
        a->setUnitID(0);
        appendAttr(layer, a);
        a->release();
    }
    if (mipmap)
        if (auto* copy = made<kvMipMapAttr>(this)) {
            copy->_l = mipmap->_l;
            copy->_k = mipmap->_k;
            appendAttr(layer, copy);
            copy->release();
        }
    _numTotalPasses = uint16_t(layer + 1);
    _isOptimized = false;
}

void kvMultiTextureShader::setTextureState(int layer, bool on) {
    if (auto* state = layerAttr<kvTextureStateAttr>(this, layer, 3))
        state->setState(on);
}

void kvMultiTextureShader::setTextureFunction(int layer, int function) {
    if (auto* f = layerAttr<kvTextureFunctionAttr>(this, layer, 0))
        f->_mode = function;
    _isOptimized = false;
}

void kvMultiTextureShader::setTextureCoordSource(int layer, int index) {
    if (auto* source = layerAttr<kvTextureCoordSourceAttr>(this, layer, 1)) {
        source->setMode(Gfx::KV_GFX_TEXTURE_COORD_SOURCE_VERTEX);
        source->setCoordIndex(index);
    }
}

void kvMultiTextureShader::setTextureCoordSource(int layer, Gfx::KV_GFX_TEXTURE_COORD_SOURCE mode) {
    if (auto* source = layerAttr<kvTextureCoordSourceAttr>(this, layer, 1))
        source->setMode(mode);
}

// The combination class of a layer function: 2 modulate, 1 add, 9 others;
// with outputs, the replace function and the frame-buffer blend that give it.
int kvMultiTextureShader::processFunction(int function, kvTextureFunctionAttr* outFunction,
                                          kvBlendFunctionAttr* outBlend, bool queryOnly) {
    const int kind = function == 1 ? 2 : function == 2 ? 1 : 9;
    if (queryOnly)
        return kind;
    if (outFunction)
        outFunction->_mode = 0;
    if (outBlend) {
        using namespace Gfx;
        if (kind == 2) {
            outBlend->setSource(KV_GFX_BLENDING_FUNCTION_DESTINATION_COLOR);
            outBlend->setDestination(KV_GFX_BLENDING_FUNCTION_ZERO);
        } else if (kind == 1) {
            outBlend->setSource(KV_GFX_BLENDING_FUNCTION_ONE);
            outBlend->setDestination(KV_GFX_BLENDING_FUNCTION_ONE);
        } else {
            outBlend->setSource(KV_GFX_BLENDING_FUNCTION_SOURCE_ALPHA);
            outBlend->setDestination(KV_GFX_BLENDING_FUNCTION_ONE_MINUS_SOURCE_ALPHA);
        }
    }
    return kind;
}

// Packs the layers into as few render passes as the texture units allow:
// pass 0 takes the first layers with their own functions; each later pass
// blends onto the frame buffer the layers of one combination class.
void kvMultiTextureShader::optimizePasses() {
    ensureList(this, _platformAttrLists)->setCount(0);
    const int n = getPassCount();
    _numTotalPasses = uint16_t(n);
    const int units = std::max<int>(_numTextureStages, 1);
    auto function = [&](int layer) {
        auto* f = layerAttr<kvTextureFunctionAttr>(this, layer, 0);
        return f ? f->_mode : 1;
    };
    bool alpha = false;
    for (int layer = 0; layer < n; ++layer)
        if (auto* bind = layerAttr<kvTextureBindAttr>(this, layer, 2))
            if (bind->_texture)
                if (Gfx::kvImage* image = bind->_texture->getImage(0); image && image->_pz > 3)
                    alpha = true;
    int first = 0;
    for (int layer = n - 1; layer >= 1 && first == 0; --layer)
        if (function(layer) == 0)
            first = layer;
    auto addLayer = [&](kvAttrList* pass, int layer, int unit, kvAttr* functionOverride) {
        for (int k = 0; k < 4; ++k) {
            kvAttr* a = k == 0 && functionOverride ? functionOverride : getAttr(layer, k);
            if (!a)
                continue;
            a->setUnitID(short(unit));
            pass->append(a);
        }
    };
    auto newPass = [&]() {
        kvAttrList* pass = kvAttrList::_instantiate(getMemoryPool());
        _platformAttrLists->append(pass);
        pass->release();
        return pass;
    };
    kvSmartPointer<kvAlphaStateAttr> alphaOff;
    alphaOff.adopt(made<kvAlphaStateAttr>(this));
    alphaOff->setState(false);
    int layer = first;
    if (layer < n) {
        kvAttrList* pass = newPass();
        kvSmartPointer<kvBlendStateAttr> blend;
        blend.adopt(made<kvBlendStateAttr>(this));
        blend->setState(alpha);
        pass->append(blend.get());
        if (alpha) {
            kvSmartPointer<kvBlendFunctionAttr> blendFunction;
            blendFunction.adopt(made<kvBlendFunctionAttr>(this));
            blendFunction->setSource(Gfx::KV_GFX_BLENDING_FUNCTION_SOURCE_ALPHA);
            blendFunction->setDestination(Gfx::KV_GFX_BLENDING_FUNCTION_ONE_MINUS_SOURCE_ALPHA);
            pass->append(blendFunction.get());
        }
        pass->append(alphaOff.get());
        for (int unit = 0; unit < units && layer < n; ++unit, ++layer)
            addLayer(pass, layer, unit, nullptr);
    }
    kvSmartPointer<kvBlendStateAttr> blendOn;
    blendOn.adopt(made<kvBlendStateAttr>(this));
    blendOn->setState(true);
    while (layer < n) {
        kvAttrList* pass = newPass();
        kvSmartPointer<kvBlendFunctionAttr> blendFunction;
        blendFunction.adopt(made<kvBlendFunctionAttr>(this));
        kvSmartPointer<kvTextureFunctionAttr> replace;
        replace.adopt(made<kvTextureFunctionAttr>(this));
        const int kind = processFunction(function(layer), replace.get(), blendFunction.get(), false);
        pass->append(blendOn.get());
        pass->append(blendFunction.get());
        pass->append(alphaOff.get());
        addLayer(pass, layer, 0, replace.get());
        ++layer;
        for (int unit = 1; unit < units && layer < n && kind != 9 &&
                           processFunction(function(layer), nullptr, nullptr, true) == kind;
             ++unit, ++layer)
            addLayer(pass, layer, unit, nullptr);
    }
    _isOptimized = true;
}

// kvShaderFunction -----------------------------------------------------------

KV_IMPLEMENT_ABSTRACT_CLASS(kvShaderFunction, kvObject)
KV_NO_FIELDS(kvShaderFunction)

} // namespace Zuz::Sg
