#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace stillmark::test
{
struct ToolResult
{
    int exitCode = -1;
    std::string output; // standard output followed by standard error
};

/// Runs a shell command line and collects what it prints.
ToolResult runTool(const std::string &command);

/// Quotes text for the shell.
std::string quoted(const std::string &text);

/// Whether a program is on the PATH.
bool haveTool(const std::string &name);

std::vector<uint8_t> readFile(const std::string &path);
void writeFile(const std::string &path, const std::vector<uint8_t> &bytes);

/// A fresh folder under the system's temporary folder, removed with its content on destruction.
class TempFolder
{
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;

    const std::string &path() const { return m_path; }
    std::string file(const std::string &name) const { return m_path + "/" + name; }
    /// Names of the entries in the folder, sorted.
    std::vector<std::string> entries() const;

private:
    std::string m_path;
};
}
