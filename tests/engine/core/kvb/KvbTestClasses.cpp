#include "KvbTestClasses.h"

#include "engine/core/object/kvArrayMetaField.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvMemoryRefMetaField.h"
#include "engine/core/object/kvRefMetaField.h"
#include "engine/core/object/kvScalarMetaField.h"
#include "engine/core/object/kvStringMetaField.h"

namespace kvbtest {

KV_IMPLEMENT_CLASS(tstNode, kvObject)
KV_FIELDS(tstNode)
KV_FIELD(_flag, kvBoolMetaField);
KV_FIELD(_c, kvCharMetaField);
KV_FIELD(_s, kvShortMetaField);
KV_FIELD(_i, kvIntMetaField)->setDefault(7);
KV_FIELD(_u, kvUnsignedIntMetaField);
KV_FIELD(_l, kvLongMetaField);
KV_FIELD(_f, kvFloatMetaField);
KV_FIELD(_d, kvDoubleMetaField);
KV_FIELD(_ints, kvIntArrayMetaField)->setCount(3);
KV_FIELD(_name, kvStringMetaField);
KV_FIELD(_names, kvStringArrayMetaField)->_num = 2;
KV_OBJECT_FIELD(_child, tstNode);
KV_OBJECT_FIELD(_back, tstNode)->_refCounted = false;
{
    kvObjectRefArrayMetaField* pair = KV_FIELD(_pair, kvObjectRefArrayMetaField);
    pair->_metaObject = tstNode::getClassTypeLazy();
    pair->_num = 2;
    pair->initDefaultMemory();
}
KV_FIELD(_raw, kvRawRefMetaField);
{
    kvMemoryRefMetaField* block = KV_FIELD(_block, kvMemoryRefMetaField);
    block->_memType = kvIntMetaField::getMetaField();
    block->_destruct = true;
}
{
    kvMemoryRefMetaField* block = KV_FIELD(_objects, kvMemoryRefMetaField);
    block->_memType = kvObjectRefMetaField::getMetaField();
    block->_destruct = true;
}
{
    kvMemoryRefMetaField* block = KV_FIELD(_texts, kvMemoryRefMetaField);
    block->_memType = kvStringMetaField::getMetaField();
    block->_destruct = true;
}
KV_OBJECT_FIELD(_list, kvIntList)->_construct = true;
KV_OBJECT_FIELD(_children, kvObjectList)->_construct = true;
KV_FIELDS_END

KV_IMPLEMENT_CLASS(tstLeaf, kvObject)
KV_FIELDS(tstLeaf)
KV_FIELD(_value, kvIntMetaField)->setDefault(5);
KV_FIELD(_label, kvStringMetaField)->setDefault("leaf");
KV_FIELDS_END

KV_IMPLEMENT_CLASS(tstBigLeaf, tstLeaf)
KV_FIELDS(tstBigLeaf)
KV_FIELD(_more, kvIntMetaField);
KV_FIELDS_END

KV_IMPLEMENT_OBJECT_LIST(tstLeafList, kvObjectList, tstLeaf)
KV_IMPLEMENT_OBJECT_LIST(tstWeakLeafList, kvNonRefCountedObjectList, tstLeaf)

KV_IMPLEMENT_CLASS(tstLeafHolder, kvObject)
KV_FIELDS(tstLeafHolder)
KV_OBJECT_FIELD(_leaf, tstLeaf);
KV_OBJECT_FIELD(_leaves, tstLeafList)->_construct = true;
KV_OBJECT_FIELD(_other, kvObject);
KV_OBJECT_FIELD(_weak, tstWeakLeafList)->_construct = true;
KV_FIELDS_END

KV_IMPLEMENT_CLASS(tstCounted, kvObject)
KV_FIELDS(tstCounted)
KV_FIELD(_value, kvIntMetaField);
KV_FIELDS_END

KV_IMPLEMENT_CLASS(tstSceneInfo, kvInfo)
KV_FIELDS(tstSceneInfo)
KV_OBJECT_FIELD(_root, kvObject);
KV_FIELDS_END

void registerTestClasses() {
    tstNode::arkRegister();
    tstLeaf::arkRegister();
    tstSceneInfo::arkRegister();
    tstCounted::arkRegister();
    tstBigLeaf::arkRegister();
    tstLeafList::arkRegister();
    tstWeakLeafList::arkRegister();
    tstLeafHolder::arkRegister();
}

} // namespace kvbtest
