#include "engine/sg/kvShader.h"

#include <algorithm>

#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvMetaEnum.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/core/object/kvSmartPointer.h"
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
    _isOptimized = false;
}

void kvMultiTextureShader::reset() {
    _isOptimized = false;
    kvShader::reset();
}

void kvMultiTextureShader::optimizePasses() {
    ensureList(this, _platformAttrLists)->setCount(0);
    for (int i = 0; i < getPassCount(); ++i)
        _platformAttrLists->append(_attrLists->get(i));
    _numTotalPasses = uint16_t(_platformAttrLists->getCount());
    _isOptimized = true;
}

// kvShaderFunction -----------------------------------------------------------

KV_IMPLEMENT_ABSTRACT_CLASS(kvShaderFunction, kvObject)
KV_NO_FIELDS(kvShaderFunction)

} // namespace Zuz::Sg
