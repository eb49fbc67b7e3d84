/*
 * Remembers the text a window's objects were designed with, so a change of language can start from
 * it again. `restore` runs before a translation and notes or puts back the designed texts;
 * `recordTranslated` runs after it and notes what the translation left. Both walk the window
 * through `visitTexts` and meet in `m_entries`, keyed by object and property.
 */
#include "designedtexts.h"

#include <exception>
#include <functional>
#include <unordered_set>

#include <QLoggingCategory>

namespace stillmark::i18n
{

// At this level debug messages are off by default, so a failed restore is logged only when the
// category is enabled.
Q_LOGGING_CATEGORY(lcDesignedTexts, "stillmark.i18n.designed", QtInfoMsg)

namespace
{

using TextVisitor = std::function<void(ReflectedObject &object, const PropertyInfo &property, const QString &key)>;

// A font or an action holds no further objects; the limit only guards against endless nesting.
constexpr int kMaxNesting = 2;

bool isText(PropertyKind kind)
{
    return kind == PropertyKind::Text || kind == PropertyKind::TextList;
}

void visitObject(ReflectedObject &object, int depth, std::unordered_set<const void *> &seen, const TextVisitor &visit)
{
    // An object reached by several paths, such as a shared font, is visited once, and a cycle ends
    // here.
    if (!seen.insert(object.identity()).second)
        return;
    // The object's address in hexadecimal makes equal property names distinct: `Caption` of an
    // object at 0x1a2b gets the key `1a2b.Caption`.
    const QString prefix = QString::number(reinterpret_cast<quintptr>(object.identity()), 16) + u'.';
    for (const PropertyInfo &property : object.properties()) {
        if (isText(property.kind)) {
            visit(object, property, prefix + property.name);
        } else if (property.kind == PropertyKind::Object && depth < kMaxNesting) {
            if (const ReflectedObjectPtr nested = object.objectValue(property.name))
                visitObject(*nested, depth + 1, seen, visit);
        }
    }
}

// The window first, then its components in design order, so a font a window passes down is
// back before its children are looked at.
void visitTexts(ReflectedObject &window, const TextVisitor &visit)
{
    std::unordered_set<const void *> seen;
    visitObject(window, 0, seen, visit);
    for (const ReflectedObjectPtr &component : window.components())
        visitObject(*component, 0, seen, visit);
}

} // namespace

void DesignedTexts::restore(ReflectedObject &window)
{
    visitTexts(window, [this](ReflectedObject &object, const PropertyInfo &property, const QString &key) {
        const bool list = property.kind == PropertyKind::TextList;
        const Value now
            = list ? Value { {}, object.listValue(property.name) } : Value { object.textValue(property.name), {} };
        auto found = m_entries.find(key);
        if (found == m_entries.end()) {
            // The first text seen counts as the designed one, so `restore` must run before the
            // first translation.
            m_entries.insert(key, Entry { now, {}, false, now });
            return;
        }
        Entry &entry = *found;
        entry.beforeTranslation = now;
        // Only a text still as the translation left it is put back. With "Open" translated to
        // "Öffnen", "Öffnen" returns to "Open", but a "Save" set by the program since then stays.
        if (!entry.translatedKnown || now != entry.translated || now == entry.designed)
            return;
        try {
            if (list)
                object.setListValue(property.name, entry.designed.list);
            else
                object.setTextValue(property.name, entry.designed.text);
            // Set only once the setter has succeeded; after an exception it still holds the text
            // really shown, and the walk goes on.
            entry.beforeTranslation = entry.designed;
        } catch (const std::exception &e) {
            qCDebug(lcDesignedTexts) << "Designed" << property.name << "of" << object.name()
                                     << "not restored:" << e.what();
        }
    });
}

void DesignedTexts::recordTranslated(ReflectedObject &window)
{
    visitTexts(window, [this](ReflectedObject &object, const PropertyInfo &property, const QString &key) {
        const auto found = m_entries.find(key);
        if (found == m_entries.end())
            return;
        // Compared with the text from just before the translation: an "OK" that stays "OK" is not
        // marked, so the next `restore` leaves that property alone.
        found->translated = property.kind == PropertyKind::TextList ? Value { {}, object.listValue(property.name) }
                                                                    : Value { object.textValue(property.name), {} };
        // Only a text the translation changed is its own to take back at the next change.
        found->translatedKnown = found->translated != found->beforeTranslation;
    });
}

} // namespace stillmark::i18n
