/*
 * Presents Qt windows, widgets, actions and timers as objects whose properties are read and set by
 * name. wrap builds a table for an object: the name first, then the properties its class calls
 * for, then a sort by name. The entries are closures that hold guarded pointers, so a wrapper may
 * outlive its object; reads then give empty or default values and writes do nothing. Wrapping a
 * window also gives it a component list, which walks the object tree and wraps the components anew
 * at each call. Components remember their window, because names must be unique there.
 */
#include "qtreflection.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <limits>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include "exceptions.h"

namespace stillmark::i18n
{

namespace
{

// Fonts are given in points as if the screen had 96 pixels per inch, so a language file means
// the same size on every machine.
constexpr double kPixelsPerInch = 96.0;
constexpr qint64 kMaxFontSize = 1000;
// Milliseconds: the shortest interval a timer may be given.
constexpr int kMinTimerInterval = 10;

// One row of the table. Only the accessors that belong to kind are filled in; TableObject checks
// each function before calling it, so an empty one reads as a default value and ignores a write.
struct Property
{
    QString name;
    PropertyKind kind = PropertyKind::Other;
    std::function<QString()> getText;
    std::function<void(const QString &)> setText;
    std::function<qint64()> getInteger;
    std::function<void(qint64)> setInteger;
    std::function<double()> getFloat;
    std::function<void(double)> setFloat;
    std::function<QStringList()> getList;
    std::function<void(const QStringList &)> setList;
    std::function<ReflectedObjectPtr()> getObject;
};

/// A ReflectedObject made of a table of property accessors.
class TableObject : public ReflectedObject
{
public:
    QString m_className;
    std::function<QString()> m_name;
    bool m_menuItem = false;
    bool m_webBrowser = false;
    const void *m_identity = nullptr;
    std::function<std::vector<ReflectedObjectPtr>()> m_components;
    std::vector<Property> m_properties;

    // Has to run after the last property is added, since properties() returns the table in its
    // stored order and the interface promises names in alphabetical order.
    void sortProperties()
    {
        std::sort(m_properties.begin(), m_properties.end(),
            [](const Property &a, const Property &b) { return a.name.compare(b.name, Qt::CaseInsensitive) < 0; });
    }

    QString className() const override { return m_className; }
    QString name() const override { return m_name ? m_name() : QString(); }
    bool isMenuItem() const override { return m_menuItem; }
    bool isWebBrowser() const override { return m_webBrowser; }
    const void *identity() const override { return m_identity; }

    std::vector<ReflectedObjectPtr> components() const override
    {
        return m_components ? m_components() : std::vector<ReflectedObjectPtr> {};
    }

    std::vector<PropertyInfo> properties() const override
    {
        std::vector<PropertyInfo> result;
        result.reserve(m_properties.size());
        for (const Property &p : m_properties)
            result.push_back(PropertyInfo { p.name, p.kind });
        return result;
    }

