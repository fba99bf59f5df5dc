#pragma once

#include <string>

// Gives one test its own XDG data, config, state and runtime folders (and HOME), so
// nothing a test writes reaches the user's real files or another test.
// The previous environment comes back when the object goes away.
class TempXdgEnv {
public:
    TempXdgEnv();
    ~TempXdgEnv();
    TempXdgEnv(const TempXdgEnv&) = delete;
    TempXdgEnv& operator=(const TempXdgEnv&) = delete;

    const std::string& root() const { return root_; }
    std::string dataHome() const { return root_ + "/data"; }
    std::string configHome() const { return root_ + "/config"; }
    std::string runtimeDir() const { return root_ + "/runtime"; }
    std::string stateHome() const { return root_ + "/state"; }
    // The application's configuration folder, created on demand.
    std::string vantiroConfigDir() const;

private:
    struct Saved {
        const char* name;
        bool had;
        std::string value;
    };
    std::string root_;
    Saved saved_[5];
};

// Reads and writes whole files in tests.
std::string readWholeFile(const std::string& path);
void writeWholeFile(const std::string& path, const std::string& bytes);
