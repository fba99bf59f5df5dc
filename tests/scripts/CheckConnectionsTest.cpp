/*
 * Runs the CHECK_CONNECTIONS program on small trees made for the purpose and reads its exit status
 * and report: 0 for a tree it accepts, 1 when it finds a Qt method named in a string. checkTree()
 * writes the given files into a temporary folder and passes that folder as the only argument. The
 * snippets of a test go into one tree under numbered file names, so one run covers them and the
 * report tells them apart. The last test points the same program at the real source tree.
 */
#include "tests/support/ChildProcess.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <iterator>
#include <utility>
#include <vector>

namespace {

// Makes the folders on the way, so callers can give nested paths. ASSERT_TRUE needs a void
// function and leaves only this one; the caller goes on, with the test already marked as failed.
void writeFile(const QString& top, const QString& path, const QByteArray& text)
{
    const QString full = top + "/" + path;
    QDir().mkpath(QFileInfo(full).path());
    QFile file(full);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// Runs the check once on a small tree of the given files (path, code).
int checkTree(const std::vector<std::pair<QString, QByteArray>>& files, std::string* out)
{
    // The folder is deleted on return, so only the status and the text in out outlive the call.
    QTemporaryDir dir;
    for (const auto& [path, code] : files)
        writeFile(dir.path(), path, code);
    return ChildProcess::run(CHECK_CONNECTIONS, {dir.path().toStdString()}, out);
}

// Gives snippet 3 the path ui/mainscreen/Case3.cpp. Building the tree and looking up the report
// both use it, so the two numberings cannot drift apart.
QString caseFile(int index)
{
    return QStringLiteral("ui/mainscreen/Case%1.cpp").arg(index);
}

TEST(CheckConnections, AcceptsTypedConnectionsAndCalls)
{
    const char* accepted[] = {
        "connect(a, &A::clicked, b, &B::onClicked);\n",
        "QMetaObject::invokeMethod(this, &Screen::show, Qt::QueuedConnection);\n",
        "QMetaObject::invokeMethod(window, [this] { show(); }, Qt::QueuedConnection);\n",
        "QMetaObject::invokeMethod(\n    target.data(),\n    [target] { target->update(); });\n",
        // Words in comments and texts are no code.
        "// once connected with SIGNAL(clicked()) by name\nint x;\n",
        "/* invokeMethod(this, \"show\") */\n",
        "const char* text = \"SLOT(onClose()) indexOfSignal(x)\";\n",
        "auto raw = R\"(SIGNAL(a()))\";\n",
    };
    std::vector<std::pair<QString, QByteArray>> files;
    // The size is read before the new entry is added, so the first snippet becomes Case0 and the
    // index equals its place in the array.
    for (const char* code : accepted)
        files.emplace_back(caseFile(int(files.size())), code);
    std::string out;
    EXPECT_EQ(checkTree(files, &out), 0) << out;
}

TEST(CheckConnections, RefusesEachMethodNamedInAString)
{
    struct Case {
        const char* code;
        const char* reported; // after "<file>:"
    };
    // The reported line is the one where the call starts: the invokeMethod() spread over three
    // lines is expected at 1, though its string stands on the third. The comma inside f(x, y) must
    // not be taken for the end of the first argument.
    const Case cases[] = {
        {"connect(a, SIGNAL(clicked()), b, SLOT(onClicked()));\n", "1: SIGNAL() names a method"},
        {"connect(a, &A::clicked, b, SLOT(onClicked()));\n", "1: SLOT() names a method"},
        {"QMetaObject::invokeMethod(panel, \"recordStopped\");\n", "1: invokeMethod() calls a method by its name"},
        {"QMetaObject::invokeMethod(\n  f(x, y),\n  \"save\", Qt::DirectConnection);\n",
            "1: invokeMethod() calls a method by its name"},
        {"QMetaObject::invokeMethod(this, QByteArrayLiteral(\"save\"));\n", "1: invokeMethod() calls a method"},
        {"call(Q_ARG(int, 2));\n", "1: Q_ARG() names a method"},
        {"if (o->metaObject()->indexOfSlot(\"x()\") >= 0) {}\n", "1: indexOfSlot() looks a method up"},
        {"int line2;\nbool has = meta->indexOfSignal(name) >= 0;\n", "2: indexOfSignal() looks a method up"},
        {"QMetaObject::connectSlotsByName(this);\n", "1: connectSlotsByName() looks a method up"},
    };
    std::vector<std::pair<QString, QByteArray>> files;
    for (const Case& c : cases)
        files.emplace_back(caseFile(int(files.size())), c.code);
    std::string out;
    // The status is 1 however many findings there are. The cases share this one report, so the
    // check must go on after its first finding.
    EXPECT_EQ(checkTree(files, &out), 1);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // For i = 7 this is "ui/mainscreen/Case7.cpp:2: indexOfSignal() looks a method up". The
        // text may stop short of the full message, since it is only searched for.
        const std::string expected = caseFile(int(i)).toStdString() + ":" + cases[i].reported;
        EXPECT_NE(out.find(expected), std::string::npos) << expected << "\n" << out;
    }
}

TEST(CheckConnections, LooksAtEveryProductFolderButNotTheTests)
{
    const QByteArray code = "connect(a, SIGNAL(x()), b, SLOT(y()));\n";
    const char* folders[] = {"app/shell", "widgets", "src/screencap", "launcher/updater", "platform/v4l2", "tools/probe"};
    // The file under tests holds the same refused line as the others, so its absence from the
    // report can only come from its folder.
    std::vector<std::pair<QString, QByteArray>> files {{"tests/ui/FakePanel.h", code}};
    for (const char* folder : folders)
        files.emplace_back(QString::fromLatin1(folder) + "/File.cpp", code);
    std::string out;
    EXPECT_EQ(checkTree(files, &out), 1);
    for (const char* folder : folders)
        EXPECT_NE(out.find(std::string(folder) + "/File.cpp:1: SIGNAL()"), std::string::npos) << folder << out;
    EXPECT_EQ(out.find("tests/"), std::string::npos) << out;
}

// Holds the real sources to the rule, so a connection by name added to a product folder fails here
// with its place in the output.
TEST(CheckConnections, TheSourceTreeNamesNoMethodInAString)
{
    std::string out;
    EXPECT_EQ(ChildProcess::run(CHECK_CONNECTIONS, {SOURCE_TOP}, &out), 0) << out;
}

} // namespace
