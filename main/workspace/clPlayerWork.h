#pragma once
// The player's card of the running credit, with the copies later screens
// compare against: the card and the player's own target record as they were
// before the mode and before the last race. It also makes the card of a new
// player (or a guest card) and the player's target record.
#include "main/car/clEffCourseTypes.h"
#include "main/card/clK3V9Card.h"
#include "main/target_data/clTargetData.h"

#include <memory>
#include <vector>

class clPlayerWork {
public:
    clPlayerWork();
    ~clPlayerWork();
    clPlayerWork(const clPlayerWork&) = delete;
    clPlayerWork& operator=(const clPlayerWork&) = delete;

    clK3V9Card& getCard();
    const clK3V9Card& getCard() const;
    void setBeforeModeCard(const clK3V9Card& card);
    const clK3V9Card& getBeforeModeCard() const;
    void setBeforeRaceCard(const clK3V9Card& card);
    const clK3V9Card& getBeforeRaceCard() const;
    void setBeforeModeTarget(const clTargetData& target);
    const clTargetData& getBeforeModeTarget() const;
    void setBeforeRaceTarget(const clTargetData& target);
    const clTargetData& getBeforeRaceTarget() const;

    // The player's own record in the target store, refreshed from the card on every call.
    clTargetData& getTarget();
    clTargetData& getTarget() const;

    // Replaces the card by a new one: a guest card, or a card with the next
    // free card id (never one the target store already holds), and makes its
    // target record.
    void createCard(bool guest);
    void createTarget();

    bool hasNewCrown(clEffAreaType area) const;
    bool hasNewCrown() const;
    // Friends gained in this mode, at most three, in the order of the own list.
    std::vector<clTargetData*> getNewFriend() const;
    bool hasNewFriend() const { return !getNewFriend().empty(); }

    // The low number of the cabinet's serial number (the first part of new card ids).
    static int cabinetSerialLow();

private:
    struct stPimpl;
    std::unique_ptr<stPimpl> m_;
};
