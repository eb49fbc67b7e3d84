// The template export of the translator: windows written into a language file under the keys
// the translator reads back.
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include "exceptions.h"
#include "langchanger.h"

namespace stillmark::i18n
{

namespace
{

const QString kCaptions = QStringLiteral("LngCaptions");
const QString kControls = QStringLiteral("LngControls");
const QString kTranslations = QStringLiteral("Translations");
const QString kNameProperty = QStringLiteral("Name");
const QString kActionProperty = QStringLiteral("Action");

bool hasAction(const ReflectedObject &object)
{
    for (const PropertyInfo &property : object.properties()) {
        if (property.kind == PropertyKind::Object && property.name == kActionProperty)
            return object.objectValue(property.name) != nullptr;
    }
    return false;
}

// A text that a caption entry translates everywhere needs no entry of its own; comment keys
// translate nothing, so they cover nothing either.
bool coveredByCaption(const LangFile &file, const QString &value)
{
    return !trimBlanks(value).startsWith(u'#') && file.hasKey(kCaptions, value);
}

void requireKinds(TSaveKindsProperties kinds)
{
    if (!(kinds & (skStringProperties | skIntegerProperties | skFloatProperties)))
        throw InvalidArgument(QStringLiteral("Filter is not defined"));
}

} // namespace

void TLangChanger::SetTemplateFile(const QString &path)
{
    m_templateFile = path;
}

void TLangChanger::SaveProperties(const ReflectedObjectPtr &form, TSaveKindsProperties kinds)
{
    requireKinds(kinds);
    m_savedForm = form;
    m_savedFormComponents.clear();
    if (!form)
        return;
    const std::vector<ReflectedObjectPtr> components = form->components();
    for (const ReflectedObjectPtr &component : components)
        m_savedFormComponents.insert(component->identity());

    const QString formName = form->name();
    SaveObject(*form, formName, kinds);
    for (const ReflectedObjectPtr &component : components) {
        if (!component->isWebBrowser())
            SaveObject(*component, formName + u'.' + component->name(), kinds);
    }
}

void TLangChanger::SaveObject(ReflectedObject &object, const QString &objectName, TSaveKindsProperties kinds)
{
    requireKinds(kinds);
    i18n::LangFile file;
    if (QFileInfo::exists(m_templateFile)) {
        // Written back in full below: a file that cannot be read must not be replaced by the
        // entries of one object.
        QFile existing(m_templateFile);
        if (!existing.open(QIODevice::ReadOnly))
            throw RuntimeError(QStringLiteral("Cannot read %1: %2").arg(m_templateFile, existing.errorString()));
        file = i18n::LangFile::parse(existing.readAll());
    }
    m_exportChain.clear();
    saveObject(object, objectName, kinds, file);
}

void TLangChanger::saveObject(
    ReflectedObject &object, const QString &objectName, TSaveKindsProperties kinds, i18n::LangFile &file)
{
    m_exportChain.insert(object.identity());
    const bool shared = objectName.endsWith(m_lngPostfix, Qt::CaseSensitive);
    const QString keyPrefix = (shared ? objectName.mid(objectName.lastIndexOf(u'.') + 1) : objectName) + u'.';
    const QString &section = shared ? kControls : kTranslations;
    auto excluded
        = [this](const QString &property) { return m_excludeProperties.contains(property, Qt::CaseInsensitive); };
    // Asked once: an object with a set Action takes its caption and hint from it.
    std::optional<bool> actionSet;

    for (const PropertyInfo &property : object.properties()) {
        switch (property.kind) {
        case PropertyKind::Text: {
            if (!(kinds & skStringProperties) || excluded(property.name) || property.name == kNameProperty)
                break;
            const QString value = RemoveEnter(trimBlanks(object.textValue(property.name)));
            if (value.isEmpty())
                break;
            if (property.name == QLatin1String("Caption") || property.name == QLatin1String("Hint")) {
                if (!actionSet)
                    actionSet = hasAction(object);
                if (*actionSet)
                    break;
            }
            if (!shared && coveredByCaption(file, value))
                break;
            file.setValue(section, keyPrefix + property.name, value);
            break;
        }
        case PropertyKind::TextList: {
            // The items of a box or a radio group, written as the list value that sets them
            // again; a list that value could not give back (a memo's lines with commas in
            // them, an item holding the separator) is content rather than interface text.
            if (!(kinds & skStringProperties) || excluded(property.name))
                break;
            const QStringList items = object.listValue(property.name);
            QString value = items.join(m_separator);
            if (!items.isEmpty() && trimBlanks(items.last()).isEmpty())
                value += m_separator;
            value = RemoveEnter(value);
            if (trimBlanks(value).isEmpty() || splitListValue(RestoreEnter(value), m_separator) != items)
                break;
            file.setValue(section, keyPrefix + property.name, value);
            break;
        }
        case PropertyKind::Integer:
            if ((kinds & skIntegerProperties) && !excluded(property.name))
                file.setValue(section, keyPrefix + property.name, QString::number(object.integerValue(property.name)));
            break;
        case PropertyKind::Float:
            if ((kinds & skFloatProperties) && !excluded(property.name))
                file.setValue(section, keyPrefix + property.name, exportedFloat(object.floatValue(property.name)));
            break;
        case PropertyKind::Object: {
            const ReflectedObjectPtr nested = object.objectValue(property.name);
            // Another component (a menu, a buddy) is exported as itself; a chain back to an
            // object already being walked would never end.
            if (!nested || m_savedFormComponents.count(nested->identity()) || m_exportChain.count(nested->identity()))
                break;
            saveObject(*nested, objectName + u'.' + property.name, kinds, file);
            break;
        }
        case PropertyKind::Other:
            break;
        }
    }
    file.save(m_templateFile);
    m_exportChain.erase(object.identity());
}

QString TLangChanger::exportedFloat(double value) const
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    return text.replace(u'.', m_decimalSeparator);
}

void ExportTemplate(
    TLangChanger &changer, const ReflectedObjectPtr &mainWindow, const std::vector<TemplateDialog> &dialogs)
{
    changer.SaveProperties(mainWindow, skStringProperties);
    for (const TemplateDialog &dialog : dialogs)
        dialog([&changer](const ReflectedObjectPtr &window) { changer.SaveProperties(window, skStringProperties); });
}

} // namespace stillmark::i18n
