// The shader, shadow-shader, mesh-reduction and small classes of the scene
// graph: their registered field tables, fresh instances, scene files, proxies,
// enumerations and the shader directory entry.

#include <cmath>
#include <cstring>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "../core/kvb/KvbSupport.h"
#include "ShaderFieldTables.h"
#include "engine/agle/kvAGLEPlatform.h"
#include "engine/core/io/kvDirectory.h"
#include "engine/core/io/kvKVBFile.h"
#include "engine/core/io/kvRegistry.h"
#include "engine/core/io/kvResource.h"
#include "engine/core/object/kvMetaEnum.h"
#include "engine/core/object/kvMetaField.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/core/object/kvRefMetaField.h"
#include "engine/core/object/kvScalarMetaField.h"
#include "engine/core/object/kvSmartPointer.h"
#include "engine/gfx/kvGfxPlatform.h"
#include "engine/sg/kvInterpretedShader.h"
#include "engine/sg/kvMultiResolutionMesh.h"
#include "engine/sg/kvSegment.h"
#include "engine/sg/kvSgLibrary.h"
#include "engine/sg/kvShader.h"
#include "engine/sg/kvShaderFactory.h"
#include "engine/sg/kvShaderNodes.h"
#include "engine/sg/kvShaderProcessors.h"
#include "engine/sg/kvShadowShaders.h"
#include <fstream>

using namespace Zuz;
using namespace Zuz::Core;
using namespace Zuz::Sg;
using namespace shadertables;

namespace {

class ShaderClassTest : public KvbTest {
protected:
    void SetUp() override {
        KvbTest::SetUp();
        Gfx::kvAGLEInstallPlatform(); // images are made by the back end
        Sg::kvArkRegisterForKVBFiles();
        _resource = kvResource::getGlobalResource();
    }
    void TearDown() override {
        if (!_loaded.empty())
            _resource->unload(_loaded.c_str());
        Gfx::kvSetGfxPlatform(nullptr);
        KvbTest::TearDown();
    }

    // Writes objects under their index as entry names and reads the file back.
    kvDirectory* roundTrip(const std::vector<kvObject*>& objects, const std::string& name) {
        const std::string file = path(name);
        EXPECT_TRUE(writeNamedByPosition(file, objects));
        _loaded = file;
        return _resource->load(file.c_str());
    }
    static kvObject* entry(kvDirectory* directory, int i) {
        return directory->findObjectRefByEntryName(std::to_string(i).c_str());
    }

