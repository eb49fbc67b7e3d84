// Translating the main window with generated language files of about 0.1, 1 and 8 MiB, and
// starting the program with them. The s_per_MiB column stays flat while the time grows with the
// file's size alone. Run: QT_QPA_PLATFORM=offscreen bin/translate_bench
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include "formstillmark.h"
#include "langfile.h"
#include "qtreflection.h"

namespace
{
constexpr qint64 kKiB = 1024;
constexpr double kMiB = 1024.0 * 1024.0;

// A file shaped like a shipped one, grown with entries of every section: caption keys that
// match nothing, path entries for real and missing components, entries for another window and
// messages. The real entries come first so every size translates the window the same way.
QString languageText(const QStringList &components, qint64 bytes)
{
    QString captions = QStringLiteral("[LngCaptions]\r\nPlay=Wiedergabe\r\nDisc=Disc\r\nStop=Stopp\r\n"
                                      "Control=Steuerung\r\nHelp=Hilfe\r\nLanguage=Sprache\r\n");
    QString controls = QStringLiteral("[LngControls]\r\nBiDiMode=bdLeftToRight\r\n");
    QString translations = QStringLiteral("[Translations]\r\n");
    QString messages = QStringLiteral("[Messages]\r\nOpen ...=Öffnen ...\r\n");
    // UTF-16: two bytes a character.
    const qint64 wanted = bytes / 2;
    for (qint64 i = 0; captions.size() + controls.size() + translations.size() + messages.size() < wanted; ++i) {
        const QString n = QString::number(i);
        const QString &component = components[int(i % components.size())];
        captions += QStringLiteral("Caption text number %1=Übersetzter Text Nummer %1\r\n").arg(n);
        controls += QStringLiteral("%1.Hint=Hinweis %2\r\nMissing%2.Caption=Fehlt\r\n").arg(component, n);
        translations += QStringLiteral("Form_Stillmark.%1.Hint=Hinweis %2\r\nFormAbout.Label%2.Caption=Etwas\r\n")
                            .arg(component, n);
        messages += QStringLiteral("Message number %1=Meldung Nummer %1\r\n").arg(n);
    }
    return captions + controls + translations + messages;
}

struct Fixture
{
    QTemporaryDir dir;
    qint64 fileBytes = 0;

    SettingsStore store() const
    {
        return SettingsStore(dir.filePath("user.conf"), dir.filePath("machine.conf"), dir.filePath("Pictures"));
    }

    // Writes Bench.lng of about the size and makes it the language of the next window.
    explicit Fixture(qint64 bytes)
    {
        QStringList components;
        {
            TForm_Stillmark window(store());
            for (const auto &component : stillmark::i18n::reflectWindow(&window)->components())
                components.append(component->name());
        }
        QFile file(dir.filePath("Bench.lng"));
        file.open(QIODevice::WriteOnly);
        fileBytes = file.write(stillmark::i18n::encodeUtf16Le(languageText(components, bytes)));
        file.close();
        QSettings user(dir.filePath("user.conf"), QSettings::IniFormat);
        user.setValue("Options/Language", "Bench");
        user.setValue("Options/FirstStart", "0");
        user.sync();
        TForm_Stillmark::setLanguageFolder(dir.path() + '/');
    }
    ~Fixture() { TForm_Stillmark::setLanguageFolder(QString()); }

    void report(benchmark::State &state) const
    {
        const double mib = double(fileBytes) / kMiB;
        state.counters["MiB"] = mib;
        state.counters["s_per_MiB"]
            = benchmark::Counter(mib, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    }
};

void TranslateMainWindow(benchmark::State &state)
{
    Fixture fixture(state.range(0) * kKiB);
    TForm_Stillmark window(fixture.store());
    const stillmark::i18n::ReflectedObjectPtr reflected = stillmark::i18n::reflectWindow(&window);
    for (auto _ : state)
        window.LangChanger1.TranslateForm(reflected);
    fixture.report(state);
}

void StartUp(benchmark::State &state)
{
    Fixture fixture(state.range(0) * kKiB);
    for (auto _ : state) {
        TForm_Stillmark window(fixture.store());
        benchmark::DoNotOptimize(window.windowTitle());
    }
    fixture.report(state);
}

BENCHMARK(TranslateMainWindow)->Arg(100)->Arg(1024)->Arg(8192)->Unit(benchmark::kMillisecond);
BENCHMARK(StartUp)->Arg(100)->Arg(1024)->Arg(8192)->Unit(benchmark::kMillisecond);
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
