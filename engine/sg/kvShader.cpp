#include "engine/sg/kvShader.h"

#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvMetaEnum.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/core/object/kvSmartPointer.h"
#include "engine/sg/kvShaderFields.h"
#include "engine/utils/kvDataPump.h"

namespace Zuz::Sg {

using namespace Core;
using namespace Attrs;
using namespace Sg::Fields;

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

void kvShader::userInstantiate(bool bootstrap) {
    kvGroup::userInstantiate(bootstrap);
}

void kvShader::reset() {
    kvGroup::reset();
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

bool kvShaderProcessor::configureRequired(kvSimpleShader* shader) {
    return shader && !shader->_configured;
}

bool kvShaderProcessor::configure(kvSimpleShader*, Gfx::kvCapabilityManager*) {
    return true;
}

void kvShaderProcessor::update(kvSimpleShader*, kvCommonTraversal*) {}

KV_TRAVERSAL_RETURN kvShaderProcessor::shade(kvSimpleShader*, kvCommonTraversal*) {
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
    return _processor ? _processor->configureRequired(this) : kvShader2::configureRequired();
}

bool kvSimpleShader::configure(Gfx::kvCapabilityManager* capabilities) {
    _configured = _processor ? _processor->configure(this, capabilities) : true;
    return _configured;
}

void kvSimpleShader::update(kvCommonTraversal* traversal) {
    if (_processor)
        _processor->update(this, traversal);
}

KV_TRAVERSAL_RETURN kvSimpleShader::shade(kvCommonTraversal* traversal) {
    return _processor ? _processor->shade(this, traversal) : KV_TRAVERSAL_CONTINUE;
}

void kvSimpleShader::setShaderData(kvShaderData* data) {
    kvSmartPointerAssign(_shaderData, data);
    _configured = false;
}

void kvSimpleShader::setShaderProcessor(kvShaderProcessor* processor) {
    kvSmartPointerAssign(_processor, processor);
    _configured = false;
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
