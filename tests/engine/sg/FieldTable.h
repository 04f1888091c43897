#pragma once

// Checks a class's own fields against a table written from its documented
// schema: name, field kind, the value a new instance holds (as the field
// prints it) and whether scene files store it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/object/kvMetaField.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/core/object/kvObject.h"
#include "engine/core/object/kvRefMetaField.h"
#include "engine/core/object/kvStringRef.h"

struct FieldRow {
    const char* name;
    const char* kind;    // registered class name of the field kind, or "ref X" for a reference to class X
    const char* initial; // text of the value in a new instance; nullptr: not checked
    bool persistent = true;
    bool constructed = false; // references: a new instance holds an object of the element class
};

// The fields the class declares after its base's, in order.
inline void expectOwnFields(Zuz::Core::kvMetaObject* meta, Zuz::Core::kvMetaObject* base,
                            const std::vector<FieldRow>& rows) {
    ASSERT_NE(meta, nullptr);
    const int first = base ? base->getMetaFieldCount() : 0;
    ASSERT_EQ(meta->getMetaFieldCount() - first, int(rows.size())) << meta->getName();
    Zuz::Core::kvObject* made = meta->createInstance();
    ASSERT_NE(made, nullptr) << meta->getName();
    for (size_t i = 0; i < rows.size(); ++i) {
        const FieldRow& row = rows[i];
        Zuz::Core::kvMetaField* field = meta->getIndexedMetaField(first + int(i));
        ASSERT_NE(field, nullptr);
        SCOPED_TRACE(std::string(meta->getName()) + "." + row.name);
        EXPECT_STREQ(field->_fieldName.c_str(), row.name);
        const std::string kind = row.kind;
        if (kind.rfind("ref ", 0) == 0) {
            ASSERT_TRUE(field->isOfType(Zuz::Core::kvObjectRefMetaField::getClassMeta()));
            auto* ref = static_cast<Zuz::Core::kvObjectRefMetaField*>(field);
            ASSERT_NE(ref->_metaObject, nullptr);
            EXPECT_EQ(std::string("ref ") + ref->_metaObject->getName(), kind);
            EXPECT_EQ(ref->_construct, row.constructed);
            void* held = nullptr;
            field->getToMemory(made, &held);
            EXPECT_EQ(held != nullptr, row.constructed);
        } else {
            EXPECT_STREQ(field->getMeta()->getName(), row.kind);
        }
        EXPECT_EQ(field->_persistent, row.persistent);
        if (row.initial) {
            Zuz::Core::kvStringRef text = field->getByString(made, nullptr);
            EXPECT_STREQ(text.c_str() ? text.c_str() : "", row.initial);
        }
    }
    made->release();
}
