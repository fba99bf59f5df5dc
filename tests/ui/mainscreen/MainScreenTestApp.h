#pragma once

#include <QApplication>

#include <memory>

// The screens are widgets: each test holds an application for its life.
inline std::unique_ptr<QApplication> makeMainScreenTestApp()
{
    static int argc = 1;
    static char name[] = "mainscreen_tests";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return std::make_unique<QApplication>(argc, argv);
}
