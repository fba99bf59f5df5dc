#pragma once

#include "ui/panels/EffectTab.h"

class AnchorVideoEffect;

// The panel's camera-effect page: the effect page and its effect adapter on
// the engine holder.
class EffectPageTab : public EffectTab {
    Q_OBJECT
public:
    explicit EffectPageTab(QWidget* parent = nullptr);
    ~EffectPageTab() override;

    AnchorVideoEffect* anchor() const { return m_anchor; }

    EffectAdapter* adapter() override;
    void saveEffectLists() override;
    void effectPackageLoaded(bool ok) override;
    void currentCameraSelection(CameraChoice* out) override;
    void addEffectPicture(const QString& path) override;
    int setCameraActive(bool active) override;
    void movePendant(const PendantMoveInfo& info) override;

private:
    AnchorVideoEffect* m_anchor = nullptr;
};
