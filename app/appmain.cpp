#include "AppPaths.h"
#include "Logger.h"
#include "OvelaCamera.h"
#include "OvelaCameraApp.h"
#include "SettingConfig.h"
#include "StartupArguments.h"
#include "qt_post.h"

#include "KitUtils.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QSettings>
#include <QTranslator>

#include <memory>
#include <vector>

namespace {

// The kit's family when one of the designed fonts is installed; otherwise
// the CJK family the kit substitutes for them, so that Chinese and English
// text look as designed; Qt's default only when neither exists.
QString applicationFontFamily()
{
    QString family = kitDefaultFontFamily();
    if (!family.isEmpty())
        return family;
    const QStringList installed = QFontDatabase::families();
    for (const QString& candidate : QFont::substitutes(QStringLiteral("Microsoft YaHei"))) {
        if (installed.contains(candidate))
            return candidate;
    }
    return QObject::tr("Microsoft YaHei");
}

// The catalogues of one language: Chinese (0) takes Qt's own Chinese texts
// and ours; any other value is English and takes our English catalogue
// only, so no Chinese text of Qt's stays active. A missing file is skipped.
std::vector<std::unique_ptr<QTranslator>> loadCatalogues(int language, const QString& libraryFolder)
{
    std::vector<std::unique_ptr<QTranslator>> loaded;
    auto load = [&](const QString& name, const QStringList& folders) {
        auto translator = std::make_unique<QTranslator>();
        for (const QString& folder : folders) {
            if (translator->load(name, folder)) {
                QCoreApplication::installTranslator(translator.get());
                loaded.push_back(std::move(translator));
                return;
            }
        }
    };
    if (language == 0) {
        load(QStringLiteral("qt_zh_CN"), {libraryFolder, QLibraryInfo::path(QLibraryInfo::TranslationsPath)});
        load(QStringLiteral("qtbase_zh_CN"), {QLibraryInfo::path(QLibraryInfo::TranslationsPath)});
        load(QStringLiteral("ovelacamera_zh"), {libraryFolder});
    } else {
        load(QStringLiteral("ovelacamera_en"), {libraryFolder});
    }
    return loaded;
}

} // namespace

// The main library's entry, called by the launcher with its own arguments in
// UTF-8. Runs the GUI and returns when the application quits.
extern "C" __attribute__((visibility("default"))) int appmain(int argc, char** argv)
{
    OvelaCameraApp app(argc, argv);

    QFont font;
    font.setStyleStrategy(QFont::PreferAntialias);
    font.setFamily(applicationFontFamily());
    font.setPixelSize(12);
    QApplication::setFont(font);

    const QString libraryFolder = OvelaCameraApp::libraryFolder();
    int language = 0;
    {
        QSettings settings(SettingConfig::settingFilePath(), QSettings::IniFormat);
        language = settings.value(QStringLiteral("language/type"), 0).toInt();
    }
    const auto catalogues = loadCatalogues(language, libraryFolder);

    if (!app.init())
        return 0;

    StartupArguments arguments;
    if (argc > 1)
        arguments.parse(QString::fromUtf8(argv[1]));

    const QString productFolder = QString::fromStdString(ov::common::tools::get_app_data_directory_utf8("vantiro\\"));
    const QString logConfig = productFolder + QStringLiteral("log/vantirolog.cfg");
    if (!QFile::exists(logConfig))
        QFile::copy(libraryFolder + QStringLiteral("/vantirolog.cfg"), logConfig);
    if (!QDir(productFolder + QStringLiteral("config")).exists())
        QDir().mkpath(productFolder + QStringLiteral("config"));
    if (!QDir(productFolder + QStringLiteral("install")).exists())
        QDir().mkdir(productFolder + QStringLiteral("install"));

    ov::logger::init_log4plus_logger(productFolder.toStdString(), "vantirolog", true, "log", "vantirolog.cfg", false);
    OV_LOG(2, "main", 200, "main param, width:" << arguments.width << " height:" << arguments.height);

    QCoreApplication::addLibraryPath(QStringLiteral("%1/plugin").arg(libraryFolder));
    qt_post::instance().init();

    int result = 0;
    {
        OvelaCamera window;
        app.setMainWindow(&window);
        result = QApplication::exec();
        app.setMainWindow(nullptr);
    }
    return result;
}
