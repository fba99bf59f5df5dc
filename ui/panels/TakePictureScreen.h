#pragma once

#include "widgets/BasalWidget.h"

#include <functional>

class OVButton;
class OVLineEdit;
class QLabel;

// The Rename dialog of media files: a preview, an edit holding the name
// without suffix, save and cancel. The name is checked whole as it is typed
// and again on save; the new path goes out only when the file really has it.
class TakePictureScreen : public BasalWidget {
    Q_OBJECT
public:
    explicit TakePictureScreen(QWidget* parent = nullptr);

    void setFile(const QString& path);
    QString currentPath() const { return m_currentPath; }
    // Sends the usage event of a rename; left empty, none is sent.
    std::function<void(int type, const QString& text)> usageEvent;

    OVLineEdit* nameEdit() const { return m_lineEditName; }
    OVButton* saveButton() const { return m_btnSave; }
    OVButton* cancelButton() const { return m_btnCancel; }
    QLabel* previewLabel() const { return m_labelPic; }
    bool warningShown() const;
    QString warningText() const;

signals:
    void eNewFileName(const QString& path);

public slots:
    void onBtnCloseClicked();
    void onLineEditNameChanged(const QString& text);
    void saveTakePicture();

private:
    void showWarning(const QString& text);
    void hideWarning();
    void closeAndForget();
    void showPreview(const QString& picturePath);
    QString forbiddenTip() const;

    QString m_currentPath;
    QString m_recordFolder;
    QString m_videoListFolder;
    QLabel* m_labelPic = nullptr;
    OVLineEdit* m_lineEditName = nullptr;
    OVButton* m_btnSave = nullptr;
    OVButton* m_btnCancel = nullptr;
    QLabel* m_label = nullptr;
    QLabel* m_label3 = nullptr;
    QLabel* m_label2 = nullptr;
};
