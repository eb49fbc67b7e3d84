#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include "reflection.h"

namespace stillmark::i18n
{

/// The texts a window was built with, kept so that a change of language starts from them.
///
/// Caption keys match only the text a property holds now, so translating a window that is
/// already in another language would leave that language's texts behind. Covers every Text and
/// TextList property of the window, of its components and of their nested objects (fonts,
/// actions). A designed text comes back only where the property still holds what the last
/// translation left: a text that code put there since (a status line, a time in the caption)
/// stays. Works through ReflectedObject alone. UI thread only.
class DesignedTexts
{
public:
    /// Call before each translation of the window. The first call takes every text as designed;
    /// later calls put the designed text back wherever the last translation's text still
    /// stands. A property that refuses its designed value (a Name now taken) is left as it is.
    void restore(ReflectedObject &window);
    /// Call after each translation of the window: what it changed, to tell it from later texts.
    void recordTranslated(ReflectedObject &window);

private:
    struct Value
    {
        QString text;
        QStringList list;
        bool operator==(const Value &other) const = default;
    };
    struct Entry
    {
        Value designed;
        Value translated;
        bool translatedKnown = false;
        /// What the property held when the translation began; a translation that left it
        /// alone has no text of its own to take back (a list that code filled, say).
        Value beforeTranslation;
    };

    QHash<QString, Entry> m_entries;
};

} // namespace stillmark::i18n
