// The View menu's lists of the title's sound tracks, subtitle streams and angles, and the
// languages the engine prefers at each title's start: the ones chosen last, else the
// program's own.
#include <functional>

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QTimer>

#include "formstillmark.h"
#include "mediaengine.h"
#include "qtreflection.h"
#include "ui_formstillmark.h"

using stillmark::media::StreamEntry;
using stillmark::media::TitleStreams;

namespace
{
/// Marks the entries UpdateStreamMenus owns (not Subtitles1, the subtitles' "Off").
constexpr char StreamItemProperty[] = "stillmarkStreamItem";

/// The two-letter code of the program's language ("German" gives "de"); "en" for a language
/// Qt does not know by that name.
QString programLanguageCode(const QString &languageName)
{
    const auto language = qtLanguage(languageName);
    const QString code = language ? QLocale(*language).name().left(2) : QString();
    return code.size() == 2 ? code : QStringLiteral("en");
}

/// Each stream by its language's own name, else its code, else "Audio 2"; a name that two
/// streams share gets their numbers.
QStringList streamCaptions(const std::vector<StreamEntry> &entries, const std::function<QString(int)> &unnamed)
{
    QStringList captions;
    for (const StreamEntry &entry : entries) {
        captions << (entry.language.empty() ? unnamed(entry.number + 1)
                                            : QString::fromStdString(stillmark::media::LanguageName(entry.language)));
    }
    for (int i = 0; i < captions.size(); ++i) {
        if (captions.count(captions[i]) > 1) {
            const QString shared = captions[i];
            for (int j = 0; j < captions.size(); ++j) {
                if (captions[j] == shared)
                    captions[j] += QStringLiteral(" (%1)").arg(entries[size_t(j)].number + 1);
            }
        }
    }
    return captions;
}
}

void TForm_Stillmark::makeStreamMenus()
{
    const auto submenu = [this](const char *name) {
        auto *menu = new QMenu(this);
        menu->setObjectName(QLatin1String(name));
        stillmark::i18n::markRuntime(menu);
        m_ui->View1->insertMenu(m_ui->Subtitles1, menu);
        return menu;
    };
    m_ui->View1->insertSeparator(m_ui->Subtitles1);
    m_audioMenu = submenu("AudioStreams1");
    m_subtitlesMenu = submenu("SubtitleStreams1");
    m_angleMenu = submenu("Angles1");
    // The subtitle switch becomes the list's "Off": its own text from now on, kept by code.
    m_ui->View1->removeAction(m_ui->Subtitles1);
    stillmark::i18n::markRuntime(m_ui->Subtitles1);
    m_subtitlesMenu->addAction(m_ui->Subtitles1);
    m_subtitlesMenu->addSeparator();
    // One tick in each list. Subtitles may have none: the disc may show only what it forces.
    new QActionGroup(m_audioMenu);
    new QActionGroup(m_angleMenu);
    auto *subtitles = new QActionGroup(m_subtitlesMenu);
    subtitles->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    subtitles->addAction(m_ui->Subtitles1);

    connect(m_ui->Subtitles1, &QAction::triggered, this, [this] { UpdateStreamMenus(true); });
    // A title that starts shows in the poll; the menu looks again whenever it opens.
    connect(Timer1(), &QTimer::timeout, this, [this] { UpdateStreamMenus(); });
    connect(m_ui->View1, &QMenu::aboutToShow, this, [this] { UpdateStreamMenus(); });
    applyStreamLanguages();
}

void TForm_Stillmark::applyStreamLanguages()
{
    const QString program = programLanguageCode(Settings.Language);
    stillmark::media::LanguagePreferences wanted;
    wanted.disc = program.toStdString();
    wanted.audio = (Settings.AudioLanguage.isEmpty() ? program : Settings.AudioLanguage).toStdString();
    // Subtitles are shown in a language only once the user has chosen one.
    wanted.subtitle = Settings.SubtitleLanguage.toStdString();
    m_player->setLanguagePreferences(wanted);
}

