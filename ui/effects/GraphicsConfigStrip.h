#pragma once

#include "ui/effects/store/ConfigStripPaging.h"
#include "ui/effects/store/GraphicsConfigList.h"

#include <QObject>
#include <QString>

#include <functional>
#include <list>

class QAbstractButton;
class QAction;
class QLabel;
class QPropertyAnimation;
class QTableWidget;
class QTableWidgetItem;
class QWidget;

// The strip of saved graphics configurations on the effect page's
// "Graphics" tab: one snapshot per configuration, five to a page, paged by
// two arrows, with a menu to preview or rename a picture. It keeps the list
// of configurations and writes it at every change. What a configuration
// holds and what applying one does on the page come through the hooks.
class GraphicsConfigStrip : public QObject {
    Q_OBJECT
public:
    enum Role { NameRole = 33, PathRole = 35, AppliedRole = 39, SystemRole = 42, DownloadedRole = 51 };
    static constexpr int kAddSlideMs = 600;
    static constexpr int kSlideMs = 500;

    struct Widgets {
        QWidget* page = nullptr; // parent of the menu and the animation
        QTableWidget* grid = nullptr;
        QAbstractButton* left = nullptr;
        QAbstractButton* right = nullptr;
        QLabel* pageLabel = nullptr;
    };
    struct Hooks {
        // Writes the whole list (usedGraphicsConfig.xml).
        GraphicsConfigList::Writer write;
        // The page's present state as a configuration with this picture.
        std::function<UsedEffectSettings(const QString& picturePath)> capture;
        // Applies a configuration's camera, filter, flips, beauty and colour.
        std::function<void(const UsedEffectSettings&)> apply;
        // Asks the main screen for a snapshot numbered n + 1.
        std::function<void(int n)> requestSnapshot;
        // Opens the rename dialog on a picture; its answer comes to onRenameSlot.
        std::function<void(const QString& picturePath)> rename;
        // Shows a picture in the desktop's viewer.
        std::function<void(const QString& picturePath)> preview;
        // Where the selected configuration's cell is kept, when the page
        // keeps it (its colour controls clear it); empty: the strip keeps it.
        std::function<QTableWidgetItem*()> selected;
        std::function<void(QTableWidgetItem*)> select;
    };

    GraphicsConfigStrip(Widgets widgets, Hooks hooks, QString snapshotFolder, QObject* parent = nullptr);

    void loadGraphicsConfigs(std::list<UsedEffectSettings> configs);
    void addEffectPicture(const QString& picturePath);
    // Selects the configuration of this picture at start and shows its page.
    void selectSavedConfig(const QString& picturePath);
    // Any change of a colour value: no configuration is selected any more.
    void clearSelection();

    QTableWidgetItem* appliedCell() const;
    const GraphicsConfigList& configs() const { return m_list; }
    const ConfigStripPaging& paging() const { return m_paging; }
    int cellCount() const;
    QPropertyAnimation* slide() const { return m_slide; }
    QString labelText(int page, int count) const;

public slots:
    void onSaveGraphicsConfig();
    void onVisualDisplay(QTableWidgetItem* cell);
    void DeleteVisualDisplay(QTableWidgetItem* cell);
    void onMoveConfigs();
    void showRClickedMenu(QTableWidgetItem* cell);
    void menuCmd(QAction* action);
    void onRenameSlot(const QString& newPath);

private:
    void setApplied(QTableWidgetItem* cell);
    QTableWidgetItem* makeCell(const QString& picturePath, bool applied) const;
    void widenTo(int columns);
    void updateLabel();
    // Moves the grid towards the current page; a running slide is stopped
    // first unless `keepRunning`, which retargets it instead.
    void slideToCurrent(int durationIfNew, bool keepRunning);

    Widgets m_w;
    Hooks m_hooks;
    QString m_snapshotFolder;
    GraphicsConfigList m_list;
    ConfigStripPaging m_paging;
    QTableWidgetItem* m_applied = nullptr;
    QTableWidgetItem* m_rclicked = nullptr;
    QPropertyAnimation* m_slide = nullptr;
};
