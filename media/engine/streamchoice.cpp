// The reader's sound tracks, subtitle streams and angles: what the disc offers in the title
// being read, what the disc chose, what the user chose instead, and what therefore plays.
// Everything libdvdnav returns here comes from the disc and is range-checked.

#include "navigator.h"

#include <algorithm>

#include <dvdnav/dvdnav.h>

#include "../medialog.h"

namespace stillmark::media::engine
{

namespace
{

/// The two letters of a disc's language code in lower case; empty for anything else.
std::string languageOf(uint16_t code)
{
    std::string text { char(code >> 8), char(code & 0xff) };
    for (char &c : text) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return isLanguageCode(text) ? text : std::string();
}

std::optional<int> onDisc(const std::vector<StreamEntry> &entries, const std::vector<int> &physical, int number)
{
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].number == number)
            return physical[i];
    }
    return std::nullopt;
}

} // namespace

void Navigator::readStreamTable()
{
    const bool inTitle = m_title >= 1 && dvdnav_is_domain_vts(m_nav) == 1;
    // After the title's program has ended libdvdnav is in no title at all, while the screen
    // still shows the title: its table stands until another title or a menu comes.
    if (!inTitle) {
        if (!m_navStopped)
            m_streamTable = {};
        return;
    }
    StreamTable table;
    table.title = m_title;
    // libdvdnav's "logical stream" calls take the title's stream number and answer with the
    // stream's number in the data, or -1 when the title lacks it.
    for (int number = 0; number < AudioStreams; ++number) {
        const int physical = dvdnav_get_audio_logical_stream(m_nav, uint8_t(number));
        if (physical >= 0 && physical < AudioStreams) {
            table.audio.push_back({ number, languageOf(dvdnav_audio_stream_to_lang(m_nav, uint8_t(number))) });
            table.audioData.push_back(physical);
        }
    }
    for (int number = 0; number < SubpictureStreams; ++number) {
        const int physical = dvdnav_get_spu_logical_stream(m_nav, uint8_t(number));
        if (physical >= 0 && physical < SubpictureStreams) {
            table.subtitles.push_back({ number, languageOf(dvdnav_spu_stream_to_lang(m_nav, uint8_t(number))) });
            table.subtitleData.push_back(physical);
        }
    }
    int32_t angle = 1;
    int32_t angles = 1;
    if (dvdnav_get_angle_info(m_nav, &angle, &angles) == DVDNAV_STATUS_OK && angles >= 1 && angles <= MaxAngles) {
        table.angleCount = angles;
        table.angle = angle >= 1 && angle <= angles ? angle : 1;
    }
    m_streamTable = std::move(table);
}

std::optional<int> Navigator::audioOnDisc(int number) const
{
    return onDisc(m_streamTable.audio, m_streamTable.audioData, number);
}

std::optional<int> Navigator::subtitleOnDisc(int number) const
{
    return onDisc(m_streamTable.subtitles, m_streamTable.subtitleData, number);
}