    kvResource* _resource = nullptr;
    std::string _loaded;
};

std::vector<double> numbersIn(const std::string& text) {
    std::vector<double> out;
    static const std::regex number(R"([-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), number); it != std::sregex_iterator(); ++it)
        out.push_back(std::stod(it->str()));
    return out;
}

// An instance that carries the owner's fields: abstract classes lend a
// concrete class of the same table.
kvMetaObject* instanceClassFor(kvMetaObject* owner) {
    if (!owner->_abstractState || owner->_abstractProxy)
        return owner;
    if (std::strcmp(owner->getName(), "kvShader2") == 0)
        return kvSimpleShader::getClassMeta();
    return nullptr;
}

// The value a fresh instance holds in field, as the tables write it.
std::string checkValue(const FieldRow& row, kvObject* object, kvMetaField* field) {
    if (std::strcmp(row.kind, "kvObjectRefMetaField") == 0 ||
        std::strcmp(row.kind, "kvObjectRefArrayMetaField") == 0) {
        auto* ref = static_cast<kvObjectRefMetaField*>(field);
        for (int e = 0; e < ref->elementCount(); ++e) {
            kvObject* held = ref->get(object, e);
            const bool constructed = (row.flags & kConstructed) != 0;
            if (!constructed && held)
                return "holds an object it should not";
            if (constructed && !held)
                return "constructed reference is empty";
            if (held && !held->isOfType(kvMetaObject::findType(row.target)))
                return std::string("holds a ") + held->getMeta()->getName();
        }
        return {};
    }
    std::string text = object->getFieldByString(field).c_str() ? object->getFieldByString(field).c_str() : "";
    if (std::strcmp(row.kind, "kvStringMetaField") == 0)
        return text.empty() ? std::string() : "string holds " + text;
    if (std::strcmp(row.kind, "kvBoolMetaField") == 0) {
        const std::string want = std::strcmp(row.value, "true") == 0 ? "true" : "false";
        return text == want ? std::string() : "bool prints " + text;
    }
    if (std::strcmp(row.kind, "kvEnumMetaField") == 0) {
        // Held as a number; a field of the generic enumeration has no name for it.
        int32_t value = 0;
        std::memcpy(&value, field->valueOf(object), sizeof value);
        auto* e = static_cast<kvEnumMetaField*>(field);
        if (e->_getMetaEnumFunction == &getkvEnumMetaEnum && !text.empty())
            return "generic enumeration names its value " + text;
        text = std::to_string(value);
    }
    std::vector<double> got = numbersIn(text);
    std::vector<double> want = numbersIn(row.value);
    if (want.empty())
        want.assign(got.empty() ? 1 : got.size(), 0.0);
    if (std::strcmp(row.kind, "kvMatrix44fMetaField") == 0 && got.size() != 16)
        return "matrix prints " + text;
    if (got.size() != want.size())
        return "prints " + text;
    for (size_t i = 0; i < got.size(); ++i)
        if (std::fabs(got[i] - want[i]) > 1e-6 * std::max(1.0, std::fabs(want[i])))
            return "prints " + text;
    return {};
}

void checkTable(const FieldRow* rows, size_t count) {
    std::set<std::string> missing;
    for (size_t r = 0; r < count; ++r) {
        const FieldRow& row = rows[r];
        const std::string where = std::string(row.owner) + "." + row.name;
        kvMetaObject* owner = kvMetaObject::findType(row.owner);
        ASSERT_NE(owner, nullptr) << row.owner;
        ASSERT_NE(owner->_parent, nullptr) << row.owner;
        const int first = owner->_parent->getMetaFieldCount();
        kvMetaField* field = owner->getIndexedMetaField(first + row.index);
        ASSERT_NE(field, nullptr) << where;
        EXPECT_STREQ(field->getFieldName(), row.name) << where;
        EXPECT_STREQ(field->getMeta()->getName(), row.kind) << where;
        EXPECT_EQ(field->_persistent, !(row.flags & kNotSaved)) << where;
        // References without copy methods of their own keep the registry's.
        if (row.shallow >= 0 || *row.target) {
            EXPECT_EQ(field->_shallowCopyMethod, row.shallow < 0 ? kCopyByReference : row.shallow) << where;
        }
        if (row.deep >= 0 || *row.target) {
            EXPECT_EQ(field->_deepCopyMethod, row.deep < 0 ? kCopyByValue : row.deep) << where;
        }
        EXPECT_EQ(field->_invarianceFunction != nullptr, (row.flags & kOnChange) != 0) << where;
        if (*row.target) {
            auto* ref = static_cast<kvObjectRefMetaField*>(field);
            ASSERT_NE(ref->_metaObject, nullptr) << where;
            EXPECT_STREQ(ref->_metaObject->getName(), row.target) << where;
            EXPECT_EQ(ref->_construct, (row.flags & kConstructed) != 0) << where;
            EXPECT_EQ(ref->_refCounted, !(row.flags & kNotCounted)) << where;
            EXPECT_EQ(ref->elementCount(), row.count) << where;
        } else if (row.count > 1) {
            EXPECT_EQ(field->computeSize(), row.count * 4) << where;
        }
        kvMetaObject* instanceClass = instanceClassFor(owner);
        if (!instanceClass)
            continue;
        kvSmartPointer<kvObject> object = instanceClass->createInstanceRef();
        ASSERT_TRUE(object) << where;
        EXPECT_EQ(checkValue(row, object, object->getMeta()->getMetaField(row.name)), "") << where;
    }
    // Every class has no more fields than its table.
    std::map<std::string, int> rowsPerClass;
    for (size_t r = 0; r < count; ++r)
        ++rowsPerClass[rows[r].owner];
    for (auto& [name, n] : rowsPerClass) {
        kvMetaObject* meta = kvMetaObject::findType(name.c_str());
        if (meta) {
            EXPECT_EQ(meta->getMetaFieldCount() - meta->_parent->getMetaFieldCount(), n) << name;
        }
    }
}

TEST_F(ShaderClassTest, ShaderFieldTables) {
    checkTable(kShaderFields, std::size(kShaderFields));
}
TEST_F(ShaderClassTest, ShaderNodeFieldTables) {
    checkTable(kShaderNodeFields, std::size(kShaderNodeFields));
}
TEST_F(ShaderClassTest, ShadowShaderFieldTables) {
    checkTable(kShadowShaderFields, std::size(kShadowShaderFields));
}
TEST_F(ShaderClassTest, MeshAndSmallFieldTables) {
    checkTable(kMeshAndSmallFields, std::size(kMeshAndSmallFields));
}

struct ClassRow {
    const char* name;
    const char* base;
    bool abstract;
    const char* createsAs; // class of an instance made through the meta object; null: none
    const char* writtenAs; // class name a scene file records; null: its own
};

// clang-format off
const ClassRow kClasses[] = {
    {"kvShader", "kvGroup", false, "kvShader", nullptr},
    {"kvShader2", "kvGroup", true, nullptr, nullptr},
    {"kvSimpleShader", "kvShader2", false, "kvSimpleShader", nullptr},
    {"kvMultiTextureShader", "kvShader", false, "kvMultiTextureShader", nullptr},
    {"kvShaderData", "kvObject", false, "kvShaderData", nullptr},
    {"kvTransientShaderData", "kvShaderData", false, "kvTransientShaderData", nullptr},
    {"kvShaderProcessor", "kvObject", false, "kvShaderProcessor", nullptr},
    {"kvShaderFunction", "kvObject", true, nullptr, nullptr},
    {"kvShaderInfo", "kvInfo", false, "kvShaderInfo", nullptr},
    {"kvShaderFactory", "kvNamedObject", false, "kvShaderFactory", nullptr},
    {"kvShaderFactoryList", "kvObjectList", false, "kvShaderFactoryList", nullptr},
    {"kvTextureTransformMovieProcessor", "kvShaderProcessor", false, "kvTextureTransformMovieProcessor", nullptr},
    {"kvProjectiveTextureProcessor", "kvShaderProcessor", false, "kvProjectiveTextureProcessor", nullptr},
    {"kvPlanarShadowProcessor", "kvShaderProcessor", false, "kvPlanarShadowProcessor", nullptr},
    {"kvCartoonShaderProcessor", "kvShaderProcessor", false, "kvCartoonShaderProcessor", nullptr},
    {"kvBillboardProcessor", "kvShaderProcessor", false, "kvBillboardProcessor", nullptr},
    {"kvSelfShadowShader", "kvGroup", false, "kvSelfShadowShader", nullptr},
    {"kvEnvironmentMapShader2", "kvGroup", true, "kvAGLEEnvironmentMapShader", nullptr},
    {"kvAGLEEnvironmentMapShader", "kvEnvironmentMapShader2", false, "kvAGLEEnvironmentMapShader",
     "kvEnvironmentMapShader2"},
    {"kvEnvironmentMapShader2List", "kvObjectList", false, "kvEnvironmentMapShader2List", nullptr},
    {"kvDOFShader", "kvGroup", false, "kvDOFShader", nullptr},
    {"kvInterpretedShader", "kvSimpleShader", false, "kvInterpretedShader", nullptr},
    {"kvInterpretedShaderProcessor", "kvShaderProcessor", false, "kvInterpretedShaderProcessor", nullptr},
    {"kvInterpretedShaderData", "kvTransientShaderData", false, "kvInterpretedShaderData", nullptr},
    {"kvIniShaderFactory", "kvShaderFactory", false, "kvIniShaderFactory", nullptr},
    {"kvIniShaderManager", "kvObject", false, "kvIniShaderManager", nullptr},
    {"kvCartoonShader", "kvGroup", false, "kvCartoonShader", nullptr},
    {"kvBumpMapShader", "kvGroup", false, "kvBumpMapShader", nullptr},
    {"kvPlanarShadowShader", "kvAttrSet", false, "kvPlanarShadowShader", nullptr},
    {"kvProjectiveShadowShader", "kvGroup", false, "kvProjectiveShadowShader", nullptr},
    {"_vertex", "kvObject", false, "_vertex", nullptr},
    {"_face", "kvObject", false, "_face", nullptr},
    {"_edge", "kvHeapable", false, "_edge", nullptr},
    {"_vertexList", "kvObjectList", false, "_vertexList", nullptr},
    {"_faceList", "kvObjectList", false, "_faceList", nullptr},
    {"_edgeList", "kvObjectList", false, "_edgeList", nullptr},
    {"kvMultiResolutionMeshCore", "kvObject", false, "kvMultiResolutionMeshCore", nullptr},
    {"kvMultiResolutionMeshInstance", "kvGeometry", false, "kvMultiResolutionMeshInstance", nullptr},
    {"kvVertexArrayHelper", "kvObject", false, "kvVertexArrayHelper", nullptr},
    {"kvOverrideAttrSet", "kvAttrSet", false, "kvOverrideAttrSet", nullptr},
    {"kvSegment", "kvGroup", false, "kvSegment", nullptr},
    {"kvSpecialDoubleList", "kvDoubleList", false, "kvSpecialDoubleList", nullptr},
    {"kvPropertyKey", "kvObject", true, nullptr, nullptr},
    {"kvPropertyValue", "kvObject", true, nullptr, nullptr},
    {"kvProperty", "kvObject", false, "kvProperty", nullptr},
    {"kvPropertyList", "kvObjectList", false, "kvPropertyList", nullptr},
};
// clang-format on

TEST_F(ShaderClassTest, ClassesTheirBasesAndWhatTheirMetaObjectsMake) {
    for (const ClassRow& row : kClasses) {
        kvMetaObject* meta = kvMetaObject::findType(row.name);
        ASSERT_NE(meta, nullptr) << row.name;
        EXPECT_TRUE(meta->hasValidity(kvMetaObject::kInternals)) << row.name;
        ASSERT_NE(meta->_parent, nullptr) << row.name;
        EXPECT_STREQ(meta->_parent->getName(), row.base) << row.name;
        EXPECT_EQ(meta->_abstractState, row.abstract) << row.name;
        kvSmartPointer<kvObject> made = meta->createInstanceRef();
        if (!row.createsAs) {
            EXPECT_FALSE(made) << row.name;
            continue;
        }
        ASSERT_TRUE(made) << row.name;
        EXPECT_STREQ(made->getMeta()->getName(), row.createsAs) << row.name;
        const char* written = meta->_writeProxy ? meta->_writeProxy()->getName() : row.name;
        EXPECT_STREQ(written, row.writtenAs ? row.writtenAs : row.name) << row.name;
    }
}

// Every concrete class, made by its meta object, comes back from a scene file
// alike, as the same class.
TEST_F(ShaderClassTest, EveryConcreteClassSurvivesASceneFile) {
    std::vector<kvObject*> made;
    for (const ClassRow& row : kClasses)
        if (row.createsAs)
            made.push_back(kvMetaObject::findType(row.name)->createInstance());
    kvDirectory* directory = roundTrip(made, "classes.kvb");
    ASSERT_NE(directory, nullptr);
    for (size_t i = 0; i < made.size(); ++i) {
        kvObject* back = entry(directory, int(i));
        ASSERT_NE(back, nullptr) << made[i]->getMetaName();
        EXPECT_EQ(back->getMeta(), made[i]->getMeta());
        EXPECT_EQ(compareGraphs(made[i], back), "") << made[i]->getMetaName();
        EXPECT_TRUE(made[i]->isAlikeShallow(back)) << made[i]->getMetaName();
        kvMetaObject* meta = made[i]->getMeta();
        for (int f = 0; f < meta->getMetaFieldCount(); ++f) {
            kvMetaField* field = meta->getIndexedMetaField(f);
            if (!field->isAlikeShallow(made[i], back))
                ADD_FAILURE() << meta->getName() << "." << field->getFieldName();
        }
        made[i]->release();
    }
}

// A shallow copy gives the copy list objects of its own that hold the same
// attributes, and a matrix list of its own; a deep copy copies the attributes too.
TEST_F(ShaderClassTest, ShaderCopiesItsPassListsAsTheTableSays) {
    kvSmartPointer<kvShader> shader(kvShader::_instantiate());
    shader->release();
    kvSmartPointer<Attrs::kvAttrList> pass(Attrs::kvAttrList::_instantiate());
    pass->release();
    shader->_attrLists->append(pass);
    kvSmartPointer<Attrs::kvModelViewMatrixAttr> mvm(Attrs::kvModelViewMatrixAttr::_instantiate());
    mvm->release();
    shader->_mvmList->append(mvm);
    Math::kvMatrix44f m = Math::kvMatrix44f::identityMatrix;
    m[12] = 5;
    shader->_transformList->setCount(1);
    shader->_transformList->set(0, m);

    kvSmartPointer<kvObject> shallowRef = shader->createCopyRef(kvObject::kShallowCopy);
    auto* shallow = static_cast<kvShader*>(shallowRef.get());
    ASSERT_NE(shallow, nullptr);
    EXPECT_NE(shallow->_attrLists, shader->_attrLists);
    ASSERT_EQ(shallow->_attrLists->getCount(), 1);
    EXPECT_EQ(shallow->_attrLists->get(0), pass.get());
    EXPECT_NE(shallow->_mvmList, shader->_mvmList);
    EXPECT_EQ(shallow->_mvmList->get(0), mvm.get());
    EXPECT_NE(shallow->_transformList, shader->_transformList);
    ASSERT_EQ(shallow->_transformList->getCount(), 1);
    EXPECT_EQ((*shallow->getMatrix(0))[12], 5.0f);

    kvSmartPointer<kvObject> deepRef = shader->createCopyRef(kvObject::kDeepCopy);
    auto* deep = static_cast<kvShader*>(deepRef.get());
    ASSERT_NE(deep, nullptr);
    ASSERT_EQ(deep->_attrLists->getCount(), 1);
    EXPECT_NE(deep->_attrLists->get(0), pass.get());
    ASSERT_EQ(deep->_mvmList->getCount(), 1);
    EXPECT_NE(deep->_mvmList->get(0), mvm.get());
    EXPECT_NE(deep->_transformList, shader->_transformList);
}

TEST_F(ShaderClassTest, PassQueriesAnswerInsideTheirListsOnly) {
    kvSmartPointer<kvShader> shader(kvShader::_instantiate());
    shader->release();
    shader->_passMask->setBitCount(3);
    shader->_passMask->setBit(0, true);
    shader->_passMask->setBit(2, true);
    kvSmartPointer<Attrs::kvModelViewMatrixAttr> mvm(Attrs::kvModelViewMatrixAttr::_instantiate());
    mvm->release();
    shader->_mvmList->append(nullptr);
    shader->_mvmList->append(mvm);
    shader->_transformList->setCount(1);
    const struct {
        int pass;
        bool drawn;
        bool hasModelView;
        bool hasMatrix;
    } cases[] = {{-1, false, false, false}, {0, true, false, true},   {1, false, true, false},
                 {2, true, false, false},   {3, false, false, false}, {1000, false, false, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(shader->getPassState(c.pass), c.drawn) << c.pass;
        EXPECT_EQ(shader->getModelViewMatrix(c.pass) != nullptr, c.hasModelView) << c.pass;
        EXPECT_EQ(shader->getMatrix(c.pass) != nullptr, c.hasMatrix) << c.pass;
    }
    EXPECT_EQ(shader->getModelViewMatrix(1), mvm.get());
}

// The same lists written in a shader data object come back; in a transient
// one none is stored, and the read object has fresh, empty lists.
TEST_F(ShaderClassTest, TransientShaderDataStoresNoList) {
    std::vector<kvObject*> made;
    for (kvMetaObject* meta : {kvShaderData::getClassMeta(), kvTransientShaderData::getClassMeta()}) {
        auto* data = static_cast<kvShaderData*>(meta->createInstance());
        kvSmartPointer<Attrs::kvAttrList> push(Attrs::kvAttrList::_instantiate());
        push->release();
        kvSmartPointer<Attrs::kvAttrList> pop(Attrs::kvAttrList::_instantiate());
        pop->release();
        kvSmartPointer<kvNodeList> children(kvNodeList::_instantiate());
        children->release();
        data->appendPass(push, pop, children);
        ASSERT_EQ(data->getPassCount(), 1);
        made.push_back(data);
    }
    EXPECT_LT(made[1]->getIoSize(), made[0]->getIoSize());
    kvDirectory* directory = roundTrip(made, "data.kvb");
    ASSERT_NE(directory, nullptr);
    auto* data = static_cast<kvShaderData*>(entry(directory, 0));
    auto* transient = static_cast<kvTransientShaderData*>(entry(directory, 1));
    ASSERT_TRUE(data && transient);
    EXPECT_EQ(data->_attrPushLists->getCount(), 1);
    EXPECT_EQ(data->_attrPopLists->getCount(), 1);
    EXPECT_EQ(data->_childLists->getCount(), 1);
    for (kvObjectList* list : std::initializer_list<kvObjectList*>{
             transient->_attrPushLists, transient->_attrPopLists, transient->_childLists}) {
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->getCount(), 0);
    }
    // The handles of the transient class are its own descriptors.
    EXPECT_NE(kvTransientShaderData::k_attrPushLists, kvShaderData::k_attrPushLists);
    EXPECT_TRUE(kvShaderData::k_attrPushLists->_persistent);
    EXPECT_FALSE(kvTransientShaderData::k_attrPushLists->_persistent);
    for (kvObject* o : made)
        o->release();
}

// A field of the generic enumeration reads numbers only and names nothing; a
// field with its own enumeration reads names too.
TEST_F(ShaderClassTest, EnumerationFieldsReadNamesOnlyWhereTheyHaveThem) {
    kvSmartPointer<kvShader> shader(kvShader::_instantiate());
    shader->release();
    shader->setFieldByString("_childMode", "ALL_PER_PASS");
    EXPECT_EQ(shader->_childMode, 0);
    shader->setFieldByString("_childMode", "1");
    EXPECT_EQ(shader->_childMode, 1);
    EXPECT_STREQ(shader->getFieldByString(kvShader::k_childMode).c_str(), "");

    kvSmartPointer<kvShaderFactory> factory(kvShaderFactory::_instantiate());
    factory->release();
    factory->setFieldByString("_fileCachingMode", "PERSISTENT_CACHE");
    EXPECT_EQ(factory->_fileCachingMode, kvShaderFactory::PERSISTENT_CACHE);
    factory->setFieldByString("_fileCachingMode", "0");
    EXPECT_STREQ(factory->getFieldByString(kvShaderFactory::k_fileCachingMode).c_str(), "NO_CACHING");

    // The class's own enumeration exists all the same, built once.
    kvMetaEnum* childMode = kvShader::getCHILD_MODEMetaEnum();
    ASSERT_NE(childMode, nullptr);
    EXPECT_EQ(childMode, kvShader::getCHILD_MODEMetaEnum());
    EXPECT_STREQ(childMode->getEnumName(1).c_str(), "ALL_PER_PASS");
    kvMetaEnum* caching = kvShaderFactory::getFILE_CACHING_MODEMetaEnum();
    EXPECT_EQ(caching, kvShaderFactory::getFILE_CACHING_MODEMetaEnum());
    EXPECT_EQ(caching->getEnumCount(), 4);
    EXPECT_STREQ(caching->getEnumName(3).c_str(), "GLOBAL_CACHE");
    kvMetaEnum* billboard = kvBillboardProcessor::getBillboardModeMetaEnum();
    EXPECT_EQ(billboard, kvBillboardProcessor::getBillboardModeMetaEnum());
    EXPECT_STREQ(billboard->getEnumName(2).c_str(), "ABOUT_POINT_WORLD_UP");
}

TEST_F(ShaderClassTest, SystemDirectoryHoldsOneShaderEntry) {
    auto countEntries = [&] {
        kvDirectory* system = _resource->getDirectory(kvResource::systemDirectoryName);
        int n = 0;
        for (int i = 0; system && i < system->getInfoCount(); ++i)
            if (kvInfo* info = system->getInfo(i);
                info && info->getName() && std::strcmp(info->getName(), "shaderInfo") == 0)
                ++n;
        if (system)
            system->release();
        return n;
    };
    EXPECT_EQ(countEntries(), 1);
    libKVSg_arkRegister();
    kvShaderInfo::arkRegister();
    EXPECT_EQ(countEntries(), 1);
    kvShaderInfo* info = kvShaderInfo::getShaderInfo();
    ASSERT_NE(info, nullptr);
    ASSERT_NE(info->_factoryList, nullptr);

    kvSmartPointer<kvShaderFactory> factory(kvShaderFactory::_instantiate());
    factory->release();
    factory->setName("chrome");
    info->appendFactory(factory);
    EXPECT_EQ(info->resolve("chrome", nullptr), factory.get());
    EXPECT_EQ(info->resolve("matte", nullptr), nullptr);
    EXPECT_EQ(info->resolve(nullptr, nullptr), nullptr);
    kvShaderInfo::userUnregister();
    EXPECT_EQ(countEntries(), 0);
    EXPECT_EQ(kvShaderInfo::getShaderInfo(), nullptr);
}

// Setting the frame rate through its field recomputes the frame and cycle
// lengths; the cells follow the time.
TEST_F(ShaderClassTest, MovieProcessorFollowsItsFrameRate) {
    kvSmartPointer<kvTextureTransformMovieProcessor> movie(kvTextureTransformMovieProcessor::_instantiate());
    movie->release();
    movie->setFieldByString("_totalCellCount", "4");
    movie->setFieldByString("_framesPerSecond", "10");
    EXPECT_FLOAT_EQ(movie->_secondsPerFrame, 0.1f);
    EXPECT_FLOAT_EQ(movie->_secondsPerCycle, 0.4f);
    const struct {
        long long time;
        int cell;
        int next;
        float blend;
    } cases[] = {
        {0, 0, 1, 0.0f}, {150'000'000, 1, 2, 0.5f}, {350'000'000, 3, 0, 0.5f}, {450'000'000, 0, 1, 0.5f}};
    for (const auto& c : cases) {
        int cell = -1, next = -1;
        float blend = -1;
        movie->getAnimationCells(c.time, &cell, &next, &blend);
        EXPECT_EQ(cell, c.cell) << c.time;
        EXPECT_EQ(next, c.next) << c.time;
        EXPECT_NEAR(blend, c.blend, 1e-4) << c.time;
    }
    // No frame rate: the first cell stays, nothing divides by zero.
    movie->setFieldByString("_framesPerSecond", "0");
    int cell = -1, next = -1;
    float blend = -1;
    movie->getAnimationCells(123'456'789, &cell, &next, &blend);
    EXPECT_EQ(cell, 0);
    EXPECT_EQ(next, 0);
    EXPECT_EQ(blend, 0.0f);
}

// An environment-map shader asked for by its class, by meta object or by
// name, is the back end's; a scene file records it under the base's name and
// reads back as the back end's again.
TEST_F(ShaderClassTest, EnvironmentMapShaderIsWrittenUnderItsBaseClass) {
    for (kvSmartPointer<kvObject> made : {kvEnvironmentMapShader2::getClassMeta()->createInstanceRef(),
                                          kvMetaObject::createInstanceRef("kvEnvironmentMapShader2")}) {
        ASSERT_TRUE(made);
        ASSERT_EQ(made->getMeta(), kvAGLEEnvironmentMapShader::getClassMeta());
        auto* shader = static_cast<kvAGLEEnvironmentMapShader*>(made.get());
        EXPECT_EQ(shader->_reflectionAmount, 1.0f);
        EXPECT_EQ(shader->_reflectionScale, 255);
    }
    auto* shader =
        static_cast<kvAGLEEnvironmentMapShader*>(kvEnvironmentMapShader2::getClassMeta()->createInstance());
    shader->_diffuseTextureCoordIndex = 2;
    shader->_glossTextureCoordIndex = 3;
    shader->setReflectionAmount(0.5f);
    shader->_isTransparent = true;
    kvSmartPointer<Attrs::kvTextureBindAttr> bind(Attrs::kvTextureBindAttr::_instantiate());
    bind->release();
    shader->setDiffuseTexture(bind);
    kvDirectory* directory = roundTrip({shader}, "envmap.kvb");
    ASSERT_NE(directory, nullptr);
    const std::vector<unsigned char> bytes = readBytes(_loaded);
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_NE(text.find("kvEnvironmentMapShader2"), std::string::npos);
    EXPECT_EQ(text.find("kvAGLEEnvironmentMapShader"), std::string::npos);
    auto* back = static_cast<kvAGLEEnvironmentMapShader*>(entry(directory, 0));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getMeta(), kvAGLEEnvironmentMapShader::getClassMeta());
    EXPECT_EQ(back->_diffuseTextureCoordIndex, 2);
    EXPECT_EQ(back->_glossTextureCoordIndex, 3);
    EXPECT_EQ(back->_reflectionAmount, 0.5f);
    EXPECT_TRUE(back->_isTransparent);
    ASSERT_NE(back->_diffuseTextureBind, nullptr);
    EXPECT_EQ(back->_reflectionScale, 255); // run-time state starts afresh
    ASSERT_NE(back->_attrPushLists, nullptr);
    EXPECT_EQ(compareGraphs(shader, back), "");
    shader->release();
}

// An interpreted shader neither makes nor stores a processor; the simple
// shader it derives from keeps its own descriptor.
TEST_F(ShaderClassTest, InterpretedShaderHasNoProcessorOfItsOwn) {
    kvMetaField* own = kvInterpretedShader::getClassMeta()->getMetaField("_processor");
    kvMetaField* base = kvSimpleShader::getClassMeta()->getMetaField("_processor");
    ASSERT_TRUE(own && base);
    EXPECT_NE(own, base);
    EXPECT_EQ(own, kvInterpretedShader::k_processor);
    EXPECT_EQ(base, kvSimpleShader::k_processor);
    EXPECT_EQ(own->_internalIndex, base->_internalIndex);
    EXPECT_FALSE(own->_persistent);
    EXPECT_FALSE(static_cast<kvObjectRefMetaField*>(own)->_construct);
    EXPECT_STREQ(static_cast<kvObjectRefMetaField*>(own)->_metaObject->getName(), "kvShaderProcessor");
    EXPECT_TRUE(base->_persistent);
    EXPECT_TRUE(static_cast<kvObjectRefMetaField*>(base)->_construct);

    // A new shader (and one read back) starts with an interpreted processor
    // of its own making, which is never stored.
    auto* shader = kvInterpretedShader::_instantiate();
    ASSERT_NE(shader->_processor, nullptr);
    EXPECT_TRUE(shader->_processor->isOfType(kvInterpretedShaderProcessor::getClassMeta()));
    ASSERT_NE(shader->_shaderData, nullptr);
    kvDirectory* directory = roundTrip({shader}, "interpreted.kvb");
    ASSERT_NE(directory, nullptr);
    auto* back = static_cast<kvInterpretedShader*>(entry(directory, 0));
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back->_processor, nullptr);
    EXPECT_NE(back->_processor, shader->_processor);
    const std::vector<unsigned char> bytes = readBytes(_loaded);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()).find("kvInterpretedShaderProcessor"),
              std::string::npos);
    shader->release();
}

