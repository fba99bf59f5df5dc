#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

class ChildProcess;

// What a user saw of an updater run: the last status line of its window and
// the text of the box it ended with (empty: none), as the updater reports
// them on its output, and how the process ended.
struct UpdaterSeen {
    int rc = -1;
    std::string status;
    std::string box;
    std::string output;
    std::chrono::seconds took {0};
    // The ended updater's process group: what it started (the product it
    // restarted) runs until this goes.
    std::shared_ptr<ChildProcess> process;
};

// Runs the launcher as a user starts it and, when its updater (or the
// launcher itself) ends with a box, closes the box as the user would (the close button of its title
// bar) once it is on the screen. Only the boxes of that process are closed.
UpdaterSeen runAsAUser(const std::string& program, const std::vector<std::string>& args);
