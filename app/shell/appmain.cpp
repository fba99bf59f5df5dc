#include "app/qtpost/qt_post.h"

#include "platform/basekit/AppPaths.h"
#include "platform/crash/CrashHandler.h"
#include "platform/tracewell/Logger.h"

#include <QApplication>

// The main library's entry, called by the launcher with its own arguments in
// UTF-8. Runs the GUI and returns when the application quits.
extern "C" __attribute__((visibility("default"))) int appmain(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The configuration stays in the data folder; the logs go to the state
    // folder (an absolute log folder replaces the one under the data folder).
    ov::logger::init_log4plus_logger(ov::common::tools::get_app_data_directory_utf8("vantiro\\"), "vantirolog", true,
                                     ov::common::tools::get_state_directory_utf8("vantiro/log"), "vantirolog.cfg", false);
    // The libraries loaded by now may have set crash handlers of their own.
    if (const int taken = ov::crash::CrashHandler::reclaim())
        OV_LOG(4, "app\\appmain", __LINE__, "crash handler taken back for " << taken << " signals");
    qt_post::instance().init();
    qt_post::instance().shutdown();
    return 0;
}
