#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QColor>
#include <QMainWindow>
#include <QPointer>
#include <QString>

#include "appsettings.h"
#include "designedtexts.h"
#include "langchanger.h"
#include "languages.h"
#include "playback/playbackcontroller.h"
#include "stillsource.h"
#include "titlestreams.h"

namespace Ui
{
class TForm_Stillmark;
}
class FullScreen;
class QLabel;
class SaveImageDialog;
class SkinData;
class SnapshotSaver;
class QAction;
class QImage;
class QMenu;
class QTimer;

/// The main window: owns the picture view, the shared playback and snapshot state, the timers
/// and the settings for the whole run. Every handler runs on the UI thread.
class TForm_Stillmark : public QMainWindow, public PlayerState
{
    Q_OBJECT

public:
    explicit TForm_Stillmark(SettingsStore store, QWidget *parent = nullptr);
    ~TForm_Stillmark() override;

    // Shared state of the window, read and written by the playback, snapshot and search code.
    AppSettings Settings;
    QString VersionText;
    QString DefaultOutputFolder;
    int BlinkCount = 0;

    Ui::TForm_Stillmark *ui() const { return m_ui.get(); }
    QTimer *Timer1() const { return m_player->positionTimer(); }
    QTimer *Timer2() const { return m_timer2; }
    QTimer *ThreadTimer3() const { return m_player->pauseAfterSeekTimer(); }
    QMenu *PopupMenuDisc() const { return m_popupMenuDisc; }

    /// The program's folder: language files and help texts are looked for there first.
    static QString programFolder();
    /// Where language files are written (the template) and, before the installed data folder,
    /// read: the program's folder, unless tests have named another (an empty folder names the
    /// program's folder again); a folder named by tests is the only one read.
    static QString languageFolder();
    static void setLanguageFolder(const QString &folder);

    /// Plays the disc; the playback handlers below forward to it.
    PlaybackController &Player() const { return *m_player; }

    /// Fixed English texts that code puts on screen go through here.
    QString TranslateMessage(const QString &text) const;

    /// The translator of every window of the program.
    stillmark::i18n::TLangChanger LangChanger1;
    /// The current language's file: Language + ".lng" (the extension in any letter case) in
    /// the language folder, else in the installed data folder; in the language folder when
    /// neither has it.
    QString languageFilePath() const;
    /// What every dialog opener does before showing its dialog: point the translator at the
    /// current language file and translate the dialog.
    void prepareDialog(QWidget *dialog);

    LinkSettings Links;
    void Help2Click();
    void AboutClick();
    void Recommendations1Click();
    void Getsnapshotfrom1Click();

    void BuildLanguageMenu();
    void LanguageClick(QAction *item);

    /// The hidden "LNG" button: the template language file "Native.lng" beside the program.
    void ButtonLangClick();
    /// Writes the template of every window into the language file at `path`, the main window
    /// as it shows now. Throws when the file cannot be written or a dialog cannot be made;
    /// what was written until then stays.
    void ExportLanguageTemplate(const QString &path);
    /// The dialogs the template holds, in its order; each call makes, hands over and
    /// destroys one of them.
    std::vector<stillmark::i18n::TemplateDialog> TemplateDialogs();
    /// Puts the window's designed English back where a language has changed it.
    void ShowDesignedTexts();

    /// Plays the disc at `path` as if it had been chosen in the disc menu.
    void OpenDisc(const QString &path);
    /// The disc named on the command line: plays once the window is up and, on the first
    /// start, once the Recommendations dialog has closed.
    void OpenDiscAtStart(const QString &path);

    // Handlers.
    void FormCreate();
    void FormShow();
    void FormResize();
    void FormClose();
    void TrackBarZoomChange();
    void Fit1Click();
    void ImageEnView1ViewChange();
    void ImageEnView1MouseEnter();
    void DrawRuler();
    void MoveMarker();

    // Disc choice and playback control.
    void BuildDiscMenu();
    void ButtonDVDClick();
    void PopupMenuDiscNewItemAction(QAction *item);
    void OpenDiscDialog();

    // The discs played last, in the disc menu between the drives and "Open ...".
    /// Puts Settings.RecentDiscs into the disc menu, the missing ones greyed.
    void BuildRecentDiscItems();
    void RecentDiscClick(QAction *item);
    void RemoveMissingDiscsClick();
    void ClearRecentDiscsClick();
    void ButtonPlayPauseClick();
    void Stop1Click();
    void ImageEnView1DShowEvent();

    // Frame search.
    void JvSpeedButtonLeftClick();
    void JvSpeedButtonRightClick();

    // Snapshots and their options.
    void OptionsButtonClick();
    /// The program's own look, on while Settings.UseSkin says so.
    SkinData *SkinData1 = nullptr;
    void SkinData1SkinChanged();
    void CaptureFrame();
    void ButtonSnapshotClick();
    void Timer2Timer();
    void OpenOutputfolder1Click();
    /// Made at its first use: a file dialog is the costliest part of the window to build.
    SaveImageDialog *SaveDialog1();