// The shader folder and its implementations come from the registry's
// "Shaders" section, else from the description files in the folder.
TEST_F(ShaderClassTest, ShaderManagerRegistersOneFactoryPerImplementation) {
    kvRegistry* registry = kvRegistry::getMainRegistry();
    ASSERT_NE(registry, nullptr);
    const std::string folder = path("shaders");
    std::filesystem::create_directories(folder);
    // A factory is named by its interface section; a file without one is refused.
    auto definition = [](const char* name) {
        return std::string("[Interface]\nsection = ") + name + "\n[" + name +
               "]\nattrs = tint\ntint.type = kvColorAttr\n";
    };
    std::ofstream(folder + "/chrome.asd") << definition("chrome");
    std::ofstream(folder + "/paint.asd") << definition("paint");
    for (const char* file : {"broken.asd", "notes.txt", "asd"})
        std::ofstream(folder + "/" + file) << "[Shader]\n";
    const int section = registry->findSection("Shaders", true);
    ASSERT_GE(section, 0);
    registry->setValue(section, "shaderFilePath", folder.c_str());
    kvIniShaderManager::refreshFactoryList();
    ASSERT_NE(kvIniShaderManager::_shaderFolder, nullptr);
    EXPECT_EQ(std::string(kvIniShaderManager::_shaderFolder->getFolderName()), folder);
    kvShaderInfo* info = kvShaderInfo::getShaderInfo();
    ASSERT_NE(info, nullptr);
    std::set<std::string> names;
    for (int i = 0; i < info->_factoryList->getCount(); ++i) {
        kvShaderFactory* factory = info->_factoryList->get(i);
        EXPECT_TRUE(factory->isOfType(kvIniShaderFactory::getClassMeta()));
        names.insert(factory->getName());
        EXPECT_EQ(std::string(static_cast<kvIniShaderFactory*>(factory)->_implementationName.c_str()),
                  std::string(factory->getName()) + ".asd");
        ASSERT_EQ(factory->_attrNames->getCount(), 1);
        EXPECT_STREQ(factory->_attrTypes->get(0)->getName(), "kvColorAttr");
    }
    EXPECT_EQ(names, (std::set<std::string>{"chrome", "paint"}));

    // A listed set wins over the files; a factory of a known name replaces the
    // old one, a missing file is refused.
    registry->setValue(section, "implementations", "paint.asd, glass.asd");
    kvIniShaderManager::refreshFactoryList();
    EXPECT_EQ(info->_factoryList->getCount(), 2);
    EXPECT_NE(info->findFactory("paint"), nullptr);
    EXPECT_EQ(info->findFactory("glass"), nullptr);

    kvIniShaderManager::userUnregister();
    EXPECT_EQ(kvIniShaderManager::_shaderFolder, nullptr);
}

