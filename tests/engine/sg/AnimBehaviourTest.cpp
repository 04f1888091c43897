// What the animation classes promise beyond their field tables: re-declared and
// run-time fields, counts, resets, the codec's proxies, enumerations by name,
// the heap, the skeleton's bone walk and the quantised key codec.

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "../core/kvb/KvbSupport.h"
#include "engine/core/io/kvDirectory.h"
#include "engine/core/io/kvRegistry.h"
#include "engine/core/io/kvResource.h"
#include "engine/core/object/kvCoreHeap.h"
#include "engine/core/object/kvMetaEnum.h"
#include "engine/core/object/kvMetaField.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/core/object/kvRefMetaField.h"
#include "engine/sg/kvActor.h"
#include "engine/sg/kvAnimation.h"
#include "engine/sg/kvAnimationCombiner.h"
#include "engine/sg/kvBoundingBoxesMaker.h"
#include "engine/sg/kvCompressedAnimation.h"
#include "engine/sg/kvHeap.h"
#include "engine/sg/kvInverseKinematics.h"
#include "engine/sg/kvInverseKinematicsAnimation.h"
#include "engine/sg/kvMorph.h"
#include "engine/sg/kvMorphInstance.h"
#include "engine/sg/kvSgLibrary.h"
#include "engine/sg/kvSkin.h"
#include "engine/sg/kvTimeTransform.h"
#include "engine/sg/kvTransformSource.h"
#include "tests/support/engine/SceneFiles.h"

using namespace Zuz;
using namespace Zuz::Core;
using namespace Zuz::Math;
using namespace Zuz::Sg;

namespace {

class AnimBehaviourTest : public KvbTest {
protected:
    void SetUp() override {
        KvbTest::SetUp();
        Sg::kvArkRegisterForKVBFiles();
        _resource = kvResource::getGlobalResource();
    }
    void TearDown() override {
        for (const std::string& file : _loaded)
            _resource->unload(file.c_str());
        KvbTest::TearDown();
    }
    std::string write(const char* name, kvObject* object) {
        const std::string file = path(name);
        EXPECT_TRUE(zz::test::writeSceneFile(file, {{object, "0"}}));
        return file;
    }
    template <class T> T* roundTrip(T* object, const char* name) {
        const std::string file = write(name, object);
        kvDirectory* directory = _resource->load(file.c_str());
        if (!directory)
            return nullptr;
        _loaded.push_back(file);
        return dynamic_cast<T*>(directory->findObjectRefByEntryName("0"));
    }
    static int setByText(kvObject* object, const char* field, const char* text) {
        kvMetaField* descriptor = object->getMeta()->getMetaField(field);
        return descriptor ? descriptor->setByString(object, text, nullptr) : -1;
    }
    static std::string nameOf(kvObject* object, const char* field) {
        kvStringRef text = object->getFieldByString(object->getMeta()->getMetaField(field));
        return text.get() ? text.get() : "";
    }

    kvResource* _resource = nullptr;
    std::vector<std::string> _loaded;
};

TEST_F(AnimBehaviourTest, NewTransformSequenceHasItsListsButNoDoubleTimes) {
    auto* sequence =
        static_cast<kvTransformSequence*>(kvTransformSequence::getClassTypeSafe()->createInstance());
    auto* s = dynamic_cast<kvTransformSequence1_5*>(sequence);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->_interpolationMethod[0], 1);
    EXPECT_EQ(s->_interpolationMethod[1], 3);
    EXPECT_EQ(s->_interpolationMethod[2], 1);
    EXPECT_EQ(s->_timeList, nullptr);
    for (kvDataList* list :
         std::initializer_list<kvDataList*>{s->_xlateList, s->_quatList, s->_scaleList, s->_timeListLong}) {
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->getCount(), 0);
    }
    // The re-declared field is the subclass's own; the base keeps its constructed list.
    kvMetaField* own = kvTransformSequence1_5::getClassMeta()->getMetaField("_timeList");
    kvMetaField* base = kvTransformSequence::getClassMeta()->getMetaField("_timeList");
    EXPECT_NE(own, base);
    EXPECT_EQ(kvTransformSequence1_5::k_timeList, own);
    ASSERT_NE(dynamic_cast<kvRefMetaField*>(own), nullptr);
    EXPECT_FALSE(dynamic_cast<kvRefMetaField*>(own)->_construct);
    EXPECT_TRUE(dynamic_cast<kvRefMetaField*>(base)->_construct);
    EXPECT_TRUE(own->_persistent);
    s->release();
}

