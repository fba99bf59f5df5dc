/*
 * Holds the pointers to the effect page's widgets, which setupUi fills in and the page's code then
 * uses directly. They are null until setupUi has run. The widgets belong to Qt's parent chain
 * below the widget passed to setupUi; this class deletes nothing, so its pointers dangle once that
 * widget is destroyed. retranslateUi works on the same pointers and can follow at any later time
 * to renew the texts.
 */
#pragma once

#include <QCoreApplication>

// Pointers need only these declarations. Code that calls into a widget has to include that
// widget's own header.
class EffectScrollArea;
class OVButton;
class OVCheckBox;
class OVComboBox;
class OVMenuAnimation;
class OVSlider;
class OvBasalTablewidget;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class QWidget;

// The effect page's widget tree: the tab bar, the seven stacked pages (camera
// and beauty, face shaping and lens, five effect grids) and the chip panel.
class Ui_VideoEffectWidget {
    // The texts belong to the page's own translation context.
    Q_DECLARE_TR_FUNCTIONS(VideoEffectWidget)

public:
    QVBoxLayout* verticalLayout = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    OVMenuAnimation* menu_widget = nullptr;
    QStackedWidget* vestackedWidget = nullptr;

    QWidget* graphics_page = nullptr;
    QWidget* cameraSetting = nullptr;
    OVCheckBox* pixelcbx = nullptr;
    QLabel* choseCamerlabel = nullptr;
    OVComboBox* CamercomboBox = nullptr;
    OVComboBox* FromcomboBox = nullptr;
    QLabel* collectFromlabel = nullptr;
    OVButton* Updatabtn = nullptr;
    OVButton* btnAdjust = nullptr;
    QWidget* smartBeauty = nullptr;
    QLabel* lbBeauty = nullptr;
    // Has two entries but no selection after setupUi, so currentIndex() gives -1 until something
    // is chosen.
    OVComboBox* cbThin = nullptr;
    // Runs from -25 to 25, unlike the other beauty sliders, which run from 0 to 100.
    OVSlider* FacehSlider = nullptr;
    OVCheckBox* FacecheckBox = nullptr;
    QLabel* Dermalabel = nullptr;
    OVSlider* DermaSlider = nullptr;
    OVCheckBox* DermacheckBox = nullptr;
    QLabel* Lightnesslabel = nullptr;
    OVSlider* LightnessSlider = nullptr;
    OVCheckBox* LightnesscheckBox = nullptr;
    QLabel* Distinctlabel = nullptr;
    OVSlider* DistinctSlider = nullptr;
    OVCheckBox* DistinctCheckBox = nullptr;
    QLabel* lbMirror = nullptr;
    OVCheckBox* chkMirror = nullptr;
    QLabel* lbHor = nullptr;
    OVCheckBox* chkHor = nullptr;
    QLabel* lbVer = nullptr;
    OVCheckBox* chkVer = nullptr;
    OVButton* MoreBtn = nullptr;
    OVButton* BeautifyBtn = nullptr;
    OVButton* RecoverBtn = nullptr;
    QLabel* lbConfig = nullptr;
    QLabel* lbPageCount = nullptr;
    OVButton* btnSave = nullptr;
    OVButton* btnLeft = nullptr;
    OVButton* btnRight = nullptr;
    QScrollArea* ConfigscrollArea = nullptr;
    // The widget that moves inside ConfigscrollArea. It has to be resized along with
    // configTabWidget when configurations are added, because the area does not do it.
    QWidget* configAreaWidget = nullptr;
    OvBasalTablewidget* configTabWidget = nullptr;

    QWidget* adjust_page = nullptr;
    QLabel* adjustFace = nullptr;
    QLabel* Similaritylabel = nullptr;
    OVSlider* eyesSlider = nullptr;
    OVCheckBox* chkEyes = nullptr;
    QLabel* lbCheekbone = nullptr;
    OVSlider* CheekboneSlider = nullptr;
    OVCheckBox* chkCheekbone = nullptr;
    QLabel* lbCheek = nullptr;
    OVSlider* CheeksSlider = nullptr;
    OVCheckBox* chkCheeks = nullptr;
    QLabel* lbChin = nullptr;
    OVSlider* ChinSlider = nullptr;
    OVCheckBox* chkChin = nullptr;
    QLabel* adjustCamera = nullptr;
    OVButton* btnRecover = nullptr;
    QLabel* adjustDistance = nullptr;
    OVSlider* distanceSlider = nullptr;
    QLabel* adjustX = nullptr;
    OVSlider* xPosSlider = nullptr;
    QLabel* adjustY = nullptr;
    OVSlider* yPosSlider = nullptr;

    QWidget* filter_page = nullptr;
    QScrollArea* FilterscrollArea = nullptr;
    // Like the content widgets of the other grids, it has a fixed size that sets how far its area
    // can scroll.
    QWidget* FilterscrollAreaWidget = nullptr;
    OvBasalTablewidget* FilterSytabWidget = nullptr;
    QLabel* lbRecommend = nullptr;

    QWidget* scene_page = nullptr;
    EffectScrollArea* SceneScrollArea = nullptr;
    QWidget* SceneScrollAreaWidget = nullptr;
    OvBasalTablewidget* ScenetabWidget = nullptr;
    OVButton* btnAddScene = nullptr;

    QWidget* light_page = nullptr;
    EffectScrollArea* LigscrollArea = nullptr;
    QWidget* LigscrollAreaWidget = nullptr;
    OvBasalTablewidget* LightTabWidget = nullptr;
    OVButton* btnAddLight = nullptr;

    QWidget* pendant_page = nullptr;
    EffectScrollArea* PenscrollArea = nullptr;
    QWidget* PenscrollAreaWidget = nullptr;
    OvBasalTablewidget* PendantTabWidget = nullptr;
    OVButton* btnAddPendant = nullptr;

    QWidget* funny_page = nullptr;
    EffectScrollArea* FunnyscrollArea = nullptr;
    QWidget* FunnyscrollAreaWidget = nullptr;
    OvBasalTablewidget* FunnySytabWidget = nullptr;
    QLabel* lbRecFun = nullptr;

    QWidget* widget_effmgr = nullptr;
    QLabel* lbLine3 = nullptr;
    QLabel* lbEffectMgr = nullptr;
    OVButton* btnCleanMgr = nullptr;
    QWidget* widget = nullptr;
    QScrollArea* effectmanscrollArea = nullptr;
    // Content of effectmanscrollArea, created empty by setupUi.
    QWidget* effectmgr_widget = nullptr;

    // Call it once per object. A second call would overwrite the pointers with a second set of
    // widgets, and Qt refuses a second layout on the same widget.
    void setupUi(QWidget* page);
    // Needs a finished setupUi, since it uses the pointers unchecked. It clears and refills
    // cbThin, so a selection has to be saved before the call and restored after it.
    void retranslateUi(QWidget* page);
};
