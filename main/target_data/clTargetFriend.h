#pragma once
// A friend of a record's holder: the friend's id and the points that rank it.
#include "main/car/clEffIdType.h"

#include <memory>

class clTargetFriend {
public:
    struct stPimpl;

    // The guest id with 0 points.
    clTargetFriend();
    clTargetFriend(const clTargetFriend& other);
    clTargetFriend& operator=(const clTargetFriend& other);
    ~clTargetFriend();

    clEffIdType getId() const;
    void setId(const clEffIdType& id);
    int getPoint() const;
    // The low 16 bits of `point`, taken unsigned, clamped to 0..1000.
    void setPoint(int point);

    bool operator==(const clTargetFriend& other) const;

    template <class Ar> void apply(Ar& ar);

private:
    std::unique_ptr<stPimpl> pimpl_;
};