TEST_F(AnimBehaviourTest, RunTimeFieldsAreNeverStored) {
    auto* s = kvTransformSequence1_5::_instantiate();
    s->_lastTime = 7;
    s->_startTime = 2.5;
    kvTransformSequence1_5* back = roundTrip(s, "sequence.kvb");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->_lastTime, 1);
    EXPECT_EQ(back->_startTime, 2.5);
    s->release();

    auto* source = kvOstrelAnimationSource::_instantiate();
    source->_lastUpdateTime = 99;
    source->_lastUpdateTimef = 9.f;
    source->_drivenChannels = 1;
    auto* sourceBack = roundTrip(source, "source.kvb");
    ASSERT_NE(sourceBack, nullptr);
    EXPECT_EQ(sourceBack->_lastUpdateTime, -1);
    EXPECT_EQ(sourceBack->_lastUpdateTimef, -1.f);
    EXPECT_EQ(sourceBack->_drivenChannels, 1);
    source->release();
}

TEST_F(AnimBehaviourTest, CodecStatesAreWrittenUnderThePlainStateClass) {
    kvObject* made = kvAnimationState::getClassTypeSafe()->createInstance();
    auto* state = dynamic_cast<kvOstrelAnimationState*>(made);
    ASSERT_NE(state, nullptr);
    EXPECT_TRUE(state->_fastCacheDecodingState);
    EXPECT_EQ(state->_context, nullptr);
    int marker = 0;
    state->_context = &marker;
    state->_timeScale = 2.f;
    const std::string file = write("state.kvb", state);
    const std::vector<unsigned char> bytes = readBytes(file);
    const std::string image(bytes.begin(), bytes.end());
    EXPECT_NE(image.find("kvAnimationState"), std::string::npos);
    EXPECT_EQ(image.find("kvOstrelAnimationState"), std::string::npos);
    kvDirectory* directory = _resource->load(file.c_str());
    ASSERT_NE(directory, nullptr);
    _loaded.push_back(file);
    auto* back = dynamic_cast<kvOstrelAnimationState*>(directory->findObjectRefByEntryName("0"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->_context, nullptr);
    EXPECT_EQ(back->_timeScale, 2.f);
    state->release();
}

TEST_F(AnimBehaviourTest, SwitchingTheCodecSwapsProxiesOnceAndEmptiesThePooledStates) {
    ASSERT_TRUE(kvOstrelAnimationState::isOstrelEnabled());
    ASSERT_NE(kvOstrelAnimationState::_contextPool, nullptr);
    kvAnimationStatePool* pool = kvAnimationCombiner::statePool;
    ASSERT_NE(pool, nullptr);
    kvObject* pooled = kvAnimationState::getClassTypeSafe()->createInstance();
    pool->append(pooled);
    pooled->release();
    kvOstrelContextPool* contexts = kvOstrelAnimationState::_contextPool;

    kvOstrelAnimationState::setOstrelEnabled(true); // already on: nothing happens
    EXPECT_EQ(pool->getCount(), 1);
    EXPECT_EQ(pool->get(0), pooled);
    EXPECT_EQ(kvOstrelAnimationState::_contextPool, contexts);

    kvOstrelAnimationState::setOstrelEnabled(false);
    EXPECT_EQ(pool->getCount(), 1);
    EXPECT_EQ(pool->get(0), nullptr);
    EXPECT_EQ(kvOstrelAnimationState::_contextPool, nullptr);
    kvObject* plain = kvAnimationState::getClassTypeSafe()->createInstance();
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getMeta(), kvAnimationState::getClassMeta());
    plain->release();
    EXPECT_EQ(kvOstrelAnimationState::getClassMeta()->_writeProxy, nullptr);

    kvOstrelAnimationState::setOstrelEnabled(true);
    kvObject* again = kvAnimationState::getClassTypeSafe()->createInstance();
    EXPECT_EQ(again->getMeta(), kvOstrelAnimationState::getClassMeta());
    again->release();
    pool->setCount(0);
}

