#pragma once
// Fades: a black or white quad over the picture whose level moves linearly
// towards a target, one step per update (level 1 clear, 0 fully covered).
// clFader is the graphics object's full-screen fade on the main layer, updated
// and drawn at the end of every frame; clMenuFade is a screen's own fade on a
// layer of its choice, or, made without a layer, a handle on the full-screen one.
class clSpriteManager;

class clFader {
public:
    explicit clFader(clSpriteManager* manager);
    virtual ~clFader() = default;
    clFader(const clFader&) = delete;
    clFader& operator=(const clFader&) = delete;

    void setFade(float from, float to, float seconds, bool black);
    void update();
    float getFade() const { return m_level; }
    bool isAction() const { return m_target != m_level; }
    bool isBlack() const { return m_black; }
    void setZ(float depth) { m_depth = depth; }
    float getZ() const { return m_depth; }
    float getStep() const { return m_step; }
    virtual void draw();

    // The full-screen fader: the one the graphics object installed, else
    // one made on first use on the main layer.
    static clFader* screen();
    static void setScreen(clFader* fader);
    // Drops the one made on first use (the end of the program, and tests).
    static void destroyScreen();

    // The images of the covers.
    static constexpr int kBlackImage = 707;
    static constexpr int kWhiteImage = 61;

protected:
    clFader(clSpriteManager* manager, float depth) : m_manager(manager), m_depth(depth) {}
    void queue(float depth);

    clSpriteManager* m_manager;
    float m_target = 0.0f;
    float m_level = 0.0f;
    float m_step = 1.0f;
    float m_depth = 0.99999f;
    bool m_black = true;
};

class clMenuFade : private clFader {
public:
    explicit clMenuFade(clSpriteManager* manager);

    void setFade(float from, float to, float seconds, bool black);
    void update();
    bool isAction() const;
    float getFade() const;
    void setZ(float depth);
    void draw() override;
};
