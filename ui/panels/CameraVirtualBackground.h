#pragma once

#include "app/settings/SaveCoalescer.h"
#include "ui/effects/store/EffectCatalogue.h"
#include "ui/effects/store/EffectMan.h"
#include "ui/effects/store/MatEffectSettings.h"

#include <QColor>
#include <QPixmap>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <memory>

class EmptyPageNotice;
class MatEngine;
class MessageTipWidget;
class OVButton;
class OVCheckBox;
class OVSlider;
class OvBasalTablewidget;
class QLabel;
class QMovie;
class QScrollArea;
class QTableWidgetItem;
class ScreenColourPicker;
class VsChildDelegate;

// The Fantasy tab: the colour-key matte (switch, four key parameters, the
// key colour picked from the screen) and the grid of backgrounds behind it,
// pictures, GIFs and videos from the effect catalogue and the user's own.
class CameraVirtualBackground : public QWidget {
    Q_OBJECT
public:
    // Cell roles of the background grid.
    enum Role {
        NameRole = 33,
        PathRole = 35,
        ShowTypeRole = 37,
        ColourRole = 38,
        AppliedRole = 39,
        TypeRole = 41,
        SystemRole = 42,
        VideoRole = 46,
        KindRole = 48,
        DownloadedRole = 51,
    };
    static constexpr int kColumns = 4;
    static constexpr int kColumnWidth = 105;
    static constexpr int kRowHeight = 95;
    // The catalogue's loading or no-network picture, and the refresh button
    // beside it, take a row's room after the last row of cells.
    static constexpr int kStatusHeight = kRowHeight;
    // Under them, once the catalogue could not be had: why, and when a
    // retry failed.
    static constexpr int kFailureTextHeight = 38;

    enum class CatalogueState { Loaded, Loading, Failed };

    // Without an engine the page works on the application's pipeline.
    explicit CameraVirtualBackground(QWidget* parent = nullptr, std::shared_ptr<MatEngine> engine = {});
    ~CameraVirtualBackground() override;

    void restoreMatSettings(MatEffectSettings settings);
    // Writes the user's backgrounds (mattingEffect.xml) and the chosen one
    // with the key settings (usedBackground.xml). The page also does so by
    // itself after every change the user makes.
    void saveMatSettings();
    void stopBackgroundVideo();
    void resumeBackgroundVideo();
    void effectPackageLoaded(bool ok);

    // The body of addEffectItem after its file dialog.
    void addFiles(const QStringList& files);
    // The colour pick's end with the colour at the click.
    void sampleScreenColour(const QColor& colour);

    CatalogueState catalogueState() const;
    QTableWidgetItem* chosenCell() const { return m_chosen; }
    OvBasalTablewidget* grid() const { return MatLotabWidget; }
    QColor keyColour() const { return m_keyColour; }
    QLabel* swatch() const { return Matcolorlabel; }
    OVButton* refreshButton() const { return m_refreshButton; }
    EmptyPageNotice* failureText() const { return m_failureText; }
    QLabel* statusLabel() const { return m_loadingLabel; }
    ScreenColourPicker* colourPicker() const { return m_picker; }
    // The grid's local backgrounds in reading order.
    std::list<EffectCatalogueEntry> collectLocalEntries() const;
    static QString localFolder();

signals:
    void SimilarityModiyEffect(int value);
    void BlendModiyEffect(int value);
    void ReduceFlowModiyEffect(int value);
    void eDeleteEffect(int type);
    void eAddEffectInfo(EffectMan effect);
    void eChangeCursorShape(bool picking);
    void eShowPlayTools(bool show, QString path = QString());
    void eRefreshDownloadEffect();
    void eShowVirbackUse();
    void eEdgeSmoothEffect(int value);

public slots:
    void GetMatColor();
    void onSimilarityChanged(int value);
    void onBlendChanged(int value);
    void onReduceFlowChanged(int value);
    void onEdgeSmoothChanged(int value);
    void effectDisplay(QTableWidgetItem* cell);
    void addEffectItem();
    void DeleteWidgetItem(QTableWidgetItem* cell);
    void onCheckedState(bool checked);
    void onRefreshDownload();

private:
    void buildForm();
    void finishWidgets();

