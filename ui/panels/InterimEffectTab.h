#pragma once

#include "ui/panels/EffectTab.h"

// The camera-effect page while the catalogue page is not part of the panel:
// an empty page whose adapter still carries the other tabs' choices to the
// pipeline.
class InterimEffectTab : public EffectTab {
    Q_OBJECT
public:
    explicit InterimEffectTab(QWidget* parent = nullptr);
    ~InterimEffectTab() override;

    EffectAdapter* adapter() override { return m_adapter; }
    void saveEffectLists() override { }
    void effectPackageLoaded(bool) override { }
    void currentCameraSelection(CameraSelection*) override { }
    void addEffectPicture(const QString&) override { }
    int setCameraActive(bool) override { return 0; }
    void movePendant(const PendantMoveInfo& info) override;

private:
    EffectAdapter* m_adapter = nullptr;
};
