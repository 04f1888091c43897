#pragma once
// The identity of a player (a card holder) or of a built-in target record.
#include <ostream>
#include <string>

#include "main/util/text/teBound.h"

class clEffIdType {
public:
    using Part = teBound<unsigned long, 0ul, 999999ul, 0ul, 999999ul>;

    Part id1_;
    Part id2_;
    // A built-in record: id1_ is its index, id2_ its car number.
    bool id_devel_ = false;

    clEffIdType() = default;
    // The id of built-in target record n (clamped to the records); clEffIdType(0) marks "no card".
    explicit clEffIdType(int n);

    // "%d-%06u-%06u" of id_devel_, id1_, id2_: the stem of the record's file names.
    std::string getFileName() const;
    // A built-in record's name; five blanks for a card's id.
    std::wstring getDevelName() const;

    bool operator==(const clEffIdType& o) const {
        return id1_.get() == o.id1_.get() && id2_.get() == o.id2_.get() && id_devel_ == o.id_devel_;
    }
    // Ordered by id1_, then id2_, then id_devel_.
    bool operator<(const clEffIdType& o) const;

    // Three lines: "id1_ <n>", "id2_ <n>", "id_devel_ <0|1>".
    std::ostream& operator<<(std::ostream& out) const;

    template <class Ar> void apply(Ar& ar) {
        ar(id1_, "id1_");
        ar(id2_, "id2_");
        ar(id_devel_, "id_devel_");
    }
};
