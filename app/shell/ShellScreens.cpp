/*
 * Hands out the one shared table, built empty on first use.
 */
#include "app/shell/ShellScreens.h"

ShellScreens& ShellScreens::instance()
{
    static ShellScreens screens;
    return screens;
}
