/*
 * Builds a real Qt window in code and checks the view of it that reflectWindow gives: which
 * children are listed, which properties they have and how values are converted. Each test gets a
 * new window and a new reflection of it, sets values on one side and reads them on the other. The
 * last test sends a language file through TLangChanger into the same widgets. Widgets need a
 * QApplication, so the suite sees to it that one exists before the first window is made.
 */
#include "qtreflection.h"

#include <algorithm>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "exceptions.h"
#include "langchanger.h"
#include "langfile.h"

namespace sampleforms
{

/// A main window built the way uic builds ours: named children, a menu, a dialog it owns.
class TFormSample : public QMainWindow
{
    Q_OBJECT
public:
    // The text "Play" is on the button, an unnamed label, the run-time action and the label in the
    // dialog, so a single caption entry shows which of them a translation reaches. The order in
    // which the children are made here is the order the listing test expects.
    TFormSample()
    {
        setObjectName(QStringLiteral("FormSample"));
        setWindowTitle(QStringLiteral("Stillmark"));
        QFont arial(QStringLiteral("Arial"));
        arial.setPixelSize(14);
        setFont(arial);

        auto *central = new QWidget(this);
        auto *layout = new QVBoxLayout(central);
        layout->setObjectName(QStringLiteral("layoutMain"));
        play = new QToolButton(central);
        play->setObjectName(QStringLiteral("ButtonPlayPause"));
        play->setText(QStringLiteral("Play"));
        play->setToolTip(QStringLiteral("Play"));
        label = new QLabel(QStringLiteral("Line one\nLine two"), central);
        label->setObjectName(QStringLiteral("Label3"));
        // The outer blanks have to survive translation: the entry Speed=Tempo turns this into "
        // Tempo ".
        group = new QGroupBox(QStringLiteral(" Speed "), central);
        group->setObjectName(QStringLiteral("GroupBox2"));
        speed = new QSpinBox(group);
        speed->setObjectName(QStringLiteral("SpeedEdit"));
        combo = new QComboBox(group);
        combo->setObjectName(QStringLiteral("ComboBoxSpeed"));
        combo->addItems({ QStringLiteral("Slow"), QStringLiteral("Fast") });
        // Not the first item, so a translation that refills the list and loses the selection is
        // noticed.
        combo->setCurrentIndex(1);
        edit = new QLineEdit(central);
        edit->setObjectName(QStringLiteral("EditName"));
        unnamed = new QLabel(QStringLiteral("Play"), central);
        // The spin box and the combo box are children of the group, so they are listed right after
        // GroupBox2 and before EditName.
        for (QWidget *w : std::initializer_list<QWidget *> { play, label, group, edit, unnamed })
            layout->addWidget(w);
        setCentralWidget(central);

        help = menuBar()->addMenu(QStringLiteral("&Help"));
        help->setObjectName(QStringLiteral("Help1"));
        about = new QAction(QStringLiteral("&About"), this);
        about->setObjectName(QStringLiteral("About1"));
        about->setStatusTip(QStringLiteral("About"));
        help->addAction(about);
        runtime = new QAction(QStringLiteral("Play"), help);
        runtime->setObjectName(QStringLiteral("English1"));
        // The mark sets this action apart from About1: though it has a name, it is neither listed
        // nor translated.
        stillmark::i18n::markRuntime(runtime);
        help->addAction(runtime);

        owned = new QDialog(this);
        owned->setObjectName(QStringLiteral("FormOwned"));
        inner = new QLabel(QStringLiteral("Play"), owned);
        inner->setObjectName(QStringLiteral("InnerLabel"));

        timer = new QTimer(this);
        timer->setObjectName(QStringLiteral("Timer1"));
        timer->setInterval(500);
    }

    QToolButton *play;
    QLabel *label;
    QGroupBox *group;
    QSpinBox *speed;
    QComboBox *combo;
    QLineEdit *edit;
    QLabel *unnamed;
    QMenu *help;
    QAction *about;
    QAction *runtime;
    QDialog *owned;
    QLabel *inner;
    QTimer *timer;
};

} // namespace sampleforms

