/*
 * Switches the application between the desktop look and the skin and checks style, palette and the
 * colours that widgets set for themselves. A switch is requested through SkinData, takes effect
 * after a delay and is announced by a signal, so the tests wait for that signal or let the delay
 * run out before they look. Style and palette belong to the whole application: each test starts
 * from the desktop look, and a SkinData that is destroyed while on must bring it back. The colour
 * tests without the fixture call the palette functions directly and switch nothing.
 */
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QTest>
#include <QToolButton>

#include "readingdirection.h"
#include "skin.h"
#include "skinpalette.h"
#include "skinstyle.h"

namespace
{

// Comfortably longer than the switch's delay, so a switch that is going to happen has happened.
constexpr int SettleMs = 700;

// The skin counts as shown when the application's own style object is a SkinStyle. This can differ
// from SkinData::active() while a switch is pending.
bool skinShown()
{
    return qobject_cast<SkinStyle *>(QApplication::style()) != nullptr;
}

// Sums the differences of the three channels, from 0 for equal colours to 765 between black and
// white.
int distance(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

class SkinTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_desktopStyle = QApplication::style()->name();
        m_desktopPalette = QApplication::palette();
        // A skin left over from an earlier test would be recorded as the desktop look and make
        // every later comparison meaningless.
        ASSERT_FALSE(skinShown());
    }

    void expectDesktop() const
    {
        EXPECT_FALSE(skinShown());
        EXPECT_EQ(QApplication::style()->name(), m_desktopStyle);
        EXPECT_EQ(QApplication::palette(), m_desktopPalette);
        // Comparing palettes compares their colours. The resolve mask tells which of them were set
        // explicitly, so it needs a check of its own to show that none stays marked after the
        // switch back.
        EXPECT_EQ(QApplication::palette().resolveMask(), m_desktopPalette.resolveMask());
    }

    static void expectSkin()
    {
        EXPECT_TRUE(skinShown());
        EXPECT_EQ(QApplication::palette(), SkinPalette::palette());
    }

    static void switchAndWait(SkinData &skin, bool on)
    {
        // The spy is connected before the call so that the signal cannot be missed. Use this
        // helper only for a real change: asking for the current value sends no signal, and the
        // wait would fail after three seconds.
        QSignalSpy changed(&skin, &SkinData::skinChanged);
        skin.setActive(on);
        ASSERT_TRUE(changed.wait(3000));
    }

    QString m_desktopStyle;
    QPalette m_desktopPalette;
};

TEST_F(SkinTest, SwitchingOnReachesOpenWindowsAndWindowsOpenedLater)
{
    QWidget open;
    auto *openButton = new QPushButton(QStringLiteral("Open"), &open);
    open.show();

    SkinData skin;
    QSignalSpy changed(&skin, &SkinData::skinChanged);
    skin.setActive(true);
    EXPECT_TRUE(skin.active());
    EXPECT_FALSE(skinShown()) << "the look changes only after the delay";
    ASSERT_TRUE(changed.wait(3000));
    // The signal has already come. Waiting further shows that no second switch follows it.
    QTest::qWait(SettleMs);
    EXPECT_EQ(changed.count(), 1);
    expectSkin();
    EXPECT_EQ(openButton->style(), QApplication::style());
    EXPECT_EQ(open.palette().color(QPalette::Window), SkinPalette::palette().color(QPalette::Window));

    QDialog later;
    later.resize(200, 80);
    auto *ok = new QPushButton(QStringLiteral("OK"), &later);
    ok->setGeometry(10, 10, 120, 32);
    later.show();
    EXPECT_EQ(later.style(), QApplication::style());
    EXPECT_EQ(later.palette().color(QPalette::Window), SkinPalette::palette().color(QPalette::Window));
    // Beside the caption the button shows the skin's dark face, not the desktop's.
    const QImage picture = ok->grab().toImage();
    // Six pixels from the left edge at half height lies on the face, clear of the centred caption
    // on a button 120 pixels wide.
    const QColor face = picture.pixelColor(6, picture.height() / 2);
    // The pixel only has to be nearer to the skin's button colour than to the desktop's, which
    // leaves room for shading in the drawn face.
    EXPECT_LT(distance(face, SkinPalette::palette().color(QPalette::Button)),
        distance(face, m_desktopPalette.color(QPalette::Button)));
}

