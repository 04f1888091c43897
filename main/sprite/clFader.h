#pragma once
// Least form of the graphics object's full-screen fader: the cover's level (1
// clear, 0 fully covered) moves linearly from one level to another over a
// number of frames, one step per drawn frame. It draws no cover yet.
class clSpriteManager;

class clFader {
public:
    explicit clFader(clSpriteManager* manager = nullptr) : m_manager(manager) {}
    virtual ~clFader() = default;
    // Queues the cover on the sprite manager (nothing yet).
    virtual void draw() {}
    clSpriteManager* m_manager;

    // Starts a fade from `from` to `to` (both clamped to 0..1) over
    // seconds * 60 frames (at once when seconds is 0), with the black cover
    // when `black`, else the white one.
    static void setFade(float from, float to, float seconds, bool black);
    static float getFade();
    static bool isBlack();
    // One drawn frame.
    static void update();
};