namespace
{

using stillmark::i18n::InvalidArgument;
using stillmark::i18n::PropertyKind;
using stillmark::i18n::ReflectedObjectPtr;
using stillmark::i18n::reflectWindow;

class QtReflection : public ::testing::Test
{
protected:
    // Runs before the first fixture is built, because constructing a QWidget without a
    // QApplication aborts the program. An existing application is kept, since Qt allows only one.
    static void SetUpTestSuite()
    {
        if (!QApplication::instance()) {
            // QApplication goes on using argc and argv after its constructor returns, so they are
            // static. The application itself is never deleted and lasts until the process ends.
            static int argc = 1;
            static char name[] = "i18n_widgets_test";
            static char *argv[] = { name, nullptr };
            new QApplication(argc, argv);
        }
    }

    // Returns null for an unknown name. The tests use the result without checking it, so they ask
    // only for names that the listing test expects.
    ReflectedObjectPtr component(const QString &name)
    {
        for (const ReflectedObjectPtr &c : m_reflected->components()) {
            if (c->name() == name)
                return c;
        }
        return nullptr;
    }

    // Has to stay above m_reflected: members are initialised in the order of declaration, and
    // reflectWindow needs a finished window.
    sampleforms::TFormSample m_form;
    ReflectedObjectPtr m_reflected = reflectWindow(&m_form);
};

TEST_F(QtReflection, PresentsAWindowByItsClassAndObjectName)
{
    // The C++ class is sampleforms::TFormSample; the namespace is not part of the reflected name.
    EXPECT_EQ(m_reflected->className(), QStringLiteral("TFormSample"));
    EXPECT_EQ(m_reflected->name(), QStringLiteral("FormSample"));
    EXPECT_EQ(m_reflected->textValue(QStringLiteral("Caption")), QStringLiteral("Stillmark"));
}

TEST_F(QtReflection, ListsNamedDesignComponentsInCreationOrder)
{
    QStringList names;
    for (const ReflectedObjectPtr &c : m_reflected->components())
        names.append(c->name());
    // The menu bar and its menu come after the central widget because they are made later;
    // layouts, unnamed helpers, run-time items and what the dialog owns are left out.
    EXPECT_EQ(names,
        (QStringList { QStringLiteral("ButtonPlayPause"), QStringLiteral("Label3"), QStringLiteral("GroupBox2"),
            QStringLiteral("SpeedEdit"), QStringLiteral("ComboBoxSpeed"), QStringLiteral("EditName"),
            QStringLiteral("Help1"), QStringLiteral("About1"), QStringLiteral("FormOwned"),
            QStringLiteral("Timer1") }));
    EXPECT_TRUE(component(QStringLiteral("Help1"))->isMenuItem());
    EXPECT_TRUE(component(QStringLiteral("About1"))->isMenuItem());
    EXPECT_FALSE(component(QStringLiteral("ButtonPlayPause"))->isMenuItem());
}

TEST_F(QtReflection, ListsPropertiesAlphabeticallyByKind)
{
    struct Expected
    {
        const char *component;
        std::vector<std::pair<const char *, PropertyKind>> properties;
    };
    // These lists are complete, so an extra or missing property fails just like a wrong kind. The
    // combo box has Text but no Caption, and the action has texts only.
    const std::vector<Expected> table = {
        { "ComboBoxSpeed",
            { { "Font", PropertyKind::Object }, { "Height", PropertyKind::Integer }, { "Hint", PropertyKind::Text },
                { "ItemIndex", PropertyKind::Integer }, { "Items", PropertyKind::TextList },
                { "Left", PropertyKind::Integer }, { "Name", PropertyKind::Text }, { "Text", PropertyKind::Text },
                { "Top", PropertyKind::Integer }, { "Width", PropertyKind::Integer } } },
        { "About1",
            { { "Caption", PropertyKind::Text }, { "Hint", PropertyKind::Text }, { "Name", PropertyKind::Text } } },
        { "Timer1", { { "Interval", PropertyKind::Integer }, { "Name", PropertyKind::Text } } },
    };
    for (const Expected &e : table) {
        std::vector<std::pair<QString, PropertyKind>> actual;
        for (const auto &p : component(QString::fromLatin1(e.component))->properties())
            actual.emplace_back(p.name, p.kind);
        std::vector<std::pair<QString, PropertyKind>> expected;
        for (const auto &[name, kind] : e.properties)
            expected.emplace_back(QString::fromLatin1(name), kind);
        EXPECT_EQ(actual, expected) << e.component;
    }
    // Kept in a variable because both iterators must come from the same list.
    const auto windowProperties = m_reflected->properties();
    EXPECT_TRUE(std::is_sorted(windowProperties.begin(), windowProperties.end(),
        [](const auto &a, const auto &b) { return a.name < b.name; }));
}

TEST_F(QtReflection, RefusesNamesThatAreNoIdentifierOrTaken)
{
    // Refused for a blank inside, for a digit at the start, and for differing from the existing
    // Label3 in letter case only. A refusal must leave the widget's name as it was, which is
    // checked before a valid name is set.
    auto button = component(QStringLiteral("ButtonPlayPause"));
    EXPECT_THROW(button->setTextValue(QStringLiteral("Name"), QStringLiteral("Not valid")), InvalidArgument);
    EXPECT_THROW(button->setTextValue(QStringLiteral("Name"), QStringLiteral("1st")), InvalidArgument);
    EXPECT_THROW(button->setTextValue(QStringLiteral("Name"), QStringLiteral("label3")), InvalidArgument);
    EXPECT_EQ(m_form.play->objectName(), QStringLiteral("ButtonPlayPause"));
    button->setTextValue(QStringLiteral("Name"), QStringLiteral("_Button2"));
    EXPECT_EQ(m_form.play->objectName(), QStringLiteral("_Button2"));
}

TEST_F(QtReflection, NeverLetsATimerRunMoreOftenThanEveryTenMilliseconds)
{
    // Pairs of the interval asked for and the one that results: 0, 1 and 9 are raised to 10,
    // larger values are taken as they are, and -1 is ignored, which leaves the 500 set before.
    const std::pair<qint64, int> table[] = { { 0, 10 }, { 1, 10 }, { 9, 10 }, { 10, 10 }, { 250, 250 }, { -1, 500 } };
    auto timer = component(QStringLiteral("Timer1"));
    for (const auto &[asked, expected] : table) {
        // Reset for every row, or the row with -1 would find the 250 of the row before it.
        m_form.timer->setInterval(500);
        timer->setIntegerValue(QStringLiteral("Interval"), asked);
        EXPECT_EQ(m_form.timer->interval(), expected) << asked;
    }
}

TEST_F(QtReflection, PresentsLineBreaksAsCrLf)
{
    auto label = component(QStringLiteral("Label3"));
    // The widget holds a bare \n. Reading makes it \r\n and writing makes it \n again.
    EXPECT_EQ(label->textValue(QStringLiteral("Caption")), QStringLiteral("Line one\r\nLine two"));
    label->setTextValue(QStringLiteral("Caption"), QStringLiteral("A\r\nB"));
    EXPECT_EQ(m_form.label->text(), QStringLiteral("A\nB"));
}

TEST_F(QtReflection, PresentsFontsInPointsAndPixelsAndVclColours)
{
    auto font = m_reflected->objectValue(QStringLiteral("Font"));
    ASSERT_TRUE(font);
    EXPECT_EQ(font->textValue(QStringLiteral("Name")), QStringLiteral("Arial"));
    // The numbers follow from 96 pixels and 72 points to the inch: 14 pixels are 10.5 points,
    // rounded to 11, and 12 points are 16 pixels. Height is the pixel size with a minus sign, so
    // -20 sets 20 pixels.
    EXPECT_EQ(font->integerValue(QStringLiteral("Size")), 11);
    EXPECT_EQ(font->integerValue(QStringLiteral("Height")), -14);
    font->setIntegerValue(QStringLiteral("Size"), 12);
    EXPECT_EQ(m_form.font().pixelSize(), 16);
    font->setIntegerValue(QStringLiteral("Height"), -20);
    EXPECT_EQ(m_form.font().pixelSize(), 20);

    auto labelFont = component(QStringLiteral("Label3"))->objectValue(QStringLiteral("Font"));
    // Red is in the lowest byte, so 0x0000FF is red here, where an RGB value in Qt would make it
    // blue.
    labelFont->setIntegerValue(QStringLiteral("Color"), 0x0000FF);
    EXPECT_EQ(m_form.label->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    // This negative number changes nothing: the label keeps the red set just before.
    labelFont->setIntegerValue(QStringLiteral("Color"), -16777201);
    EXPECT_EQ(m_form.label->palette().color(QPalette::WindowText), QColor(255, 0, 0));
}

TEST_F(QtReflection, TranslatesARealWindowThroughTheLayer)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("German.lng"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Properties are reached in three ways: by their present text in LngCaptions, by control name
    // without a window in LngControls, and by full path in Translations. Font.Size names no
    // control and applies to the window's own font.
    file.write(stillmark::i18n::encodeUtf16Le(QStringLiteral(
        "[LngCaptions]\r\nPlay=Wiedergabe\r\nHelp=Hilfe\r\nSpeed=Tempo\r\n"
        "[LngControls]\r\nComboBoxSpeed.Items=Langsam, Schnell\r\nSpeedEdit.Value=7\r\nFont.Size=12\r\n"
        "[Translations]\r\nFormSample.Label3.Caption=Zeile{\\n}zwei\r\nFormSample.About1.Caption=&Info\r\n"
        "FormSample.Timer1.Interval=250\r\nFormSample.EditName.Text=Name\r\n")));
    file.close();

    stillmark::i18n::TLangChanger lang;
    lang.SetWindowLister(stillmark::i18n::openWindows);
    lang.SetLangFile(path);
    // Translates only the window passed in. The later call without an argument takes its windows
    // from the lister and so reaches the dialog too.
    lang.TranslateForm(reflectWindow(&m_form));
    EXPECT_EQ(m_form.inner->text(), QStringLiteral("Play")) << "an owned dialog is a window of its own";
    lang.TranslateForm();

    EXPECT_EQ(m_form.play->text(), QStringLiteral("Wiedergabe"));
    EXPECT_EQ(m_form.play->toolTip(), QStringLiteral("Wiedergabe"));
    // The title was "&Help" and the entry is Help, so the lookup disregards the ampersand, and the
    // new title has none. About1 is set by its full path and keeps the ampersand written in the
    // file.
    EXPECT_EQ(m_form.help->title(), QStringLiteral("Hilfe"));
    EXPECT_EQ(m_form.group->title(), QStringLiteral(" Tempo "));
    EXPECT_EQ(m_form.combo->itemText(0), QStringLiteral("Langsam"));
    EXPECT_EQ(m_form.combo->currentIndex(), 1);
    EXPECT_EQ(m_form.speed->value(), 7);
    EXPECT_EQ(m_form.font().pixelSize(), 16);
    EXPECT_EQ(m_form.label->text(), QStringLiteral("Zeile\nzwei"));
    EXPECT_EQ(m_form.about->text(), QStringLiteral("&Info"));
    EXPECT_EQ(m_form.timer->interval(), 250);
    EXPECT_EQ(m_form.edit->text(), QStringLiteral("Name"));
    EXPECT_EQ(m_form.runtime->text(), QStringLiteral("Play"));
    EXPECT_EQ(m_form.unnamed->text(), QStringLiteral("Play"));
    EXPECT_EQ(m_form.inner->text(), QStringLiteral("Wiedergabe"));
}

} // namespace

#include "qtreflection_test.moc"