TEST_F(SkinTest, SwitchingOffBringsBackTheDesktopStyleAndPalette)
{
    QWidget open;
    open.show();
    SkinData skin;
    switchAndWait(skin, true);

    QSignalSpy changed(&skin, &SkinData::skinChanged);
    skin.setActive(false);
    EXPECT_FALSE(skin.active());
    EXPECT_TRUE(skinShown()) << "the look changes only after the delay";
    ASSERT_TRUE(changed.wait(3000));
    expectDesktop();
    EXPECT_EQ(open.palette().color(QPalette::Window), m_desktopPalette.color(QPalette::Window));
}

TEST_F(SkinTest, ASkinLeftOnGoesAwayWithItsOwner)
{
    {
        // The inner block destroys the owner while the skin is on. The desktop is checked straight
        // after it with no wait, so the destructor has to restore the look at once and not through
        // the delayed switch.
        SkinData skin;
        switchAndWait(skin, true);
    }
    expectDesktop();
}

TEST_F(SkinTest, SwitchingToTheCurrentValueDoesNothing)
{
    SkinData skin;
    QSignalSpy changed(&skin, &SkinData::skinChanged);
    skin.setActive(false);
    // That nothing happens can only be seen after the delay has passed.
    QTest::qWait(SettleMs);
    EXPECT_EQ(changed.count(), 0);
    expectDesktop();

    skin.setActive(true);
    ASSERT_TRUE(changed.wait(3000));
    skin.setActive(true);
    QTest::qWait(SettleMs);
    EXPECT_EQ(changed.count(), 1);
    expectSkin();
}

TEST_F(SkinTest, QuickSwitchesEndInTheLastLookAskedFor)
{
    struct Case
    {
        const char *name;
        bool startOn;
        // These calls are made one after another without returning to the event loop, so they all
        // fall within one delay.
        std::vector<bool> calls;
        bool endsOn;
    };
    const Case cases[] = {
        { "on then off", false, { true, false }, false },
        { "on, off, on", false, { true, false, true }, true },
        { "off then on", true, { false, true }, true },
        { "off, on, off", true, { false, true, false }, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own SkinData. Its destructor removes a skin that the case left on, so
        // the next case starts from the desktop again.
        SkinData skin;
        if (c.startOn)
            switchAndWait(skin, true);
        // Created after the starting switch, so only the signals caused by the quick calls are
        // counted.
        QSignalSpy changed(&skin, &SkinData::skinChanged);
        for (bool on : c.calls)
            skin.setActive(on);
        QTest::qWait(SettleMs);
        // One signal at most: "on then off" ends where it began and may send none, but a burst
        // must never switch the look twice.
        EXPECT_LE(changed.count(), 1);
        EXPECT_EQ(skin.active(), c.endsOn);
        if (c.endsOn)
            expectSkin();
        else
            expectDesktop();
    }
}

TEST_F(SkinTest, ButtonFaceIsThePaletteButtonOfTheLookAskedFor)
{
    SkinData skin;
    EXPECT_EQ(skin.buttonFace(), m_desktopPalette.color(QPalette::Button));
    switchAndWait(skin, true);
    EXPECT_EQ(skin.buttonFace(), SkinPalette::palette().color(QPalette::Button));
    EXPECT_EQ(skin.buttonFace(), QApplication::palette().color(QPalette::Button));
    switchAndWait(skin, false);
    EXPECT_EQ(skin.buttonFace(), m_desktopPalette.color(QPalette::Button));
}

TEST_F(SkinTest, ControlsOwnColoursReadWellUnderTheSkinAndComeBackAfter)
{
    QWidget window;
    // Setting the changed palette back on the widget marks the role as the widget's own, and such
    // colours are the ones the skin has to adapt and later give back.
    auto colour = [](QWidget *widget, QPalette::ColorRole role, const QColor &value) {
        QPalette palette = widget->palette();
        palette.setColor(role, value);
        widget->setPalette(palette);
    };
    auto *status = new QLabel(QStringLiteral("Screenshot is saved"), &window);
    colour(status, QPalette::WindowText, Qt::blue);
    // The status line after a blink: its background set to the face colour of the time.
    auto *blinked = new QLabel(QStringLiteral("status"), &window);
    blinked->setAutoFillBackground(true);
    colour(blinked, QPalette::Window, m_desktopPalette.color(QPalette::Button));
    window.show();

    SkinData skin;
    switchAndWait(skin, true);
    const QPalette shown = status->palette();
    EXPECT_GE(SkinPalette::contrast(shown.color(QPalette::WindowText), shown.color(QPalette::Window)), 4.5);
    // The copied colour becomes the skin's colour of a desktop role that had it (the desktop may
    // share one colour between the face and the window).
    const QColor face = m_desktopPalette.color(QPalette::Button);
    // Collects the skin colour of each desktop role that has the face colour. If Button and Window
    // share one colour on this desktop, the skin's Button and Window colours are both accepted.
    QList<QColor> counterparts;
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
        if (m_desktopPalette.color(QPalette::ColorRole(role)) == face)
            counterparts.append(SkinPalette::palette().color(QPalette::ColorRole(role)));
    }
    EXPECT_TRUE(counterparts.contains(blinked->palette().color(QPalette::Window)));

    auto *link = new QLabel(QStringLiteral("a link made under the skin"), &window);
    // This colour is set while the skin is already on. The check follows at once, so the
    // adaptation must happen when the palette is set and not only during a switch.
    colour(link, QPalette::WindowText, Qt::blue);
    EXPECT_GE(
        SkinPalette::contrast(link->palette().color(QPalette::WindowText), link->palette().color(QPalette::Window)),
        4.5);

    switchAndWait(skin, false);
    EXPECT_EQ(status->palette().color(QPalette::WindowText), QColor(Qt::blue));
    // The link never had a palette under the desktop look, yet it must return to the blue that was
    // asked for, so the requested colour has to be remembered and not just the adapted one.
    EXPECT_EQ(link->palette().color(QPalette::WindowText), QColor(Qt::blue));
    EXPECT_EQ(blinked->palette().color(QPalette::Window), m_desktopPalette.color(QPalette::Button));
}