// Only the registry and the core's test classes: registering the vertex record
// brings in the records and lists it refers to, once each.
class MeshRecordRegistrationTest : public KvbTest {};

TEST_F(MeshRecordRegistrationTest, VertexRecordPullsInEdgesAndFacesOnce) {
    for (const char* name : {"_vertex", "_edgeList", "_edge", "_faceList", "_face"})
        EXPECT_EQ(kvMetaObject::findType(name), nullptr) << name;
    _vertex::arkRegister();
    const int registered = kvMetaObject::getTypeCount();
    for (const char* name : {"_vertex", "_edgeList", "_edge", "_faceList", "_face", "kvHeapable"}) {
        kvMetaObject* meta = kvMetaObject::findType(name);
        ASSERT_NE(meta, nullptr) << name;
        EXPECT_TRUE(meta->hasValidity(kvMetaObject::kInternals)) << name;
    }
    int vertices = 0;
    for (int i = 0; i < kvMetaObject::getTypeCount(); ++i)
        vertices += std::strcmp(kvMetaObject::getType(i)->getName(), "_vertex") == 0;
    EXPECT_EQ(vertices, 1);
    // The edge's fields follow those of its heap-entry base.
    EXPECT_EQ(_edge::kCost,
              _edge::getClassMeta()->getIndexedMetaField(kvHeapable::getClassMeta()->getMetaFieldCount()));
    _edge::arkRegister();
    _vertex::arkRegister();
    EXPECT_EQ(kvMetaObject::getTypeCount(), registered);
}

