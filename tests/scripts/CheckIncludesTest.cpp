/*
 * Runs the CHECK_INCLUDES program on a small tree that keeps the include rules, then on the same
 * tree with one violation planted, and reads the exit status and report. checkTree() builds the
 * tree afresh for each call, so a planted file cannot affect the next case. The last test runs the
 * program on the real source tree.
 */
#include "tests/support/ChildProcess.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// Opening with WriteOnly empties a file that is already there, so writing to the same path a
// second time replaces its text.
void writeFile(const QString& top, const QString& path, const QByteArray& text)
{
    const QString full = top + "/" + path;
    QDir().mkpath(QFileInfo(full).path());
    QFile file(full);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// Runs the check on a small tree: two platform layers, a picture library, an
// engine feature with a core library, a shell leaf library and a screen.
int checkTree(const QString& plantedPath, const QByteArray& plantedText, std::string* out)
{
    QTemporaryDir dir;
    const QString top = dir.path();
    writeFile(top, "platform/com/Guid.h", "#pragma once\n");
    writeFile(top, "platform/dshow/IPin.h", "#include \"platform/com/Guid.h\"\n");
    writeFile(top, "picture/PictureView.h", "#pragma once\n");
    writeFile(top, "filter/COvPin.cpp", "#include \"platform/dshow/IPin.h\"\n#include \"picture/PictureView.h\"\n");
    // Only PcmRoutines.cpp belongs to the core library. That is why KalaOK.cpp in the same folder
    // may include QWidget further down, while PcmRoutines may go no further than QtCore and
    // QImage.
    writeFile(top, "src/audio/CMakeLists.txt", "add_library(vantiro_audio_core STATIC PcmRoutines.cpp)\n");
    writeFile(top, "src/audio/PcmRoutines.h", "#include <QtCore/QString>\n");
    writeFile(top, "src/audio/PcmRoutines.cpp", "#include \"src/audio/PcmRoutines.h\"\n#include <QImage>\n");
    writeFile(top, "app/qtpost/qt_post.h", "#pragma once\n");
    writeFile(top, "app/settings/SettingConfig.h", "#pragma once\n");
    writeFile(top, "src/audio/KalaOK.cpp", "#include \"app/qtpost/qt_post.h\"\n#include <QWidget>\n");
    writeFile(top, "ui/mainscreen/CameraMainUI.cpp", "#include \"app/settings/SettingConfig.h\"\n");
    // Planted last, so that a path already in the tree, such as src/audio/PcmRoutines.h, is
    // overwritten by the bad text. An empty path leaves the tree as it is.
    if (!plantedPath.isEmpty())
        writeFile(top, plantedPath, plantedText);
    return ChildProcess::run(CHECK_INCLUDES, {top.toStdString()}, out);
}

TEST(CheckIncludes, AcceptsATreeThatKeepsTheRules)
{
    std::string out;
    // The empty braces give an empty path, so nothing is planted. If this fails, the refusals
    // below prove little, as the base tree would be refused by itself.
    EXPECT_EQ(checkTree({}, {}, &out), 0) << out;
}

TEST(CheckIncludes, RefusesEachPlantedViolation)
{
    struct Case {
        const char* path;
        const char* text;
        const char* reported;
    };
    // The third field is a piece of the message for the rule that should fire. "SettingConfig.h"
    // is refused for lacking its folder, although a ui file may include the same header as
    // "app/settings/SettingConfig.h".
    const Case cases[] = {
        {"platform/com/Bad.cpp", "#include \"src/audio/PcmRoutines.h\"\n", "may not include"},
        {"filter/Bad.cpp", "#include \"app/qtpost/qt_post.h\"\n", "may not include"},
        {"src/audio/Bad.cpp", "#include \"app/settings/SettingConfig.h\"\n", "may not include"},
        {"src/audio/Bad.cpp", "#include \"ui/mainscreen/CameraMainUI.cpp\"\n", "may not include"},
        {"app/settings/Bad.cpp", "#include \"ui/mainscreen/CameraMainUI.cpp\"\n", "may not include"},
        {"ui/Bad.cpp", "#include \"SettingConfig.h\"\n", "does not name its folder"},
        {"ui/Bad.cpp", "#include \"app/settings/Missing.h\"\n", "is no file"},
        {"src/audio/PcmRoutines.h", "#include <QWidget>\n", "without a display"},
        {"src/audio/PcmRoutines.h", "#include <QtWidgets/QLabel>\n", "without a display"},
        {"src/audio/CMakeLists.txt",
            "add_library(vantiro_audio_core STATIC PcmRoutines.cpp)\n"
            "target_link_libraries(vantiro_audio_core PUBLIC Qt6::Widgets)\n",
            "links Qt6::Widgets"},
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(checkTree(c.path, c.text, &out), 1) << c.path << ": " << c.text;
        // The status alone would also be 1 if another rule had fired; the text ties the refusal to
        // the planted line.
        EXPECT_NE(out.find(c.reported), std::string::npos) << out;
    }
}

// Holds the real sources to the same rules, with the report shown on failure.
TEST(CheckIncludes, TheSourceTreeKeepsTheRules)
{
    std::string out;
    EXPECT_EQ(ChildProcess::run(CHECK_INCLUDES, {SOURCE_TOP}, &out), 0) << out;
}

} // namespace