TEST_F(SkinTest, InheritedColoursStayInherited)
{
    QWidget window;
    auto *panel = new QWidget(&window);
    QPalette blue = panel->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    panel->setPalette(blue);
    // The label sets no palette of its own and takes its text colour from the panel.
    auto *child = new QLabel(QStringLiteral("inherits"), panel);
    window.show();

    SkinData skin;
    switchAndWait(skin, true);
    EXPECT_EQ(child->palette().color(QPalette::WindowText), panel->palette().color(QPalette::WindowText));
    // The child still follows its parent: a later colour on the parent reaches it.
    const QColor before = child->palette().color(QPalette::WindowText);
    QPalette red = panel->palette();
    red.setColor(QPalette::WindowText, QColor(255, 170, 170));
    panel->setPalette(red);
    // Comparing with the earlier colour rules out a false pass in which parent and child agree
    // only because neither of them changed.
    EXPECT_NE(child->palette().color(QPalette::WindowText), before);
    EXPECT_EQ(child->palette().color(QPalette::WindowText), panel->palette().color(QPalette::WindowText));
}

TEST_F(SkinTest, ControlsWithTheirOwnProxyStyleFollowOnlyWhenItAdjustsTheDesktopLook)
{
    struct Case
    {
        const char *name;
        const char *base;
        bool follows;
    };
    // Picks a style that is certain to differ from the desktop's: Fusion on a desktop that uses
    // "windows", otherwise Windows.
    const QString other = m_desktopStyle.compare(QStringLiteral("windows"), Qt::CaseInsensitive) == 0
        ? QStringLiteral("Fusion")
        : QStringLiteral("Windows");
    const Case cases[] = {
        { "over the desktop style", nullptr, true },
        { "over a chosen style", "other", false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        // The text in "base" serves only as a flag. With null the proxy is made without a base
        // style and Qt supplies the default one.
        auto *proxy = c.base ? new QProxyStyle(QStyleFactory::create(other)) : new QProxyStyle;
        // QWidget::setStyle() does not take ownership, so the window is made the proxy's parent
        // and deletes it.
        proxy->setParent(&window);
        const QString baseName = proxy->baseStyle()->name();
        auto *search = new QToolButton(&window);
        search->setStyle(proxy);
        window.show();

        SkinData skin;
        switchAndWait(skin, true);
        // A proxy over the desktop style must get the skin as its base. One over a deliberately
        // chosen style must keep that style.
        EXPECT_EQ(qobject_cast<SkinStyle *>(proxy->baseStyle()) != nullptr, c.follows);
        switchAndWait(skin, false);
        EXPECT_EQ(proxy->baseStyle()->name(), baseName);
    }
}

TEST(SkinColours, TextIsMadeReadableKeepingItsHue)
{
    const QColor slate = SkinPalette::palette().color(QPalette::Window);
    struct Case
    {
        const char *name;
        QColor text;
        QColor background;
    };
    const Case cases[] = {
        { "dark red on slate", QColor(0x80, 0, 0), slate },
        { "grey on slate", QColor(0x60, 0x60, 0x60), slate },
        { "green on slate", QColor(0, 0x80, 0), slate },
        { "pale yellow on white", QColor(0xff, 0xff, 0x99), Qt::white },
        { "light blue on white", QColor(0x99, 0xcc, 0xff), Qt::white },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QColor readable = SkinPalette::readableOn(c.text, c.background);
        EXPECT_GE(SkinPalette::contrast(readable, c.background), 4.5);
        // Hue runs from 0 to 1, so 0.02 allows about 7 degrees. A grey has no hue and reports -1,
        // so it must stay a pure grey: any real hue would be far outside the tolerance.
        EXPECT_NEAR(readable.hslHueF(), c.text.hslHueF(), 0.02);
    }
}

TEST(SkinColours, ReadableTextIsLeftAloneAndStrongBlueBecomesTheSkinLink)
{
    const QPalette skin = SkinPalette::palette();
    const QColor slate = skin.color(QPalette::Window);
    EXPECT_EQ(SkinPalette::readableOn(skin.color(QPalette::WindowText), slate), skin.color(QPalette::WindowText));
    EXPECT_EQ(SkinPalette::readableOn(Qt::black, Qt::white), QColor(Qt::black));
    // Pure blue is a special case: the result must equal the palette's link colour exactly, not
    // merely be readable.
    EXPECT_EQ(SkinPalette::readableOn(Qt::blue, slate), skin.color(QPalette::Link));
}

TEST(SkinColours, TheSkinPaletteReadsWell)
{
    const QPalette skin = SkinPalette::palette();
    struct Pair
    {
        QPalette::ColorRole text;
        QPalette::ColorRole background;
    };
    // Window text is checked on three backgrounds, since labels may also stand on button and light
    // surfaces.
    const Pair pairs[] = {
        { QPalette::WindowText, QPalette::Window },
        { QPalette::WindowText, QPalette::Button },
        { QPalette::WindowText, QPalette::Light },
        { QPalette::Text, QPalette::Base },
        { QPalette::ButtonText, QPalette::Button },
        { QPalette::HighlightedText, QPalette::Highlight },
        { QPalette::ToolTipText, QPalette::ToolTipBase },
        { QPalette::Link, QPalette::Window },
    };
    for (const Pair &pair : pairs) {
        SCOPED_TRACE(int(pair.text));
        EXPECT_GE(SkinPalette::contrast(skin.color(pair.text), skin.color(pair.background)), 4.5);
    }
    EXPECT_GE(SkinPalette::contrast(SkinPalette::accent(), skin.color(QPalette::Base)), 4.5);
}

} // namespace