void TForm_Stillmark::UpdateStreamMenus(bool always)
{
    if (!m_audioMenu)
        return;
    const TitleStreams streams = m_player->titleStreams();
    if (!always && streams == m_listedStreams && Settings.Subtitles == m_listedSubtitlesShown)
        return;
    m_listedStreams = streams;
    m_listedSubtitlesShown = Settings.Subtitles;

    m_audioMenu->setTitle(TranslateMessage(QStringLiteral("Audio")));
    m_subtitlesMenu->setTitle(TranslateMessage(QStringLiteral("Subtitles")));
    m_angleMenu->setTitle(TranslateMessage(QStringLiteral("Angle")));
    m_ui->Subtitles1->setText(TranslateMessage(QStringLiteral("Off")));
    m_ui->Subtitles1->setChecked(!Settings.Subtitles);

    for (QMenu *menu : { m_audioMenu, m_subtitlesMenu, m_angleMenu }) {
        for (QAction *item : menu->actions()) {
            if (item->property(StreamItemProperty).toBool()) {
                menu->removeAction(item);
                // Later: this may run from one of these items' own handlers.
                item->deleteLater();
            }
        }
    }
    const auto add = [](QMenu *menu, const QString &caption, bool checked) {
        auto *item = new QAction(caption, menu);
        item->setProperty(StreamItemProperty, true);
        stillmark::i18n::markRuntime(item);
        item->setCheckable(true);
        menu->findChild<QActionGroup *>(QString(), Qt::FindDirectChildrenOnly)->addAction(item);
        item->setChecked(checked);
        menu->addAction(item);
        return item;
    };

    // The engine takes a choice a moment later; the list shows it at once.
    const QStringList audio = streamCaptions(
        streams.audio, [this](int number) { return TranslateMessage(QStringLiteral("Audio %1")).arg(number); });
    for (size_t i = 0; i < streams.audio.size(); ++i) {
        const StreamEntry entry = streams.audio[i];
        QAction *item = add(m_audioMenu, audio[int(i)], entry.number == streams.audioStream);
        connect(item, &QAction::triggered, this, [this, entry] {
            if (entry.number != m_listedStreams.audioStream && m_player->selectAudioStream(entry.number))
                m_listedStreams.audioStream = entry.number;
            if (!entry.language.empty()) {
                Settings.AudioLanguage = QString::fromStdString(entry.language);
                applyStreamLanguages();
                saveSettings();
            }
        });
    }
    m_audioMenu->setEnabled(!streams.audio.empty());

    const QStringList subtitles = streamCaptions(
        streams.subtitles, [this](int number) { return TranslateMessage(QStringLiteral("Subtitle %1")).arg(number); });
    for (size_t i = 0; i < streams.subtitles.size(); ++i) {
        const StreamEntry entry = streams.subtitles[i];
        QAction *item
            = add(m_subtitlesMenu, subtitles[int(i)], Settings.Subtitles && entry.number == streams.subtitleStream);
        connect(item, &QAction::triggered, this, [this, entry, item] {
            if (m_player->selectSubtitleStream(entry.number))
                m_listedStreams.subtitleStream = entry.number;
            if (!entry.language.empty())
                Settings.SubtitleLanguage = QString::fromStdString(entry.language);
            // Choosing a stream is choosing subtitles: the switch and its stored value follow.
            Settings.Subtitles = true;
            m_listedSubtitlesShown = true;
            applyViewSwitches();
            applyStreamLanguages();
            saveSettings();
            // A click on the ticked stream would take its tick away.
            item->setChecked(true);
        });
    }

    for (int angle = 1; angle <= streams.angleCount; ++angle) {
        QAction *item
            = add(m_angleMenu, TranslateMessage(QStringLiteral("Angle %1")).arg(angle), angle == streams.angle);
        connect(item, &QAction::triggered, this, [this, angle] {
            if (angle != m_listedStreams.angle && m_player->selectAngle(angle))
                m_listedStreams.angle = angle;
        });
    }
    m_angleMenu->setEnabled(streams.title >= 1);
}
