// The window's full screen, its keys as the menus show them, the list of shortcuts and the
// position field on the status line.
#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>

#include "formstillmark.h"
#include "fullscreen.h"
#include "imageview.h"
#include "playback/positionfield.h"
#include "ui_formstillmark.h"

void TForm_Stillmark::setupScreenAndKeys()
{
    // Keys the window itself reads (Space, Enter, the arrows) are shown in the menus but stay
    // the window's: a shortcut would take them from a box being typed in.
    for (QAction *shown : { m_ui->PlayPause1, m_ui->Snapshot1, m_ui->SeekBack1, m_ui->SeekForward1 })
        shown->setShortcutContext(Qt::WidgetShortcut);
    // Shortcuts of a hidden menu bar would die with it in full screen: the window holds them.
    for (QMenu *menu : { m_ui->File1, m_ui->Control1, m_ui->View1, m_ui->Tools1, m_ui->Help1 }) {
        for (QAction *action : menu->actions()) {
            if (!action->shortcut().isEmpty() && action->shortcutContext() != Qt::WidgetShortcut) {
                action->setShortcutContext(Qt::WindowShortcut);
                addAction(action);
            }
        }
    }
    connect(m_ui->OpenDisc1, &QAction::triggered, this, &TForm_Stillmark::OpenDiscDialog);
    connect(m_ui->Snapshot1, &QAction::triggered, this, &TForm_Stillmark::ButtonSnapshotClick);
    connect(m_ui->Quit1, &QAction::triggered, this, &QWidget::close);
    connect(m_ui->SeekBack1, &QAction::triggered, this, [this] { ImageEnView1SpecialKey(Qt::Key_Left); });
    connect(m_ui->SeekForward1, &QAction::triggered, this, [this] { ImageEnView1SpecialKey(Qt::Key_Right); });
    connect(m_ui->KeyboardShortcuts1, &QAction::triggered, this, &TForm_Stillmark::KeyboardShortcuts1Click);

    m_fullScreen = new FullScreen(this, { m_ui->MainMenu1, m_ui->v, m_ui->Bevel1, m_ui->PaintBox1 },
        { m_ui->StatusBar1, m_positionField }, m_ui->ImageEnView1->viewport());
    connect(m_ui->FullScreen1, &QAction::triggered, this, &TForm_Stillmark::FullScreen1Click);
    connect(m_fullScreen, &FullScreen::changed, m_ui->FullScreen1, &QAction::setChecked);
    auto *leave = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(leave, &QShortcut::activated, this, [this] { m_fullScreen->setOn(false); });
    m_ui->ImageEnView1->viewport()->installEventFilter(this);
}

void TForm_Stillmark::makePositionField()
{
    // A field of its own at the status line's end, so a message never pushes it away.
    m_positionField = new QLabel(m_ui->StatusBar1->parentWidget());
    m_positionField->setObjectName(QStringLiteral("LabelPosition"));
    m_positionField->setProperty("stillmarkRuntime", true);
    m_positionField->setFont(m_ui->StatusBar1->font());
    m_positionField->setContentsMargins(12, 0, 8, 0);
    auto *layout = qobject_cast<QBoxLayout *>(m_ui->StatusBar1->parentWidget()->layout());
    const int index = layout ? layout->indexOf(m_ui->StatusBar1) : -1;
    if (index < 0)
        return;
    layout->removeWidget(m_ui->StatusBar1);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_ui->StatusBar1, 1);
    row->addWidget(m_positionField);
    layout->insertLayout(index, row);
    m_positionField->setAutoFillBackground(true);
    m_positionField->setPalette(m_ui->StatusBar1->palette());
}

void TForm_Stillmark::UpdatePositionField()
{
    const auto position = m_player->framePosition();
    const QString text = position
        ? positionFieldText(*position, [this](const QString &english) { return TranslateMessage(english); })
        : QString();
    if (m_positionField->text() != text)
        m_positionField->setText(text);
}

void TForm_Stillmark::FullScreen1Click()
{
    m_fullScreen->toggle();
    m_ui->ImageEnView1->setFocus();
}

bool TForm_Stillmark::isFullScreenShown() const
{
    return m_fullScreen->isOn();
}

void TForm_Stillmark::KeyboardShortcuts1Click()
{
    QDialog dialog(this);
    dialog.setWindowTitle(TranslateMessage(QStringLiteral("Keyboard shortcuts")));
    auto *table = new QTableWidget(&dialog);
    table->setObjectName(QStringLiteral("TableShortcuts"));
    table->setColumnCount(2);
    table->setHorizontalHeaderLabels(
        { TranslateMessage(QStringLiteral("Command")), TranslateMessage(QStringLiteral("Key")) });
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    // Read from the menus themselves, so the list says what the menus say, in their language.
    for (QMenu *menu : { m_ui->File1, m_ui->Control1, m_ui->View1, m_ui->Tools1, m_ui->Help1 }) {
        for (QAction *action : menu->actions()) {
            if (action->shortcut().isEmpty())
                continue;
            const int row = table->rowCount();
            table->insertRow(row);
            table->setItem(row, 0, new QTableWidgetItem(action->text().remove(QLatin1Char('&'))));
            table->setItem(row, 1, new QTableWidgetItem(action->shortcut().toString(QKeySequence::NativeText)));
        }
    }
    // Escape and a double click are no menu's.
    const QString full = m_ui->FullScreen1->text().remove(QLatin1Char('&'));
    for (const QString &key : { TranslateMessage(QStringLiteral("Escape (leaves full screen)")),
             TranslateMessage(QStringLiteral("Double click on the picture")) }) {
        const int row = table->rowCount();
        table->insertRow(row);
        table->setItem(row, 0, new QTableWidgetItem(full));
        table->setItem(row, 1, new QTableWidgetItem(key));
    }
    table->resizeColumnsToContents();
    table->horizontalHeader()->setStretchLastSection(true);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(table);
    layout->addWidget(buttons);
    dialog.resize(520, 480);
    dialog.exec();
}