TEST_F(AnimBehaviourTest, RegistrationRegistersNothingTwice) {
    const int before = kvMetaObject::getTypeCount();
    kvAnimationCombinerBoneInfoPool* bones = kvAnimationCombiner::boneInfoPool;
    const int codecInits = PgAnimationEngine::getInitCount();
    libKVSg_arkRegister();
    kvAnimationCombiner::arkRegister();
    EXPECT_EQ(kvMetaObject::getTypeCount(), before);
    EXPECT_EQ(kvAnimationCombiner::boneInfoPool, bones);
    EXPECT_EQ(PgAnimationEngine::getInitCount(), codecInits);
    EXPECT_EQ(codecInits, 1);
    ASSERT_NE(bones, nullptr);
    EXPECT_FALSE(bones->_resetMode);
    EXPECT_EQ(bones->getCount(), 0);
    ASSERT_NE(kvAnimationCombiner::pausedDummyAnim, nullptr);
}

TEST_F(AnimBehaviourTest, CleanStatesSettingIsReadAsABooleanAndNeverWritten) {
    kvRegistry* registry = kvRegistry::getMainRegistry();
    ASSERT_NE(registry, nullptr);
    EXPECT_FALSE(kvAnimationCombiner::cleanStatesState);
    EXPECT_EQ(registry->findValue(kvRegistry::kSg, "cleanCombinerStates", false), nullptr);

    const struct {
        const char* stored;
        bool expected;
    } cases[] = {{"true", true}, {"1", true}, {"false", false}, {"maybe", false}};
    for (const auto& c : cases) {
        registry->setValue(kvRegistry::kSg, "cleanCombinerStates", c.stored);
        kvAnimationCombiner::userRegister();
        EXPECT_EQ(kvAnimationCombiner::cleanStatesState, c.expected) << c.stored;
        const kvRegistryValue* value = registry->findValue(kvRegistry::kSg, "cleanCombinerStates", false);
        ASSERT_NE(value, nullptr);
        EXPECT_STREQ(value->getValueText(), c.stored);
    }
}

TEST_F(AnimBehaviourTest, StateResetEmptiesItsReferencesWithoutResettingWhatTheyName) {
    auto* animation = kvAnimation::_instantiate();
    animation->_priority = 5;
    auto* base = static_cast<kvAnimationState*>(kvAnimationState::getClassTypeSafe()->createInstance());
    base->_timeScale = 3.f;
    auto* state = static_cast<kvAnimationState*>(kvAnimationState::getClassTypeSafe()->createInstance());
    state->kvObject::setFieldByString("_timeScale", "2");
    kvMetaField* animationField = state->getMeta()->getMetaField("_animation");
    kvMetaField* baseField = state->getMeta()->getMetaField("_baseState");
    kvMetaField* targetField = state->getMeta()->getMetaField("_cycleMatchTargetState");
    for (kvMetaField* f : {animationField, baseField, targetField})
        ASSERT_NE(f, nullptr);
    static_cast<kvObjectRefMetaField*>(animationField)->set(state, animation);
    static_cast<kvObjectRefMetaField*>(baseField)->set(state, base);
    static_cast<kvObjectRefMetaField*>(targetField)->set(state, base);
    EXPECT_EQ(animation->getRefCount(), 2u);

    state->resetFields();
    EXPECT_EQ(state->_animation, nullptr);
    EXPECT_EQ(state->_baseState, nullptr);
    EXPECT_EQ(state->_cycleMatchTargetState, nullptr);
    EXPECT_EQ(state->_timeScale, 1.f);
    EXPECT_EQ(animation->_priority, 5);
    EXPECT_EQ(animation->getRefCount(), 1u);
    EXPECT_EQ(base->_timeScale, 3.f);
    for (kvObject* o :
         {static_cast<kvObject*>(state), static_cast<kvObject*>(base), static_cast<kvObject*>(animation)})
        o->release();
}

TEST_F(AnimBehaviourTest, UncountedReferencesAddNoCount) {
    auto* animation = kvAnimation::_instantiate();
    auto* definition = kvAnimationTransitionDefinition::_instantiate();
    auto* params = kvAnimationTransitionParams::_instantiate();
    auto* field = static_cast<kvObjectRefMetaField*>(definition->getMeta()->getMetaField("_baseAnimation"));
    field->set(definition, animation);
    static_cast<kvObjectRefMetaField*>(definition->getMeta()->getMetaField("_params"))
        ->set(definition, params);
    EXPECT_EQ(definition->_baseAnimation, animation);
    EXPECT_EQ(animation->getRefCount(), 1u);
    EXPECT_EQ(params->getRefCount(), 2u);
    ASSERT_NE(definition->_transitionPointList, nullptr);

    auto* record = kvBlendListRecord::_instantiate();
    auto* palette = Attrs::kvBlendMatrixPaletteAttr::_instantiate();
    static_cast<kvObjectRefMetaField*>(record->getMeta()->getMetaField("_fwdPtr"))->set(record, palette);
    EXPECT_EQ(palette->getRefCount(), 1u);
    record->_fwdPtr = nullptr;
    for (kvObject* o :
         {static_cast<kvObject*>(definition), static_cast<kvObject*>(animation),
          static_cast<kvObject*>(params), static_cast<kvObject*>(record), static_cast<kvObject*>(palette)})
        o->release();
}