// An edge counts its optimal vertex only; its vertex and face slots, and a
// face's vertex slots, are plain pointers.
TEST_F(ShaderClassTest, EdgeHoldsACountOnItsOptimalVertexOnly) {
    kvSmartPointer<_vertex> a(_vertex::_instantiate()), b(_vertex::_instantiate()),
        best(_vertex::_instantiate());
    kvSmartPointer<_face> face(_face::_instantiate());
    for (kvObject* o : {static_cast<kvObject*>(a.get()), static_cast<kvObject*>(b.get()),
                        static_cast<kvObject*>(best.get()), static_cast<kvObject*>(face.get())})
        o->release();
    _edge* edge = _edge::_instantiate();
    auto* vertexSlots = static_cast<kvObjectRefMetaField*>(_edge::kVertex);
    vertexSlots->set(edge, a, 0);
    vertexSlots->set(edge, b, 1);
    static_cast<kvObjectRefMetaField*>(_edge::kFace)->set(edge, face, 0);
    static_cast<kvObjectRefMetaField*>(_edge::kOptimal)->set(edge, best, 0);
    auto* faceSlots = static_cast<kvObjectRefMetaField*>(_face::kVertex);
    faceSlots->set(face, a, 0);
    faceSlots->set(face, b, 1);
    static_cast<kvObjectRefMetaField*>(_vertex::kParent_vertex)->set(a, b, 0);
    EXPECT_EQ(edge->vertex[0], a.get());
    EXPECT_EQ(edge->optimal, best.get());
    EXPECT_EQ(a->getRefCount(), 1u);
    EXPECT_EQ(b->getRefCount(), 1u);
    EXPECT_EQ(face->getRefCount(), 1u);
    EXPECT_EQ(best->getRefCount(), 2u);
    edge->release();
    EXPECT_EQ(best->getRefCount(), 1u);
    EXPECT_EQ(a->getRefCount(), 1u);
    EXPECT_EQ(face->getRefCount(), 1u);
    EXPECT_EQ(face->vertex[1], b.get());
}