    QString textValue(const QString &property) const override
    {
        const Property *p = find(property, PropertyKind::Text);
        return p && p->getText ? p->getText() : QString();
    }
    void setTextValue(const QString &property, const QString &value) override
    {
        if (const Property *p = find(property, PropertyKind::Text); p && p->setText)
            p->setText(value);
    }
    qint64 integerValue(const QString &property) const override
    {
        const Property *p = find(property, PropertyKind::Integer);
        return p && p->getInteger ? p->getInteger() : 0;
    }
    void setIntegerValue(const QString &property, qint64 value) override
    {
        if (const Property *p = find(property, PropertyKind::Integer); p && p->setInteger)
            p->setInteger(value);
    }
    double floatValue(const QString &property) const override
    {
        const Property *p = find(property, PropertyKind::Float);
        return p && p->getFloat ? p->getFloat() : 0.0;
    }
    void setFloatValue(const QString &property, double value) override
    {
        if (const Property *p = find(property, PropertyKind::Float); p && p->setFloat)
            p->setFloat(value);
    }
    QStringList listValue(const QString &property) const override
    {
        const Property *p = find(property, PropertyKind::TextList);
        return p && p->getList ? p->getList() : QStringList();
    }
    void setListValue(const QString &property, const QStringList &items) override
    {
        if (const Property *p = find(property, PropertyKind::TextList); p && p->setList)
            p->setList(items);
    }
    ReflectedObjectPtr objectValue(const QString &property) const override
    {
        const Property *p = find(property, PropertyKind::Object);
        return p && p->getObject ? p->getObject() : nullptr;
    }

private:
    // Both the exact name and the kind must match. Asking for the integer value of a text property
    // therefore finds nothing, and the accessors turn that into 0, an empty value or no action.
    // The pointer refers into the table and holds until the table changes.
    const Property *find(const QString &name, PropertyKind kind) const
    {
        for (const Property &p : m_properties) {
            if (p.kind == kind && p.name == name)
                return &p;
        }
        return nullptr;
    }
};

QString toCrLf(const QString &text)
{
    QString result = text;
    // Folds existing pairs first; otherwise the second step would turn CR LF into CR CR LF.
    // "a\r\nb\nc" ends up with CR LF at both breaks.
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    result.replace(u'\n', QStringLiteral("\r\n"));
    return result;
}

QString fromCrLf(const QString &text)
{
    return QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// Setters check this before narrowing to int, where a value such as 4294967297 would otherwise
// turn into 1.
bool fitsInt(qint64 value)
{
    return value >= INT_MIN && value <= INT_MAX;
}

QString bareClassName(const QObject *object)
{
    const QString name = QString::fromLatin1(object->metaObject()->className());
    const qsizetype colons = name.lastIndexOf(QLatin1String("::"));
    return colons < 0 ? name : name.mid(colons + 2);
}

bool isRuntime(const QObject *object)
{
    return object->property(kRuntimeProperty).toBool();
}

// A menu is technically a window of its own, but its actions belong to the window that owns it, so
// it does not count here.
bool isSeparateWindow(const QObject *object)
{
    const auto *widget = qobject_cast<const QWidget *>(object);
    return widget && widget->isWindow() && !qobject_cast<const QMenu *>(widget);
}

// Qt gives its internal children such names, qt_scrollarea_viewport for one; they are not listed,
// though their own children are still visited.
bool isQtHelper(const QObject *object)
{
    return object->objectName().startsWith(QLatin1String("qt_"));
}

// Walks the tree depth first and puts a parent before its children. A runtime object is skipped
// together with everything below it. An unnamed object or a Qt helper is not listed but is still
// searched, so a named label inside an unnamed frame is found.
void collectComponents(const QObject *parent, std::vector<QObject *> &out)
{
    for (QObject *child : parent->children()) {
        // Layouts can go unsearched: the widgets they arrange are children of the widget, not of
        // the layout.
        if (isRuntime(child) || qobject_cast<QLayout *>(child))
            continue;
        if (!child->objectName().isEmpty() && !isQtHelper(child))
            out.push_back(child);
        // What a dialog owns is the dialog's, not this window's.
        if (!isSeparateWindow(child))
            collectComponents(child, out);
    }
}

std::vector<QObject *> componentObjects(const QWidget *window)
{
    std::vector<QObject *> out;
    if (window)
        collectComponents(window, out);
    return out;
}

// Declared ahead because a tool button's Action property wraps another object, while wrap itself
// calls the function that adds that property.
ReflectedObjectPtr wrap(QObject *object, QWidget *window);

// Callers outside see CR LF line breaks, the widgets LF; the conversion sits here so that no
// getter or setter needs its own.
Property textProperty(const QString &name, std::function<QString()> get, std::function<void(const QString &)> set)
{
    Property p;
    p.name = name;
    p.kind = PropertyKind::Text;
    p.getText = [get = std::move(get)] { return toCrLf(get()); };
    p.setText = [set = std::move(set)](const QString &v) { set(fromCrLf(v)); };
    return p;
}

Property integerProperty(const QString &name, std::function<qint64()> get, std::function<void(qint64)> set)
{
    Property p;
    p.name = name;
    p.kind = PropertyKind::Integer;
    p.getInteger = std::move(get);
    p.setInteger = std::move(set);
    return p;
}

Property listProperty(
    const QString &name, std::function<QStringList()> get, std::function<void(const QStringList &)> set)
{
    Property p;
    p.name = name;
    p.kind = PropertyKind::TextList;
    p.getList = std::move(get);
    p.setList = std::move(set);
    return p;
}

Property objectProperty(const QString &name, std::function<ReflectedObjectPtr()> get)
{
    Property p;
    p.name = name;
    p.kind = PropertyKind::Object;
    p.getObject = std::move(get);
    return p;
}

// pixelSize is -1 for a font set in points, which is then converted at 96 pixels per inch: 9
// points give 9 * 96 / 72 = 12 pixels.
int fontPixels(const QFont &font)
{
    return font.pixelSize() > 0 ? font.pixelSize() : qRound(font.pointSizeF() * kPixelsPerInch / 72.0);
}

ReflectedObjectPtr wrapFont(QWidget *widget)
{
    QPointer<QWidget> w(widget);
    auto font = std::make_shared<TableObject>();
    font->m_className = QStringLiteral("TFont");
    // Distinct from the widget itself: a font is never one of the window's components.
    font->m_identity = reinterpret_cast<const char *>(widget) + 1;

    // font() returns a reference to the widget's own font that cannot be edited, so an edit is
    // made on a copy and takes effect only through setFont. The edit has run by the time change
    // returns, which is why the callers may hand it references to their arguments.
    auto change = [w](const std::function<void(QFont &)> &edit) {
        if (!w)
            return;
        QFont f = w->font();
        edit(f);
        w->setFont(f);
    };
    font->m_properties.push_back(textProperty(
        QStringLiteral("Name"), [w] { return w ? w->font().family() : QString(); },
        [change](const QString &family) { change([&family](QFont &f) { f.setFamily(family); }); }));
    // Reads and writes use the same scale: 12 pixels read as 9. A write keeps the unit the font
    // already has, so 9 sets 12 pixels on a font sized in pixels and 9 points on any other.
    font->m_properties.push_back(integerProperty(
        QStringLiteral("Size"),
        [w]() -> qint64 { return w ? qRound(fontPixels(w->font()) * 72.0 / kPixelsPerInch) : 0; },
        [change](qint64 size) {
            if (size <= 0 || size > kMaxFontSize)
                return;
            change([size](QFont &f) {
                if (f.pixelSize() > 0)
                    f.setPixelSize(qRound(size * kPixelsPerInch / 72.0));
                else
                    f.setPointSize(int(size));
            });
        }));
    // Reads as a negative pixel count, -12 for a 9 point font. A write takes either sign, so -12
    // and 12 both set 12 pixels, and from then on the font is sized in pixels, which sends later
    // Size writes down the pixel branch.
    font->m_properties.push_back(integerProperty(
        QStringLiteral("Height"), [w]() -> qint64 { return w ? -fontPixels(w->font()) : 0; },
        [change](qint64 height) {
            if (height == 0 || height < -kMaxFontSize || height > kMaxFontSize)
                return;
            change([height](QFont &f) { f.setPixelSize(int(height < 0 ? -height : height)); });
        }));
    font->m_properties.push_back(integerProperty(
        QStringLiteral("Color"),
        [w]() -> qint64 {
            if (!w)
                return 0;
            const QColor c = w->palette().color(w->foregroundRole());
            // Red sits in the lowest byte: pure red is 255 and pure blue is 255 << 16 = 16711680.
            return c.red() | (c.green() << 8) | (c.blue() << 16);
        },
        [w](qint64 bgr) {
            // Negative values are the platform's system colours, which mean nothing here.
            if (!w || bgr < 0 || bgr > 0xFFFFFF)
                return;
            const QColor c(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
            QPalette palette = w->palette();
            // Widgets draw their text with different roles, so the colour goes into the usual ones
            // and into the role the getter reads.
            for (QPalette::ColorRole role :
                { QPalette::WindowText, QPalette::ButtonText, QPalette::Text, w->foregroundRole() })
                palette.setColor(role, c);
            w->setPalette(palette);
        }));
    // Has a name but no accessors and the kind Other, so it is listed and can be neither read nor
    // set.
    Property style;
    style.name = QStringLiteral("Style");
    font->m_properties.push_back(style);
    font->sortProperties();
    return font;
}

// Throws before anything is changed. The comparison ignores case but leaves out the object itself,
// so btnOk may become BtnOK, while a second component may not take either spelling. With a null
// window only the identifier check is made.
void validateName(const QString &name, QObject *object, QWidget *window)
{
    if (!isValidComponentName(name))
        throw InvalidArgument(QStringLiteral("\"%1\" is not a valid component name").arg(name));
    // The window is not one of its own components, so its name is only checked as an identifier.
    if (object == window)
        return;
    for (QObject *other : componentObjects(window)) {
        if (other != object && other->objectName().compare(name, Qt::CaseInsensitive) == 0)
            throw InvalidArgument(QStringLiteral("A component named %1 already exists").arg(name));
    }
}

void addWidgetProperties(TableObject &r, QWidget *widget)
{
    QPointer<QWidget> w(widget);
    r.m_properties.push_back(textProperty(
        QStringLiteral("Hint"), [w] { return w ? w->toolTip() : QString(); },
        [w](const QString &v) {
            if (w)
                w->setToolTip(v);
        }));
    r.m_properties.push_back(
        objectProperty(QStringLiteral("Font"), [w]() -> ReflectedObjectPtr { return w ? wrapFont(w) : nullptr; }));
    // Uses r only while the table is being filled; the stored accessors copy w, get and set, which
    // must stay valid afterwards.
    auto geometry
        = [&r, w](const char *name, std::function<int(const QRect &)> get, std::function<void(QRect &, int)> set) {
              r.m_properties.push_back(integerProperty(
                  QString::fromLatin1(name), [w, get]() -> qint64 { return w ? get(w->geometry()) : 0; },
                  [w, set](qint64 v) {
                      if (!w || !fitsInt(v))
                          return;
                      QRect g = w->geometry();
                      set(g, int(v));
                      if (w->isWindow()) {
                          w->move(g.topLeft());
                          w->resize(g.size());
                      } else {
                          w->setGeometry(g);
                      }
                  }));
          };
    // moveLeft and moveTop keep the size; setLeft or setTop would drag only one edge and change
    // it.
    geometry(
        "Left", [](const QRect &g) { return g.x(); }, [](QRect &g, int v) { g.moveLeft(v); });
    geometry(
        "Top", [](const QRect &g) { return g.y(); }, [](QRect &g, int v) { g.moveTop(v); });
    geometry(
        "Width", [](const QRect &g) { return g.width(); }, [](QRect &g, int v) { g.setWidth(std::max(v, 0)); });
    geometry(
        "Height", [](const QRect &g) { return g.height(); }, [](QRect &g, int v) { g.setHeight(std::max(v, 0)); });
}

// An action counts when a menu owns it or merely shows it, so one shared by a tool bar and a menu
// is a menu item.
bool isMenuAction(const QAction *action)
{
    if (qobject_cast<QMenu *>(action->parent()))
        return true;
    const QList<QObject *> users = action->associatedObjects();
    return std::any_of(users.begin(), users.end(), [](QObject *o) { return qobject_cast<QMenu *>(o) != nullptr; });
}

// A QTabWidget keeps its pages in an inner QStackedWidget, so the page's grandparent is the tab
// widget. Pages of a stand-alone stack give null.
QTabWidget *tabWidgetOfPage(QWidget *widget)
{
    auto *stack = qobject_cast<QStackedWidget *>(widget->parentWidget());
    return stack ? qobject_cast<QTabWidget *>(stack->parentWidget()) : nullptr;
}

// Picks the first matching case, so order matters: menus and menu bars must come before the
// general widget part, because both are widgets too. In the long chain below a widget gets one
// branch at most; a label used as a tab page has the label's Caption, not the tab's. An object
// that matches nothing adds no properties here, and a widget without a branch of its own adds just
// the shared ones.
void addClassProperties(TableObject &r, QObject *object, QWidget *window)
{
    if (auto *action = qobject_cast<QAction *>(object)) {
        QPointer<QAction> a(action);
        // Decided once when the action is wrapped; adding it to a menu later does not alter this
        // wrapper.
        r.m_menuItem = isMenuAction(action);
        r.m_properties.push_back(textProperty(
            QStringLiteral("Caption"), [a] { return a ? a->text() : QString(); },
            [a](const QString &v) {
                if (a)
                    a->setText(v);
            }));
        r.m_properties.push_back(textProperty(
            QStringLiteral("Hint"), [a] { return a ? a->statusTip() : QString(); },
            [a](const QString &v) {
                if (!a)
                    return;
                // A tool tip that merely repeated the status tip keeps doing so.
                if (a->toolTip() == a->statusTip())
                    a->setToolTip(v);
                // Has to come after the comparison, which needs the old status tip.
                a->setStatusTip(v);
            }));
        return;
    }
    if (auto *menu = qobject_cast<QMenu *>(object)) {
        QPointer<QMenu> m(menu);
        r.m_menuItem = true;
        r.m_properties.push_back(textProperty(
            QStringLiteral("Caption"), [m] { return m ? m->title() : QString(); },
            [m](const QString &v) {
                if (m)
                    m->setTitle(v);
            }));
        r.m_properties.push_back(textProperty(
            QStringLiteral("Hint"), [m] { return m ? m->menuAction()->statusTip() : QString(); },
            [m](const QString &v) {
                if (m)
                    m->menuAction()->setStatusTip(v);
            }));
        return;
    }
    if (qobject_cast<QMenuBar *>(object))
        return;
    if (auto *timer = qobject_cast<QTimer *>(object)) {
        QPointer<QTimer> t(timer);
        // Intervals from 0 to 9 are raised to 10, 5000 stays 5000, and negative or too large
        // values leave the timer alone.
        r.m_properties.push_back(integerProperty(
            QStringLiteral("Interval"), [t]() -> qint64 { return t ? t->interval() : 0; },
            [t](qint64 v) {
                // Zero would poll as fast as the loop turns; no language file may ask for that.
                if (t && v >= 0 && fitsInt(v))
                    t->setInterval(std::max(int(v), kMinTimerInterval));
            }));
        return;
    }
    auto *widget = qobject_cast<QWidget *>(object);
    if (!widget)
        return;
    addWidgetProperties(r, widget);

    // Tested before the widget classes, so a window's Caption is its title even if its class
    // derives from one of them.
    if (widget == window) {
        QPointer<QWidget> w(widget);
        r.m_properties.push_back(textProperty(
            QStringLiteral("Caption"), [w] { return w ? w->windowTitle() : QString(); },
            [w](const QString &v) {
                if (w)
                    w->setWindowTitle(v);
            }));
        // Reading direction of the whole window, as a language file sets it for Arabic.
        r.m_properties.push_back(textProperty(
            QStringLiteral("BiDiMode"),
            [w] {
                return w && w->layoutDirection() == Qt::RightToLeft ? QStringLiteral("bdRightToLeft")
                                                                    : QStringLiteral("bdLeftToRight");
            },
            [w](const QString &v) {
                if (!w)
                    return;
                if (v.compare(QLatin1String("bdRightToLeft"), Qt::CaseInsensitive) == 0)
                    w->setLayoutDirection(Qt::RightToLeft);
                else if (v.compare(QLatin1String("bdLeftToRight"), Qt::CaseInsensitive) == 0)
                    w->setLayoutDirection(Qt::LeftToRight);
            }));
    } else if (auto *label = qobject_cast<QLabel *>(widget)) {
        QPointer<QLabel> l(label);
        r.m_properties.push_back(textProperty(
            QStringLiteral("Caption"), [l] { return l ? l->text() : QString(); },
            [l](const QString &v) {
                if (l)
                    l->setText(v);
            }));
    } else if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
        QPointer<QAbstractButton> b(button);
        r.m_properties.push_back(textProperty(
            QStringLiteral("Caption"), [b] { return b ? b->text() : QString(); },
            [b](const QString &v) {
                if (b)
                    b->setText(v);
            }));
        // The action is looked up again at each read, so the property follows a new default action
        // and gives null once there is none. The window is passed on because renaming the action
        // is checked against that window's components.
        if (auto *tool = qobject_cast<QToolButton *>(widget); tool && tool->defaultAction()) {
            QPointer<QToolButton> t(tool);
            QPointer<QWidget> win(window);
            r.m_properties.push_back(objectProperty(QStringLiteral("Action"), [t, win]() -> ReflectedObjectPtr {
                return t && t->defaultAction() ? wrap(t->defaultAction(), win) : nullptr;
            }));
        }
    } else if (auto *group = qobject_cast<QGroupBox *>(widget)) {
        QPointer<QGroupBox> g(group);
        r.m_properties.push_back(textProperty(
            QStringLiteral("Caption"), [g] { return g ? g->title() : QString(); },
            [g](const QString &v) {
                if (g)
                    g->setTitle(v);
            }));
        // A radio group keeps its choices as a list of texts and its choice as a position.
        if (group->metaObject()->indexOfProperty("items") >= 0) {
            // Found by declared property, so this works for a group box class that has "items"
            // without knowing the class; a plain QGroupBox gets no Items.
            r.m_properties.push_back(listProperty(
                QStringLiteral("Items"), [g] { return g ? g->property("items").toStringList() : QStringList(); },
                [g](const QStringList &items) {
                    if (g)
                        g->setProperty("items", items);
                }));
        }
        if (group->metaObject()->indexOfProperty("itemIndex") >= 0) {
            r.m_properties.push_back(integerProperty(
                QStringLiteral("ItemIndex"), [g]() -> qint64 { return g ? g->property("itemIndex").toInt() : -1; },
                [g](qint64 v) {
                    if (g && v >= -1 && v <= std::numeric_limits<int>::max())
                        g->setProperty("itemIndex", int(v));
                }));
        }
    } else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
        QPointer<QComboBox> c(combo);
        r.m_properties.push_back(listProperty(
            QStringLiteral("Items"),
            [c] {
                QStringList items;
                for (int i = 0; c && i < c->count(); ++i)
                    items.append(c->itemText(i));
                return items;
            },
            [c](const QStringList &items) {
                if (!c)
                    return;
                QStringList now;
                for (int i = 0; i < c->count(); ++i)
                    now.append(c->itemText(i));
                if (now == items)
                    return;
                // New texts for the same choice: the handlers of a user's choice must not run
                // (a title list would play another title, a speed list reset the speed).
                const QSignalBlocker quiet(c.data());
                // Read before clear(), which resets it to -1.
                const int index = c->currentIndex();
                // With the same count only the texts change; the current item and the data stored
                // with each item survive.
                if (items.size() == now.size()) {
                    for (int i = 0; i < items.size(); ++i)
                        c->setItemText(i, items[i]);
                    return;
                }
                // Rebuilding loses the items' data. The old position is kept where it still
                // exists: with position 2 and two new items, 2 < 2 fails and nothing is selected.
                c->clear();
                c->addItems(items);
                c->setCurrentIndex(index < c->count() ? index : -1);
            }));
        // Positions beyond the list are ignored. Signals are not blocked here, so a change reaches
        // the handlers of currentIndexChanged.
        r.m_properties.push_back(integerProperty(
            QStringLiteral("ItemIndex"), [c]() -> qint64 { return c ? c->currentIndex() : -1; },
            [c](qint64 v) {
                if (c && v >= -1 && v < c->count())
                    c->setCurrentIndex(int(v));
            }));
        r.m_properties.push_back(textProperty(
            QStringLiteral("Text"), [c] { return c ? c->currentText() : QString(); },
            [c](const QString &v) {
                if (!c)
                    return;
                if (c->isEditable()) {
                    c->setEditText(v);
                    return;
                }
                // A fixed list can only show one of its items; another text changes nothing.
                const int index = c->findText(v, Qt::MatchExactly | Qt::MatchCaseSensitive);
                if (index >= 0)
                    c->setCurrentIndex(index);
            }));
    } else if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
        QPointer<QLineEdit> e(edit);
        r.m_properties.push_back(textProperty(
            QStringLiteral("Text"), [e] { return e ? e->text() : QString(); },
            [e](const QString &v) {
                if (e)
                    e->setText(v);
            }));
        r.m_properties.push_back(textProperty(
            QStringLiteral("TextHint"), [e] { return e ? e->placeholderText() : QString(); },
            [e](const QString &v) {
                if (e)
                    e->setPlaceholderText(v);
            }));
    } else if (auto *spin = qobject_cast<QSpinBox *>(widget)) {
        QPointer<QSpinBox> s(spin);
        auto add = [&r, s](const char *name, int (QSpinBox::*get)() const, void (QSpinBox::*set)(int)) {
            r.m_properties.push_back(integerProperty(
                QString::fromLatin1(name), [s, get]() -> qint64 { return s ? (s.data()->*get)() : 0; },
                [s, set](qint64 v) {
                    if (s && fitsInt(v))
                        (s.data()->*set)(int(v));
                }));
        };
        // The box clamps Value to its range, so the limits have to be set first: with a maximum of
        // 99, writing 150 and then raising the maximum to 200 leaves 99. Going through the
        // properties in name order does this, since MaxValue and MinValue sort before Value.
        add("MaxValue", &QSpinBox::maximum, &QSpinBox::setMaximum);
        add("MinValue", &QSpinBox::minimum, &QSpinBox::setMinimum);
        add("Value", &QSpinBox::value, &QSpinBox::setValue);
    } else if (auto *dspin = qobject_cast<QDoubleSpinBox *>(widget)) {
        QPointer<QDoubleSpinBox> s(dspin);
        auto add
            = [&r, s](const char *name, double (QDoubleSpinBox::*get)() const, void (QDoubleSpinBox::*set)(double)) {
                  // Built by hand, as no other branch has a Float property. Nothing is narrowed,
                  // so there is no fitsInt check, but the box rounds the value to its number of
                  // decimals.
                  Property p;
                  p.name = QString::fromLatin1(name);
                  p.kind = PropertyKind::Float;
                  p.getFloat = [s, get] { return s ? (s.data()->*get)() : 0.0; };
                  p.setFloat = [s, set](double v) {
                      if (s)
                          (s.data()->*set)(v);
                  };
                  r.m_properties.push_back(std::move(p));
              };
        add("MaxValue", &QDoubleSpinBox::maximum, &QDoubleSpinBox::setMaximum);
        add("MinValue", &QDoubleSpinBox::minimum, &QDoubleSpinBox::setMinimum);
        add("Value", &QDoubleSpinBox::value, &QDoubleSpinBox::setValue);
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(widget)) {
        QPointer<QPlainTextEdit> p(plain);
        // An empty text reads as one empty line, not as an empty list. Writing replaces the whole
        // text and clears the undo history.
        r.m_properties.push_back(listProperty(
            QStringLiteral("Lines"), [p] { return p ? p->toPlainText().split(u'\n') : QStringList(); },
            [p](const QStringList &lines) {
                if (p)
                    p->setPlainText(lines.join(u'\n'));
            }));
    } else if (auto *text = qobject_cast<QTextEdit *>(widget)) {
        QPointer<QTextEdit> t(text);
        r.m_properties.push_back(listProperty(
            QStringLiteral("Lines"), [t] { return t ? t->toPlainText().split(u'\n') : QStringList(); },
            [t](const QStringList &lines) {
                if (t)
                    t->setPlainText(lines.join(u'\n'));
            }));
    } else if (auto *list = qobject_cast<QListWidget *>(widget)) {
        QPointer<QListWidget> l(list);
        r.m_properties.push_back(listProperty(
            QStringLiteral("Items"),
            [l] {
                QStringList items;
                for (int i = 0; l && i < l->count(); ++i)
                    items.append(l->item(i)->text());
                return items;
            },
            [l](const QStringList &items) {
                if (!l)
                    return;
                // clear() deletes the items, so the selection and any data they carry go with
                // them.
                l->clear();
                l->addItems(items);
            }));
    } else if (auto *status = qobject_cast<QStatusBar *>(widget)) {
        QPointer<QStatusBar> s(status);
        r.m_properties.push_back(textProperty(
            QStringLiteral("SimpleText"), [s] { return s ? s->currentMessage() : QString(); },
            [s](const QString &v) {
                if (s)
                    s->showMessage(v);
            }));
    } else if (tabWidgetOfPage(widget)) {
        // Reached only by pages whose class has no branch above, such as a plain QWidget. The
        // tab's position is looked up at each call, because tabs can be moved or removed after
        // wrapping.
        QPointer<QWidget> page(widget);
        r.m_properties.push_back(textProperty(
            QStringLiteral("Caption"),
            [page] {
                QTabWidget *tabs = page ? tabWidgetOfPage(page) : nullptr;
                return tabs ? tabs->tabText(tabs->indexOf(page)) : QString();
            },
            [page](const QString &v) {
                if (QTabWidget *tabs = page ? tabWidgetOfPage(page) : nullptr)
                    tabs->setTabText(tabs->indexOf(page), v);
            }));
    }
}

// The object must not be null. Passing the object as its own window marks it as one: it then gets
// a component list and its title as Caption.
ReflectedObjectPtr wrap(QObject *object, QWidget *window)
{
    auto r = std::make_shared<TableObject>();
    r->m_className = bareClassName(object);
    r->m_identity = object;
    // Asks by class name, so the code needs no link to Qt WebEngine; the property lets another
    // widget declare itself a browser.
    r->m_webBrowser = object->inherits("QWebEngineView") || object->property(kWebBrowserProperty).toBool();

    QPointer<QObject> o(object);
    QPointer<QWidget> win(window);
    r->m_name = [o] { return o ? o->objectName() : QString(); };
    Property name;
    name.name = QStringLiteral("Name");
    name.kind = PropertyKind::Text;
    name.getText = [o] { return o ? o->objectName() : QString(); };
    name.setText = [o, win](const QString &v) {
        if (!o)
            return;
        // Throws on a bad or taken name, so the old name is still in place then.
        validateName(v, o, win);
        o->setObjectName(v);
    };
    r->m_properties.push_back(std::move(name));

    if (object == window) {
        // Holds only the window pointer. Capturing r here would make the wrapper own itself and
        // never be freed.
        r->m_components = [win] {
            std::vector<ReflectedObjectPtr> result;
            for (QObject *child : componentObjects(win))
                result.push_back(wrap(child, win));
            return result;
        };
    }
    addClassProperties(*r, object, window);
    r->sortProperties();
    return r;
}

} // namespace

