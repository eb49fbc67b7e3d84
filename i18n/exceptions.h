#pragma once

#include <exception>

#include <QByteArray>
#include <QString>

namespace stillmark::i18n {

/// Base of the errors the translator and its property layer raise. Carries a message meant
/// for the user; the window handler that catches it shows message().
class Exception : public std::exception
{
public:
    explicit Exception(QString message)
        : m_message(std::move(message))
        , m_utf8(m_message.toUtf8())
    {
    }

    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

/// A failure of the environment, such as a file that cannot be written.
class RuntimeError : public Exception
{
public:
    using Exception::Exception;
};

/// A value that the receiver refuses, such as a component name that is no identifier.
class InvalidArgument : public Exception
{
public:
    using Exception::Exception;
};

} // namespace stillmark::i18n
