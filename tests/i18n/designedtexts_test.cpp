/*
 * Checks that DesignedTexts puts a window back to its designed texts before the next translation,
 * without undoing what the program has set in the meantime. Each round runs restore, then a
 * translation, then recordTranslated, and the next restore compares against that record. The
 * window is a FakeObject tree with a nested font and three components.
 */
#include "designedtexts.h"

#include <gtest/gtest.h>

#include "fakeobject.h"

namespace
{

using stillmark::i18n::DesignedTexts;
using stillmark::i18n::testing::FakeObject;

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

class DesignedTextsTest : public ::testing::Test
{
protected:
    DesignedTextsTest()
    {
        // The font hangs on the window as an object property, not as a component, so it is reached
        // only through the window's properties.
        m_window->text(s("Caption"), s("Stillmark")).object(s("Font"), m_font);
        m_font->text(s("Name"), s("Arial")).integer(s("Size"), 8);
        m_play->text(s("Caption"), s("Play")).text(s("Hint"), s("Play"));
        m_status->text(s("Caption"), QString());
        m_box->list(s("Items"), { s("Title"), s("Chapter") }).text(s("Text"), s("Title"));
    }

    // What a translation does to the window, recorded as the translator's result.
    void translate(const QString &play, const QString &font, const QStringList &items)
    {
        m_play->text(s("Caption"), play).text(s("Hint"), play);
        m_font->text(s("Name"), font);
        m_box->list(s("Items"), items).text(s("Text"), items.value(0));
        // Recorded after the writes: a value that differs from this record later on was set by the
        // program and has to stay.
        m_texts.recordTranslated(*m_window);
    }

    void expectDesigned()
    {
        EXPECT_EQ(m_play->textOf(s("Caption")), s("Play"));
        EXPECT_EQ(m_font->textOf(s("Name")), s("Arial"));
        EXPECT_EQ(m_box->listValue(s("Items")), (QStringList { s("Title"), s("Chapter") }));
        EXPECT_EQ(m_box->textOf(s("Text")), s("Title"));
        EXPECT_EQ(m_window->textOf(s("Caption")), s("Stillmark"));
    }

    // Must stay the first member, because the initialisers of the components below already call
    // add() on it.
    std::shared_ptr<FakeObject> m_window = FakeObject::make(s("TForm_Stillmark"), s("Form_Stillmark"));
    std::shared_ptr<FakeObject> m_font = std::make_shared<FakeObject>(s("TFont"), QString());
    std::shared_ptr<FakeObject> m_play = m_window->add(FakeObject::make(s("TToolButton"), s("ButtonPlayPause")));
    std::shared_ptr<FakeObject> m_status = m_window->add(FakeObject::make(s("TLabel"), s("StatusBar1")));
    std::shared_ptr<FakeObject> m_box = m_window->add(FakeObject::make(s("TComboBox"), s("BoxMenu")));
    DesignedTexts m_texts;
};

TEST_F(DesignedTextsTest, PutsBackWhatTheLastTranslationLeftAndKeepsWhatCodeSetSince)
{
    // DesignedTexts first meets the window here, while it still shows the design; the later
    // restore can know "Play" or "Arial" only from this call.
    m_texts.restore(*m_window);
    translate(s("Wiedergabe"), s("Tahoma"), { s("Titel"), s("Kapitel") });
    m_status->text(s("Caption"), s("Bild gespeichert unter /tmp/a.jpg"));
    m_play->text(s("Hint"), s("Pause"));
    m_window->text(s("Caption"), s("Stillmark - 0:01:02"));

    m_texts.restore(*m_window);
    EXPECT_EQ(m_play->textOf(s("Caption")), s("Play"));
    EXPECT_EQ(m_font->textOf(s("Name")), s("Arial")) << "nested objects count too";
    EXPECT_EQ(m_box->listValue(s("Items")), (QStringList { s("Title"), s("Chapter") }));
    EXPECT_EQ(m_status->textOf(s("Caption")), s("Bild gespeichert unter /tmp/a.jpg"));
    // Caption and Hint of the same button were both translated, but only Hint was changed
    // afterwards, so the decision is made for each property and not for the whole object.
    EXPECT_EQ(m_play->textOf(s("Hint")), s("Pause"));
    EXPECT_EQ(m_window->textOf(s("Caption")), s("Stillmark - 0:01:02"));
}

TEST_F(DesignedTextsTest, EverySwitchStartsFromTheDesignAgain)
{
    m_texts.restore(*m_window);
    translate(s("Wiedergabe"), s("Tahoma"), { s("Titel"), s("Kapitel") });
    m_texts.restore(*m_window);
    // The font name in this round equals the designed one, while the other texts differ from both
    // the design and the first translation.
    translate(s("Jouer"), s("Arial"), { s("Titre"), s("Chapitre") });
    m_texts.restore(*m_window);
    expectDesigned();
    // A language that changes nothing leaves the design as it is.
    m_texts.recordTranslated(*m_window);
    m_texts.restore(*m_window);
    expectDesigned();
}

} // namespace