// Hides the object and everything below it from component lists, and a window from openWindows.
// Wrappers already handed out are not affected.
void markRuntime(QObject *object)
{
    object->setProperty(kRuntimeProperty, true);
}

ReflectedObjectPtr reflectWindow(QWidget *window)
{
    return window ? wrap(window, window) : nullptr;
}

std::vector<ReflectedObjectPtr> openWindows()
{
    std::vector<ReflectedObjectPtr> result;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        // Names starting with "qt" are left out even without the underscore, so a window named
        // qtabout would not be listed.
        if (qobject_cast<QMenu *>(widget) || isRuntime(widget) || widget->objectName().isEmpty()
            || widget->objectName().startsWith(QLatin1String("qt")))
            continue;
        result.push_back(wrap(widget, widget));
    }
    return result;
}

// Accepts ASCII letters, digits and underscores with no digit in front: btn_2 passes, 2btn and
// Größe do not. The empty check comes first because text[0] and begin() + 1 need a character.
bool isValidComponentName(const QString &text)
{
    if (text.isEmpty())
        return false;
    auto letter = [](QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_'; };
    if (!letter(text[0]))
        return false;
    return std::all_of(
        text.begin() + 1, text.end(), [&letter](QChar c) { return letter(c) || (c >= u'0' && c <= u'9'); });
}

} // namespace stillmark::i18n
