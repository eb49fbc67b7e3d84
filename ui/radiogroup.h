#pragma once

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;

/// A framed group of radio buttons built from a list of item texts, one of which is chosen:
/// the items can be replaced as a whole (a language file does so), the choice is a position.
/// UI thread only.
class RadioGroup : public QGroupBox
{
    Q_OBJECT
    Q_PROPERTY(QStringList items READ items WRITE setItems)
    Q_PROPERTY(int itemIndex READ itemIndex WRITE setItemIndex)

public:
    explicit RadioGroup(QWidget *parent = nullptr);

    QStringList items() const;
    /// Replaces the buttons; the choice stays where it was when that item still exists.
    void setItems(const QStringList &items);
    /// Position of the chosen item; -1 when none is chosen.
    int itemIndex() const;
    /// Chooses the item at `index`; -1 (or any position without an item) chooses none.
    void setItemIndex(int index);

signals:
    void itemClicked(int index);

private:
    QButtonGroup *m_buttons;
};
