#pragma once

#include <stdexcept>
#include <string>

namespace stillmark
{
/// Base of the errors the snapshot, translation and settings code throws. The message is
/// meant for the user: it names what failed (a path, a format, a name) and why, and the
/// window's error display shows it as it stands.
class Exception : public std::runtime_error
{
public:
    explicit Exception(const std::string &message)
        : std::runtime_error(message)
    { }

    std::string message() const { return what(); }
};

/// A failure of the environment: a file that cannot be created, a full disk, a library
/// that gave up.
class RuntimeError : public Exception
{
public:
    using Exception::Exception;
};

/// A value the caller should not have passed, such as an empty picture.
class InvalidArgument : public Exception
{
public:
    using Exception::Exception;
};
}
