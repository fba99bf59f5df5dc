#pragma once

#include <QString>

#include <memory>
#include <vector>

class QTranslator;

// The translation catalogues of the stored interface language, installed
// into the application: Chinese (0) takes Qt's own Chinese texts and ours;
// any other value is English and takes our English catalogue only, so no
// Chinese text of Qt's stays active. A missing file is skipped.
class LanguageCatalogues {
public:
    LanguageCatalogues(int language, const QString& libraryFolder);
    ~LanguageCatalogues();
    LanguageCatalogues(const LanguageCatalogues&) = delete;
    LanguageCatalogues& operator=(const LanguageCatalogues&) = delete;

    // The files that loaded, in load order.
    QStringList loadedFiles() const;

private:
    void load(const QString& name, const QStringList& folders);
    std::vector<std::unique_ptr<QTranslator>> m_translators;
};
