/*
 * Takes the place of the effect page's pipeline in tests: each setter adds one line to a list of
 * strings that the caller owns, and does nothing else. When the caller writes other events into
 * the same list, calls and events stay in the order they came.
 */
#pragma once

#include "ui/effects/store/EffectPagePipeline.h"

#include <QStringList>

// Writes every call as "name(args)" into a shared log.
class RecordingPagePipeline : public EffectPagePipeline {
public:
    explicit RecordingPagePipeline(QStringList& log) : m_log(log) { }

    void setDermaValue(std::int32_t v) override { add("setDermaValue", v); }
    void SetSharpening(std::int32_t v) override { add("SetSharpening", v); }
    void setStretchRate(std::int32_t v) override { add("setStretchRate", v); }
    void setStretchRate2(std::int32_t v) override { add("setStretchRate2", v); }
    void setCameraDistance(std::int32_t zoom, std::int32_t x, std::int32_t y) override
    {
        m_log << QStringLiteral("setCameraDistance(%1,%2,%3)").arg(zoom).arg(x).arg(y);
    }
    // Fixed to two decimals, so float rounding does not show in the text: 0.3f gives
    // "setEyesRange(0.30)".
    void setEyesRange(float v) override { m_log << QStringLiteral("setEyesRange(%1)").arg(double(v), 0, 'f', 2); }
    void setCheekboneRange(std::int32_t v) override { add("setCheekboneRange", v); }
    void setCheeksRange(std::int32_t v) override { add("setCheeksRange", v); }
    void setChinRange(std::int32_t v) override { add("setChinRange", v); }
    // The bool becomes an int in add(), so true is logged as "setEyesEnable(1)".
    void setEyesEnable(bool on) override { add("setEyesEnable", on); }
    void setCheekboneEnable(bool on) override { add("setCheekboneEnable", on); }
    void setCheeksEnable(bool on) override { add("setCheeksEnable", on); }
    void setChinEnable(bool on) override { add("setChinEnable", on); }
    void Set16To9(bool on) override { add("Set16To9", on); }

private:
    void add(const char* name, int v) { m_log << QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(v); }

    // Not owned; the list has to outlive this object.
    QStringList& m_log;
};
