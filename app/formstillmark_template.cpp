// The main window's part of the language template export: which windows go into the template,
// in which order, and how each dialog is made for it.
#include "editor.h"
#include "formfindframe.h"
#include "formhelp.h"
#include "formoptions.h"
#include "formrecom.h"
#include "formstillmark.h"
#include "framesearchplayer.h"
#include "playback/formsetposition.h"
#include "qtreflection.h"

namespace
{
// The Find Frame dialog is made only to be read: nothing may play.
class IdlePlayer : public FrameSearchPlayer
{
public:
    bool stepFrame(int) override { return false; }
    bool stepInProgress() const override { return false; }
    SearchFrame captureFrame() override { return {}; }
    void setFrameShownHandler(std::function<void()>) override { }
};

using stillmark::i18n::reflectWindow;
using Save = std::function<void(const stillmark::i18n::ReflectedObjectPtr &)>;
}

void TForm_Stillmark::ButtonLangClick()
{
    ExportLanguageTemplate(languageFolder() + QStringLiteral("Native.lng"));
}

void TForm_Stillmark::ExportLanguageTemplate(const QString &path)
{
    LangChanger1.SetTemplateFile(path);
    stillmark::i18n::ExportTemplate(LangChanger1, reflectWindow(this), TemplateDialogs());
}

std::vector<stillmark::i18n::TemplateDialog> TForm_Stillmark::TemplateDialogs()
{
    // Each dialog is owned by this window, as when it opens, but neither translated nor shown.
    // Those that edit settings get copies: making one for the template must change nothing.
    const stillmark::editing::Translate translate = [this](const QString &text) { return TranslateMessage(text); };
    return {
        [this, translate](const Save &save) {
            QString failure;
            if (auto dialog = stillmark::editing::makeDialog(translate, this, failure))
                save(reflectWindow(dialog.get()));
            else
                qWarning("The Editing dialog is left out of the template: %s", qPrintable(failure));
        },
        [this, translate](const Save &save) {
            SnapshotOptions options = Settings;
            bool useSkin = Settings.UseSkin;
            TFormOptions dialog(options, useSkin, translate, this);
            save(reflectWindow(&dialog));
        },
        [this](const Save &save) {
            TFormSetPosition dialog(this);
            save(reflectWindow(&dialog));
        },
        [this](const Save &save) {
            TFormRecom dialog(Links, false, this);
            save(reflectWindow(&dialog));
        },
        [this](const Save &save) {
            FindFrameSettings settings = Settings;
            bool searchForward = SearchForward;
            IdlePlayer player;
            TFormFindFrame dialog(settings, searchForward, player, this);
            save(reflectWindow(&dialog));
        },
        [this](const Save &save) {
            TFormHelp dialog(Settings.Language, Links, this);
            save(reflectWindow(&dialog));
        },
    };
}

void TForm_Stillmark::ShowDesignedTexts()
{
    m_designedTexts.restore(*reflectWindow(this));
}
