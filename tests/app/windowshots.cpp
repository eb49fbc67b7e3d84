// Writes a screenshot of every window of the program in each shipped language into the folder
// given as the first argument, the disc folder as the second, so that clipped or colliding texts
// can be seen; a third argument "skin" shows the program's own look. Run it under a real X server:
//   xvfb-run -a -s "-screen 0 1400x900x24" build/release/bin/stillmark_window_shots shots build/release/testdiscs

#include <cstdio>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QMenu>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include "formabout.h"
#include "formfindframe.h"
#include "formhelp.h"
#include "formoptions.h"
#include "formrecom.h"
#include "formstillmark.h"
#include "playback/discopendialog.h"
#include "playback/formsetposition.h"
#include "savedialog.h"
#include "ui_formfindframe.h"
#include "ui_formstillmark.h"
#include "windowtesting.h"

namespace
{
// Spends 150 ms in the event loop before the grab, so that layouts and repaints queued by the
// caller's last change are finished. A failed write is printed and returned as false but stops
// nothing, so one bad picture does not cost the others.
bool save(QWidget &widget, const QDir &folder, const QString &name)
{
    pumpFor(150);
    const bool saved = widget.grab().save(folder.filePath(name + QStringLiteral(".png")), "PNG");
    std::printf("%s %s\n", saved ? "wrote" : "FAILED", qPrintable(folder.filePath(name + QStringLiteral(".png"))));
    return saved;
}

// Uses show(), not exec(), so control comes back here and no answer to a blocking dialog is
// needed. prepareDialog has to run before the dialog becomes visible, or the picture could show it
// unprepared.
bool shoot(TForm_Stillmark &window, QWidget &dialog, const QDir &folder, const QString &name)
{
    window.prepareDialog(&dialog);
    dialog.show();
    const bool ok = save(dialog, folder, name);
    dialog.hide();
    return ok;
}
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    const QDir folder(args.value(1, QStringLiteral(".")));
    const QString discs = args.value(2);
    // A third argument "skin" takes every picture with the program's own look.
    const bool skin = args.value(3) == QLatin1String("skin");
    QDir().mkpath(folder.path());
    // Turns false at the first failure and stays false. Below, the call stands to the left of &&
    // each time: written as "ok && save(...)", a single failure would skip every later picture.
    bool ok = true;
    for (const QString language : { "English", "German", "Russian", "Arabic" }) {
        // Each language starts from an empty settings folder of its own. Declared before the
        // window, it is removed only after the window is destroyed.
        QTemporaryDir home;
        {
            // The inner block matters: QSettings writes its pending values when it is destroyed,
            // and that has to happen before the window is built on the same user.conf.
            QSettings settings(home.filePath("user.conf"), QSettings::IniFormat);
            settings.setValue("Options/Language", language);
            settings.setValue("Options/FirstStart", 0);
            settings.setValue("Options/UseSkin", skin ? 1 : 0);
        }
        TForm_Stillmark window(
            SettingsStore(home.filePath("user.conf"), home.filePath("machine.conf"), home.filePath("Pictures")));
        window.show();
        pumpFor(400);
        if (!discs.isEmpty()) {
            window.OpenDisc(discs + QStringLiteral("/pal"));
            // The result is not checked: if no frame arrives within three seconds, the pictures
            // are taken all the same.
            waitUntil([&] { return !window.ui()->ImageEnView1->videoFrame().isNull(); }, 3000);
            pumpFor(300);
            // Opening a disc starts playback, so this click pauses it and the later pictures are
            // taken on a standing frame.
            window.ButtonPlayPauseClick();
        }
        const QString tag = language.toLower() + (skin ? QStringLiteral("_skin") : QString());
        ok = save(window, folder, "main_" + tag) && ok;
        window.ui()->ComboBoxSpeed->showPopup();
        // An open combo box list is a top-level window of its own and would be missing from a grab
        // of the main window, so the list's window is grabbed instead.
        ok = save(*window.ui()->ComboBoxSpeed->view()->window(), folder, "speedlist_" + tag) && ok;
        window.ui()->ComboBoxSpeed->hidePopup();

        if (!discs.isEmpty()) {
            // The Find Frame dialog after a search each way, opened from the window's buttons.
            for (const bool forward : { true, false }) {
                // Must exist before the click further down, which does not return while its dialog
                // is open; the answerer's timer then runs this code inside that dialog's event
                // loop.
                ModalAnswerer answer([&](QWidget *dialog) {
                    auto *find = qobject_cast<TFormFindFrame *>(dialog);
                    // Some other modal dialog is closed without a picture, as it would otherwise
                    // block the run.
                    if (!find) {
                        dialog->close();
                        return;
                    }
                    find->ui()->SpinEditFrames->setValue(forward ? 14 : 9);
                    find->ui()->JvSpeedButtonStart->click();
                    // The Start button being enabled again is taken as the end of the search, with
                    // up to 20 seconds allowed for it.
                    waitUntil([&] { return find->ui()->JvSpeedButtonStart->isEnabled(); }, 20000);
                    ok = save(*find, folder, (forward ? "findframe_forward_" : "findframe_backward_") + tag) && ok;
                    find->reject();
                });
                if (forward)
                    window.JvSpeedButtonRightClick();
                else
                    window.JvSpeedButtonLeftClick();
            }
        }

        // The dialogs are locals declared after the window that is their parent, so they are
        // destroyed first and leave its child list. In the opposite order the window would try to
        // delete objects on the stack.
        TFormHelp help(language, window.Links, &window);
        ok = shoot(window, help, folder, "help_" + tag) && ok;
        TFormAbout about(window.VersionText, window.Links, &window);
        ok = shoot(window, about, folder, "about_" + tag) && ok;
        TFormRecom recom(window.Links, false, &window);
        ok = shoot(window, recom, folder, "recommendations_" + tag) && ok;
        TFormOptions options(
            window.Settings, window.Settings.UseSkin,
            [&window](const QString &text) { return window.TranslateMessage(text); }, &window);
        ok = shoot(window, options, folder, "options_" + tag) && ok;
        // shoot() has hidden the dialog again, and the list needs a visible combo box to open
        // from.
        options.show();
        auto *types = options.findChild<QComboBox *>(QStringLiteral("ComboBox1"));
        types->showPopup();
        ok = save(*types->view()->window(), folder, "optiontypes_" + tag) && ok;
        types->hidePopup();
        options.hide();
        TFormSetPosition position(&window);
        ok = shoot(window, position, folder, "setposition_" + tag) && ok;
        DiscOpenDialog open(&window, [&window](const QString &text) { return window.TranslateMessage(text); });
        open.resize(800, 500);
        open.show();
        ok = save(open, folder, "open_" + tag) && ok;
        open.hide();
        // The save dialog as a snapshot runs it, its type list then popped open.
        SaveImageDialog *saveDialog = window.SaveDialog1();
        saveDialog->resize(900, 520);
        {
            ModalAnswerer answer([&](QWidget *dialog) {
                ok = save(*dialog, folder, "save_" + tag) && ok;
                if (auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"))) {
                    types->showPopup();
                    ok = save(*types->view()->window(), folder, "savetypes_" + tag) && ok;
                    types->hidePopup();
                }
                // Without reject() the execute() below would never return.
                static_cast<QDialog *>(dialog)->reject();
            });
            saveDialog->execute();
        }
        window.close();
    }
    return ok ? 0 : 1;
}