TEST_F(ShaderClassTest, MeshPoliciesReadNumbersOnly) {
    kvSmartPointer<kvMultiResolutionMeshCore> core(kvMultiResolutionMeshCore::_instantiate());
    core->release();
    core->setFieldByString("_placementPolicy", "PLACEMENT_OPTIMAL");
    EXPECT_EQ(core->_placementPolicy, 0);
    core->setFieldByString("_placementPolicy", "2");
    EXPECT_EQ(core->_placementPolicy, 2);
    EXPECT_STREQ(core->getFieldByString(kvMultiResolutionMeshCore::k_placementPolicy).c_str(), "");
    kvSmartPointer<kvMultiResolutionMeshInstance> mesh(kvMultiResolutionMeshInstance::_instantiate());
    mesh->release();
    mesh->setFieldByString("_evaluationPolicy", "EVALUATION_NONE");
    EXPECT_EQ(mesh->_evaluationPolicy, 0);
    mesh->setFieldByString("_evaluationPolicy", "3");
    EXPECT_EQ(mesh->_evaluationPolicy, 3);
    // The classes' enumerations exist all the same.
    EXPECT_EQ(kvMultiResolutionMeshCore::getATTRIBUTE_WEIGHTING_POLICYMetaEnum()->getEnumCount(), 10);
    EXPECT_STREQ(kvMultiResolutionMeshCore::getVERTEX_PLACEMENT_POLICYMetaEnum()->getEnumName(2).c_str(),
                 "PLACEMENT_OPTIMAL");
    EXPECT_STREQ(kvMultiResolutionMeshInstance::getDETAIL_EVALUATION_POLICYMetaEnum()->getEnumName(3).c_str(),
                 "EVALUATION_NONE");
}

