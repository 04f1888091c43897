#include "engine/utils/kvObjectRegistryMap.h"

#include "engine/core/io/kvReportHandler.h"
#include "engine/core/object/kvDataLists.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvMetaEnum.h"
#include "engine/core/object/kvMetaField.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/core/object/kvRefMetaField.h"
#include "engine/core/object/kvScalarMetaField.h"
#include "engine/core/object/kvStringMetaField.h"
#include "engine/core/object/kvStringRefList.h"
#include "engine/math/kvMathMetaField.h"
#include "engine/math/kvVolume.h"
#include "engine/utils/kvUtilsLibrary.h"
#include "engine/utils/kvValueText.h"

#include "engine/core/base/kvReportOnce.h"
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

namespace Zuz::Utils {

using namespace Core;

// Each message has its own switch, set when the report answers that it should not come again.
#define KV_REPORT_ONCE(report, ...)                                                                          \
    do {                                                                                                     \
        static kvReportOnce site;                                                                            \
        site([&] { return report(__VA_ARGS__); });                                                           \
    } while (0)

KV_IMPLEMENT_CLASS(kvUnresolvedSymbol, ::Zuz::Core::kvNamedObject)
KV_FIELDS(kvUnresolvedSymbol)
KV_UTILS_LIBRARY_START;
KV_OBJECT_FIELD(_object, ::Zuz::Core::kvObject);
KV_OBJECT_FIELD(_field, ::Zuz::Core::kvObjectRefMetaField);
KV_FIELD(_index, ::Zuz::Core::kvIntMetaField);
KV_FIELDS_END

KV_IMPLEMENT_CLASS(kvUnresolvedSymbolList, ::Zuz::Core::kvObjectList)
KV_FIELDS(kvUnresolvedSymbolList)
KV_UTILS_LIBRARY_START;
KV_DEFER(kvUnresolvedSymbol);
KV_FIELDS_END

KV_IMPLEMENT_CLASS(kvObjectRefResolver, ::Zuz::Core::kvNamedObject)
KV_FIELDS(kvObjectRefResolver)
KV_UTILS_LIBRARY_START;
KV_OBJECT_FIELD(_loadedSymbols, ::Zuz::Core::kvObjectStringMap)->_persistent = false;
KV_OBJECT_FIELD(_resolvedObject, ::Zuz::Core::kvObject)->_persistent = false;
KV_FIELDS_END

KV_IMPLEMENT_CLASS(kvFieldRefResolver, kvObjectRefResolver)
KV_FIELDS(kvFieldRefResolver)
KV_UTILS_LIBRARY_START;
KV_FIELD(_symbol, ::Zuz::Core::kvStringMetaField);
KV_FIELD(_key, ::Zuz::Core::kvStringMetaField);
KV_FIELDS_END

KV_IMPLEMENT_CLASS(kvObjectRegistryMap, ::Zuz::Core::kvObject)
KV_FIELDS(kvObjectRegistryMap)
KV_UTILS_LIBRARY_START;
KV_OBJECT_FIELD(_loadedSymbols, ::Zuz::Core::kvObjectStringMap)->_construct = true;
KV_FIELD(_resolveSymbols, ::Zuz::Core::kvBoolMetaField)->setDefault(true);
KV_FIELD(_forceReload, ::Zuz::Core::kvBoolMetaField)->setDefault(false);
KV_FIELD(_processObjectRefFields, ::Zuz::Core::kvBoolMetaField)->setDefault(true);
KV_FIELD(_setDefaultValue, ::Zuz::Core::kvBoolMetaField)->setDefault(false);
KV_FIELDS_END

namespace {

std::string trimmed(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return s.substr(b, e - b);
}

bool readText(kvRegistry* registry, int section, const char* key, std::string& out) {
    return registry->getValue(section, key, out, "", false);
}

const char* className(const kvObject* o) {
    return o && o->getMeta() ? o->getMeta()->getName() : "(null)";
}

bool chainHasName(const kvMetaObject* meta, const char* name) {
    for (const kvMetaObject* m = meta; m; m = m->_parent)
        if (std::strcmp(m->getName(), name) == 0)
            return true;
    return false;
}

// A matrix written as four bracketed rows inside one outer bracket becomes one bracket of sixteen numbers.
std::string flattenMatrix(std::string text) {
    const size_t open = text.find('<');
    if (open == std::string::npos)
        return text;
    int depth = 1;
    for (size_t i = open + 1; i < text.size(); ++i) {
        if (text[i] == '<') {
            ++depth;
            text[i] = ' ';
        } else if (text[i] == '>') {
            --depth;
            if (depth > 0)
                text[i] = ' ';
            else
                break;
        }
    }
    return text;
}

} // namespace

bool kvFieldRefResolver::resolveObject(kvObject*, kvMetaField*) {
    if (!_symbol || !_key || !_loadedSymbols)
        return false;
    kvObject* target = _loadedSymbols->findObject(_symbol.c_str());
    if (!target || !target->getMeta())
        return false;
    kvMetaField* field = target->getMeta()->getMetaField(_key.c_str());
    if (!field && _key.c_str()[0] != '_')
        field = target->getMeta()->getMetaField(("_" + std::string(_key.c_str())).c_str());
    auto* reference = dynamic_cast<kvObjectRefMetaField*>(field);
    if (!reference)
        return false;
    kvSmartPointerAssign(_resolvedObject, reference->get(target));
    return true;
}

kvMetaObject* kvObjectRegistryMap::getMetaObjectFromSection(kvRegistry* registry, int section) {
    if (!registry || section < 0)
        return nullptr;
    std::string name;
    if (readText(registry, section, "kvClassName", name))
        name = trimmed(name);
    else if (const char* s = registry->getSectionName(section))
        name = s;
    return name.empty() ? nullptr : kvMetaObject::findType(name.c_str());
}

kvObject* kvObjectRegistryMap::instantiateObjectFromSection(kvRegistry* registry, int section) {
    kvMetaObject* meta = getMetaObjectFromSection(registry, section);
    return meta ? meta->createInstance() : nullptr;
}

kvSmartPointer<kvObject> kvObjectRegistryMap::instantiateObjectFromSectionRef(kvRegistry* registry,
                                                                              int section) {
    kvSmartPointer<kvObject> result;
    result.adopt(instantiateObjectFromSection(registry, section));
    return result;
}

bool kvObjectRegistryMap::load(kvSmartPointer<kvObject>& object, kvRegistry* registry, const char* name,
                               int* fieldCount, kvUnresolvedSymbolList* unresolved) {
    kvObject* raw = object.get();
    if (!load(raw, registry, name, fieldCount, unresolved))
        return false;
    object = raw;
    return true;
}

kvObject* kvObjectRegistryMap::resolved(kvObject* found, kvObject* owner, kvMetaField* field) {
    auto* resolver = dynamic_cast<kvObjectRefResolver*>(found);
    if (!resolver)
        return found;
    kvSmartPointerAssign(resolver->_loadedSymbols, _loadedSymbols);
    if (!resolver->_resolvedObject)
        resolver->resolveObject(owner, field);
    return resolver->_resolvedObject;
}

void kvObjectRegistryMap::linkParent(kvObject* owner, kvMetaField* field, kvObject* child) {
    if (!owner || !child || !chainHasName(owner->getMeta(), "kvGroup") ||
        std::strcmp(field->getFieldName(), "_childList") != 0)
        return;
    auto* parents = dynamic_cast<kvObjectRefMetaField*>(child->getMeta()->getMetaField("_parentList"));
    kvObjectList* list = parents ? dynamic_cast<kvObjectList*>(parents->get(child)) : nullptr;
    if (!list)
        return;
    const bool holds = list->holdsReferences();
    list->append(owner);
    if (holds)
        owner->decrementRefCount(); // a plain pointer: the parent is not held by its child
}

bool kvObjectRegistryMap::load(kvObject*& object, kvRegistry* registry, const char* name, int* fieldCount,
                               kvUnresolvedSymbolList* unresolved) {
    if (fieldCount)
        *fieldCount = 0;
    if (!name || !_loadedSymbols)
        return false;
    if (_forceReload)
        _loadedSymbols->removeByName(name);
    if (_resolveSymbols)
        if (kvObject* loaded = _loadedSymbols->findObject(name)) {
            object = loaded;
            return true;
        }
    if (!registry)
        return false;
    const int section = registry->findSection(name, false);
    if (section < 0)
        return false;
    kvMetaObject* meta = getMetaObjectFromSection(registry, section);
    kvObject* created = nullptr;
    kvObject* target = object;
    if (!target || (meta && !target->isOfType(meta))) {
        created = meta ? meta->createInstance() : nullptr;
        target = created;
    }
    if (!target)
        return false;
    if (auto* resolver = dynamic_cast<kvObjectRefResolver*>(target)) {
        kvSmartPointerAssign(resolver->_loadedSymbols, _loadedSymbols);
        resolver->resolveObject(nullptr, nullptr);
        if (created)
            created->release();
        return false;
    }
    const int count = processSection(target, registry, name, true, kvObject::getClassTypeSafe(), unresolved);
    if (fieldCount)
        *fieldCount = count;
    _loadedSymbols->addObject(name, target);
    if (created)
        created->release(); // the map's list of loaded symbols holds it now
    object = target;
    return true;
}

bool kvObjectRegistryMap::save(kvObject* object, kvRegistry* registry, const char* name,
                               kvMetaObject* skipClass, int* fieldCount) {
    if (fieldCount)
        *fieldCount = 0;
    if (!registry || !object)
        return false;
    const int count = processSection(object, registry, name, false, skipClass, nullptr);
    if (fieldCount)
        *fieldCount = count;
    return true;
}

int kvObjectRegistryMap::processSection(kvObject* object, kvRegistry* registry, const char* name,
                                        bool loading, kvMetaObject* skipClass,
                                        kvUnresolvedSymbolList* unresolved) {
    if (!object || !registry || !name)
        return 0;
    const int section = registry->findSection(name, !loading);
    int count = 0;
    if (section >= 0) {
        kvMetaObject* meta = object->getMeta();
        const int fields = meta ? meta->getMetaFieldCount() : 0;
        for (int i = 0; i < fields; ++i) {
            kvMetaField* field = meta->getIndexedMetaField(i);
            if (!field)
                continue;
            if (field->_parentMetaObject == skipClass && std::strcmp(field->getFieldName(), "_name") != 0)
                continue;
            const bool done = loading ? populateField(object, field, registry, section, unresolved)
                                      : populateRegistryEntry(object, field, registry, section, unresolved);
            if (done)
                ++count;
        }
    }
    if (loading)
        if (auto* named = dynamic_cast<kvNamedObject*>(object))
            if (!named->getName() || !named->getName()[0])
                named->setName(name);
    return count;
}

bool kvObjectRegistryMap::populateField(kvObject* object, kvMetaField* field, kvRegistry* registry,
                                        int section, kvUnresolvedSymbolList* unresolved) {
    std::string key = field->getFieldName();
    for (;;) {
        int outcome = populateAtomicField(object, field, registry, section, key.c_str());
        if (outcome == -1 && _processObjectRefFields) {
            outcome = populateObjectRefField(object, field, registry, section, key.c_str(), unresolved);
            if (outcome == -1) {
                KV_REPORT_ONCE(
                    kvReportWarning,
                    "kvObjectRegistryMap: Unsupported field of type %s cannot be read for field %s::%s, it "
                    "will be ignored. Check formatting (if you are specifying a float, don't have f in "
                    "the string: 1.0 is valid, 1.0f is not).",
                    className(field), className(object), field->getFieldName());
                return false;
            }
        }
        if (outcome == 0)
            return true;
        if (key.empty() || key[0] != '_')
            return false;
        key.erase(0, 1);
    }
}

int kvObjectRegistryMap::populateAtomicField(kvObject* object, kvMetaField* field, kvRegistry* registry,
                                             int section, const char* key) {
    if (dynamic_cast<kvCharMetaField*>(field)) {
        char current = 0;
        if (field->_default)
            std::memcpy(&current, field->_default, 1);
        std::string value;
        if (!readText(registry, section, key, value)) {
            std::memcpy(field->valueOf(object), &current, 1);
            return 1;
        }
        if (value.size() > 1)
            KV_REPORT_ONCE(
                kvReportWarning,
                "A string value has been specified for kvChar field \"%s\". The first character '%c' "
                "will be assigned.",
                field->getFieldName(), value[0]);
        const char c = value.empty() ? '\0' : value[0];
        std::memcpy(field->valueOf(object), &c, 1);
        if (_setDefaultValue)
            field->setDefaultMemory(&c);
        return 0;
    }
    if (auto* enumField = dynamic_cast<kvEnumMetaField*>(field)) {
        std::string text;
        if (!readText(registry, section, key, text))
            return 1;
        int value = 0;
        if (field->_default)
            std::memcpy(&value, field->_default, 4);
        char* end = nullptr;
        const char* p = text.c_str();
        while (std::isspace(static_cast<unsigned char>(*p)))
            ++p;
        const long number = std::strtol(p, &end, 0);
        if (end != p) {
            value = int(number);
        } else {
            kvMetaEnum* metaEnum =
                enumField->_getMetaEnumFunction ? enumField->_getMetaEnumFunction() : nullptr;
            int found = 0;
            if (metaEnum && metaEnum->getEnumValue(text.c_str(), found) == kSuccess) {
                value = found;
            } else {
                const kvStringRef defaultName = metaEnum ? metaEnum->getEnumName(value) : kvStringRef();
                KV_REPORT_ONCE(
                    kvReportWarning,
                    "\"%s\" is not a valid enumeration of type \"%s\". The default value of \"%s\" will "
                    "be used.",
                    text.c_str(), metaEnum ? metaEnum->getName() : "(null)",
                    defaultName ? defaultName.c_str() : "(null)");
            }
        }
        std::memcpy(field->valueOf(object), &value, 4);
        if (_setDefaultValue)
            enumField->setDefault(value);
        return 0;
    }
    if (dynamic_cast<kvRefMetaField*>(field) && !dynamic_cast<kvStringMetaField*>(field))
        return -1;
    std::string text;
    if (!readText(registry, section, key, text))
        return 1;
    if (dynamic_cast<Math::kvMatrix44fMetaField*>(field) || dynamic_cast<Math::kvMatrix44dMetaField*>(field))
        text = flattenMatrix(text);
    if (field->setByString(object, text.c_str(), nullptr) <= 0)
        return -1;
    if (_setDefaultValue)
        field->setDefaultMemory(field->valueOf(object));
    return 0;
}

int kvObjectRegistryMap::populateObjectRefField(kvObject* object, kvMetaField* field, kvRegistry* registry,
                                                int section, const char* key,
                                                kvUnresolvedSymbolList* unresolved) {
    auto* reference = dynamic_cast<kvObjectRefMetaField*>(field);
    if (!reference)
        return -1;
    kvMetaObject* target = reference->_metaObject;
    std::string text;

    if (target && target->isOfType(kvStringRefList::getClassTypeSafe())) {
        std::vector<std::string> items;
        if (!registry->getValue(section, key, &items, false))
            return 1;
        kvStringRefList* list = kvStringRefList::_instantiate();
        if (!list)
            return -1;
        for (const std::string& item : items)
            list->append(kvStringRef(item.c_str()));
        reference->set(object, list);
        list->release();
        return 0;
    }
    if (target && target == kvMetaObject::getClassTypeSafe()) {
        if (!readText(registry, section, key, text))
            return 1;
        kvMetaObject* meta = kvMetaObject::findType(text.c_str());
        if (!meta) {
            KV_REPORT_ONCE(kvReportWarning, "Failed to find kvMetaObject for \"%s\" for field \"%s\".",
                           text.c_str(), field->getFieldName());
            return -1;
        }
        reference->set(object, meta);
        return 0;
    }
    if (target && target->isOfType(kvMetaField::getClassTypeSafe())) {
        if (!readText(registry, section, key, text))
            return 1;
        const size_t colons = text.find("::");
        if (text.empty() || colons == std::string::npos)
            return -1;
        const std::string classPart = text.substr(0, colons), fieldPart = text.substr(colons + 2);
        kvMetaObject* meta = kvMetaObject::findType(classPart.c_str());
        if (!meta) {
            KV_REPORT_ONCE(kvReportWarning, "Failed to find kvMetaObject for \"%s\"", classPart.c_str());
            return -1;
        }
        kvMetaField* found = meta->getMetaField(fieldPart.c_str());
        if (!found) {
            KV_REPORT_ONCE(kvReportWarning, "Failed to find field \"%s\" in object \"%s\"", fieldPart.c_str(),
                           classPart.c_str());
            return -1;
        }
        reference->set(object, found);
        return 0;
    }
    if (target && target->isOfType(Math::kvVolume::getClassTypeSafe())) {
        if (!readText(registry, section, key, text))
            return 1;
        kvMetaObject* volumeClass = target;
        std::string volumeText = text;
        const size_t colon = text.find(':');
        if (colon != std::string::npos) {
            volumeClass = kvMetaObject::findType(trimmed(text.substr(0, colon)).c_str());
            volumeText = text.substr(colon + 1);
            if (!volumeClass)
                return -1;
        }
        kvObject* current = reference->get(object);
        kvObject* made = nullptr;
        if (!current || !current->isOfType(volumeClass))
            current = made = volumeClass->createInstance();
        bool converted = false;
        if (auto* box = dynamic_cast<Math::kvAABox*>(current))
            converted = kvConvertString(volumeText.c_str(), box, Text::kTwoPointsIn);
        else if (auto* sphere = dynamic_cast<Math::kvSphere*>(current))
            converted = kvConvertString(volumeText.c_str(), sphere, Text::kSphereIn);
        else if (auto* plane = dynamic_cast<Math::kvPlane*>(current))
            converted = kvConvertString(volumeText.c_str(), plane, Text::kTwoPointsIn);
        if (converted)
            reference->set(object, current);
        if (made)
            made->release();
        return converted ? 0 : -1;
    }
    if (target && target->isOfType(Math::kvRay::getClassTypeSafe())) {
        if (!readText(registry, section, key, text))
            return 1;
        kvObject* current = reference->get(object);
        kvObject* made = nullptr;
        if (!current)
            current = made = Math::kvRay::_instantiate();
        const bool converted =
            current && kvConvertString(text.c_str(), static_cast<Math::kvRay*>(current), Text::kTwoPointsIn);
        if (converted)
            reference->set(object, current);
        if (made)
            made->release();
        return converted ? 0 : -1;
    }
    if (target && target->isOfType(kvObjectList::getClassTypeSafe())) {
        auto* list = dynamic_cast<kvObjectList*>(reference->get(object));
        if (!list) {
            KV_REPORT_ONCE(
                kvReportNotice,
                "%s::%s not read as a data list - cannot handle lists not specified with (construct)",
                className(object), field->getFieldName());
            return -1;
        }
        std::vector<std::string> items;
        if (!registry->getValue(section, key, &items, false))
            return 1;
        kvMetaObject* elementType = list->getElementType();
        bool missing = false, appended = false;
        for (const std::string& raw : items) {
            const std::string item = trimmed(raw);
            kvObject* found = _loadedSymbols ? _loadedSymbols->findObject(item.c_str()) : nullptr;
            if (found) {
                if (kvObject* r = resolved(found, object, field))
                    found = r;
                if (!elementType || found->isOfType(elementType)) {
                    list->append(found);
                    appended = true;
                    linkParent(object, field, found);
                } else {
                    KV_REPORT_ONCE(
                        kvReportWarning,
                        "Resolved \"%s\" to a(n) %s, but field %s::%s(i) is an kvObjectList for objects of "
                        "type \"%s\".",
                        item.c_str(), className(found), className(object), field->getFieldName(),
                        elementType ? elementType->getName() : "(null)");
                }
                continue;
            }
            missing = true;
            if (unresolved) {
                kvUnresolvedSymbol* symbol = kvUnresolvedSymbol::_instantiate();
                if (symbol) {
                    symbol->setName(item.c_str());
                    kvSmartPointerAssign(symbol->_object, object);
                    kvSmartPointerAssign(symbol->_field, reference);
                    symbol->_index = list->getCount();
                    unresolved->append(symbol);
                    symbol->release();
                }
                list->append(nullptr);
            } else if (_resolveSymbols) {
                KV_REPORT_ONCE(kvReportWarning, "Symbol \"%s\" failed to be resolved.", item.c_str());
            }
        }
        return missing ? 1 : appended ? 0 : -1;
    }
    if (target && target->isOfType(kvDataList::getClassTypeSafe())) {
        auto* list = dynamic_cast<kvDataList*>(reference->get(object));
        if (!list) {
            KV_REPORT_ONCE(
                kvReportNotice,
                "%s::%s not read as a data list - cannot handle lists not specified with (construct)",
                className(object), field->getFieldName());
            return -1;
        }
        std::vector<std::string> items;
        if (!registry->getValue(section, key, &items, false))
            return 1;
        const char* listClass = className(list);
        for (const std::string& item : items) {
            const long number = std::strtol(item.c_str(), nullptr, 10);
            if (auto* b = dynamic_cast<kvBoolList*>(list))
                b->append(strcasecmp(item.c_str(), "true") == 0 || item == "1");
            else if (auto* c = dynamic_cast<kvCharList*>(list))
                c->append(item.empty() ? '\0' : item[0]);
            else if (auto* uc = dynamic_cast<kvUnsignedCharList*>(list))
                uc->append(static_cast<unsigned char>(item.empty() ? '\0' : item[0]));
            else if (auto* i = dynamic_cast<kvIntList*>(list))
                i->append(static_cast<int32_t>(number));
            else if (auto* ui = dynamic_cast<kvUnsignedIntList*>(list))
                ui->append(static_cast<uint32_t>(number));
            else if (auto* s = dynamic_cast<kvShortList*>(list))
                s->append(static_cast<int16_t>(number));
            else if (auto* us = dynamic_cast<kvUnsignedShortList*>(list))
                us->append(static_cast<uint16_t>(number));
            else if (auto* l = dynamic_cast<kvLongList*>(list))
                l->append(static_cast<int64_t>(number));
            else if (auto* ul = dynamic_cast<kvUnsignedLongList*>(list))
                ul->append(static_cast<uint64_t>(static_cast<int64_t>(number)));
            else if (auto* f = dynamic_cast<kvFloatList*>(list))
                f->append(std::strtof(item.c_str(), nullptr));
            else if (auto* d = dynamic_cast<kvDoubleList*>(list))
                d->append(std::strtod(item.c_str(), nullptr));
            else
                KV_REPORT_ONCE(kvReportError, "Unrecognizable data list type %s", listClass);
        }
        return 0;
    }
    // A single object reference.
    if (!readText(registry, section, key, text))
        return 1;
    kvObject* found = _resolveSymbols && _loadedSymbols ? _loadedSymbols->findObject(text.c_str()) : nullptr;
    if (found) {
        if (auto* resolver = dynamic_cast<kvObjectRefResolver*>(found)) {
            kvObject* r = resolved(found, object, field);
            if (!r) {
                KV_REPORT_ONCE(
                    kvReportWarning,
                    "%s named \"%s\" failed to resolve to an object of type %s for field \"%s::%s\". This "
                    "warning is safe to ignore, just know that this field will be set to its default "
                    "value.",
                    className(resolver), resolver->getName() ? resolver->getName() : "(null)",
                    target ? target->getName() : "(null)", className(object), field->getFieldName());
                return -1;
            }
            if (!target || r->isOfType(target))
                reference->set(object, r);
            return 0;
        }
        if (!target || found->isOfType(target)) {
            reference->set(object, found);
            return 0;
        }
        KV_REPORT_ONCE(
            kvReportWarning,
            "Failed to assign an object of type %s to field \"%s::%s\" because it is of differing type %s.",
            target->getName(), className(object), field->getFieldName(), className(found));
        return -1;
    }
    if (unresolved) {
        kvUnresolvedSymbol* symbol = kvUnresolvedSymbol::_instantiate();
        if (symbol) {
            symbol->setName(text.c_str());
            kvSmartPointerAssign(symbol->_object, object);
            kvSmartPointerAssign(symbol->_field, reference);
            symbol->_index = 0;
            unresolved->append(symbol);
            symbol->release();
        }
    }
    return 1;
}

int kvObjectRegistryMap::preloadAllDefinedSections(kvRegistry* registry, bool clearLoaded,
                                                   kvUnresolvedSymbolList* unresolved) {
    if (!registry || !_loadedSymbols)
        return 0;
    if (clearLoaded)
        _loadedSymbols->removeAll();
    const bool savedResolve = _resolveSymbols;
    _resolveSymbols = false;
    // Sections in handle order: the fixed ones, then the named ones in the order they were made.
    std::vector<std::string> names;
    const int sections = registry->getSectionCount();
    for (int h = 0; int(names.size()) < sections && h < kvRegistry::kFirstHandle + sections + 4096; ++h)
        if (registry->findSectionIndex(h) >= 0)
            if (const char* n = registry->getSectionName(h))
                names.push_back(n);
    int count = 0;
    for (const std::string& name : names) {
        const int section = registry->findSection(name.c_str(), false);
        if (section < 0)
            continue;
        if (kvObject* existing = _loadedSymbols->findObject(name.c_str())) {
            processSection(existing, registry, name.c_str(), true, kvObject::getClassTypeSafe(), unresolved);
            ++count;
            continue;
        }
        kvObject* created = instantiateObjectFromSection(registry, section);
        if (!created)
            continue;
        processSection(created, registry, name.c_str(), true, kvObject::getClassTypeSafe(), unresolved);
        _loadedSymbols->addObject(name.c_str(), created);
        created->release();
        ++count;
    }
    _resolveSymbols = savedResolve;
    return count;
}

bool kvObjectRegistryMap::resolveUnresolvedSymbols(kvUnresolvedSymbolList* unresolved) {
    if (!unresolved || unresolved->getCount() == 0)
        return true;
    for (int i = unresolved->getCount() - 1; i >= 0; --i) {
        kvUnresolvedSymbol* entry = unresolved->get(i);
        if (!entry || !entry->getName() || !_loadedSymbols)
            continue;
        kvObject* found = _loadedSymbols->findObject(entry->getName());
        if (found)
            found = resolved(found, entry->_object, entry->_field);
        if (!found || !entry->_object || !entry->_field)
            continue;
        kvMetaObject* target = entry->_field->_metaObject;
        if (!target || found->isOfType(target)) {
            entry->_field->set(entry->_object, found);
            unresolved->remove(i);
            continue;
        }
        if (target->isOfType(kvObjectList::getClassTypeSafe())) {
            auto* list = dynamic_cast<kvObjectList*>(entry->_field->get(entry->_object));
            if (!list || entry->_index < 0)
                continue;
            if (list->getCount() < entry->_index + 1)
                list->setCount(entry->_index + 1);
            kvObject* old = list->get(entry->_index);
            if (list->holdsReferences()) {
                found->incrementRefCount();
                (*list)[entry->_index] = found;
                if (old)
                    old->release();
            } else {
                (*list)[entry->_index] = found;
            }
            linkParent(entry->_object, entry->_field, found);
            unresolved->remove(i);
        }
    }
    return unresolved->getCount() == 0;
}

bool kvObjectRegistryMap::populateRegistryEntry(kvObject* object, kvMetaField* field, kvRegistry* registry,
                                                int section, kvUnresolvedSymbolList*) {
    std::string key = field->getFieldName();
    if (!key.empty() && key[0] == '_')
        key.erase(0, 1);
    if (populateAtomicRegistryKey(object, field, registry, section, key.c_str()) == -1 &&
        _processObjectRefFields && dynamic_cast<kvObjectRefMetaField*>(field))
        populateObjectRefRegistryKey(object, field, registry, section, key.c_str());
    return true;
}

int kvObjectRegistryMap::populateAtomicRegistryKey(kvObject* object, kvMetaField* field, kvRegistry* registry,
                                                   int section, const char* key) {
    if (dynamic_cast<kvCharMetaField*>(field)) {
        char c;
        std::memcpy(&c, field->valueOf(object), 1);
        const char text[2] = {c, 0};
        if (registry->setValue(section, key, text))
            return 0;
        KV_REPORT_ONCE(kvReportWarning, "%s::%s failed to be set to a value of %c.", className(object),
                       field->getFieldName(), c);
        return 1;
    }
    if (auto* enumField = dynamic_cast<kvEnumMetaField*>(field)) {
        int value;
        std::memcpy(&value, field->valueOf(object), 4);
        kvMetaEnum* metaEnum = enumField->_getMetaEnumFunction ? enumField->_getMetaEnumFunction() : nullptr;
        const kvStringRef name = metaEnum ? metaEnum->getEnumName(value) : kvStringRef();
        if (name && registry->setValue(section, key, name.c_str()))
            return 0;
        KV_REPORT_ONCE(kvReportWarning, "%s::%s failed to be set to a value of %s (%d).", className(object),
                       field->getFieldName(), name ? name.c_str() : "(null)", value);
        return 1;
    }
    if (dynamic_cast<kvRefMetaField*>(field) && !dynamic_cast<kvStringMetaField*>(field))
        return -1;
    const kvStringRef text = field->getByString(object, nullptr);
    if (registry->setValue(section, key, text.c_str()))
        return 0;
    KV_REPORT_ONCE(kvReportWarning, "%s::%s failed to be set for metafield of type %s.", className(object),
                   field->getFieldName(), className(field));
    return 1;
}

int kvObjectRegistryMap::populateObjectRefRegistryKey(kvObject* object, kvMetaField* field, kvRegistry*, int,
                                                      const char*) {
    KV_REPORT_ONCE(kvReportNotice, "%s::%s object references are not supported at this time.",
                   className(object), field->getFieldName());
    return 0;
}

} // namespace Zuz::Utils
