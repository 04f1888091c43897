#pragma once
// Least form of the player work of a credit: the player's card with its
// copies from before the mode and before the race, and the player's target
// record. The play-flow screens fill the rest when they are built.
#include "main/card/clK3V9Card.h"
#include "main/target_data/clTargetData.h"

class clPlayerWork {
public:
    clK3V9Card& getCard() { return m_card; }
    const clK3V9Card& getCard() const { return m_card; }
    // A new card record: a guest record that is never written to a card, or
    // a card with the next card id of the bookkeeping.
    void createCard(bool guest);
    // The target record of the card's id.
    void createTarget();
    clTargetData& getTarget() { return m_target; }
    const clK3V9Card& getBeforeRaceCard() const { return m_before_race_card; }
    void setBeforeRaceCard(const clK3V9Card& card) { m_before_race_card = card; }
    void setBeforeModeCard(const clK3V9Card& card) { m_before_mode_card = card; }
    const clK3V9Card& getBeforeModeCard() const { return m_before_mode_card; }
    void setBeforeModeTarget(const clTargetData& target) { m_before_mode_target = target; }
    const clTargetData& getBeforeModeTarget() const { return m_before_mode_target; }
    bool hasNewCrown() const { return m_new_crown; }
    bool hasNewFriend() const { return m_new_friend; }

    clK3V9Card m_card;
    clK3V9Card m_before_race_card;
    clK3V9Card m_before_mode_card;
    clTargetData m_target;
    clTargetData m_before_mode_target;
    bool m_new_crown = false;
    bool m_new_friend = false;
};