TEST_F(ShaderClassTest, MeshResolutionLiesBetweenTheCoreCounts) {
    kvSmartPointer<kvMultiResolutionMeshCore> core(kvMultiResolutionMeshCore::_instantiate());
    core->release();
    core->_minimumPolygonCount = 10;
    core->_maximumPolygonCount = 110;
    core->_minimumVertexCount = 8;
    core->_maximumVertexCount = 58;
    kvSmartPointer<kvMultiResolutionMeshInstance> mesh(kvMultiResolutionMeshInstance::_instantiate());
    mesh->release();
    mesh->setTargetResolution(0.5f); // no core yet: nothing changes
    EXPECT_EQ(mesh->_currentPolygonCount, 0u);
    kvSmartPointerAssign(mesh->_mrmCore, core.get());
    const struct {
        float resolution;
        uint32_t polygons;
        uint16_t vertices;
    } cases[] = {{0.0f, 10, 8},  {0.5f, 60, 33},  {1.0f, 110, 58},
                 {-3.0f, 10, 8}, {7.0f, 110, 58}, {NAN, 10, 8}};
    for (const auto& c : cases) {
        mesh->setTargetResolution(c.resolution);
        EXPECT_EQ(mesh->_currentPolygonCount, c.polygons) << c.resolution;
        EXPECT_EQ(mesh->_currentVertexCount, c.vertices) << c.resolution;
    }
    EXPECT_EQ(mesh->_lastPolygonCount, 110u);
}

TEST_F(ShaderClassTest, SegmentIsNeverTransformable) {
    kvSmartPointer<kvSegment> segment(kvSegment::_instantiate());
    segment->release();
    EXPECT_FALSE(segment->isTransformable());
    kvSmartPointer<kvGroup> group(kvGroup::_instantiate());
    group->release();
    EXPECT_TRUE(group->isTransformable());
}