TEST_F(AnimBehaviourTest, EnumerationFieldsReadNamesOnlyFromTheirOwnEnumeration) {
    auto* morph = kvMorphSequence::_instantiate();
    EXPECT_GT(setByText(morph, "_playMode", "BOUNCEONCE"), 0);
    EXPECT_EQ(morph->_playMode, 4);
    EXPECT_EQ(nameOf(morph, "_playMode"), "BOUNCEONCE");
    EXPECT_GT(setByText(morph, "_interpolationMethod", "2"), 0);
    EXPECT_EQ(morph->_interpolationMethod, 2);
    EXPECT_LE(setByText(morph, "_interpolationMethod", "SLERP"), 0);
    EXPECT_EQ(morph->_interpolationMethod, 2);
    morph->release();

    auto* sequence = kvTransformSequence1_5::_instantiate();
    EXPECT_LE(setByText(sequence, "_playMode", "CLAMP"), 0);
    EXPECT_EQ(sequence->_playMode, 0);
    EXPECT_GT(setByText(sequence, "_playMode", "3"), 0);
    EXPECT_EQ(sequence->_playMode, 3);
    EXPECT_EQ(nameOf(sequence, "_playMode"), "");
    sequence->release();

    // Getters build once; names and values as declared.
    const struct {
        kvMetaEnum* (*getter)();
        const char* name;
        int value;
    } cases[] = {
        {&kvTransformSequence::getPLAY_MODEMetaEnum, "LOOP", 3},
        {&kvTransformSequence::getINTERPOLATION_METHODMetaEnum, "SLERP", 3},
        {&kvTransformSequence::getDRIVEN_CHANNELMetaEnum, "SCALE", 8},
        {&kvMorphSequence::getPLAY_MODEMetaEnum, "BOUNCEONCE", 4},
        {&kvMorphSequence::getINTERPOLATION_METHODMetaEnum, "BEZIER", 2},
        {&kvAnimationSequence::getDRIVEN_CHANNELMetaEnum, "EULER_ROTATION", 4},
        {&kvAnimationBinding::getReflectionTypeMetaEnum, "PlaneXY", 2},
        {&kvAnimationState::getTransitionModeMetaEnum, "kEaseInReplaceAll", 5},
        {&kvAnimationState::getStatusMetaEnum, "kAwaitingTransitionPoint", 2},
        {&kvAnimationState::getCombineModeMetaEnum, "kTween", 2},
        {&kvOstrelAnimationSource::getINTERPOLATION_METHODMetaEnum, "SLERP", 3},
    };
    for (const auto& c : cases) {
        kvMetaEnum* meta = c.getter();
        ASSERT_NE(meta, nullptr) << c.name;
        EXPECT_EQ(c.getter(), meta) << c.name;
        int value = -1;
        meta->getEnumValue(c.name, value);
        EXPECT_EQ(value, c.value) << c.name;
    }
}

TEST_F(AnimBehaviourTest, SkeletonJointBlockIsReplacedOnCopyAndReset) {
    auto* from = kvSkeleton::_instantiate();
    auto* to = kvSkeleton::_instantiate();
    ASSERT_NE(to->_boneInfoList, nullptr);
    auto block = [](float first) {
        auto* m = static_cast<kvMatrix44f*>(kvCoreHeap::allocateZeroed(nullptr, 2 * sizeof(kvMatrix44f)));
        m[0][0] = first;
        return m;
    };
    from->_invJointArray = block(7.f);
    to->_invJointArray = block(3.f);
    const long live = kvCoreHeap::liveBlockCount();
    to->copyDeep(from);
    ASSERT_NE(to->_invJointArray, nullptr);
    EXPECT_NE(to->_invJointArray, from->_invJointArray);
    EXPECT_EQ(to->_invJointArray[0][0], 7.f);
    EXPECT_EQ(kvCoreHeap::liveBlockCount(), live);
    to->resetFields();
    EXPECT_EQ(to->_invJointArray, nullptr);
    EXPECT_EQ(kvCoreHeap::liveBlockCount(), live - 1);
    from->release();
    to->release();
}

