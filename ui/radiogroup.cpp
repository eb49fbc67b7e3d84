#include "radiogroup.h"

#include <algorithm>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

#include "readingdirection.h"

RadioGroup::RadioGroup(QWidget *parent)
    : QGroupBox(parent)
    , m_buttons(new QButtonGroup(this))
{
    m_buttons->setExclusive(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 6, 12, 6);
    connect(m_buttons, &QButtonGroup::idClicked, this, &RadioGroup::itemClicked);
}

QStringList RadioGroup::items() const
{
    QStringList texts;
    for (QAbstractButton *button : m_buttons->buttons())
        texts << button->text();
    return texts;
}

void RadioGroup::setItems(const QStringList &items)
{
    const int chosen = itemIndex();
    for (QAbstractButton *button : m_buttons->buttons()) {
        m_buttons->removeButton(button);
        delete button;
    }
    for (int i = 0; i < items.size(); ++i) {
        auto *button = new QRadioButton(items.at(i), this);
        // Made from the items, so no component of the window: the translator reaches them
        // through the list.
        button->setProperty("stillmarkRuntime", true);
        // A ratio such as "4 : 3" has no letters to say its direction: a right-to-left window
        // would show it as "3 : 4".
        if (std::none_of(items.at(i).cbegin(), items.at(i).cend(), [](QChar c) { return c.isLetter(); }))
            keepLeftToRight(button);
        m_buttons->addButton(button, i);
        layout()->addWidget(button);
    }
    setItemIndex(chosen);
}

int RadioGroup::itemIndex() const
{
    return m_buttons->checkedId();
}

void RadioGroup::setItemIndex(int index)
{
    if (QAbstractButton *button = m_buttons->button(index)) {
        button->setChecked(true);
        return;
    }
    // An exclusive group never lets go of its choice by itself.
    if (QAbstractButton *checked = m_buttons->checkedButton()) {
        m_buttons->setExclusive(false);
        checked->setChecked(false);
        m_buttons->setExclusive(true);
    }
}
