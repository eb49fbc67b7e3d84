#pragma once

#include <QString>

#include "errors.h"

namespace stillmark::i18n
{

/// The program's error hierarchy, constructed from the translator's own texts.
using Exception = stillmark::Exception;

/// A failure of the environment, such as a file that cannot be written.
class RuntimeError : public stillmark::RuntimeError
{
public:
    explicit RuntimeError(const QString &message)
        : stillmark::RuntimeError(message.toStdString())
    { }
};

/// A value that the receiver refuses, such as a component name that is no identifier.
class InvalidArgument : public stillmark::InvalidArgument
{
public:
    explicit InvalidArgument(const QString &message)
        : stillmark::InvalidArgument(message.toStdString())
    { }
};

} // namespace stillmark::i18n
