/*
 * Holds reflected objects as plain data, so the translator can run on windows that a test puts
 * together in a few lines. There are two ways in. Tests use the chained setters, which create a
 * slot when needed, fix its kind and check nothing; the code under test uses the ReflectedObject
 * overrides, which need an existing slot and check a new Name. Components are kept in a list of
 * their own, while nested objects such as a font live in a slot.
 */
#pragma once

#include <algorithm>
#include <memory>
#include <vector>

#include <QString>
#include <QStringList>

#include "exceptions.h"
#include "reflection.h"

namespace stillmark::i18n::testing
{

/// A window, component or nested object for translator tests, without any Qt widget. Like the
/// real property layer it refuses a Name that is no identifier.
class FakeObject : public ReflectedObject
{
public:
    // One property. Only the value member that belongs to kind carries meaning; the others keep
    // their defaults.
    struct Slot
    {
        QString name;
        PropertyKind kind = PropertyKind::Other;
        QString text;
        qint64 integer = 0;
        double number = 0.0;
        QStringList list;
        std::shared_ptr<FakeObject> object;
    };

    // Stores the name through the unchecked setter, so a nested object such as a font may have an
    // empty one.
    FakeObject(QString className, QString name)
        : m_className(std::move(className))
    {
        text(QStringLiteral("Name"), std::move(name));
    }

    static std::shared_ptr<FakeObject> make(const QString &className, const QString &name)
    {
        return std::make_shared<FakeObject>(className, name);
    }

    FakeObject &text(const QString &name, const QString &value)
    {
        slot(name, PropertyKind::Text).text = value;
        return *this;
    }
    FakeObject &integer(const QString &name, qint64 value)
    {
        slot(name, PropertyKind::Integer).integer = value;
        return *this;
    }
    FakeObject &number(const QString &name, double value)
    {
        slot(name, PropertyKind::Float).number = value;
        return *this;
    }
    FakeObject &list(const QString &name, const QStringList &items)
    {
        slot(name, PropertyKind::TextList).list = items;
        return *this;
    }
    // The object is shared, not copied, so several owners can hold the same one. A null value
    // gives a property of kind Object that leads nowhere.
    FakeObject &object(const QString &name, std::shared_ptr<FakeObject> value)
    {
        slot(name, PropertyKind::Object).object = std::move(value);
        return *this;
    }
    FakeObject &other(const QString &name)
    {
        slot(name, PropertyKind::Other);
        return *this;
    }
    // Returns the component so that the caller can go on filling it.
    std::shared_ptr<FakeObject> add(std::shared_ptr<FakeObject> component)
    {
        m_components.push_back(component);
        return component;
    }

    // The slot must exist and the name must match in case. The reference holds only until another
    // slot is inserted, since the slots live in a vector.
    const Slot &get(const QString &name) const
    {
        return *std::find_if(m_slots.begin(), m_slots.end(), [&name](const Slot &s) { return s.name == name; });
    }
    QString textOf(const QString &name) const { return get(name).text; }

    bool menuItem = false;
    bool webBrowser = false;

    QString className() const override { return m_className; }
    // Read from the slot each time, so a rename through setTextValue shows at once.
    QString name() const override { return textOf(QStringLiteral("Name")); }
    bool isMenuItem() const override { return menuItem; }
    bool isWebBrowser() const override { return webBrowser; }
    const void *identity() const override { return this; }
    std::vector<ReflectedObjectPtr> components() const override { return { m_components.begin(), m_components.end() }; }
    // Lists the properties in slot order, which is alphabetical; tests rely on Caption coming
    // before Name and Name before Text.
    std::vector<PropertyInfo> properties() const override
    {
        std::vector<PropertyInfo> result;
        for (const Slot &s : m_slots)
            result.push_back(PropertyInfo { s.name, s.kind });
        return result;
    }
    QString textValue(const QString &property) const override { return get(property).text; }
    void setTextValue(const QString &property, const QString &value) override
    {
        // Checked before the write, so a refused name leaves the old one in place.
        if (property == QLatin1String("Name") && !isIdentifier(value))
            throw InvalidArgument(QStringLiteral("bad name ") + value);
        mutableSlot(property).text = value;
    }
    qint64 integerValue(const QString &property) const override { return get(property).integer; }
    void setIntegerValue(const QString &property, qint64 value) override { mutableSlot(property).integer = value; }
    double floatValue(const QString &property) const override { return get(property).number; }
    void setFloatValue(const QString &property, double value) override { mutableSlot(property).number = value; }
    QStringList listValue(const QString &property) const override { return get(property).list; }
    void setListValue(const QString &property, const QStringList &items) override
    {
        mutableSlot(property).list = items;
    }
    ReflectedObjectPtr objectValue(const QString &property) const override { return get(property).object; }

private:
    // Accepts ASCII letters, digits and underscores, with no digit in front: "Label_3" passes,
    // while "1bad", "Disc Button" and the empty text do not.
    static bool isIdentifier(const QString &text)
    {
        if (text.isEmpty() || text[0].isDigit())
            return false;
        return std::all_of(
            text.begin(), text.end(), [](QChar c) { return c.unicode() < 128 && (c.isLetterOrNumber() || c == u'_'); });
    }

    // Finds the slot by its exact name or inserts a new one before the first name that sorts after
    // it: with Caption and Name present, Hint goes between them.
    Slot &slot(const QString &name, PropertyKind kind)
    {
        auto it = std::find_if(m_slots.begin(), m_slots.end(), [&name](const Slot &s) { return s.name == name; });
        if (it == m_slots.end()) {
            // Kept in alphabetical order, as the property layer lists them.
            it = std::find_if(m_slots.begin(), m_slots.end(),
                [&name](const Slot &s) { return s.name.compare(name, Qt::CaseInsensitive) > 0; });
            it = m_slots.insert(it, Slot { name, kind, {}, 0, 0.0, {}, nullptr });
        }
        // Set for an existing slot as well, so the last setter called decides the kind.
        it->kind = kind;
        return *it;
    }
    // The cast only takes away the const that get() adds; the object itself is not const here.
    Slot &mutableSlot(const QString &name) { return const_cast<Slot &>(get(name)); }

    QString m_className;
    std::vector<Slot> m_slots;
    std::vector<std::shared_ptr<FakeObject>> m_components;
};

} // namespace stillmark::i18n::testing
