// The file-type lists of the Options dialog and the save dialog in each shipped language, through
// the translator as the main window passes it: translated captions, the same types behind them.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include "formoptions.h"
#include "imageformats.h"
#include "langchanger.h"
#include "langfile.h"
#include "qtreflection.h"
#include "savedialog.h"

namespace
{
using stillmark::i18n::LangFile;
using stillmark::i18n::TLangChanger;

QString text(std::string_view view)
{
    return QString::fromUtf8(view.data(), static_cast<qsizetype>(view.size()));
}

// Each parameter is both a language name and the stem of its .lng file. SetUp copies that file
// into a temporary folder of the test's own, and the translator and the expected captions are both
// read from the copy.
class TypeListTest : public ::testing::TestWithParam<const char *>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        const QString file = QString::fromLatin1(GetParam()) + QStringLiteral(".lng");
        const QString copy = m_folder.filePath(file);
        ASSERT_TRUE(QFile::copy(QStringLiteral(STILLMARK_BIN_DIR "/") + file, copy)) << GetParam();
        m_lang.SetLangFile(copy);
        const LangFile lng = LangFile::load(copy);
        // Both lists are filled in table order, so index i in either of them means row i of
        // formatTable(). The tests rely on this when they compare whole lists or single rows.
        for (const auto &format : stillmark::formatTable()) {
            const QString caption = text(format.caption);
            m_english << caption;
            m_expected << lng.value(QStringLiteral("LngCaptions"), caption).value_or(caption);
        }
        // At least one caption must differ from the English one. Without this check a language
        // file that translates nothing would make the later comparisons pass even if no
        // translation took place.
        if (QString::fromLatin1(GetParam()) != QStringLiteral("English")) {
            ASSERT_NE(m_expected, m_english) << "the file translates no file type";
        }
    }

    std::function<QString(const QString &)> translator()
    {
        // The lambda holds the fixture and asks m_lang at each call, so a later SetLangFile
        // changes the answers given to a dialog that already exists.
        return [this](const QString &message) { return m_lang.TranslateMessage(message); };
    }

    QTemporaryDir m_folder;
    TLangChanger m_lang;
    QStringList m_english;
    // The captions as the language file gives them, English where it has none.
    QStringList m_expected;
};

TEST_P(TypeListTest, TheOptionsDialogShowsTheTranslatedCaptionsAndStoresTheSameTypes)
{
    SnapshotOptions options;
    options.Extension = QStringLiteral("TIF");
    bool useSkin = false;
    TFormOptions dialog(options, useSkin, translator());
    m_lang.TranslateForm(stillmark::i18n::reflectWindow(&dialog));
    dialog.show();

    auto *types = dialog.findChild<QComboBox *>(QStringLiteral("ComboBox1"));
    QStringList shown;
    for (int row = 0; row < types->count(); ++row)
        shown << types->itemText(row);
    EXPECT_EQ(shown, m_expected);
    EXPECT_EQ(types->currentIndex(), 2) << "the stored extension still finds its type";

    const auto table = stillmark::formatTable();
    for (int row = 0; row < types->count(); ++row) {
        types->setCurrentIndex(row);
        // The handler is called directly for each row on the same dialog, and the results are read
        // from the caller's options object, which the dialog must therefore write back to.
        dialog.BtnOkClick();
        // mid(2) cuts the leading "*." off the pattern, so "*.bmp" is compared as "bmp".
        EXPECT_EQ(options.Extension, text(table[static_cast<std::size_t>(row)].pattern).mid(2)) << row;
        // The stored index counts from one: row 0 is stored as 1.
        EXPECT_EQ(options.ExtenInd, row + 1);
    }
}

TEST_P(TypeListTest, TheSaveDialogShowsTheTranslatedCaptionsWithTheirPatterns)
{
    SaveImageDialog dialog(translator());
    dialog.setInitialDir(m_folder.path());
    // Filter indexes count from one, so 6 means row 5, which is the type expected in "offered"
    // below.
    dialog.setFilterIndex(6);
    QStringList shown;
    QString offered;
    QStringList offeredPatterns;
    // execute() does not return until the dialog is closed, so the steps are queued beforehand and
    // run once its event loop turns.
    QTimer::singleShot(0, &dialog, [&] {
        shown = dialog.nameFilters();
        offered = dialog.selectedNameFilter();
        // The model's filters decide which files are listed, so this checks the effect of the
        // selected type and not only its caption.
        offeredPatterns = dialog.findChild<QFileSystemModel *>()->nameFilters();
        // A name without extension, the PNG type chosen from the translated list.
        dialog.selectNameFilter(shown.value(4));
        dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("frame"));
        // QFileDialog declares accept() protected. Calling it through QDialog is allowed and still
        // reaches the override, because the function is virtual.
        static_cast<QDialog &>(dialog).accept();
    });
    ASSERT_TRUE(dialog.execute());

    const auto table = stillmark::formatTable();
    ASSERT_EQ(shown.size(), static_cast<qsizetype>(table.size()));
    for (std::size_t row = 0; row < table.size(); ++row) {
        EXPECT_EQ(shown[static_cast<qsizetype>(row)],
            m_expected[static_cast<qsizetype>(row)] + QStringLiteral(" (") + text(table[row].pattern)
                + QLatin1Char(')'));
    }
    EXPECT_EQ(offered, shown.value(5));
    EXPECT_EQ(offeredPatterns, QStringList { QStringLiteral("*.bmp") });
    // The type picked at row 4 comes back as index 5, and the bare name "frame" has gained that
    // type's extension.
    EXPECT_EQ(dialog.filterIndex(), 5);
    EXPECT_EQ(dialog.fileName(), m_folder.filePath(QStringLiteral("frame.png")));

    // The dialog outlives a change of language: the next run shows the list in the new one.
    m_lang.SetLangFile(QString());
    // A single-shot timer fires once, so the second run of the same dialog needs its own.
    QTimer::singleShot(0, &dialog, [&] {
        shown = dialog.nameFilters();
        offered = dialog.selectedNameFilter();
        dialog.reject();
    });
    EXPECT_FALSE(dialog.execute());
    EXPECT_TRUE(shown.value(0).startsWith(m_english.value(0) + QStringLiteral(" ("))) << shown.value(0).toStdString();
    // Row 4 is the PNG type chosen in the first run, not row 5 that was offered at its start.
    EXPECT_TRUE(offered.startsWith(m_english.value(4) + QStringLiteral(" ("))) << "the remembered name's type";
}

INSTANTIATE_TEST_SUITE_P(Languages, TypeListTest, ::testing::Values("English", "German", "Russian", "Arabic"),
    [](const auto &info) { return std::string(info.param); });

} // namespace
