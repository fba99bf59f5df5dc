#pragma once

#include "widgets/BasalWidget.h"

class OVButton;
class QLabel;
class QLineEdit;
class TitleBar;

// The record-finished dialog: offers to keep or drop a finished recording
// (with its name editable), reports where it went, warns about a full disk,
// and edits the two streaming addresses. Seven modes choose what it shows.
class MessageInfoScreen : public BasalWidget {
    Q_OBJECT
public:
    explicit MessageInfoScreen(QWidget* parent = nullptr);
    ~MessageInfoScreen() override;

    // 0 save the recording, 1 confirm dropping it, 2 recording failed,
    // 3 saved, 4 disk nearly full, 5 disk full, 6 streaming addresses.
    void setMode(int mode);
    int mode() const { return m_mode; }
    // Shows the finished recording's name and size and asks (mode 0).
    void showRecordFile(const QString& path);
    // Shows the stored streaming addresses for editing (mode 6).
    void showFlowParameters();

    QString filePath() const { return m_filePath; }

public slots:
    void onBtnOpenFileClicked();
    void onBtnOpenPathClicked();
    void onBtnOKSlot();

private:
    void buildForm();
    void renameFromEditedName();
    void openFile();
    void openFolder();
    void warn(const QString& text);

    QString m_filePath;
    QString m_shownName;
    int m_mode = 0;
    TitleBar* m_caption = nullptr;

    OVButton* btnOpenFile = nullptr;
    OVButton* btnOpenPath = nullptr;
    OVButton* btnOk = nullptr;
    QWidget* widget = nullptr;
    QLabel* videoImage = nullptr;
    QLabel* labelText = nullptr;
    QWidget* Recordwidget = nullptr;
    QLineEdit* lineEdit_name = nullptr;
    QLabel* label_size = nullptr;
    QLabel* label_timer = nullptr;
    QWidget* Flowwidget = nullptr;
    QLineEdit* lineEdit_Fms = nullptr;
    QLineEdit* lineEdit_Path = nullptr;
};