TEST_F(AnimBehaviourTest, SkeletonWalksItsBones) {
    auto* skeleton = kvSkeleton::_instantiate();
    const struct {
        const char* name;
        int parent;
    } bones[] = {{"root", -1}, {"spine", 0}, {"leftArm", 1}, {"rightArm", 1}, {"head", 1}};
    for (const auto& b : bones) {
        auto* info = kvSkeletonBoneInfo::_instantiate();
        info->setName(b.name);
        info->_parentIdx = b.parent;
        skeleton->_boneInfoList->append(info);
        info->release();
    }
    EXPECT_EQ(skeleton->getBoneCount(), 5);
    EXPECT_EQ(skeleton->findBoneIndex("head"), 4);
    EXPECT_EQ(skeleton->findBoneIndex("tail"), -1);
    EXPECT_EQ(skeleton->findBoneIndex(nullptr), -1);
    EXPECT_STREQ(skeleton->getBoneName(2), "leftArm");
    EXPECT_EQ(skeleton->getBoneName(5), nullptr);
    std::vector<int> children;
    int it = 0;
    for (int child = skeleton->getChild(1, it); child >= 0; child = skeleton->getChild(1, it))
        children.push_back(child);
    EXPECT_EQ(children, (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(skeleton->getChildCount(1), 3);
    EXPECT_EQ(skeleton->getChildCount(4), 0);
    EXPECT_EQ(skeleton->getSpecifiedChild(1, 2), 4);
    EXPECT_EQ(skeleton->getSpecifiedChild(1, 3), -1);
    EXPECT_EQ(skeleton->getParent(0), -1);
    EXPECT_EQ(skeleton->getParent(9), -1);
    skeleton->release();
}

TEST_F(AnimBehaviourTest, HeapGivesEntriesInKeyOrderThroughRemovesAndKeyChanges) {
    auto* heap = kvHeap::_instantiate();
    ASSERT_NE(heap->_heap, nullptr);
    EXPECT_EQ(heap->pop(), nullptr);
    std::vector<kvHeapable*> entries;
    for (float key : {5.f, 1.f, 9.f, 3.f, 7.f, 2.f, 8.f}) {
        auto* e = kvHeapable::_instantiate();
        e->_heapKey = key;
        heap->push(e);
        entries.push_back(e);
    }
    heap->push(entries[0]); // already in: no second slot
    EXPECT_EQ(heap->getCount(), 7);
    for (int i = 0; i < heap->getCount(); ++i)
        EXPECT_EQ(heap->_heap->get(i)->_heapPosition, unsigned(i));

    EXPECT_TRUE(heap->remove(entries[4])); // key 7
    EXPECT_FALSE(heap->remove(entries[4]));
    entries[2]->_heapKey = 0.5f; // 9 becomes the smallest
    heap->reheap(entries[2]);
    entries[1]->_heapKey = 6.f; // 1 moves down
    heap->reheap(entries[1]);

    std::vector<float> order;
    while (kvHeapable* top = heap->pop()) {
        order.push_back(top->_heapKey);
        EXPECT_EQ(top->getRefCount(), 2u); // ours and the one pop hands over
        top->release();
    }
    EXPECT_EQ(order, (std::vector<float>{0.5f, 2.f, 3.f, 5.f, 6.f, 8.f}));
    for (kvHeapable* e : entries)
        e->release();
    heap->release();
}

// Three keys at 0, 0.5 s and 1 s; translations along x from -1 to 3, rotations
// about z. The quantised lists hold (value - base) / (range / 65535), rounded.
TEST_F(AnimBehaviourTest, QuantisedSequenceStoresKeysAsSixteenBitStepsAndDecodesThem) {
    auto* full = kvTransformSequence1_5::_instantiate();
    full->_drivenChannels = kvTransformSequence::TRANSLATION | kvTransformSequence::QUATERNION_ROTATION;
    full->setKeyFrameCount(3);
    const long long times[] = {0, 500000000, 1000000000};
    const kvVec3f translations[] = {{-1, 0, 0}, {1, 0, 0}, {3, 0, 0}};
    const kvQuaternionf rotations[] = {{0, 0, 0, 1}, {0, 0, 0.6f, 0.8f}, {0, 0, 1, 0}};
    for (int k = 0; k < 3; ++k) {
        full->setTimeAsLong(k, times[k]);
        full->setTranslation(k, &translations[k]);
        full->setQuaternion(k, &rotations[k]);
    }
    full->setInterpolationMethod(kvTransformSequence::QUATERNION_ROTATION, kvTransformSequence::LINEAR);
    full->_playMode = kvTransformSequence::CLAMP;
    full->setDuration(1000000000);

    auto* q = kvCompressedAnimationSequenceQS::_instantiate();
    ASSERT_TRUE(q->configure(full));
    EXPECT_EQ(q->_channels, 3);
    EXPECT_EQ(q->getDuration(), 1000000000u);
    ASSERT_NE(q->_compressedTimeList, nullptr);
    const uint16_t timeSteps[] = {0, 32768, 65535}; // 0.5 × 65535 = 32767.5 rounds up
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ((*q->_compressedTimeList)[k], timeSteps[k]) << k;
    EXPECT_FLOAT_EQ(q->_translationBase, -1.f);
    EXPECT_FLOAT_EQ(q->_translationRangeOverMaxUShort, 4.f / 65535.f);
    ASSERT_EQ(q->_compressedTranslationList->getCount(), 9);
    // x of each key: 0, 2/4, 4/4 of the range; y and z sit at 0 → 1/4 of the range.
    const uint16_t translationSteps[] = {0, 16384, 16384, 32768, 16384, 16384, 65535, 16384, 16384};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ((*q->_compressedTranslationList)[i], translationSteps[i]) << i;
    EXPECT_FLOAT_EQ(q->_quaternionBase, 0.f);
    ASSERT_EQ(q->_compressedQuaternionList->getCount(), 12);
    // Key 1 is (x, y, z, w) = (0, 0, 0.6, 0.8) over the range 0..1.
    EXPECT_EQ((*q->_compressedQuaternionList)[6], 39321); // 0.6 × 65535
    EXPECT_EQ((*q->_compressedQuaternionList)[7], 52428); // 0.8 × 65535
    EXPECT_EQ((*q->_compressedQuaternionList)[11], 0);

    EXPECT_EQ(q->getTimeAsLong(1), 500007630); // 32768 steps of 1 s / 65535, rounded
    kvVec3f t;
    kvQuaternionf r;
    q->getQuaternionAndTranslation(r, t, 250000000);
    EXPECT_NEAR(t.x, 0.f, 1e-3f);
    // Halfway between keys 0 and 1: (0, 0, 0.3, 0.9), normalised by the linear blend.
    EXPECT_NEAR(r.z, 0.3f / std::sqrt(0.9f), 1e-3f);
    EXPECT_NEAR(r.w, 0.9f / std::sqrt(0.9f), 1e-3f);
    q->getQuaternionAndTranslation(r, t, 2000000000); // past the end: the last key
    EXPECT_NEAR(t.x, 3.f, 1e-4f);
    EXPECT_NEAR(r.z, 1.f, 1e-4f);
    EXPECT_EQ(q->getTranslation(7).x, 0.f); // no such key
    q->release();
    full->release();

    auto* empty = kvTransformSequence1_5::_instantiate();
    auto* untouched = kvCompressedAnimationSequenceQS::_instantiate();
    EXPECT_FALSE(untouched->configure(empty));
    EXPECT_FALSE(untouched->configure(nullptr));
    EXPECT_EQ(untouched->_animationDuration, UINT64_MAX);
    empty->release();
    untouched->release();
}

TEST_F(AnimBehaviourTest, MorphInstanceStartsWithFreshMasksAfterAFile) {
    auto* morph = kvMorphInstance::_instantiate();
    ASSERT_NE(morph->_dirty, nullptr);
    ASSERT_NE(morph->_dirtyNormal, nullptr);
    auto* sequence = kvMorphSequence::_instantiate();
    sequence->_keyCount = 3;
    static_cast<kvObjectRefMetaField*>(morph->getMeta()->getMetaField("_morphSeq"))->set(morph, sequence);
    kvMorphInstance* back = roundTrip(morph, "morph.kvb");
    ASSERT_NE(back, nullptr);
    EXPECT_NE(back->_dirty, nullptr);
    EXPECT_NE(back->_dirtyNormal, nullptr);
    EXPECT_NE(back->_dirty, morph->_dirty);
    ASSERT_NE(back->getMorphSequence(), nullptr);
    EXPECT_EQ(back->getMorphSequence()->_keyCount, 3);
    EXPECT_EQ(back->_base, nullptr);

    auto* second = kvMorphInstance2::_instantiate();
    EXPECT_FALSE(second->isTransformable());
    EXPECT_NE(second->_coefficient, nullptr);
    EXPECT_NE(second->_nonNullCoefficientIndex, nullptr);
    second->release();
    sequence->release();
    morph->release();
}

TEST_F(AnimBehaviourTest, ActorStoresItsCharacterButNotItsRunTimeState) {
    auto* actor = kvActor::_instantiate();
    EXPECT_FALSE(actor->isTransformable());
    ASSERT_NE(actor->_modifierList, nullptr);
    EXPECT_EQ(actor->_modifierList->getCount(), 0);
    EXPECT_EQ(actor->_animationSystem, nullptr);
    auto* modifier = kvAnimationModifier::_instantiate();
    modifier->_boneIndex = 4;
    actor->_modifierList->append(modifier);
    modifier->release();
    auto* combiner = kvAnimationCombiner::_instantiate();
    static_cast<kvObjectRefMetaField*>(actor->getMeta()->getMetaField("_animationSystem"))
        ->set(actor, combiner);
    actor->_boneMatrixCacheArray =
        static_cast<kvMatrix44f*>(kvCoreHeap::allocateZeroed(nullptr, 3 * sizeof(kvMatrix44f)));
    actor->_boneMatrixCacheArray[2][5] = 6.f;
    actor->_transform[12] = 10.f;
    actor->_update = false;
    actor->_render = false;
    actor->_actorCacheUsed = true;
    actor->_forceActorCacheUse = true;
    actor->_mvmWhenTraversed[12] = 3.f;
    actor->_inverseViewWhenTraversed[13] = 3.f;

    kvActor* back = roundTrip(actor, "actor.kvb");
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back->_modifierList, nullptr);
    ASSERT_EQ(back->_modifierList->getCount(), 1);
    EXPECT_EQ(back->_modifierList->get(0)->_boneIndex, 4);
    EXPECT_NE(dynamic_cast<kvAnimationCombiner*>(back->_animationSystem), nullptr);
    ASSERT_NE(back->_boneMatrixCacheArray, nullptr);
    EXPECT_EQ(kvCoreHeap::sizeOf(back->_boneMatrixCacheArray), 3 * sizeof(kvMatrix44f));
    EXPECT_EQ(back->_boneMatrixCacheArray[2][5], 6.f);
    EXPECT_EQ(back->_transform[12], 10.f);
    EXPECT_TRUE(back->_update);
    EXPECT_TRUE(back->_render);
    EXPECT_FALSE(back->_actorCacheUsed);
    EXPECT_FALSE(back->_forceActorCacheUse);
    EXPECT_EQ(back->_mvmWhenTraversed, kvMatrix44f::identityMatrix);
    EXPECT_EQ(back->_inverseViewWhenTraversed, kvMatrix44f::identityMatrix);
    combiner->release();
    actor->release();
}

TEST_F(AnimBehaviourTest, BoundingBoxesMakerStartsWithItsSkinnedBox) {
    auto* maker = kvBoundingBoxesMaker::_instantiate();
    EXPECT_NE(maker->_skinnedBox, nullptr);
    EXPECT_EQ(maker->_bboxList, nullptr);
    EXPECT_EQ(maker->_actorInfoList, nullptr);
    kvVec3f lo(7, 7, 7), hi(7, 7, 7);
    EXPECT_FALSE(maker->computeBound(static_cast<Attrs::kvGeometryAttr*>(nullptr), &lo, &hi));
    auto* empty =
        static_cast<Attrs::kvGeometryAttr*>(Attrs::kvGeometryAttr::getClassTypeSafe()->createInstance());
    ASSERT_NE(empty, nullptr);
    EXPECT_FALSE(maker->computeBound(empty, &lo, &hi)); // no vertices: no box, corners untouched
    EXPECT_EQ(lo.x, 7.f);
    empty->release();
    maker->release();
}

TEST_F(AnimBehaviourTest, InverseKinematicsNodesHaveTheirListsAndNameTheirJoints) {
    auto* solver = kvInverseKinematicsSolver::_instantiate();
    auto* handle = kvInverseKinematicsHandle::_instantiate();
    ASSERT_NE(solver->_ikHandles, nullptr);
    ASSERT_NE(handle->_ikChain, nullptr);
    EXPECT_EQ(solver->_ikHandles->getCount(), 0);
    EXPECT_EQ(handle->_ikChain->getCount(), 0);
    auto* joint = kvInverseKinematicsJoint::_instantiate();
    handle->_ikChain->append(joint);
    solver->_ikHandles->append(handle);
    EXPECT_EQ(handle->getJoint(0), joint);
    EXPECT_EQ(handle->getJoint(1), nullptr);
    EXPECT_EQ(handle->getJoint(-1), nullptr);
    kvInverseKinematicsSolver* back = roundTrip(solver, "solver.kvb");
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->_ikHandles->getCount(), 1);
    kvInverseKinematicsHandle* handleBack = back->_ikHandles->get(0);
    ASSERT_NE(handleBack->getJoint(0), nullptr);
    EXPECT_EQ(handleBack->getJoint(0)->_ikSolution, kvMatrix44f::identityMatrix);
    joint->release();
    handle->release();
    solver->release();
}

