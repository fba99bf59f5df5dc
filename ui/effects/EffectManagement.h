#pragma once

#include "ui/effects/store/EffectMan.h"

#include <QWidget>

class OVButton;
class OVCheckBox;
class QLabel;

// The chip of one applied effect: its name, a box that switches the effect
// off and on, and a remove button. It keeps its own copy of the effect's
// record, whose name is the elided text the chip shows.
class EffectManagement : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 110;
    static constexpr int kHeight = 26;

    explicit EffectManagement(QWidget* parent = nullptr);
    ~EffectManagement() override;

    void setEffectInfo(EffectMan effect);
    EffectMan effectInfo() const { return m_effect; }
    void setChecked(bool checked);

signals:
    void deleteEffect();
    void checkEffectValid(bool on);

public slots:
    void updateCheckState(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    OVButton* btnEffect;
    QLabel* lbEffect;
    OVCheckBox* chkEffect;
    EffectMan m_effect;
};
