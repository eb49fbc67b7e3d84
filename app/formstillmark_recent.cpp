// The disc menu's list of discs played last, and for the picture just captured the name the
// save dialog proposes before the user has chosen one and the source its file records.
#include <exception>
#include <optional>

#include <QAction>
#include <QFontMetrics>
#include <QMenu>

#include "capture.h"
#include "formstillmark.h"
#include "mediaengine.h"
#include "qtreflection.h"
#include "recentdiscs.h"
#include "snapshotsaver.h"

using stillmark::app::isMissingDisc;

namespace
{
/// Marks the disc menu's items that BuildRecentDiscItems owns.
constexpr char RecentItemProperty[] = "stillmarkRecentDisc";
/// Wider paths are shortened in the middle: the menu must stay on the screen.
constexpr int MaxCaptionCharacters = 70;

QString menuCaption(int number, const QString &path, const QFontMetrics &metrics)
{
    QString shown = metrics.elidedText(path, Qt::ElideMiddle, metrics.averageCharWidth() * MaxCaptionCharacters);
    shown.replace(QLatin1Char('&'), QLatin1String("&&"));
    // The mark keeps a leading "/" at the path's left end in a right-to-left menu.
    return QLatin1Char('&') + QString::number(number) + QLatin1Char(' ') + QChar(0x200E) + shown;
}

QString labelText(const std::string &bytes)
{
    // libdvdread may hand over a UDF name in Latin-1 rather than UTF-8.
    const QString utf8 = QString::fromUtf8(bytes);
    return utf8.contains(QChar::ReplacementCharacter) ? QString::fromLatin1(bytes) : utf8;
}
}

void TForm_Stillmark::connectRecentDiscsAndNames()
{
    // Rebuilt at every opening: a disc may have gone or come back, the language changed.
    connect(m_popupMenuDisc, &QMenu::aboutToShow, this, &TForm_Stillmark::BuildRecentDiscItems);
    m_popupMenuDisc->setToolTipsVisible(true);
    m_saver->setNameProposal([this](bool picked) { return proposedSnapshotName(picked); });
    m_saver->setSourceOf([this](bool picked) { return snapshotSource(picked); });
    BuildRecentDiscItems();
}

void TForm_Stillmark::BuildRecentDiscItems()
{
    QMenu *menu = m_popupMenuDisc;
    for (QAction *item : menu->actions()) {
        if (item->property(RecentItemProperty).toBool()) {
            menu->removeAction(item);
            // Later: this may run from one of these items' own handlers.
            item->deleteLater();
        }
    }
    if (Settings.RecentDiscs.isEmpty())
        return;

    // Before "Open ...", wherever the rest of the menu puts it; at the end without it.
    QAction *before = m_openDiscItem;
    const auto add = [&](QAction *item) {
        item->setProperty(RecentItemProperty, true);
        stillmark::i18n::markRuntime(item);
        menu->insertAction(before, item);
        return item;
    };
    const auto separator = [&] {
        auto *line = new QAction(menu);
        line->setSeparator(true);
        add(line);
    };

    separator();
    bool anyMissing = false;
    const QFontMetrics metrics(menu->font());
    for (int i = 0; i < Settings.RecentDiscs.size(); ++i) {
        const QString &path = Settings.RecentDiscs.at(i);
        auto *item = add(new QAction(menuCaption(i + 1, path, metrics), menu));
        item->setObjectName(QStringLiteral("RecentDisc%1").arg(i + 1));
        item->setData(path);
        item->setToolTip(path);
        const bool missing = isMissingDisc(path);
        anyMissing = anyMissing || missing;
        item->setEnabled(!missing);
        connect(item, &QAction::triggered, this, [this, item] { RecentDiscClick(item); });
    }
    separator();
    // An entry of its own, right below the greyed ones, rather than a right-click on them: it
    // is seen at once, works from the keyboard, and a greyed item takes no clicks anyway.
    QAction *removeMissing = add(new QAction(TranslateMessage(QStringLiteral("Remove missing entries")), menu));
    removeMissing->setObjectName(QStringLiteral("RemoveMissingDiscs1"));
    removeMissing->setEnabled(anyMissing);
    connect(removeMissing, &QAction::triggered, this, &TForm_Stillmark::RemoveMissingDiscsClick);
    QAction *clear = add(new QAction(TranslateMessage(QStringLiteral("Clear list")), menu));
    clear->setObjectName(QStringLiteral("ClearRecentDiscs1"));
    connect(clear, &QAction::triggered, this, &TForm_Stillmark::ClearRecentDiscsClick);
    separator();
}

