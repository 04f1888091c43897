// The driver's screen of the menu widgets: a spin box that moves to its second
// item and is decided, the menu bar sliding in with a countdown and a coin
// panel, the card-not-usable message box, a text and a fade in. It ends with
// 0 once the spin box's decide animation has played and the bar has slid out.
#include "tools/screendriver/ScreenTable.h"

#include "main/frame/clMain.h"
#include "main/frame/clNPThreadManager.h"
#include "main/sprite/clFader.h"
#include "main/sprite/clSpriteFont.h"
#include "main/sprite/menu/clMenuBarStd.h"
#include "main/sprite/menu/clMenuSpinBox.h"
#include "main/sprite/menu/clMsgBox.h"

namespace screendriver {

namespace {

class clWidgetThread : public clNPThread {
public:
    void* run(void*) override {
        clMenuSpinBoxStd box;
        box.setMax(2);
        box.setSpin(0);
        clMenuBarStd bar;
        bar.m_top.setAnime(265, ANM_ONCE_HIDE, 0, 0, 1);
        bar.m_bottom.setAnime(89, ANM_ONCE_HIDE, 0, 0, 1);
        bar.m_guide.setAnime(100, ANM_ONCE_HIDE, 0, 0, 1);
        bar.setCoin(1, 2);
        bar.in();
        clMsgCardNoUse message;
        message.setDraw(true);
        clSpriteFont text;
        text.setFontType(FONT_16);
        text.setDatrums(DATRUMS_MC);
        text.setPosition(320, 400);
        text.setString("WIDGETS ウィジェット");
        clFader::screen()->setFade(0, 1, 0.25f, true);

        for (int frame = 0;; ++frame) {
            if (frame == 10)
                box.spin(1);
            if (frame == 30)
                box.decide();
            if (box.isDecided() && !bar.isAction() && frame > 30) {
                if (!m_out) {
                    bar.out();
                    m_out = true;
                } else {
                    tdSequence::getInstance()->exit(0, 0);
                }
            }
            bar.setTime(30.0f - static_cast<float>(frame) / 60.0f);
            box.update();
            bar.update();
            message.update();
            text.update();
            box.draw();
            bar.draw();
            message.draw();
            text.draw();
            yield();
        }
    }

private:
    bool m_out = false;
};

} // namespace

int seqWidgetTest() {
    tdSequence* const seq = tdSequence::getInstance();
    seq->main().getThreadManager()->createThread<clWidgetThread>(nullptr, nullptr);
    return seq->run("seqWidgetTest");
}

} // namespace screendriver
