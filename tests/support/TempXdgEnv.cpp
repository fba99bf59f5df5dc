/*
 * Moves the process environment into a fresh temporary folder and back: the constructor records
 * the old values before overwriting them, and the destructor replays that record and deletes the
 * folder. Child processes started meanwhile inherit the changed environment, and objects whose
 * lives overlap must end in reverse order.
 */
#include "tests/support/TempXdgEnv.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <sys/stat.h>

namespace fs = std::filesystem;

TempXdgEnv::TempXdgEnv()
    : saved_{{"XDG_DATA_HOME", false, {}},
             {"XDG_CONFIG_HOME", false, {}},
             {"XDG_RUNTIME_DIR", false, {}},
             {"XDG_STATE_HOME", false, {}},
             {"HOME", false, {}}}
{
    std::string pattern = (fs::temp_directory_path() / "vantiro-test-XXXXXX").string();
    // mkdtemp fills in the X's in place. A throw here comes before the environment is touched, so
    // nothing needs restoring.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
    for (auto& s : saved_) {
        if (const char* v = std::getenv(s.name)) {
            // Tells a variable set to an empty value from one not set, which the destructor must
            // unset.
            s.had = true;
            s.value = v;
        }
    }
    fs::create_directories(dataHome());
    fs::create_directories(configHome());
    fs::create_directories(runtimeDir());
    fs::create_directories(root_ + "/home");
    chmod(runtimeDir().c_str(), 0700);
    setenv("XDG_DATA_HOME", dataHome().c_str(), 1);
    setenv("XDG_CONFIG_HOME", configHome().c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtimeDir().c_str(), 1);
    setenv("XDG_STATE_HOME", stateHome().c_str(), 1);
    setenv("HOME", (root_ + "/home").c_str(), 1);
}

TempXdgEnv::~TempXdgEnv()
{
    for (auto& s : saved_) {
        if (s.had)
            setenv(s.name, s.value.c_str(), 1);
        else
            unsetenv(s.name);
    }
    // The error code keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(root_, ec);
}

std::string TempXdgEnv::vantiroConfigDir() const
{
    std::string dir = dataHome() + "/vantiro/config";
    fs::create_directories(dir);
    return dir;
}

std::string readWholeFile(const std::string& path)
{
    // A file that cannot be opened reads as an empty string, just like an empty file.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeWholeFile(const std::string& path, const std::string& bytes)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