void TForm_Stillmark::RecentDiscClick(QAction *item)
{
    OpenDisc(item->data().toString());
}

void TForm_Stillmark::RemoveMissingDiscsClick()
{
    Settings.RecentDiscs.removeIf(isMissingDisc);
    BuildRecentDiscItems();
    saveSettings();
}

void TForm_Stillmark::ClearRecentDiscsClick()
{
    Settings.RecentDiscs.clear();
    BuildRecentDiscItems();
    saveSettings();
}

void TForm_Stillmark::rememberPlayedDisc()
{
    // Only a disc that opened: a mistyped path or an empty drive is nothing to come back to.
    if (DiscPath.isEmpty() || !m_player->discOpened())
        return;
    const QStringList list = stillmark::app::recentDiscsAfterPlaying(Settings.RecentDiscs, DiscPath);
    if (list == Settings.RecentDiscs)
        return;
    Settings.RecentDiscs = list;
    BuildRecentDiscItems();
    // Quietly: the user asked to play, not to save, and the close reports a store that
    // cannot be written.
    try {
        m_store.save(Settings);
    } catch (const std::exception &) { }
}

namespace
{
// Where the picture just captured lies: the frame the search picked, on which it left the
// player standing, or the one grabbed last.
std::optional<Snapshot::DiscPlace> capturedPlace(const PlaybackController &player, bool picked)
{
    const auto info = player.discInfo();
    if (!info)
        return std::nullopt;
    Snapshot::DiscPlace place;
    place.volumeLabel = labelText(info->volumeLabel);
    if (picked) {
        const auto shown = player.shownFrame();
        if (!shown)
            return std::nullopt;
        place.title = shown->title;
        place.frameIndex = shown->frameIndex;
        place.framesPerSecond = shown->framesPerSecond;
    } else {
        const PlaybackController::FramePlace grabbed = player.lastGrabPlace();
        if (grabbed.frameIndex < 0)
            return std::nullopt;
        place.title = grabbed.title;
        place.frameIndex = grabbed.frameIndex;
        place.framesPerSecond = grabbed.framesPerSecond;
    }
    if (place.title >= 1 && size_t(place.title) <= info->titles.size()) {
        const stillmark::media::TitleInfo &title = info->titles[size_t(place.title - 1)];
        place.chapter = title.chapterAt(place.frameIndex);
        place.displayAspect = title.displayAspect == stillmark::media::DisplayAspect::SixteenByNine
            ? QStringLiteral("16:9")
            : QStringLiteral("4:3");
    }
    return place;
}
}

QString TForm_Stillmark::proposedSnapshotName(bool picked) const
{
    const std::optional<Snapshot::DiscPlace> place = capturedPlace(*m_player, picked);
    return place ? Snapshot::discPlaceName(*place) : QString();
}

std::optional<stillmark::StillSource> TForm_Stillmark::snapshotSource(bool picked) const
{
    const std::optional<Snapshot::DiscPlace> place = capturedPlace(*m_player, picked);
    if (!place)
        return std::nullopt;
    return Snapshot::stillSource(*place, QStringLiteral("Stillmark ") + VersionText, m_player->deinterlace());
}
