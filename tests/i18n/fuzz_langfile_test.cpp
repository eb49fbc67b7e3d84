/*
 * Runs the language file target in an ordinary test binary, without libFuzzer. InputMaker turns a
 * fixed seed into a long series of inputs, and a second test adds a few very large ones built by
 * hand. Nothing is asserted here: a failure shows as a crash, an abort in the target or a run that
 * does not end.
 */
#include "fuzz_langfile.h"

#include <random>
#include <vector>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include "langfile.h"

namespace
{

using stillmark::i18n::encodeUtf16Le;

// Cuts off the first two bytes of the encoded text, so that pieces can be joined without a mark in
// the middle.
QByteArray units(const QString &text)
{
    return encodeUtf16Le(text).mid(2);
}

// Writes one code unit, low byte first: 0x2028 becomes 0x28 0x20. Unlike a text it may be half a
// surrogate pair.
QByteArray unit(char16_t u)
{
    return QByteArray(1, char(u & 0xFF)) + char(u >> 8);
}

void feed(const QByteArray &bytes)
{
    fuzzLanguageFile(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
}

/// Deterministic inputs built from valid files and the characters the format cares about.
class InputMaker
{
public:
    explicit InputMaker(unsigned seed)
        : m_rng(seed)
    {
        for (const char *seedText :
            { "[LngCaptions]\r\nPlay=Wiedergabe\r\n&Help=&Hilfe\r\n#Play=x\r\n"
              "[LngControls]\r\nFont.Size=12\r\nLabel3.Font.Color=255\r\nComboBoxSpeed.Items=a, b,,c,\r\n"
              "[Translations]\r\nFormAbout.Caption=Info\r\nFormAbout.Label3.Ratio=1.5\r\n"
              "FormAbout.Label3.Name=1bad\r\n[Messages]\r\nPlay=Spiel{\\n}en\r\n",
                "[Help]\r\nLine\r\n{ENTER}\r\n[help]\r\nx=y\r\n",
                "; comment\r\n[ A ]\r\n=\r\n==\r\n[]\r\n[LngCaptions]\r\nLabel3=Label4\r\n" }) {
            m_seeds.push_back(encodeUtf16Le(QString::fromUtf8(seedText)));
        }
        for (const char *token :
            { "[", "]", "=", "\r\n", "\r", "\n", "{\\n}", "#", ";", ".", " ", "\t", "&", "LngCaptions", "LngControls",
                "Translations", "Messages", "Label3", "Font", "Size", "Caption", "Items", "FormAbout", "Play" }) {
            m_tokens.push_back(units(QString::fromUtf8(token)));
        }
        // Both surrogate halves alone, the byte order mark and its swapped form, a null, and two
        // Unicode line breaks that are neither CR nor LF.
        for (char16_t special : { char16_t(0xD800), char16_t(0xDC00), char16_t(0xFFFE), char16_t(0xFEFF), char16_t(0),
                 char16_t(0x85), char16_t(0x2028) }) {
            m_tokens.push_back(unit(special));
        }
    }

    // Picks one of three kinds with equal chance: up to 599 random bytes, a damaged seed, or up to
    // 79 tokens in a row, about half of these with a byte order mark in front.
    QByteArray next()
    {
        switch (pick(3)) {
        case 0:
            return randomBytes(pick(600));
        case 1:
            return mutate(m_seeds[pick(int(m_seeds.size()))]);
        default: {
            QByteArray soup = pick(2) ? QByteArray("\xFF\xFE", 2) : QByteArray();
            for (int n = pick(80); n > 0; --n)
                soup += m_tokens[pick(int(m_tokens.size()))];
            return soup;
        }
        }
    }

private:
    // Gives 0 to n - 1, and 0 when n is not positive, so the distribution never gets an empty
    // range.
    int pick(int n) { return n <= 0 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(m_rng); }

    QByteArray randomBytes(int size)
    {
        QByteArray bytes(size, Qt::Uninitialized);
        for (char &b : bytes)
            b = char(pick(256));
        return bytes;
    }

    // Makes one to eight edits on its own copy, so the seeds stay as they are for later inputs.
    QByteArray mutate(QByteArray bytes)
    {
        for (int n = 1 + pick(8); n > 0; --n) {
            // May equal the size, so that insertions can also happen at the end. Overwriting takes
            // the remainder instead: position 10 of 10 bytes becomes 0.
            const int at = pick(int(bytes.size()) + 1);
            switch (pick(5)) {
            case 0:
                if (!bytes.isEmpty())
                    bytes[at % bytes.size()] = char(pick(256));
                break;
            case 1:
                bytes.insert(at, m_tokens[pick(int(m_tokens.size()))]);
                break;
            case 2:
                bytes.remove(at, pick(16));
                break;
            case 3:
                // Repeats a piece of the input itself, which can double keys and section headers.
                bytes.insert(at, bytes.mid(pick(int(bytes.size()) + 1), pick(64)));
                break;
            default:
                // An odd length leaves half a code unit at the end.
                bytes.truncate(std::max<qsizetype>(0, at | 1));
                break;
            }
        }
        return bytes;
    }

    std::mt19937 m_rng;
    std::vector<QByteArray> m_seeds;
    std::vector<QByteArray> m_tokens;
};

TEST(LanguageFileFuzz, SurvivesRandomAndMutatedInputs)
{
    // With a fixed seed a failing input comes up again at the same step on the next run with the
    // same standard library.
    InputMaker maker(20240601u);
    for (int i = 0; i < 20000; ++i)
        feed(maker.next());
}

TEST(LanguageFileFuzz, SurvivesHugeLinesAndManySections)
{
    QByteArray line = units(QStringLiteral("[Translations]\r\nFormAbout.Caption="));
    line += units(QString(512 * 1024, u'x'));
    feed(line);

    // A path of 100,001 names, which would exhaust the stack if each name cost a nested call.
    QByteArray dots = units(QStringLiteral("[LngControls]\r\n"));
    for (int i = 0; i < 100000; ++i)
        dots += units(QStringLiteral("Font."));
    dots += units(QStringLiteral("Size=3"));
    feed(dots);

    // 80,000 section headers. The first of each pair repeats after 997 rounds, and the second
    // differs from some of those only in case, as S5 and s5 do.
    QByteArray sections;
    for (int i = 0; i < 40000; ++i)
        sections += units(QStringLiteral("[S%1]\r\nk=v\r\n[s%2]\r\n").arg(i % 997).arg(i));
    feed(sections);

    // Two unpaired high surrogates after each equals sign. The single byte added at the end makes
    // the length odd: 600,001 bytes.
    QByteArray surrogates;
    for (int i = 0; i < 300000; ++i)
        surrogates += unit(i % 3 ? char16_t(0xD800) : char16_t('='));
    surrogates += 'x';
    feed(surrogates);
}

} // namespace