    // Position tracking, navigation and hot keys.
    void UpdatePositionDisplay();
    void Timer1Timer();
    void SeekToPosition();
    void ThreadTimer3Timer();
    void PaintBox1MouseUp(int x, int y);
    void BoxTitleChange(int index);
    void BoxChapterChange(int index);
    void BoxMenuChange(int index);
    void SpeedEditChange();
    void ComboBoxSpeedChange();
    void ImageEnView1MouseMove(int x, int y);
    void ImageEnView1MouseDown();
    void SetPosition1Click();
    void FormKeyDown(int key);
    void ImageEnView1SpecialKey(int key);

    // Frame steps, the clipboard and the View switches.
    void NextFrame1Click();
    void PreviousFrame1Click();
    void CopySnapshot1Click();

    // Full screen, the list of shortcuts and the position field.
    void FullScreen1Click();
    bool isFullScreenShown() const;
    void KeyboardShortcuts1Click();
    void UpdatePositionField();
    QLabel *PositionField() const { return m_positionField; }
    void DiscAspect1Click(bool checked);
    void Deinterlace1Click(bool checked);
    void Subtitles1Click(bool checked);

    // The title's sound tracks, subtitle streams and angles, as submenus of View; Subtitles1
    // is the subtitles' "Off".
    QMenu *AudioMenu() const { return m_audioMenu; }
    QMenu *SubtitlesMenu() const { return m_subtitlesMenu; }
    QMenu *AngleMenu() const { return m_angleMenu; }
    /// Lists what the engine offers now, when that or the choice has changed since the last
    /// listing; with `always`, in any case (the language changed).
    void UpdateStreamMenus(bool always = false);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    /// A disc dropped on the window plays, as one chosen with "Open ...".
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    /// The status line; `text` runs again at a change of language.
    void showStatus(std::function<QString()> text);
    /// Writes the settings now, so a crash later loses nothing the user chose.
    void saveSettings();
    /// Runs a handler's work; a failure is shown as `what` (translated) and the error's text.
    template<class Work> void reportFailure(const char *what, Work &&work);
    void openStartDisc();
    void connectRecentDiscsAndNames();
    /// Puts the disc just chosen on top of the recent discs, if it opened.
    void rememberPlayedDisc();
    /// The name the save dialog proposes, without extension, for the picture just captured.
    QString proposedSnapshotName(bool picked) const;
    /// What the file of the picture just captured records of its source; nothing when its
    /// place on the disc is not known.
    std::optional<stillmark::StillSource> snapshotSource(bool picked) const;
    /// Opens the Find Frame dialog searching forwards or backwards; a frame picked there
    /// becomes the view's picture for the next snapshot.
    void runFrameSearch(bool forward);
    void keepTransportLeftToRight();
    void makePositionField();
    void setupScreenAndKeys();
    void connectViewActions();
    /// Puts the View switches of Settings into the menu, the engine and the view.
    void applyViewSwitches();
    /// Switches the skin to the UseSkin setting (after the Options dialog and in FormShow).
    void applySkinChoice();
    /// Puts the window into Settings.Language, the same whether at start-up or on a switch:
    /// designed texts back, Qt's own translation, the language file, the run-time menu items.
    /// Returns the message of an entry the window refused; every other entry still applies.
    QString applyLanguage();

    /// Makes the View menu's stream submenus; after connectViewActions.
    void makeStreamMenus();
    /// Tells the engine the languages wanted: the ones chosen last, else the program's.
    void applyStreamLanguages();

    std::unique_ptr<Ui::TForm_Stillmark> m_ui;
    SettingsStore m_store;
    QTimer *m_timer2 = nullptr;
    QMenu *m_popupMenuDisc = nullptr;
    PlaybackController *m_player = nullptr;
    SaveImageDialog *m_saveDialog = nullptr;
    std::unique_ptr<SnapshotSaver> m_saver;
    QString m_startDisc;
    /// The desktop's button face, the view's background while the skin is off.
    QColor m_desktopFace;
    bool m_recommendationsPending = false;
    QPointer<QAction> m_openDiscItem;
    stillmark::i18n::DesignedTexts m_designedTexts;
    QtTranslations m_qtTranslations;
    bool m_closed = false;
    std::function<QString()> m_statusText;
    FullScreen *m_fullScreen = nullptr;
    QLabel *m_positionField = nullptr;
    QMenu *m_audioMenu = nullptr;
    QMenu *m_subtitlesMenu = nullptr;
    QMenu *m_angleMenu = nullptr;
    /// What the stream submenus list now.
    stillmark::media::TitleStreams m_listedStreams;
    bool m_listedSubtitlesShown = true;
};
