#pragma once

#include "app/settings/SaveCoalescer.h"
#include "ui/effects/store/EffectTextInfo.h"
#include "ui/effects/store/TextEffectSettings.h"

#include <QWidget>

class OVCheckBox;
class OVComboBox;
class OVLabel;
class OVMultiEdit;
class OVSlider;
class QLabel;

// The Text tab: the caption of at most 80 characters with its font, colours,
// band, scroll mode, speed and position. The page keeps one caption record
// that mirrors its controls and sends a copy after every change; each change
// reaches the caption file at once (a held slider's at its release), so a
// killed or crashed program keeps what was typed.
class CameraSubtitle : public QWidget {
    Q_OBJECT
public:
    explicit CameraSubtitle(QWidget* parent = nullptr);
    ~CameraSubtitle() override;

    // The stored caption, taken once after the signals are connected.
    void setTextEffect(TextEffectSettings settings);
    // Writes the caption file from the page.
    void saveTextEffect();

    const EffectTextInfo& textInfo() const { return m_info; }
    OVMultiEdit* textEdit() const { return TextlineEdit; }
    QLabel* counterLabel() const { return lbTextLength; }

signals:
    void TextModiyEffect(EffectTextInfo info);
    void TextShow(bool on);

public slots:
    void ChangeFont();
    void ChangeMode(int index);
    void GetfontColor();
    void GetfillColor();
    void EmitfillColor(bool on);
    void onTextSpeedChanged(int value);
    void onTextPositionValueChanged(int value);
    void onTextLineChanged();

private:
    // Selects the family in the list, or the one the system draws it in.
    void showFamilyInUse(const QString& family);
    void buildForm();
    void paintSwatch(QLabel* swatch, const QColor& colour);
    TextEffectSettings currentSettings() const;
    void changed();

    EffectTextInfo m_info;
    SaveCoalescer m_saver {[this] { saveTextEffect(); }};
    // The stored caption is being put into the controls: not a change.
    bool m_restoring = false;
    OVCheckBox* TextCheckBox = nullptr;
    QLabel* labContent = nullptr;
    OVMultiEdit* TextlineEdit = nullptr;
    QLabel* lbTextLength = nullptr;
    QLabel* labShow = nullptr;
    QLabel* TextFontlabel = nullptr;
    OVComboBox* TextFontComBox = nullptr;
    QLabel* TextSizelabel = nullptr;
    OVComboBox* TextSizeComBox = nullptr;
    QLabel* TextColorlabel = nullptr;
    OVLabel* Textcolorlabel = nullptr;
    QLabel* TextFillColorlabel = nullptr;
    OVLabel* TextFillabel = nullptr;
    OVCheckBox* ChkFillcolor = nullptr;
    QLabel* labCart = nullptr;
    QLabel* TextFontPosLabel = nullptr;
    OVSlider* TextPoshSlider = nullptr;
    QLabel* TextSpeedlabel = nullptr;
    OVSlider* TextSpeedhSlider = nullptr;
    QLabel* TextChanMode = nullptr;
    OVComboBox* TextChanModecomBox = nullptr;
};
