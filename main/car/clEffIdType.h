#pragma once
#include <string>

#include "main/util/text/teBound.h"

// A player or card id.
class clEffIdType {
public:
    using Part = teBound<unsigned long, 0ul, 999999ul, 0ul, 999999ul>;

    Part id1_;
    Part id2_;
    bool id_devel_ = false;

    clEffIdType() = default;
    // The id of built-in target record n; clEffIdType(0) marks "no card".
    explicit clEffIdType(int n);

    bool operator==(const clEffIdType& o) const {
        return id1_.get() == o.id1_.get() && id2_.get() == o.id2_.get() && id_devel_ == o.id_devel_;
    }

    template <class Ar> void apply(Ar& ar) {
        ar(id1_, "id1_");
        ar(id2_, "id2_");
        ar(id_devel_, "id_devel_");
    }
};
