#pragma once
// One meeting of a record's holder with another player, seen from the
// holder's side: when, who, in which area, by what margin, and whether the
// other player's win was itself a revenge.
#include "main/car/clEffIdType.h"

#include <memory>

class clDateTime;
class clCarStyle;
class clK3V9Card;
class clTargetData;

class clTargetMatch {
public:
    struct stPimpl;

    // 2000-01-01 00:00:00, the guest id, area 0, advantage 0, no point.
    clTargetMatch();
    clTargetMatch(const clTargetMatch& other);
    clTargetMatch& operator=(const clTargetMatch& other);
    ~clTargetMatch();

    const clDateTime& getDateTime() const;
    void setDateTime(const clDateTime& date);
    const clEffIdType& getId() const;
    // The opponent id becomes the card's id.
    void setCard(const clK3V9Card& card);
    int getArea() const;
    void setArea(int area); // clamped to 0..5
    // Positive when the holder was ahead; a loss of the holder is negative.
    int getAdvantage() const;
    void setAdvantage(int advantage);
    bool hasPoint() const;
    void setPoint(bool point);

    bool operator==(const clTargetMatch& other) const;

    // The opponent's record in the target manager (a guest record for an id
    // it does not hold), its car style and its card for the entry's area.
    clTargetData& getTarget();
    const clTargetData& getTarget() const;
    clCarStyle getCarStyle() const;
    void getCard(clK3V9Card& out) const;

    template <class Ar> void apply(Ar& ar);

private:
    std::unique_ptr<stPimpl> pimpl_;
};
