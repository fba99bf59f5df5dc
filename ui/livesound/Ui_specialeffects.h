#pragma once

#include <QCoreApplication>

class BasalWidget;
class EmptyPageNotice;
class OVButton;
class OVCheckBox;
class OVMenuAnimation;
class OVSlider;
class OvSpecialTablewidget;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QTableWidget;
class QWidget;

// The widgets of the live-effect window, laid out at fixed places.
class Ui_specialeffects {
    // The texts belong to the page's own translation context.
    Q_DECLARE_TR_FUNCTIONS(specialeffects)

public:
    static constexpr int kGroupCount = 6;

    QStackedWidget* stackedWidget = nullptr;
    QWidget* soundpage = nullptr;
    OVCheckBox* keycbx = nullptr;
    OVMenuAnimation* subMenu = nullptr;
    QStackedWidget* subStackedWidget = nullptr;
    // common, host, mc, funny, character, local
    QWidget* groupPages[kGroupCount] = {};
    QScrollArea* groupScrollAreas[kGroupCount] = {};
    QWidget* groupAreaWidgets[kGroupCount] = {};
    OvSpecialTablewidget* groupTables[kGroupCount] = {};
    OVButton* btnadd = nullptr;
    OvSpecialTablewidget* quickTabWidget = nullptr;
    QLabel* lbQuick = nullptr;
    QLabel* lbQuick_2 = nullptr;
    QLabel* label_5 = nullptr;
    QWidget* bottom_widget = nullptr;
    QLabel* lbBottom = nullptr;
    OVButton* btnStop = nullptr;
    OVButton* btnVoice = nullptr;
    OVSlider* hSliderVoice = nullptr;
    QLabel* lbMusicName = nullptr;
    QLabel* lbMusicTime = nullptr;
    QWidget* animationpage = nullptr;
    QTableWidget* anitableWidget = nullptr;
    OVCheckBox* keycbxanimate = nullptr;
    OVButton* stopbtnanimate = nullptr;
    // In place of the box and the stop button where no animation can play.
    QLabel* lbAnimationNotice = nullptr;
    OVMenuAnimation* menu_widget = nullptr;
    QLabel* lbDownloadImg = nullptr;
    OVButton* btnRefresh = nullptr;
    // Above the no-network picture: why the library's groups are empty.
    EmptyPageNotice* lbLibraryNotice = nullptr;

    void setupUi(BasalWidget* window);
    void retranslateUi(BasalWidget* window);
};