    // The grid.
    QTableWidgetItem* cellAt(int index) const;
    int filledCount() const;
    void setGridRows(int rows);
    void loadBackgrounds();
    void addLocalBackgrounds();
    void takeInCatalogue();
    void showLoadingStatus();
    // Rows that hold at least one cell.
    int cellRows() const;
    // The scroll content's height and the status's place after the cells.
    void layoutContent();
    void addCatalogueItems(const EffectCatalogue& catalogue, int type, bool system);
    QTableWidgetItem* makeBackgroundItem(const EffectCatalogueEntry& entry, int type, bool system) const;
    bool isVideo(const QTableWidgetItem* cell) const;
    bool nameTaken(const QString& name) const;
    void showSameNameTip(const QString& name);
    void applyBackground(const QString& name, const QString& path, int showType, const QColor& colour,
                         QTableWidgetItem* cell);
    int effectIdOf(int type, const QString& name) const;
    void selectBackgroundByPath(const QString& path);
    void onPlayFileEvent(int event, const QString& path, const QImage& picture);
    void onThumbnailReady(const QString& path, const QImage& picture);
    // The four key parameters by number: similarity, blend, reduce flow, edge smooth.
    OVSlider* parameterSlider(int which) const;
    OVCheckBox* parameterBox(int which) const;
    void sendParameter(int which, bool checked);
    void setEngineParameter(int which, std::int32_t value);
    void sliderMoved(int which, int value);

    std::shared_ptr<MatEngine> m_engine;

    // Form.
    QWidget* widget = nullptr;
    OVCheckBox* MatCheckBox = nullptr;
    OVButton* btnUseWay = nullptr;
    QLabel* Similaritylabel = nullptr;
    OVSlider* SimilaritySlider = nullptr;
    OVCheckBox* chkSimilarity = nullptr;
    QLabel* Blendlabel = nullptr;
    OVSlider* BlendSlider = nullptr;
    OVCheckBox* chkBlend = nullptr;
    QLabel* ReduceFlowlabel = nullptr;
    OVSlider* ReduceFlowSlider = nullptr;
    OVCheckBox* chkReduceFlow = nullptr;
    QLabel* lbEgdeSmooth = nullptr;
    OVSlider* EdgeSmoothSlider = nullptr;
    OVCheckBox* chkEdgeSmooth = nullptr;
    QLabel* MatColorlabel = nullptr;
    QLabel* Matcolorlabel = nullptr;
    OVButton* Matfontcolorbtn = nullptr;
    OVButton* btnAddMatting = nullptr;
    QLabel* lbAddTip = nullptr;
    QScrollArea* MatscrollArea = nullptr;
    QWidget* MatscrollAreaWidget = nullptr;
    OvBasalTablewidget* MatLotabWidget = nullptr;
    // Paints each cell: its picture, name, badge, the applied mark and the
    // delete box of the user's own backgrounds.
    VsChildDelegate* m_gridPainter = nullptr;

    // State.
    float m_values[4] = {1.0f, 1.0f, 1.0f, 1.0f}; // similarity, blend, reduce flow, edge smooth
    bool m_checks[4] = {true, true, true, true};
    QColor m_keyColour = QColor(Qt::black);
    bool m_matOn = false;
    QTableWidgetItem* m_chosen = nullptr;
    EffectCatalogue m_catalogue;
    QStringList m_videoSuffixes;
    QLabel* m_loadingLabel = nullptr;
    QMovie* m_loadingMovie = nullptr;
    OVButton* m_refreshButton = nullptr;
    EmptyPageNotice* m_failureText = nullptr;
    MessageTipWidget* m_sameNameTip = nullptr;
    QPixmap m_straw;
    ScreenColourPicker* m_picker = nullptr;
    // The catalogue's cells are in the grid (the saved local list always is).
    bool m_catalogueLoaded = false;
    // The background the user had when the page started.
    MatEffectSettings m_restored;
    // That background is not in the grid yet (a catalogue one, the catalogue
    // still missing) and the user has chosen nothing since: it stays the
    // remembered one and is applied when the catalogue arrives.
    bool m_rememberedPending = false;
    // Writes once per change, once per slider drag.
    SaveCoalescer m_saver;
    // A player event is being handled; a nested one is dropped.
    bool m_inPlayerEvent = false;
};
