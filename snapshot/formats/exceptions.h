#pragma once

#include <stdexcept>
#include <string>

namespace stillmark
{
    /// Base of the errors the snapshot and imaging code throws. The message is meant for the
    /// user: it names what failed (a path, a format) and why.
    class Exception : public std::runtime_error
    {
    public:
        explicit Exception(const std::string &message)
            : std::runtime_error(message)
        {
        }

        std::string message() const
        {
            return what();
        }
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