TEST_F(AnimBehaviourTest, InverseKinematicsAnimationStoresItsSetUpButNotItsSolution) {
    auto* animation = kvInverseKinematicsAnimation::_instantiate();
    EXPECT_EQ(animation->_initialMatrixArray, nullptr);
    EXPECT_EQ(animation->_skeletonBoneIndexArray, nullptr);
    EXPECT_EQ(animation->getChainLength(), 0);
    auto matrices = [](int n) {
        return static_cast<kvMatrix44f*>(kvCoreHeap::allocateZeroed(nullptr, n * sizeof(kvMatrix44f)));
    };
    animation->_initialMatrixArray = matrices(2);
    animation->_solutionMatrixArray = matrices(2);
    animation->_resultMatrixArray = matrices(2);
    animation->_resultMatrixArray[1][12] = 4.f;
    animation->_skeletonBoneIndexArray = static_cast<int32_t*>(kvCoreHeap::allocateZeroed(nullptr, 3 * 4));
    animation->_skeletonBoneIndexArray[2] = 9;
    animation->_goalBoneIndex = 2;
    auto* actor = kvActor::_instantiate();
    static_cast<kvObjectRefMetaField*>(animation->getMeta()->getMetaField("_actor"))->set(animation, actor);
    EXPECT_EQ(actor->getRefCount(), 1u); // named, not counted
    EXPECT_EQ(animation->getChainLength(), 3);

    auto* source = kvInverseKinematicsSource::_instantiate();
    static_cast<kvObjectRefMetaField*>(source->getMeta()->getMetaField("_inverseKinematicsAnimation"))
        ->set(source, animation);
    EXPECT_EQ(animation->getRefCount(), 1u);
    source->_boneIndex = 1;
    kvMatrix44f m;
    source->getMatrix(m, 0);
    EXPECT_EQ(m[12], 4.f);
    EXPECT_TRUE(source->_evaluated);
    source->_boneIndex = 2; // outside the result block
    source->getMatrix(m, 0);
    EXPECT_EQ(m, kvMatrix44f::identityMatrix);

    // The actor is only named: keep it alive in the same file.
    const std::string file = path("ik.kvb");
    ASSERT_TRUE(zz::test::writeSceneFile(file, {{source, "0"}, {actor, "actor"}}));
    kvDirectory* directory = _resource->load(file.c_str());
    ASSERT_NE(directory, nullptr);
    _loaded.push_back(file);
    auto* sourceBack = dynamic_cast<kvInverseKinematicsSource*>(directory->findObjectRefByEntryName("0"));
    ASSERT_NE(sourceBack, nullptr);
    EXPECT_FALSE(sourceBack->_evaluated);
    EXPECT_EQ(sourceBack->_boneIndex, 2u);
    kvInverseKinematicsAnimation* back = sourceBack->_inverseKinematicsAnimation;
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->_goalBoneIndex, 2);
    EXPECT_NE(back->_initialMatrixArray, nullptr);
    EXPECT_EQ(back->_solutionMatrixArray, nullptr);
    EXPECT_EQ(back->_resultMatrixArray, nullptr);
    ASSERT_NE(back->_skeletonBoneIndexArray, nullptr);
    EXPECT_EQ(back->_skeletonBoneIndexArray[2], 9);
    EXPECT_EQ(back->_actor, directory->findObjectRefByEntryName("actor"));
    source->release();
    animation->release();
    actor->release();
}

} // namespace