namespace
{
TEST_F(SkinTest, AControlKeptLeftToRightWhileTheSkinIsOnIsDrawnInTheSkin)
{
    SkinData skin;
    switchAndWait(skin, true);
    // Made after the switch, as a dialog opened under the skin makes its ratio buttons.
    QWidget window;
    auto *plain = new QRadioButton(QStringLiteral("Disc aspect"), &window);
    auto *ratio = new QRadioButton(QStringLiteral("4 : 3"), &window);
    ratio->move(0, 40);
    keepLeftToRight(ratio);
    window.resize(200, 80);
    window.show();
    auto *own = qobject_cast<QProxyStyle *>(ratio->style());
    ASSERT_TRUE(own);
    // keepLeftToRight gives the control a proxy style of its own. Made under the skin, that proxy
    // has to be based on the skin, or the control would be drawn in another look.
    EXPECT_TRUE(qobject_cast<SkinStyle *>(own->baseStyle()));
    // The unchecked indicators look alike: a ring, not a filled dot.
    const QImage a = plain->grab().toImage();
    const QImage b = ratio->grab().toImage();
    // Compares a square at the left edge, as high as the lower of the two pictures. That is where
    // the indicator is, and the differing captions stay mostly outside it.
    const int side = std::min(a.height(), b.height());
    int differing = 0;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x)
            differing += distance(a.pixelColor(x, y), b.pixelColor(x, y)) > 30;
    }
    // The limit is one row's worth of pixels: with a side of 20, fewer than 20 of the 400 compared
    // pixels may differ by more than 30.
    EXPECT_LT(differing, side) << "the ratio's indicator is drawn in another style";
    // Switches back while the button with its own proxy still exists, so the return to the desktop
    // also runs over such a control.
    switchAndWait(skin, false);
}
}
