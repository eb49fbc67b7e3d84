#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace stillmark::i18n
{

/// The kinds a published property can have. Lists of text are told apart from other
/// objects so that a path entry can replace their items.
enum class PropertyKind
{
    Text,
    Integer,
    Float,
    Object,
    TextList,
    Other,
};

/// A published property: its name as language files spell it and its kind.
struct PropertyInfo
{
    QString name;
    PropertyKind kind = PropertyKind::Other;
};

/// A window, a component of a window or a nested object (a font, say) presented with the
/// published properties that language files address: `Caption`, `Hint`, `Text`, `Items`,
/// `Name`, `Font.Size` and so on. The translator and the template export see the user
/// interface only through this interface.
///
/// Property names passed to the accessors are spelled exactly as properties() lists them;
/// an accessor called with a name of another kind does nothing. Setters may throw
/// InvalidArgument when the object refuses a value (a `Name` that is no identifier).
/// Objects are used on the user-interface thread only.
class ReflectedObject
{
public:
    virtual ~ReflectedObject() = default;

    /// The class name, such as `TFormAbout` for a window.
    virtual QString className() const = 0;
    /// The object's name; a window's name is its class name without the leading "T".
    virtual QString name() const = 0;
    virtual bool isMenuItem() const = 0;
    virtual bool isWebBrowser() const = 0;
    /// Stands for the underlying object, so that two wrappers of one object compare equal.
    virtual const void *identity() const = 0;

    /// The components a window owns, in design order; empty for anything but a window.
    virtual std::vector<std::shared_ptr<ReflectedObject>> components() const = 0;

    /// Every published property, in alphabetical order of names.
    virtual std::vector<PropertyInfo> properties() const = 0;

    virtual QString textValue(const QString &property) const = 0;
    virtual void setTextValue(const QString &property, const QString &value) = 0;
    virtual qint64 integerValue(const QString &property) const = 0;
    virtual void setIntegerValue(const QString &property, qint64 value) = 0;
    virtual double floatValue(const QString &property) const = 0;
    virtual void setFloatValue(const QString &property, double value) = 0;
    virtual QStringList listValue(const QString &property) const = 0;
    virtual void setListValue(const QString &property, const QStringList &items) = 0;
    /// The object a property holds; null when it holds none.
    virtual std::shared_ptr<ReflectedObject> objectValue(const QString &property) const = 0;
};

using ReflectedObjectPtr = std::shared_ptr<ReflectedObject>;

/// Lists the windows that are open at the moment of the call.
using WindowLister = std::function<std::vector<ReflectedObjectPtr>()>;

} // namespace stillmark::i18n
