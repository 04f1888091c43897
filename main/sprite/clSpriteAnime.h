#pragma once
// Least form of the sprite animation player: it keeps what it was told
// (animation, play mode, replaced images) and draws nothing yet.
#include <map>

class clSpriteManager;

enum ANM : int { ANM_NONE = 0, ANM_STOP = 1, ANM_ONCE_HIDE = 2, ANM_HOLD = 4, ANM_LOOP = 6 };

// Something that can be drawn in place of an animation's image.
class clSpriteAnimeReplace {
public:
    virtual ~clSpriteAnimeReplace() = default;
};

class clSpriteAnime {
public:
    explicit clSpriteAnime(clSpriteManager* manager = nullptr) : m_manager(manager) {}

    void setAnime(int anime, ANM mode, int first, int count, int wait);
    void setAnime(ANM mode, int first, int count, int wait);
    void setPosition(float x, float y) {
        m_x = x;
        m_y = y;
    }
    void setImageReplace(int image, int by) { m_replaceId[image] = by; }
    void setImageReplace(int image, clSpriteAnimeReplace* by) { m_replace[image] = by; }
    void update();
    void draw();
    bool isBound() const { return m_bound; }
    void loadSprite() {}

    // What it holds (read by tests and by the sprite layer to come).
    int m_anime = -1;
    ANM m_mode = ANM_NONE;
    int m_first = 0;
    int m_count = 0;
    int m_wait = 1;
    bool m_bound = false;
    bool m_visible = false;
    int m_draws = 0;
    float m_x = 0.0f;
    float m_y = 0.0f;
    std::map<int, int> m_replaceId;
    std::map<int, clSpriteAnimeReplace*> m_replace;

private:
    clSpriteManager* m_manager;
};