// The shadow factor switch is on in every new and every read node, whatever
// it was when written; stored fields come back.
TEST_F(ShaderClassTest, ProjectiveShadowRunTimeStateStartsAfresh) {
    auto* shader = kvProjectiveShadowShader::_instantiate();
    shader->_useShadowFactor = false;
    shader->_inited = 1;
    shader->_shadowTexW = 256;
    shader->_blurState = false;
    kvNode* caster = kvNode::_instantiate();
    shader->_shadowCasters->append(caster);
    caster->release();
    auto* self = kvSelfShadowShader::_instantiate();
    self->_shadowTexW = 64;
    self->_shadowColor = Math::kvVec4f(1, 0, 0, 1);
    kvDirectory* directory = roundTrip({shader, self}, "shadows.kvb");
    ASSERT_NE(directory, nullptr);
    auto* back = static_cast<kvProjectiveShadowShader*>(entry(directory, 0));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->_useShadowFactor);
    EXPECT_EQ(back->_inited, 0);
    EXPECT_EQ(back->_shadowTexW, 256);
    EXPECT_FALSE(back->_blurState);
    ASSERT_EQ(back->_shadowCasters->getCount(), 1);
    // Every constructed run-time object exists again.
    for (kvObject* made :
         {static_cast<kvObject*>(back->_quadsGeom), static_cast<kvObject*>(back->_pShadowTex),
          static_cast<kvObject*>(back->_shadowCopyBackImage),
          static_cast<kvObject*>(back->_viewToProjectedLightTextureMatrixpAttrList)})
        EXPECT_NE(made, nullptr);
    auto* selfBack = static_cast<kvSelfShadowShader*>(entry(directory, 1));
    ASSERT_NE(selfBack, nullptr);
    EXPECT_EQ(selfBack->_shadowTexW, 64);
    EXPECT_EQ(selfBack->_shadowColor.x, 1.0f);
    EXPECT_NE(selfBack->_depthToAlphaMatrix, nullptr);
    shader->release();
    self->release();
}

// Geometry handed to the effect shaders waits in parallel queues until the
// shader is reset; what they draw is in ShaderNodeTest.
TEST_F(ShaderClassTest, EffectShadersQueueGeometryWithItsModelView) {
    kvSmartPointer<kvGeometry> geometry(kvGeometry::_instantiate());
    geometry->release();
    kvSmartPointer<Attrs::kvModelViewMatrixAttr> mvm(Attrs::kvModelViewMatrixAttr::_instantiate());
    mvm->release();
    kvSmartPointer<kvCartoonShader> cartoon(kvCartoonShader::_instantiate());
    cartoon->release();
    cartoon->appendGeometry(geometry, mvm);
    cartoon->appendGeometry(nullptr, mvm);
    ASSERT_EQ(cartoon->_geoms->getCount(), 1);
    EXPECT_EQ(cartoon->_mats->get(0), mvm.get());
    cartoon->reset();
    EXPECT_EQ(cartoon->_geoms->getCount(), 0);
    EXPECT_EQ(cartoon->_mats->getCount(), 0);

    kvSmartPointer<kvPlanarShadowShader> planar(kvPlanarShadowShader::_instantiate());
    planar->release();
    planar->appendGeometry(geometry, nullptr, nullptr);
    EXPECT_EQ(planar->_geoms->getCount(), 1);
    EXPECT_EQ(planar->_mats->getCount(), 1);
    EXPECT_EQ(planar->_blendmats->getCount(), 1);
    planar->reset();
    EXPECT_EQ(planar->_geoms->getCount(), 0);

    kvSmartPointer<kvBumpMapShader> bump(kvBumpMapShader::_instantiate());
    bump->release();
    bump->appendGeometry(geometry, mvm);
    EXPECT_EQ(bump->_geoms->get(0), geometry.get());
}

// The module registers the shader manager before the shader entry's class; a
// shader folder configured before start-up still gives its factories.
TEST_F(MeshRecordRegistrationTest, ShaderManagerFindsItsFactoriesAtRegistration) {
    kvRegistry* registry = kvRegistry::getMainRegistry();
    ASSERT_NE(registry, nullptr);
    const std::string folder = path("shaders");
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/lacquer.asd") << "[Interface]\nsection = lacquer\n[lacquer]\nattrs =\n";
    const int section = registry->findSection("Shaders", true);
    registry->setValue(section, "shaderFilePath", folder.c_str());
    Gfx::kvAGLEInstallPlatform();
    Sg::kvArkRegisterForKVBFiles();
    kvShaderInfo* info = kvShaderInfo::getShaderInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_NE(info->findFactory("lacquer"), nullptr);
    Gfx::kvSetGfxPlatform(nullptr);
}

// The interpreted processor hands configuration to the data's factory, and
// only to a factory.
TEST_F(ShaderClassTest, InterpretedProcessorConfiguresThroughItsFactoryOnly) {
    kvSmartPointer<kvInterpretedShader> shader(kvInterpretedShader::_instantiate());
    shader->release();
    kvSmartPointer<kvInterpretedShaderProcessor> processor(kvInterpretedShaderProcessor::_instantiate());
    processor->release();
    shader->setShaderProcessor(processor);
    EXPECT_FALSE(shader->configure(nullptr)); // plain shader data: nothing configures it

    kvSmartPointer<kvInterpretedShaderData> data(kvInterpretedShaderData::_instantiate());
    data->release();
    shader->setShaderData(data);
    EXPECT_FALSE(shader->configure(nullptr)); // no factory

    // A reference of another class where the factory belongs (as a lying file
    // could leave it) is not called.
    kvSmartPointer<kvNode> stranger(kvNode::_instantiate());
    stranger->release();
    kvObject* wrong = stranger.get();
    std::memcpy(kvInterpretedShaderData::k_factory->valueOf(data), &wrong, sizeof wrong);
    EXPECT_FALSE(shader->configure(nullptr));
    kvObject* none = nullptr;
    std::memcpy(kvInterpretedShaderData::k_factory->valueOf(data), &none, sizeof none);

    kvSmartPointer<kvIniShaderFactory> factory(kvIniShaderFactory::_instantiate());
    factory->release();
    kvSmartPointerAssign(data->_factory, static_cast<kvShaderFactory*>(factory.get()));
    EXPECT_FALSE(shader->configure(nullptr)); // nothing described yet: stays unconfigured
    EXPECT_FALSE(shader->_configured);
    EXPECT_EQ(data->_factory, factory.get());
}

} // namespace
