#pragma once

#include "widgets/BasalWidget.h"

#include <QPair>
#include <QPointer>

class OVButton;
class OVCheckBox;
class OVComboBox;
class OVLineEdit;
class OVRadioButton;
class QGroupBox;
class QLabel;
class QScrollArea;
class QTreeWidget;
class QTreeWidgetItem;
class TitleBar;
class soundsetupwidget;

// The settings dialog: a list of four sections on the left and one panel
// scrolling through all of them on the right. The frame rate, the language
// and the camera name act at once (the last two after a question), the hot
// keys act on the running application while they are edited, and the rest
// is stored when the dialog is closed with its title bar's close button or
// with Esc.
class OvelaSetup : public BasalWidget {
    Q_OBJECT
public:
    explicit OvelaSetup(QWidget* parent = nullptr);
    ~OvelaSetup() override;

    void selectSettingItem(QString text);
    void showVoicePage();

    // Where the dialog finds the reset tool: beside the main library.
    static QString resetToolPath();
    // The camera's name file in the configuration folder.
    static QString cameraNameFile();

signals:
    void hotKeyResponseChanged(bool enabled);
    void sglToBeDeleted();
    void eLanguageChgClose();

public slots:
    void OpenFileDialog();
    void OpenVideoDialog();
    void soundsetup();
    void saveData();
    void micDeviceChanged(QString device);
    void audioDeviceChanged(QString device);
    void enterEdit();
    void finishEdit();
    void onReturnKeyPress();
    void restoreDefaultHotkey();
    void onUseKeyChange(int state);
    void soundWidgetDeleted();
    void onSettingMenu(QTreeWidgetItem* item);
    void onScrollBarChange(int value);
    void onSavePlatformSet();
    void onRestartPlatform(bool agreed);
    void onLanguageChange(int index);
    void sureLanguageChange(bool agreed);
    void onFramerateChanged(int index);

protected:
    void onEscapeKey() override;

private:
    void setupForm();
    void setupPictures();
    void connectSlots();
    void setupNavigation();
    void readValues();
    void prepareHotkeyEdit(OVLineEdit* edit);
    void applyHotkeySwitch(bool on);
    void refreshHotkeys();
    bool registerHotkey(const QPair<int, int>& pair, int index);
    void unregisterHotkey(int index);
    void readCameraName();
    void writeAutoStart(bool on);
    void storeGeneralChoices();
    QWidget* makeTip(void (OvelaSetup::*agree)(bool));
    void showTip(QWidget* tip, const QString& first, const QString& second, const QString& third);
    QString chooseFolder(const QString& start);
    QLabel* addLabel(const char* name, const QRect& geometry, const QString& text, const char* style);
    OVLineEdit* senderEdit() const;
    void onHotkeyEditEntered(Qt::FocusReason reason);
    void onHotkeyEditLeft();

public:
    // The form, named as its objects are.
    QTreeWidget* treeWidget_nav = nullptr;
    QScrollArea* scrollArea = nullptr;
    QWidget* scrollAreaWidgetContents = nullptr;
    OVCheckBox* checkBox_autoRun = nullptr;
    OVLineEdit* imagelineEdit = nullptr;
    OVButton* imageselectbtn = nullptr;
    OVLineEdit* videolineEdit = nullptr;
    OVButton* videoselectbtn = nullptr;
    QGroupBox* groupBox = nullptr;
    OVRadioButton* radioBtnFlv = nullptr;
    OVRadioButton* radioBtnMp4 = nullptr;
    OVComboBox* cbxFramerate = nullptr;
    OVRadioButton* radioBtnToTray = nullptr;
    OVRadioButton* radioBtnCloseDirectly = nullptr;
    OVLineEdit* lePlatformName = nullptr;
    OVButton* btnSave = nullptr;
    OVLineEdit* leWindowOut = nullptr;
    QLabel* lbOutState = nullptr;
    OVLineEdit* leWindowMin = nullptr;
    QLabel* lbMinState = nullptr;
    OVCheckBox* chkUseKey = nullptr;
    OVCheckBox* chkKeyConflict = nullptr;
    OVButton* btn_restore_hotkey = nullptr;
    OVButton* soungsettbn = nullptr;
    OVComboBox* cbxLanguage = nullptr;
    QLabel* lbLines[4] = {};

    QPointer<soundsetupwidget> soundPage;
    TitleBar* titleBar = nullptr;
    int editedHotkeyIndex = -2;
    QString textBeforeEdit;
    // The hot-key edit entered (clicked or tabbed into) and not finished yet.
    OVLineEdit* editUnderWay = nullptr;
    bool hotkeyResponse = true;
    QWidget* mainWindow = nullptr;
    QTreeWidgetItem* navItems[4] = {};
    QPointer<QWidget> renameTip;
    QPointer<QWidget> languageTip;
};
