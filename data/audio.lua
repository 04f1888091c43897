-- Music volume factors by the volume type chosen on the player's card. The
-- music gain is the operator's volume x the track's relative volume (2.5 for
-- the game's tracks) x the music volume x this factor, limited to 1.0.
BGM_VOLUME_TYPE_NONE = 0.0
BGM_VOLUME_TYPE_SMALL = 0.13
BGM_VOLUME_TYPE_MIDDLE = 0.26
BGM_VOLUME_TYPE_LARGE = 0.4