void Navigator::applyStreams()
{
    readStreamTable();
    TitleStreams streams;
    streams.title = m_streamTable.title;
    streams.audio = m_streamTable.audio;
    streams.subtitles = m_streamTable.subtitles;
    streams.angleCount = m_streamTable.angleCount;
    streams.angle = m_chosenAngle && *m_chosenAngle <= m_streamTable.angleCount ? *m_chosenAngle : m_streamTable.angle;

    const auto chosenAudio = m_chosenAudio ? audioOnDisc(*m_chosenAudio) : std::nullopt;
    m_audioStream = chosenAudio.value_or(m_discAudio);
    for (size_t i = 0; i < streams.audio.size() && streams.audioStream < 0; ++i) {
        if (chosenAudio ? streams.audio[i].number == *m_chosenAudio : m_streamTable.audioData[i] == m_audioStream)
            streams.audioStream = streams.audio[i].number;
    }

    // Bit 7 of the disc's choice: its subtitles are off, only the ones it forces show. A
    // stream the user chose shows whole.
    int spu = m_discSpu < 0 ? -1 : (m_discSpu & 0x1f);
    bool forcedOnly = m_discSpu >= 0 && (m_discSpu & 0x80);
    const auto chosenSubtitle = m_chosenSubtitle ? subtitleOnDisc(*m_chosenSubtitle) : std::nullopt;
    if (chosenSubtitle) {
        spu = *chosenSubtitle;
        forcedOnly = false;
    }
    for (size_t i = 0; i < streams.subtitles.size() && streams.subtitleStream < 0 && !forcedOnly; ++i) {
        if (chosenSubtitle ? streams.subtitles[i].number == *m_chosenSubtitle : m_streamTable.subtitleData[i] == spu)
            streams.subtitleStream = streams.subtitles[i].number;
    }

    bool overlayChanged = false;
    {
        std::lock_guard lock(s.mutex);
        if (s.spuStream != spu || s.spuForcedOnly != forcedOnly) {
            s.spuStream = spu;
            s.spuForcedOnly = forcedOnly;
            ++s.overlaySerial;
            overlayChanged = true;
        }
        s.streams = std::move(streams);
    }
    if (overlayChanged)
        s.changed.notify_all();
}

void Navigator::startTitleStreams()
{
    m_chosenAudio.reset();
    m_chosenSubtitle.reset();
    m_chosenAngle.reset();
    LanguagePreferences wanted;
    {
        std::lock_guard lock(s.mutex);
        wanted = s.languages;
    }
    // The title's program has set the disc's subtitle choice by now; waiting for the event
    // would publish the title's streams with none chosen first.
    m_discSpu = dvdnav_get_active_spu_stream(m_nav);
    readStreamTable();
    const auto inLanguage = [](const std::vector<StreamEntry> &entries, const std::string &language) {
        const auto found = std::find_if(entries.begin(), entries.end(),
            [&](const StreamEntry &entry) { return isLanguageCode(language) && entry.language == language; });
        return found != entries.end() ? std::optional<int>(found->number) : std::nullopt;
    };
    m_chosenAudio = inLanguage(m_streamTable.audio, wanted.audio);
    m_chosenSubtitle = inLanguage(m_streamTable.subtitles, wanted.subtitle);
    applyStreams();
}

void Navigator::chooseStream(const Command &command)
{
    // The choice was made for the title the facade saw; the table holds it until another
    // title or a menu comes, even after the title's program has ended.
    switch (command.kind) {
    case Command::Kind::ChooseAudio:
        if (audioOnDisc(command.stream))
            m_chosenAudio = command.stream;
        break;
    case Command::Kind::ChooseSubtitle:
        if (subtitleOnDisc(command.stream))
            m_chosenSubtitle = command.stream;
        break;
    case Command::Kind::ChooseAngle:
        if (m_streamTable.title >= 1 && command.stream >= 1 && command.stream <= m_streamTable.angleCount) {
            m_chosenAngle = command.stream;
            applyAngle();
        }
        break;
    default:
        return;
    }
    applyStreams();
}

void Navigator::applyAngle()
{
    int32_t angle = 1;
    int32_t angles = 1;
    // Outside the title (its program ended) libdvdnav takes no angle; the jump that shows
    // the choice enters the title first and comes here again.
    if (!m_chosenAngle || m_title < 1 || dvdnav_is_domain_vts(m_nav) != 1
        || dvdnav_get_angle_info(m_nav, &angle, &angles) != DVDNAV_STATUS_OK || angle == *m_chosenAngle)
        return;
    // libdvdnav enters the angle's cells when it next enters their block: the jump that
    // follows every choice.
    if (dvdnav_angle_change(m_nav, *m_chosenAngle) != DVDNAV_STATUS_OK)
        mediaLog(LogLevel::Info, std::string("angle refused: ") + dvdnav_err_to_string(m_nav));
}

void Navigator::resetSpuAssemblers()
{
    for (SpuAssembler &assembler : m_spuAssemblers)
        assembler.reset();
}

} // namespace stillmark::media::engine
