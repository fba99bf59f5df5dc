/*
 * Loads the translators in the constructor, keeps them in a vector that owns them, and takes them
 * out of the application again in the destructor. The texts therefore stay translated as long as
 * this object lives.
 */
#include "app/shell/LanguageCatalogues.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QStringList>
#include <QTranslator>

LanguageCatalogues::LanguageCatalogues(int language, const QString& libraryFolder)
{
    const QString qtFolder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (language == 0) {
        load(QStringLiteral("qt_zh_CN"), {libraryFolder, qtFolder});
        load(QStringLiteral("qtbase_zh_CN"), {qtFolder});
        // Loaded last on purpose of order: Qt asks the newest translator first, so our texts win
        // over Qt's.
        load(QStringLiteral("ovelacamera_zh"), {libraryFolder});
    } else {
        load(QStringLiteral("ovelacamera_en"), {libraryFolder});
    }
}

LanguageCatalogues::~LanguageCatalogues()
{
    for (auto& translator : m_translators)
        QCoreApplication::removeTranslator(translator.get());
}

void LanguageCatalogues::load(const QString& name, const QStringList& folders)
{
    auto translator = std::make_unique<QTranslator>();
    // The first folder that has the file wins; a translator that loads nowhere is freed on return.
    for (const QString& folder : folders) {
        if (translator->load(name, folder)) {
            QCoreApplication::installTranslator(translator.get());
            m_translators.push_back(std::move(translator));
            return;
        }
    }
}

QStringList LanguageCatalogues::loadedFiles() const
{
    QStringList files;
    for (const auto& translator : m_translators)
        files << translator->filePath();
    return files;
}
